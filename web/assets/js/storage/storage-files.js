// File-level helpers of the pack storage (loaded just before assets/storage.js):
// the pack id rule, media reference normalisation and its safety test, safe file names of picked
// files, the JSON forms of the storage's files, the host file service bound to the
// app-local-data folder (NativeFileApi), and the storage's one write queue.

var StorageFiles = (function () {
  const LIBRARY_FILE = 'library.json';
  const QUIZZES_DIR = 'quizzes';
  const MEDIA_PREFIX = 'media/';
  // Run-time fields that no file ever holds.
  const RUNTIME_ENTRY_KEYS = ['resolvedCoverImage', 'isFavorite'];

  /** A pack id names exactly one folder below quizzes/. */
  function isValidPackId(id) {
    return typeof id === 'string' && id !== '' && !id.includes('/') && !id.includes('\\')
      && !id.includes('..') && !id.endsWith('.');
  }

  function invalidPackIdError(id) {
    return new Error(`Invalid pack ID ${JSON.stringify(String(id))}: a pack ID must be a single folder name `
      + 'without "/", "\\" or "..", and must not end with ".".');
  }

  function requireValidPackId(id) {
    if (!isValidPackId(id)) throw invalidPackIdError(id);
  }

  /** A built-in pack's id in any letter case: never the name of a stored pack's folder. */
  function isBuiltInId(id) {
    if (typeof id !== 'string') return false;
    const lower = id.toLowerCase();
    return Object.keys(BUNDLED_PACKS).some((builtIn) => builtIn.toLowerCase() === lower);
  }

  function builtInIdError(id) {
    return new Error(`The Pack ID "${id}" belongs to a built-in pack. Choose another Pack ID.`);
  }

  function packDir(id) {
    return `${QUIZZES_DIR}/${id}`;
  }

  /** The one normalisation of media references to "media/...". */
  function sanitizeRelativeMediaPath(value) {
    if (typeof value !== 'string' || value === '') return '';
    if (value.startsWith('data:') || value.startsWith('blob:')) return value;
    let decoded = value;
    try {
      decoded = decodeURIComponent(value);
    } catch (_) {
      // A malformed escape: go on with the text as it is.
    }
    const at = decoded.lastIndexOf(MEDIA_PREFIX);
    if (at !== -1) {
      let rest = decoded.slice(at + MEDIA_PREFIX.length);
      rest = rest.split('?')[0];
      rest = rest.split('#')[0];
      return MEDIA_PREFIX + rest;
    }
    if (!/[/\\:]/.test(decoded)) return MEDIA_PREFIX + decoded;
    return value;
  }

  /** A stored media reference may only name a file below the pack's media folder. */
  function isSafeMediaReference(ref) {
    if (typeof ref !== 'string' || !ref.startsWith(MEDIA_PREFIX) || ref.length === MEDIA_PREFIX.length) return false;
    if (ref.includes('\0')) return false;
    return !ref.split(/[/\\]/).some((segment) => segment === '..');
  }

  /** The name a picked file is stored under: every UTF-16 unit outside A-Z a-z 0-9 . _ - becomes "_". */
  function safeFileName(name) {
    return String(name).replace(/[^A-Za-z0-9._-]/g, '_');
  }

  /**
   * Sets map[key] as an own entry, keeping its place when present and adding it at the end
   * otherwise; unlike `map[key] = value`, an id such as "__proto__" stays an ordinary key.
   */
  function putEntry(map, key, value) {
    Object.defineProperty(map, key, { value, writable: true, enumerable: true, configurable: true });
  }

  /**
   * An object whose keys list in the order they were added, number-like ones ("7", "2024")
   * included: a plain object would move those to the front. Object.keys, Object.values,
   * for...in and JSON.stringify all follow that order.
   */
  function orderedRecord() {
    const order = [];
    const known = new Set();
    const remember = (key) => {
      if (!known.has(key)) {
        known.add(key);
        order.push(key);
      }
    };
    return new Proxy({}, {
      defineProperty(target, key, descriptor) {
        const done = Reflect.defineProperty(target, key, descriptor);
        if (done) remember(key);
        return done;
      },
      set(target, key, value, receiver) {
        const done = Reflect.set(target, key, value, receiver);
        if (done && Object.prototype.hasOwnProperty.call(target, key)) remember(key);
        return done;
      },
      deleteProperty(target, key) {
        const done = Reflect.deleteProperty(target, key);
        if (done && known.delete(key)) order.splice(order.indexOf(key), 1);
        return done;
      },
      ownKeys() {
        return [...order];
      },
    });
  }

  const JSON_STRING = /"(?:[^"\\]|\\.)*"/y;

  /**
   * The keys of a JSON object text in the order the text has them (the first place of a key
   * given twice). The text must already have parsed as an object.
   */
  function keysInTextOrder(text) {
    const keys = [];
    let at = text.indexOf('{') + 1;
    const skipSpace = () => {
      while (at < text.length && /\s/.test(text[at])) at++;
    };
    const skipString = () => {
      JSON_STRING.lastIndex = at;
      const match = JSON_STRING.exec(text);
      at = JSON_STRING.lastIndex;
      return match[0];
    };
    for (;;) {
      skipSpace();
      if (text[at] !== '"') return keys;
      keys.push(JSON.parse(skipString()));
      let depth = 0;
      at = text.indexOf(':', at) + 1;
      for (; at < text.length; at++) {
        const c = text[at];
        if (c === '"') {
          skipString();
          at--;
        } else if (c === '{' || c === '[') depth++;
        else if (c === '}' || c === ']') {
          if (depth === 0) return keys;
          depth--;
        } else if (c === ',' && depth === 0) {
          at++;
          break;
        }
      }
    }
  }

  /** A parsed JSON object as an ordered record, in the order of its text. */
  function orderedFromJson(text, parsed) {
    const out = orderedRecord();
    for (const key of keysInTextOrder(text)) putEntry(out, key, parsed[key]);
    return out;
  }

  function withoutRuntimeKeys(entry) {
    if (!entry || typeof entry !== 'object') return entry;
    const copy = { ...entry };
    for (const key of RUNTIME_ENTRY_KEYS) delete copy[key];
    return copy;
  }

  /** library.json text: run-time fields left out; two-space or compact, never a final line break. */
  function registryText(registry, indented) {
    const clean = orderedRecord();
    for (const id of Object.keys(registry)) putEntry(clean, id, withoutRuntimeKeys(registry[id]));
    return indented ? JSON.stringify(clean, null, 2) : JSON.stringify(clean);
  }

  /**
   * An id made from `oldId` that can name a folder and is not in `taken` (lower-cased ids):
   * "x." with suffix "migrated" gives "x_-migrated", then "x_-migrated-2", "x_-migrated-3"...
   */
  function freeId(oldId, suffix, taken) {
    const base = `${String(oldId).replace(/[/\\]/g, '_').replace(/\.(?=\.)/g, '_').replace(/\.$/, '_')}-${suffix}`;
    let id = base;
    for (let n = 2; taken.has(id.toLowerCase()); n++) id = `${base}-${n}`;
    return id;
  }

  function indentedJson(value) {
    return JSON.stringify(value, null, 2);
  }

  return Object.freeze({
    LIBRARY_FILE,
    QUIZZES_DIR,
    MEDIA_PREFIX,
    isValidPackId,
    invalidPackIdError,
    requireValidPackId,
    isBuiltInId,
    builtInIdError,
    packDir,
    sanitizeRelativeMediaPath,
    isSafeMediaReference,
    safeFileName,
    putEntry,
    orderedRecord,
    orderedFromJson,
    withoutRuntimeKeys,
    freeId,
    registryText,
    indentedJson,
  });
})();

var sanitizeRelativeMediaPath = StorageFiles.sanitizeRelativeMediaPath;

/** The host file service with every path relative to the app-local-data folder. */
class NativeFileApi {
  constructor() {
    this.appDataPath = undefined;
  }

  static get BASE() {
    return { base: 'appLocalData' };
  }

  host() {
    return window.nxHost;
  }

  async init() {
    try {
      this.appDataPath = await this.host().invoke('get_app_local_data_dir');
    } catch (err) {
      console.warn('Could not get absolute appLocalDataDir', err);
    }
  }

  exists(path) {
    return this.host().fs.exists(path, NativeFileApi.BASE);
  }

  mkdir(path) {
    return this.host().fs.mkdir(path, { ...NativeFileApi.BASE, recursive: true });
  }

  readTextFile(path) {
    return this.host().fs.readTextFile(path, NativeFileApi.BASE);
  }

  writeTextFile(path, text) {
    return this.host().fs.writeTextFile(path, text, NativeFileApi.BASE);
  }

  readFile(path) {
    return this.host().fs.readFile(path, NativeFileApi.BASE);
  }

  writeFile(path, bytes) {
    return this.host().fs.writeFile(path, bytes, NativeFileApi.BASE);
  }

  /** A picked file's bytes; a host that can take them from the disk is handed the file itself. */
  async writePickedFile(path, file) {
    const fs = this.host().fs;
    if (typeof fs.writePickedFile === 'function' && typeof Blob === 'function' && file instanceof Blob) {
      return fs.writePickedFile(path, file, NativeFileApi.BASE);
    }
    return fs.writeFile(path, new Uint8Array(await file.arrayBuffer()), NativeFileApi.BASE);
  }

  remove(path, recursive = false) {
    return this.host().fs.remove(path, { ...NativeFileApi.BASE, recursive });
  }

  rename(oldPath, newPath) {
    return this.host().fs.rename(oldPath, newPath, NativeFileApi.BASE);
  }

  readDir(path) {
    return this.host().fs.readDir(path, NativeFileApi.BASE);
  }

  copyFile(fromPath, toPath) {
    return this.host().fs.copyFile(fromPath, toPath, NativeFileApi.BASE);
  }
}

/**
 * The storage's one queue, in the order tasks were queued. An exclusive task (`run`) runs alone:
 * every read-change-write of library.json is one. Shared tasks (`runShared`, reads that write
 * nothing) run beside each other, so a read never waits for another read, only for the exclusive
 * tasks queued before it; an exclusive task waits for every task queued before it. A queued task
 * must never queue an exclusive task and wait for it (it would wait for itself).
 */
class StorageWriteQueue {
  constructor() {
    this.tail = Promise.resolve(); // the last exclusive task, settled
    this.readers = []; // shared tasks queued since it, settled
    this.pending = 0;
  }

  run(task) {
    const before = Promise.all([this.tail, ...this.readers]);
    this.readers = [];
    const result = this.track(before.then(() => task()));
    this.tail = StorageWriteQueue.settled(result);
    return result;
  }

  runShared(task) {
    const result = this.track(this.tail.then(() => task()));
    const reader = StorageWriteQueue.settled(result);
    this.readers.push(reader);
    reader.then(() => {
      const at = this.readers.indexOf(reader);
      if (at !== -1) this.readers.splice(at, 1);
    });
    return result;
  }

  static settled(promise) {
    return promise.then(() => undefined, () => undefined);
  }

  track(result) {
    this.pending += 1;
    const done = () => { this.pending -= 1; };
    result.then(done, done);
    return result;
  }
}

window.NativeFileApi = NativeFileApi;
window.StorageWriteQueue = StorageWriteQueue;

/**
 * Putting back what a killed process left half replaced. A replace moves the old file to
 * `<file>.bak` and the new one from `<file>.tmp` into place; an install moves the old pack folder
 * aside to `tmp_replaced_<id>` and the staged one from `tmp_import_<id>` into place. Killed
 * between the two moves, the file or folder is missing while a whole copy waits beside it: the
 * newest whole one is put back, and the repair is logged.
 */
var StorageRepair = (function () {
  const STAGING_PREFIX = 'tmp_import_';
  const SET_ASIDE_PREFIX = 'tmp_replaced_';

  function parsesAs(text, test) {
    try {
      return test(JSON.parse(text));
    } catch (_) {
      return false;
    }
  }

  function isObject(value) {
    return value !== null && typeof value === 'object' && !Array.isArray(value);
  }

  /** library.json is whole when it parses as an object. */
  function isWholeRegistry(text) {
    return parsesAs(text, isObject);
  }

  /** A quiz.json is whole when it parses as an object with a list of questions. */
  function isWholeQuiz(text) {
    return parsesAs(text, (quiz) => isObject(quiz) && Array.isArray(quiz.questions));
  }

  function isWholeManifest(text) {
    return parsesAs(text, isObject);
  }

  async function readWhole(api, path, isWhole) {
    try {
      if (!(await api.exists(path))) return null;
      const text = await api.readTextFile(path);
      return isWhole(text) ? text : null;
    } catch (_) {
      return null;
    }
  }

  /** Whether an interrupted replace left a `.tmp` or `.bak` beside `path`. */
  async function hasSibling(api, path) {
    return (await api.exists(`${path}.tmp`)) || (await api.exists(`${path}.bak`));
  }

  /**
   * When `path` is missing or not whole, moves its newest whole sibling (`.tmp`, then `.bak`)
   * into place. Answers the text now in place, or null when there is none.
   */
  async function restoreFile(api, path, isWhole) {
    const current = await readWhole(api, path, isWhole);
    if (current !== null) return current;
    for (const sibling of [`${path}.tmp`, `${path}.bak`]) {
      const text = await readWhole(api, sibling, isWhole);
      if (text === null) continue;
      try {
        await api.rename(sibling, path);
      } catch (err) {
        console.error(`Could not restore ${path} from ${sibling}:`, err);
        return null;
      }
      console.warn(`Restored ${path} from ${sibling}: an earlier write of it was interrupted.`);
      return text;
    }
    return null;
  }

  async function removeQuietly(api, path, why) {
    try {
      await api.remove(path, true);
      console.warn(`Removed ${path}: ${why}`);
    } catch (err) {
      console.warn(`Could not remove ${path}:`, err);
    }
  }

  /**
   * An install killed between moving the old pack aside and moving the staged one in: the
   * staged folder is whole by then (it is filled before the swap starts), so it goes into place;
   * without it the old pack goes back. A set-aside copy beside its pack is a leftover.
   */
  async function repairSwap(api, id) {
    const aside = `${SET_ASIDE_PREFIX}${id}`;
    const target = StorageFiles.packDir(id);
    if (await api.exists(target)) {
      await removeQuietly(api, aside, `a newer ${target} is in place.`);
      return;
    }
    const staging = `${STAGING_PREFIX}${id}`;
    const from = (await readWhole(api, `${staging}/quiz.json`, isWholeQuiz)) !== null ? staging : aside;
    try {
      await api.rename(from, target);
    } catch (err) {
      console.error(`Could not put ${from} back to ${target}:`, err);
      return;
    }
    console.warn(`Restored ${target} from ${from}: an earlier install of it was interrupted.`);
    if (from === staging) await removeQuietly(api, aside, `${target} was installed anew.`);
  }

  /** Whether a folder's listing shows a sibling that a replace of `name` left behind. */
  function leftBeside(names, name) {
    return names.has(`${name}.tmp`) || names.has(`${name}.bak`);
  }

  /**
   * The repairs every read needs first, at start: set-aside pack folders (a pack folder may be
   * missing until its swap is finished) and library.json's siblings. Two listings.
   */
  async function repairStoreTop(api) {
    const top = await api.readDir('.');
    for (const item of top) {
      if (!item.isDirectory || !item.name.startsWith(SET_ASIDE_PREFIX)) continue;
      const id = item.name.slice(SET_ASIDE_PREFIX.length);
      if (StorageFiles.isValidPackId(id)) await repairSwap(api, id);
    }
    if (leftBeside(new Set(top.map((item) => item.name)), StorageFiles.LIBRARY_FILE)) {
      await restoreFile(api, StorageFiles.LIBRARY_FILE, isWholeRegistry);
    }
  }

  /**
   * Walks each pack's quiz.json and manifest.json that a replace left a sibling beside, one
   * listing per pack folder, calling `visit(path, isWhole)`; a visit answering true ends the
   * walk, which then answers true.
   */
  async function walkPackFiles(api, visit) {
    if (!(await api.exists(StorageFiles.QUIZZES_DIR))) return false;
    const dirs = (await api.readDir(StorageFiles.QUIZZES_DIR))
      .filter((item) => item.isDirectory && StorageFiles.isValidPackId(item.name))
      .map((item) => StorageFiles.packDir(item.name));
    const listings = listEach(api, dirs);
    try {
      for (let i = 0; i < dirs.length; i++) {
        const names = new Set((await listings.answers[i]).map((entry) => entry.name));
        for (const [name, isWhole] of [['quiz.json', isWholeQuiz], ['manifest.json', isWholeManifest]]) {
          if (leftBeside(names, name) && (await visit(`${dirs[i]}/${name}`, isWhole))) return true;
        }
      }
      return false;
    } finally {
      await listings.stop();
    }
  }

  /**
   * The listings of `dirs`, a few asked at once (they only read, and a visit changes files of
   * its own folder only), each answer or failure kept in folder order, so a walk meets them as
   * it met them one by one. `stop` asks for no more and waits for those under way, so nothing
   * of a walk still reads once it is over.
   */
  function listEach(api, dirs, atOnce = 8) {
    const answers = [];
    const settle = [];
    for (let i = 0; i < dirs.length; i++) {
      answers.push(new Promise((resolve, reject) => { settle.push({ resolve, reject }); }));
      answers[i].catch(() => {}); // met by the walk in its turn, or not at all once it is over
    }
    let next = 0;
    let stopped = false;
    const lister = async () => {
      while (!stopped && next < dirs.length) {
        const i = next++;
        try {
          settle[i].resolve(await api.readDir(dirs[i]));
        } catch (err) {
          settle[i].reject(err);
        }
      }
    };
    const listers = Array.from({ length: Math.min(atOnce, dirs.length) }, lister);
    return {
      answers,
      stop: async () => {
        stopped = true;
        await Promise.all(listers);
      },
    };
  }

  /**
   * The pack files' repairs. Not needed before reads (a load restores its own quiz.json), so the
   * look for them (`hasPackFileLeftovers`) writes nothing and may run beside them.
   */
  async function repairPackFiles(api) {
    await walkPackFiles(api, async (path, isWhole) => {
      await restoreFile(api, path, isWhole);
      return false;
    });
  }

  function hasPackFileLeftovers(api) {
    return walkPackFiles(api, async () => true);
  }

  return Object.freeze({
    STAGING_PREFIX,
    SET_ASIDE_PREFIX,
    isWholeRegistry,
    isWholeQuiz,
    hasSibling,
    restoreFile,
    repairStoreTop,
    repairPackFiles,
    hasPackFileLeftovers,
  });
})();
