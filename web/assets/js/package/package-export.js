// Exporting a stored pack as a .nxquiz file chosen in the host save dialog: a manifest built
// anew, the pack's own quiz.json with media references normalised and run-time keys removed,
// then every file of its media folder. The export applies none of the install's tests, so a
// pack that the install would refuse still exports.

var exportPack = (function () {
  const DIALOG_TITLE = 'Export Noggintrix Pack';
  const FILTER = Object.freeze({ name: 'Noggintrix Pack', extensions: ['nxquiz'] });
  const EXTENSION = '.nxquiz';
  const DEFAULT_NAME = 'Noggintrix Quiz';

  /** "Rock 'n' Roll Quiz!" -> "rock-n-roll-quiz.nxquiz". */
  function suggestedFileName(name) {
    const base = String(name).toLowerCase().replace(/[^a-z0-9\s-]/g, '').replace(/\s+/g, '-');
    return base + EXTENSION;
  }

  /** The first of the values that is not absent, null, false, 0 or empty text, else the fallback. */
  function firstGiven(values, fallback) {
    for (const value of values) {
      if (PackRecords.orDefault(value, undefined) !== undefined) return value;
    }
    return fallback;
  }

  function buildManifest(id, quiz, pack) {
    const pick = (key, fallback) => firstGiven([quiz[key], pack[key]], fallback);
    const counts = PackRecords.countsOfRecord(quiz);
    return {
      formatVersion: 1,
      id: firstGiven([quiz.id], id),
      packVersion: pick('packVersion', '1.0.0'),
      name: pick('name', DEFAULT_NAME),
      type: 'nxquiz',
      description: pick('description', ''),
      author: pick('author', ''),
      category: pick('category', ''),
      difficulty: pick('difficulty', 'Easy'),
      audience: pick('audience', 'All Ages'),
      tags: pick('tags', []),
      coverImage: StorageFiles.sanitizeRelativeMediaPath(pick('coverImage', '')),
      theme: pick('theme', PackRecords.DEFAULT_THEME),
      questionCount: counts.questionCount,
      roundCount: counts.roundCount,
    };
  }

  /** The package's quiz.json: the stored object with normalised references, keys in place. */
  function packagedQuiz(quiz) {
    quiz.coverImage = StorageFiles.sanitizeRelativeMediaPath(quiz.coverImage);
    PackageFormat.stripPackRuntimeKeys(quiz);
    if (!Array.isArray(quiz.questions)) return quiz;
    for (const q of quiz.questions) {
      if (PackageFormat.isPlainObject(q)) q.media = StorageFiles.sanitizeRelativeMediaPath(q.media);
    }
    return quiz;
  }

  // Reads run a few files ahead of the writer: the host opens the next files while the page
  // compresses the current one, and no read waits out the one before it.
  const READS_AHEAD = 8;

  /** Every file below `folder`, subfolders included, in listing order: [{path, entry}]. */
  async function listFiles(api, folder, entryPrefix, found = []) {
    for (const item of await api.readDir(folder)) {
      const path = `${folder}/${item.name}`;
      const entry = `${entryPrefix}${item.name}`;
      if (item.isDirectory) await listFiles(api, path, `${entry}/`, found);
      else found.push({ path, entry });
    }
    return found;
  }

  /** Adds every file below `folder`, subfolders included, in listing order. */
  async function addMediaFiles(api, writer, folder, entryPrefix) {
    const files = await listFiles(api, folder, entryPrefix);
    const reads = [];
    const startRead = (i) => {
      if (i >= files.length) return;
      reads[i] = api.readFile(files[i].path);
      // A failure is raised in its turn; after an earlier one nobody waits for it.
      reads[i].catch(() => {});
    };
    for (let i = 0; i < READS_AHEAD; i++) startRead(i);
    for (let i = 0; i < files.length; i++) {
      const bytes = await reads[i];
      reads[i] = null;
      startRead(i + READS_AHEAD);
      await writer.addAsync(files[i].entry, bytes);
    }
  }

  /** Answers true once the file is written, false when the save dialog is cancelled. */
  async function exportPack(driver, id) {
    const pack = await driver.getQuiz(id);
    if (!pack) throw new Error('Quiz not found');
    const shownName = typeof pack.name === 'string' && pack.name !== '' ? pack.name : id;
    const target = await window.nxHost.dialog.save({
      title: DIALOG_TITLE,
      defaultPath: suggestedFileName(shownName),
      filters: [FILTER],
    });
    if (!target) return false;
    // The pack is read in the write queue, so a save or prune running meanwhile can neither
    // move quiz.json aside under it nor remove a media file between listing and reading it.
    const parts = await driver.runExclusive(() => packageParts(driver.api, id, pack));
    await window.nxHost.fs.writeFile(target, parts);
    return true;
  }

  /** The package's bytes, as the list of parts that the writer answers. */
  async function packageParts(api, id, pack) {
    const dir = StorageFiles.packDir(id);
    const file = `${dir}/quiz.json`;
    if (!(await api.exists(file))) throw new Error('Quiz not found');
    const quiz = JSON.parse(await api.readTextFile(file));
    if (!PackageFormat.isPlainObject(quiz)) throw new Error('Quiz not found');
    const writer = new PackageZip.ZipWriter();
    const encoder = new TextEncoder();
    await writer.addAsync(PackageFormat.MANIFEST, encoder.encode(StorageFiles.indentedJson(buildManifest(id, quiz, pack))));
    await writer.addAsync(PackageFormat.QUIZ, encoder.encode(StorageFiles.indentedJson(packagedQuiz(quiz))));
    const media = `${dir}/media`;
    if (await api.exists(media)) await addMediaFiles(api, writer, media, StorageFiles.MEDIA_PREFIX);
    return writer.finishParts();
  }

  PackageDriverMethods.exportNXQuiz = function (id) {
    return exportPack(this, id);
  };

  exportPack.suggestedFileName = suggestedFileName;
  return exportPack;
})();
