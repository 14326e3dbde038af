// Stand-ins for the presenter parts still to come, so the flow runs end to end without them:
// the answers screen, the scores and the final panels (to be replaced by the reveal and scores
// modules). Each stand-in does the least that keeps the flow moving: answers shown as a plain
// list, scoring skipped.
//
// The flow and the keys call exactly these names; a module that replaces one defines it again
// with the same name and this file loses that entry.

/* global roundQuestions, currentRound, answerMode, continueQuiz, advanceAfterScoring,
   AppRouter, el */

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
