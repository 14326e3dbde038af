// Saving one pack into quizzes/<id> (loaded just before assets/storage.js, whose driver runs it
// inside its write queue): media copied from another pack, picked files written, every
// reference checked, quiz.json, manifest.json and the registry entry written, and only then
// unreferenced media pruned, so a failed save never leaves the stored pack pointing at deleted
// files. A failed save of a new id removes the folder it created, unless library.json was
// replaced meanwhile (a registry rebuild lists the new folder): an entry must never point at
// nothing. The caller's pack object is updated (stored references, transient fields gone) only
// when the save succeeded, so a retry still has its picked files.

var savePackToFolder = (function () {
  async function savePackToFolder(driver, id, given) {
    const api = driver.api;
    const dir = StorageFiles.packDir(id);
    const media = new MediaFolder(api, `${dir}/media`);
    const work = workingCopy(given);
    // An unusable picked name is refused before anything is touched.
    for (const q of questionsOf(work)) if (q._tempFile) pickedFileName(q._tempFile);
    const registryReplacements = driver.registryReplacements;
    const createdFolder = !(await api.exists(dir));
    if (createdFolder) await api.mkdir(dir);

    let copyRan = false;
    try {
      const copied = await copyMediaFromOtherPack(api, id, work, media);
      copyRan = copied !== null;
      const written = await writePickedFiles(work, media);
      await checkReferences(api, dir, work, new Set([...written, ...(copied || [])]));
      const counts = PackRecords.countQuestions(work.questions);
      await driver._writeAtomic(`${dir}/quiz.json`, StorageFiles.indentedJson(PackRecords.storedQuiz(work, counts)));
      await driver._writeAtomic(`${dir}/manifest.json`, StorageFiles.indentedJson(PackRecords.storedManifest(id, work, counts)));
      const registry = await driver._readRegistry();
      StorageFiles.putEntry(registry, id, PackRecords.savedEntry(id, work, counts));
      await driver._writeAtomic(StorageFiles.LIBRARY_FILE, StorageFiles.registryText(registry, false));
    } catch (err) {
      if (createdFolder && driver.registryReplacements === registryReplacements) await removeQuietly(api, dir);
      throw err;
    }
    applyToCaller(given, work, copyRan);
    await pruneUnreferencedMedia(work, media);
  }

  /**
   * The pack's media folder, created on first need. A picked file is written under its own safe
   * name, replacing a file of that name: saving the same picks again (the editor keeps them after
   * a save) or retrying a failed save keeps every name. Only a name that another reference of this
   * save holds is not replaced: the pick then takes a free one ("image.png", "image-2.png").
   */
  class MediaFolder {
    constructor(api, path) {
      this.api = api;
      this.path = path;
      this.ready = false;
    }

    async ensure() {
      if (this.ready) return;
      if (!(await this.api.exists(this.path))) await this.api.mkdir(this.path);
      this.ready = true;
    }

    /** A user's pick goes to the host without the page reading its bytes, where the host can. */
    async write(name, file) {
      if (!file || typeof file.arrayBuffer !== 'function') throw new Error('The picked file cannot be read.');
      const path = `${this.path}/${name}`;
      if (typeof this.api.writePickedFile === 'function') await this.api.writePickedFile(path, file);
      else await this.api.writeFile(path, new Uint8Array(await file.arrayBuffer()));
    }
  }

  // The host flushes every write to the disk before answering: a few writes in flight let those
  // waits overlap, while only that many picked files are held in memory at once (by the host,
  // for a user's picks). Twelve were no faster than six.
  const PARALLEL_WRITES = 6;

  /** Runs the tasks, at most `limit` at once; after a failure none starts, and the first failure is raised once all have ended. */
  async function runLimited(tasks, limit) {
    let next = 0;
    let failure = null;
    async function worker() {
      while (next < tasks.length && failure === null) {
        const task = tasks[next++];
        try {
          await task();
        } catch (err) {
          if (failure === null) failure = { err };
        }
      }
    }
    await Promise.all(Array.from({ length: Math.min(limit, tasks.length) }, worker));
    if (failure !== null) throw failure.err;
  }

  /** "image.png" when free (letter case ignored), else "image-2.png", "image-3.png"... */
  function freeName(name, taken) {
    if (!taken.has(name.toLowerCase())) return name;
    const dot = name.lastIndexOf('.');
    const [base, ext] = dot > 0 ? [name.slice(0, dot), name.slice(dot)] : [name, ''];
    let n = 2;
    while (taken.has(`${base}-${n}${ext}`.toLowerCase())) n++;
    return `${base}-${n}${ext}`;
  }

  /** Copies of the pack and its questions, so the caller's object changes only after success. */
  function workingCopy(pack) {
    const work = { ...pack };
    if (Array.isArray(pack.questions)) work.questions = pack.questions.map((q) => (isQuestion(q) ? { ...q } : q));
    return work;
  }

  function isQuestion(q) {
    return q !== null && typeof q === 'object' && !Array.isArray(q);
  }

  function questionsOf(pack) {
    return Array.isArray(pack.questions) ? pack.questions.filter(isQuestion) : [];
  }

  /**
   * Answers null when the copy step did not run (no source id other than the pack's own), else
   * the references ("media/...") that the pack's media folder holds after the copy.
   */
  async function copyMediaFromOtherPack(api, id, work, media) {
    const source = work._copyMediaFromQuizId;
    if (!source || source === id) return null;
    const sourceMedia = `${StorageFiles.packDir(source)}/media`;
    const present = [];
    if (await api.exists(sourceMedia)) {
      await media.ensure();
      await copyMissingFiles(api, sourceMedia, media.path, StorageFiles.MEDIA_PREFIX, present);
    } else if (refersToMediaNotWrittenHere(work)) {
      throw new Error(`Cannot copy quiz media: source folder for ${source} is missing.`);
    }
    delete work._copyMediaFromQuizId;
    return present;
  }

  function refersToMediaNotWrittenHere(work) {
    if (!work._tempCoverFile && StorageFiles.sanitizeRelativeMediaPath(work.coverImage) !== '') return true;
    return questionsOf(work).some((q) => !q._tempFile && StorageFiles.sanitizeRelativeMediaPath(q.media) !== '');
  }

  /**
   * Copies a folder tree; a file that the destination already has is kept as it is. The
   * destination is listed once (the save holds the write queue, so the listing stays true) rather
   * than asked about each file. Adds to `present` the references, `prefix` + path, of the files
   * the destination holds once copied.
   */
  async function copyMissingFiles(api, from, to, prefix, present) {
    const there = new Set((await api.readDir(to)).map((item) => item.name));
    const copies = [];
    for (const item of await api.readDir(from)) {
      const target = `${to}/${item.name}`;
      if (item.isDirectory) {
        if (!there.has(item.name)) await api.mkdir(target);
        await copyMissingFiles(api, `${from}/${item.name}`, target, `${prefix}${item.name}/`, present);
        continue;
      }
      if (there.has(item.name)) {
        present.push(prefix + item.name);
        continue;
      }
      copies.push(async () => {
        await api.copyFile(`${from}/${item.name}`, target);
        present.push(prefix + item.name);
      });
    }
    await runLimited(copies, PARALLEL_WRITES);
  }

  /**
   * Names are taken in row order before any write, so they do not depend on which write ends
   * first. A name is taken by a stored reference of this save or by an earlier pick of it
   * (letter case ignored, as a file system may ignore it). Answers the references written.
   */
  async function writePickedFiles(work, media) {
    const taken = new Set(storedReferences(work).map((ref) => ref.slice(StorageFiles.MEDIA_PREFIX.length).toLowerCase()));
    const picks = [];
    const files = [];
    const take = (name, file) => {
      const free = freeName(name, taken);
      taken.add(free.toLowerCase());
      picks.push(free);
      files.push(file);
      return StorageFiles.MEDIA_PREFIX + free;
    };
    if (work._tempCoverFile) {
      work.coverImage = take(`cover_${StorageFiles.safeFileName(work._tempCoverFile.name)}`, work._tempCoverFile);
      delete work._tempCoverFile;
    } else {
      work.coverImage = StorageFiles.sanitizeRelativeMediaPath(work.coverImage);
    }
    for (const q of questionsOf(work)) {
      q.media = q._tempFile ? take(pickedFileName(q._tempFile), q._tempFile) : StorageFiles.sanitizeRelativeMediaPath(q.media);
      delete q._tempFile;
      delete q._tempObjectUrl;
      delete q.resolvedMedia;
    }
    if (picks.length > 0) await media.ensure();
    const writes = picks.map((name, i) => () => media.write(name, files[i]));
    await runLimited(writes, PARALLEL_WRITES);
    return new Set(picks.map((name) => StorageFiles.MEDIA_PREFIX + name));
  }

  /** The references of the cover and the questions that this save does not pick files for. */
  function storedReferences(work) {
    const refs = [];
    if (!work._tempCoverFile) refs.push(work.coverImage);
    for (const q of questionsOf(work)) if (!q._tempFile) refs.push(q.media);
    return refs.map(StorageFiles.sanitizeRelativeMediaPath).filter((ref) => ref.startsWith(StorageFiles.MEDIA_PREFIX));
  }

  /** The stored name of a picked question file; a name that would be the media folder itself is refused. */
  function pickedFileName(file) {
    const name = StorageFiles.safeFileName(file.name);
    if (name === '') throw new Error('The picked file has no name. Choose a file with a name.');
    if (name === '.' || name === '..') throw new Error(`The picked file name "${name}" cannot be used. Choose a file with another name.`);
    return name;
  }

  function referencesOf(work) {
    return [work.coverImage, ...questionsOf(work).map((q) => q.media)]
      .map(StorageFiles.sanitizeRelativeMediaPath)
      .filter((ref) => ref !== '');
  }

  /**
   * Every reference must name an existing file below the pack's media folder. A file this save
   * has just written, copied or listed is known to be there (the save holds the write queue), so
   * only the others are asked for, all at once: a save or move of many files then makes no round
   * trip per file. The answers are judged in reference order, so the failure raised is the one
   * that asking one after another would have met first.
   */
  async function checkReferences(api, dir, work, known) {
    const refs = referencesOf(work);
    const answers = await Promise.allSettled(refs.map(async (ref) => {
      if (!StorageFiles.isSafeMediaReference(ref)) return false;
      return known.has(ref) || api.exists(`${dir}/${ref}`);
    }));
    answers.forEach((answer, i) => {
      if (answer.status === 'rejected') throw answer.reason;
      if (!answer.value) throw new Error(`Referenced media file is missing: ${refs[i]}`);
    });
  }

  function applyToCaller(given, work, copyRan) {
    given.coverImage = work.coverImage;
    delete given._tempCoverFile;
    if (copyRan) delete given._copyMediaFromQuizId;
    if (!Array.isArray(given.questions)) return;
    given.questions.forEach((q, i) => {
      if (!isQuestion(q)) return;
      q.media = work.questions[i].media;
      delete q._tempFile;
      delete q._tempObjectUrl;
      delete q.resolvedMedia;
    });
  }

  /** Removes files directly in the media folder that nothing references; subfolders stay. */
  async function pruneUnreferencedMedia(work, media) {
    const inUse = new Set(referencesOf(work).map((ref) => ref.slice(StorageFiles.MEDIA_PREFIX.length)));
    try {
      if (!(await media.api.exists(media.path))) return;
      for (const item of await media.api.readDir(media.path)) {
        if (item.isDirectory || inUse.has(item.name)) continue;
        await media.api.remove(`${media.path}/${item.name}`);
      }
    } catch (err) {
      console.warn(`Failed to cleanup unreferenced media in ${media.path}:`, err);
    }
  }

  async function removeQuietly(api, dir) {
    try {
      await api.remove(dir, true);
    } catch (err) {
      console.warn(`Could not remove ${dir} after a failed save:`, err);
    }
  }

  return savePackToFolder;
})();
