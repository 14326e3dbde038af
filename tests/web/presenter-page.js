'use strict';
// The real main page in Chromium with stored packs in the fake host's data folder, for the setup
// and presenter tests. Not a test file.

const { startBrowser, openMainPage } = require('./main-page');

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
  const env = await startBrowser();
  t.after(() => env.close());
  const registry = {};
  for (const [id, fields] of Object.entries(packs)) registry[id] = writePack(env.host, id, fields);
  if (Object.keys(registry).length > 0) env.host.writeText('library.json', JSON.stringify(registry));
  if (clock) await env.page.clock.install();
  await openMainPage(env.page, { storage: { 'ruzidiVozez.nativeMigrated': 'v1', ...storage } });
  return { host: env.host, page: env.page, pageErrors: env.pageErrors };
}

/** The way a card opens a pack: the setup screen, then the pack made active there. */
function openPack(page, id) {
  return page.evaluate(async (packId) => {
    AppRouter.navigate('setup');
    await loadQuizPackById(packId);
  }, id);
}

/** Opens a pack, launches it and starts its run. */
async function launch(page, id) {
  await openPack(page, id);
  await page.click('#launchQuizBtn');
  await page.click('#startQuizBtn');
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

/** Replaces the Get Ready countdown with one that records the position it was asked for and shows the question at once. */
function recordCountdowns(page) {
  return page.evaluate(() => {
    window.__countdowns = [];
    window.triggerQuestionFlow = () => {
      window.__countdowns.push(`${currentRound + 1}.${currentIndex + 1}`);
      renderQuestionContent();
    };
  });
}

module.exports = { question, writePack, openPresenter, openPack, launch, presenterState, recordCountdowns };
