// The main page's own script, loaded last (deferred): the element table `el`, the shared
// confirmation dialog and status line, the help modal and the About panel (each holding the
// keyboard focus through DialogFocus while open), the top-bar buttons,
// and `initApp`, which waits for the storage's start (whenStorageReady, assets/storage.js), starts
// the application state and then shows Home.
//
// Page-wide names offered here: el, showNoggintrixConfirm, showToast, isNoggintrixDialogOpen,
// loadDiagnosticsInfo, openHelpModal, closeHelpModal, isHelpModalOpen, initApp.
//
// The presenter's modules are wired here: their listeners are bound once `el` exists, the keys
// and the team list at once, the screens' modules (late page files, late-files.js) once they are in.
//
// Functions of later modules (teams, themes) are called only when they exist, so the page starts
// without them.

/* global quizStorage, AppRouter, DialogFocus, LateFiles, StorageFiles, loadTeams, initThemeSelectors, renderTeamChips,
   loadActivePack, updateTheme, returnToStart, toggleFullscreen, currentQuizName, PRESENTER_ELEMENT_IDS,
   SetupScreen, PresenterFlow, PresenterKeys, TeamList, PresenterAnswers, PresenterScores, PresenterResults */

// ---- Element table ------------------------------------------------------------------------

// Ids of the elements the page scripts drive. A missing element stays null and is skipped.
const EL_IDS = [
  // shell
  'sidebar', 'mainContent', 'topbar', 'topbarBrand', 'topbarLogoImg', 'topbarCenterText', 'topbarHostConsoleTitle',
  'topbarCurrentQuizContainer', 'currentQuizName', 'topbarActions', 'aboutButton', 'helpButton',
  'returnToStartButton', 'fullscreenButton', 'exitPreviewBtn', 'navigation',
  // management screens
  'homeScreen', 'libraryScreen', 'studioLibraryScreen', 'discoverScreen', 'settingsScreen', 'helpScreen',
  'heroChooseQuizBtn', 'tileStudio', 'tileFindSomethingNew', 'featuredGridArea', 'libraryGridArea',
  'libraryImportPackBtn', 'studioImportPackBtn', 'studioCreatePackBtn', 'studioLibraryGridArea',
  'settingsAppearanceSelect', 'settingsAppVersion', 'openAboutModalBtn', 'checkForUpdatesBtn', 'updateCheckStatus',
  'helpScreenContainer',
  'appUpdateBanner', 'appUpdateBannerTitle', 'appUpdateBannerText', 'appUpdateDownloadBtn', 'appUpdateDismissBtn',
  'catalogueResultCount', 'catalogueRetry', 'catalogueSearch', 'catalogueCategory', 'catalogueDifficulty',
  'catalogueAudience', 'catalogueSort', 'catalogueClearFilters', 'catalogueStatus', 'catalogueGridArea',
  // setup and presentation: the presenter's own table
  ...PRESENTER_ELEMENT_IDS,
  // studio editor
  'creatorScreen', 'creatorBackToStudioBtn', 'creatorHeaderPackTitle', 'creatorDraftStatus',
  'creatorDraftStatusText', 'creatorStatusDismissBtn', 'creatorHeaderFinalizeBtn', 'creatorHeaderPlayBtn',
  'creatorHeaderExportBtn', 'tabBtnDetails', 'tabBtnQuestions', 'creatorQuestionsBadge', 'creatorTabDetails',
  'creatorTabQuestions', 'creatorQuizName', 'creatorAuthor', 'creatorPackId', 'creatorPackVersion',
  'creatorCategory', 'creatorDifficulty', 'creatorAudience', 'creatorThemeSelect', 'creatorDescription',
  'creatorDescCounter', 'creatorTags', 'creatorCardPreviewContainer', 'creatorCoverImageInput',
  'creatorChooseCoverBtn', 'creatorRemoveCoverBtn', 'creatorImportCSV', 'creatorAddQuestion',
  'creatorFinalizeQuiz', 'creatorQuestionList',
  // overlays
  'helpOverlay', 'helpModalBox', 'closeHelpModal',
  'confirmationModalOverlay', 'confirmationModalTitle', 'confirmationModalMessage',
  'confirmationModalCancelBtn', 'confirmationModalConfirmBtn',
  'duplicateModalOverlay', 'duplicatePackName', 'duplicateReplaceBtn', 'duplicateKeepBothBtn', 'duplicateCancelBtn',
  'deleteModalOverlay', 'deletePackName', 'deleteConfirmBtn', 'deleteCancelBtn',
  'aboutModalOverlay', 'closeAboutBtn', 'diagnosticsContent', 'copyDiagnosticsBtn',
  'dropzoneOverlay', 'toast', 'fireworksCanvas', 'printPreviewOverlay',
];

const el = (function buildElementTable() {
  const table = {};
  for (const id of EL_IDS) table[id] = document.getElementById(id);
  table.progressionModeInputs = Array.from(document.getElementsByName('progressionMode'));
  return table;
})();

// ---- Shared helpers -----------------------------------------------------------------------

function on(element, type, handler) {
  if (element) element.addEventListener(type, handler);
}

// ---- Dialogs ------------------------------------------------------------------------------

/**
 * The second click of a double click whose first click opened a dialog lands on its backdrop;
 * it must not close the dialog before it was read.
 */
function isRepeatClick(event) {
  return event.detail > 1;
}

// Overlays that take the keyboard while shown; the presenter's keys stay still under them.
const DIALOG_OVERLAY_IDS = ['confirmationModalOverlay', 'helpOverlay', 'duplicateModalOverlay',
  'deleteModalOverlay', 'aboutModalOverlay', 'mediaPreviewModal'];

/** True while any dialog, the help modal or the media test window is open. */
function isNoggintrixDialogOpen() {
  return DIALOG_OVERLAY_IDS.some((id) => {
    const overlay = document.getElementById(id);
    return !!overlay && !overlay.hidden;
  });
}

const CONFIRM_DEFAULTS = Object.freeze({
  title: 'Please confirm',
  message: 'Are you sure you want to continue?',
  confirmText: 'Continue',
  cancelText: 'Cancel',
});

let finishOpenConfirm = null;

function confirmOption(options, key) {
  const value = options[key];
  return value === undefined || value === null ? CONFIRM_DEFAULTS[key] : String(value);
}

/**
 * Asks one yes-or-no question; answers a promise of true only for the confirm button.
 * @param {{title?: string, message?: string, confirmText?: string, cancelText?: string}} [options]
 */
function showNoggintrixConfirm(options) {
  const opts = options && typeof options === 'object' ? options : {};
  const overlay = el.confirmationModalOverlay;
  const confirmBtn = el.confirmationModalConfirmBtn;
  const cancelBtn = el.confirmationModalCancelBtn;
  // A question still open would never be answered once its listeners are replaced.
  if (finishOpenConfirm) finishOpenConfirm(false);

  return new Promise((resolve) => {
    el.confirmationModalTitle.textContent = confirmOption(opts, 'title');
    el.confirmationModalMessage.textContent = confirmOption(opts, 'message');
    confirmBtn.textContent = confirmOption(opts, 'confirmText');
    cancelBtn.textContent = confirmOption(opts, 'cancelText');
    overlay.hidden = false;
    overlay.setAttribute('aria-hidden', 'false');

    const onConfirm = () => finish(true);
    const onCancel = () => finish(false);
    const onBackdrop = (event) => {
      if (event.target === overlay && !isRepeatClick(event)) finish(false);
    };
    const onKey = (event) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      event.stopImmediatePropagation();
      finish(false);
    };

    function finish(answer) {
      finishOpenConfirm = null;
      overlay.hidden = true;
      overlay.setAttribute('aria-hidden', 'true');
      confirmBtn.removeEventListener('click', onConfirm);
      cancelBtn.removeEventListener('click', onCancel);
      overlay.removeEventListener('click', onBackdrop);
      document.removeEventListener('keydown', onKey, true);
      focusHold.release();
      resolve(answer);
    }

    confirmBtn.addEventListener('click', onConfirm);
    cancelBtn.addEventListener('click', onCancel);
    overlay.addEventListener('click', onBackdrop);
    // Captured, so the Escape answers this dialog before any handler under it sees the key.
    document.addEventListener('keydown', onKey, true);
    finishOpenConfirm = finish;
    const focusHold = DialogFocus.hold(overlay, { initial: cancelBtn });
  });
}

// ---- Status line --------------------------------------------------------------------------

const TOAST_VISIBLE_MS = 4000;
let toastHideTimer = null;

/** Shows one status line for 4000 ms; the last call wins. */
function showToast(message) {
  const toast = el.toast;
  if (!toast) return;
  if (toastHideTimer !== null) clearTimeout(toastHideTimer);
  toast.textContent = message === undefined || message === null ? '' : String(message);
  toast.classList.add('visible');
  toastHideTimer = setTimeout(() => {
    toastHideTimer = null;
    toast.classList.remove('visible');
  }, TOAST_VISIBLE_MS);
}

// ---- Help modal ---------------------------------------------------------------------------

const HELP_FADE_IN_DELAY_MS = 10;
const HELP_FADE_OUT_MS = 250;
let helpShowTimer = null;
let helpHideTimer = null;
let helpFocus = null;

function helpBody() {
  return document.querySelector('.help-modal-body');
}

function cancelHelpTimers() {
  clearTimeout(helpShowTimer);
  clearTimeout(helpHideTimer);
  helpShowTimer = null;
  helpHideTimer = null;
}

function openHelpModal() {
  const overlay = el.helpOverlay;
  if (!overlay) return;
  // A close still fading out must not hide the modal that is opening now.
  cancelHelpTimers();
  const body = helpBody();
  if (body && el.helpModalBox && body.parentElement !== el.helpModalBox) el.helpModalBox.appendChild(body);
  overlay.hidden = false;
  if (!helpFocus) helpFocus = DialogFocus.hold(overlay, { initial: el.closeHelpModal });
  helpShowTimer = setTimeout(() => {
    helpShowTimer = null;
    overlay.classList.add('visible');
  }, HELP_FADE_IN_DELAY_MS);
}

function closeHelpModal() {
  const overlay = el.helpOverlay;
  if (!overlay) return;
  cancelHelpTimers();
  overlay.classList.remove('visible');
  if (helpFocus) {
    helpFocus.release();
    helpFocus = null;
  }
  helpHideTimer = setTimeout(() => {
    helpHideTimer = null;
    overlay.hidden = true;
  }, HELP_FADE_OUT_MS);
}

function isHelpModalOpen() {
  return !!el.helpOverlay && !el.helpOverlay.hidden && el.helpOverlay.classList.contains('visible');
}

function chooseHelpTab(button) {
  const body = button.closest('.help-modal-body');
  if (!body) return;
  const tab = button.getAttribute('data-help-tab');
  for (const item of body.querySelectorAll('.help-tab-btn, .help-panel')) item.classList.remove('active');
  button.classList.add('active');
  const panel = Array.from(body.querySelectorAll('.help-panel')).find((p) => p.id === `helpTab-${tab}`);
  if (panel) panel.classList.add('active');
}

function bindHelp() {
  on(el.helpButton, 'click', openHelpModal);
  on(el.closeHelpModal, 'click', closeHelpModal);
  on(el.helpOverlay, 'click', (event) => {
    if (event.target === el.helpOverlay && !isRepeatClick(event)) closeHelpModal();
  });
  document.addEventListener('click', (event) => {
    const button = event.target instanceof Element ? event.target.closest('.help-tab-btn') : null;
    if (button) chooseHelpTab(button);
  });
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape' || !isHelpModalOpen()) return;
    event.preventDefault();
    closeHelpModal();
  });
}

// ---- About panel --------------------------------------------------------------------------

let diagnosticsRequest = 0;

function storageDriverName() {
  const driver = quizStorage && quizStorage.driver;
  return driver && driver.constructor ? driver.constructor.name : 'unknown';
}

let aboutFocus = null;

function openAboutPanel() {
  const overlay = el.aboutModalOverlay;
  if (!overlay) return;
  overlay.hidden = false;
  if (!aboutFocus) aboutFocus = DialogFocus.hold(overlay, { initial: el.closeAboutBtn });
}

function closeAboutPanel() {
  if (el.aboutModalOverlay) el.aboutModalOverlay.hidden = true;
  if (aboutFocus) {
    aboutFocus.release();
    aboutFocus = null;
  }
}

/** Opens the About panel and fills it with the six diagnostics lines. */
async function loadDiagnosticsInfo() {
  const box = el.diagnosticsContent;
  openAboutPanel();
  if (!box) return;
  const request = ++diagnosticsRequest;
  box.textContent = 'Loading diagnostics...';
  let text;
  try {
    const packs = await quizStorage.listQuizzes();
    const info = await window.nxHost.invoke('get_diagnostics');
    text = [
      'Application: Noggintrix Trivia',
      `Version: ${info.version}`,
      `Platform: ${info.platform} (${info.arch})`,
      `Installed Packs: ${Object.keys(packs || {}).length}`,
      `Storage Driver: ${storageDriverName()}`,
      `Local Data: ${info.appLocalData}`,
    ].join('\n');
  } catch (err) {
    text = `Error loading diagnostics: ${failureText(err)}`;
  }
  // A later opening has started its own load; its text wins.
  if (request === diagnosticsRequest) box.textContent = text;
}

function copyDiagnostics() {
  const text = el.diagnosticsContent ? el.diagnosticsContent.textContent : '';
  try {
    const clipboard = navigator.clipboard;
    if (clipboard && typeof clipboard.writeText === 'function') {
      clipboard.writeText(text).catch((err) => console.error('Could not copy the diagnostics:', err));
    }
  } catch (err) {
    console.error('Could not copy the diagnostics:', err);
  }
  showToast('Diagnostics copied to clipboard');
}

function bindAbout() {
  on(el.aboutButton, 'click', () => loadDiagnosticsInfo());
  on(el.openAboutModalBtn, 'click', () => loadDiagnosticsInfo());
  on(el.closeAboutBtn, 'click', closeAboutPanel);
  on(el.copyDiagnosticsBtn, 'click', copyDiagnostics);
}

// ---- Top bar ------------------------------------------------------------------------------

function goHomeFromTopBar() {
  if (typeof returnToStart === 'function') {
    Promise.resolve(returnToStart()).catch((err) => console.error('Returning home failed:', err));
    return;
  }
  AppRouter.navigate('home');
}

/** The logo box acts as a button: Enter and Space go home once per press, never per repeat. */
function onTopBarBrandKey(event) {
  if (event.key !== 'Enter' && event.key !== ' ') return;
  event.preventDefault();
  // The presenter's keys below must not also take this Space as "next".
  event.stopPropagation();
  if (!event.repeat) goHomeFromTopBar();
}

function bindTopBar() {
  on(el.returnToStartButton, 'click', goHomeFromTopBar);
  on(el.topbarBrand, 'click', goHomeFromTopBar);
  on(el.topbarBrand, 'keydown', onTopBarBrandKey);
  on(el.fullscreenButton, 'click', () => {
    if (typeof toggleFullscreen === 'function') toggleFullscreen();
  });
}

// ---- Start-up -----------------------------------------------------------------------------

function errorAsJson(err) {
  const seen = new WeakSet();
  try {
    const json = JSON.stringify(err, (key, value) => {
      if (value && typeof value === 'object') {
        if (seen.has(value)) return '[Circular]';
        seen.add(value);
      }
      return typeof value === 'bigint' ? String(value) : value;
    }, 2);
    return json === undefined ? String(err) : json;
  } catch (_) {
    try {
      return String(err);
    } catch (__) {
      return 'Unknown error';
    }
  }
}

function safeProperty(err, key) {
  try {
    return err && typeof err === 'object' && err[key] !== undefined ? String(err[key]) : '';
  } catch (_) {
    return '';
  }
}

/** The red banner at the very top of the page; every part of the error goes in as text. */
function showStartupError(err) {
  const details = typeof err === 'string' ? err : errorAsJson(err);
  const message = typeof err === 'string' ? err : safeProperty(err, 'message');
  const banner = document.createElement('div');
  banner.className = 'startup-error-banner';
  banner.setAttribute('role', 'alert');
  banner.textContent = `Initialization Error:\n${details}\nMessage: ${message}\nStack: ${safeProperty(err, 'stack')}`;
  document.body.insertBefore(banner, document.body.firstChild);
}

async function initApp() {
  try {
    await whenStorageReady();
    if (typeof loadTeams === 'function') await loadTeams();
    if (typeof initThemeSelectors === 'function') await initThemeSelectors();
    if (typeof renderTeamChips === 'function') await renderTeamChips();
    if (typeof loadActivePack === 'function') await loadActivePack();
    if (el.currentQuizName) el.currentQuizName.textContent = currentQuizName;
    if (typeof updateTheme === 'function') await updateTheme();
    // Home's first layout with the stacks trimmed to the fonts this machine has; a host that
    // does not answer within the limit only costs that time.
    if (typeof FontStacks !== 'undefined') await FontStacks.whenSettled();
    AppRouter.navigate('home');
    // The start-up's end on the page's time line (bench/startup; tests wait for it).
    if (typeof performance !== 'undefined' && performance.mark) performance.mark('nx-started');
  } catch (err) {
    console.error('initApp failed:', err);
    try {
      showStartupError(err);
    } catch (bannerErr) {
      console.error('Could not show the start-up error:', bannerErr);
    }
  }
}

bindHelp();
bindAbout();
bindTopBar();
for (const part of [PresenterKeys, TeamList]) part.bind();
// The rest of the presenter is a group of the late page files: it binds once that group is in,
// before any road that waited for it goes on.
LateFiles.afterLoad(() => {
  for (const part of [SetupScreen, PresenterFlow, PresenterAnswers, PresenterScores, PresenterResults,
    PresenterMedia, PresenterFit, PresenterTimer, PresenterCountdown]) part.bind();
}, LateFiles.PRESENTER);

// The shell's own start at the end of loading normally binds the sidebar; this covers a page
// whose shell module is not there (a second call changes nothing).
document.addEventListener('DOMContentLoaded', () => AppRouter.init());

initApp();
