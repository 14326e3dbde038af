// The studio's one-question preview: a row of the editor shown on the presenter's question
// screen and back. It borrows the presenter for a moment: the presenter's question list is
// saved and replaced by a copy of the row, the position set to its first question, and the
// flag `isPreviewMode` tells the shell, the theme, the keys and the scores that this is no run.
// The editor's rows, picked files and unsaved-changes flag are never written by it.
//
// Ending it stops the presenter's timers and clip through the presenter's own stop functions
// before the list comes back, so nothing of the preview fires into the editor afterwards.
//
// Page-wide names: isPreviewMode, startPreviewMode, exitPreviewMode, endPreviewForReturnToStart,
// StudioPreview.

/* global creatorRows, questions:writable, currentRound:writable, currentIndex:writable, AppRouter, StudioQuestions,
   renderQuestion, stopTimer, stopSplashCountdown, clearQuestionClip, StudioSave */

var isPreviewMode = false;

var StudioPreview = (function () {
  const EXIT_ID = 'exitPreviewBtn';
  const EXIT_LABEL = '❌ Exit Preview';
  const ACTIONS_ID = 'topbarActions';
  const CONTENT_ID = 'mainContent';
  const RESTORE_FRAMES = 2;

  // The presenter's list before the preview and the preview's own list; null while off.
  let savedQuestions = null;
  let previewList = null;
  let savedScroll = 0;
  // A row card in view and its distance from the top of the area: rows out of view are laid out
  // at an estimated height (studio.css) and may lose their measured one while the editor is
  // hidden, so the offset alone would land elsewhere.
  let savedAnchor = null;

  function byId(id) {
    return document.getElementById(id);
  }

  function exitButton() {
    let button = byId(EXIT_ID);
    if (!button) {
      button = document.createElement('button');
      button.type = 'button';
      button.id = EXIT_ID;
      button.className = 'button primary';
      button.textContent = EXIT_LABEL;
      button.addEventListener('click', () => exitPreviewMode());
    }
    const group = byId(ACTIONS_ID);
    if (group && button.parentElement !== group) group.appendChild(button);
    return button;
  }

  /** Hides every button of the top bar's action group but the exit button, or shows them again. */
  function setOtherButtonsHidden(hidden) {
    const group = byId(ACTIONS_ID);
    if (!group) return;
    for (const button of group.querySelectorAll('button')) {
      if (button.id !== EXIT_ID) button.hidden = hidden;
    }
  }

  function hideExitButton() {
    const button = byId(EXIT_ID);
    if (button) button.hidden = true;
  }

  function rememberScroll() {
    const content = byId(CONTENT_ID);
    savedScroll = content ? content.scrollTop : 0;
    savedAnchor = null;
    if (!content) return;
    const top = content.getBoundingClientRect().top;
    // The first card that begins in view: the heights of the cards above it may change meanwhile.
    StudioQuestions.ensureAllRowsBuilt();
    for (const card of document.querySelectorAll('#creatorQuestionList .creator-row-card')) {
      const box = card.getBoundingClientRect();
      if (box.bottom > top) savedAnchor = savedAnchor || { card, offset: box.top - top };
      if (box.top >= top) {
        savedAnchor = { card, offset: box.top - top };
        return;
      }
    }
  }

  /** Puts the anchor card back at its distance; answers the offset set. */
  function placeAnchor(content, anchor) {
    if (!anchor.card.isConnected) return content.scrollTop;
    const offset = anchor.card.getBoundingClientRect().top - content.getBoundingClientRect().top;
    content.scrollTop += offset - anchor.offset;
    return content.scrollTop;
  }

  function restoreScroll() {
    const content = byId(CONTENT_ID);
    if (!content) return;
    content.scrollTop = savedScroll;
    const anchor = savedAnchor;
    savedAnchor = null;
    if (!anchor) return;
    let placed = placeAnchor(content, anchor);
    // Cards measured again at the next frames may still move it; not once the user has scrolled.
    let frames = RESTORE_FRAMES;
    const again = () => {
      if (content.scrollTop !== placed || AppRouter.activeScreen !== 'creator') return;
      placed = placeAnchor(content, anchor);
      if (--frames > 0) requestAnimationFrame(again);
    };
    requestAnimationFrame(again);
  }

  /** The row as its controls show it, copied without its picked file, in round 1. */
  function previewQuestion(index) {
    const row = StudioQuestions.syncCreatorRow(index);
    if (!row || typeof row !== 'object') return null;
    const { _tempFile: _file, ...fields } = row;
    const copy = JSON.parse(JSON.stringify(fields));
    copy.round = 1;
    return copy;
  }

  function startPreviewMode(index) {
    // The editor is hidden during a preview; a second start (a late click) changes nothing.
    // Nor while a save runs: its end may free the rows' preview URLs or go to the setup screen.
    if (isPreviewMode || StudioSave.isBusy()) return false;
    const question = previewQuestion(Number(index));
    if (!question) return false;
    savedQuestions = questions;
    previewList = [question];
    questions = previewList;
    currentRound = 0;
    currentIndex = 0;
    isPreviewMode = true;
    const exit = exitButton();
    setOtherButtonsHidden(true);
    exit.hidden = false;
    rememberScroll();
    renderQuestion(false);
    return true;
  }

  /**
   * The presenter's list comes back, unless another pack was made active meanwhile (an import
   * finishing during the preview): that pack is then the active one and stays.
   */
  function restoreQuestions() {
    if (questions === previewList) questions = savedQuestions;
    savedQuestions = null;
    previewList = null;
  }

  function endPreview() {
    restoreQuestions();
    isPreviewMode = false;
    setOtherButtonsHidden(false);
  }

  function stopPresenter() {
    stopTimer();
    if (typeof stopSplashCountdown === 'function') stopSplashCountdown();
    clearQuestionClip();
  }

  /** "❌ Exit Preview": back to the editor where it was left. A second press does nothing. */
  function exitPreviewMode() {
    if (!isPreviewMode) return false;
    stopPresenter();
    endPreview();
    AppRouter.navigate('creator', true);
    restoreScroll();
    hideExitButton();
    return true;
  }

  /** The presenter went home during the preview; it has already stopped its timers and clip. */
  function endPreviewForReturnToStart() {
    if (!isPreviewMode) return;
    endPreview();
    hideExitButton();
  }

  return Object.freeze({ startPreviewMode, exitPreviewMode, endPreviewForReturnToStart });
})();

var startPreviewMode = StudioPreview.startPreviewMode;
var exitPreviewMode = StudioPreview.exitPreviewMode;
var endPreviewForReturnToStart = StudioPreview.endPreviewForReturnToStart;
