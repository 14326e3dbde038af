'use strict';
// The studio's save and export in the real application: a pack written in the editor with a
// picked picture, clip and cover is saved to disk, exported through the real save dialog,
// deleted, and installed again from the exported file with the same questions and media bytes;
// and a picture picked through the engine's file input keeps its one name through saving again,
// a failed save and its retry, and the export.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { unzipSync, strFromU8 } = require('fflate');
const { startApp, answerDialog, waitFor } = require('./app-driver.js');

const APP_ID = 'com.noggintrix.trivia';
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');
const CLIP = Buffer.from(Array.from({ length: 3000 }, (_, i) => (i * 7) % 256));

function statusIs(app, text) {
  return waitFor(`the status "${text}"`,
    () => app.eval("return document.getElementById('creatorDraftStatusText').textContent;").then((shown) => shown === text), 60000);
}

function folderBytes(dir) {
  return Object.fromEntries(fs.readdirSync(dir).sort().map((name) => [name, fs.readFileSync(path.join(dir, name)).toString('hex')]));
}

test('create, save, export through the save dialog, delete, install the file: the same pack comes back', async () => {
  const outside = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-studio-export-'));
  const app = await startApp();
  const quizzes = path.join(app.dataHome, APP_ID, 'quizzes');
  try {
    await app.waitForPage("typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home'", 30000);
    await app.eval(`
      const bytes = (hex) => new Uint8Array(hex.match(/../g).map((h) => parseInt(h, 16)));
      await whenLateScriptsReady();
      await openCreatorNew();
      const set = (id, value) => { document.getElementById(id).value = value; };
      set('creatorQuizName', 'Desk Export');
      set('creatorPackId', 'desk-export');
      set('creatorTags', 'one, two');
      creatorRows = [
        { round: 1, type: 'text', category: 'General', question: 'Capital of France?', answer: 'Paris', media: '', options: { A: '', B: '', C: '', D: '' } },
        { round: 1, type: 'image', category: 'Art', question: 'Which colour?', answer: 'Black', media: '', options: { A: '', B: '', C: '', D: '' },
          _tempFile: new File([bytes(arguments[0])], 'dot.png', { type: 'image/png' }) },
        { round: 2, type: 'music', category: 'Music', question: 'Name the tune', answer: 'Noise', media: '', options: { A: '', B: '', C: '', D: '' },
          _tempFile: new File([bytes(arguments[1])], 'tune.wav', { type: 'audio/wav' }) },
        { round: 2, type: 'mc', category: 'Science', question: 'Largest planet?', answer: 'C', media: '', options: { A: 'Mars', B: 'Venus', C: 'Jupiter', D: 'Saturn' } },
      ];
      StudioEditor.setCover(new File([bytes(arguments[0])], 'front.png', { type: 'image/png' }), null, null);
      renderCreatorRows();
      saveCreatorDraft();
      document.getElementById('creatorHeaderFinalizeBtn').click();
      return true;`, PNG.toString('hex'), CLIP.toString('hex'));
    await statusIs(app, '✓ All changes saved');
    const firstSave = folderBytes(path.join(quizzes, 'desk-export', 'media'));
    assert.deepEqual(Object.keys(firstSave), ['cover_front.png', 'dot.png', 'tune.wav']);
    assert.equal(firstSave['tune.wav'], CLIP.toString('hex'));

    await app.eval("document.getElementById('creatorHeaderExportBtn').click(); return true;");
    await answerDialog('Export Noggintrix Pack', [{ key: 'ctrl+a' }, { type: path.join(outside, 'desk') }, { key: 'Return' }]);
    await statusIs(app, '✅ Pack exported successfully!');
    const file = path.join(outside, 'desk.nxquiz');
    // The export saved first: the editor still held its picked files, stored again under their names.
    const savedMedia = folderBytes(path.join(quizzes, 'desk-export', 'media'));
    assert.deepEqual(savedMedia, firstSave);
    const savedQuiz = JSON.parse(fs.readFileSync(path.join(quizzes, 'desk-export', 'quiz.json'), 'utf8'));
    assert.equal(fs.readFileSync(file).subarray(0, 2).toString(), 'PK');

    await app.eval("await quizStorage.deleteQuiz('desk-export'); return true;");
    assert.equal(fs.existsSync(path.join(quizzes, 'desk-export')), false);

    await app.eval('await importAndSelectPack(arguments[0]); return true;', file);
    await waitFor('the installed pack', () => Promise.resolve(fs.existsSync(path.join(quizzes, 'desk-export', 'quiz.json'))), 60000);
    const back = await app.eval(`const pack = await quizStorage.getQuiz('desk-export');
      return { name: pack.name, tags: pack.tags, coverImage: pack.coverImage,
        questions: pack.questions.map(({ round, type, category, question, answer, media, options }) => ({ round, type, category, question, answer, media, options })) };`);
    const strip = ({ round, type, category, question, answer, media, options }) => ({ round, type, category, question, answer, media, options });
    assert.deepEqual(back, { name: 'Desk Export', tags: ['one', 'two'], coverImage: savedQuiz.coverImage, questions: savedQuiz.questions.map(strip) });
    assert.deepEqual(folderBytes(path.join(quizzes, 'desk-export', 'media')), savedMedia);
  } finally {
    await app.close();
    fs.rmSync(outside, { recursive: true, force: true });
  }
});

test('a picked picture keeps its name: saved twice, a failed save and its retry, exported', async () => {
  const outside = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-studio-names-'));
  const picture = path.join(outside, 'pic.png');
  fs.writeFileSync(picture, PNG);
  const app = await startApp();
  const packDir = path.join(app.dataHome, APP_ID, 'quizzes', 'names');
  const stored = () => JSON.parse(fs.readFileSync(path.join(packDir, 'quiz.json'), 'utf8')).questions.map((q) => q.media);
  // The status is cleared first: the one a save ends with may already be shown.
  const save = async (status) => {
    await app.eval("setCreatorStatus(''); document.getElementById('creatorHeaderFinalizeBtn').click(); return true;");
    await statusIs(app, status);
  };
  try {
    await app.waitForPage("typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home'", 30000);
    await app.eval(`
      await whenLateScriptsReady();
      await openCreatorNew();
      document.getElementById('creatorQuizName').value = 'Names';
      document.getElementById('creatorPackId').value = 'names';
      creatorRows = [{ round: 1, type: 'image', category: 'Art', question: 'Which colour?', answer: 'Black', media: '',
        options: { A: '', B: '', C: '', D: '' } }];
      renderCreatorRows();
      switchCreatorTab('questions');
      return true;`);
    const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';
    const input = await app.command('POST', '/element', { using: 'css selector', value: '#creatorQuestionList .creator-file-input' });
    await app.command('POST', `/element/${input[ELEMENT_KEY]}/value`, { text: picture });
    await waitFor('the picked picture', () => app.eval('return !!creatorRows[0]._tempFile;'), 30000);

    await save('✓ All changes saved');
    assert.deepEqual(stored(), ['media/pic.png']);
    await save('✓ All changes saved');
    assert.deepEqual(stored(), ['media/pic.png'], 'saved again');

    // A save that fails after writing the picture, then its retry.
    await app.eval(`creatorRows.push({ round: 1, type: 'text', category: 'Art', question: 'Q', answer: 'A', media: 'media/missing.png',
      options: { A: '', B: '', C: '', D: '' } });
      saveCreatorDraft();
      return true;`);
    await save('❌ Save failed: Referenced media file is missing: media/missing.png');
    await app.eval("creatorRows[1].media = ''; saveCreatorDraft(); return true;");
    await save('✓ All changes saved');
    assert.deepEqual(stored(), ['media/pic.png', '']);
    assert.deepEqual(folderBytes(path.join(packDir, 'media')), { 'pic.png': PNG.toString('hex') });

    await app.eval("document.getElementById('creatorHeaderExportBtn').click(); return true;");
    await answerDialog('Export Noggintrix Pack', [{ key: 'ctrl+a' }, { type: path.join(outside, 'names') }, { key: 'Return' }]);
    await statusIs(app, '✅ Pack exported successfully!');
    assert.deepEqual(stored(), ['media/pic.png', '']);
    const entries = unzipSync(fs.readFileSync(path.join(outside, 'names.nxquiz')));
    assert.deepEqual(Object.keys(entries).filter((name) => name.startsWith('media/')), ['media/pic.png']);
    assert.equal(Buffer.from(entries['media/pic.png']).toString('hex'), PNG.toString('hex'));
    assert.deepEqual(JSON.parse(strFromU8(entries['quiz.json'])).questions.map((q) => q.media), ['media/pic.png', '']);
  } finally {
    await app.close();
    fs.rmSync(outside, { recursive: true, force: true });
  }
});
