// Stand-ins for the presenter parts still to come, so the flow runs end to end without them:
// the Get Ready countdown, the question timer and the media (to be replaced by the timer and
// media modules). Each stand-in does the least that keeps the flow moving: no countdown, no
// timer, no media.
//
// The flow and the keys call exactly these names; a module that replaces one defines it again
// with the same name and this file loses that entry.

/* global renderQuestionContent, el */

// ---- Countdown, timer and media -------------------------------------------------------------

/** The Get Ready countdown before the current question; without it the question shows at once. */
function triggerQuestionFlow() {
  renderQuestionContent();
}

function toggleSplashPause() {}
function skipSplash() {}
function stopSplashCountdown() {}

/** Starts the question timer or the audio wait once a question is shown. */
function startQuestionTiming() {}
function stopTimer() {}
function toggleTimer() {}

/** Draws the category badge of a question. */
function renderCategoryBadge() {
  if (el.questionCategory) el.questionCategory.hidden = true;
}

/** Prepares the picture area and the audio block of a question. */
function renderMedia() {
  if (el.questionMedia) el.questionMedia.hidden = true;
}

function pauseQuestionClip() {
  if (el.audioPlayer && !el.audioPlayer.paused) el.audioPlayer.pause();
}

/** Pauses the clip and lets go of its source. */
function clearQuestionClip() {
  pauseQuestionClip();
  if (el.audioPlayer) {
    el.audioPlayer.removeAttribute('src');
    el.audioPlayer.load();
  }
}
