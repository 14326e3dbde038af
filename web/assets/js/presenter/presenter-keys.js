// The presenter's one key handler on the whole document. F toggles the full-screen layout on any
// screen unless a text field has the focus; every other key is left alone while the focus is in a
// field or the studio previews a question; the rest act on the screen announced last (table
// below). Nothing here acts while a dialog or the help is open, and a key held with Ctrl, Alt
// or Meta belongs to the web view, not to the presenter.
//
// Page-wide name: PresenterKeys (bind, unbind).

/* global el, activeScreen, LateFiles, whenLateScriptsReady, isPreviewMode, isNoggintrixDialogOpen, SetupScreen, toggleFullscreen, nextQuestion,
   previousQuestion, toggleTimer, toggleSplashPause, skipSplash, revealNextAnswer, continueQuiz */

var PresenterKeys = (function () {
  // Inputs that take no typed text: F still toggles the layout while they have the focus.
  const NON_TEXT_INPUT_TYPES = ['number', 'radio', 'checkbox'];

  function isField(node) {
    if (!node || typeof node !== 'object') return false;
    const tag = node.tagName;
    return tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT' || node.isContentEditable === true;
  }

  function isTextField(node) {
    if (!isField(node)) return false;
    return !(node.tagName === 'INPUT' && NON_TEXT_INPUT_TYPES.includes(String(node.type).toLowerCase()));
  }

  function dialogOpen() {
    return typeof isNoggintrixDialogOpen === 'function' && isNoggintrixDialogOpen();
  }

  function previewOn() {
    return typeof isPreviewMode !== 'undefined' && isPreviewMode === true;
  }

  function revealOrContinue() {
    if (el.revealNextBtn && !el.revealNextBtn.hidden) revealNextAnswer();
    else continueQuiz();
    return true;
  }

  function spaceOnQuestion() {
    if (SetupScreen.progressionMode() !== 'timer') return false;
    toggleTimer();
    return true;
  }

  // screen -> key -> action; an action answers whether it consumed the key (true by default).
  const SCREEN_KEYS = {
    question: {
      p: () => { toggleTimer(); },
      ArrowRight: () => { nextQuestion(false); return false; },
      ArrowLeft: () => { previousQuestion(); return false; },
      ' ': spaceOnQuestion,
    },
    splash: {
      p: () => { toggleSplashPause(); },
      ArrowRight: () => { skipSplash(); },
      ' ': () => { skipSplash(); },
    },
    answers: {
      ArrowRight: revealOrContinue,
      ' ': revealOrContinue,
    },
  };

  // The flow is among the late page files (late-files.js): an F pressed before they are in
  // toggles the layout once they are; before then no presenter screen can be shown.
  function toggleLayout() {
    if (typeof toggleFullscreen === 'function') {
      toggleFullscreen();
      return;
    }
    whenLateScriptsReady(LateFiles.PRESENTER).then(() => toggleFullscreen())
      .catch((err) => console.error('The full-screen layout could not be toggled:', err));
  }

  function shownScreen() {
    return typeof activeScreen === 'undefined' ? '' : activeScreen;
  }

  function keyName(event) {
    return event.key === 'P' ? 'p' : event.key;
  }

  function onKeyDown(event) {
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    if (dialogOpen()) return;
    const key = keyName(event);
    if (key === 'f' || key === 'F') {
      if (isTextField(event.target)) return;
      event.preventDefault();
      toggleLayout();
      return;
    }
    if (isField(event.target) || previewOn()) return;
    const screen = shownScreen();
    const keys = Object.prototype.hasOwnProperty.call(SCREEN_KEYS, screen) ? SCREEN_KEYS[screen] : {};
    const action = Object.prototype.hasOwnProperty.call(keys, key) ? keys[key] : null;
    if (action) {
      if (action() !== false) event.preventDefault();
      return;
    }
    // P is the presenter's on every screen, even where it does nothing.
    if (key === 'p') event.preventDefault();
  }

  return {
    bind() {
      document.addEventListener('keydown', onKeyDown);
    },
    unbind() {
      document.removeEventListener('keydown', onKeyDown);
    },
  };
})();
