'use strict';
// The presenter's media in the real application: a built-in pack's audio question in the timed
// mode waits, plays its clip through a blob: URL to its end (GStreamer's fake sink under Xvfb)
// and then starts the timer; a stored pack's picture loads from its local-file URL; a picture too
// large to show, met as the next question, is refused when it is prepared ahead, so Right shows
// its box at once.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { startApp, makeDataHome } = require('./app-driver.js');
const { pngBytes } = require('../web/media-fixture.js');
const { hugePngBytes } = require('../../tools/fixtures/pictures.js');

const APP_ID = 'com.noggintrix.trivia';
const HOME_SHOWN = "typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home'"
  + " && document.querySelectorAll('#featuredGridArea .poster-card').length === 4";

function seedPicturePack(dataHome) {
  const dir = path.join(dataHome, APP_ID, 'quizzes', 'pictures');
  fs.mkdirSync(path.join(dir, 'media'), { recursive: true });
  fs.writeFileSync(path.join(dir, 'media', 'flag one.png'), pngBytes(40, 30));
  fs.writeFileSync(path.join(dir, 'media', 'huge.png'), hugePngBytes());
  const picture = (question, media) => ({ round: 1, type: 'image', category: 'Flags', question, answer: 'a', media, options: {} });
  const questions = [picture('Whose flag?', 'media/flag one.png'), picture('Whose huge flag?', 'media/huge.png')];
  const quiz = { packVersion: '1.0.0', name: 'Pictures', description: '', author: '', category: 'Flags', difficulty: 'Easy',
    audience: 'All Ages', tags: [], coverImage: '', theme: 'noggintrix-classic', questionCount: questions.length, roundCount: 1, questions };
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
        await AppRouter.navigateAndWait('setup');
        document.querySelector('input[name="progressionMode"][value="timer"]').checked = true;
        currentRound = 2;
        currentIndex = 0;
        renderQuestion(false);`);
      assert.deepEqual(await app.eval(`return [activeScreen, el.questionScreen.dataset.questionType, el.waitMessage.textContent,
        el.audioHint.textContent];`), ['question', 'music', 'Wait 3', 'Play the clip when your teams are ready.']);
      await app.waitForPage("el.audioPlayer.src.startsWith('blob:')");
      await app.waitForPage("window.__clipEvents.includes('ended')", 30000);
      await app.waitForPage('PresenterTimer.state().timer');
      // Read in one go: on a loaded machine the timer may already have ticked since it started.
      assert.deepEqual(await app.eval(`return [window.__clipEvents, el.timerText.textContent === String(timeLeft),
        timerSeconds === SetupScreen.timerSeconds() && timeLeft > 0 && timeLeft <= timerSeconds, el.audioDuration.textContent,
        el.audioHint.classList.contains('is-error')];`), [['play', 'ended'], true, true, '0:04', false]);

      // A stored pack's picture, its file name holding a space. Every picture decoded ahead is
      // recorded with how its decoding ended.
      await app.eval(`window.__decoded = [];
        const decode = HTMLImageElement.prototype.decode;
        HTMLImageElement.prototype.decode = function () {
          const entry = { src: decodeURIComponent(this.getAttribute('src')), settled: false };
          window.__decoded.push(entry);
          const answer = decode.call(this);
          answer.then(() => { entry.settled = 'decoded'; }, () => { entry.settled = 'failed'; });
          return answer;
        };
        loadQuizPackById('pictures').then(() => {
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

      // The next picture, 20,000 x 20,000 pixels: the local-file protocol refuses it when it is
      // prepared ahead, so it is never decoded and Right shows its box with the question.
      await app.waitForPage("window.__decoded.some((entry) => entry.src.endsWith('/media/huge.png') && entry.settled)", 30000);
      assert.deepEqual(await app.eval(`document.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
        return [window.__decoded.map((entry) => [entry.src.replace(/^.*\\/media\\//, ''), entry.settled]), el.questionText.textContent,
          !!el.questionImageArea.querySelector('.image-unavailable'), !!el.questionImageArea.querySelector('img')];`),
      [[['huge.png', 'failed']], 'Whose huge flag?', true, false]);
    } finally {
      await app.close();
    }
  } finally {
    fs.rmSync(dataHome, { recursive: true, force: true });
  }
});
