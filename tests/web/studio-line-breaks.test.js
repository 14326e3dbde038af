'use strict';
// Line breaks through the studio editor on the real main page in Chromium over the fake host:
// stored texts holding them ("\n", "\r\n") are shown with them and come back exactly through the
// one-question preview, the draft, the save and the export when another field was edited; an
// edit keeps the stored text's style of line break; Load CSV to Edit keeps those of quoted values.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { unzipSync, strFromU8 } = require('fflate');
const { DRAFT_KEY, q, studioBrowser, rows } = require('./studio-page');

const QUESTIONS = [
  q(1, 'Line one\nLine two?', { answer: 'First\nSecond', category: 'Cat\nDog' }),
  q(1, 'Windows\r\nstyle', { answer: 'Carriage\r\nreturn' }),
  q(2, 'Pick\none', { type: 'mc', answer: 'B', options: { A: 'A\none', B: 'B\r\ntwo', C: 'c', D: 'd' } }),
];
const DETAILS = { name: 'Two\nLines', author: 'Ann', category: 'Mixed\nBag', description: 'First para\r\nSecond para', tags: ['one\ntag', 'two'] };
const PACKS = { lines: { ...DETAILS, questions: QUESTIONS } };

function row(index) {
  return `#creatorQuestionList .creator-row-card[data-index="${index}"]`;
}

async function editLines(page) {
  await page.evaluate(async () => {
    creatorHasUnsavedChanges = false;
    await openCreatorEdit('lines');
    switchCreatorTab('questions');
  });
}

/** Each text control of a row: its tag and what it shows. */
function shown(page, index) {
  return page.evaluate((selector) => Object.fromEntries([...document.querySelectorAll(`${selector} .creator-field`)]
    .filter((c) => !c.closest('[hidden]') && c.tagName !== 'SELECT' && c.type !== 'number')
    .map((c) => [c.dataset.field, [c.tagName, c.value]])), row(index));
}

/** The fields of the questions that the tests compare. */
function fieldsOf(questions) {
  return questions.map(({ round, type, category, question, answer, media, options }) => ({ round, type, category, question, answer, media, options }));
}

async function previewAndExit(page, index) {
  await page.click(`${row(index)} .creator-preview-btn`);
  await page.waitForFunction(() => AppRouter.activeScreen === 'question');
  const previewed = await page.evaluate(() => questions[0]);
  await page.click('#exitPreviewBtn');
  await page.waitForFunction(() => AppRouter.activeScreen === 'creator');
  return previewed;
}

test('line breaks in the studio editor', async (t) => {
  const b = await studioBrowser(t);
  const { page, host } = b;
  const outDir = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-lines-'));
  t.after(() => fs.rmSync(outDir, { recursive: true, force: true }));

  await t.test('stored line breaks are shown, previewed, drafted, saved and exported unchanged when the Author is edited', async () => {
    await b.open(PACKS);
    await editLines(page);
    assert.deepEqual(await shown(page, 0), { category: ['TEXTAREA', 'Cat\nDog'], question: ['TEXTAREA', 'Line one\nLine two?'],
      answer: ['TEXTAREA', 'First\nSecond'] });
    assert.deepEqual(await shown(page, 2), { category: ['INPUT', 'General'], question: ['TEXTAREA', 'Pick\none'],
      optionA: ['TEXTAREA', 'A\none'], optionB: ['TEXTAREA', 'B\ntwo'], optionC: ['INPUT', 'c'], optionD: ['INPUT', 'd'] });
    assert.equal(await page.getAttribute(`${row(0)} textarea[data-field="question"]`, 'class'), 'creator-field');

    for (const [index, stored] of QUESTIONS.entries()) {
      const previewed = await previewAndExit(page, index);
      assert.deepEqual(fieldsOf([previewed]), fieldsOf([{ ...stored, round: 1 }]), `row ${index}`);
    }
    assert.deepEqual(await rows(page), fieldsOf(QUESTIONS));
    assert.equal(await page.evaluate(() => CreatorUnsavedChanges.hasChanges()), false);

    await page.click('#tabBtnDetails');
    await page.fill('#creatorAuthor', 'Bob');
    const draft = JSON.parse(await page.evaluate((key) => localStorage.getItem(key), DRAFT_KEY));
    assert.deepEqual([draft.name, fieldsOf(draft.questions)], [DETAILS.name, fieldsOf(QUESTIONS)]);

    assert.equal(await page.evaluate(() => finalizeCreatorQuiz(false)), true);
    const saved = host.readJson('quizzes/lines/quiz.json');
    const want = { ...DETAILS, author: 'Bob' };
    assert.deepEqual(Object.fromEntries(Object.keys(want).map((k) => [k, saved[k]])), want);
    assert.deepEqual(fieldsOf(saved.questions), fieldsOf(QUESTIONS));

    const file = path.join(outDir, 'lines.nxquiz');
    host.answerDialog('save', file);
    assert.equal(await page.evaluate(() => exportCreatorPack()), true);
    const packed = JSON.parse(strFromU8(unzipSync(fs.readFileSync(file))['quiz.json']));
    assert.deepEqual([packed.name, packed.description, fieldsOf(packed.questions)], [DETAILS.name, DETAILS.description, fieldsOf(QUESTIONS)]);
  });

  await t.test('an edited text keeps the stored style of line break', async () => {
    await b.open(PACKS);
    await editLines(page);
    await page.fill(`${row(1)} [data-field="question"]`, 'Windows\nstyle\nedited');
    await page.fill(`${row(0)} [data-field="answer"]`, 'Only\nLF');
    await page.fill(`${row(2)} [data-field="optionB"]`, 'B\nthree');
    await page.click('#tabBtnDetails');
    await page.fill('#creatorDescription', 'Edited\npara');
    const held = await rows(page);
    assert.deepEqual([held[1].question, held[0].answer, held[2].options.B], ['Windows\r\nstyle\r\nedited', 'Only\nLF', 'B\r\nthree']);
    assert.equal(await page.evaluate(() => finalizeCreatorQuiz(false)), true);
    const saved = host.readJson('quizzes/lines/quiz.json');
    assert.deepEqual([saved.description, saved.questions[1].question, saved.questions[2].options.B],
      ['Edited\r\npara', 'Windows\r\nstyle\r\nedited', 'B\r\nthree']);
  });

  await t.test('Load CSV to Edit keeps the line breaks of quoted values through the preview and the save', async () => {
    await b.open({});
    await page.evaluate(async () => {
      creatorHasUnsavedChanges = false;
      await openCreatorNew();
      switchCreatorTab('questions');
      document.getElementById('creatorPackId').value = 'from-csv';
    });
    const csv = 'round,type,question,answer,media\r\n1,text,"Multi\nline\nquestion","Two\r\nlines",\r\n2,text,One line,Plain,\r\n';
    await page.setInputFiles('#creatorImportCSV', { name: 'lines.csv', mimeType: 'text/csv', buffer: Buffer.from(csv) });
    await page.waitForFunction(() => creatorRows.length === 2);
    assert.deepEqual(await shown(page, 0), { category: ['INPUT', 'General Knowledge'], question: ['TEXTAREA', 'Multi\nline\nquestion'],
      answer: ['TEXTAREA', 'Two\nlines'] });
    const previewed = await previewAndExit(page, 0);
    assert.deepEqual([previewed.question, previewed.answer], ['Multi\nline\nquestion', 'Two\r\nlines']);
    assert.equal(await page.evaluate(() => finalizeCreatorQuiz(false)), true);
    const saved = host.readJson('quizzes/from-csv/quiz.json').questions;
    assert.deepEqual(saved.map((x) => [x.question, x.answer]), [['Multi\nline\nquestion', 'Two\r\nlines'], ['One line', 'Plain']]);
  });

  assert.deepEqual(b.pageErrors, []);
});
