// The presenter's state machine: where the run stands (round position and question index), which
// screen follows which, the question screen's frame (header, progress dots, question text,
// choice tiles, footer), the welcome and break screens, Play Again, the return home and the
// in-page full-screen layout. Countdown, timer, media, answers and scores are called by name
// from their own modules (presenter-countdown, -timer, -media, -answers, -scores, -results).
//
// Round positions without questions never stall a run: starting and advancing go to the next
// position that holds a question, and a round keeps its own number on screen.
//
// Page-wide names: currentRound, currentIndex, answerMode, activeScreen, pendingScoreRound,
// isCustomFullscreen, renderQuestion, renderQuestionContent, nextQuestion, previousQuestion,
// startQuiz, continueQuiz, advanceAfterScoring, playAgain, returnToStart, toggleFullscreen,
// PresenterFlow (bind, unbind).

/* global el, AppRouter, SetupScreen, roundQuestions, nextPlayableRound, showToast, updateTheme, teams,
   isPreviewMode, triggerQuestionFlow, stopTimer, stopSplashCountdown, startQuestionTiming, renderCategoryBadge,
   renderMedia, pauseQuestionClip, clearQuestionClip, showAnswers, showScoreEntry, clearRoundScores,
   buildLeaderboard, buildFallbackScoringGuide, endPreviewForReturnToStart, PresenterFit, PresenterMedia, PresenterPictures,
   NextPaint */

var currentRound = 0;
var currentIndex = 0;
var answerMode = 'round';
var activeScreen = '';
var pendingScoreRound = 0;
var isCustomFullscreen = false;

var PresenterFlow = (function () {
  const NO_QUESTIONS_TEXT = 'This round has no questions.';
  const CHOICE_LETTERS = ['A', 'B', 'C', 'D'];
  const FULLSCREEN_CLASS = 'fullscreen';
  const FULLSCREEN_ON_LABEL = '⛶ Exit full screen';
  const FULLSCREEN_OFF_LABEL = '⛶ Full screen';

  function text(value) {
    return value === undefined || value === null ? '' : String(value);
  }

  function previewOn() {
    return typeof isPreviewMode !== 'undefined' && isPreviewMode === true;
  }

  function hasTeams() {
    return typeof teams !== 'undefined' && Array.isArray(teams) && teams.length > 0;
  }

  function isTimerMode() {
    return SetupScreen.progressionMode() === 'timer';
  }

  function isLastRound(position) {
    return nextPlayableRound(position + 1) < 0;
  }

  function resetPosition() {
    currentRound = 0;
    currentIndex = 0;
    answerMode = 'round';
  }

  function updateThemeInBackground() {
    if (typeof updateTheme !== 'function') return;
    Promise.resolve().then(updateTheme).catch((err) => console.error('updateTheme failed:', err));
  }

  // ---- The question screen ------------------------------------------------------------------

  function renderQuestion(runSplash = true) {
    if (isTimerMode() && runSplash) {
      triggerQuestionFlow();
      return;
    }
    renderQuestionContent();
  }

  function drawHeader(number, count) {
    const round = currentRound + 1;
    if (el.questionRoundNumber) el.questionRoundNumber.textContent = String(round);
    if (el.questionCounter) el.questionCounter.textContent = `Question ${number} of ${count}`;
    if (el.questionHeader) el.questionHeader.setAttribute('aria-label', `Round ${round}, Question ${number} of ${count}`);
  }

  function drawProgressDots(count) {
    const row = el.progressDots;
    if (!row) return;
    const dots = [];
    for (let i = 0; i < count; i++) {
      const dot = document.createElement('span');
      dot.className = 'progress-dot';
      if (i < currentIndex) dot.classList.add('done');
      if (i === currentIndex) dot.classList.add('active');
      dots.push(dot);
    }
    row.replaceChildren(...dots);
    row.setAttribute('aria-valuemin', '1');
    row.setAttribute('aria-valuenow', String(currentIndex + 1));
    row.setAttribute('aria-valuemax', String(count));
  }

  function choiceTile(letter, optionText) {
    const tile = document.createElement('div');
    tile.className = 'mc-tile';
    tile.dataset.choice = letter;
    const badge = document.createElement('span');
    badge.className = 'mc-letter';
    badge.textContent = letter;
    const label = document.createElement('span');
    label.className = 'mc-text';
    label.textContent = optionText;
    tile.append(badge, label);
    return tile;
  }

  function drawChoices(question) {
    const grid = el.mcGrid;
    if (!grid) return;
    const options = question.options;
    if (question.type !== 'mc' || !options || typeof options !== 'object') {
      grid.replaceChildren();
      grid.hidden = true;
      return;
    }
    grid.replaceChildren(...CHOICE_LETTERS.map((letter) => choiceTile(letter, text(options[letter]))));
    grid.hidden = false;
  }

  function drawFooter(count) {
    if (el.prevQuestionBtn) el.prevQuestionBtn.disabled = currentIndex === 0;
    if (el.nextQuestionBtn) el.nextQuestionBtn.textContent = currentIndex >= count - 1 ? 'Finish round →' : 'Next question →';
  }

  function renderQuestionContent() {
    const list = roundQuestions(currentRound);
    const question = list[currentIndex];
    if (!question || typeof question !== 'object') {
      showToast(NO_QUESTIONS_TEXT);
      return;
    }
    drawHeader(currentIndex + 1, list.length);
    drawProgressDots(list.length);
    renderCategoryBadge(question);
    if (el.questionText) el.questionText.textContent = text(question.question);
    drawChoices(question);
    drawFooter(list.length);
    renderMedia(question);
    if (el.questionScreen) el.questionScreen.dataset.questionType = text(question.type);
    // Fitted before the router looks for the screen's focus, so both read one layout; the fit
    // of a screen not shown yet waits until it is.
    const shown = activeScreen === 'question';
    if (shown) fitQuestion();
    AppRouter.navigate('question');
    if (!shown) fitQuestion();
    startQuestionTiming(question);
    NextPaint.after(prepareUpcoming);
  }

  function fitQuestion() {
    if (typeof PresenterFit !== 'undefined') PresenterFit.fitQuestion();
  }

  /** The question that moving on from the current one shows, across a round's end; null at the end. */
  function upcomingQuestion() {
    const list = roundQuestions(currentRound);
    if (currentIndex + 1 < list.length) return list[currentIndex + 1];
    const round = nextPlayableRound(currentRound + 1);
    return round < 0 ? null : roundQuestions(round)[0] || null;
  }

  /** Once the question is on screen, the next one's picture is loaded and decoded meanwhile. */
  function prepareUpcoming() {
    if (activeScreen !== 'question' || previewOn()) return;
    PresenterMedia.prepareAhead(upcomingQuestion());
  }

  // ---- Moving through a run -----------------------------------------------------------------

  /**
   * Puts the position on a question before a run starts or resumes: a round without questions
   * gives way to the next one that has some; an index past the end of its round (another pack was
   * made active meanwhile) comes back to the round's last question. False when nothing is left.
   */
  function settleOnQuestion() {
    const count = roundQuestions(currentRound).length;
    if (currentIndex < count) return true;
    if (count > 0) {
      currentIndex = count - 1;
      return true;
    }
    const next = nextPlayableRound(currentRound);
    if (next < 0) return false;
    currentRound = next;
    currentIndex = 0;
    return true;
  }

  function startQuiz() {
    if (!settleOnQuestion()) {
      showToast(NO_QUESTIONS_TEXT);
      return;
    }
    renderQuestion(true);
  }

  function showBreak() {
    stopTimer();
    pauseQuestionClip();
    if (el.breakTitle) el.breakTitle.textContent = `Round ${currentRound + 1} complete`;
    if (el.breakMessage) {
      el.breakMessage.textContent = isLastRound(currentRound)
        ? 'One last job: mark the final answers.'
        : 'Collect the answer sheets, then mark the round together.';
    }
    AppRouter.navigate('break');
  }

  function nextQuestion(isAuto = false) {
    if (currentIndex < roundQuestions(currentRound).length - 1) {
      currentIndex += 1;
      renderQuestion(isAuto === true);
      return;
    }
    showBreak();
  }

  function previousQuestion() {
    if (activeScreen !== 'question' || currentIndex <= 0) return;
    currentIndex -= 1;
    renderQuestion(false);
  }

  /** The first question of the next round that has questions, or the final screen. */
  function advanceFrom(position) {
    const next = nextPlayableRound(position + 1);
    if (next < 0) {
      AppRouter.navigate('final');
      return;
    }
    currentRound = next;
    currentIndex = 0;
    renderQuestion(true);
  }

  function continueQuiz() {
    if (answerMode === 'review') {
      AppRouter.navigate('final');
      return;
    }
    if (hasTeams()) {
      pendingScoreRound = currentRound;
      showScoreEntry(currentRound);
      return;
    }
    advanceFrom(currentRound);
  }

  /** After the scores of `pendingScoreRound` were saved or skipped. */
  function advanceAfterScoring() {
    advanceFrom(pendingScoreRound);
  }

  function stopRunning({ dropClip }) {
    stopTimer();
    stopSplashCountdown();
    if (dropClip) clearQuestionClip();
    else pauseQuestionClip();
    PresenterPictures.clear();
  }

  function playAgain() {
    stopRunning({ dropClip: false });
    resetPosition();
    clearRoundScores();
    AppRouter.navigate('setup');
    updateThemeInBackground();
  }

  /** Home: the run is reset only once the router has really shown Home. Answers whether it did. */
  async function returnToStart() {
    const shown = await AppRouter.navigateAndWait('home');
    if (!shown) return false;
    stopRunning({ dropClip: true });
    if (previewOn() && typeof endPreviewForReturnToStart === 'function') endPreviewForReturnToStart();
    resetPosition();
    clearRoundScores();
    updateThemeInBackground();
    return true;
  }

  function toggleFullscreen() {
    isCustomFullscreen = !isCustomFullscreen;
    document.body.classList.toggle(FULLSCREEN_CLASS, isCustomFullscreen);
    if (el.fullscreenButton) el.fullscreenButton.textContent = isCustomFullscreen ? FULLSCREEN_ON_LABEL : FULLSCREEN_OFF_LABEL;
  }

  function onNavigated(event) {
    activeScreen = text(event.detail);
    if (activeScreen !== 'final') return;
    const withTeams = hasTeams();
    if (el.leaderboardPanel) el.leaderboardPanel.hidden = !withTeams;
    if (el.scoringGuidePanel) el.scoringGuidePanel.hidden = withTeams;
    if (withTeams) buildLeaderboard();
    else buildFallbackScoringGuide();
  }

  function goHome() {
    returnToStart().catch((err) => console.error('Returning home failed:', err));
  }

  const clicks = [
    ['backToSetupBtn', () => AppRouter.navigate('setup')],
    ['startQuizBtn', () => startQuiz()],
    ['prevQuestionBtn', () => previousQuestion()],
    ['nextQuestionBtn', () => nextQuestion(true)],
    ['showAnswersBtn', () => showAnswers()],
    ['playAgainBtn', () => playAgain()],
    ['finalHomeBtn', goHome],
    ['restartQuizBtn', goHome],
  ];

  return {
    renderQuestion,
    renderQuestionContent,
    nextQuestion,
    previousQuestion,
    startQuiz,
    continueQuiz,
    advanceAfterScoring,
    playAgain,
    returnToStart,
    toggleFullscreen,
    isLastRound,
    bind() {
      for (const [id, handler] of clicks) if (el[id]) el[id].addEventListener('click', handler);
      window.addEventListener('app-navigated', onNavigated);
    },
    unbind() {
      for (const [id, handler] of clicks) if (el[id]) el[id].removeEventListener('click', handler);
      window.removeEventListener('app-navigated', onNavigated);
    },
  };
})();

var renderQuestion = PresenterFlow.renderQuestion;
var renderQuestionContent = PresenterFlow.renderQuestionContent;
var nextQuestion = PresenterFlow.nextQuestion;
var previousQuestion = PresenterFlow.previousQuestion;
var startQuiz = PresenterFlow.startQuiz;
var continueQuiz = PresenterFlow.continueQuiz;
var advanceAfterScoring = PresenterFlow.advanceAfterScoring;
var playAgain = PresenterFlow.playAgain;
var returnToStart = PresenterFlow.returnToStart;
var toggleFullscreen = PresenterFlow.toggleFullscreen;
