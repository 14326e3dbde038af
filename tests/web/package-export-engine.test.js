'use strict';
// The export over the page engine's own DEFLATE streams: big members that DEFLATE cannot shrink
// go in as stored blocks around the read bytes, the rest compressed by the engine, and the
// package is handed to the write as a list of parts. Independent readers must find every member
// byte for byte and every CRC right, and the install must take the package back.

const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { makePackageStorage } = require('./package-fixture');

// Every member as the Python standard library reads it (CRCs checked): name, method, size, SHA-256, compressed size.
const PY_READ = `
import hashlib, json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    print(json.dumps([[i.filename, i.compress_type, i.file_size, hashlib.sha256(z.read(i)).hexdigest(), i.compress_size] for i in z.infolist()]))
`;

const sha = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

test('an export by the engine streams is read back byte for byte by independent readers and installs again', async (t) => {
  const s = makePackageStorage({ engineStreams: true });
  const outDir = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-export-engine-'));
  t.after(() => {
    s.host.cleanup();
    fs.rmSync(outDir, { recursive: true, force: true });
  });
  await s.storage.init();
  const KiB = 1024;
  const media = {
    'media/photo.jpg': { bytes: crypto.randomBytes(700 * KiB), stored: true },
    'media/clip.mp3': { bytes: crypto.randomBytes(65535 * 5), stored: true },  // whole blocks only
    'media/small.png': { bytes: crypto.randomBytes(20 * KiB), stored: false },  // below the probing size
    'media/tone.wav': { bytes: Buffer.from('a clip that deflates well '.repeat(40000)), stored: false },
    // Noise in every byte value, but one short loop of it over and over: only its repeats compress.
    'media/loop.wav': { bytes: Buffer.concat(Array(128).fill(crypto.randomBytes(4 * KiB))), stored: false },
    // Random at the start, then long runs of zeros: the probes find the compressible part.
    'media/mixed.wav': { bytes: Buffer.concat([crypto.randomBytes(256 * KiB), Buffer.alloc(768 * KiB)]), stored: false },
    'media/sub/empty.png': { bytes: Buffer.alloc(0), stored: false },
  };
  for (const [entry, { bytes }] of Object.entries(media)) {
    const file = path.join(s.host.dataDir, 'quizzes/night', entry);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, bytes);
  }
  fs.writeFileSync(path.join(s.host.dataDir, 'quizzes/night/quiz.json'), JSON.stringify({
    name: 'Night', questions: Object.keys(media).map((m) => ({ round: 1, type: 'image', question: 'Q', answer: 'A', media: m })),
  }));
  const target = path.join(outDir, 'night.nxquiz');
  s.host.answerDialog('save', target);
  assert.equal(await s.storage.exportNXQuiz('night'), true);

  const members = new Map(JSON.parse(execFileSync('python3', ['-c', PY_READ, target], { encoding: 'utf8' })).map((m) => [m[0], m]));
  assert.match(execFileSync('unzip', ['-t', target], { encoding: 'utf8' }), /No errors detected/);
  for (const [entry, { bytes, stored }] of Object.entries(media)) {
    const [, method, size, digest, compressedSize] = members.get(entry);
    assert.deepEqual([method, size, digest], [8, bytes.length, sha(bytes)], entry);
    assert.equal(compressedSize === bytes.length + 5 * Math.max(1, Math.ceil(bytes.length / 65535)), stored, `${entry}: stored blocks`);
  }
  assert.deepEqual([...members.keys()].slice(0, 2), ['manifest.json', 'quiz.json']);
  const written = s.host.callsOf('fs.writeFile').find((c) => c.path === target).args[1];
  assert.ok(Array.isArray(written) && written.length > members.size, 'the package was written in its parts');

  s.host.admit(target);
  const { files } = await s.ctx.PackageReader.readFile(target);
  const id = await s.storage.saveNXQuizFromFiles(null, files, null);
  for (const [entry, { bytes }] of Object.entries(media)) {
    assert.ok(fs.readFileSync(path.join(s.host.dataDir, 'quizzes', id, entry)).equals(bytes), `${entry} installed byte for byte`);
  }
});
