'use strict';
// A stand-in for the host bridge `window.nxHost` over a real temporary folder, so page logic
// can be tested in node (directly, or inside a vm context) and in Chromium (see chromium.js).
//
// Surface, exactly as the host offers it: invoke, fs.{exists, stat, mkdir, readTextFile, readFile,
// writeTextFile, writeFile, remove, rename, readDir, copyFile} with `{base: 'appLocalData'}` or absolute
// paths, dialog.{open, save, message}, convertFileSrc, event.listen (answers an unlisten
// function), window.{getAll, show, setFocus, create}.
//
// Like the host: every member answers a promise and a failure rejects with a plain string,
// never an Error; paths outside the data folder that were not admitted fail with
// "forbidden path: <path>"; readDir entries are sorted by name.
//
// For tests: `calls` (the call log), `inject` (fail the Nth call of an operation or delay it),
// `answerDialog` (scripted dialog answers), `messages` (texts of dialog.message),
// `registerCommand`, `emit` (host events), `admit`, `setOpenedUrls`, plus file helpers.
// Operation names in the log and in `inject` are the host operation names: 'fs.rename',
// 'dialog.open', 'window.create', 'event.listen', and 'invoke' (the command is args[0]).

const fs = require('node:fs');
const fsp = fs.promises;
const os = require('node:os');
const path = require('node:path');
const crypto = require('node:crypto');

const APP_LOCAL_DATA = 'appLocalData';
const FILE_URL_PREFIX = 'nxfile://localhost/';
const WINDOW_ERROR_EVENT = 'window-error';
const DIAGNOSTICS = { arch: 'x86_64', platform: 'linux', version: '1.0.4' };

const OS_ERRORS = {
  ENOENT: 'No such file or directory (os error 2)',
  EACCES: 'Permission denied (os error 13)',
  EEXIST: 'File exists (os error 17)',
  ENOTDIR: 'Not a directory (os error 20)',
  EISDIR: 'Is a directory (os error 21)',
  ENOTEMPTY: 'Directory not empty (os error 39)',
};

const FS_FAILURE_TEXT = {
  exists: (p) => `failed to check existence of path: ${p}`,
  stat: (p) => `failed to get metadata of path: ${p}`,
  mkdir: (p) => `failed to create directory at path: ${p}`,
  readTextFile: (p) => `failed to read file as text at path: ${p}`,
  readFile: (p) => `failed to read file at path: ${p}`,
  writeTextFile: (p) => `failed to write file at path: ${p}`,
  writeFile: (p) => `failed to write file at path: ${p}`,
  remove: (p) => `failed to remove path: ${p}`,
  rename: (p, q) => `failed to rename old path: ${p} to new path: ${q}`,
  copyFile: (p, q) => `failed to copy file from path: ${p} to path: ${q}`,
  readDir: (p) => `failed to read directory at path: ${p}`,
};

/** A host rejection is always a string; page code and tests rely on that. */
function rejectionText(err) {
  if (typeof err === 'string') return err;
  if (err && typeof err.message === 'string') return err.message;
  return String(err);
}

function osReason(err) {
  return OS_ERRORS[err && err.code] || rejectionText(err);
}

function isInside(child, parent) {
  const rel = path.relative(parent, child);
  return rel === '' || (!rel.startsWith('..') && !path.isAbsolute(rel));
}

/** The bytes of a write: one byte array, or a list of them written one after another, as the bridge takes them. */
function toBuffer(bytes) {
  if (Array.isArray(bytes) && bytes.length > 0 && bytes.every((part) => ArrayBuffer.isView(part))) {
    return Buffer.concat(bytes.map(toBuffer));
  }
  if (ArrayBuffer.isView(bytes)) return Buffer.from(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (bytes instanceof ArrayBuffer || Object.prototype.toString.call(bytes) === '[object ArrayBuffer]') {
    return Buffer.from(bytes);
  }
  if (Array.isArray(bytes)) return Buffer.from(bytes);
  throw 'writeFile expects bytes';
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

class FakeHost {
  /**
   * @param {object} [options]
   * @param {string} [options.dataDir] folder to use as app-local-data; a new temp folder when absent
   * @param {string[]} [options.openedUrls] the start-up file list `get_opened_urls` answers once
   */
  constructor(options = {}) {
    this.dataDir = options.dataDir || fs.mkdtempSync(path.join(os.tmpdir(), 'nx-host-'));
    this.ownsDataDir = !options.dataDir;
    fs.mkdirSync(this.dataDir, { recursive: true });
    this.dataDir = fs.realpathSync(this.dataDir);
    this.calls = [];
    this.running = new Set();
    this.messages = [];
    this.admitted = [];
    this.openedUrls = [...(options.openedUrls || [])];
    this.injections = [];
    this.dialogAnswers = { open: [], save: [] };
    this.listeners = new Map(); // event name -> Map(id -> handler)
    this.nextListenerId = 1;
    this.windows = new Map([['main', { label: 'main' }]]);
    this.commands = new Map();
    this.registerCommand('get_app_local_data_dir', () => this.dataDir);
    this.registerCommand('get_opened_urls', () => this.openedUrls.splice(0));
    this.registerCommand('get_diagnostics', () => ({ appLocalData: this.dataDir, ...DIAGNOSTICS }));
    // Every family asked about counts as installed, so the sheets' font stacks stay whole.
    this.registerCommand('find_font_families', (args) => [...args.families]);
    this.nxHost = this.api();
  }

  // ---- test controls ----------------------------------------------------------------------

  /** Admits an absolute path (and everything below it) for the rest of the run, as the host does for picked and dropped files. */
  admit(p) {
    this.admitted.push(path.resolve(p));
  }

  /** Start-up file list for `get_opened_urls` (emptied when read, as on the host). */
  setOpenedUrls(urls) {
    this.openedUrls = [...urls];
  }

  /** Adds or replaces a host command; the handler gets (args, host); a throw becomes the rejection text. */
  registerCommand(name, handler) {
    this.commands.set(name, handler);
  }

  /**
   * Fault injection for one operation ('fs.rename', 'invoke', 'dialog.open', …; a bare fs name
   * such as 'rename' means 'fs.rename').
   * @param {object} rule
   * @param {number} [rule.nth=1] which matching call, counted from now, is affected
   * @param {number} [rule.times=1] how many matching calls from the nth on (Infinity for all)
   * @param {string} [rule.error] reject with this text
   * @param {number} [rule.delayMs] wait this long before answering
   * @param {Promise} [rule.until] answer only once this promise has settled (a held call)
   * @param {string|RegExp|function} [rule.match] only calls whose first argument (path or
   *   command) ends with this text / matches this pattern / passes this predicate (args) count
   * @returns {{hits: number}} the rule, whose `hits` tells how often it fired
   */
  inject(op, rule = {}) {
    const entry = { op: normaliseOp(op), nth: 1, times: 1, ...rule, seen: 0, hits: 0 };
    this.injections.push(entry);
    return entry;
  }

  clearInjections() {
    this.injections = [];
  }

  /** Queues the answer of the next open or save dialog (a path, or null for cancel). */
  answerDialog(kind, answer) {
    this.dialogAnswers[kind].push(answer);
  }

  /** Sends a host event to every listener of that name, as `{event, payload}`. */
  emit(name, payload) {
    const handlers = this.listeners.get(name);
    if (!handlers) return 0;
    for (const handler of [...handlers.values()]) handler({ event: name, payload });
    return handlers.size;
  }

  /** Calls of one operation (normalised name), in order. */
  callsOf(op) {
    const want = normaliseOp(op);
    return this.calls.filter((c) => c.op === want);
  }

  resetCalls() {
    this.calls.length = 0;
  }

  /** Resolves once every call made so far, and every call made meanwhile, has answered. */
  async settled() {
    while (this.running.size) await Promise.allSettled([...this.running]);
  }

  // ---- file helpers for tests (no log, no scope check) ---------------------------------------

  abs(rel) {
    return path.join(this.dataDir, rel);
  }

  readText(rel) {
    return fs.readFileSync(this.abs(rel), 'utf8');
  }

  readJson(rel) {
    return JSON.parse(this.readText(rel));
  }

  writeText(rel, text) {
    fs.mkdirSync(path.dirname(this.abs(rel)), { recursive: true });
    fs.writeFileSync(this.abs(rel), text);
  }

  fileExists(rel) {
    return fs.existsSync(this.abs(rel));
  }

  /** Every file below `rel` (default: the whole data folder) as relative path -> sha256, sorted. */
  snapshot(rel = '') {
    const out = {};
    const walk = (dir) => {
      if (!fs.existsSync(dir)) return;
      for (const name of fs.readdirSync(dir).sort()) {
        const full = path.join(dir, name);
        if (fs.statSync(full).isDirectory()) {
          out[path.relative(this.dataDir, full) + '/'] = 'dir';
          walk(full);
        } else {
          out[path.relative(this.dataDir, full)] = crypto.createHash('sha256').update(fs.readFileSync(full)).digest('hex');
        }
      }
    };
    walk(this.abs(rel));
    return out;
  }

  cleanup() {
    if (this.ownsDataDir) fs.rmSync(this.dataDir, { recursive: true, force: true });
  }

  // ---- the bridge surface ---------------------------------------------------------------------

  /**
   * The `nxHost` object. `Uint8Array` is the constructor used for readFile answers, so a vm
   * context can get byte arrays of its own realm.
   */
  api({ Uint8Array: Bytes = Uint8Array } = {}) {
    const call = (op, args, run) => {
      const answer = this.perform(op, args, run);
      this.running.add(answer);
      const done = () => this.running.delete(answer);
      answer.then(done, done);
      return answer;
    };
    const fsOp = (name, run) => (...args) => call(`fs.${name}`, args, () => run(...args));
    return {
      invoke: (command, args = {}) => call('invoke', [command, args], () => this.runCommand(command, args)),
      fs: {
        exists: fsOp('exists', (p, o) => this.fsExists(p, o)),
        stat: fsOp('stat', (p, o) => this.fsStat(p, o)),
        mkdir: fsOp('mkdir', (p, o) => this.fsMkdir(p, o)),
        readTextFile: fsOp('readTextFile', (p, o) => this.fsReadText(p, o)),
        readFile: fsOp('readFile', async (p, o) => {
          const buf = await this.fsReadBytes(p, o);
          const out = new Bytes(buf.length);
          out.set(buf);
          return out;
        }),
        writeTextFile: fsOp('writeTextFile', (p, text, o) => this.fsWrite('writeTextFile', p, Buffer.from(String(text), 'utf8'), o)),
        writeFile: fsOp('writeFile', (p, bytes, o) => this.fsWrite('writeFile', p, toBuffer(bytes), o)),
        remove: fsOp('remove', (p, o) => this.fsRemove(p, o)),
        rename: fsOp('rename', (a, b, o) => this.fsRename(a, b, o)),
        readDir: fsOp('readDir', (p, o) => this.fsReadDir(p, o)),
        copyFile: fsOp('copyFile', (a, b, o) => this.fsCopyFile(a, b, o)),
      },
      dialog: {
        open: (options = {}) => call('dialog.open', [options], () => this.nextDialogAnswer('open')),
        save: (options = {}) => call('dialog.save', [options], () => this.nextDialogAnswer('save')),
        message: (text) => call('dialog.message', [text], () => { this.messages.push(String(text)); }),
      },
      convertFileSrc: (p) => FILE_URL_PREFIX + encodeURIComponent(p),
      event: {
        listen: (name, handler) => call('event.listen', [name], () => this.listen(name, handler)),
      },
      window: {
        getAll: () => call('window.getAll', [], () => [...this.windows.keys()].map((label) => ({ label }))),
        show: (label) => call('window.show', [label], () => this.requireWindow(label)),
        setFocus: (label) => call('window.setFocus', [label], () => this.requireWindow(label)),
        create: (label, options = {}) => call('window.create', [label, options], () => this.createWindow(label, options)),
      },
    };
  }

  async perform(op, args, run) {
    const entry = { op, args, path: typeof args[0] === 'string' ? args[0] : undefined };
    this.calls.push(entry);
    const rules = this.injections.filter((r) => r.op === op && matches(r.match, args));
    let failure = null;
    let delay = 0;
    const holds = [];
    for (const rule of rules) {
      rule.seen += 1;
      if (rule.seen < rule.nth || rule.seen >= rule.nth + rule.times) continue;
      rule.hits += 1;
      if (rule.delayMs) delay = Math.max(delay, rule.delayMs);
      if (rule.until) holds.push(Promise.resolve(rule.until).catch(() => {}));
      if (rule.error !== undefined && failure === null) failure = rule.error;
    }
    if (delay) await sleep(delay);
    await Promise.all(holds);
    if (failure !== null) {
      entry.injected = failure;
      throw String(failure);
    }
    try {
      return await run();
    } catch (err) {
      throw rejectionText(err);
    }
  }

  /** Absolute path for an fs call, or a "forbidden path: " rejection. */
  resolve(p, options) {
    if (typeof p !== 'string' || p.includes('\0')) throw `forbidden path: ${p}`;
    const base = options && options.base;
    if (base !== undefined && base !== APP_LOCAL_DATA) throw `unknown base directory: ${base}`;
    if (base === APP_LOCAL_DATA) {
      const full = path.resolve(this.dataDir, p);
      if (!isInside(full, this.dataDir)) throw `forbidden path: ${full}`;
      return full;
    }
    if (!path.isAbsolute(p)) throw `forbidden path: ${p}`;
    const full = path.resolve(p);
    if (isInside(full, this.dataDir)) return full;
    if (this.admitted.some((a) => isInside(full, a))) return full;
    throw `forbidden path: ${full}`;
  }

  async fsGuard(name, paths, work) {
    try {
      return await work();
    } catch (err) {
      if (typeof err === 'string') throw err;
      throw `${FS_FAILURE_TEXT[name](...paths)} with error: ${osReason(err)}`;
    }
  }

  async fsExists(p, o) {
    const full = this.resolve(p, o);
    return this.fsGuard('exists', [full], async () => {
      try {
        await fsp.lstat(full);
        return true;
      } catch (err) {
        if (err.code === 'ENOENT' || err.code === 'ENOTDIR') return false;
        throw err;
      }
    });
  }

  async fsStat(p, o) {
    const full = this.resolve(p, o);
    return this.fsGuard('stat', [full], async () => {
      const st = await fsp.stat(full);
      return { size: st.size, isFile: st.isFile(), isDirectory: st.isDirectory() };
    });
  }

  async fsMkdir(p, o) {
    const full = this.resolve(p, o);
    return this.fsGuard('mkdir', [full], async () => {
      await fsp.mkdir(full, { recursive: Boolean(o && o.recursive) });
    });
  }

  async fsReadText(p, o) {
    const full = this.resolve(p, o);
    return this.fsGuard('readTextFile', [full], async () => {
      const buf = await fsp.readFile(full);
      try {
        return new TextDecoder('utf-8', { fatal: true }).decode(buf);
      } catch {
        throw new Error('stream did not contain valid UTF-8');
      }
    });
  }

  async fsReadBytes(p, o) {
    const full = this.resolve(p, o);
    return this.fsGuard('readFile', [full], () => fsp.readFile(full));
  }

  async fsWrite(name, p, buf, o) {
    const full = this.resolve(p, o);
    return this.fsGuard(name, [full], async () => {
      await fsp.writeFile(full, buf);
    });
  }

  async fsRemove(p, o) {
    const full = this.resolve(p, o);
    return this.fsGuard('remove', [full], async () => {
      const stat = await fsp.lstat(full);
      if (!stat.isDirectory()) return fsp.unlink(full);
      if (o && o.recursive) return fsp.rm(full, { recursive: true });
      return fsp.rmdir(full);
    });
  }

  async fsRename(a, b, o) {
    const from = this.resolve(a, o);
    const to = this.resolve(b, o);
    return this.fsGuard('rename', [from, to], async () => {
      await fsp.rename(from, to);
    });
  }

  async fsCopyFile(a, b, o) {
    const from = this.resolve(a, o);
    const to = this.resolve(b, o);
    return this.fsGuard('copyFile', [from, to], async () => {
      await fsp.copyFile(from, to);
    });
  }

  async fsReadDir(p, o) {
    const full = this.resolve(p, o);
    return this.fsGuard('readDir', [full], async () => {
      const entries = await fsp.readdir(full, { withFileTypes: true });
      return entries
        .map((e) => ({ name: e.name, isDirectory: e.isDirectory() }))
        .sort((x, y) => (x.name < y.name ? -1 : x.name > y.name ? 1 : 0));
    });
  }

  async runCommand(command, args) {
    const handler = this.commands.get(command);
    if (!handler) throw `Command ${command} not found`;
    return handler(args, this);
  }

  nextDialogAnswer(kind) {
    const answer = this.dialogAnswers[kind].length ? this.dialogAnswers[kind].shift() : null;
    if (typeof answer === 'string') this.admit(answer);
    return answer;
  }

  listen(name, handler) {
    if (!this.listeners.has(name)) this.listeners.set(name, new Map());
    const id = this.nextListenerId++;
    this.listeners.get(name).set(id, handler);
    return () => {
      this.calls.push({ op: 'event.unlisten', args: [name, id] });
      const handlers = this.listeners.get(name);
      if (handlers) handlers.delete(id);
      return Promise.resolve();
    };
  }

  requireWindow(label) {
    if (!this.windows.has(label)) throw `window not found: ${label}`;
  }

  /** A taken label is a failed creation: it arrives as the window's error event, the call itself resolves. */
  createWindow(label, options) {
    if (this.windows.has(label)) {
      setTimeout(() => this.emit(WINDOW_ERROR_EVENT, { label, error: `a window with label \`${label}\` already exists` }), 0);
      return;
    }
    this.windows.set(label, { label, options });
  }

  /** Closes a window the page created (tests stand in for the user here). */
  closeWindow(label) {
    this.windows.delete(label);
  }
}

function normaliseOp(op) {
  if (op.includes('.') || op === 'invoke') return op;
  return `fs.${op}`;
}

function matches(match, args) {
  if (match === undefined) return true;
  if (typeof match === 'function') return Boolean(match(...args));
  const first = typeof args[0] === 'string' ? args[0] : '';
  if (match instanceof RegExp) return match.test(first);
  return first.endsWith(String(match));
}

module.exports = { FakeHost, APP_LOCAL_DATA, FILE_URL_PREFIX, WINDOW_ERROR_EVENT, rejectionText };
