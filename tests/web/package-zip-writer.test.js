'use strict';
// The package writer's members: large members that DEFLATE cannot shrink go in as stored DEFLATE
// blocks, everything else is compressed; either way every member is method 8 and reads back
// byte for byte, through an independent reader and through the page's own.

const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { makePackageStorage } = require('./package-fixture');

const KiB = 1024;
const STORED_BLOCK = 65535;
const storedSize = (n) => n + 5 * Math.max(1, Math.ceil(n / STORED_BLOCK));

// Each member with its name, method and compressed size as Python's zipfile reads them, after
// checking every CRC.
const PY_READ = `
import json, sys, zipfile, hashlib
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    print(json.dumps([[i.filename, i.compress_type, i.compress_size, hashlib.sha256(z.read(i)).hexdigest()] for i in z.infolist()]))
`;

const text = (size) => Buffer.from('The quick brown fox jumps over the lazy dog. '.repeat(Math.ceil(size / 45)).slice(0, size));

test('incompressible members are stored in DEFLATE blocks, the rest compressed, all read back', async (t) => {
  const s = makePackageStorage();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-zip-writer-'));
  t.after(() => {
    s.host.cleanup();
    fs.rmSync(dir, { recursive: true, force: true });
  });
  const cases = [
    { name: 'media/photo.jpg', bytes: crypto.randomBytes(300 * KiB), stored: true },
    { name: 'media/blocks.png', bytes: crypto.randomBytes(5 * STORED_BLOCK), stored: true },
    { name: 'media/clip.mp3', bytes: crypto.randomBytes(1024 * KiB + 1), stored: true },
    { name: 'media/small.jpg', bytes: crypto.randomBytes(200 * KiB), stored: false },  // below the probing size
    { name: 'media/words.txt', bytes: text(1024 * KiB), stored: false },
    // Random at the start, then long runs of zeros: the probes find the compressible part.
    { name: 'media/mixed.wav', bytes: Buffer.concat([crypto.randomBytes(256 * KiB), Buffer.alloc(768 * KiB)]), stored: false },
    { name: 'media/empty.bin', bytes: Buffer.alloc(0), stored: false },
  ];
  const writer = new s.ctx.PackageZip.ZipWriter();
  for (const c of cases) writer.add(c.name, new Uint8Array(c.bytes));
  const file = path.join(dir, 'out.zip');
  const archive = writer.finish();
  fs.writeFileSync(file, archive);

  const members = JSON.parse(execFileSync('python3', ['-c', PY_READ, file], { encoding: 'utf8' }));
  const sha = (b) => crypto.createHash('sha256').update(b).digest('hex');
  for (const [i, c] of cases.entries()) {
    const [name, method, compressed, hash] = members[i];
    assert.equal(name, c.name);
    assert.equal(method, 8, `${c.name} is a DEFLATE member`);
    assert.equal(hash, sha(c.bytes), `${c.name} reads back byte for byte`);
    if (c.stored) assert.equal(compressed, storedSize(c.bytes.length), `${c.name} is stored blocks`);
    else if (c.bytes.length > 0 && c.name !== 'media/small.jpg') assert.ok(compressed < c.bytes.length * 0.5, `${c.name} is compressed`);
  }

  // The page's own reader takes the stored blocks straight out.
  const own = s.ctx.PackageZip.listMembers(archive);
  for (const [i, c] of cases.entries()) {
    assert.equal(sha(s.ctx.PackageZip.memberBytes(archive, own[i])), sha(c.bytes), c.name);
  }
});
