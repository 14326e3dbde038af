'use strict';
// Package reading: archives of other tools into the ordered entry map, the reading's messages,
// and the memory guards that refuse oversized and lying archives before inflating them.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { makePackageStorage, buildZip, manifestOf, quizOf } = require('./package-fixture');

const MANIFEST = JSON.stringify(manifestOf());
const QUIZ = JSON.stringify(quizOf());

function reader(t) {
  const s = makePackageStorage();
  t.after(() => s.host.cleanup());
  return s;
}

function read(ctx, members) {
  const result = ctx.PackageReader.readBytes(buildZip(members));
  return { keys: [...result.files.keys()], files: result.files, name: result.name, id: result.id };
}

const text = (bytes) => Buffer.from(bytes).toString('utf8');

test('archives of other tools read into one ordered entry map', async (t) => {
  const { ctx } = reader(t);
  const cases = [
    {
      name: 'one top-level folder with macOS metadata is flattened',
      members: [
        { name: 'My Pack/', data: '' },
        { name: 'My Pack/manifest.json', data: MANIFEST },
        { name: 'My Pack/quiz.json', data: QUIZ, method: 0 },
        { name: 'My Pack/media/', data: '' },
        { name: 'My Pack/media/pic.png', data: 'PNG' },
        { name: '__MACOSX/My Pack/._quiz.json', data: 'resource fork' },
        { name: 'My Pack/.DS_Store', data: 'finder' },
      ],
      keys: ['manifest.json', 'quiz.json', 'media/', 'media/pic.png'],
    },
    {
      name: 'an empty top-level file does not stop the flattening',
      members: [{ name: 'empty.txt', data: '' }, { name: 'P/manifest.json', data: MANIFEST }, { name: 'P/quiz.json', data: QUIZ }],
      keys: ['empty.txt', 'manifest.json', 'quiz.json'],
    },
    {
      name: 'a later duplicate wins, in the place of the first',
      members: [
        { name: 'manifest.json', data: MANIFEST }, { name: 'media/pic.png', data: 'old' },
        { name: 'quiz.json', data: QUIZ }, { name: 'media/pic.png', data: 'new' },
      ],
      keys: ['manifest.json', 'media/pic.png', 'quiz.json'],
      check: (files) => assert.equal(text(files.get('media/pic.png')), 'new'),
    },
    {
      name: 'names such as __proto__ and 2024 stay ordinary entries in archive order',
      members: [
        { name: 'manifest.json', data: MANIFEST }, { name: '__proto__', data: 'p' }, { name: '2024', data: 'y' },
        { name: 'quiz.json', data: QUIZ }, { name: 'constructor', data: 'c' },
      ],
      keys: ['manifest.json', '__proto__', '2024', 'quiz.json', 'constructor'],
      check: (files) => assert.equal(text(files.get('__proto__')), 'p'),
    },
    {
      name: 'names without the UTF-8 flag are Latin-1, flagged names UTF-8',
      members: [
        { name: 'manifest.json', data: MANIFEST }, { name: 'quiz.json', data: QUIZ },
        { nameBytes: [...Buffer.from('media/caf'), 0xe9, ...Buffer.from('.png')], utf8: false, data: 'latin' },
        { name: 'media/naïve.png', data: 'utf8' },
        { nameBytes: Buffer.from('media/jalapeño.png', 'utf8'), utf8: false, data: 'unflagged' },
      ],
      keys: ['manifest.json', 'quiz.json', 'media/café.png', 'media/naïve.png', 'media/jalapeÃ±o.png'],
    },
  ];
  for (const c of cases) {
    const { keys, files } = read(ctx, c.members);
    assert.deepEqual(keys, c.keys, c.name);
    assert.equal(Object.prototype.toString.call(files), '[object Map]', c.name);
    if (c.check) c.check(files);
  }
  const { files, name, id } = read(ctx, cases[0].members);
  assert.equal(files.get('media/').length, 0, 'folder entries have no bytes');
  assert.equal(text(files.get('media/pic.png')), 'PNG');
  assert.deepEqual([name, id], ['Trivia Night', 'trivia-night']);
});

test('reading failures carry their exact messages', async (t) => {
  const { ctx } = reader(t);
  const missing = 'Invalid .nxquiz package: Missing manifest.json or quiz.json';
  const cases = [
    { name: 'not a ZIP archive', bytes: new TextEncoder().encode('just some text, not an archive at all'),
      message: 'The file is not a valid .nxquiz package (it is not a ZIP archive).' },
    { name: 'a one-byte top-level file prevents flattening', message: missing,
      members: [{ name: 'readme.txt', data: 'x' }, { name: 'My Pack/manifest.json', data: MANIFEST }, { name: 'My Pack/quiz.json', data: QUIZ }] },
    { name: 'two top-level folders', message: missing,
      members: [{ name: 'A/manifest.json', data: MANIFEST }, { name: 'B/quiz.json', data: QUIZ }] },
    { name: 'quiz.json only in macOS metadata', message: missing,
      members: [{ name: 'manifest.json', data: MANIFEST }, { name: '__MACOSX/quiz.json', data: QUIZ }] },
    { name: 'manifest not JSON', message: 'Invalid package: manifest.json is malformed.',
      members: [{ name: 'manifest.json', data: '{"name":' }, { name: 'quiz.json', data: QUIZ }] },
    { name: 'manifest a list', message: 'Invalid manifest: missing name.',
      members: [{ name: 'manifest.json', data: '["Trivia"]' }, { name: 'quiz.json', data: QUIZ }] },
    { name: 'manifest name not text', message: 'Invalid manifest: missing name.',
      members: [{ name: 'manifest.json', data: '{"name": 7}' }, { name: 'quiz.json', data: QUIZ }] },
    { name: 'unsupported compression method', message: 'Unsupported compression method 12 in the package: quiz.json',
      members: [{ name: 'manifest.json', data: MANIFEST }, { name: 'quiz.json', data: QUIZ, method: 12 }] },
  ];
  for (const c of cases) {
    const bytes = c.bytes || buildZip(c.members);
    assert.throws(() => ctx.PackageReader.readBytes(bytes), { message: c.message }, c.name);
  }
});

test('a manifest with a byte-order mark and bad bytes still reads', async (t) => {
  const { ctx } = reader(t);
  const manifest = Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from('{"name":"Caf'), Buffer.from([0xff]), Buffer.from('"}')]);
  const { name } = read(ctx, [{ name: 'manifest.json', data: manifest }, { name: 'quiz.json', data: QUIZ }]);
  assert.equal(name, 'Caf\uFFFD');
});

test('oversized and lying archives are refused before or while inflating, never held whole', async (t) => {
  const { ctx } = reader(t);
  const base = [{ name: 'manifest.json', data: MANIFEST }, { name: 'quiz.json', data: QUIZ }];
  // The declared sizes are false and the data tiny: only a refusal made before inflating gives these messages.
  assert.throws(() => ctx.PackageReader.readBytes(buildZip([...base, { name: 'P/../big.wav', data: 'x', declaredSize: 52428801 }])),
    { message: 'Security Error: File too large - P/../big.wav' });
  assert.throws(() => ctx.PackageReader.readBytes(buildZip([...base,
    { name: 'media/a.wav', data: 'x', declaredSize: 30000000 }, { name: 'media/b.wav', data: 'x', declaredSize: 30000000 }])),
  { message: 'Package exceeds size limit (50MB).' });

  // A bomb: 200 MB of zeros in about 200 KB, declaring 1,000 bytes.
  const bomb = zlib.deflateRawSync(Buffer.alloc(200 * 1024 * 1024));
  assert.ok(bomb.length < 300 * 1024);
  const before = process.memoryUsage().arrayBuffers;
  for (const method of [0, 8]) {
    const archive = buildZip([...base, { name: 'media/bomb.wav', body: bomb, method, declaredSize: 1000 }]);
    assert.throws(() => ctx.PackageReader.readBytes(archive), { message: 'The package is damaged: media/bomb.wav cannot be read.' }, `method ${method}`);
  }
  assert.ok(process.memoryUsage().arrayBuffers - before < 100 * 1024 * 1024, 'the bomb was not inflated whole');

  assert.throws(() => ctx.PackageReader.readBytes(new Uint8Array(64 * 1024 * 1024 + 1)), { message: 'Package exceeds size limit (50MB).' });
});

test('every form of DEFLATE stream reads back byte for byte, and a wrong size is refused', async (t) => {
  const { ctx } = reader(t);
  const data = require('node:crypto').randomBytes(200000);
  const text = Buffer.from('abc '.repeat(50000));
  // Stored blocks ending on a full flush (byte-aligned, not final), then a compressed stream that
  // ends the whole: one valid DEFLATE stream, built synchronously from fixed inputs.
  const mixed = Buffer.concat([
    zlib.deflateRawSync(data.subarray(0, 100000), { level: 0, finishFlush: zlib.constants.Z_FULL_FLUSH }),
    zlib.deflateRawSync(text, { level: 9 }),
  ]);
  const forms = [
    ['stored blocks', zlib.deflateRawSync(data, { level: 0 }), data],
    ['stored blocks of random data at level 9', zlib.deflateRawSync(data, { level: 9 }), data],
    ['compressed', zlib.deflateRawSync(text), text],
    ['stored then compressed', mixed, Buffer.concat([data.subarray(0, 100000), text])],
  ];
  const base = [{ name: 'manifest.json', data: MANIFEST }, { name: 'quiz.json', data: QUIZ }];
  for (const [form, body, plain] of forms) {
    const files = ctx.PackageReader.readBytes(buildZip([...base, { name: 'media/x.wav', body, declaredSize: plain.length }])).files;
    assert.ok(Buffer.from(files.get('media/x.wav')).equals(plain), form);
    for (const wrong of [plain.length - 1, plain.length + 1]) {
      assert.throws(() => ctx.PackageReader.readBytes(buildZip([...base, { name: 'media/x.wav', body, declaredSize: wrong }])),
        { message: 'The package is damaged: media/x.wav cannot be read.' }, `${form}, declared ${wrong}`);
    }
  }
});

test('readFile reads a package by absolute path through the host', async (t) => {
  const { ctx, host } = reader(t);
  const file = path.join(fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'nx-pkg-')), 'Night.nxquiz');
  t.after(() => fs.rmSync(path.dirname(file), { recursive: true, force: true }));
  fs.writeFileSync(file, buildZip([{ name: 'manifest.json', data: MANIFEST }, { name: 'quiz.json', data: QUIZ }]));
  await assert.rejects(ctx.PackageReader.readFile(file), (err) => typeof err === 'string' && err.startsWith('forbidden path'));
  host.admit(file);
  const result = await ctx.PackageReader.readFile(file);
  assert.deepEqual([...result.files.keys()], ['manifest.json', 'quiz.json']);
});

test('readFile refuses a file over the size limit before reading a byte of it', async (t) => {
  const { ctx, host } = reader(t);
  const file = path.join(fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'nx-pkg-')), 'Huge.nxquiz');
  t.after(() => fs.rmSync(path.dirname(file), { recursive: true, force: true }));
  fs.writeFileSync(file, '');
  fs.truncateSync(file, ctx.PackageReader.MAX_FILE_BYTES + 1);  // sparse: no disk space used
  host.admit(file);
  await assert.rejects(ctx.PackageReader.readFile(file), { message: 'Package exceeds size limit (50MB).' });
  assert.equal(host.callsOf('fs.readFile').length, 0);
});
