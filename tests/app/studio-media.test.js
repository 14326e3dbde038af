'use strict';
// The studio's row media and one-question preview in the real application: a WAV clip and a
// GIF picture picked for two rows through the engine's file inputs, "Test Media" playing the
// clip in WebKitGTK's player (a blob: URL), the preview showing the GIF on the question screen
// and holding the clip, the exit dropping the clip; and a GIF below the data folder served by
// the local-file protocol. Files are handed to the hidden inputs the way WebDriver does.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startApp } = require('./app-driver.js');
const { wavBytes } = require('../web/media-fixture.js');

// A 1 x 1 GIF.
const GIF = Buffer.from('R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==', 'base64');
const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';

async function element(app, selector) {
  const found = await app.command('POST', '/element', { using: 'css selector', value: selector });
  return found[ELEMENT_KEY];
}

/**
 * A real click: the engine plays a clip at once only after a user's gesture or with autoplay allowed.
 * The target is scrolled to the middle of the view first (at once: a smooth scroll still moving would
 * leave the driver clicking where it was), as a user would, and given a frame or two:
 * rows outside the view are not laid out, so until the engine has drawn them nothing in them can be
 * hit, and the driver gives up at once.
 */
async function click(app, selector) {
  const target = await element(app, selector);
  await app.eval(`arguments[0].scrollIntoView({ block: 'center', behavior: 'instant' });
    for (let i = 0; i < 2; i++) await new Promise((resolve) => requestAnimationFrame(resolve));
    return true;`, { [ELEMENT_KEY]: target });
  await app.command('POST', `/element/${target}/click`, {});
}

function row(index) {
  return `#creatorQuestionList .creator-row-card[data-index="${index}"]`;
}

async function pickFor(app, index, file) {
  await app.command('POST', `/element/${await element(app, `${row(index)} .creator-file-input`)}/value`, { text: file });
  await app.waitForPage(`!!creatorRows[${index}]._tempObjectUrl`, 30000);
}

test('row media picked, tested and previewed in the real engine', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-studio-media-'));
  const clip = path.join(dir, 'tune.wav');
  const picture = path.join(dir, 'spin.gif');
  fs.writeFileSync(clip, wavBytes(3));
  fs.writeFileSync(picture, GIF);
  const app = await startApp();
  try {
    await app.waitForPage("typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home'");
    await app.eval("await AppRouter.navigateAndWait('studioLibrary'); return true;");
    await click(app, '#studioCreatePackBtn');
    await app.waitForPage("AppRouter.activeScreen === 'creator'", 30000);
    await app.eval(`
      const name = document.getElementById('creatorQuizName');
      name.value = 'Desk Media';
      name.dispatchEvent(new Event('input', { bubbles: true }));
      document.getElementById('creatorAddQuestion').click();
      switchCreatorTab('questions');
      const types = document.querySelectorAll('#creatorQuestionList .creator-type-select');
      types[0].value = 'music';
      types[1].value = 'image';
      types.forEach((select) => select.dispatchEvent(new Event('change', { bubbles: true })));
      return true;`);
    await pickFor(app, 0, clip);
    await pickFor(app, 1, picture);
    assert.deepEqual(await app.eval('return creatorRows.map((r) => r.media);'), ['media/desk-media/tune.wav', 'media/desk-media/spin.gif']);

    // Test Media plays the picked clip through its blob: URL. Heard as it plays: on a loaded machine
    // the 3 s clip can be over before the next look.
    await app.eval(`window.__testClipPlayed = false;
      document.addEventListener('timeupdate', (event) => {
        if (event.target.closest('#mediaPreviewModal') && event.target.currentTime > 0) window.__testClipPlayed = true;
      }, true);
      return true;`);
    // Clicked by script: the first row's button may sit under the list's sticky toolbar (the view
    // allows the app's clips to play without a gesture).
    await app.eval(`document.querySelector('${row(0)} .creator-test-btn').click(); return true;`);
    await app.waitForPage('window.__testClipPlayed', 60000).catch(async (error) => {
      // Say what the window showed: the clip's state tells a refused play from a slow one.
      const seen = await app.eval(`const modal = document.getElementById('mediaPreviewModal');
        const a = modal && modal.querySelector('audio');
        return { text: modal && modal.textContent, paused: a && a.paused, readyState: a && a.readyState,
          networkState: a && a.networkState, error: a && a.error && a.error.code };`);
      throw new Error(`${error.message}; the window showed ${JSON.stringify(seen)}`);
    });
    assert.equal(await app.eval("return document.querySelector('#mediaPreviewModal audio').getAttribute('src') === creatorRows[0]._tempObjectUrl;"), true);
    await click(app, '.media-test-close');
    assert.equal(await app.eval("return document.getElementById('mediaPreviewModal');"), null);

    // The preview shows the GIF on the question screen, then returns.
    await app.eval(`document.querySelector('${row(1)} .creator-preview-btn').click(); return true;`);
    await app.waitForPage("AppRouter.activeScreen === 'question' && (() => { const i = document.querySelector('#questionImageArea img'); return i && i.complete; })()", 30000);
    assert.deepEqual(await app.eval(`const img = document.querySelector('#questionImageArea img');
      return [img.naturalWidth, el.questionCounter.textContent, isPreviewMode];`), [1, 'Question 1 of 1', true]);
    await click(app, '#exitPreviewBtn');
    await app.waitForPage("AppRouter.activeScreen === 'creator'", 30000);

    // The clip's preview holds it on the presenter's player; the exit drops it.
    // Clicked by script: the first row's button may sit under the list's sticky toolbar.
    await app.eval(`document.querySelector('${row(0)} .creator-preview-btn').click(); return true;`);
    await app.waitForPage("el.audioPlayer.getAttribute('src') === creatorRows[0]._tempObjectUrl", 30000);
    await click(app, '#exitPreviewBtn');
    const after = await app.eval(`return { screen: AppRouter.activeScreen, src: el.audioPlayer.getAttribute('src'), preview: isPreviewMode,
      rows: creatorRows.map((r) => [r.type, r.media]), unsaved: CreatorUnsavedChanges.hasChanges() };`);
    assert.deepEqual(after, { screen: 'creator', src: null, preview: false,
      rows: [['music', 'media/desk-media/tune.wav'], ['image', 'media/desk-media/spin.gif']], unsaved: true });

    // A GIF below the data folder is served to the page by the local-file protocol.
    const served = await app.eval(`
      const base = await nxHost.invoke('get_app_local_data_dir');
      await nxHost.fs.mkdir('quizzes/gif-check/media', { base: 'appLocalData', recursive: true });
      await nxHost.fs.writeFile('quizzes/gif-check/media/spin.gif', new Uint8Array(arguments[0]), { base: 'appLocalData' });
      const img = new Image();
      await new Promise((resolve) => { img.onload = resolve; img.onerror = resolve; img.src = packFileUrl('gif-check', 'media/spin.gif'); });
      return [typeof base, img.naturalWidth];`, [...GIF]);
    assert.deepEqual(served, ['string', 1]);
  } finally {
    await app.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
