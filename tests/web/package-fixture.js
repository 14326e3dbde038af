'use strict';
// Shared set-up of the package tests: the storage with the package scripts and the ZIP library
// in page order inside a vm context over a fake host, a ZIP builder independent of the page's
// own writer (so archives of other tools can be imitated: stored members, folder members,
// names without the UTF-8 flag, duplicates, false sizes), and small package builders.

const path = require('node:path');
const zlib = require('node:zlib');
const { FakeHost } = require('./fake-host');
const { loadPageScripts } = require('./load-page-scripts');
const { MIGRATED } = require('./storage-fixture');

const FFLATE = path.resolve(__dirname, '..', '..', 'node_modules', 'fflate', 'umd', 'index.js');

const PACKAGE_SCRIPTS = [
  'assets/js/package/picture-size.js',
  'assets/js/package/package-format.js',
  'assets/js/package/package-zip.js',
  'assets/js/package/package-read.js',
  'assets/js/package/package-install.js',
  'assets/js/package/package-export.js',
];

const FIXTURE_BODIES = `
  for (const id of ['default', 'music', 'abc']) {
    BUNDLED_PACKS[id] = { name: 'Built-in ' + id, description: '', author: '', category: '', difficulty: 'Easy',
      audience: 'All Ages', tags: [], coverImage: '', theme: 'noggintrix-classic', questions: [] };
  }
`;

/** A storage with the package scripts over a new temp folder; `now` fixes Date.now(). */
/** `engineStreams` gives the page node's raw DEFLATE streams, as the web view has them. */
function makePackageStorage({ host = new FakeHost(), now, engineStreams = false } = {}) {
  const globals = engineStreams ? { CompressionStream, DecompressionStream } : {};
  if (now !== undefined) {
    globals.Date = class extends Date {
      static now() { return now; }
    };
  }
  const ctx = loadPageScripts([
    'assets/packs.js',
    { code: FIXTURE_BODIES, name: 'bundled-fixture.js' },
    FFLATE,
    'assets/js/storage/storage-files.js',
    'assets/js/storage/storage-save.js',
    'assets/js/storage/storage-migration.js',
    ...PACKAGE_SCRIPTS,
    'assets/storage.js',
  ], { host, localStorage: MIGRATED, globals });
  return { host, ctx, storage: ctx.quizStorage, driver: ctx.quizStorage.driver };
}

/** A started package storage that cleans up after the test; `now` fixes Date.now(). */
async function startedPackageStorage(t, options) {
  const s = makePackageStorage(options);
  t.after(() => s.host.cleanup());
  await s.storage.init();
  return s;
}

/**
 * A ZIP archive from members {name, data, method (0 or 8, default 8), utf8 (default: when the
 * name is beyond ASCII), nameBytes (raw name, overrides name), declaredSize (a false size),
 * body (data already compressed for `method`, stored as it is), zip64 (the directory entry's
 * sizes and offset all 0xFFFFFFFF, as when they stand in a ZIP64 extra field), centralExtra
 * (raw extra-field bytes of the directory entry)}.
 */
function buildZip(members) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const m of members) {
    const data = Buffer.from(m.data === undefined ? '' : m.data);
    const method = m.method === undefined ? 8 : m.method;
    const body = m.body ? Buffer.from(m.body) : method === 8 ? zlib.deflateRawSync(data) : data;
    const nameBytes = m.nameBytes ? Buffer.from(m.nameBytes) : Buffer.from(m.name, 'utf8');
    const utf8 = m.utf8 === undefined ? /[^\x00-\x7f]/.test(m.name || '') : m.utf8;
    const size = m.declaredSize === undefined ? data.length : m.declaredSize;
    const crc = zlib.crc32(data);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt16LE(utf8 ? 0x800 : 0, 6);
    local.writeUInt16LE(method, 8);
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(body.length, 18);
    local.writeUInt32LE(size, 22);
    local.writeUInt16LE(nameBytes.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(20, 6);
    central.writeUInt16LE(utf8 ? 0x800 : 0, 8);
    central.writeUInt16LE(method, 10);
    central.writeUInt32LE(crc, 16);
    central.writeUInt32LE(m.zip64 ? 0xffffffff : body.length, 20);
    central.writeUInt32LE(m.zip64 ? 0xffffffff : size, 24);
    central.writeUInt16LE(nameBytes.length, 28);
    const extra = Buffer.from(m.centralExtra || []);
    central.writeUInt16LE(extra.length, 30);
    central.writeUInt32LE(m.zip64 ? 0xffffffff : offset, 42);
    locals.push(local, nameBytes, body);
    centrals.push(central, nameBytes, extra);
    offset += 30 + nameBytes.length + body.length;
  }
  const centralBytes = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(members.length, 8);
  end.writeUInt16LE(members.length, 10);
  end.writeUInt32LE(centralBytes.length, 12);
  end.writeUInt32LE(offset, 16);
  return new Uint8Array(Buffer.concat([...locals, centralBytes, end]));
}

function manifestOf(extra = {}) {
  return { formatVersion: 1, id: 'trivia-night', packVersion: '2.1.0', name: 'Trivia Night', type: 'nxquiz', ...extra };
}

function quizOf(extra = {}) {
  return {
    name: 'Trivia Night',
    description: 'A night of trivia',
    questions: [
      { round: 1, type: 'text', question: 'Q1', answer: 'A1', media: '' },
      { round: 2, type: 'image', question: 'Q2', answer: 'A2', media: 'media/pic.png' },
    ],
    ...extra,
  };
}

/** A valid entry map (node realm; the install accepts any Map of byte arrays). */
function entryMap({ manifest = manifestOf(), quiz = quizOf(), media = { 'media/pic.png': 'PNG' } } = {}) {
  const enc = (v) => new TextEncoder().encode(typeof v === 'string' ? v : JSON.stringify(v));
  const files = new Map([['manifest.json', enc(manifest)], ['quiz.json', enc(quiz)]]);
  for (const [name, data] of Object.entries(media)) files.set(name, enc(data));
  return files;
}

module.exports = { FFLATE, PACKAGE_SCRIPTS, makePackageStorage, startedPackageStorage, buildZip, manifestOf, quizOf, entryMap };
