'use strict';
// Page tests in Chromium (Debian's /usr/bin/chromium through playwright-core) with the fake
// host of fake-host.js behind `window.nxHost`.
//
// - The web/ folder is served on the fixed origin http://noggintrix.test/ by request
//   interception (the app itself uses noggintrix://localhost/; any fixed origin keeps
//   localStorage and IndexedDB across reloads of one browser context).
// - `window.nxHost` is defined by an init script before any page script runs; each call goes to
//   node through one exposed binding and runs on the same FakeHost (same call log, faults and
//   files). Bytes cross as base64 inside the binding and are Uint8Array on both sides;
//   rejections reach the page as plain strings.
// - Chromium cannot load custom schemes, so the page-side `convertFileSrc(path)` answers
//   http://noggintrix.test/__nxfile/<percent-encoded path> instead of nxfile://localhost/…,
//   and that route serves the file only when it lies below the data folder (as the host's
//   local-file protocol does). Code that tests URLs should expect either form.
// - /__blank.html is an empty page on the origin, for tests that load single scripts.
// - The two page files the app's build adds beside web/ are served the same way here:
//   /assets/fflate.js (node_modules/fflate/umd/index.js) and /assets/js/shell/config.js (made from
//   tools/config.js.in with the pack service URL TEST_SERVER_URL and the marketplace domain
//   TEST_MARKETPLACE_DOMAIN).

const fs = require('node:fs');
const path = require('node:path');
const { chromium } = require('playwright-core');
const { WEB_ROOT } = require('./load-page-scripts');

const ORIGIN = 'http://noggintrix.test';
const NXFILE_PREFIX = '/__nxfile/';
const BLANK_PAGE = '/__blank.html';
const CHROMIUM_PATH = '/usr/bin/chromium';
const REPO_ROOT = path.resolve(WEB_ROOT, '..');
const TEST_SERVER_URL = 'http://packs.noggintrix.test';
const TEST_MARKETPLACE_DOMAIN = 'etsy.com';
// Page files that the build makes (key -> function answering the body).
const BUILT_PAGE_FILES = {
  '/assets/fflate.js': () => fs.readFileSync(path.join(REPO_ROOT, 'node_modules/fflate/umd/index.js')),
  '/assets/js/shell/config.js': () => fs.readFileSync(path.join(REPO_ROOT, 'tools/config.js.in'), 'utf8')
    .split('@NX_DEFAULT_SERVER_URL@').join(TEST_SERVER_URL)
    .split('@NX_MARKETPLACE_DOMAIN@').join(TEST_MARKETPLACE_DOMAIN),
};
const WAIT_LIMIT_MS = 120000;
const CHROMIUM_ARGS = ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run'];

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.json': 'application/json', '.png': 'image/png', '.jpg': 'image/jpeg',
  '.jpeg': 'image/jpeg', '.webp': 'image/webp', '.gif': 'image/gif', '.svg': 'image/svg+xml',
  '.mp3': 'audio/mpeg', '.wav': 'audio/wav', '.ico': 'image/x-icon', '.woff2': 'font/woff2',
  '.ttf': 'font/ttf', '.txt': 'text/plain; charset=utf-8',
};

// Runs in the page before its own scripts. Keep it free of outside references.
function pageShim(origin, filePrefix) {
  const toWire = (value) => {
    if (value instanceof Uint8Array) {
      let bin = '';
      for (let i = 0; i < value.length; i += 0x8000) bin += String.fromCharCode.apply(null, value.subarray(i, i + 0x8000));
      return { __nxBytes: btoa(bin) };
    }
    if (value instanceof ArrayBuffer) return toWire(new Uint8Array(value));
    if (Array.isArray(value)) return value.map(toWire);
    if (value && typeof value === 'object') {
      const out = {};
      for (const key of Object.keys(value)) out[key] = toWire(value[key]);
      return out;
    }
    return value;
  };
  const fromWire = (value) => {
    if (Array.isArray(value)) return value.map(fromWire);
    if (value && typeof value === 'object') {
      if (typeof value.__nxBytes === 'string') {
        const bin = atob(value.__nxBytes);
        const bytes = new Uint8Array(bin.length);
        for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
        return bytes;
      }
      const out = {};
      for (const key of Object.keys(value)) out[key] = fromWire(value[key]);
      return out;
    }
    return value;
  };
  const call = (op, ...args) => window.__nxHostCall(op, JSON.stringify(toWire(args))).then((answer) => {
    if (!answer.ok) throw answer.error;
    return fromWire(answer.value === undefined ? undefined : JSON.parse(answer.value));
  });
  const handlers = new Map();
  let nextHandler = 1;
  Object.defineProperty(window, '__nxHostDispatch', {
    value: (id, event) => { const h = handlers.get(id); if (h) h(fromWire(event)); },
  });
  const fsOp = (name) => (...args) => call(`fs.${name}`, ...args);
  window.nxHost = {
    invoke: (command, args = {}) => call('invoke', command, args),
    fs: {
      exists: fsOp('exists'), stat: fsOp('stat'), mkdir: fsOp('mkdir'), readTextFile: fsOp('readTextFile'), readFile: fsOp('readFile'),
      writeTextFile: fsOp('writeTextFile'), writeFile: fsOp('writeFile'), remove: fsOp('remove'),
      rename: fsOp('rename'), readDir: fsOp('readDir'), copyFile: fsOp('copyFile'),
    },
    dialog: {
      open: (options = {}) => call('dialog.open', options),
      save: (options = {}) => call('dialog.save', options),
      message: (text) => call('dialog.message', text),
    },
    convertFileSrc: (p) => origin + filePrefix + encodeURIComponent(p),
    event: {
      listen: (name, handler) => {
        const id = nextHandler++;
        handlers.set(id, handler);
        return call('event.listen', name, id).then((token) => () => {
          handlers.delete(id);
          return call('event.unlisten', token);
        });
      },
    },
    window: {
      getAll: () => call('window.getAll'),
      show: (label) => call('window.show', label),
      setFocus: (label) => call('window.setFocus', label),
      create: (label, options = {}) => call('window.create', label, options),
    },
  };
}

function toWire(value) {
  if (ArrayBuffer.isView(value)) return { __nxBytes: Buffer.from(value.buffer, value.byteOffset, value.byteLength).toString('base64') };
  if (Array.isArray(value)) return value.map(toWire);
  if (value && typeof value === 'object') {
    const out = {};
    for (const key of Object.keys(value)) out[key] = toWire(value[key]);
    return out;
  }
  return value;
}

function fromWire(value) {
  if (Array.isArray(value)) return value.map(fromWire);
  if (value && typeof value === 'object') {
    if (typeof value.__nxBytes === 'string') return new Uint8Array(Buffer.from(value.__nxBytes, 'base64'));
    const out = {};
    for (const key of Object.keys(value)) out[key] = fromWire(value[key]);
    return out;
  }
  return value;
}

/** Dispatches one page call to the fake host; never throws, the page shim rejects with the text. */
async function answerPageCall(host, api, unlisteners, source, op, argsJson) {
  try {
    const args = fromWire(JSON.parse(argsJson));
    let value;
    if (op === 'event.listen') {
      const [name, handlerId] = args;
      const unlisten = await api.event.listen(name, (event) => {
        source.page.evaluate(([id, ev]) => window.__nxHostDispatch(id, ev), [handlerId, toWire(event)]).catch(() => {});
      });
      const token = unlisteners.push(unlisten) - 1;
      value = token;
    } else if (op === 'event.unlisten') {
      const unlisten = unlisteners[args[0]];
      unlisteners[args[0]] = null;
      if (unlisten) await unlisten();
    } else {
      const [group, member] = op.includes('.') ? op.split('.') : [null, op];
      const fn = group ? api[group][member] : api[member];
      value = await fn(...args);
    }
    return { ok: true, value: value === undefined ? undefined : JSON.stringify(toWire(value)) };
  } catch (err) {
    return { ok: false, error: typeof err === 'string' ? err : String(err && err.message || err) };
  }
}

async function serveRequest(host, route) {
  const url = new URL(route.request().url());
  const pathname = decodeURIComponent(url.pathname);
  if (url.pathname === BLANK_PAGE) {
    return route.fulfill({ status: 200, contentType: CONTENT_TYPES['.html'], body: '<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>test</title></head><body></body></html>' });
  }
  if (Object.prototype.hasOwnProperty.call(BUILT_PAGE_FILES, url.pathname)) {
    return route.fulfill({
      status: 200,
      headers: { 'Content-Type': CONTENT_TYPES['.js'], 'X-Content-Type-Options': 'nosniff' },
      body: BUILT_PAGE_FILES[url.pathname](),
    });
  }
  let file;
  if (url.pathname.startsWith(NXFILE_PREFIX)) {
    const requested = path.resolve(decodeURIComponent(url.pathname.slice(NXFILE_PREFIX.length)));
    const rel = path.relative(host.dataDir, requested);
    if (rel.startsWith('..') || path.isAbsolute(rel)) return route.fulfill({ status: 403, body: 'forbidden' });
    file = requested;
  } else {
    file = path.join(WEB_ROOT, pathname === '/' ? 'noggintrix-trivia.html' : pathname);
    if (!file.startsWith(WEB_ROOT + path.sep)) return route.fulfill({ status: 403, body: 'forbidden' });
  }
  if (!fs.existsSync(file) || !fs.statSync(file).isFile()) return route.fulfill({ status: 404, body: 'not found' });
  return route.fulfill({
    status: 200,
    headers: { 'Content-Type': CONTENT_TYPES[path.extname(file).toLowerCase()] || 'application/octet-stream', 'X-Content-Type-Options': 'nosniff' },
    body: fs.readFileSync(file),
  });
}

/**
 * Launches headless Chromium with the fake host behind `window.nxHost` for every page of one
 * browser context. Close it with `close()` (browser only; the host's folder is the test's).
 * @param {import('./fake-host').FakeHost} host
 * @param {object} [options]
 * @param {Array<string|Function>} [options.initScripts] extra init scripts run after the shim
 * @param {object} [options.context] the browser context's options (window size, pixel ratio)
 */
async function launchChromium(host, options = {}) {
  const browser = await chromium.launch({ executablePath: CHROMIUM_PATH, headless: true, args: CHROMIUM_ARGS });
  try {
    const context = await browser.newContext(options.context || {});
    // Waits end on their event; the limit only stops a hung test. Several pages at once on a
    // loaded machine can take well over Playwright's 30 s to load the main page.
    context.setDefaultTimeout(WAIT_LIMIT_MS);
    context.setDefaultNavigationTimeout(WAIT_LIMIT_MS);
    const api = host.api();
    const unlisteners = [];
    await context.route(`${ORIGIN}/**`, (route) => serveRequest(host, route));
    await context.exposeBinding('__nxHostCall', (source, op, argsJson) => answerPageCall(host, api, unlisteners, source, op, argsJson));
    await context.addInitScript({ content: `(${pageShim})(${JSON.stringify(ORIGIN)}, ${JSON.stringify(NXFILE_PREFIX)});` });
    for (const script of options.initScripts || []) await context.addInitScript(script);
    const page = await context.newPage();
    const pageErrors = [];
    page.on('pageerror', (err) => pageErrors.push(err));
    return { browser, context, page, pageErrors, origin: ORIGIN, close: () => browser.close() };
  } catch (err) {
    await browser.close();
    throw err;
  }
}

/** Opens the empty test page and adds the given web/ scripts in order (each waits for the last). */
async function openWithScripts(page, scripts) {
  await page.goto(ORIGIN + BLANK_PAGE);
  await addScripts(page, scripts);
}

async function addScripts(page, scripts) {
  for (const item of scripts) {
    const script = typeof item === 'string' ? { file: item } : item;
    if (script.optional && !fs.existsSync(path.join(WEB_ROOT, script.file))) continue;
    await page.addScriptTag({ url: `${ORIGIN}/${script.file}` });
  }
}

module.exports = { launchChromium, openWithScripts, addScripts, ORIGIN, NXFILE_PREFIX, BLANK_PAGE, TEST_SERVER_URL,
  TEST_MARKETPLACE_DOMAIN };
