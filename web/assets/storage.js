// Pack storage: the user's packs as files below the app-local-data folder, reached only through
// the host file service.
//
//   library.json               registry: pack id -> summary entry, in the order packs were added
//   quizzes/<id>/quiz.json     the pack; quizzes/<id>/manifest.json; quizzes/<id>/media/...
//
// NativeFsStorageDriver owns the files; StorageManager (the page-wide `quizStorage`) merges in the
// built-in packs and the favourites; `whenStorageReady` starts it once (the main page does so as
// soon as its first scripts are in, so the start overlaps the loading of the rest). Every read-change-write of library.json runs alone through
// the driver's one queue (`runExclusive`), so two changes never interleave. Listing and loading
// run as shared reads beside each other and never write: a read that finds something to write
// (a count to enrich, a file to restore, a registry to rebuild) is done again as an exclusive
// task. Inside a queued task only the unqueued internals (`_readRegistry`, `_recoverLibrary`,
// `_writeAtomic`, `_getQuizNow`, `_saveQuizNow`) may be used.
//
// Needs (loaded before): assets/packs.js (BUNDLED_PACKS, PackRecords), assets/js/storage/storage-files.js,
// assets/js/storage/storage-save.js, assets/js/storage/storage-migration.js. The package scripts
// assets/js/package-*.js (before this script, or among the late page files) offer `exportNXQuiz(id)`
// and `saveNXQuizFromFiles(finalId, files, overrideName, options)`, which join
// NativeFsStorageDriver.prototype when first asked for; the facade hands those calls on.

(function () {
  const FAVORITES_KEY = 'nx_favorites';
  // What a shared read answers when it would have to write: the read is then done exclusively.
  const NEEDS_WRITE = Symbol('needs a write');

  class NativeFsStorageDriver {
    constructor() {
      this.api = new NativeFileApi();
      this.browserFallback = new BrowserPackStore();
      this.queue = new StorageWriteQueue();
      // Counts completed replaces of library.json, so a failed save can tell whether the registry
      // on disk may already name its pack.
      this.registryReplacements = 0;
    }

    /** Runs `task` alone in the write queue; its answer or failure is passed on. */
    runExclusive(task) {
      return this.queue.run(task);
    }

    async init() {
      await this.api.init();
      if (!(await this.api.exists(StorageFiles.QUIZZES_DIR))) await this.api.mkdir(StorageFiles.QUIZZES_DIR);
      await this.runExclusive(async () => {
        await this._repairAtStart('interrupted writes', () => StorageRepair.repairStoreTop(this.api));
        await this._repairAtStart('unlisted packs', () => this._listUnlistedPacks());
      });
      // The pack folders' leftovers take one listing per pack to find: reads go on meanwhile,
      // and only a repair that is found holds them.
      const leftovers = await this._repairAtStart('interrupted writes',
        () => this.queue.runShared(() => StorageRepair.hasPackFileLeftovers(this.api)));
      if (leftovers) {
        await this.runExclusive(() => this._repairAtStart('interrupted writes', () => StorageRepair.repairPackFiles(this.api)));
      }
      await runBrowserStoreMigration(this);
    }

    /** A repair of the start; its failure is logged, never passed on (the readers restore what they need themselves). */
    async _repairAtStart(what, repair) {
      try {
        return await repair();
      } catch (err) {
        console.error(`Could not look for ${what}:`, err);
        return false;
      }
    }

    /**
     * Replaces a file through `<path>.tmp` and `<path>.bak`; puts the old file back when the final
     * move fails. Once the new file is in place the write has succeeded: a `.bak` that will not go
     * is a leftover (the next replace removes it), never a failure.
     */
    async _writeAtomic(path, text) {
      const tmp = `${path}.tmp`;
      const bak = `${path}.bak`;
      await this.api.writeTextFile(tmp, text);
      const existed = await this.api.exists(path);
      if (existed) {
        if (await this.api.exists(bak)) await this.api.remove(bak);
        await this.api.rename(path, bak);
      }
      try {
        await this.api.rename(tmp, path);
      } catch (err) {
        if (existed) {
          try {
            await this.api.rename(bak, path);
          } catch (restoreErr) {
            console.error(`Could not restore ${path} from ${bak}:`, restoreErr);
          }
        }
        throw err;
      }
      if (path === StorageFiles.LIBRARY_FILE) this.registryReplacements += 1;
      if (!existed) return;
      try {
        await this.api.remove(bak);
      } catch (err) {
        console.warn(`Could not remove ${bak} after replacing ${path}:`, err);
      }
    }

    /** The registry, read beside other reads; exclusively when the read must write (enrichment or rebuild). */
    async readRegistry() {
      const registry = await this.queue.runShared(() => this._readRegistry({ readOnly: true }));
      return registry !== NEEDS_WRITE ? registry : this.runExclusive(() => this._readRegistry());
    }

    /**
     * The registry with `resolvedCoverImage` set, in the order of library.json's text; call only
     * inside the queue. A missing or unreadable file is first restored from the copy an
     * interrupted replace left, and only then rebuilt from the pack folders. With `readOnly`
     * (a shared read) it writes nothing and answers NEEDS_WRITE where it would have written.
     */
    async _readRegistry({ readOnly = false } = {}) {
      let registry = null;
      if (await this.api.exists(StorageFiles.LIBRARY_FILE)) {
        try {
          registry = parseRegistry(await this.api.readTextFile(StorageFiles.LIBRARY_FILE));
        } catch (err) {
          if (readOnly) return NEEDS_WRITE;
          console.error('Failed to read library.json, attempting recovery...', err);
        }
      }
      if (registry === null) {
        if (readOnly) return NEEDS_WRITE;
        const restored = await StorageRepair.restoreFile(this.api, StorageFiles.LIBRARY_FILE, StorageRepair.isWholeRegistry);
        if (restored === null) return this._recoverLibrary();
        registry = parseRegistry(restored);
      }

      let changed = false;
      for (const id of Object.keys(registry)) {
        if (!isPlainObject(registry[id])) {
          if (readOnly) return NEEDS_WRITE;
          await this._repairEntry(registry, id);
          changed = true;
          continue;
        }
        const entry = StorageFiles.withoutRuntimeKeys(registry[id]);
        StorageFiles.putEntry(registry, id, entry);
        if (typeof entry.coverImage === 'string' && entry.coverImage.includes('asset://')) {
          // A legacy form that normalises to itself stays as it is: rewriting it would write at every read.
          const cover = sanitizeRelativeMediaPath(entry.coverImage);
          if (cover !== entry.coverImage) {
            entry.coverImage = cover;
            changed = true;
          }
        }
        if (!('questionCount' in entry) || !('roundCount' in entry)) {
          if (await this._enrichCounts(id, entry)) changed = true;
        }
      }
      if (changed) {
        if (readOnly) return NEEDS_WRITE;
        try {
          await this._writeAtomic(StorageFiles.LIBRARY_FILE, StorageFiles.registryText(registry, true));
        } catch (err) {
          // The enrichment is an optional tidy-up: answer what was read rather than rebuild.
          console.error('Failed to write back the enriched library.json:', err);
        }
      }
      for (const id of Object.keys(registry)) this._resolveCover(id, registry[id]);
      return registry;
    }

    /** An entry that is not an object is rebuilt from its pack's quiz.json alone, or dropped when there is none. */
    async _repairEntry(registry, id) {
      const quiz = await this._recoverableQuiz(id);
      if (quiz) {
        StorageFiles.putEntry(registry, id, PackRecords.recoveredEntry(id, quiz));
        console.error(`library.json entry ${id} was not an object; it was rebuilt from its quiz.json.`);
      } else {
        delete registry[id];
        console.error(`library.json entry ${id} was not an object and its pack has no quiz.json; the entry was removed.`);
      }
    }

    /** The parsed quiz.json of a pack folder for a rebuild, or null (logged) when it cannot be had. */
    async _recoverableQuiz(name) {
      if (!StorageFiles.isValidPackId(name)) return null;
      const file = `${StorageFiles.packDir(name)}/quiz.json`;
      try {
        if (!(await this.api.exists(file))) {
          const restored = await StorageRepair.restoreFile(this.api, file, StorageRepair.isWholeQuiz);
          return restored === null ? null : JSON.parse(restored);
        }
        const quiz = JSON.parse(await this.api.readTextFile(file));
        if (!isPlainObject(quiz)) throw new Error('quiz.json does not hold an object');
        return quiz;
      } catch (err) {
        console.error(`Failed to parse ${file} during recovery:`, err);
        const restored = await StorageRepair.restoreFile(this.api, file, StorageRepair.isWholeQuiz);
        return restored === null ? null : JSON.parse(restored);
      }
    }

    async _enrichCounts(id, entry) {
      if (!StorageFiles.isValidPackId(id)) return false;
      const file = `${StorageFiles.packDir(id)}/quiz.json`;
      try {
        if (!(await this.api.exists(file))) return false;
        const quiz = JSON.parse(await this.api.readTextFile(file));
        const counts = PackRecords.countsOfRecord(quiz);
        entry.questionCount = counts.questionCount;
        entry.roundCount = counts.roundCount;
        return true;
      } catch (err) {
        console.error(`Failed to enrich legacy registry item ${id}:`, err);
        return false;
      }
    }

    _resolveCover(id, entry) {
      const url = mediaFileUrl(this.api.appDataPath, id, entry.coverImage);
      if (url !== undefined) entry.resolvedCoverImage = url;
    }

    /**
     * Rebuilds library.json from the pack folders, in listing order. Official marks and versions
     * come from each quiz.json that has them; a folder named like a built-in pack moves under a
     * free id first, so the pack stays listed, loadable and removable.
     */
    async _recoverLibrary() {
      console.log('Recovering library.json from quizzes directory...');
      const registry = StorageFiles.orderedRecord();
      if (await this.api.exists(StorageFiles.QUIZZES_DIR)) {
        const items = await this.api.readDir(StorageFiles.QUIZZES_DIR);
        const taken = new Set([...items.map((item) => item.name.toLowerCase()), ...Object.keys(BUNDLED_PACKS)]);
        for (const item of items) {
          const entry = await this._entryOfFolder(item, taken, isPlainObject);
          if (entry !== null) StorageFiles.putEntry(registry, entry.id, entry);
        }
      }
      await this._writeAtomic(StorageFiles.LIBRARY_FILE, StorageFiles.registryText(registry, false));
      for (const id of Object.keys(registry)) this._resolveCover(id, registry[id]);
      return registry;
    }

    /**
     * The registry entry of a pack folder listed from its quiz.json alone, or null (logged) when
     * the folder is no pack or `isWhole` refuses its quiz; a folder named like a built-in pack is
     * moved under a free id first.
     */
    async _entryOfFolder(item, taken, isWhole) {
      if (!item.isDirectory) return null;
      if (!StorageFiles.isValidPackId(item.name)) {
        // Such a pack could be neither loaded nor deleted through the storage.
        console.error(`Skipped folder ${StorageFiles.packDir(item.name)} during recovery: its name is not a valid pack ID.`);
        return null;
      }
      const quiz = await this._recoverableQuiz(item.name);
      if (!quiz || !isWhole(quiz)) return null;
      const id = StorageFiles.isBuiltInId(item.name) ? await this._moveOffBuiltInId(item.name, taken) : item.name;
      return id === null ? null : PackRecords.recoveredEntry(id, quiz);
    }

    /**
     * A save or install killed after its pack folder got a whole quiz.json but before its
     * registry write leaves a pack on disk that no list shows: such folders are added at the end
     * of the registry, as a rebuild would list them. Runs at start, inside the write queue; a
     * missing library.json is left to the first read, whose rebuild lists every folder anyway.
     */
    async _listUnlistedPacks() {
      if (!(await this.api.exists(StorageFiles.LIBRARY_FILE))) return;
      const registry = await this._readRegistry();
      const items = await this.api.readDir(StorageFiles.QUIZZES_DIR);
      const unlisted = items.filter((item) => item.isDirectory && !Object.prototype.hasOwnProperty.call(registry, item.name));
      if (unlisted.length === 0) return;
      const taken = new Set([...items.map((item) => item.name.toLowerCase()), ...Object.keys(registry).map((id) => id.toLowerCase()),
        ...Object.keys(BUNDLED_PACKS)]);
      let added = 0;
      for (const item of unlisted) {
        const entry = await this._entryOfFolder(item, taken, (quiz) => Array.isArray(quiz.questions));
        if (entry === null) continue;
        StorageFiles.putEntry(registry, entry.id, entry);
        console.warn(`Listed ${StorageFiles.packDir(entry.id)} again: a save or install of it was interrupted before its registry entry was written.`);
        added += 1;
      }
      if (added > 0) await this._writeAtomic(StorageFiles.LIBRARY_FILE, StorageFiles.registryText(registry, false));
    }

    /** Moves quizzes/<built-in id> under a free id; null (logged) when the move fails. */
    async _moveOffBuiltInId(name, taken) {
      const id = StorageFiles.freeId(name, 'renamed', taken);
      try {
        await this.api.rename(StorageFiles.packDir(name), StorageFiles.packDir(id));
      } catch (err) {
        console.error(`Could not move ${StorageFiles.packDir(name)}, whose name is a built-in pack's ID:`, err);
        return null;
      }
      taken.add(id.toLowerCase());
      console.warn(`Moved ${StorageFiles.packDir(name)} to ${StorageFiles.packDir(id)}: its name is a built-in pack's ID.`);
      return id;
    }

    /**
     * A stored pack merged with its registry entry, or null. Queued as a whole: a save or mark of
     * the same pack never shows it half replaced (quiz.json moved aside); done exclusively when
     * the load must write (a file to restore, the registry to enrich or rebuild).
     */
    async getQuiz(id) {
      if (!StorageFiles.isValidPackId(id)) return null;
      const pack = await this.queue.runShared(() => this._getQuizNow(id, { readOnly: true }));
      return pack !== NEEDS_WRITE ? pack : this.runExclusive(() => this._getQuizNow(id));
    }

    /** The load itself; call only inside the queue. With `readOnly`, NEEDS_WRITE where it would write. */
    async _getQuizNow(id, { readOnly = false } = {}) {
      const file = `${StorageFiles.packDir(id)}/quiz.json`;
      try {
        let text = (await this.api.exists(file)) ? await this.api.readTextFile(file) : null;
        if (text === null || !StorageRepair.isWholeQuiz(text)) {
          // An interrupted replace may have left the whole file beside it; putting it back writes.
          if (await StorageRepair.hasSibling(this.api, file)) {
            if (readOnly) return NEEDS_WRITE;
            const restored = await StorageRepair.restoreFile(this.api, file, StorageRepair.isWholeQuiz);
            if (restored !== null) text = restored;
          }
          if (text === null) return null;
        }
        const quiz = JSON.parse(text);
        if (!isPlainObject(quiz)) throw new Error('quiz.json does not hold an object');
        if (!Array.isArray(quiz.questions)) throw new Error('quiz.json has no list of questions');
        // Run-time URLs are computed here only; a file that holds such fields does not choose them.
        const appDataPath = this.api.appDataPath;
        delete quiz.resolvedCoverImage;
        const cover = mediaFileUrl(appDataPath, id, quiz.coverImage);
        if (cover !== undefined) quiz.resolvedCoverImage = cover;
        for (const question of quiz.questions) {
          if (!question || typeof question !== 'object') continue;
          delete question.resolvedMedia;
          const media = mediaFileUrl(appDataPath, id, question.media);
          if (media !== undefined) question.resolvedMedia = media;
        }
        const registry = await this._readRegistry({ readOnly });
        if (registry === NEEDS_WRITE) return NEEDS_WRITE;
        const entry = Object.prototype.hasOwnProperty.call(registry, id) ? registry[id] : {};
        // The folder name is the id, whatever id a package's own quiz.json carries.
        return { id, source: 'local', ...quiz, ...entry, questions: quiz.questions, id };
      } catch (err) {
        console.error(`Failed to load quiz ${id}:`, err);
        return null;
      }
    }

    /** Refusals come before any host call. */
    async saveQuiz(id, pack) {
      StorageFiles.requireValidPackId(id);
      if (StorageFiles.isBuiltInId(id)) throw StorageFiles.builtInIdError(id);
      const source = pack && pack._copyMediaFromQuizId;
      if (source && source !== id) StorageFiles.requireValidPackId(source);
      return this.runExclusive(() => this._saveQuizNow(id, pack));
    }

    /** The save itself; call only inside the write queue. */
    _saveQuizNow(id, pack) {
      return savePackToFolder(this, id, pack);
    }

    async deleteQuiz(id) {
      StorageFiles.requireValidPackId(id);
      return this.runExclusive(async () => {
        const dir = StorageFiles.packDir(id);
        if (await this.api.exists(dir)) await this.api.remove(dir, true);
        const registry = await this._readRegistry();
        if (!Object.prototype.hasOwnProperty.call(registry, id)) return;
        delete registry[id];
        await this._writeAtomic(StorageFiles.LIBRARY_FILE, StorageFiles.registryText(registry, false));
      });
    }

    async markOfficialPack(id, packVersion = null) {
      StorageFiles.requireValidPackId(id);
      return this.runExclusive(async () => {
        const registry = await this._readRegistry();
        if (!Object.prototype.hasOwnProperty.call(registry, id)) return false;
        const entry = registry[id];
        entry.source = 'official';
        entry.packVersion = givenVersion(packVersion, entry.packVersion);
        await this._writeAtomic(StorageFiles.LIBRARY_FILE, StorageFiles.registryText(registry, true));
        const file = `${StorageFiles.packDir(id)}/quiz.json`;
        if (await this.api.exists(file)) {
          const quiz = JSON.parse(await this.api.readTextFile(file));
          quiz.source = 'official';
          quiz.packVersion = givenVersion(packVersion, quiz.packVersion);
          await this._writeAtomic(file, StorageFiles.indentedJson(quiz));
        }
        return true;
      });
    }
  }

  // Package export and install (assets/js/package-*.js): late page files where the page has them,
  // so they join the driver when asked for, once they are in. False while they are still out.
  function packageMethodsJoined() {
    if (typeof LateFiles !== 'undefined' && !LateFiles.isReady()) return false;
    if (typeof PackageDriverMethods !== 'undefined') Object.assign(NativeFsStorageDriver.prototype, PackageDriverMethods);
    return true;
  }

  /** The page's storage facade: built-in packs and favourites over the stored packs. */
  class StorageManager {
    constructor(driver) {
      this.driver = driver;
    }

    async init() {
      await this.driver.init();
      startupMark('nx-storage-ready');
    }

    async listQuizzes() {
      let registry = {};
      try {
        registry = await this.driver.readRegistry();
      } catch (err) {
        console.error('StorageManager: Failed to list driver quizzes', err);
      }
      startupMark('nx-listed');
      const favorites = readFavorites();
      const list = StorageFiles.orderedRecord();
      for (const id of Object.keys(BUNDLED_PACKS)) {
        StorageFiles.putEntry(list, id, PackRecords.bundledSummary(id, BUNDLED_PACKS[id], favorites.includes(id)));
      }
      for (const id of Object.keys(registry)) {
        const entry = registry[id];
        entry.isFavorite = favorites.includes(id);
        StorageFiles.putEntry(list, id, entry);
      }
      return list;
    }

    async getQuiz(id) {
      if (isBundledId(id)) return PackRecords.bundledPack(id, BUNDLED_PACKS[id]);
      return this.driver.getQuiz(id);
    }

    async saveQuiz(id, pack) {
      return this.driver.saveQuiz(id, pack);
    }

    async deleteQuiz(id) {
      if (isBundledId(id)) throw new Error('Cannot delete a bundled quiz pack.');
      return this.driver.deleteQuiz(id);
    }

    async toggleFavorite(id) {
      const favorites = readFavorites();
      const next = favorites.includes(id) ? favorites.filter((f) => f !== id) : [...favorites, id];
      localStorage.setItem(FAVORITES_KEY, JSON.stringify(next));
    }

    async markOfficialPack(id, packVersion = null) {
      return this.driver.markOfficialPack(id, packVersion);
    }

    async exportNXQuiz(...args) {
      return this._package('exportNXQuiz', args);
    }

    async saveNXQuizFromFiles(...args) {
      return this._package('saveNXQuizFromFiles', args);
    }

    // Called at once when the package files are in, so a package call takes its place in the
    // write queue in the order it was made.
    _package(name, args) {
      if (!packageMethodsJoined()) return LateFiles.load().then(() => this._package(name, args));
      if (typeof this.driver[name] !== 'function') throw new Error('Pack packages are not available.');
      return this.driver[name](...args);
    }
  }

  // A point of the start-up's time line for bench/startup (a performance mark; nothing else).
  function startupMark(name) {
    if (typeof performance !== 'undefined' && typeof performance.mark === 'function') performance.mark(name);
  }

  function isPlainObject(value) {
    return value !== null && typeof value === 'object' && !Array.isArray(value);
  }

  function isBundledId(id) {
    return typeof id === 'string' && Object.prototype.hasOwnProperty.call(BUNDLED_PACKS, id);
  }

  /** library.json's text as an ordered record; fails when it is not a JSON object. */
  function parseRegistry(text) {
    const parsed = JSON.parse(text);
    if (!isPlainObject(parsed)) throw new Error('library.json does not hold an object of packs');
    return StorageFiles.orderedFromJson(text, parsed);
  }


  /** The version to record: the one given, else the record's own, else null; empty texts count as none. */
  function givenVersion(given, own) {
    if (given !== undefined && given !== null && given !== '') return given;
    if (own !== undefined && own !== null && own !== '') return own;
    return null;
  }

  function readFavorites() {
    try {
      const list = JSON.parse(localStorage.getItem(FAVORITES_KEY));
      return Array.isArray(list) ? list : [];
    } catch (_) {
      return [];
    }
  }

  /** URL of quizzes/<id>/<path> below the given data folder, or undefined without one. */
  function packFileUrlFor(appDataPath, id, path) {
    if (!appDataPath) return undefined;
    const sep = appDataPath.includes('\\') ? '\\' : '/';
    const relative = `quizzes/${id}/${path}`.split('/').join(sep);
    const absolute = appDataPath.endsWith(sep) ? appDataPath + relative : appDataPath + sep + relative;
    return window.nxHost.convertFileSrc(absolute);
  }

  /** URL of a pack's media file, or undefined unless the id and the reference stay inside that pack's media folder. */
  function mediaFileUrl(appDataPath, id, ref) {
    if (!StorageFiles.isValidPackId(id) || !StorageFiles.isSafeMediaReference(ref)) return undefined;
    return packFileUrlFor(appDataPath, id, ref);
  }

  /** URL through which the page loads quizzes/<id>/<path>, or undefined before the data folder is known. */
  function packFileUrl(id, path) {
    return packFileUrlFor(quizStorage.driver.api.appDataPath, id, path);
  }

  let storageStart = null;

  /**
   * The storage's start-up, started once. The first drawings of the pack lists wait for it, so no
   * listing writes library.json while the one-time migration is still moving packs.
   */
  function whenStorageReady() {
    if (!storageStart) storageStart = Promise.resolve().then(() => window.quizStorage.init());
    return storageStart;
  }

  window.NativeFsStorageDriver = NativeFsStorageDriver;
  window.StorageManager = StorageManager;
  window.packFileUrl = packFileUrl;
  window.whenStorageReady = whenStorageReady;
  window.quizStorage = new StorageManager(new NativeFsStorageDriver());
})();
