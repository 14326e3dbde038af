'use strict';
// Reading a package file through the host: the entries are views of the file's bytes where the
// archive allows it (stored members, members of stored DEFLATE blocks that share their bytes with
// no other member), DEFLATE members are inflated by the page engine's own streams where it has
// them, and every refusal keeps the reader's sentence.

const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { makePackageStorage, buildZip, manifestOf } = require('./package-fixture');

const MANIFEST = JSON.stringify(manifestOf());
const ROADS = [{ road: 'engine streams', engineStreams: true }, { road: 'fflate', engineStreams: false }];

function started(t, engineStreams) {
  const s = makePackageStorage({ engineStreams });
  t.after(() => s.host.cleanup());
  return s;
}

/** Writes the archive into a file the host admits and reads it as the import does. */
function readThroughHost(s, archive, name = 'p.nxquiz') {
  const file = path.join(s.host.dataDir, name);
  fs.writeFileSync(file, archive);
  s.host.admit(file);
  return s.ctx.PackageReader.readFile(file);
}

/** The archive with one more directory entry, `alias`, for the same bytes as the member `name` (same name length). */
function withAlias(archive, name, alias) {
  assert.equal(alias.length, name.length);
  const bytes = Buffer.from(archive);
  const end = bytes.length - 22;
  const count = bytes.readUInt16LE(end + 10);
  const size = bytes.readUInt32LE(end + 12);
  const start = bytes.readUInt32LE(end + 16);
  for (let at = start; at < start + size;) {
    const length = 46 + bytes.readUInt16LE(at + 28) + bytes.readUInt16LE(at + 30) + bytes.readUInt16LE(at + 32);
    if (bytes.toString('latin1', at + 46, at + 46 + bytes.readUInt16LE(at + 28)) === name) {
      const entry = Buffer.from(bytes.subarray(at, at + length));
      entry.write(alias, 46, 'latin1');
      const tail = Buffer.from(bytes.subarray(end));
      tail.writeUInt16LE(count + 1, 8);
      tail.writeUInt16LE(count + 1, 10);
      tail.writeUInt32LE(size + length, 12);
      return Buffer.concat([bytes.subarray(0, end), entry, tail]);
    }
    at += length;
  }
  throw new Error(`no member ${name}`);
}

test('stored members and stored DEFLATE blocks are handed on as views of the package and install byte for byte', async (t) => {
  const stored = crypto.randomBytes(100000);
  const alone = crypto.randomBytes(300000);
  const shared = crypto.randomBytes(200000);
  const words = Buffer.from('a clip that deflates well '.repeat(4000));
  const plain = { 'media/stored.png': stored, 'media/alone.jpg': alone, 'media/shared.jpg': shared, 'media/words.mp3': words, 'media/copyof.jpg': shared };
  const quiz = JSON.stringify({ name: 'Views', questions: Object.keys(plain).map((m) => ({ round: 1, type: 'image', media: m })) });
  const storedBlocks = (bytes) => ({ body: zlib.deflateRawSync(bytes, { level: 0 }), declaredSize: bytes.length });
  // Two directory entries over the same stored blocks: joining them in place for one would spoil the other.
  const archive = withAlias(buildZip([
    { name: 'manifest.json', data: MANIFEST }, { name: 'quiz.json', data: quiz },
    { name: 'media/stored.png', data: stored, method: 0 },
    { name: 'media/alone.jpg', ...storedBlocks(alone) },
    { name: 'media/shared.jpg', ...storedBlocks(shared) },
    { name: 'media/words.mp3', data: words },
  ]), 'media/shared.jpg', 'media/copyof.jpg');

  for (const { road, engineStreams } of ROADS) {
    const s = started(t, engineStreams);
    await s.storage.init();
    const { files } = await readThroughHost(s, archive);
    for (const [entry, bytes] of Object.entries(plain)) assert.ok(Buffer.from(files.get(entry)).equals(bytes), `${road}: ${entry}`);
    const packageBuffer = files.get('media/stored.png').buffer;
    assert.equal(packageBuffer.byteLength, archive.length, `${road}: the stored member is a view of the package`);
    assert.equal(files.get('media/alone.jpg').buffer, packageBuffer, `${road}: so are the joined payloads of unshared stored blocks`);

    const id = await s.storage.saveNXQuizFromFiles(null, files, null);
    for (const [entry, bytes] of Object.entries(plain)) {
      assert.ok(fs.readFileSync(path.join(s.host.dataDir, 'quizzes', id, entry)).equals(bytes), `${road}: ${entry} installed byte for byte`);
    }
  }
});

test('DEFLATE members read back byte for byte on both roads; wrong sizes, corrupt streams and bombs are refused alike', async (t) => {
  const data = crypto.randomBytes(200000);
  const text = Buffer.from('abc '.repeat(50000));
  const mixed = Buffer.concat([
    zlib.deflateRawSync(data.subarray(0, 100000), { level: 0, finishFlush: zlib.constants.Z_FULL_FLUSH }),
    zlib.deflateRawSync(text, { level: 9 }),
  ]);
  const compressed = zlib.deflateRawSync(text);
  const corrupt = Buffer.from(compressed);
  corrupt[0] = 0xff;  // BTYPE 3: no such block type
  const base = [{ name: 'manifest.json', data: MANIFEST }, { name: 'quiz.json', data: JSON.stringify({ name: 'Q', questions: [] }) }];
  const damaged = { message: 'The package is damaged: media/x.wav cannot be read.' };
  const bomb = zlib.deflateRawSync(Buffer.alloc(200 * 1024 * 1024));

  for (const { road, engineStreams } of ROADS) {
    const s = started(t, engineStreams);
    const read = (body, declaredSize) => readThroughHost(s, buildZip([...base, { name: 'media/x.wav', body, declaredSize }]));
    for (const [form, body, plain] of [
      ['compressed', compressed, text],
      ['random data at level 9', zlib.deflateRawSync(data, { level: 9 }), data],
      ['stored then compressed', mixed, Buffer.concat([data.subarray(0, 100000), text])],
    ]) {
      const { files } = await read(body, plain.length);
      assert.ok(Buffer.from(files.get('media/x.wav')).equals(plain), `${road}: ${form}`);
      for (const wrong of [plain.length - 1, plain.length + 1]) {
        await assert.rejects(read(body, wrong), damaged, `${road}: ${form}, declared ${wrong}`);
      }
    }
    for (const [form, body] of [
      ['a block of no known type', corrupt],
      ['cut short', compressed.subarray(0, compressed.length >> 1)],
      ['empty', Buffer.alloc(0)],
    ]) {
      await assert.rejects(read(body, text.length), damaged, `${road}: ${form}`);
    }
    const before = process.memoryUsage().arrayBuffers;
    await assert.rejects(read(bomb, 1000), damaged, `${road}: a bomb`);
    assert.ok(process.memoryUsage().arrayBuffers - before < 100 * 1024 * 1024, `${road}: the bomb was not inflated whole`);
  }
});
