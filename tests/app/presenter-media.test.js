'use strict';
// The presenter's media in the real application: a built-in pack's audio question in the timed
// mode waits, plays its clip through a blob: URL to its end (GStreamer's fake sink under Xvfb)
// and then starts the timer; a stored pack's picture loads from its local-file URL.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { startApp, makeDataHome } = require('./app-driver.js');
const { pngBytes } = require('../web/media-fixture.js');

const APP_ID = 'com.noggintrix.trivia';
const HOME_SHOWN = "typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home'"
  + " && document.querySelectorAll('#featuredGridArea .poster-card').length === 4";

function seedPicturePack(dataHome) {
  const dir = path.join(dataHome, APP_ID, 'quizzes', 'pictures');
  fs.mkdirSync(path.join(dir, 'media'), { recursive: true });
  fs.writeFileSync(path.join(dir, 'media', 'flag one.png'), pngBytes(40, 30));
  const questions = [{ round: 1, type: 'image', category: 'Flags', question: 'Whose flag?', answer: 'a', media: 'media/flag one.png',
    options: {} }];
  const quiz = { packVersion: '1.0.0', name: 'Pictures', description: '', author: '', category: 'Flags', difficulty: 'Easy',
    audience: 'All Ages', tags: [], coverImage: '', theme: 'noggintrix-classic', questionCount: 1, roundCount: 1, questions };
  fs.writeFileSync(path.join(dir, 'quiz.json'), JSON.stringify(quiz, null, 2));
  const { questions: _omitted, ...entry } = quiz;
  fs.writeFileSync(path.join(dataHome, APP_ID, 'library.json'), JSON.stringify({ pictures: { id: 'pictures', ...entry, source: 'local' } }));
}

test('a built-in clip plays to its end and starts the timer; a stored picture shows', async () => {
  const dataHome = makeDataHome();
  seedPicturePack(dataHome);
  try {
    const app = await startApp({ dataHome });
    try {
      await app.waitForPage(HOME_SHOWN);
      // The built-in default pack is active: its round 3 opens with a 4-second clip.
      await app.eval(`
        window.__clipEvents = [];
        for (const type of ['play', 'ended', 'error']) el.audioPlayer.addEventListener(type, () => window.__clipEvents.push(type));
        AppRouter.navigate('setup');
        document.querySelector('input[name="progressionMode"][value="timer"]').checked = true;
        currentRound = 2;
        currentIndex = 0;
        renderQuestion(false);`);
      assert.deepEqual(await app.eval(`return [activeScreen, el.questionScreen.dataset.questionType, el.waitMessage.textContent,
        el.audioHint.textContent];`), ['question', 'music', 'Wait 3', 'Play the clip when your teams are ready.']);
      await app.waitForPage("el.audioPlayer.src.startsWith('blob:')");
      await app.waitForPage("window.__clipEvents.includes('ended')", 30000);
      await app.waitForPage('PresenterTimer.state().timer');
      assert.deepEqual(await app.eval(`return [window.__clipEvents, el.timerText.textContent, el.audioDuration.textContent,
        el.audioHint.classList.contains('is-error')];`), [['play', 'ended'], String(await app.eval('return timerSeconds;')), '0:04', false]);

      // A stored pack's picture, its file name holding a space.
      await app.eval(`loadQuizPackById('pictures').then(() => {
        document.querySelector('input[name="progressionMode"][value="manual"]').checked = true;
        currentRound = 0;
        currentIndex = 0;
        renderQuestion(false);
      });`);
      await app.waitForPage("el.questionText.textContent === 'Whose flag?'");
      await app.waitForPage("(() => { const img = el.questionImageArea.querySelector('img'); return img && img.complete && img.naturalWidth === 40; })()");
      assert.deepEqual(await app.eval(`const img = el.questionImageArea.querySelector('img');
        return [img.alt, img.getAttribute('src').startsWith('nxfile://localhost/'), !!el.questionImageArea.querySelector('.image-unavailable'),
          el.audioPlayer.hasAttribute('src')];`), ['Question image', true, false, false]);
    } finally {
      await app.close();
    }
  } finally {
    fs.rmSync(dataHome, { recursive: true, force: true });
  }
});
