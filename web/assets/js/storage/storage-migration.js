// The one-time move of packs from the older browser store into pack folders (loaded just before
// assets/storage.js, whose driver start runs it).
//
// Older versions kept packs in the web view's IndexedDB database NoggintrixDB (stores registry,
// quizzes, media) and before that in the key ruzidiVozez.customPacks. The move runs at every
// start until it has once completed (ruzidiVozez.nativeMigrated = "v1"), or until a start finds
// neither the key nor the database (a new machine: the database is then never created).
// Pictures and clips of that store are inline data: URLs: they are written out as media files,
// and references that name no file are cleared, so one such pack cannot stop the move at every
// start. A pack whose id cannot name a folder, or is a built-in pack's, moves under a free id.

var BrowserPackStore = (function () {
  const DB_NAME = 'NoggintrixDB';
  const DB_VERSION = 1;
  const STORES = ['registry', 'quizzes', 'media'];
  const LEGACY_KEY = 'ruzidiVozez.customPacks';
  const LEGACY_FLAG = 'ruzidiVozez.migratedToIDB';

  function done(request) {
    return new Promise((resolve, reject) => {
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  function completed(tx) {
    return new Promise((resolve, reject) => {
      tx.oncomplete = () => resolve();
      tx.onerror = () => reject(tx.error);
      tx.onabort = () => reject(tx.error || new Error('IndexedDB transaction aborted'));
    });
  }

  /** The older browser pack store, as far as the move reads it. */
  class BrowserPackStore {
    constructor() {
      this.db = null;
    }

    /**
     * False only when the store surely holds nothing: no legacy key and no database of that name.
     * Opening the database would create it, which costs a first start a good part of its time.
     */
    static async mayHoldPacks() {
      try {
        if (localStorage.getItem(LEGACY_KEY) !== null) return true;
        if (typeof indexedDB === 'undefined' || !indexedDB || typeof indexedDB.databases !== 'function') return true;
        const databases = await indexedDB.databases();
        return !Array.isArray(databases) || databases.some((db) => db && db.name === DB_NAME);
      } catch (_) {
        return true;
      }
    }

    async open() {
      if (this.db) return;
      try {
        this.db = await openDatabase();
      } catch (err) {
        console.error('IndexedDB error:', err);
        throw err;
      }
      await this.moveLegacyKey();
    }

    /** Packs of the key-value store go into the database once; the legacy key itself stays. */
    async moveLegacyKey() {
      try {
        if (localStorage.getItem(LEGACY_FLAG) !== null) return;
        const raw = localStorage.getItem(LEGACY_KEY);
        if (raw !== null) {
          const packs = JSON.parse(raw);
          const tx = this.db.transaction(['registry', 'quizzes'], 'readwrite');
          const finished = completed(tx);
          for (const [id, pack] of Object.entries(packs)) {
            tx.objectStore('registry').put({ id, name: pack.name, theme: pack.theme || PackRecords.DEFAULT_THEME, source: 'local' });
            tx.objectStore('quizzes').put({ id, questions: pack.questions });
          }
          await finished;
        }
        localStorage.setItem(LEGACY_FLAG, 'true');
        console.log('Successfully migrated custom packs to IndexedDB.');
      } catch (err) {
        console.error('Migration from localStorage failed:', err);
      }
    }

    listRegistry() {
      return done(this.db.transaction('registry').objectStore('registry').getAll());
    }

    getQuiz(id) {
      return done(this.db.transaction('quizzes').objectStore('quizzes').get(id));
    }

    async putRegistry(record) {
      const tx = this.db.transaction('registry', 'readwrite');
      const finished = completed(tx);
      tx.objectStore('registry').put(record);
      await finished;
    }

    close() {
      if (this.db) this.db.close();
      this.db = null;
    }
  }

  function openDatabase() {
    return new Promise((resolve, reject) => {
      if (typeof indexedDB === 'undefined' || !indexedDB) {
        reject(new Error('IndexedDB is not available'));
        return;
      }
      const request = indexedDB.open(DB_NAME, DB_VERSION);
      request.onupgradeneeded = () => {
        const db = request.result;
        for (const name of STORES) {
          if (!db.objectStoreNames.contains(name)) db.createObjectStore(name, { keyPath: 'id' });
        }
      };
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
      request.onblocked = () => reject(new Error('NoggintrixDB is blocked by another connection'));
    });
  }

  return BrowserPackStore;
})();

var runBrowserStoreMigration = (function () {
  const FLAG = 'ruzidiVozez.nativeMigrated';
  const FLAG_DONE = 'v1';
  // Browser-store id -> folder id of every pack already moved, so a run that failed part way and
  // runs again never moves a pack twice (a renamed one would otherwise arrive under a second id).
  const MOVED_KEY = 'ruzidiVozez.nativeMigratedIds';
  const MIME_EXTENSIONS = {
    'image/png': 'png', 'image/jpeg': 'jpg', 'image/jpg': 'jpg', 'image/webp': 'webp', 'image/gif': 'gif',
    'audio/mpeg': 'mp3', 'audio/mp3': 'mp3', 'audio/wav': 'wav', 'audio/x-wav': 'wav', 'audio/wave': 'wav',
  };

  async function runBrowserStoreMigration(driver) {
    if (localStorage.getItem(FLAG) === FLAG_DONE) return;
    if (!(await BrowserPackStore.mayHoldPacks())) {
      localStorage.setItem(FLAG, FLAG_DONE);
      return;
    }
    console.log('Migrating custom packs to native storage...');
    const store = driver.browserFallback;
    try {
      await store.open();
      const records = await store.listRegistry();
      await addMissingCounts(store, records);
      const moving = records.filter((record) => record.source === 'local');
      const keptIds = new Set(moving.filter((record) => canKeepId(record.id)).map((record) => foldCase(record.id)));
      const moved = readMoved();
      for (const record of moving) {
        if (moved.has(String(record.id))) continue;
        const quiz = await store.getQuiz(record.id);
        if (!quiz) continue;
        const id = await movePack(driver, record, quiz, keptIds);
        moved.set(String(record.id), id);
        localStorage.setItem(MOVED_KEY, JSON.stringify([...moved]));
      }
      localStorage.setItem(FLAG, FLAG_DONE);
      console.log('Migration successful.');
    } catch (err) {
      console.error('Migration failed:', err);
    } finally {
      store.close();
    }
  }

  function readMoved() {
    try {
      const pairs = JSON.parse(localStorage.getItem(MOVED_KEY));
      if (Array.isArray(pairs)) return new Map(pairs.filter((pair) => Array.isArray(pair) && pair.length === 2));
    } catch (_) {
      // An unreadable record counts as none: every pack moves.
    }
    return new Map();
  }

  async function addMissingCounts(store, records) {
    for (const record of records) {
      if (record.questionCount != null && record.roundCount != null) continue;
      const quiz = await store.getQuiz(record.id);
      if (!quiz || !Array.isArray(quiz.questions)) continue;
      Object.assign(record, PackRecords.countQuestions(quiz.questions));
      await store.putRegistry(record);
    }
  }

  function canKeepId(id) {
    return StorageFiles.isValidPackId(id) && !StorageFiles.isBuiltInId(id);
  }

  function foldCase(id) {
    return String(id).toLowerCase();
  }

  /**
   * A pack whose id is a built-in one or cannot name a folder moves under an id made from it
   * that no folder, registry entry (letter case ignored), built-in pack or other moving pack
   * has: "x." gives "x_-migrated", then "x_-migrated-2", "x_-migrated-3"...
   */
  async function freeMigratedId(driver, oldId, keptIds) {
    const taken = new Set([...keptIds, ...Object.keys(BUNDLED_PACKS).map(foldCase)]);
    for (const id of Object.keys(await driver._readRegistry())) taken.add(foldCase(id));
    if (await driver.api.exists(StorageFiles.QUIZZES_DIR)) {
      for (const item of await driver.api.readDir(StorageFiles.QUIZZES_DIR)) taken.add(foldCase(item.name));
    }
    return StorageFiles.freeId(oldId, 'migrated', taken);
  }

  async function movePack(driver, record, quiz, keptIds) {
    let id = record.id;
    if (!canKeepId(id)) {
      id = await driver.runExclusive(() => freeMigratedId(driver, record.id, keptIds));
      console.warn(`Pack ${JSON.stringify(String(record.id))} of the browser store was moved under the ID ${JSON.stringify(id)}: `
        + 'its own ID cannot name a pack folder.');
    }
    const questions = Array.isArray(quiz.questions)
      ? quiz.questions.map((q) => (q && typeof q === 'object' ? { ...q } : q))
      : quiz.questions;
    const pack = { ...record, questions };
    await inlineMediaToFiles(driver.api, id, pack);
    await driver.saveQuiz(id, pack);
    return id;
  }

  /** data: media become picked files of the save; references to files that are not there are cleared. */
  async function inlineMediaToFiles(api, id, pack) {
    const cover = await migratedReference(api, id, pack.coverImage, 'migrated');
    if (cover.file) pack._tempCoverFile = cover.file;
    pack.coverImage = cover.reference;
    if (!Array.isArray(pack.questions)) return;
    for (const [index, q] of pack.questions.entries()) {
      if (!q || typeof q !== 'object') continue;
      const media = await migratedReference(api, id, q.media, `question-${index + 1}`);
      if (media.file) q._tempFile = media.file;
      q.media = media.reference;
    }
  }

  async function migratedReference(api, id, value, baseName) {
    if (typeof value !== 'string' || value === '') return { reference: '' };
    if (value.startsWith('data:')) {
      const file = fileFromDataUrl(value, baseName);
      if (file) return { reference: '', file };
    } else {
      const ref = StorageFiles.sanitizeRelativeMediaPath(value);
      if (StorageFiles.isSafeMediaReference(ref) && (await api.exists(`${StorageFiles.packDir(id)}/${ref}`))) {
        return { reference: value };
      }
    }
    console.warn(`Pack ${id}: media ${value.slice(0, 80)} is not available and was left out.`);
    return { reference: '' };
  }

  /** A picked-file stand-in (name, type, arrayBuffer) for a data: URL, or null when it does not decode. */
  function fileFromDataUrl(url, baseName) {
    const match = /^data:([^,]*),(.*)$/s.exec(url);
    if (!match) return null;
    const meta = match[1];
    const mime = (meta.split(';')[0] || 'text/plain').trim().toLowerCase();
    let bytes;
    try {
      if (/;base64$/i.test(meta)) {
        const binary = atob(match[2]);
        bytes = new Uint8Array(binary.length);
        for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
      } else {
        bytes = percentDecodedBytes(match[2]);
      }
    } catch (_) {
      return null;
    }
    const name = `${baseName}.${MIME_EXTENSIONS[mime] || 'bin'}`;
    return { name, type: mime, arrayBuffer: async () => bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) };
  }

  /**
   * The bytes of percent-encoded data: %XX is that byte, every other character its UTF-8 bytes.
   * Binary data is seldom valid UTF-8, so decoding to text first would lose it.
   */
  function percentDecodedBytes(text) {
    const encoder = new TextEncoder();
    const bytes = new Uint8Array(text.length * 3); // at most three UTF-8 bytes per UTF-16 unit
    const escape = /%([0-9A-Fa-f]{2})/g;
    let at = 0;
    let plainFrom = 0;
    for (let m = escape.exec(text); m !== null; m = escape.exec(text)) {
      at += encoder.encodeInto(text.slice(plainFrom, m.index), bytes.subarray(at)).written;
      bytes[at++] = parseInt(m[1], 16);
      plainFrom = escape.lastIndex;
    }
    at += encoder.encodeInto(text.slice(plainFrom), bytes.subarray(at)).written;
    return bytes.slice(0, at);
  }

  return runBrowserStoreMigration;
})();
