// The Get Ready countdown of the timed mode: the splash screen before a question counts the Get
// Ready length down once a second with a tick per number, then shows the question. A click on the
// splash screen or P pauses and resumes it; Right or Space skips it. At most one countdown runs:
// each start stops the one before, and Play Again and Home stop it.
//
// Page-wide names: triggerQuestionFlow, toggleSplashPause, skipSplash, stopSplashCountdown,
// PresenterCountdown (bind, unbind, isRunning).

/* global el, AppRouter, SetupScreen, roundQuestions, currentRound, currentIndex, renderQuestionContent, stopTimer,
   pauseQuestionClip, showToast, playTone, PRESENTER_TONES */

var PresenterCountdown = (function () {
  const STEP_MS = 1000;
  const NO_QUESTIONS_TEXT = 'This round has no questions.';
  const PAUSED_CLASS = 'is-paused';
  const PULSE_CLASS = 'is-pulsing';

  let ticker = null;
  let count = 0;
  let paused = false;

  function tone(name) {
    playTone(...PRESENTER_TONES[name]);
  }

  function showPaused() {
    if (el.splashCount) el.splashCount.classList.toggle(PAUSED_CLASS, paused);
  }

  /** Shows the number and starts its pulse again from the beginning. */
  function showCount() {
    const number = el.splashCount;
    if (!number) return;
    number.textContent = String(count);
    number.classList.remove(PULSE_CLASS);
    void number.offsetWidth;
    number.classList.add(PULSE_CLASS);
  }

  function stopSplashCountdown() {
    clearInterval(ticker);
    ticker = null;
    paused = false;
    showPaused();
  }

  function onStep() {
    if (paused) return;
    count -= 1;
    if (count > 0) {
      showCount();
      tone('countdownTick');
      return;
    }
    stopSplashCountdown();
    tone('countdownEnd');
    renderQuestionContent();
  }

  /** The Get Ready countdown before the current question. */
  function triggerQuestionFlow() {
    stopTimer();
    stopSplashCountdown();
    // The last question's clip would otherwise play on over the countdown.
    pauseQuestionClip();
    const question = roundQuestions(currentRound)[currentIndex];
    if (!question || typeof question !== 'object') {
      showToast(NO_QUESTIONS_TEXT);
      return;
    }
    if (el.splashRoundLabel) el.splashRoundLabel.textContent = `Round ${currentRound + 1}`;
    if (el.splashQuestionTitle) el.splashQuestionTitle.textContent = `Question ${currentIndex + 1}`;
    count = SetupScreen.splashSeconds();
    showCount();
    AppRouter.navigate('splash');
    tone('countdownTick');
    ticker = setInterval(onStep, STEP_MS);
  }

  /** Pauses or resumes a running countdown; its rhythm goes on underneath. */
  function toggleSplashPause() {
    if (ticker === null) return;
    paused = !paused;
    showPaused();
  }

  /** Shows the question at once. */
  function skipSplash() {
    if (ticker === null) return;
    stopSplashCountdown();
    tone('countdownSkip');
    renderQuestionContent();
  }

  function onSplashClick() {
    toggleSplashPause();
  }

  return {
    triggerQuestionFlow,
    toggleSplashPause,
    skipSplash,
    stopSplashCountdown,
    isRunning: () => ticker !== null,
    bind() {
      if (el.splashScreen) el.splashScreen.addEventListener('click', onSplashClick);
    },
    unbind() {
      if (el.splashScreen) el.splashScreen.removeEventListener('click', onSplashClick);
    },
  };
})();

var triggerQuestionFlow = PresenterCountdown.triggerQuestionFlow;
var toggleSplashPause = PresenterCountdown.toggleSplashPause;
var skipSplash = PresenterCountdown.skipSplash;
var stopSplashCountdown = PresenterCountdown.stopSplashCountdown;
