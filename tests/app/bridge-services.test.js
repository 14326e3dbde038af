// The host bridge services in the real binary: files through nxHost.fs, the file scope with a
// start-up file, the local-file scheme in <img>, a real drag-and-drop, and a second window.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn, execFileSync } = require('node:child_process');
const { startApp, delay } = require('./app-driver.js');

const DRAG_SOURCE = process.env.NX_DRAG_SOURCE || path.join(__dirname, '../../build/test_drag_source');
// The smallest valid PNG: one transparent pixel.
const PNG = Buffer.from('89504e470d0a1a0a0000000d4948445200000001000000010806000000'
  + '1f15c4890000000d49444154789c6360000002000105fd4ffa0000000049454e44ae426082', 'hex');

function outsideFolder() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-outside-'));
  fs.writeFileSync(path.join(dir, 'start.csv'), 'round,type\n');
  fs.writeFileSync(path.join(dir, 'neighbour.csv'), 'secret');
  fs.writeFileSync(path.join(dir, 'outside.png'), PNG);
  fs.mkdirSync(path.join(dir, 'folder/sub'), { recursive: true });
  fs.writeFileSync(path.join(dir, 'folder/sub/inner.csv'), 'inner');
  fs.writeFileSync(path.join(dir, 'dropped.nxquiz'), 'zip');
  return dir;
}

test('files, scope and the local-file scheme', async () => {
  const outside = outsideFolder();
  const app = await startApp({ args: [path.join(outside, 'start.csv')] });
  try {
    const result = await app.eval(`
      const [outside, png] = [arguments[0], Uint8Array.from(arguments[1])];
      const base = { base: 'appLocalData' };
      const out = {};
      await nxHost.fs.mkdir('quizzes/p/media', { ...base, recursive: true });
      await nxHost.fs.writeTextFile('quizzes/p/quiz.json', '{"name":"Café"}', base);
      out.text = await nxHost.fs.readTextFile('quizzes/p/quiz.json', base);
      const big = new Uint8Array(5 * 1024 * 1024);
      for (let i = 0; i < big.length; i++) big[i] = (i * 31 + (i >> 11)) & 255;
      await nxHost.fs.writeFile('quizzes/p/media/big.bin', big, base);
      const back = await nxHost.fs.readFile('quizzes/p/media/big.bin', base);
      out.bytesEqual = back instanceof Uint8Array && back.length === big.length && back.every((v, i) => v === big[i]);
      out.startFile = await nxHost.fs.readTextFile(outside + '/start.csv');
      out.neighbour = await nxHost.fs.readTextFile(outside + '/neighbour.csv').catch((e) => e);
      await nxHost.fs.writeFile('quizzes/p/media/cover.png', png, base);
      const dir = await nxHost.invoke('get_app_local_data_dir');
      const load = (src) => new Promise((resolve) => {
        const img = new Image();
        img.onload = () => resolve('loaded');
        img.onerror = () => resolve('refused');
        img.src = src;
      });
      out.inside = await load(nxHost.convertFileSrc(dir + '/quizzes/p/media/cover.png'));
      out.outside = await load(nxHost.convertFileSrc(outside + '/outside.png'));
      out.notMedia = await fetch(nxHost.convertFileSrc(dir + '/quizzes/p/quiz.json')).then(() => 'served', () => 'refused');
      return out;`, outside, [...PNG]);
    assert.deepEqual(result, {
      text: '{"name":"Café"}',
      bytesEqual: true,
      startFile: 'round,type\n',
      neighbour: `forbidden path: ${outside}/neighbour.csv`,
      inside: 'loaded',
      outside: 'refused',
      notMedia: 'refused',
    });
    const stored = fs.readFileSync(path.join(app.dataHome, 'com.noggintrix.trivia/quizzes/p/media/cover.png'));
    assert.ok(stored.equals(PNG));
  } finally {
    await app.close();
  }
});

test('a file dragged onto the window reaches the page with its paths, which are then admitted', async () => {
  const outside = outsideFolder();
  const app = await startApp();
  const dropped = [path.join(outside, 'dropped.nxquiz'), path.join(outside, 'folder')];
  const source = spawn(DRAG_SOURCE, dropped, { stdio: ['ignore', 'pipe', 'ignore'], detached: true });
  try {
    await app.eval(`
      window.__events = [];
      for (const name of ['drag-enter', 'drag-leave', 'drag-drop']) {
        await nxHost.event.listen(name, (e) => window.__events.push([e.event, e.payload]));
      }
      return true;`);
    await new Promise((resolve) => source.stdout.on('data', (d) => { if (String(d).includes('ready')) resolve(); }));
    await delay(300);
    const xdo = (...args) => execFileSync('xdotool', args);
    xdo('mousemove', '1450', '200');
    xdo('mousedown', '1');
    for (const x of [1440, 1420, 1380, 1300, 1100, 800, 640]) { xdo('mousemove', String(x), '300'); await delay(60); }
    await delay(200);
    xdo('mouseup', '1');
    let events = [];
    for (let i = 0; i < 50 && !events.some((e) => e[0] === 'drag-drop'); i++) {
      await delay(100);
      events = await app.eval('return window.__events;');
    }
    assert.equal(events[0][0], 'drag-enter');
    assert.deepEqual(events.find((e) => e[0] === 'drag-drop'), ['drag-drop', { paths: dropped }]);
    assert.ok(!events.some((e) => e[0] === 'drag-leave'), 'a drop is not reported as leaving');
    const reads = await app.eval(`
      const dir = arguments[0];
      return [await nxHost.fs.readTextFile(dir + '/dropped.nxquiz'),
              await nxHost.fs.readTextFile(dir + '/folder/sub/inner.csv'),
              await nxHost.fs.readTextFile(dir + '/neighbour.csv').catch((e) => e),
              location.href];`, outside);
    assert.deepEqual(reads, ['zip', 'inner', `forbidden path: ${outside}/neighbour.csv`,
      'noggintrix://localhost/noggintrix-trivia.html']);
  } finally {
    try { process.kill(-source.pid, 'SIGKILL'); } catch (_) { /* gone */ }
    await app.close();
  }
});

test('a second window is listed and focused, and keeps the process alive after main closes', async () => {
  const app = await startApp();
  try {
    const windows = await app.eval(`
      const errors = [];
      await nxHost.event.listen('window-error', (e) => errors.push(e.payload));
      await nxHost.window.create('print-preview', { url: 'noggintrix-trivia.html', title: 'Noggintrix Print Sheets', width: 1000, height: 800, resizable: true });
      await nxHost.window.create('print-preview', { url: 'noggintrix-trivia.html' });
      await nxHost.window.create('elsewhere', { url: 'https://example.com/' });
      // The refusals arrive as events; wait for both (a loaded machine can take seconds).
      for (const deadline = Date.now() + 60000; errors.length < 2 && Date.now() < deadline;) await new Promise((r) => setTimeout(r, 50));
      const list = await nxHost.window.getAll();
      await nxHost.window.show('print-preview');
      await nxHost.window.setFocus('print-preview');
      const missing = await nxHost.window.setFocus('nowhere').then(() => 'focused', (e) => e);
      return { list, errors, missing };`);
    assert.deepEqual(windows.list, [{ label: 'main' }, { label: 'print-preview' }]);
    assert.deepEqual(windows.errors, [
      { label: 'print-preview', error: 'a window with the label print-preview already exists' },
      { label: 'elsewhere', error: 'only built-in pages can be opened in a window' },
    ]);
    assert.equal(windows.missing, 'window not found: nowhere');

    const handles = await app.command('GET', '/window/handles');
    assert.equal(handles.length, 2);
    const mainHandle = await app.command('GET', '/window');
    await app.command('DELETE', '/window');
    await delay(1000);
    assert.equal(app.app.exitCode, null, 'closing main leaves the answer-sheet window running');
    await app.command('POST', '/window', { handle: handles.find((h) => h !== mainHandle) });
    assert.deepEqual(await app.eval('return await nxHost.window.getAll();'), [{ label: 'print-preview' }]);
    await app.command('DELETE', '/window').catch(() => {});
    const code = await Promise.race([app.exited, delay(60000).then(() => 'still running')]);
    assert.equal(code, 0);
  } finally {
    await app.close();
  }
});
