// The score entry screen: after each round's answers, every team's number of correct answers,
// checked against the round's size, kept in memory for the run and read by the final screen.
//
// Scores are kept per team name in a Map, so any name (even "__proto__") keeps its own list.
// Nothing is recorded while the studio previews a question (isPreviewMode): a preview's scores
// must never count in a real run.
//
// Page-wide names: roundScores, showScoreEntry, saveAndContinue, skipScoring, saveScores,
// clearRoundScores, PresenterScores (bind, unbind).

/* global el, AppRouter, Scoring, roundQuestions, teams, pendingScoreRound, activeScreen, isPreviewMode, showToast,
   advanceAfterScoring */

var roundScores = new Map();

var PresenterScores = (function () {
  const INVALID_CLASS = 'is-invalid';

  // The rows on screen, each with the team name it was drawn for (never read back from the page).
  let fields = [];

  function previewOn() {
    return typeof isPreviewMode !== 'undefined' && isPreviewMode === true;
  }

  function currentTeams() {
    return typeof teams !== 'undefined' && Array.isArray(teams) ? teams : [];
  }

  function roundSize(round) {
    return roundQuestions(round).length;
  }

  function storedScore(name, round) {
    const list = roundScores.get(name);
    return Array.isArray(list) && Number.isInteger(list[round]) ? list[round] : null;
  }

  function scoreRow(name, round, max) {
    const row = document.createElement('div');
    row.className = 'score-row';
    const label = document.createElement('span');
    label.className = 'score-team-name';
    label.textContent = name;
    const input = document.createElement('input');
    input.type = 'number';
    input.className = 'score-input';
    input.min = '0';
    input.max = String(max);
    input.step = '1';
    input.inputMode = 'numeric';
    input.setAttribute('aria-label', `Score for ${name}`);
    const stored = storedScore(name, round);
    input.value = stored === null ? '' : String(stored);
    input.addEventListener('input', () => input.classList.remove(INVALID_CLASS));
    const limit = document.createElement('span');
    limit.className = 'score-max';
    limit.textContent = `/ ${max}`;
    row.append(label, input, limit);
    return { name, input, row };
  }

  function showScoreEntry(roundIndex) {
    const max = roundSize(roundIndex);
    const n = roundIndex + 1;
    if (el.scoreEntryRoundLabel) el.scoreEntryRoundLabel.textContent = `Round ${n} Scores`;
    if (el.scoreEntrySubtitle) {
      el.scoreEntrySubtitle.textContent = `Enter each team's correct answers for Round ${n} (max: ${max})`;
    }
    fields = currentTeams().map((name) => scoreRow(name, roundIndex, max));
    if (el.scoreEntryList) el.scoreEntryList.replaceChildren(...fields.map((field) => field.row));
    AppRouter.navigate('scoreEntry');
    // Only a shown field can take the focus, so after the screen is up.
    if (fields.length > 0) fields[0].input.focus();
  }

  /** Stores each team's score for the round; a preview records nothing. */
  function saveScores(scores, round) {
    if (previewOn()) return;
    for (const [name, score] of scores) {
      const list = Array.isArray(roundScores.get(name)) ? roundScores.get(name).slice() : [];
      list[round] = score;
      roundScores.set(name, list);
    }
  }

  // A second click of a double click (or a key repeat) finds the screen gone and does nothing.
  function entryShown() {
    return activeScreen === 'scoreEntry';
  }

  function saveAndContinue() {
    if (!entryShown()) return;
    const round = pendingScoreRound;
    const max = roundSize(round);
    const scores = new Map();
    let invalid = 0;
    for (const { name, input } of fields) {
      const score = Scoring.parseScore(input.value, max);
      input.classList.toggle(INVALID_CLASS, score === null);
      if (score === null) invalid += 1;
      else scores.set(name, score);
    }
    if (invalid > 0) {
      showToast(`Scores must be between 0 and ${max} (questions in this round)`);
      return;
    }
    saveScores(scores, round);
    advanceAfterScoring();
  }

  function skipScoring() {
    if (!entryShown()) return;
    advanceAfterScoring();
  }

  function clearRoundScores() {
    roundScores = new Map();
  }

  const clicks = [
    ['saveScoresBtn', saveAndContinue],
    ['skipScoringBtn', skipScoring],
  ];

  return {
    showScoreEntry,
    saveAndContinue,
    skipScoring,
    saveScores,
    clearRoundScores,
    bind() {
      for (const [id, handler] of clicks) if (el[id]) el[id].addEventListener('click', handler);
    },
    unbind() {
      for (const [id, handler] of clicks) if (el[id]) el[id].removeEventListener('click', handler);
    },
  };
})();

var showScoreEntry = PresenterScores.showScoreEntry;
var saveAndContinue = PresenterScores.saveAndContinue;
var skipScoring = PresenterScores.skipScoring;
var saveScores = PresenterScores.saveScores;
var clearRoundScores = PresenterScores.clearRoundScores;
