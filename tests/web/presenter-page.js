'use strict';
// The real main page in Chromium with stored packs in the fake host's data folder, for the setup
// and presenter tests. Not a test file.

const { FakeHost } = require('./fake-host');
const { launchChromium, ORIGIN } = require('./chromium');

const MAIN_PAGE = `${ORIGIN}/noggintrix-trivia.html`;

function question(round, text, fields = {}) {
  return { round, type: 'text', category: '', question: text, answer: `answer ${text}`, media: '', options: {}, ...fields };
}

/** Writes quizzes/<id>/quiz.json and answers the registry entry. */
function writePack(host, id, fields = {}) {
  const quiz = {
    packVersion: '1.0.0', name: `Pack ${id}`, description: '', author: '', category: 'History', difficulty: 'Hard',
    audience: 'Adults', tags: [], coverImage: '', theme: 'noggintrix-classic', questions: [], ...fields,
  };
  const questions = Array.isArray(quiz.questions) ? quiz.questions : [];
  const record = { ...quiz, questionCount: questions.length, roundCount: 1 };
  host.writeText(`quizzes/${id}/quiz.json`, JSON.stringify(record, null, 2));
  const { questions: _omitted, ...entry } = record;
  return { id, ...entry, source: 'local' };
}

/**
 * Starts a browser on the main page with `packs` (id -> quiz fields) stored and `storage` in the
 * key-value store; `clock` installs Playwright's clock before the page loads.
 */
async function openPresenter(t, { packs = {}, storage = {}, clock = false } = {}) {
  const host = new FakeHost();
  t.after(() => host.cleanup());
  const registry = {};
  for (const [id, fields] of Object.entries(packs)) registry[id] = writePack(host, id, fields);
  if (Object.keys(registry).length > 0) host.writeText('library.json', JSON.stringify(registry));
  const chrome = await launchChromium(host, {
    initScripts: [{ content: `(${(entries) => {
      if (sessionStorage.getItem('seeded')) return;
      sessionStorage.setItem('seeded', '1');
      for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
    }})(${JSON.stringify({ 'ruzidiVozez.nativeMigrated': 'v1', ...storage })});` }],
  });
  t.after(() => chrome.close());
  const { page } = chrome;
  if (clock) await page.clock.install();
  await page.goto(MAIN_PAGE);
  await page.waitForFunction(() => typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home');
  return { host, page, pageErrors: chrome.pageErrors };
}

/** The way a card opens a pack: the setup screen, then the pack made active there. */
function openPack(page, id) {
  return page.evaluate(async (packId) => {
    AppRouter.navigate('setup');
    await loadQuizPackById(packId);
  }, id);
}

/** Where the presenter stands and what its question screen shows. */
function presenterState(page) {
  return page.evaluate(() => ({
    screen: activeScreen,
    round: currentRound,
    index: currentIndex,
    roundNumber: el.questionRoundNumber.textContent,
    counter: el.questionCounter.textContent,
    text: el.questionText.textContent,
    next: el.nextQuestionBtn.textContent,
    prevDisabled: el.prevQuestionBtn.disabled,
  }));
}

/** Replaces the stand-in countdown with one that records the position it was asked for. */
function recordCountdowns(page) {
  return page.evaluate(() => {
    window.__countdowns = [];
    window.triggerQuestionFlow = () => {
      window.__countdowns.push(`${currentRound + 1}.${currentIndex + 1}`);
      renderQuestionContent();
    };
  });
}

module.exports = { MAIN_PAGE, question, writePack, openPresenter, openPack, presenterState, recordCountdowns };
