// The import pipeline: every pack file enters the library through `importAndSelectPack(filePath,
// options)`. It reads a .nxquiz package or a CSV file, looks for a pack it would duplicate, asks
// through the duplicate dialog when it finds one, stores the pack (`executeImport`), redraws the
// pack lists and makes the new pack the active one. Faults are shown here, never raised: reading
// as "Import failed: …", storing as "Save failed: …", in the host message box.
//
// Both answer an outcome for callers that must know what happened (the catalogue marks a pack
// official only when it was really stored): {outcome: 'stored', id}, {outcome: 'pending'} while
// the duplicate dialog waits, or {outcome: 'failed'}.
//
// The roads into it (the Import Pack buttons, a drop, the start-up file) are in
// pack-import-roads.js. Page-wide names: importAndSelectPack, executeImport, PackImport.

/* global quizStorage, LateFiles, PackageReader, PackageFormat, CsvQuestions, StorageFiles, failureText, loadQuizPackById, showToast,
   DialogFocus, HomeService, LibraryService, StudioLibraryService */

var PackImport = (function () {
  const UNSUPPORTED = 'Unsupported file type. Please use .nxquiz or .csv';
  const CSV_THEME = 'noggintrix-classic';
  // UTF-8 spends at most three bytes on one character of the decoded text, so a file larger than
  // this would be refused by the CSV reader's length limit anyway: it is refused unread.
  const CSV_BYTES_PER_CHAR = 3;
  const STORED_SOURCES = new Set(['local', 'official']);

  // A fresh object each time: a caller may keep or extend what it was given.
  const failed = () => ({ outcome: 'failed' });
  const pendingOutcome = () => ({ outcome: 'pending' });

  // Prepared imports waiting for the duplicate dialog, the one shown first. A later import that
  // also finds a duplicate waits its turn instead of pushing the shown one out unanswered.
  const pending = [];
  let answering = false;
  let focusHold = null;
  let lastCustomMs = 0;

  function node(id) {
    return typeof document === 'undefined' ? null : document.getElementById(id);
  }

  function toast(text) {
    if (typeof showToast === 'function') showToast(text);
  }

  /** The host message box, which does not hold the page. */
  function messageBox(text) {
    try {
      Promise.resolve(window.nxHost.dialog.message(text)).catch((err) => {
        console.error(`Could not show "${text}":`, err);
      });
    } catch (err) {
      console.error(`Could not show "${text}":`, err);
    }
  }

  function hideDropOverlay() {
    const overlay = node('dropzoneOverlay');
    if (overlay) overlay.hidden = true;
  }

  function fileNameOf(filePath) {
    const parts = filePath.split(/[/\\]/);
    return parts[parts.length - 1];
  }

  function lower(value) {
    return typeof value === 'string' ? value.toLowerCase() : '';
  }

  /** "custom-<ms>", one millisecond on when two imports ask in the same one or the id is taken. */
  function newCustomId(listed) {
    const taken = new Set(listed.map((pack) => lower(pack.id)));
    let ms = Math.max(Date.now(), lastCustomMs + 1);
    while (taken.has(`custom-${ms}`)) ms += 1;
    lastCustomMs = ms;
    return `custom-${ms}`;
  }

  async function listedPacks() {
    return Object.values(await quizStorage.listQuizzes());
  }

  // ---- Reading -------------------------------------------------------------------------------

  // The package reader is one of the late page files (late-files.js) where the page has them: a
  // package imported before they are in (a file opened at start, a drop) waits for them.
  function packageFilesIn() {
    return typeof LateFiles !== 'undefined' && !LateFiles.isReady() ? LateFiles.load() : Promise.resolve();
  }

  async function readCsvFile(filePath) {
    const info = await window.nxHost.fs.stat(filePath);
    if (info.size > CsvQuestions.MAX_CHARS * CSV_BYTES_PER_CHAR) throw new Error(CsvQuestions.LIMIT_MESSAGES.size);
    // Bytes that are no UTF-8 become U+FFFD rather than failing the whole file; the BOM goes.
    const text = PackageFormat.decodeText(await window.nxHost.fs.readFile(filePath));
    const fileName = fileNameOf(filePath);
    return {
      name: CsvQuestions.formatQuizName(fileName.slice(0, -4)),
      questions: CsvQuestions.questionsFromCSV(text),
      theme: CSV_THEME,
      isCSV: true,
      filePath,
    };
  }

  /** A package's display name is its manifest's name as it stands, so a pack round-trips under its own name. */
  async function readPackage(filePath, official) {
    await packageFilesIn();
    const read = await PackageReader.readFile(filePath);
    return { name: read.name, packId: read.id, isCSV: false, files: read.files, official };
  }

  function readFile(filePath, options) {
    const path = lower(filePath);
    if (path.endsWith('.csv')) return readCsvFile(filePath);
    if (path.endsWith('.nxquiz')) return readPackage(filePath, options.official === true);
    throw new Error(UNSUPPORTED);
  }

  // ---- Duplicates ----------------------------------------------------------------------------

  /**
   * The pack the import would duplicate, or null. A catalogue install matches by id as the
   * install's renaming does: letter case ignored, built-in ids counted. A user import matches a
   * stored pack by name.
   */
  function findDuplicate(prepared, listed) {
    if (prepared.official) {
      const id = lower(typeof prepared.packId === 'string' ? prepared.packId.trim() : '');
      if (id === '') return null;
      return listed.find((pack) => lower(pack.id) === id) || null;
    }
    const name = lower(prepared.name);
    return listed.find((pack) => STORED_SOURCES.has(pack.source) && typeof pack.name === 'string'
      && pack.name !== '' && lower(pack.name) === name) || null;
  }

  /** "<name> (Copy NN)" with the first number no listed pack (built-in ones included) has. */
  function copyName(name, listed) {
    const names = new Set(listed.map((pack) => lower(pack.name)));
    for (let n = 1; ; n++) {
      const candidate = `${name} (Copy ${String(n).padStart(2, '0')})`;
      if (!names.has(lower(candidate))) return candidate;
    }
  }

  // ---- Storing -------------------------------------------------------------------------------

  function redrawLists() {
    const services = [
      ['HomeService', () => HomeService.renderHomeLibrary()],
      ['LibraryService', () => LibraryService.renderLibrary()],
      ['StudioLibraryService', () => StudioLibraryService.renderStudioLibrary()],
    ];
    for (const [name, draw] of services) {
      // The studio's list arrives with the late page files, and draws itself fresh when it does.
      if (typeof window !== 'undefined' && typeof window[name] === 'undefined') continue;
      Promise.resolve().then(draw).catch((err) => console.error(`${name} could not redraw after an import:`, err));
    }
  }

  /**
   * Stores a prepared import under `targetPackId` (null for a package: the install chooses),
   * named `overrideName` when given. Never fails: a fault is shown as "Save failed: …".
   */
  async function executeImport(prepared, targetPackId, overrideName) {
    const name = overrideName === undefined || overrideName === null ? prepared.name : overrideName;
    let id = null;
    try {
      if (prepared.isCSV) {
        await quizStorage.saveQuiz(targetPackId, { name, questions: prepared.questions, theme: prepared.theme });
        id = targetPackId;
      } else {
        id = await quizStorage.saveNXQuizFromFiles(targetPackId === undefined ? null : targetPackId, prepared.files, name,
          { official: prepared.official === true });
      }
      redrawLists();
      await loadQuizPackById(id);
      toast(`"${name}" imported successfully.`);
    } catch (err) {
      messageBox(`Save failed: ${failureText(err)}`);
    }
    // Once stored, the pack is in the library whatever failed after: callers must know its id.
    return id === null ? failed() : { outcome: 'stored', id };
  }

  /**
   * Imports the file at an absolute path and makes it the active pack; `options.official` marks
   * a catalogue install. Resolves as soon as the duplicate dialog opens; never rejects.
   */
  async function importAndSelectPack(filePath, options = {}) {
    const opts = options && typeof options === 'object' ? options : {};
    let prepared;
    let listed;
    let duplicate;
    try {
      const path = typeof filePath === 'string' ? filePath : String(filePath);
      hideDropOverlay();
      toast(`Parsing ${fileNameOf(path)}...`);
      prepared = await readFile(path, opts);
      listed = await listedPacks();
      duplicate = findDuplicate(prepared, listed);
    } catch (err) {
      messageBox(`Import failed: ${failureText(err)}`);
      return failed();
    }
    if (duplicate) {
      pending.push({ ...prepared, existingId: duplicate.id });
      if (pending.length === 1 && !answering) showDialog();
      return pendingOutcome();
    }
    return executeImport(prepared, prepared.isCSV ? newCustomId(listed) : null, null);
  }

  // ---- Duplicate dialog ----------------------------------------------------------------------

  function showDialog() {
    const overlay = node('duplicateModalOverlay');
    const head = pending[0];
    if (!overlay || !head) return;
    node('duplicatePackName').textContent = head.name;
    // A built-in pack cannot be replaced: the button could only fail.
    node('duplicateReplaceBtn').hidden = StorageFiles.isBuiltInId(head.existingId);
    overlay.hidden = false;
    overlay.setAttribute('aria-hidden', 'false');
    if (!focusHold) focusHold = DialogFocus.hold(overlay, { initial: node('duplicateCancelBtn') });
  }

  function hideDialog() {
    const overlay = node('duplicateModalOverlay');
    if (overlay) {
      overlay.hidden = true;
      overlay.setAttribute('aria-hidden', 'true');
    }
    if (focusHold) {
      focusHold.release();
      focusHold = null;
    }
  }

  /** Answers the shown import once; the next waiting one is shown when this one is done. */
  async function answer(act) {
    if (answering || pending.length === 0) return;
    answering = true;
    const head = pending[0];
    hideDialog();
    try {
      await act(head);
    } catch (err) {
      console.error('The duplicate dialog could not finish:', err);
    } finally {
      pending.shift();
      answering = false;
      if (pending.length > 0) showDialog();
    }
  }

  async function replaceExisting(head) {
    await executeImport(head, head.existingId, head.name);
  }

  async function keepBoth(head) {
    let listed;
    try {
      listed = await listedPacks();
    } catch (err) {
      messageBox(`Save failed: ${failureText(err)}`);
      return;
    }
    await executeImport(head, newCustomId(listed), copyName(head.name, listed));
  }

  function bindDialog() {
    const buttons = [
      ['duplicateReplaceBtn', replaceExisting],
      ['duplicateKeepBothBtn', keepBoth],
      ['duplicateCancelBtn', async () => {}],
    ];
    for (const [id, act] of buttons) {
      const button = node(id);
      if (button) button.addEventListener('click', () => answer(act));
    }
  }

  if (typeof document !== 'undefined') bindDialog();

  return Object.freeze({
    importAndSelectPack,
    executeImport,
    hideDropOverlay,
    /** Imports waiting for the duplicate dialog (the shown one first). */
    pendingCount: () => pending.length,
  });
})();

var importAndSelectPack = PackImport.importAndSelectPack;
var executeImport = PackImport.executeImport;
