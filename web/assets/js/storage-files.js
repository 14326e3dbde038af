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

  function withoutRuntimeKeys(entry) {
    if (!entry || typeof entry !== 'object') return entry;
    const copy = { ...entry };
    for (const key of RUNTIME_ENTRY_KEYS) delete copy[key];
    return copy;
  }

  /** library.json text: run-time fields left out; two-space or compact, never a final line break. */
  function registryText(registry, indented) {
    const clean = {};
    for (const id of Object.keys(registry)) putEntry(clean, id, withoutRuntimeKeys(registry[id]));
    return indented ? JSON.stringify(clean, null, 2) : JSON.stringify(clean);
  }

  function indentedJson(value) {
    return JSON.stringify(value, null, 2);
  }

  function errorText(err) {
    if (typeof err === 'string') return err;
    if (err && typeof err.message === 'string') return err.message;
    return String(err);
  }

  return Object.freeze({
    LIBRARY_FILE,
    QUIZZES_DIR,
    MEDIA_PREFIX,
    isValidPackId,
    invalidPackIdError,
    requireValidPackId,
    packDir,
    sanitizeRelativeMediaPath,
    isSafeMediaReference,
    safeFileName,
    putEntry,
    withoutRuntimeKeys,
    registryText,
    indentedJson,
    errorText,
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

  remove(path, recursive = false) {
    return this.host().fs.remove(path, { ...NativeFileApi.BASE, recursive });
  }

  rename(oldPath, newPath) {
    return this.host().fs.rename(oldPath, newPath, NativeFileApi.BASE);
  }

  readDir(path) {
    return this.host().fs.readDir(path, NativeFileApi.BASE);
  }
}

/**
 * Runs tasks one at a time, in the order they were queued. Every read-change-write of
 * library.json goes through the storage's one queue; a queued task must never queue another
 * and wait for it (it would wait for itself).
 */
class StorageWriteQueue {
  constructor() {
    this.tail = Promise.resolve();
    this.pending = 0;
  }

  run(task) {
    this.pending += 1;
    const result = this.tail.then(() => task());
    this.tail = result.then(() => { this.pending -= 1; }, () => { this.pending -= 1; });
    return result;
  }
}

window.NativeFileApi = NativeFileApi;
window.StorageWriteQueue = StorageWriteQueue;
