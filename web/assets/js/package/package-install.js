// Installing a package's entry map as a stored pack: every test first, then the pack is written
// into a staging folder tmp_import_<id>, swapped into quizzes/<id> (the replaced folder is put
// back when the swap fails) and only then entered in library.json. The final id is chosen and
// the registry written inside the storage's write queue, so no other registry change can slip
// in between.

var installPackage = (function () {
  const { STAGING_PREFIX, SET_ASIDE_PREFIX } = StorageRepair;

  function isGiven(id) {
    return id !== null && id !== undefined;
  }

  /**
   * The manifest id, renamed "<id>-imported-<ms>" when it is taken (letter case ignored) or built
   * in; a counter follows when that name is taken too (two installs in one millisecond).
   */
  async function chooseId(api, registry, id) {
    const taken = new Set(Object.keys(registry).map((key) => key.toLowerCase()));
    if (await api.exists(StorageFiles.QUIZZES_DIR)) {
      for (const item of await api.readDir(StorageFiles.QUIZZES_DIR)) taken.add(item.name.toLowerCase());
    }
    if (!taken.has(id.toLowerCase()) && !StorageFiles.isBuiltInId(id)) return id;
    const base = `${id}-imported-${Date.now()}`;
    let renamed = base;
    for (let n = 2; taken.has(renamed.toLowerCase()); n++) renamed = `${base}-${n}`;
    return renamed;
  }

  function toEntryMap(files) {
    if (Object.prototype.toString.call(files) === '[object Map]') return files;
    if (files && typeof files === 'object') return new Map(Object.entries(files));
    throw new Error('Invalid package: no files were given.');
  }

  async function removeQuietly(api, path) {
    try {
      if (await api.exists(path)) await api.remove(path, true);
    } catch (err) {
      console.warn(`Could not remove ${path}:`, err);
    }
  }

  async function putBack(api, aside, target) {
    try {
      await api.rename(aside, target);
    } catch (err) {
      console.error(`Could not put ${aside} back to ${target}:`, err);
    }
  }

  // Files are written a few at a time: the host works on them in parallel, and the page does
  // not wait out each one's round trip in turn.
  const WRITES_IN_FLIGHT = 8;

  /**
   * Runs the tasks, at most `limit` at once; after a failure no further task starts, and the
   * failure of the earliest task is thrown once every started task has ended.
   */
  async function runFewAtATime(tasks, limit) {
    const failures = [];
    let next = 0;
    const lane = async () => {
      while (next < tasks.length && failures.length === 0) {
        const index = next++;
        try {
          await tasks[index]();
        } catch (err) {
          failures.push({ index, err });
        }
      }
    };
    await Promise.all(Array.from({ length: Math.min(limit, tasks.length) }, lane));
    if (failures.length > 0) throw failures.sort((a, b) => a.index - b.index)[0].err;
  }

  /** Writes every entry into the staging folder, folders first; the JSON entries in their checked form. */
  async function writeStaging(api, staging, files, quiz, manifest) {
    const folders = new Set([staging]);
    const ensureFolder = async (folder) => {
      if (folders.has(folder)) return;
      if (!(await api.exists(folder))) await api.mkdir(folder);
      folders.add(folder);
    };
    const writes = [];
    for (const [path, bytes] of files) {
      const target = `${staging}/${path}`;
      if (path === PackageFormat.QUIZ) {
        writes.push(() => api.writeTextFile(target, StorageFiles.indentedJson(quiz)));
      } else if (path === PackageFormat.MANIFEST) {
        writes.push(() => api.writeTextFile(target, StorageFiles.indentedJson(manifest)));
      } else if (PackageFormat.isFolderEntry(path, bytes)) {
        await ensureFolder(target.replace(/\/+$/, ''));
      } else {
        const slash = target.lastIndexOf('/');
        await ensureFolder(target.slice(0, slash));
        writes.push(() => api.writeFile(target, bytes));
      }
    }
    await runFewAtATime(writes, WRITES_IN_FLIGHT);
  }

  /** Moves the staging folder into quizzes/<id>; a replaced pack is put back if that fails. */
  async function swapIntoPlace(api, staging, id) {
    const target = StorageFiles.packDir(id);
    const aside = `${SET_ASIDE_PREFIX}${id}`;
    const replacing = await api.exists(target);
    if (replacing) {
      await removeQuietly(api, aside);
      await api.rename(target, aside);
    }
    try {
      await api.rename(staging, target);
    } catch (err) {
      if (replacing) await putBack(api, aside, target);
      throw err;
    }
    // The new pack is in place: a set-aside copy that will not go is only a leftover.
    if (replacing) await removeQuietly(api, aside);
  }

  async function installChecked(driver, requestedId, checked, files, overrideName, official) {
    const api = driver.api;
    const registry = await driver._readRegistry();
    const id = isGiven(requestedId) ? requestedId : await chooseId(api, registry, checked.id);
    const staging = `${STAGING_PREFIX}${id}`;
    if (await api.exists(staging)) await api.remove(staging, true);
    await api.mkdir(staging);
    try {
      checked.manifest.id = id;
      await writeStaging(api, staging, files, checked.quiz, checked.manifest);
      await swapIntoPlace(api, staging, id);
      const entry = PackRecords.installedEntry(id, checked.quiz, checked.manifest, overrideName, official);
      entry.coverImage = StorageFiles.sanitizeRelativeMediaPath(entry.coverImage);
      StorageFiles.putEntry(registry, id, entry);
      await driver._writeAtomic(StorageFiles.LIBRARY_FILE, StorageFiles.registryText(registry, true));
      return id;
    } catch (err) {
      await removeQuietly(api, staging);
      throw err;
    }
  }

  /**
   * Installs a package's entry map and answers the id it was stored under: `finalId` when given
   * (replacing that pack), else the manifest's id or a renamed one. `overrideName` names the
   * registry entry; `{official: true}` marks a catalogue install.
   */
  async function installPackage(driver, finalId, files, overrideName = null, options = {}) {
    const entries = toEntryMap(files);
    const checked = PackageFormat.checkPackage(entries);
    if (isGiven(finalId)) {
      StorageFiles.requireValidPackId(finalId);
      if (StorageFiles.isBuiltInId(finalId)) throw StorageFiles.builtInIdError(finalId);
    }
    const official = Boolean(options && options.official);
    return driver.runExclusive(() => installChecked(driver, finalId, checked, entries, overrideName, official));
  }

  PackageDriverMethods.saveNXQuizFromFiles = function (finalId, files, overrideName, options) {
    return installPackage(this, finalId, files, overrideName, options);
  };

  return installPackage;
})();
