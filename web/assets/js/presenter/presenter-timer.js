// The question timer of the timed mode and the audio wait before an audio question's timer.
//
// The timer counts the Seconds per Question down once a second on its ring, ticks at 3, 2 and 1
// seconds left and moves the quiz on at 0 (nextQuestion with the countdown). An audio question
// with a clip first counts "Wait 3" to "Wait 1", plays the clip and starts the timer when the
// clip ends, or at once when the clip cannot load or play. The timer and the wait each have at
// most one ticker, and every start stops what ran before; pause and "+10s" act only on a running
// timer, never on the wait.
//
// Page-wide names: timerSeconds, timeLeft, timerPaused, startTimer, stopTimer, toggleTimer,
// addTimerSeconds, updateTimerUI, startQuestionTiming, PresenterTimer (bind, unbind).

/* global el, SetupScreen, nextQuestion, playTone, PRESENTER_TONES, PresenterMedia */

var timerSeconds = 0;
var timeLeft = 0;
var timerPaused = false;

var PresenterTimer = (function () {
  const STEP_MS = 1000;
  const RING_LENGTH = 282.74;
  const WARNING_AT = 5;
  const TICK_AT = [3, 2, 1];
  const WAIT_SECONDS = 3;
  const PULSE_MS = 150;
  const WAIT_SYMBOL = '🔊';
  const PAUSED_LABEL = '▶';
  const RUNNING_LABEL = '⏸';
  const WAITING_CLASS = 'is-waiting';
  const WARNING_CLASS = 'is-warning';
  const PULSE_CLASS = 'is-pulsing';

  let timerTicker = null;
  let waitTicker = null;
  // The audio wait under way: its finish runs once, and only while it is still this wait.
  let currentWait = null;
  let pulseTimeout = null;

  function isTimerMode() {
    return SetupScreen.progressionMode() === 'timer';
  }

  function tone(name) {
    playTone(...PRESENTER_TONES[name]);
  }

  function setCluster({ shown, waiting }) {
    const cluster = el.timerCluster;
    if (!cluster) return;
    cluster.hidden = !shown;
    cluster.classList.toggle(WAITING_CLASS, waiting);
  }

  function showWaitMessage(count) {
    const box = el.waitMessage;
    if (!box) return;
    box.textContent = `Wait ${count}`;
    box.hidden = false;
  }

  function hideWaitMessage() {
    if (el.waitMessage) el.waitMessage.hidden = true;
  }

  function setRingOffset(offset) {
    if (el.timerRingProgress) el.timerRingProgress.style.strokeDashoffset = String(offset);
  }

  function pulseNumber() {
    const number = el.timerText;
    if (!number) return;
    clearTimeout(pulseTimeout);
    number.classList.add(PULSE_CLASS);
    pulseTimeout = setTimeout(() => {
      pulseTimeout = null;
      number.classList.remove(PULSE_CLASS);
    }, PULSE_MS);
  }

  function updateTimerUI() {
    const number = el.timerText;
    if (number) {
      number.textContent = String(timeLeft);
      number.classList.toggle(WARNING_CLASS, timeLeft <= WARNING_AT);
    }
    const ratio = timerSeconds > 0 ? timeLeft / timerSeconds : 0;
    setRingOffset(RING_LENGTH * (1 - ratio));
    if (timeLeft <= WARNING_AT) pulseNumber();
  }

  function setPauseLabel() {
    if (el.timerPauseBtn) el.timerPauseBtn.textContent = timerPaused ? PAUSED_LABEL : RUNNING_LABEL;
  }

  /** Stops the timer and the audio wait and hides the cluster. */
  function stopTimer() {
    clearInterval(timerTicker);
    clearInterval(waitTicker);
    timerTicker = null;
    waitTicker = null;
    currentWait = null;
    PresenterMedia.clearClipHooks();
    hideWaitMessage();
    setCluster({ shown: false, waiting: false });
    if (el.timerText) el.timerText.classList.remove(PULSE_CLASS);
  }

  function onTimerStep() {
    if (timerPaused) return;
    timeLeft -= 1;
    updateTimerUI();
    if (TICK_AT.includes(timeLeft)) tone('timerTick');
    if (timeLeft <= 0) {
      stopTimer();
      nextQuestion(true);
    }
  }

  /** The question timer from its full length; in manual mode only hides the cluster. */
  function startTimer() {
    stopTimer();
    if (!isTimerMode()) return;
    timerSeconds = SetupScreen.timerSeconds();
    timeLeft = timerSeconds;
    timerPaused = false;
    setPauseLabel();
    setCluster({ shown: true, waiting: false });
    updateTimerUI();
    timerTicker = setInterval(onTimerStep, STEP_MS);
  }

  function toggleTimer() {
    if (timerTicker === null) return;
    timerPaused = !timerPaused;
    setPauseLabel();
  }

  function addTimerSeconds() {
    if (timerTicker === null) return;
    timeLeft += 10;
    if (timeLeft > timerSeconds) timerSeconds = timeLeft;
    updateTimerUI();
  }

  // ---- The audio wait -----------------------------------------------------------------------

  function startAudioWait() {
    stopTimer();
    const wait = { done: false };
    const finish = () => {
      if (wait.done || currentWait !== wait) return;
      wait.done = true;
      startTimer();
    };
    const clip = PresenterMedia.watchClip({ onEnded: finish, onFailed: finish });
    if (!clip) {
      startTimer();
      return;
    }
    currentWait = wait;
    setCluster({ shown: true, waiting: true });
    if (el.timerText) {
      el.timerText.textContent = WAIT_SYMBOL;
      el.timerText.classList.add(WARNING_CLASS);
    }
    setRingOffset(0);
    let count = WAIT_SECONDS;
    showWaitMessage(count);
    waitTicker = setInterval(() => {
      count -= 1;
      if (count > 0) {
        showWaitMessage(count);
        return;
      }
      clearInterval(waitTicker);
      waitTicker = null;
      hideWaitMessage();
      setCluster({ shown: true, waiting: false });
      clip.play();
    }, STEP_MS);
  }

  /** The last step of showing a question: the timer, or for a clip in the timed mode the wait. */
  function startQuestionTiming(question) {
    const isClip = question && typeof question === 'object' && question.type === 'music'
      && PresenterMedia.clipReference(question) !== '';
    if (isTimerMode() && isClip) startAudioWait();
    else startTimer();
  }

  const clicks = [['timerPauseBtn', toggleTimer], ['timerAddBtn', addTimerSeconds]];

  return {
    startTimer,
    stopTimer,
    toggleTimer,
    addTimerSeconds,
    updateTimerUI,
    startQuestionTiming,
    /** Whether a question timer exists (paused or not), and whether the audio wait counts. */
    state: () => ({ timer: timerTicker !== null, wait: waitTicker !== null, waiting: currentWait !== null }),
    bind() {
      for (const [id, handler] of clicks) if (el[id]) el[id].addEventListener('click', handler);
    },
    unbind() {
      for (const [id, handler] of clicks) if (el[id]) el[id].removeEventListener('click', handler);
    },
  };
})();

var startTimer = PresenterTimer.startTimer;
var stopTimer = PresenterTimer.stopTimer;
var toggleTimer = PresenterTimer.toggleTimer;
var addTimerSeconds = PresenterTimer.addTimerSeconds;
var updateTimerUI = PresenterTimer.updateTimerUI;
var startQuestionTiming = PresenterTimer.startQuestionTiming;
