// The studio editor's state and lifecycle: the page-global editor state, the three open modes
// (new, edit, copy), the unsaved-changes flag with its draft copy and status pill, the tabs, and
// the header's buttons. The details form and card preview live in studio-details.js, the
// question rows in studio-questions.js, "Load CSV to Edit" in studio-csv.js.
//
// The save, save-and-play and export actions (`finalizeCreatorQuiz`, `exportCreatorPack`) and
// the one-question preview (`startPreviewMode`) come from later studio modules; the buttons here
// call them by name once they exist.

/* global quizStorage, AppRouter, showToast, failureText, DEFAULT_THEME_ID, StudioDetails, renderCreatorRows,
   updateCreatorCardPreview, finalizeCreatorQuiz, exportCreatorPack */

// Page-global editor state, read and written by every studio module.
var creatorRows = [];
var creatorEditingId = null;
var creatorSourceQuizId = null;
var creatorCoverFile = null;
var creatorCoverUrl = null;
var creatorCoverPath = null;
var creatorHasUnsavedChanges = false;

var StudioEditor = (function () {
  const DRAFT_KEY = 'ruzidiVozez.creatorDraft';
  const DEFAULT_CATEGORY = 'General Knowledge';
  const DEFAULT_VERSION = '1.0.0';
  const NOT_FOUND = 'Quiz pack not found.';
  const BUILT_IN_MEDIA_PREFIX = 'assets/packs/media/';
  const RUN_TIME_ROW_KEYS = new Set(['_tempFile', '_tempObjectUrl']);
  const STATUS = Object.freeze({
    saved: '✓ All changes saved',
    unsaved: '● Unsaved changes',
    draftFailed: '⚠️ Could not save draft',
    newPack: '✏️ New pack — configure details & add questions',
  });

  // Each open mode takes a number; a mode that had to wait (for the question or the pack's
  // reading) changes the editor only when no later open has started meanwhile.
  let openGeneration = 0;
  // Counts recorded changes, so a save can tell whether edits came in while it was writing.
  let changeCount = 0;
  // The draft is the whole pack as JSON, too costly to write at every key of a long pack: typing
  // writes it at most DRAFT_DELAY_MS later, and whatever may end the editing (a field left, the
  // editor left, the page hidden or closed, a save) writes a pending one at once.
  const DRAFT_DELAY_MS = 300;
  let draftTimer = 0;
  let draftWriteFailed = false;

  function text(value) {
    return value === undefined || value === null ? '' : String(value);
  }

  function byId(id) {
    return document.getElementById(id);
  }

  function emptyOptions() {
    return { A: '', B: '', C: '', D: '' };
  }

  function normalizeMediaPath(path) {
    if (path === undefined || path === null) return '';
    const trimmed = String(path).trim();
    return trimmed.startsWith(BUILT_IN_MEDIA_PREFIX) ? trimmed.slice('assets/packs/'.length) : trimmed;
  }

  function blankRow(round = 1) {
    return { round, type: 'text', category: DEFAULT_CATEGORY, question: '', answer: '', media: '', options: emptyOptions() };
  }

  function isObjectUrl(url) {
    return typeof url === 'string' && url.startsWith('blob:');
  }

  function releaseObjectUrl(url) {
    if (isObjectUrl(url)) URL.revokeObjectURL(url);
  }

  function clearCreatorTempUrls() {
    for (const row of creatorRows) {
      if (!row || typeof row !== 'object') continue;
      releaseObjectUrl(row._tempObjectUrl);
      delete row._tempObjectUrl;
      delete row._tempFile;
    }
  }

  /** The three cover values, releasing a picked picture's preview URL. */
  function setCover(file, url, path) {
    if (url !== creatorCoverUrl) releaseObjectUrl(creatorCoverUrl);
    creatorCoverFile = file;
    creatorCoverUrl = url;
    creatorCoverPath = path;
  }

  // ---- Draft, flag and status ---------------------------------------------------------------

  function draftText() {
    const details = StudioDetails.draftFields();
    const record = {
      editingId: creatorEditingId,
      name: details.name,
      packVersion: details.packVersion || DEFAULT_VERSION,
      theme: details.theme || DEFAULT_THEME_ID,
      questions: creatorRows,
    };
    // A picked file and its preview URL mean nothing outside this page's run.
    return JSON.stringify(record, (key, value) => (RUN_TIME_ROW_KEYS.has(key) ? undefined : value));
  }

  function cancelPendingDraft() {
    clearTimeout(draftTimer);
    draftTimer = 0;
  }

  function removeDraft() {
    cancelPendingDraft();
    draftWriteFailed = false;
    try {
      localStorage.removeItem(DRAFT_KEY);
    } catch (err) {
      console.error('Could not remove the studio draft:', err);
    }
  }

  function writeDraft() {
    cancelPendingDraft();
    draftWriteFailed = false;
    try {
      localStorage.setItem(DRAFT_KEY, draftText());
    } catch (err) {
      console.error('Could not save the studio draft:', err);
      draftWriteFailed = true;
    }
    setCreatorStatus(draftWriteFailed ? STATUS.draftFailed : STATUS.unsaved);
  }

  function noteChange() {
    changeCount += 1;
    creatorHasUnsavedChanges = true;
  }

  /** Records a change and writes the draft now. */
  function saveCreatorDraft() {
    noteChange();
    writeDraft();
  }

  /** Records a change at once and writes the draft shortly (typing). */
  function saveCreatorDraftSoon() {
    noteChange();
    setCreatorStatus(draftWriteFailed ? STATUS.draftFailed : STATUS.unsaved);
    if (draftTimer === 0) draftTimer = setTimeout(writeDraft, DRAFT_DELAY_MS);
  }

  /** Writes a pending draft now; nothing when none is pending. */
  function flushCreatorDraft() {
    if (draftTimer !== 0) writeDraft();
  }

  function markCreatorSaved() {
    creatorHasUnsavedChanges = false;
    removeDraft();
  }

  function setCreatorStatus(message) {
    const pill = byId('creatorDraftStatus');
    const slot = byId('creatorDraftStatusText');
    const shown = text(message);
    // Typing sets the same text at every key; an unchanged one is left alone.
    if (slot && slot.textContent !== shown) slot.textContent = shown;
    if (pill) pill.hidden = false;
  }

  // Not frozen: tests of the shell stand in for its two members.
  const CreatorUnsavedChanges = {
    hasChanges() {
      return creatorHasUnsavedChanges;
    },
    discard() {
      creatorHasUnsavedChanges = false;
      removeDraft();
      clearCreatorTempUrls();
    },
  };

  // ---- Open modes ---------------------------------------------------------------------------

  /**
   * Before an open mode replaces held edits: the router's unsaved-changes question. Staying
   * shows the editor with those edits, since the open modes are started from another screen.
   */
  async function mayReplaceEdits() {
    if (!creatorHasUnsavedChanges) return true;
    const leave = await AppRouter.confirmDiscardEditorChanges();
    if (!leave && AppRouter.activeScreen !== 'creator') AppRouter.navigate('creator');
    return leave;
  }

  function rowText(value) {
    return value !== null && typeof value === 'object' ? '' : text(value);
  }

  /** An editor row from a stored question: its own fields (run-time ones too), media normalised. */
  function rowFromQuestion(question) {
    const source = question && typeof question === 'object' && !Array.isArray(question) ? question : {};
    const row = { ...source };
    // Only this page's run picks files; a pack file that names such fields does not.
    for (const key of RUN_TIME_ROW_KEYS) delete row[key];
    for (const key of ['category', 'question', 'answer']) row[key] = rowText(source[key]);
    row.media = normalizeMediaPath(rowText(source.media));
    const options = source.options && typeof source.options === 'object' ? source.options : null;
    row.options = emptyOptions();
    if (options) for (const letter of Object.keys(row.options)) row.options[letter] = rowText(options[letter]);
    return row;
  }

  function showEditor(status) {
    renderCreatorRows();
    switchCreatorTab('details');
    setCreatorStatus(status);
    AppRouter.navigate('creator');
  }

  async function openCreatorNew() {
    const generation = ++openGeneration;
    if (!(await mayReplaceEdits()) || generation !== openGeneration) return false;
    clearCreatorTempUrls();
    creatorEditingId = null;
    creatorSourceQuizId = null;
    creatorRows = [];
    setCover(null, null, null);
    StudioDetails.fill('new', null);
    removeDraft();
    creatorRows.push(blankRow(1));
    markCreatorSaved();
    showEditor(STATUS.newPack);
    return true;
  }

  /** The stored pack, or null after telling the user; only for the newest open. */
  async function readPackToOpen(quizId, generation) {
    if (!(await mayReplaceEdits()) || generation !== openGeneration) return null;
    let pack = null;
    let failure = NOT_FOUND;
    try {
      pack = await quizStorage.getQuiz(quizId);
    } catch (err) {
      console.error('Failed to read the quiz pack to edit:', err);
      failure = failureText(err, NOT_FOUND);
    }
    if (generation !== openGeneration) return null;
    if (!pack || typeof pack !== 'object') {
      showToast(failure);
      // The card that was clicked may be stale: its pack is gone.
      if (typeof StudioLibraryService !== 'undefined') StudioLibraryService.renderStudioLibrary();
      return null;
    }
    return pack;
  }

  function takePack(pack) {
    const coverImage = text(pack.coverImage);
    setCover(null, text(pack.resolvedCoverImage) || coverImage, coverImage || null);
    const questions = Array.isArray(pack.questions) ? pack.questions : [];
    creatorRows = questions.map(rowFromQuestion);
  }

  async function openCreatorEdit(quizId) {
    const generation = ++openGeneration;
    const pack = await readPackToOpen(quizId, generation);
    if (!pack) return false;
    clearCreatorTempUrls();
    markCreatorSaved();
    creatorEditingId = text(quizId);
    creatorSourceQuizId = null;
    takePack(pack);
    StudioDetails.fill('edit', pack, creatorEditingId);
    showEditor(`✏️ Editing "${text(pack.name)}"`);
    return true;
  }

  async function openCreatorCopy(quizId) {
    const generation = ++openGeneration;
    const pack = await readPackToOpen(quizId, generation);
    if (!pack) return false;
    clearCreatorTempUrls();
    creatorEditingId = null;
    creatorSourceQuizId = text(quizId);
    takePack(pack);
    StudioDetails.fill('copy', pack);
    saveCreatorDraft();
    showEditor(`📋 Copied "${text(pack.name)}" — click Save to save as new pack`);
    return true;
  }

  /**
   * The pack being edited was deleted meanwhile: the held edits become a new pack, so a later
   * save neither copies media from a folder that is gone nor fails for ever on it.
   */
  function forgetDeletedPack(id) {
    if (!id) return;
    if (creatorEditingId === id) {
      creatorEditingId = null;
      if (!creatorCoverFile) setCover(null, null, null);
    }
    if (creatorSourceQuizId === id) {
      creatorSourceQuizId = null;
      if (!creatorCoverFile) setCover(null, null, null);
    }
  }

  /** On showing the editor: whether the pack it holds still exists (another screen may have deleted it). */
  async function checkHeldPackStillThere() {
    const ids = [creatorEditingId, creatorSourceQuizId].filter(Boolean);
    if (ids.length === 0) return;
    let listed;
    try {
      listed = await quizStorage.listQuizzes();
    } catch (_) {
      return;
    }
    for (const id of ids) {
      if (!Object.prototype.hasOwnProperty.call(listed, id)) forgetDeletedPack(id);
    }
    if (typeof updateCreatorCardPreview === 'function') updateCreatorCardPreview();
  }

  // ---- Tabs, header and page unload ---------------------------------------------------------

  const TABS = Object.freeze({
    details: { button: 'tabBtnDetails', panel: 'creatorTabDetails' },
    questions: { button: 'tabBtnQuestions', panel: 'creatorTabQuestions' },
  });

  function switchCreatorTab(name) {
    const shown = TABS[name] ? name : 'details';
    for (const [tab, ids] of Object.entries(TABS)) {
      const on = tab === shown;
      const button = byId(ids.button);
      const panel = byId(ids.panel);
      if (button) {
        button.classList.toggle('active', on);
        button.setAttribute('aria-selected', on ? 'true' : 'false');
      }
      if (panel) {
        panel.hidden = !on;
        panel.classList.toggle('active', on);
      }
    }
    if (shown === 'details') updateCreatorCardPreview();
  }

  /** A studio action of a later module, by name; nothing while that module is not there. */
  function runAction(name, ...args) {
    const action = typeof window[name] === 'function' ? window[name] : null;
    if (!action) return;
    Promise.resolve()
      .then(() => action(...args))
      .catch((err) => console.error(`${name} failed:`, err));
  }

  function onClick(id, handler) {
    const node = byId(id);
    if (node) node.addEventListener('click', handler);
  }

  function bind() {
    onClick('creatorBackToStudioBtn', () => AppRouter.navigate('studioLibrary'));
    onClick('tabBtnDetails', () => switchCreatorTab('details'));
    onClick('tabBtnQuestions', () => switchCreatorTab('questions'));
    onClick('creatorHeaderFinalizeBtn', () => runAction('finalizeCreatorQuiz', false));
    onClick('creatorFinalizeQuiz', () => runAction('finalizeCreatorQuiz', false));
    onClick('creatorHeaderPlayBtn', () => runAction('finalizeCreatorQuiz', true));
    onClick('creatorHeaderExportBtn', () => runAction('exportCreatorPack'));
    onClick('creatorStatusDismissBtn', () => {
      const pill = byId('creatorDraftStatus');
      if (pill) pill.hidden = true;
    });
    setCreatorStatus(STATUS.saved);
    window.addEventListener('beforeunload', (event) => {
      flushCreatorDraft();
      if (!creatorHasUnsavedChanges) return;
      event.preventDefault();
      event.returnValue = '';
    });
    window.addEventListener('pagehide', flushCreatorDraft);
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') flushCreatorDraft();
    });
    window.addEventListener('app-navigated', (event) => {
      if (event.detail === 'creator') checkHeldPackStillThere();
      else flushCreatorDraft();
    });
    StudioDetails.bind();
    StudioQuestions.bind();
    StudioCsv.bind();
  }

  return Object.freeze({
    DRAFT_KEY,
    DEFAULT_CATEGORY,
    CreatorUnsavedChanges,
    normalizeMediaPath,
    blankRow,
    emptyOptions,
    releaseObjectUrl,
    clearCreatorTempUrls,
    setCover,
    saveCreatorDraft,
    saveCreatorDraftSoon,
    flushCreatorDraft,
    markCreatorSaved,
    setCreatorStatus,
    openCreatorNew,
    openCreatorEdit,
    openCreatorCopy,
    forgetDeletedPack,
    switchCreatorTab,
    runAction,
    openGeneration: () => openGeneration,
    changeCount: () => changeCount,
    bind,
  });
})();

var CreatorUnsavedChanges = StudioEditor.CreatorUnsavedChanges;
var normalizeMediaPath = StudioEditor.normalizeMediaPath;
var blankRow = StudioEditor.blankRow;
var clearCreatorTempUrls = StudioEditor.clearCreatorTempUrls;
var saveCreatorDraft = StudioEditor.saveCreatorDraft;
var saveCreatorDraftSoon = StudioEditor.saveCreatorDraftSoon;
var flushCreatorDraft = StudioEditor.flushCreatorDraft;
var markCreatorSaved = StudioEditor.markCreatorSaved;
var setCreatorStatus = StudioEditor.setCreatorStatus;
var openCreatorNew = StudioEditor.openCreatorNew;
var openCreatorEdit = StudioEditor.openCreatorEdit;
var openCreatorCopy = StudioEditor.openCreatorCopy;
var switchCreatorTab = StudioEditor.switchCreatorTab;

// Loaded with the page, or later (late-files.js) when the document is already in.
if (typeof document !== 'undefined') {
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', () => StudioEditor.bind());
  else if (typeof LateFiles !== 'undefined') LateFiles.afterLoad(() => StudioEditor.bind());
}
