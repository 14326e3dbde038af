// The active pack: which pack the presenter runs (remembered across runs under one stored key),
// its questions and display name, the round positions every presenter screen and the answer
// sheets see it through, and the setup panel, welcome text and review chooser drawn from it.
//
// Page-wide names: questions, currentQuizName, roundQuestions, totalRounds, nextPlayableRound,
// loadQuizPackById, loadActivePack, updateQuizMetadataUI.
//
// Round position r holds the questions whose round, read as a number, is r + 1. Only whole
// round numbers from 1 to MAX_ROUND_NUMBER make positions: a question numbered 2.5, 0, "abc" or a
// billion would otherwise make positions that can never hold a question, or a preview with a
// billion cells.

/* global el, quizStorage, currentRound, showToast, getCoverArtUrl, updateTheme, reviewAnswers */

// Declared here so the bare names are these values and never the elements of the same ids.
var questions = [];
var currentQuizName = '';

var ActivePack = (function () {
  const STORED_KEY = 'ruzidiVozez.activePackId';
  const FALLBACK_ID = 'default';
  const FALLBACK_NAME = 'Quiz';
  const MAX_ROUND_NUMBER = 1000;
  const NOT_FOUND_TEXT = 'Quiz pack not found.';
  const THEME_AUTO = 'auto';

  // Only the newest load may change the active pack, whichever read finishes first.
  let loadRequest = 0;
  // Choices still reading: the start-up's load never overrides one (an import at start-up).
  let choicesReading = 0;

  function elementOf(id) {
    return typeof el !== 'undefined' && el ? el[id] || null : null;
  }

  function setText(id, text) {
    const node = elementOf(id);
    if (node) node.textContent = text;
  }

  function text(value) {
    return value === undefined || value === null ? '' : String(value);
  }

  function plural(count, word) {
    return `${count} ${word}${count === 1 ? '' : 's'}`;
  }

  /** The question's round read as a number; NaN for a question that is no object. */
  function roundNumberOf(question) {
    return question && typeof question === 'object' ? Number(question.round) : NaN;
  }

  function isWholeRound(number) {
    return Number.isInteger(number) && number >= 1 && number <= MAX_ROUND_NUMBER;
  }

  function activeQuestions() {
    return Array.isArray(questions) ? questions : [];
  }

  function currentPosition() {
    return typeof currentRound === 'number' ? currentRound : 0;
  }

  function roundQuestions(r = currentPosition()) {
    return activeQuestions().filter((q) => roundNumberOf(q) === r + 1);
  }

  function totalRounds() {
    let highest = 0;
    for (const q of activeQuestions()) {
      const number = roundNumberOf(q);
      if (isWholeRound(number) && number > highest) highest = number;
    }
    return highest;
  }

  /** The first round position at or after `from` that holds a question, or -1. */
  function nextPlayableRound(from) {
    let best = -1;
    for (const q of activeQuestions()) {
      const position = roundNumberOf(q) - 1;
      if (isWholeRound(position + 1) && position >= from && (best < 0 || position < best)) best = position;
    }
    return best;
  }

  // ---- Stored id ----------------------------------------------------------------------------

  function readStoredId() {
    try {
      return localStorage.getItem(STORED_KEY) || '';
    } catch (_) {
      return '';
    }
  }

  function writeStoredId(id) {
    try {
      localStorage.setItem(STORED_KEY, id);
    } catch (_) {
      // a store that cannot be written only loses the choice for the next run
    }
  }

  function makeActive(pack) {
    questions = Array.isArray(pack.questions) ? pack.questions : [];
    currentQuizName = text(pack.name) || FALLBACK_NAME;
  }

  // ---- Setup panel --------------------------------------------------------------------------

  function fillSetupPanel(pack, id) {
    setText('currentQuizName', currentQuizName);
    setText('setupQuizTitle', currentQuizName);
    setText('setupQuizDescription', text(pack.description));
    setText('setupCategoryBadge', `🌐 ${text(pack.category) || 'General'}`);
    setText('setupDifficultyBadge', `📶 ${text(pack.difficulty) || 'Medium'}`);
    setText('setupAudienceBadge', `👥 ${text(pack.audience) || 'General'}`);
    setText('setupQuestionCountBadge', `❓ ${activeQuestions().length} Qs`);
    showCover(pack, id);
    const rounds = Math.max(1, totalRounds());
    setText('setupSourceLine',
      `${currentQuizName} loaded — ${plural(activeQuestions().length, 'question')} across ${plural(rounds, 'round')}`);
  }

  function showCover(pack, id) {
    const image = elementOf('setupCoverImage');
    const placeholder = elementOf('setupCoverPlaceholder');
    let url = null;
    try {
      url = typeof getCoverArtUrl === 'function' ? getCoverArtUrl({ ...pack, id }) : null;
    } catch (err) {
      console.error('Could not work out the cover picture:', err);
    }
    if (image) {
      if (url) image.setAttribute('src', url);
      else image.removeAttribute('src');
      image.setAttribute('alt', currentQuizName);
      image.hidden = !url;
    }
    if (placeholder) placeholder.hidden = !!url;
  }

  // ---- Views derived from the questions -----------------------------------------------------

  function previewCells() {
    const cells = [];
    for (let r = 0; r < totalRounds(); r++) {
      const cell = document.createElement('div');
      cell.className = 'round-preview-cell';
      const count = document.createElement('strong');
      count.textContent = String(roundQuestions(r).length);
      const label = document.createElement('span');
      label.textContent = `Round ${r + 1}`;
      cell.append(count, label);
      cells.push(cell);
    }
    return cells;
  }

  function reviewButtons() {
    const buttons = [];
    for (let r = 0; r < totalRounds(); r++) {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'button secondary review-round-btn';
      button.dataset.round = String(r);
      button.textContent = `Round ${r + 1} Answers`;
      button.addEventListener('click', () => {
        if (typeof reviewAnswers === 'function') reviewAnswers(r);
      });
      buttons.push(button);
    }
    return buttons;
  }

  function updateQuizMetadataUI() {
    const total = activeQuestions().length;
    const rounds = totalRounds();
    for (const id of ['setupRoundPreview', 'welcomeRoundPreview']) {
      const box = elementOf(id);
      if (box) box.replaceChildren(...previewCells());
    }
    setText('welcomeDescription', `Grab your answer sheets and form your teams! Get ready for ${plural(total, 'question')} `
      + `across ${plural(rounds, 'round')}. Answers will stay hidden until the end of each round.`);
    const chooser = elementOf('reviewRoundChooser');
    if (chooser) chooser.replaceChildren(...reviewButtons());
  }

  // ---- Loaders ------------------------------------------------------------------------------

  async function loadQuizPackById(packId) {
    const id = text(packId);
    if (!id) return;
    const request = ++loadRequest;
    let pack;
    choicesReading += 1;
    try {
      pack = await quizStorage.getQuiz(id);
    } catch (err) {
      if (request !== loadRequest) return;
      throw err;
    } finally {
      choicesReading -= 1;
    }
    if (request !== loadRequest) return;
    if (!pack) {
      // Saying nothing would leave the previous pack on the setup screen as if it were this one.
      if (typeof showToast === 'function') showToast(NOT_FOUND_TEXT);
      return;
    }
    writeStoredId(id);
    makeActive(pack);
    fillSetupPanel(pack, id);
    const themeSelect = elementOf('themeSelect');
    if (themeSelect) themeSelect.value = THEME_AUTO;
    if (typeof updateTheme === 'function') await updateTheme();
    if (request !== loadRequest) return;
    updateQuizMetadataUI();
  }

  async function loadActivePack() {
    // A choice already reading is newer than the remembered id: it decides.
    if (choicesReading > 0) return;
    const request = ++loadRequest;
    const stored = readStoredId() || FALLBACK_ID;
    let pack = await quizStorage.getQuiz(stored);
    // The stored id stays as it is when its pack was deleted: choosing a pack replaces it.
    if (!pack && stored !== FALLBACK_ID) pack = await quizStorage.getQuiz(FALLBACK_ID);
    // A pack chosen while this read ran is the newer choice.
    if (request !== loadRequest) return;
    makeActive(pack || {});
    updateQuizMetadataUI();
  }

  return {
    roundQuestions,
    totalRounds,
    nextPlayableRound,
    loadQuizPackById,
    loadActivePack,
    updateQuizMetadataUI,
  };
})();

var roundQuestions = ActivePack.roundQuestions;
var totalRounds = ActivePack.totalRounds;
var nextPlayableRound = ActivePack.nextPlayableRound;
var loadQuizPackById = ActivePack.loadQuizPackById;
var loadActivePack = ActivePack.loadActivePack;
var updateQuizMetadataUI = ActivePack.updateQuizMetadataUI;
