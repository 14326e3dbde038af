'use strict';
// A file the user picked is written by the host straight from the disk (nxHost.fs.writePickedFile):
// the bytes arrive exactly, files and blobs made in the page take the ordinary write, and every
// destination that writeFile refuses is refused with writeFile's own words, leaving nothing behind.

const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startApp, makeDataHome, pickFiles } = require('./app-driver.js');

const APP_ID = 'com.noggintrix.trivia';
const TRACE = { NX_TRACE_BYTE_ROAD: '1' };
const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
const writesOnTheByteRoad = (app) => app.stderr.split('\n').filter((line) => line.startsWith('byte-road fs.writeFile ')).length;

test('picked files arrive byte for byte without the page reading them; page-made ones take the ordinary write', async () => {
  const outside = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-picked-'));
  // An odd size, so no piece the engine or the host reads in ends on the file's end.
  const big = crypto.randomBytes(5 * 1024 * 1024 + 12345);
  fs.writeFileSync(path.join(outside, 'big.bin'), big);
  fs.writeFileSync(path.join(outside, 'empty.bin'), '');
  const app = await startApp({ env: TRACE });
  const stored = (name) => fs.readFileSync(path.join(app.dataHome, APP_ID, 'road', name));
  try {
    await pickFiles(app, [path.join(outside, 'big.bin'), path.join(outside, 'empty.bin')]);
    const answers = await app.eval(`
      const base = { base: 'appLocalData' };
      const [big, empty] = window.__picked;
      await nxHost.fs.mkdir('road', base);
      const made = new Uint8Array(70000).map((_, i) => (i * 13) & 255);
      return [
        await nxHost.fs.writePickedFile('road/big.bin', big, base),
        await nxHost.fs.writePickedFile('road/empty.bin', empty, base),
        await nxHost.fs.writePickedFile('road/made.bin', new File([made], 'made.bin'), base),
        await nxHost.fs.writePickedFile('road/blob.bin', new Blob([made.subarray(1, 9)]), base),
        await nxHost.fs.writePickedFile('road/slice.bin', big.slice(65535, 65535 + 131073), base),
        await nxHost.fs.writePickedFile('road/x.bin', made, base).then(() => 'succeeded', (e) => e),
      ];`);
    assert.deepEqual(answers, [null, null, null, null, null, 'file contents must be a picked file']);
    const made = Buffer.from(Array.from({ length: 70000 }, (_, i) => (i * 13) & 255));
    assert.equal(sha256(stored('big.bin')), sha256(big));
    assert.equal(stored('empty.bin').length, 0);
    assert.equal(sha256(stored('made.bin')), sha256(made));
    assert.deepEqual(stored('blob.bin'), made.subarray(1, 9));
    assert.equal(sha256(stored('slice.bin')), sha256(big.subarray(65535, 65535 + 131073)));
    assert.equal(fs.existsSync(path.join(app.dataHome, APP_ID, 'road', 'x.bin')), false);
    // Only the three made in the page went through the page's bytes.
    assert.equal(writesOnTheByteRoad(app), 3);
  } finally {
    await app.close();
    fs.rmSync(outside, { recursive: true, force: true });
  }
});

test('a picked file is refused wherever writeFile refuses, with the same words, and nothing is left behind', async () => {
  const outside = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-picked-'));
  const pick = crypto.randomBytes(40000);
  for (const name of ['pick.bin', 'gone.bin', 'grown.bin']) fs.writeFileSync(path.join(outside, name), pick);
  const dataHome = makeDataHome();
  const dataDir = path.join(dataHome, APP_ID);
  fs.mkdirSync(path.join(dataDir, 'road'), { recursive: true });
  fs.symlinkSync(outside, path.join(dataDir, 'linked'));
  const app = await startApp({ dataHome, env: TRACE });
  try {
    // A device never ends: the host reads no further than the size the page was shown.
    await pickFiles(app, [...['pick.bin', 'gone.bin', 'grown.bin'].map((name) => path.join(outside, name)), '/dev/zero']);
    // Changed on the disk after the pick: the page was shown 40000 bytes (and 0 for the device).
    fs.rmSync(path.join(outside, 'gone.bin'));
    fs.appendFileSync(path.join(outside, 'grown.bin'), 'more');
    const refused = [
      [`${outside}/new.bin`, {}, `forbidden path: ${outside}/new.bin`],
      [`${outside}/pick.bin`, {}, `forbidden path: ${outside}/pick.bin`],
      ['../escape.bin', { base: 'appLocalData' }, 'forbidden path: ../escape.bin'],
      [`${dataDir}/road/absolute.bin`, { base: 'appLocalData' }, `forbidden path: ${dataDir}/road/absolute.bin`],
      ['linked/new.bin', { base: 'appLocalData' }, 'forbidden path: linked/new.bin'],
      ['road/new.bin', { base: 'home' }, 'unknown base folder: home'],
      ['no/such/folder/new.bin', { base: 'appLocalData' }, 'failed to write file at path: no/such/folder/new.bin with error: No such file or directory'],
      ['road', { base: 'appLocalData' }, 'failed to write file at path: road with error: Is a directory'],
    ];
    const answers = await app.eval(`
      const [cases] = arguments;
      const [picked] = window.__picked;
      const bytes = new Uint8Array(await picked.arrayBuffer());
      const attempt = (p) => p.then(() => 'succeeded', (e) => e);
      const out = [];
      for (const [target, options] of cases) {
        out.push([await attempt(nxHost.fs.writePickedFile(target, picked, options)), await attempt(nxHost.fs.writeFile(target, bytes, options))]);
      }
      out.push(await attempt(nxHost.fs.writePickedFile('road/gone.bin', window.__picked[1], { base: 'appLocalData' })));
      out.push(await attempt(nxHost.fs.writePickedFile('road/grown.bin', window.__picked[2], { base: 'appLocalData' })));
      out.push(await attempt(nxHost.fs.writePickedFile('road/zero.bin', window.__picked[3], { base: 'appLocalData' })));
      return out;`, refused.map(([target, options]) => [target, options]));
    const changed = answers.splice(refused.length);
    // The same words as writeFile's for the same bytes.
    assert.deepEqual(answers, refused.map(([, , text]) => [text, text]));
    assert.deepEqual(changed, Array(3).fill('the picked file cannot be read whole: it is no longer the size it was when it was picked'));
    assert.deepEqual(fs.readdirSync(outside).sort(), ['grown.bin', 'pick.bin']);
    assert.deepEqual(fs.readFileSync(path.join(outside, 'pick.bin')), pick);
    assert.deepEqual(fs.readdirSync(path.join(dataDir, 'road')), []);
    assert.equal(fs.existsSync(path.join(dataHome, 'escape.bin')), false);
  } finally {
    await app.close();
    fs.rmSync(outside, { recursive: true, force: true });
    fs.rmSync(dataHome, { recursive: true, force: true });
  }
});
