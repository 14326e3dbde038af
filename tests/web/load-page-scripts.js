'use strict';
// Runs page scripts, in the order given, in one node `vm` context, as the page would load them:
// one global object shared by all scripts (top-level `const`/`class` stay visible to later
// scripts, as in a browser), `window` = the global, a fake `nxHost`, an in-memory `localStorage`.
// There is no DOM and no IndexedDB unless a test passes them in `globals`.
//
//   const ctx = loadPageScripts(['assets/packs.js', 'assets/storage.js'], { host });
//   await ctx.quizStorage.init();
//   ctx.__run('typeof NativeFileApi')   // top-level const/class are reachable only this way
//
// Values made inside the context belong to its realm: compare them with `hostValue(x)`
// (a structured clone into this realm) before `assert.deepStrictEqual`.

const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const WEB_ROOT = path.resolve(__dirname, '..', '..', 'web');

/** The web view's key-value store, in memory. */
class MemoryStorage {
  constructor(initial = {}) {
    this.map = new Map(Object.entries(initial).map(([k, v]) => [k, String(v)]));
  }
  get length() { return this.map.size; }
  key(i) { return [...this.map.keys()][i] ?? null; }
  getItem(k) { return this.map.has(String(k)) ? this.map.get(String(k)) : null; }
  setItem(k, v) { this.map.set(String(k), String(v)); }
  removeItem(k) { this.map.delete(String(k)); }
  clear() { this.map.clear(); }
  toJSON() { return Object.fromEntries(this.map); }
}

function makeConsole(records, echo) {
  const out = {};
  for (const level of ['log', 'info', 'warn', 'error', 'debug']) {
    out[level] = (...args) => {
      records.push({ level, args, text: args.map(formatArg).join(' ') });
      if (echo) console[level](...args);
    };
  }
  return out;
}

function formatArg(a) {
  if (typeof a === 'string') return a;
  if (a && typeof a.message === 'string') return a.message;
  try { return JSON.stringify(a); } catch { return String(a); }
}

/**
 * @param {Array<string|{file: string, optional?: boolean}|{code: string, name?: string}>} scripts
 *   paths below web/ (or absolute), or inline code standing in for a script (fixtures)
 * @param {object} [options]
 * @param {import('./fake-host').FakeHost} [options.host] the fake host; `nxHost` is its surface in this realm
 * @param {object} [options.localStorage] initial keys of the key-value store
 * @param {object} [options.globals] further globals (document, indexedDB, Date, …)
 * @param {boolean} [options.echoConsole] also print page console lines
 * @returns the vm context (the page's global object) with `__console` (records of console
 *   calls), `__storage` (the MemoryStorage) and `__run(code)`.
 */
function loadPageScripts(scripts, options = {}) {
  const consoleRecords = [];
  const storage = new MemoryStorage(options.localStorage || {});
  const events = new EventTarget();
  const sandbox = {
    console: makeConsole(consoleRecords, options.echoConsole),
    localStorage: storage,
    setTimeout, clearTimeout, setInterval, clearInterval, queueMicrotask,
    TextEncoder, TextDecoder, URL, URLSearchParams, atob, btoa, structuredClone,
    Event, CustomEvent, AbortController,
    addEventListener: events.addEventListener.bind(events),
    removeEventListener: events.removeEventListener.bind(events),
    dispatchEvent: events.dispatchEvent.bind(events),
  };
  const context = vm.createContext(sandbox);
  context.window = context;
  context.self = context;
  context.globalThis = context;
  if (options.host) context.nxHost = options.host.api({ Uint8Array: vm.runInContext('Uint8Array', context) });
  Object.assign(context, options.globals || {});
  Object.defineProperties(context, {
    __console: { value: consoleRecords },
    __storage: { value: storage },
    __run: { value: (code) => vm.runInContext(code, context) },
  });

  for (const item of scripts) {
    const script = typeof item === 'string' ? { file: item } : item;
    if (typeof script.code === 'string') {
      vm.runInContext(script.code, context, { filename: script.name || 'inline-fixture.js' });
      continue;
    }
    const file = path.isAbsolute(script.file) ? script.file : path.join(WEB_ROOT, script.file);
    if (!fs.existsSync(file)) {
      if (script.optional) continue;
      throw new Error(`page script not found: ${file}`);
    }
    vm.runInContext(fs.readFileSync(file, 'utf8'), context, { filename: file });
  }
  return context;
}

/** A copy of a value made in another realm, with this realm's prototypes, for deepStrictEqual. */
function hostValue(value) {
  return structuredClone(value);
}

/** Console lines of the page, as text, optionally of one level. */
function consoleLines(context, level) {
  return context.__console.filter((r) => !level || r.level === level).map((r) => r.text);
}

module.exports = { loadPageScripts, hostValue, consoleLines, MemoryStorage, WEB_ROOT };
