'use strict';
// The presenter in the real application: a pack opened from its card stays the active pack after
// a restart, and a run of it starts on its first question.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { startApp, makeDataHome } = require('./app-driver.js');

const APP_ID = 'com.noggintrix.trivia';
const HOME_SHOWN = "typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home'"
  + " && document.querySelectorAll('#featuredGridArea .poster-card').length === 4";

function seedStoredPack(dataHome) {
  const dir = path.join(dataHome, APP_ID, 'quizzes', 'films');
  fs.mkdirSync(dir, { recursive: true });
  const questions = [2, 2, 3].map((round, i) => ({ round, type: 'text', category: 'Films', question: `Film question ${i + 1}`,
    answer: 'a', media: '', options: {} }));
  const quiz = { packVersion: '1.0.0', name: 'Film Night', description: 'Rounds 2 and 3', author: '', category: 'Films',
    difficulty: 'Easy', audience: 'All Ages', tags: [], coverImage: '', theme: 'disco', questionCount: 3, roundCount: 2, questions };
  fs.writeFileSync(path.join(dir, 'quiz.json'), JSON.stringify(quiz, null, 2));
  const { questions: _omitted, ...entry } = quiz;
  fs.writeFileSync(path.join(dataHome, APP_ID, 'library.json'), JSON.stringify({ films: { id: 'films', ...entry, source: 'local' } }));
}

async function endGracefully(app) {
  await app.command('DELETE', '/window').catch(() => {});
  await Promise.race([app.exited, new Promise((r) => setTimeout(r, 60000))]);
  await app.close();
}

test('the pack opened from its card is still active after a restart', async () => {
  const dataHome = makeDataHome();
  seedStoredPack(dataHome);
  try {
    const first = await startApp({ dataHome });
    try {
      await first.waitForPage(HOME_SHOWN);
      assert.equal(await first.eval('return currentQuizName;'), 'Noggintrix Showcase');
      await first.eval(`document.querySelector('#featuredGridArea .poster-card[data-id="films"] .poster-play-btn').click();`);
      await first.waitForPage("AppRouter.activeScreen === 'setup' && document.getElementById('setupQuizTitle').textContent === 'Film Night'");
      await first.waitForPage("document.body.dataset.theme === 'disco'");
      assert.equal(await first.eval("return localStorage.getItem('ruzidiVozez.activePackId');"), 'films');
    } finally {
      await endGracefully(first);
    }

    const second = await startApp({ dataHome });
    try {
      await second.waitForPage(HOME_SHOWN);
      const seen = await second.eval(`return {
        name: currentQuizName,
        topbar: document.getElementById('currentQuizName').textContent,
        count: questions.length,
        preview: [...document.querySelectorAll('#welcomeRoundPreview .round-preview-cell strong')].map((s) => s.textContent),
      };`);
      assert.deepEqual(seen, { name: 'Film Night', topbar: 'Film Night', count: 3, preview: ['0', '2', '1'] });

      // A run of it starts on round 2, its first round with questions, and moves by keys.
      await second.eval(`await AppRouter.navigateAndWait('setup');
        document.getElementById('launchQuizBtn').click();
        document.getElementById('startQuizBtn').click();`);
      await second.waitForPage("AppRouter.activeScreen === 'question'");
      await second.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: [
        { type: 'keyDown', value: '\uE014' }, { type: 'keyUp', value: '\uE014' }] }] });
      await second.waitForPage("document.getElementById('questionCounter').textContent === 'Question 2 of 2'");
      const question = await second.eval(`return [document.getElementById('questionRoundNumber').textContent,
        document.getElementById('questionText').textContent];`);
      assert.deepEqual(question, ['2', 'Film question 2']);
      await second.waitForPage("document.body.dataset.theme === 'disco'");
    } finally {
      await second.close();
    }
  } finally {
    fs.rmSync(dataHome, { recursive: true, force: true });
  }
});
