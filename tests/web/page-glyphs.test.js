'use strict';
// Every character of the page's own texts has a font to draw it: one installed on this machine
// (fontconfig) or a face the page ships beside its files (@font-face, read from the font's own
// character map and unicode-range). And the shipped face really draws its characters on the page,
// after the font stacks have been trimmed to the installed families.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');

const WEB = path.join(__dirname, '..', '..', 'web');
const PAGE_FILE = /\.(html|js|css)$/;
// Pack data (questions of the built-in packs) is no text of the page's own.
const NOT_PAGE_TEXT = /\.generated\.js$/;

function pageFiles(dir = WEB) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) return pageFiles(full);
    return PAGE_FILE.test(entry.name) && !NOT_PAGE_TEXT.test(entry.name) ? [full] : [];
  });
}

/** Code point -> the first file that uses it, for every character beyond ASCII. */
function pageCharacters() {
  const found = new Map();
  for (const file of pageFiles()) {
    for (const ch of fs.readFileSync(file, 'utf8')) {
      const cp = ch.codePointAt(0);
      if (cp > 0x7f && !found.has(cp)) found.set(cp, path.relative(WEB, file));
    }
  }
  return found;
}

// Joiners and selectors shape a neighbour's drawing and have no glyph of their own to find.
const FORMAT_ONLY = (cp) => cp === 0x200d || (cp >= 0xfe00 && cp <= 0xfe0f);

/** The code point ranges of every installed font, as fontconfig lists them: one call for all. */
function installedRanges() {
  const out = execFileSync('fc-list', ['-f', '%{charset}\n'], { encoding: 'utf8' });
  return out.split(/\s+/).filter(Boolean).map((range) => range.split('-').map((x) => parseInt(x, 16)))
    .map(([from, to = from]) => [from, to]);
}

/** The code points a TrueType/OpenType file maps (cmap subtables of format 4 and 12). */
function fontCodePoints(file) {
  const buf = fs.readFileSync(file);
  const tables = buf.readUInt16BE(4);
  let cmap = -1;
  for (let i = 0; i < tables; i++) {
    const record = 12 + i * 16;
    if (buf.toString('latin1', record, record + 4) === 'cmap') cmap = buf.readUInt32BE(record + 8);
  }
  assert.ok(cmap >= 0, `${file} has no character map`);
  const points = new Set();
  const subtables = buf.readUInt16BE(cmap + 2);
  for (let i = 0; i < subtables; i++) {
    const at = cmap + buf.readUInt32BE(cmap + 4 + i * 8 + 4);
    const format = buf.readUInt16BE(at);
    if (format === 4) {
      const segments = buf.readUInt16BE(at + 6) / 2;
      const ends = at + 14;
      const starts = ends + segments * 2 + 2;
      const deltas = starts + segments * 2;
      const offsets = deltas + segments * 2;
      for (let s = 0; s < segments; s++) {
        const end = buf.readUInt16BE(ends + s * 2);
        const start = buf.readUInt16BE(starts + s * 2);
        const delta = buf.readUInt16BE(deltas + s * 2);
        const offsetAt = offsets + s * 2;
        const offset = buf.readUInt16BE(offsetAt);
        for (let cp = start; cp <= end && cp !== 0xffff; cp++) {
          const glyph = offset === 0 ? (cp + delta) & 0xffff
            : buf.readUInt16BE(offsetAt + offset + (cp - start) * 2);
          if (glyph !== 0) points.add(cp);
        }
      }
    } else if (format === 12) {
      const groups = buf.readUInt32BE(at + 12);
      for (let g = 0; g < groups; g++) {
        const group = at + 16 + g * 12;
        const start = buf.readUInt32BE(group);
        const end = buf.readUInt32BE(group + 4);
        for (let cp = start; cp <= end; cp++) points.add(cp);
      }
    }
  }
  return points;
}

function inRanges(cp, ranges) {
  return ranges.some(([from, to]) => cp >= from && cp <= to);
}

/** `U+24D8, U+2600-26FF, U+26??` as [from, to] pairs; no descriptor means every code point. */
function unicodeRanges(descriptor) {
  if (!descriptor) return [[0, 0x10ffff]];
  return descriptor.split(',').map((piece) => {
    const text = piece.trim().replace(/^u\+/i, '');
    if (text.includes('?')) return [parseInt(text.replace(/\?/g, '0'), 16), parseInt(text.replace(/\?/g, 'f'), 16)];
    const [from, to = from] = text.split('-');
    return [parseInt(from, 16), parseInt(to, 16)];
  });
}

/** Every @font-face of the page's style sheets: the file it loads and the code points it draws. */
function shippedFaces() {
  const faces = [];
  for (const sheet of pageFiles().filter((file) => file.endsWith('.css'))) {
    const css = fs.readFileSync(sheet, 'utf8');
    for (const [, body] of css.matchAll(/@font-face\s*\{([^}]*)\}/g)) {
      const descriptor = (name) => (body.match(new RegExp(`(?:^|[;\\s])${name}\\s*:\\s*([^;]+)`)) || [])[1];
      const url = descriptor('src').match(/url\(\s*["']?([^"')]+)["']?\s*\)/)[1];
      const file = path.resolve(path.dirname(sheet), url);
      assert.ok(fs.existsSync(file), `${path.relative(WEB, sheet)} loads ${url}, which is not among the page files`);
      const ranges = unicodeRanges(descriptor('unicode-range'));
      faces.push({ file, points: new Set([...fontCodePoints(file)].filter((cp) => inRanges(cp, ranges))) });
    }
  }
  return faces;
}

const hex = (cp) => `U+${cp.toString(16).toUpperCase().padStart(4, '0')}`;

test('every character beyond ASCII in the page files is drawn by an installed font or the page\'s own face', () => {
  const characters = pageCharacters();
  assert.ok(characters.has(0x26f6) && characters.has(0x24d8) && characters.has(0x1f3c6), 'the page\'s texts are read');
  const faces = shippedFaces();
  assert.ok(faces.length > 0, 'the page ships a face of its own');
  const shipped = new Set(faces.flatMap((face) => [...face.points]));
  const installed = installedRanges();
  assert.ok(inRanges(0x41, installed), 'fontconfig lists the installed fonts');
  const uncovered = [];
  for (const [cp, file] of characters) {
    if (FORMAT_ONLY(cp) || shipped.has(cp) || inRanges(cp, installed)) continue;
    uncovered.push(`${hex(cp)} ${String.fromCodePoint(cp)} (${file})`);
  }
  assert.deepEqual(uncovered, [], 'characters no font available to the page draws');
});

test('the character map reader and the range reader agree with known cases', () => {
  const dejavu = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';
  const points = fontCodePoints(dejavu);
  assert.ok(points.has(0x41) && points.has(0x2014) && !points.has(0x26f6));
  assert.deepEqual(unicodeRanges('U+24D8, u+2600-26FF, U+1F3??'), [[0x24d8, 0x24d8], [0x2600, 0x26ff], [0x1f300, 0x1f3ff]]);
  assert.deepEqual(unicodeRanges(undefined), [[0, 0x10ffff]]);
});

test('the page\'s own face draws its characters on the page, the stacks trimmed to the installed families', async (t) => {
  const { startBrowser, openMainPage } = require('./main-page');
  const env = await startBrowser();
  t.after(() => env.close());
  const families = execFileSync('fc-list', ['-f', '%{family}\n'], { encoding: 'utf8' }).toLowerCase().split(/[,\n]/);
  env.host.registerCommand('find_font_families', (args) => args.families.filter((name) => families.includes(name.toLowerCase())));
  await openMainPage(env.page);
  // The fullscreen button sits on the presenter's screens; a copy is drawn beside the studio's heading.
  await env.page.evaluate(async () => {
    openCreatorNew();
    const button = document.getElementById('fullscreenButton').cloneNode(true);
    button.id = 'fullscreenButtonCopy';
    document.getElementById('creatorScreen').prepend(button);
    void document.body.offsetHeight;
    await document.fonts.ready;
  });
  const session = await env.page.context().newCDPSession(env.page);
  await session.send('DOM.enable');
  await session.send('CSS.enable');
  const { root } = await session.send('DOM.getDocument', { depth: -1 });
  const fontsOf = async (selector) => {
    const { nodeId } = await session.send('DOM.querySelector', { nodeId: root.nodeId, selector });
    const { fonts } = await session.send('CSS.getPlatformFontsForNode', { nodeId });
    return fonts;
  };
  for (const selector of ['#creatorTabDetails h2', '#fullscreenButtonCopy']) {
    const fonts = await fontsOf(selector);
    // The shipped face is the page's only web font: the one custom font drawing one glyph.
    const own = fonts.filter((font) => font.isCustomFont);
    assert.ok(own.length === 1 && own[0].glyphCount === 1, `${selector}: ${JSON.stringify(fonts)}`);
  }
  assert.deepEqual(env.pageErrors, []);
});
