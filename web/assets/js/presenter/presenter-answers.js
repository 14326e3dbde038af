// The answers screen: after a round, its questions with their answers blurred, uncovered one at a
// time (each with a short tone) or all at once; Continue shows only once every answer is
// uncovered. From the final screen the same screen reviews any round with every answer shown and
// a chooser of rounds. Where Continue leads is the flow's decision (continueQuiz).
//
// A round with nothing to uncover offers Continue at once, so the run can never stop here.
//
// Page-wide names: showAnswers, renderAnswers, revealAnswerElement, revealNextAnswer,
// revealAllAnswers, syncAnswerButtons, reviewAnswers, PresenterAnswers (bind, unbind).

/* global el, AppRouter, Scoring, PresenterFlow, roundQuestions, nextPlayableRound, currentRound, answerMode, teams,
   continueQuiz, playTone */

var PresenterAnswers = (function () {
  const REVEAL_NEXT_LABEL = 'Reveal Next Answer (Space) →';
  const ENTER_SCORES_LABEL = '📝 Enter Scores →';
  const SCORING_GUIDE_LABEL = 'See scoring guide →';
  const RETURN_LABEL = 'Return to scores';
  const REVEAL_HINT = 'Reveal';
  const HIDDEN_CLASS = 'is-hidden';
  const LATEST_CLASS = 'just-revealed';
  const SELECTED_CLASS = 'selected';
  // More rows than this and the buttons also stand above the list.
  const TOP_ROW_AFTER = 4;
  const REVEAL_TONE = { frequency: 800, duration: 0.1, volume: 0.05 };

  function text(value) {
    return value === undefined || value === null ? '' : String(value);
  }

  function hasTeams() {
    return typeof teams !== 'undefined' && Array.isArray(teams) && teams.length > 0;
  }

  function rows() {
    return el.answersList ? Array.from(el.answersList.querySelectorAll('.answer-row')) : [];
  }

  function valueOf(row) {
    return row.querySelector('.answer-value');
  }

  function isHidden(value) {
    return !!value && value.classList.contains(HIDDEN_CLASS);
  }

  function hiddenRows() {
    return rows().filter((row) => isHidden(valueOf(row)));
  }

  // A tone that cannot play (no sound, no tone module) never stands in the way of an answer.
  function playRevealTone() {
    if (typeof playTone !== 'function') return;
    try {
      const played = playTone(REVEAL_TONE.frequency, REVEAL_TONE.duration, REVEAL_TONE.volume);
      if (played && typeof played.catch === 'function') played.catch(() => {});
    } catch (_) {
      // silent, as a page without sound output is
    }
  }

  function show(button, shown) {
    if (button) button.hidden = !shown;
  }

  // ---- The list ------------------------------------------------------------------------------

  function answerRow(question, position) {
    const row = document.createElement('div');
    row.className = 'answer-row';
    row.dataset.index = String(position);
    const number = document.createElement('span');
    number.className = 'answer-number';
    number.textContent = String(position + 1).padStart(2, '0');
    const body = document.createElement('div');
    body.className = 'answer-body';
    const asked = document.createElement('p');
    asked.className = 'answer-question';
    asked.textContent = text(question && question.question);
    const line = document.createElement('p');
    line.className = 'answer-value-line';
    const value = document.createElement('span');
    value.className = `answer-value ${HIDDEN_CLASS}`;
    value.textContent = Scoring.answerText(question);
    const hint = document.createElement('span');
    hint.className = 'answer-reveal-hint';
    hint.textContent = REVEAL_HINT;
    line.append(value, hint);
    body.append(asked, line);
    row.append(number, body);

    value.addEventListener('click', (event) => {
      if (!isHidden(value)) return;
      event.stopPropagation();
      revealAnswerElement(value, row);
    });
    row.addEventListener('click', () => {
      if (isHidden(value)) revealAnswerElement(value, row);
    });
    return row;
  }

  function markChooser(round) {
    if (!el.reviewRoundChooser) return;
    for (const button of el.reviewRoundChooser.querySelectorAll('.review-round-btn')) {
      const selected = button.dataset.round === String(round);
      button.classList.toggle(SELECTED_CLASS, selected);
      button.setAttribute('aria-pressed', selected ? 'true' : 'false');
    }
  }

  function renderAnswers(round) {
    if (el.answersRoundLabel) el.answersRoundLabel.textContent = `Round ${round + 1}`;
    if (el.answersList) el.answersList.replaceChildren(...roundQuestions(round).map(answerRow));
    markChooser(round);
  }

  // ---- Uncovering ----------------------------------------------------------------------------

  /** Continue replaces Reveal Next once nothing is left to uncover. */
  function settleButtons() {
    const done = hiddenRows().length === 0;
    show(el.revealNextBtn, !done);
    show(el.continueBtn, done);
    syncAnswerButtons();
  }

  function uncover(value) {
    value.classList.remove(HIDDEN_CLASS);
    const hint = value.parentElement && value.parentElement.querySelector('.answer-reveal-hint');
    if (hint) hint.hidden = true;
  }

  function revealAnswerElement(value, row) {
    if (!isHidden(value)) return;
    uncover(value);
    playRevealTone();
    for (const each of rows()) each.classList.toggle(LATEST_CLASS, each === row);
    settleButtons();
  }

  function revealNextAnswer() {
    const row = hiddenRows()[0];
    if (row) revealAnswerElement(valueOf(row), row);
  }

  function revealAllAnswers() {
    for (const row of hiddenRows()) uncover(valueOf(row));
    settleButtons();
  }

  /** The top row mirrors the bottom one, and only over a list of more than four rows. */
  function syncAnswerButtons() {
    const many = rows().length > TOP_ROW_AFTER;
    const pairs = [[el.revealNextTopBtn, el.revealNextBtn], [el.continueTopBtn, el.continueBtn]];
    for (const [top, bottom] of pairs) {
      if (!top || !bottom) continue;
      top.hidden = !many || bottom.hidden;
      top.textContent = bottom.textContent;
    }
    show(el.revealAllTopBtn, many);
    show(el.revealAllBtn, true);
  }

  // ---- Entering the screen -------------------------------------------------------------------

  function continueLabel() {
    if (hasTeams()) return ENTER_SCORES_LABEL;
    if (PresenterFlow.isLastRound(currentRound)) return SCORING_GUIDE_LABEL;
    return `Continue to Round ${nextPlayableRound(currentRound + 1) + 1} →`;
  }

  function showAnswers() {
    answerMode = 'round';
    show(el.reviewRoundChooser, false);
    renderAnswers(currentRound);
    if (el.revealNextBtn) el.revealNextBtn.textContent = REVEAL_NEXT_LABEL;
    if (el.continueBtn) el.continueBtn.textContent = continueLabel();
    settleButtons();
    AppRouter.navigate('answers');
  }

  function reviewAnswers(round = 0) {
    const position = Number.isInteger(round) && round >= 0 ? round : 0;
    answerMode = 'review';
    show(el.reviewRoundChooser, true);
    renderAnswers(position);
    revealAllAnswers();
    if (el.continueBtn) el.continueBtn.textContent = RETURN_LABEL;
    show(el.continueBtn, true);
    syncAnswerButtons();
    AppRouter.navigate('answers');
  }

  /** The final screen's review starts on the first round that holds questions. */
  function reviewFromFinal() {
    const first = roundQuestions(0).length > 0 ? 0 : nextPlayableRound(0);
    reviewAnswers(first < 0 ? 0 : first);
  }

  // Continue is shown only when every answer is out; a click on it otherwise changes nothing.
  function onContinue() {
    if (answerMode !== 'review' && hiddenRows().length > 0) return;
    continueQuiz();
  }

  const clicks = [
    ['revealNextBtn', revealNextAnswer],
    ['revealNextTopBtn', revealNextAnswer],
    ['revealAllBtn', revealAllAnswers],
    ['revealAllTopBtn', revealAllAnswers],
    ['continueBtn', onContinue],
    ['continueTopBtn', onContinue],
    ['reviewAnswersBtn', reviewFromFinal],
    ['scoringGuideReviewBtn', reviewFromFinal],
  ];

  return {
    showAnswers,
    renderAnswers,
    revealAnswerElement,
    revealNextAnswer,
    revealAllAnswers,
    syncAnswerButtons,
    reviewAnswers,
    bind() {
      for (const [id, handler] of clicks) if (el[id]) el[id].addEventListener('click', handler);
    },
    unbind() {
      for (const [id, handler] of clicks) if (el[id]) el[id].removeEventListener('click', handler);
    },
  };
})();

var showAnswers = PresenterAnswers.showAnswers;
var renderAnswers = PresenterAnswers.renderAnswers;
var revealAnswerElement = PresenterAnswers.revealAnswerElement;
var revealNextAnswer = PresenterAnswers.revealNextAnswer;
var revealAllAnswers = PresenterAnswers.revealAllAnswers;
var syncAnswerButtons = PresenterAnswers.syncAnswerButtons;
var reviewAnswers = PresenterAnswers.reviewAnswers;
