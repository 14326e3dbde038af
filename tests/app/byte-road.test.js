// The fast road for file bytes in the real binary: nxHost.fs.readFile and writeFile move 50 MiB
// byte for byte through the web-process extension, refusals answer the old road's texts, and
// only the app's top frame is offered the road. NX_TRACE_BYTE_ROAD makes the host name every
// call the road carried, so the tests know which road answered.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startApp, APP } = require('./app-driver.js');

const MiB = 1024 * 1024;
const TRACE = { NX_TRACE_BYTE_ROAD: '1' };
// The page's own storage uses the road too; only these tests' reads and writes are counted.
const traced = (app) => app.stderr.split('\n').filter((line) => /^byte-road fs\.(readFile|writeFile) /.test(line));
const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

test('50 MiB are written and read back byte for byte through the fast road', async () => {
  const outside = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-road-'));
  const fromDisk = crypto.randomBytes(50 * MiB);
  fs.writeFileSync(path.join(outside, 'picked.bin'), fromDisk);
  const app = await startApp({ args: [path.join(outside, 'picked.bin'), '/proc/version'], env: TRACE });
  try {
    const result = await app.eval(`
      const hex = async (bytes) => [...new Uint8Array(await crypto.subtle.digest('SHA-256', bytes))]
        .map((b) => b.toString(16).padStart(2, '0')).join('');
      const size = 50 * 1024 * 1024;
      const data = new Uint8Array(size);
      for (let i = 0; i < size; i++) data[i] = (i * 31 + (i >> 11)) & 255;
      await nxHost.fs.mkdir('road', { base: 'appLocalData', recursive: true });
      const written = await nxHost.fs.writeFile('road/big.bin', data, { base: 'appLocalData' });
      const back = await nxHost.fs.readFile('road/big.bin', { base: 'appLocalData' });
      let same = back.length === size;
      for (let i = 0; same && i < size; i++) same = back[i] === data[i];
      const picked = await nxHost.fs.readFile(arguments[0]);
      // A view into a larger buffer writes only its own bytes.
      await nxHost.fs.writeFile('road/part.bin', data.subarray(5, 12), { base: 'appLocalData' });
      // A list of byte arrays is written one after another.
      await nxHost.fs.writeFile('road/parts.bin', [data.subarray(0, 3), new Uint8Array([250, 251]), data.subarray(10, 12)], { base: 'appLocalData' });
      await nxHost.fs.writeFile('road/empty.bin', new Uint8Array(0), { base: 'appLocalData' });
      const empty = await nxHost.fs.readFile('road/empty.bin', { base: 'appLocalData' });
      // A kernel file says it holds 0 bytes; it is read to its end all the same.
      const kernel = new TextDecoder().decode(await nxHost.fs.readFile('/proc/version'));
      return { kernel, written, same, isUint8Array: back instanceof Uint8Array, written_hash: await hex(data),
        picked: { length: picked.length, hash: await hex(picked) }, empty: [empty instanceof Uint8Array, empty.length] };`,
    path.join(outside, 'picked.bin'));
    const stored = fs.readFileSync(path.join(app.dataHome, 'com.noggintrix.trivia/road/big.bin'));
    assert.deepEqual(result, {
      kernel: fs.readFileSync('/proc/version', 'utf8'),
      written: null, same: true, isUint8Array: true, written_hash: sha256(stored),
      picked: { length: fromDisk.length, hash: sha256(fromDisk) }, empty: [true, 0],
    });
    assert.equal(stored.length, 50 * MiB);
    assert.deepEqual([...fs.readFileSync(path.join(app.dataHome, 'com.noggintrix.trivia/road/part.bin'))],
      [5, 6, 7, 8, 9, 10, 11].map((i) => (i * 31 + (i >> 11)) & 255));
    assert.deepEqual([...fs.readFileSync(path.join(app.dataHome, 'com.noggintrix.trivia/road/parts.bin'))],
      [...[0, 1, 2].map((i) => (i * 31) & 255), 250, 251, ...[10, 11].map((i) => (i * 31) & 255)]);
    assert.deepEqual(traced(app), [
      'byte-road fs.writeFile ok value', 'byte-road fs.readFile ok file', 'byte-road fs.readFile ok file',
      'byte-road fs.writeFile ok value', 'byte-road fs.writeFile ok value', 'byte-road fs.writeFile ok value', 'byte-road fs.readFile ok file',
      'byte-road fs.readFile ok file']);
  } finally {
    await app.close();
    fs.rmSync(outside, { recursive: true, force: true });
  }
});

test('a refused or failed call answers the same text through the fast road', async () => {
  const outside = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-road-'));
  fs.writeFileSync(path.join(outside, 'secret.bin'), 'secret');
  const app = await startApp({ env: TRACE });
  try {
    const answers = await app.eval(`
      const [outside] = arguments;
      const base = { base: 'appLocalData' };
      await nxHost.fs.mkdir('folder', base);
      const attempt = (p) => p.then(() => 'succeeded', (e) => e);
      return [
        await attempt(nxHost.fs.readFile(outside + '/secret.bin')),
        await attempt(nxHost.fs.writeFile(outside + '/secret.bin', new Uint8Array([1, 2, 3]))),
        await attempt(nxHost.fs.readFile('../escape.bin', base)),
        await attempt(nxHost.fs.readFile('missing.bin', base)),
        await attempt(nxHost.fs.readFile('folder', base)),
        await attempt(nxHost.fs.writeFile('no/such/folder/x.bin', new Uint8Array([1]), base)),
        await attempt(nxHost.fs.copyFile(outside + '/secret.bin', outside + '/copy.bin')),
        await attempt(nxHost.fs.copyFile('../escape.bin', 'copy.bin', base)),
        await attempt(nxHost.fs.copyFile('missing.bin', 'copy.bin', base)),
      ];`, outside);
    assert.deepEqual(answers, [
      `forbidden path: ${outside}/secret.bin`,
      `forbidden path: ${outside}/secret.bin`,
      'forbidden path: ../escape.bin',
      'failed to read file at path: missing.bin with error: No such file or directory',
      'failed to read file at path: folder with error: Is a directory',
      'failed to write file at path: no/such/folder/x.bin with error: No such file or directory',
      `forbidden path: ${outside}/secret.bin`,
      'forbidden path: ../escape.bin',
      'failed to copy file from path: missing.bin to path: copy.bin with error: No such file or directory',
    ]);
    assert.equal(fs.readFileSync(path.join(outside, 'secret.bin'), 'utf8'), 'secret');
    assert.equal(fs.existsSync(path.join(outside, 'copy.bin')), false);
    assert.deepEqual(traced(app), ['readFile', 'writeFile', 'readFile', 'readFile', 'readFile', 'writeFile']
      .map((op) => `byte-road fs.${op} error value`));
  } finally {
    await app.close();
    fs.rmSync(outside, { recursive: true, force: true });
  }
});

test('sub-frames, same origin or not, are not offered the road', async () => {
  const app = await startApp({ env: TRACE });
  try {
    const frames = await app.eval(`
      const probe = "<script>parent.postMessage({ road: typeof window.__nxByteRoad, host: typeof window.nxHost, origin: self.origin }, '*');<\\/script>";
      const load = (attributes, readDirectly) => new Promise((resolve) => {
        const frame = document.createElement('iframe');
        const timer = setTimeout(() => resolve('no answer'), 10000);
        const onMessage = (e) => {
          if (e.source !== frame.contentWindow) return;
          clearTimeout(timer);
          removeEventListener('message', onMessage);
          resolve(e.data);
        };
        addEventListener('message', onMessage);
        for (const [name, value] of Object.entries(attributes)) frame.setAttribute(name, value);
        if (readDirectly) {
          frame.onload = () => {
            clearTimeout(timer);
            const w = frame.contentWindow;
            resolve({ road: typeof w.__nxByteRoad, host: typeof w.nxHost, origin: w.origin });
          };
        }
        document.body.appendChild(frame);
      });
      await nxHost.fs.writeFile('top.bin', new Uint8Array([1, 2, 3]), { base: 'appLocalData' });
      const top = [...await nxHost.fs.readFile('top.bin', { base: 'appLocalData' })];
      return {
        top: [typeof window.__nxByteRoad, top],
        builtIn: await load({ src: 'noggintrix://localhost/assets/js/shell/config.js' }, true),
        srcdoc: await load({ srcdoc: probe }),
        sandboxed: await load({ srcdoc: probe, sandbox: 'allow-scripts' }),
        data: await load({ src: 'data:text/html,' + encodeURIComponent(probe) }),
      };`);
    const none = (origin) => ({ road: 'undefined', host: 'undefined', origin });
    assert.deepEqual(frames, {
      // The bridge took the road off the window before any page script ran, and uses it.
      top: ['undefined', [1, 2, 3]],
      builtIn: none('noggintrix://localhost'),
      srcdoc: none('noggintrix://localhost'),
      sandboxed: none('null'),
      data: none('null'),
    });
    assert.deepEqual(traced(app), ['byte-road fs.writeFile ok value', 'byte-road fs.readFile ok file']);
  } finally {
    await app.close();
  }
});

test('a program without its extension beside it keeps to the old road', async () => {
  const alone = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-alone-'));
  const program = path.join(alone, 'noggintrix');
  fs.copyFileSync(APP, program);
  fs.chmodSync(program, 0o755);
  const app = await startApp({ program, env: TRACE });
  try {
    const result = await app.eval(`
      const data = new Uint8Array(3 * 1024 * 1024).map((_, i) => (i * 7) & 255);
      await nxHost.fs.writeFile('old.bin', data, { base: 'appLocalData' });
      const back = await nxHost.fs.readFile('old.bin', { base: 'appLocalData' });
      await nxHost.fs.writeFile('parts.bin', [data.subarray(0, 2), data.subarray(5, 7)], { base: 'appLocalData' });
      const parts = await nxHost.fs.readFile('parts.bin', { base: 'appLocalData' });
      return { same: back.length === data.length && back.every((v, i) => v === data[i]), parts: [...parts],
        refused: await nxHost.fs.readFile('/etc/hostname').catch((e) => e) };`);
    assert.deepEqual(result, { same: true, parts: [0, 7, 35, 42], refused: 'forbidden path: /etc/hostname' });
    assert.deepEqual(traced(app), []);
  } finally {
    await app.close();
    fs.rmSync(alone, { recursive: true, force: true });
  }
});
