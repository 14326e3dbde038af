'use strict';
// The studio editor in the real application: a new pack with two questions and a cover picked
// through the engine's file input (WebKitGTK's File from a path on disk, shown in the card
// preview); leaving the editor asks the unsaved-changes question and staying keeps every edit.
// Line breaks of a stored pack and of a CSV file loaded to edit stay as they were through the
// one-question preview and the save.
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
    await app.eval("await AppRouter.navigateAndWait('studioLibrary'); return true;");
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

const APP_ID = 'com.noggintrix.trivia';

/** Shows the row's question in the preview and comes back to the editor. */
async function previewRow(app, index) {
  // Clicked by script: the first row's button may sit under the list's sticky toolbar.
  await app.eval(`document.querySelector('#creatorQuestionList .creator-row-card[data-index="${index}"] .creator-preview-btn').click(); return true;`);
  await app.waitForPage("AppRouter.activeScreen === 'question' && isPreviewMode", 30000);
  await click(app, '#exitPreviewBtn');
  await app.waitForPage("AppRouter.activeScreen === 'creator'", 30000);
}

async function saveInEditor(app) {
  await app.eval("setCreatorStatus(''); document.getElementById('creatorHeaderFinalizeBtn').click(); return true;");
  await app.waitForPage("document.getElementById('creatorDraftStatusText').textContent === '✓ All changes saved' && !StudioSave.isBusy()", 60000);
}

test('line breaks of a stored pack and of a CSV file loaded to edit survive the preview and the save', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-studio-lines-'));
  const csv = path.join(dir, 'lines.csv');
  fs.writeFileSync(csv, 'round,type,question,answer,media\r\n1,text,"Multi\nline\nquestion","Two\r\nlines",\r\n2,text,One line,Plain,\r\n');
  const app = await startApp();
  const quizzes = path.join(app.dataHome, APP_ID, 'quizzes');
  const options = { A: '', B: '', C: '', D: '' };
  const stored = [
    { round: 1, type: 'text', category: 'General', question: 'Line one\nLine two?', answer: 'First\r\nSecond', media: '', options },
    { round: 1, type: 'mc', category: 'General', question: 'Pick', answer: 'A', media: '', options: { A: 'A\nline', B: 'b', C: 'c', D: 'd' } },
  ];
  const fieldsOf = (file) => JSON.parse(fs.readFileSync(path.join(quizzes, file), 'utf8')).questions
    .map(({ question, answer, options: o }) => [question, answer, o.A]);
  try {
    await app.waitForPage("typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home'");
    await app.eval(`await quizStorage.saveQuiz('lines', { name: 'Lines', author: 'Ann', questions: arguments[0] });
      // The studio's files load when a road needs them.
      await whenLateScriptsReady();
      await openCreatorEdit('lines');
      switchCreatorTab('questions');
      return true;`, stored);
    await previewRow(app, 0);
    await previewRow(app, 1);
    await app.eval(`const author = document.getElementById('creatorAuthor');
      author.value = 'Bob';
      author.dispatchEvent(new Event('input', { bubbles: true }));
      return true;`);
    await saveInEditor(app);
    assert.deepEqual(fieldsOf('lines/quiz.json'), stored.map(({ question, answer, options: o }) => [question, answer, o.A]));
    assert.equal(JSON.parse(fs.readFileSync(path.join(quizzes, 'lines', 'quiz.json'), 'utf8')).author, 'Bob');

    // Load CSV to Edit through the engine's file input.
    await app.eval(`await openCreatorNew();
      switchCreatorTab('questions');
      document.getElementById('creatorPackId').value = 'from-csv';
      return true;`);
    const input = await app.command('POST', '/element', { using: 'css selector', value: '#creatorImportCSV' });
    await app.command('POST', `/element/${input[ELEMENT_KEY]}/value`, { text: csv });
    await app.waitForPage("creatorRows.length === 2 && creatorRows[1].question === 'One line'", 30000);
    await previewRow(app, 0);
    await saveInEditor(app);
    assert.deepEqual(fieldsOf('from-csv/quiz.json'), [['Multi\nline\nquestion', 'Two\r\nlines', ''], ['One line', 'Plain', '']]);
  } finally {
    await app.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
