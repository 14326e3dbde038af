#!/usr/bin/env node
// Regenerates everything drawn or synthesised for the application:
//   packs/packages/<folder>.nxquiz          the three built-in packs as package files
//   web/assets/packs/media/<folder>/...     their covers, pictures and clips (taken from the packages)
//   web/assets/packs/official-packs.generated.js   their bodies (generated from the packages)
//   web/assets/packs/covers/cover-<folder>@1x.png  their covers' 1x renders (outside the media
//                                            folders, which hold only what the packs name)
//   web/assets/*.png                        logos, mascot, home illustrations (and their 1x renders), fallback covers
//   icons/...                               installer icons and the host's raw 32x32 window icon
// Usage: node packs/generate.js [--out DIR]   (DIR defaults to the repository root)
// Needs rsvg-convert (Debian package librsvg2-bin) and the DejaVu fonts (fonts-dejavu-core).
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { renderPng } = require('./lib/render');
const { decodePng, buildIco, buildIcns } = require('./lib/icon-files');
const { buildPackage, readPackage, builtInBody, dataScript } = require('./lib/pack-files');
const { pictureSvg } = require('./art/question-pictures');
const { renderClip } = require('./art/clips');
const { APP_PICTURES, ONE_X_PICTURES, PACK_COVERS, COVER_PIXELS, COVER_PIXELS_1X, appIcon } = require('./art/app-pictures');

// Listing order of the built-in packs.
const SOURCES = ['noggintrix-showcase', 'classic-pub-trivia', 'family-fun'].map((f) => require(`./content/${f}`));

const ICO_SIZES = [16, 24, 32, 48, 64, 256];
const ICNS_TYPES = [['icp4', 16], ['icp5', 32], ['icp6', 64], ['ic07', 128], ['ic08', 256], ['ic09', 512]];

function parseArgs(argv) {
  const i = argv.indexOf('--out');
  return { out: path.resolve(i >= 0 ? argv[i + 1] : path.join(__dirname, '..')) };
}

function write(file, bytes) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, bytes);
}

function renderQuestionMedia(q) {
  if (q.type === 'image') return { ext: 'png', bytes: renderPng(pictureSvg(q.picture)) };
  return { ext: 'wav', bytes: renderClip(q.clip) };
}

function writePackages(out) {
  const files = [];
  for (const source of SOURCES) {
    const cover = renderPng(PACK_COVERS[source.folder](), COVER_PIXELS.width, COVER_PIXELS.height);
    const file = path.join(out, 'packs', 'packages', `${source.folder}.nxquiz`);
    write(file, buildPackage(source, cover, renderQuestionMedia));
    files.push({ source, file });
  }
  return files;
}

// The page files come from the packages alone, so the two can never disagree.
function writePageFiles(out, packages) {
  const bodies = [];
  for (const { source, file } of packages) {
    const { quiz, media } = readPackage(fs.readFileSync(file));
    const dir = path.join(out, 'web', 'assets', 'packs', 'media', source.folder);
    fs.rmSync(dir, { recursive: true, force: true });
    for (const [name, bytes] of media) write(path.join(dir, name), bytes);
    bodies.push([source.id, builtInBody(quiz, source.folder)]);
  }
  write(path.join(out, 'web', 'assets', 'packs', 'official-packs.generated.js'), dataScript(bodies));
  const covers = path.join(out, 'web', 'assets', 'packs', 'covers');
  fs.rmSync(covers, { recursive: true, force: true });
  for (const { source } of packages) {
    write(path.join(covers, `cover-${source.folder}@1x.png`), renderPng(PACK_COVERS[source.folder](), COVER_PIXELS_1X.width, COVER_PIXELS_1X.height));
  }
}

function writeAppPictures(out) {
  for (const [name, draw] of Object.entries(APP_PICTURES)) {
    const size = name.startsWith('cover_') ? [COVER_PIXELS.width, COVER_PIXELS.height] : [];
    write(path.join(out, 'web', 'assets', name), renderPng(draw(), ...size));
  }
  for (const [name, { draw, width, height }] of Object.entries(ONE_X_PICTURES)) {
    write(path.join(out, 'web', 'assets', name), renderPng(draw(), width, height));
  }
}

function writeIcons(out) {
  const dir = path.join(out, 'icons');
  const png = new Map();
  const at = (size) => {
    if (!png.has(size)) png.set(size, renderPng(appIcon(size)));
    return png.get(size);
  };
  write(path.join(dir, '32x32.png'), at(32));
  write(path.join(dir, '128x128.png'), at(128));
  write(path.join(dir, '128x128@2x.png'), at(256));
  write(path.join(dir, 'icon.ico'), buildIco(ICO_SIZES.map((size) => ({ size, png: at(size) }))));
  write(path.join(dir, 'icon.icns'), buildIcns(ICNS_TYPES.map(([type, size]) => ({ type, png: at(size) }))));
  const { width, height, rgba } = decodePng(at(32));
  if (width !== 32 || height !== 32 || rgba.length !== 4096) throw new Error('The window icon must be 32 x 32 RGBA');
  write(path.join(dir, 'window-icon-32x32.rgba'), rgba);
}

function main() {
  const { out } = parseArgs(process.argv.slice(2));
  const packages = writePackages(out);
  writePageFiles(out, packages);
  writeAppPictures(out);
  writeIcons(out);
  console.log(`Generated packs, pictures and icons under ${out}`);
}

if (require.main === module) main();

module.exports = { SOURCES };
