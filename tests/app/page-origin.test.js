// Only the app's own pages reach the host: a page of another origin that holds the real call
// key is refused on both roads (the nxipc scheme and the message channel) and cannot read local
// files, whether it sits in a frame of the main window or of a second window; and no view
// leaves the app's origin at its top level: such a link goes to the desktop's URL handler.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { startApp, makeDataHome, delay, recordingDesktop, waitFor } = require('./app-driver.js');

const PNG = Buffer.from('89504e470d0a1a0a0000000d4948445200000001000000010806000000'
  + '1f15c4890000000d49444154789c6360000002000105fd4ffa0000000049454e44ae426082', 'hex');

// Runs in the foreign page: tries each road with the key it is handed, then reports.
const FOREIGN_SCRIPT = `
  const params = JSON.parse(decodeURIComponent(location.hash.slice(1)));
  const within = (promise) => Promise.race([promise, new Promise((r) => setTimeout(() => r('pending'), 10000))]);
  async function overScheme(operation, args) {
    try {
      const response = await fetch('nxipc://localhost/' + operation, { method: 'POST', body: JSON.stringify(args),
        headers: { 'Content-Type': 'application/json', 'Nx-Callback': 'a', 'Nx-Error': 'b', 'Nx-Call-Key': params.key } });
      return 'answered ' + response.status + ': ' + await response.text();
    } catch (_) { return 'refused'; }
  }
  async function overMessages(operation, args) {
    const handlers = window.webkit && window.webkit.messageHandlers;
    if (!handlers || !handlers.nxipc) return 'no channel';
    try {
      return 'answered: ' + await handlers.nxipc.postMessage(JSON.stringify({ operation, args, callback: 'a', error: 'b', key: params.key }));
    } catch (e) { return 'refused'; }
  }
  const read = (src) => fetch(src).then((r) => r.arrayBuffer()).then(() => 'read', () => 'refused');
  (async () => {
    const results = {};
    for (const [operation, args] of [['get_opened_urls', {}], ['fs.readDir', { path: '', base: 'appLocalData' }],
      ['fs.mkdir', { path: 'written-by-' + params.role, base: 'appLocalData' }]]) {
      results['scheme ' + operation] = await within(overScheme(operation, args));
      results['message ' + operation] = await within(overMessages(operation, args));
    }
    results['read image'] = await within(read(params.image));
    results['byte road'] = typeof window.__nxByteRoad;
    await fetch('/report', { method: 'POST', body: JSON.stringify({ role: params.role, results }) });
  })();`;

function startForeignServer() {
  const reports = [];
  const pages = [];
  const server = http.createServer((req, res) => {
    if (req.method === 'POST' && req.url === '/report') {
      let body = '';
      req.on('data', (d) => { body += d; });
      req.on('end', () => { reports.push(JSON.parse(body)); res.end('ok'); });
      return;
    }
    pages.push(req.url);
    res.setHeader('Content-Type', 'text/html; charset=utf-8');
    res.end(`<!doctype html><title>Foreign</title><p>elsewhere</p><script>${FOREIGN_SCRIPT}</script>`);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    server, reports, pages, origin: `http://127.0.0.1:${server.address().port}`,
  })));
}

// The bridge's call key, read off the next call it makes.
const CAPTURE_KEY = `
  const original = window.fetch;
  let key = null;
  window.fetch = (url, init) => { key = init && init.headers && init.headers['Nx-Call-Key']; return original(url, init); };
  try { await nxHost.invoke('get_diagnostics'); } finally { window.fetch = original; }
  return key;`;

const REFUSED = {
  'scheme get_opened_urls': 'refused',
  'message get_opened_urls': 'no channel',
  'scheme fs.readDir': 'refused',
  'message fs.readDir': 'no channel',
  'scheme fs.mkdir': 'refused',
  'message fs.mkdir': 'no channel',
  'read image': 'refused',
  'byte road': 'undefined',
};

test('pages of another origin get nothing from the host, and the top level never leaves the app', async () => {
  const foreign = await startForeignServer();
  const dataHome = makeDataHome();
  const desktop = recordingDesktop(dataHome);
  const startFile = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'nx-start-')), 'start.csv');
  fs.writeFileSync(startFile, 'round,type\n');
  const app = await startApp({ args: [startFile], dataHome, env: desktop.env });
  const frameUrl = (params) => `${foreign.origin}/foreign.html#${encodeURIComponent(JSON.stringify(params))}`;
  const addFrame = `
    const frame = document.createElement('iframe');
    frame.src = arguments[0];
    document.body.appendChild(frame);
    return true;`;
  try {
    const key = await app.eval(CAPTURE_KEY);
    assert.match(key, /^[0-9a-f]{64}$/);
    const image = await app.eval(`
      const base = { base: 'appLocalData' };
      await nxHost.fs.mkdir('quizzes/p/media', { ...base, recursive: true });
      await nxHost.fs.writeFile('quizzes/p/media/cover.png', Uint8Array.from(arguments[0]), base);
      return nxHost.convertFileSrc((await nxHost.invoke('get_app_local_data_dir')) + '/quizzes/p/media/cover.png');`, [...PNG]);

    // A frame of another origin inside the main page.
    await app.eval(addFrame, frameUrl({ key, image, role: 'main-frame' }));
    const mainFrame = await waitFor('the main window frame', () => foreign.reports.find((r) => r.role === 'main-frame'));
    assert.deepEqual(mainFrame.results, REFUSED);

    // A frame of another origin inside a second window.
    const mainHandle = await app.command('GET', '/window');
    await app.eval("await nxHost.window.create('second', { url: 'noggintrix-trivia.html', title: 'Second' }); return true;");
    const handles = await waitFor('the second window', async () => {
      const all = await app.command('GET', '/window/handles');
      return all.length === 2 ? all : null;
    });
    await app.command('POST', '/window', { handle: handles.find((h) => h !== mainHandle) });
    await app.waitForPage("location.href.startsWith('noggintrix://localhost/') && document.readyState === 'complete' && !!window.nxHost");
    await app.eval(addFrame, frameUrl({ key, image, role: 'second-frame' }));
    const secondFrame = await waitFor('the second window frame', () => foreign.reports.find((r) => r.role === 'second-frame'));
    assert.deepEqual(secondFrame.results, REFUSED);

    // The second window is told to show the foreign page itself: it stays, the desktop opens it.
    const topSecond = frameUrl({ key, image, role: 'second-top' });
    await app.eval('location.href = arguments[0]; return true;', topSecond);
    await waitFor('the desktop to open the second window link', () => desktop.opened().includes(topSecond));
    assert.equal(await app.eval('return location.href;'), 'noggintrix://localhost/noggintrix-trivia.html');
    // Addresses that need no server are sent back too.
    for (const elsewhere of ['about:blank', 'data:text/html,<p>x</p>']) {
      await app.eval('setTimeout(() => { location.href = arguments[0]; }, 0); return true;', elsewhere);
      await delay(1000);
      await app.waitForPage("location.href === 'noggintrix://localhost/noggintrix-trivia.html' && !!window.nxHost");
    }

    // A link clicked in the main page: refused in the view, opened by the desktop.
    await app.command('POST', '/window', { handle: mainHandle });
    const link = `${foreign.origin}/plain.html?from=main-link`;
    await app.eval(`
      const a = document.createElement('a');
      a.id = 'outside-link';
      a.href = arguments[0];
      a.textContent = 'outside';
      a.style.cssText = 'position:fixed;top:10px;left:10px;z-index:99999;font-size:30px;background:#fff';
      document.body.appendChild(a);
      return true;`, link);
    const click = async () => {
      const element = await app.command('POST', '/element', { using: 'css selector', value: '#outside-link' });
      await app.command('POST', `/element/${Object.values(element)[0]}/click`, {});
    };
    await click();
    await waitFor('the desktop to open the main window link', () => desktop.opened().includes(link));
    assert.equal(await app.eval('return location.href;'), 'noggintrix://localhost/noggintrix-trivia.html');
    // The same link asking for a new window goes out through the link service's page script.
    const blank = `${foreign.origin}/plain.html?from=blank-link`;
    await app.eval("const a = document.getElementById('outside-link'); a.href = arguments[0]; a.target = '_blank'; return true;", blank);
    await click();
    await waitFor('the desktop to open the new-window link', () => desktop.opened().includes(blank));
    assert.equal(await app.eval('return location.href;'), 'noggintrix://localhost/noggintrix-trivia.html');

    // Nothing the foreign pages asked for happened, and the app's own page still works.
    assert.ok(!foreign.reports.some((r) => r.role === 'second-top'), 'the foreign page never ran at the top level');
    const own = await app.eval(`
      const base = { base: 'appLocalData' };
      const load = (src) => new Promise((r) => { const i = new Image(); i.onload = () => r('loaded'); i.onerror = () => r('refused'); i.src = src; });
      return { urls: await PackImportRoads.startupFiles(), entries: (await nxHost.fs.readDir('', base)).map((e) => e.name),
               image: await load(arguments[0]) };`, image);
    assert.deepEqual(own.urls, [startFile]);
    assert.ok(!own.entries.some((name) => name.startsWith('written-by-')), own.entries.join(', '));
    assert.equal(own.image, 'loaded');

    // The app's own page still reaches the host when the scheme fails, through the relay.
    const fallback = await app.eval(`
      window.fetch = () => Promise.reject(new TypeError('the scheme is down'));
      const bytes = await nxHost.invoke('fs.readFile', { path: 'quizzes/p/media/cover.png', base: 'appLocalData' });
      return { bytes: Array.from(bytes), version: (await nxHost.invoke('get_diagnostics')).version,
               refused: await nxHost.invoke('window.hide').catch((e) => e) };`);
    assert.deepEqual(fallback, { bytes: [...PNG], version: '1.0.4', refused: 'Command window.hide not allowed by ACL' });
  } finally {
    await app.close();
    foreign.server.close();
  }
});
