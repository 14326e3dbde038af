'use strict';
// The studio editor in the real application: a new pack with two questions and a cover picked
// through the engine's file input (WebKitGTK's File from a path on disk, shown in the card
// preview); leaving the editor asks the unsaved-changes question and staying keeps every edit.
// Under automation WebKit gives a file input's chooser to the driver instead of opening its
// dialog, so the file is handed over the way WebDriver hands files to any file input.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startApp, delay } = require('./app-driver.js');

const COVER_PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');
const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';

/** A real click (the engine opens a file chooser only for a user's gesture). */
async function click(app, selector) {
  const found = await app.command('POST', '/element', { using: 'css selector', value: selector });
  await app.command('POST', `/element/${found[ELEMENT_KEY]}/click`, {});
}

async function waitFor(app, predicate, what) {
  for (let i = 0; i < 300; i++) {
    if (await app.eval(`return !!(${predicate});`)) return;
    await delay(100);
  }
  throw new Error(`never happened: ${what}`);
}

test('a new pack with two questions and a picked cover; leaving asks, staying keeps it', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-studio-'));
  const cover = path.join(dir, 'cover.png');
  fs.writeFileSync(cover, COVER_PNG);
  const app = await startApp();
  try {
    await app.waitForPage("typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home'");
    await app.eval("AppRouter.navigate('studioLibrary'); return true;");
    await click(app, '#studioCreatePackBtn');
    await waitFor(app, "AppRouter.activeScreen === 'creator'", 'the editor opens');
    await app.eval(`
      const name = document.getElementById('creatorQuizName');
      name.value = 'Desk Pack';
      name.dispatchEvent(new Event('input', { bubbles: true }));
      document.getElementById('creatorAddQuestion').click();
      const questions = document.querySelectorAll('#creatorQuestionList [data-field="question"]');
      questions.forEach((field, i) => { field.value = 'Question ' + (i + 1); field.dispatchEvent(new Event('input', { bubbles: true })); });
      return true;`);

    // Under automation the engine hands a file input's chooser to the driver: the file is
    // given to the input as WebDriver gives files to any file input.
    const input = await app.command('POST', '/element', { using: 'css selector', value: '#creatorCoverImageInput' });
    await app.command('POST', `/element/${input[ELEMENT_KEY]}/value`, { text: cover });
    await waitFor(app, 'creatorCoverFile !== null', 'the cover is taken');
    const state = await app.eval(`
      const img = document.querySelector('#creatorCardPreviewContainer .poster-cover-img');
      await (img.complete ? Promise.resolve() : new Promise((resolve) => { img.onload = resolve; img.onerror = resolve; }));
      return { name: creatorCoverFile.name, size: creatorCoverFile.size, src: img.getAttribute('src').slice(0, 5), width: img.naturalWidth,
        rows: creatorRows.map((row) => row.question), unsaved: CreatorUnsavedChanges.hasChanges(),
        draft: JSON.parse(localStorage.getItem('ruzidiVozez.creatorDraft')).questions.length };`);
    assert.deepEqual(state, { name: 'cover.png', size: COVER_PNG.length, src: 'blob:', width: 1, rows: ['Question 1', 'Question 2'],
      unsaved: true, draft: 2 });

    // Leaving asks; staying keeps every edit.
    await click(app, '#creatorBackToStudioBtn');
    await waitFor(app, "!document.getElementById('confirmationModalOverlay').hidden", 'the unsaved-changes question');
    assert.equal(await app.eval("return document.getElementById('confirmationModalTitle').textContent;"), 'Unsaved quiz changes');
    await click(app, '#confirmationModalCancelBtn');
    const kept = await app.eval(`return { screen: AppRouter.activeScreen, name: document.getElementById('creatorQuizName').value,
      rows: creatorRows.length, cover: creatorCoverFile && creatorCoverFile.name, unsaved: CreatorUnsavedChanges.hasChanges() };`);
    assert.deepEqual(kept, { screen: 'creator', name: 'Desk Pack', rows: 2, cover: 'cover.png', unsaved: true });
  } finally {
    await app.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
