'use strict';
// Skipping through audio questions while their clips are still starting, in the real application:
// the media player of the web view must never be left hanging by a clip dropped mid-start.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { startApp, makeDataHome } = require('./app-driver.js');

const HOME_SHOWN = "typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home'"
  + " && !!document.querySelector('#featuredGridArea .poster-card[data-id=\"default\"]')";

test('questions with clips moved through faster than the clips start', async () => {
  const dataHome = makeDataHome();
  const app = await startApp({ dataHome });
  try {
    await app.waitForPage(HOME_SHOWN);
    // Round 3 of the built-in pack: audio questions at 1, 3, 4, 6, 8 and 9. The timed mode plays
    // each clip as soon as it is loaded.
    await app.eval(`window.__urls = { made: new Set(), revoked: new Set() };
      const create = URL.createObjectURL;
      const revoke = URL.revokeObjectURL;
      URL.createObjectURL = (blob) => { const url = create(blob); window.__urls.made.add(url); return url; };
      URL.revokeObjectURL = (url) => { window.__urls.revoked.add(url); revoke(url); };
      await AppRouter.navigateAndWait('setup');
      document.querySelector('input[name="progressionMode"][value="timer"]').checked = true;
      currentRound = 2;`);
    const order = [0, 2, 3, 5, 7, 8, 7, 5, 3, 2];
    for (let step = 0; step < 60; step++) {
      const index = order[step % order.length];
      // A few turns of the page's loop between questions: the clip is fetched, handed to the
      // player, and dropped somewhere in its start.
      const settle = step % 7;
      await app.eval(`currentIndex = ${index}; renderQuestion(false);
        for (let i = 0; i < ${settle}; i++) await new Promise((resolve) => setTimeout(resolve, 5));`);
    }
    await app.eval("currentIndex = 0; renderQuestion(false);");
    await app.waitForPage("el.audioDuration.textContent === '0:04'", 30000);
    assert.equal(await app.eval('return el.questionText.textContent;'), 'This famous four-note opening begins a symphony. Who composed it?');
    // Every dropped clip lets go of its URL once its player has settled; only the shown one stays.
    await app.waitForPage("[...window.__urls.made].filter((url) => !window.__urls.revoked.has(url)).length === 1");
    assert.equal(await app.eval("return [...window.__urls.made].find((url) => !window.__urls.revoked.has(url)) === el.audioPlayer.src;"), true);
    assert.equal(await app.eval("return document.querySelectorAll('audio').length;"), 1);
  } finally {
    await app.close();
    fs.rmSync(dataHome, { recursive: true, force: true });
  }
});
