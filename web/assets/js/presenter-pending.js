// Stand-ins for the presenter parts still to come, so the flow runs end to end without them:
// the Get Ready countdown, the question timer and the media (to be replaced by the timer and
// media modules), and the answers screen, the scores and the final panels (to be replaced by the
// reveal and scores modules). Each stand-in does the least that keeps the flow moving: no
// countdown, no timer, no media, answers shown as a plain list, scoring skipped.
//
// The flow and the keys call exactly these names; a module that replaces one defines it again
// with the same name and this file loses that entry.

/* global renderQuestionContent, roundQuestions, currentRound, answerMode, continueQuiz, advanceAfterScoring,
   AppRouter, el */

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

// ---- Answers, scores and results ------------------------------------------------------------

function pendingAnswersList(round) {
  if (el.answersRoundLabel) el.answersRoundLabel.textContent = `Round ${round + 1}`;
  if (!el.answersList) return;
  el.answersList.replaceChildren(...roundQuestions(round).map((q) => {
    const row = document.createElement('div');
    row.className = 'answer-row';
    row.textContent = `${q.question} — ${q.answer}`;
    return row;
  }));
}

function pendingShowContinueOnly() {
  for (const id of ['revealNextTopBtn', 'continueTopBtn', 'revealAllTopBtn', 'revealNextBtn', 'revealAllBtn']) {
    if (el[id]) el[id].hidden = true;
  }
  if (el.continueBtn) el.continueBtn.hidden = false;
}

function showAnswers() {
  answerMode = 'round';
  if (el.reviewRoundChooser) el.reviewRoundChooser.hidden = true;
  pendingAnswersList(currentRound);
  pendingShowContinueOnly();
  AppRouter.navigate('answers');
}

function reviewAnswers(round = 0) {
  answerMode = 'review';
  if (el.reviewRoundChooser) el.reviewRoundChooser.hidden = false;
  pendingAnswersList(round);
  pendingShowContinueOnly();
  AppRouter.navigate('answers');
}

function revealNextAnswer() {}

function showScoreEntry(round) {
  if (el.scoreEntryRoundLabel) el.scoreEntryRoundLabel.textContent = `Round ${round + 1} Scores`;
  AppRouter.navigate('scoreEntry');
}

function clearRoundScores() {}
function buildLeaderboard() {}
function buildFallbackScoringGuide() {}

// The buttons of the stand-in screens; the modules that replace them bind their own.
var PendingPresenterParts = (function () {
  const bindings = [
    ['continueBtn', () => continueQuiz()],
    ['saveScoresBtn', () => advanceAfterScoring()],
    ['skipScoringBtn', () => advanceAfterScoring()],
    ['reviewAnswersBtn', () => reviewAnswers(0)],
    ['scoringGuideReviewBtn', () => reviewAnswers(0)],
  ];
  return {
    bind() {
      for (const [id, handler] of bindings) if (el[id]) el[id].addEventListener('click', handler);
    },
    unbind() {
      for (const [id, handler] of bindings) if (el[id]) el[id].removeEventListener('click', handler);
    },
  };
})();
