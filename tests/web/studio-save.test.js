'use strict';
// The studio's save, save-and-play and export on the real main page in Chromium over the fake
// host: each refusal with its text before anything is written, the built-in ids, replacing
// another stored pack only after the user agreed, one action at a time, the move of a pack with
// its media, failures that keep the editor as it was, and the export's three endings.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { unzipSync, strFromU8 } = require('fflate');
const { q, studioBrowser, confirmation, answerConfirmation, screen, toastText, statusText, recordRowScrolls } = require('./studio-page');

const PNG = Buffer.from('89504e470d0a1a0a0000000d4948445200000001000000010806000000' +
  '1f15c4890000000d49444154789c63f8cfc0f01f0005000201ff0a2b7c0000000049454e44ae426082', 'hex');
const CLIP = Buffer.from('RIFF fake clip bytes');

const PACKS = {
  p1: {
    name: 'Pack One', packVersion: '2.0.0', coverImage: 'media/cover.png',
    questions: [q(1, 'first', { type: 'image', media: 'media/a.png' }), q(2, 'second', { type: 'music', media: 'media/clip.wav' })],
  },
  other: { name: 'Other Pack', questions: [q(1, 'theirs')] },
};

function writeMedia(host) {
  fs.mkdirSync(host.abs('quizzes/p1/media'), { recursive: true });
  fs.writeFileSync(host.abs('quizzes/p1/media/a.png'), PNG);
  fs.writeFileSync(host.abs('quizzes/p1/media/cover.png'), PNG);
  fs.writeFileSync(host.abs('quizzes/p1/media/clip.wav'), CLIP);
}

const VALID_ROWS = [
  q(1, 'one'),
  { ...q(2, 'two', { type: 'mc', answer: 'B', options: { A: 'a', B: 'b', C: 'c', D: 'd' } }) },
];

/** A new pack in the editor with valid details and rows, then `change` applied (page code). */
async function newPack(page, change = '') {
  await page.evaluate(async ({ rowsGiven, body }) => {
    creatorHasUnsavedChanges = false;
    await openCreatorNew();
    creatorRows = JSON.parse(JSON.stringify(rowsGiven));
    document.getElementById('creatorQuizName').value = 'Fresh';
    renderCreatorRows();
    saveCreatorDraft();
    const field = (id, value) => { document.getElementById(id).value = value; };
    // eslint-disable-next-line no-new-func
    await new Function('field', body)(field);
  }, { rowsGiven: VALID_ROWS, body: change });
}

async function editPack(page, id) {
  await page.evaluate(async (packId) => {
    creatorHasUnsavedChanges = false;
    await openCreatorEdit(packId);
  }, id);
}

function setField(page, id, value) {
  return page.evaluate(({ fieldId, v }) => { document.getElementById(fieldId).value = v; }, { fieldId: id, v: value });
}

function stored(host) {
  return host.snapshot();
}

function registryIds(host) {
  return host.fileExists('library.json') ? Object.keys(host.readJson('library.json')) : [];
}

function editorState(page) {
  return page.evaluate(() => ({
    editingId: creatorEditingId, sourceId: creatorSourceQuizId, unsaved: CreatorUnsavedChanges.hasChanges(),
    packIdField: document.getElementById('creatorPackId').value,
  }));
}

const save = (page, play = false) => page.evaluate((p) => finalizeCreatorQuiz(p), play);
const exportPack = (page) => page.evaluate(() => exportCreatorPack().then((answer) => (answer === undefined ? 'nothing' : answer)));

test('studio save and export', async (t) => {
  const b = await studioBrowser(t);
  const { host, page } = b;
  const outDir = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-export-'));
  t.after(() => fs.rmSync(outDir, { recursive: true, force: true }));
  const reopen = async () => {
    await b.open(PACKS);
    writeMedia(host);
  };
  await reopen();

  await t.test('refusals: the first failing check wins, with its text, and nothing is written', async () => {
    const MC_MISSING = (n) => `⚠️ Question ${n} is missing one or more MC option texts.`;
    const MISSING = (n) => `⚠️ Question ${n} is missing a question or answer.`;
    const ROUND = (n) => `⚠️ Question ${n} needs a round that is a whole number of at least 1.`;
    const VERSION = '⚠️ Release Version must use semantic versioning, for example 1.0.0 or 1.1.0-beta.1.';
    const PACK_ID = '⚠️ Pack ID must be a single folder name: "/", "\\" and ".." are not allowed, and it must not end with ".".';
    const BUILT_IN = (id) => `⚠️ The Pack ID "${id}" belongs to a built-in pack. Choose another Pack ID.`;
    // [what, change (page code), save status, export status (undefined: same as save)]
    const CASES = [
      ['mc row with one empty option', 'creatorRows[1].options.C = "";', MC_MISSING(2)],
      ['mc row with an option of blanks passes, answer not a letter', 'creatorRows[1].options.C = "  "; creatorRows[1].answer = "E";', MC_MISSING(2)],
      ['mc row with a missing option', 'delete creatorRows[1].options.D;', MC_MISSING(2)],
      ['mc row with an empty question', 'creatorRows[1].question = " ";', MC_MISSING(2)],
      ['text row whose answer is blanks', 'creatorRows[0].answer = "   ";', MISSING(1)],
      ['image row without a question, before a bad version', 'creatorRows[0].type = "image"; creatorRows[0].question = undefined; field("creatorPackVersion", "1.0");', MISSING(1)],
      ['round 0 (an emptied field)', 'creatorRows[1].round = 0;', ROUND(2)],
      ['round 1.5', 'creatorRows[0].round = 1.5;', ROUND(1)],
      ['round text "two"', 'creatorRows[0].round = "two";', ROUND(1)],
      ['incomplete row after a bad round: the row test first', 'creatorRows[0].round = 0; creatorRows[1].options.A = "";', MC_MISSING(2)],
      ['no rows', 'creatorRows = [];', '⚠️ Add at least one question before saving.', '⚠️ Nothing to export — add some questions first.'],
      ['version of two groups', 'field("creatorPackVersion", "1.0");', VERSION],
      ['version with letters', 'field("creatorPackVersion", "v1.0.0");', VERSION],
      ['bad version before a bad Pack ID', 'field("creatorPackVersion", ""); field("creatorPackId", "a/b");', VERSION],
      ['Pack ID with "/"', 'field("creatorPackId", "a/b");', PACK_ID],
      ['Pack ID with "\\"', 'field("creatorPackId", "a\\\\b");', PACK_ID],
      ['Pack ID with ".."', 'field("creatorPackId", "a..b");', PACK_ID],
      ['Pack ID ending in "."', 'field("creatorPackId", " pack. ");', PACK_ID],
      ['Pack ID "default"', 'field("creatorPackId", "default");', BUILT_IN('default')],
      ['Pack ID "MUSIC"', 'field("creatorPackId", " MUSIC ");', BUILT_IN('MUSIC')],
      ['Pack ID "Abc"', 'field("creatorPackId", "Abc");', BUILT_IN('Abc')],
      ['Pack ID "Default" after the version', 'field("creatorPackId", "Default"); field("creatorPackVersion", "x");', VERSION],
      ['a GIF picture (export only)', 'creatorRows[0].type = "image"; creatorRows[0]._tempFile = new File(["GIF89a"], "anim.GIF");', null,
        '⚠️ Question 1\'s file "anim.GIF" cannot go into a pack file, which holds only JPG, PNG, WEBP, MP3 and WAV files.'],
      ['a GIF cover (export only)', 'StudioEditor.setCover(new File(["GIF89a"], "c.gif"), null, null);', null,
        '⚠️ The cover picture "c.gif" cannot go into a pack file, which holds only JPG, PNG, WEBP, MP3 and WAV files.'],
      ['a GIF picture after a bad version: the version first', 'creatorRows[0].type = "image"; creatorRows[0]._tempFile = new File(["GIF89a"], "anim.gif"); field("creatorPackVersion", "1");', VERSION],
    ];
    const before = stored(host);
    for (const [what, change, saveText, exportText] of CASES) {
      for (const action of ['save', 'export']) {
        const want = action === 'save' ? saveText : exportText === undefined ? saveText : exportText;
        await newPack(page, change);
        const answer = action === 'save' ? await save(page) : await exportPack(page);
        if (want === null) {
          assert.equal(answer, true, `${what} (${action}) saves`);
          await b.open(PACKS);
          writeMedia(host);
          continue;
        }
        assert.equal(answer, action === 'save' ? false : 'nothing', `${what} (${action})`);
        assert.equal(await statusText(page), want, `${what} (${action})`);
        assert.deepEqual(stored(host), before, `${what} (${action}) wrote nothing`);
        assert.equal((await editorState(page)).unsaved, true, `${what} (${action}) keeps the flag`);
      }
    }
    assert.equal(host.callsOf('dialog.save').length, 0);
  });

  await t.test('a refused row is scrolled into view, smoothly and centred, only on the Questions tab; a bad version takes the focus', async () => {
    const many = 'for (let i = 0; i < 40; i++) creatorRows.push({ ...creatorRows[0], question: "q" + i }); creatorRows[30].answer = ""; renderCreatorRows();';
    await newPack(page, many);
    await recordRowScrolls(page);
    await save(page);
    assert.deepEqual(await page.evaluate(() => window.__scrolls), [], 'the Details tab is shown');
    await page.click('#tabBtnQuestions');
    await save(page);
    assert.equal(await statusText(page), '⚠️ Question 31 is missing a question or answer.');
    assert.deepEqual(await page.evaluate(() => window.__scrolls), [{ index: '30', options: { behavior: 'smooth', block: 'center' } }]);
    await page.waitForFunction(() => {
      const box = document.querySelector('#creatorQuestionList .creator-row-card[data-index="30"]').getBoundingClientRect();
      return box.top >= 0 && box.bottom <= window.innerHeight;
    });

    await newPack(page, 'field("creatorPackVersion", "1");');
    await save(page);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'creatorPackVersion');
  });

  await t.test('a new pack: the record, a custom id shown afterwards, saved again under the same id', async () => {
    await reopen();
    await newPack(page, `field("creatorQuizName", "  "); field("creatorPackVersion", " 1.1.0-beta.1 "); field("creatorTags", " a, ,b ,");
      field("creatorAuthor", " Ann "); field("creatorDifficulty", ""); field("creatorAudience", "");`);
    assert.equal(await save(page), true);
    const state = await editorState(page);
    assert.match(state.editingId, /^custom-\d+$/);
    assert.deepEqual(state, { editingId: state.editingId, sourceId: null, unsaved: false, packIdField: state.editingId });
    assert.equal(await statusText(page), '✓ All changes saved');
    assert.equal(await toastText(page), '"My Custom Quiz" saved successfully!');
    assert.equal(await page.evaluate((key) => localStorage.getItem(key), 'ruzidiVozez.creatorDraft'), null);
    const quiz = host.readJson(`quizzes/${state.editingId}/quiz.json`);
    assert.deepEqual([quiz.name, quiz.packVersion, quiz.tags, quiz.author, quiz.difficulty, quiz.audience, quiz.theme],
      ['My Custom Quiz', '1.1.0-beta.1', ['a', 'b'], 'Ann', 'Easy', 'All Ages', 'noggintrix-classic']);
    assert.deepEqual(quiz.questions.map((x) => x.question), ['one', 'two']);

    await setField(page, 'creatorQuizName', 'Renamed');
    assert.equal(await save(page), true);
    assert.deepEqual(registryIds(host), ['p1', 'other', state.editingId]);
    assert.equal(host.readJson(`quizzes/${state.editingId}/quiz.json`).name, 'Renamed');

    // A Pack ID of 64 letters, digits and "-" is taken; an export with an empty name stores "My Quiz".
    const long = `a-${'0123456789'.repeat(6)}zz`;
    assert.equal(long.length, 64);
    await newPack(page, `field("creatorPackId", "${long}"); field("creatorQuizName", "");`);
    host.answerDialog('save', null);
    assert.equal(await exportPack(page), false);
    assert.equal(host.readJson(`quizzes/${long}/quiz.json`).name, 'My Quiz');
  });

  await t.test('a Pack ID of another stored pack asks first; declining changes nothing', async () => {
    await reopen();
    host.resetCalls();
    const before = stored(host);
    const REPLACE = { title: 'Replace quiz pack?', confirm: 'Replace Pack', cancel: 'Cancel' };
    const askAndAnswer = async (run, yes) => {
      const running = run();
      await page.waitForFunction(() => !document.getElementById('confirmationModalOverlay').hidden);
      assert.deepEqual(await confirmation(page), REPLACE);
      assert.match(await page.textContent('#confirmationModalMessage'), /"other" already belongs to the stored pack "Other Pack"/);
      // Clicked in the page: a pointer click first waits for the dialog to settle, seconds each time.
      await page.evaluate((id) => document.getElementById(id).click(), yes ? 'confirmationModalConfirmBtn' : 'confirmationModalCancelBtn');
      return running;
    };

    // A new pack, a copy and a move, each declined, on save and on export.
    const openers = {
      new: () => newPack(page, 'field("creatorPackId", "other");'),
      copy: async () => {
        await page.evaluate(async () => { creatorHasUnsavedChanges = false; await openCreatorCopy('p1'); });
        await setField(page, 'creatorPackId', 'other');
      },
      move: async () => {
        await editPack(page, 'p1');
        await setField(page, 'creatorPackId', 'other');
      },
    };
    for (const [mode, openIt] of Object.entries(openers)) {
      for (const action of [() => save(page), () => exportPack(page)]) {
        await openIt();
        const held = await editorState(page);
        const answer = await askAndAnswer(action, false);
        assert.ok(answer === false || answer === 'nothing', mode);
        assert.deepEqual(stored(host), before, `${mode}: nothing written`);
        assert.deepEqual(await editorState(page), held, `${mode}: editor unchanged`);
      }
    }
    assert.equal(host.callsOf('dialog.save').length, 0);

    // Saving a stored pack under its own id asks nothing.
    await editPack(page, 'p1');
    assert.equal(await save(page), true);
    assert.equal(await confirmation(page), null);

    // Agreeing replaces the other pack.
    await newPack(page, 'field("creatorPackId", "other");');
    assert.equal(await askAndAnswer(() => save(page), true), true);
    assert.equal(host.readJson('quizzes/other/quiz.json').name, 'Fresh');
    assert.equal((await editorState(page)).editingId, 'other');
  });

  await t.test('one action at a time: a double click makes one pack, and one export', async () => {
    await reopen();
    await newPack(page);
    host.inject('fs.writeTextFile', { delayMs: 150, times: 3 });
    await page.dblclick('#creatorHeaderFinalizeBtn');
    await page.click('#creatorHeaderPlayBtn');
    await page.waitForFunction(() => !StudioSave.isBusy() && creatorEditingId !== null);
    assert.equal(registryIds(host).filter((id) => id.startsWith('custom-')).length, 1, JSON.stringify(registryIds(host)));
    assert.equal(await screen(page), 'creator');

    // Export: one save dialog, one file.
    await newPack(page, 'field("creatorPackId", "twice");');
    const file = path.join(outDir, 'twice.nxquiz');
    host.resetCalls();
    host.answerDialog('save', file);
    host.inject('fs.writeTextFile', { delayMs: 150, times: 3 });
    await page.dblclick('#creatorHeaderExportBtn');
    await page.click('#creatorHeaderFinalizeBtn');
    await page.waitForFunction(() => document.getElementById('creatorDraftStatusText').textContent === '✅ Pack exported successfully!');
    assert.equal(await page.evaluate(() => StudioSave.isBusy()), false);
    assert.equal(host.callsOf('dialog.save').length, 1);
    assert.deepEqual(fs.readdirSync(outDir), ['twice.nxquiz']);
    host.clearInjections();

    // The guard is free again after a refusal, a failure and a declined question.
    await newPack(page, 'field("creatorPackVersion", "bad");');
    assert.equal(await save(page), false);
    await newPack(page, 'field("creatorPackId", "other");');
    const declined = save(page);
    await page.waitForFunction(() => !document.getElementById('confirmationModalOverlay').hidden);
    await answerConfirmation(page, false);
    assert.equal(await declined, false);
    host.inject('fs.writeTextFile', { error: 'No space left on device (os error 28)' });
    await newPack(page, 'field("creatorPackId", "fails");');
    assert.equal(await save(page), false);
    assert.equal(await save(page), true);
  });

  await t.test('a changed Pack ID moves the pack with its media; the old folder and entry are gone', async () => {
    await reopen();
    await editPack(page, 'p1');
    await setField(page, 'creatorPackId', 'p1-moved');
    await page.evaluate(() => saveCreatorDraft());
    assert.equal(await save(page), true);
    assert.deepEqual(await editorState(page), { editingId: 'p1-moved', sourceId: null, unsaved: false, packIdField: 'p1-moved' });
    assert.equal(await toastText(page), '"Pack One" saved successfully!');
    assert.deepEqual(registryIds(host), ['other', 'p1-moved']);
    assert.equal(fs.existsSync(host.abs('quizzes/p1')), false);
    const media = host.abs('quizzes/p1-moved/media');
    assert.deepEqual(fs.readdirSync(media).sort(), ['a.png', 'clip.wav', 'cover.png']);
    assert.deepEqual(fs.readFileSync(path.join(media, 'a.png')), PNG);
    assert.deepEqual(fs.readFileSync(path.join(media, 'clip.wav')), CLIP);
    const quiz = host.readJson('quizzes/p1-moved/quiz.json');
    assert.deepEqual([quiz.coverImage, ...quiz.questions.map((x) => x.media)], ['media/cover.png', 'media/a.png', 'media/clip.wav']);

    // A copy's first save takes the source's media and leaves the source in place.
    await page.evaluate(async () => { creatorHasUnsavedChanges = false; await openCreatorCopy('p1-moved'); });
    await setField(page, 'creatorPackId', 'the-copy');
    assert.equal(await save(page), true);
    assert.deepEqual(fs.readdirSync(host.abs('quizzes/the-copy/media')).sort(), ['a.png', 'clip.wav', 'cover.png']);
    assert.ok(fs.existsSync(host.abs('quizzes/p1-moved/media/a.png')));
  });

  await t.test('save failures keep the editor, the flag and the previous pack', async () => {
    await reopen();
    // A missing media file: the store's own message.
    await editPack(page, 'p1');
    await page.evaluate(() => { creatorRows[0].media = 'media/missing.png'; saveCreatorDraft(); });
    await setField(page, 'creatorPackId', 'p1-new');
    const before = stored(host);
    assert.equal(await save(page), false);
    assert.equal(await statusText(page), '❌ Save failed: Referenced media file is missing: media/missing.png');
    assert.equal(await toastText(page), 'Save failed: Referenced media file is missing: media/missing.png');
    assert.deepEqual(await editorState(page), { editingId: 'p1', sourceId: null, unsaved: true, packIdField: 'p1-new' });
    assert.deepEqual(stored(host), before);

    // A plain-text rejection of the host gets the fixed sentence.
    await editPack(page, 'p1');
    await page.evaluate(() => saveCreatorDraft());
    host.inject('fs.writeTextFile', { error: 'No space left on device (os error 28)' });
    assert.equal(await save(page), false);
    assert.equal(await statusText(page), '❌ Save failed: The quiz could not be saved.');
    assert.equal(await toastText(page), 'Save failed: The quiz could not be saved.');
    assert.equal((await editorState(page)).unsaved, true);

    // The old pack's deletion fails after the move was written: a save failure; the next save repeats the move.
    await editPack(page, 'p1');
    await setField(page, 'creatorPackId', 'p1-b');
    await page.evaluate(() => saveCreatorDraft());
    const rule = host.inject('fs.remove', { match: /quizzes\/p1$/, error: 'Permission denied (os error 13)' });
    assert.equal(await save(page), false);
    assert.equal(rule.hits, 1);
    assert.equal(await statusText(page), '❌ Save failed: The quiz could not be saved.');
    assert.deepEqual(await editorState(page), { editingId: 'p1', sourceId: null, unsaved: true, packIdField: 'p1-b' });
    assert.ok(host.fileExists('quizzes/p1-b/media/a.png') && host.fileExists('quizzes/p1/quiz.json'));
    host.clearInjections();
    // The repeat writes into the pack this editor wrote itself: no replace question.
    assert.equal(await save(page), true);
    assert.equal(await confirmation(page), null);
    assert.deepEqual(registryIds(host), ['other', 'p1-b']);
    assert.equal(fs.existsSync(host.abs('quizzes/p1')), false);
  });

  await t.test('export: cancelled, written, failed after the save', async () => {
    await reopen();
    await editPack(page, 'p1');
    await setField(page, 'creatorQuizName', 'Pack One v2');
    await page.evaluate(() => saveCreatorDraft());
    host.answerDialog('save', null);
    const running = exportPack(page);
    await page.waitForFunction(() => document.getElementById('creatorDraftStatusText').textContent === '⏳ Saving and packaging...');
    assert.equal(await running, false);
    assert.equal(await statusText(page), 'Export cancelled — quiz changes were saved.');
    assert.equal(host.readJson('quizzes/p1/quiz.json').name, 'Pack One v2');
    assert.equal((await editorState(page)).unsaved, false);

    const file = path.join(outDir, 'pack-one.nxquiz');
    host.answerDialog('save', file);
    assert.equal(await exportPack(page), true);
    assert.equal(await statusText(page), '✅ Pack exported successfully!');
    assert.equal(fs.readFileSync(file).subarray(0, 2).toString(), 'PK');
    // The export form hands the rows themselves to the store: they now hold the stored paths.
    assert.deepEqual(await page.evaluate(() => creatorRows.map((row) => row.media)), ['media/a.png', 'media/clip.wav']);

    await page.evaluate(() => saveCreatorDraft());
    const failing = path.join(outDir, 'fails.nxquiz');
    host.answerDialog('save', failing);
    host.inject('fs.writeFile', { match: 'fails.nxquiz', error: 'Read-only file system (os error 30)' });
    await page.evaluate(() => showToast('before'));
    assert.equal(await exportPack(page), 'nothing');
    assert.equal(await statusText(page), '❌ Export failed: Read-only file system (os error 30)');
    assert.equal((await editorState(page)).unsaved, false);
    assert.equal(await toastText(page), 'before', 'no toast');

    // A failed save step of an export reports an export failure and keeps the flag.
    await editPack(page, 'p1');
    await page.evaluate(() => { creatorRows[0].media = 'media/gone.png'; saveCreatorDraft(); });
    assert.equal(await exportPack(page), 'nothing');
    assert.equal(await statusText(page), '❌ Export failed: Referenced media file is missing: media/gone.png');
    assert.equal((await editorState(page)).unsaved, true);
  });

  await t.test('save and play ends on the setup screen with the saved pack active', async () => {
    await reopen();
    await newPack(page, 'field("creatorPackId", "play-me"); creatorRows[0].type = "image"; creatorRows[0]._tempFile = new File([new Uint8Array([1, 2])], "p.png"); creatorRows[0]._tempObjectUrl = URL.createObjectURL(creatorRows[0]._tempFile);');
    await page.click('#creatorHeaderPlayBtn');
    await page.waitForFunction(() => AppRouter.activeScreen === 'setup' && document.getElementById('toast').textContent !== '');
    assert.equal(await toastText(page), '"Fresh" saved — ready to play!');
    assert.equal(await page.evaluate(() => localStorage.getItem('ruzidiVozez.activePackId')), 'play-me');
    assert.deepEqual(await page.evaluate(() => creatorRows.map((row) => [row._tempFile, row._tempObjectUrl])), [[undefined, undefined], [undefined, undefined]]);
    assert.equal(host.fileExists('quizzes/play-me/media/p.png'), true);
  });

  await t.test('another pack opened while a save runs keeps its own state', async () => {
    await reopen();
    await newPack(page, 'field("creatorPackId", "slow");');
    host.inject('fs.writeTextFile', { delayMs: 300 });
    const saving = save(page);
    await page.evaluate(() => { creatorHasUnsavedChanges = false; return openCreatorNew(); });
    assert.equal(await saving, true);
    assert.deepEqual(await editorState(page), { editingId: null, sourceId: null, unsaved: false, packIdField: '' });
    assert.deepEqual(registryIds(host), ['p1', 'other', 'slow']);
  });

  await t.test('an edit typed while the save writes stays unsaved: in the draft, not in the pack; Play stays in the editor', async () => {
    for (const play of [false, true]) {
      await reopen();
      const id = play ? 'late-play' : 'late-save';
      await newPack(page, `field("creatorPackId", "${id}");`);
      // The edit lands after the record was taken, while the store writes.
      await page.evaluate(() => {
        const real = quizStorage.saveQuiz;
        quizStorage.saveQuiz = function (...args) {
          const writing = real.apply(this, args);
          const name = document.getElementById('creatorQuizName');
          name.value = 'Typed Later';
          name.dispatchEvent(new Event('input', { bubbles: true }));
          quizStorage.saveQuiz = real;
          return writing;
        };
      });
      assert.equal(await save(page, play), true);
      assert.equal(host.readJson(`quizzes/${id}/quiz.json`).name, 'Fresh');
      assert.deepEqual(await editorState(page), { editingId: id, sourceId: null, unsaved: true, packIdField: id });
      const draft = JSON.parse(await page.evaluate(() => localStorage.getItem('ruzidiVozez.creatorDraft')));
      assert.deepEqual([draft.name, draft.editingId], ['Typed Later', id]);
      assert.equal(await screen(page), 'creator');
      assert.equal(await statusText(page), '● Unsaved changes');
    }
  });

  await t.test('the editor stays live while an export writes: a row deleted meanwhile keeps the others\' files', async () => {
    await reopen();
    await newPack(page, `field("creatorPackId", "live");
      creatorRows = ["a", "b", "c"].map((letter) => {
        const file = new File([new Uint8Array([1, 2, 3])], letter + ".png");
        return { round: 1, type: "image", category: "General", question: letter, answer: letter, options: { A: "", B: "", C: "", D: "" },
          media: "media/live/" + letter + ".png", _tempFile: file, _tempObjectUrl: URL.createObjectURL(file) };
      });`);
    await page.evaluate(() => {
      const real = quizStorage.saveQuiz;
      quizStorage.saveQuiz = function (...args) {
        const writing = real.apply(this, args);
        creatorRows.splice(0, 1);
        saveCreatorDraft();
        quizStorage.saveQuiz = real;
        return writing;
      };
    });
    host.answerDialog('save', path.join(outDir, 'live.nxquiz'));
    assert.equal(await exportPack(page), true);
    assert.deepEqual(await page.evaluate(() => creatorRows.map((row) => [row.question, row.media, row._tempFile && row._tempFile.name])),
      [['b', 'media/live/b.png', 'b.png'], ['c', 'media/live/c.png', 'c.png']]);
    assert.equal((await editorState(page)).unsaved, true);

    // Without edits meanwhile the rows take the stored paths and their preview URLs are freed.
    await newPack(page, `field("creatorPackId", "quiet");
      const file = new File([new Uint8Array([4, 5])], "q.png");
      creatorRows[0].type = "image"; creatorRows[0].media = "media/x/q.png";
      creatorRows[0]._tempFile = file; creatorRows[0]._tempObjectUrl = URL.createObjectURL(file);
      window.__pickedUrl = creatorRows[0]._tempObjectUrl;`);
    host.answerDialog('save', path.join(outDir, 'quiet.nxquiz'));
    assert.equal(await exportPack(page), true);
    assert.deepEqual(await page.evaluate(() => [creatorRows[0].media, '_tempFile' in creatorRows[0], '_tempObjectUrl' in creatorRows[0]]),
      ['media/q.png', false, false]);
    assert.equal(await page.evaluate(() => fetch(window.__pickedUrl).then(() => 'readable', () => 'freed')), 'freed');
  });

  await t.test('picked files keep their names through saving again, a failed save\'s retry and the export', async () => {
    await reopen();
    // Two rows pick different files of one name; the rows keep their picks after every save.
    await newPack(page, `field("creatorPackId", "picks");
      creatorRows = ["one", "two"].map((text) => ({ round: 1, type: "image", category: "General", question: text, answer: text,
        options: { A: "", B: "", C: "", D: "" }, media: "media/fresh/pic.png", _tempFile: new File([text], "pic.png") }));
      StudioEditor.setCover(new File(["front"], "front.png"), null, null);`);
    const wanted = ['media/cover_front.png', 'media/pic.png', 'media/pic-2.png'];
    const stored = () => {
      const quiz = host.readJson('quizzes/picks/quiz.json');
      return [quiz.coverImage, ...quiz.questions.map((x) => x.media)];
    };
    const folder = () => Object.keys(host.snapshot('quizzes/picks/media')).map((p) => p.slice('quizzes/picks/'.length)).sort();
    assert.equal(await save(page), true);
    assert.deepEqual(stored(), wanted);
    assert.equal(await save(page), true);
    assert.deepEqual(stored(), wanted, 'saved again');

    host.inject('fs.writeTextFile', { match: 'quizzes/picks/quiz.json.tmp', error: 'No space left on device (os error 28)' });
    assert.equal(await save(page), false);
    assert.equal(await save(page), true);
    assert.deepEqual(stored(), wanted, 'the retry');
    assert.deepEqual(folder(), [...wanted].sort());

    const file = path.join(outDir, 'picks.nxquiz');
    host.answerDialog('save', file);
    assert.equal(await exportPack(page), true);
    assert.deepEqual(stored(), wanted, 'the export\'s save');
    const entries = unzipSync(fs.readFileSync(file));
    const media = Object.keys(entries).filter((name) => name.startsWith('media/')).sort();
    assert.deepEqual(media, [...wanted].sort());
    assert.deepEqual(wanted.map((name) => strFromU8(entries[name])), ['front', 'one', 'two']);
    assert.deepEqual(JSON.parse(strFromU8(entries['quiz.json'])).questions.map((x) => x.media), wanted.slice(1));
  });

  await t.test('a listing that fails before the replace question is reported; a preview cannot start while a save runs', async () => {
    await reopen();
    await newPack(page, 'field("creatorPackId", "listing");');
    await page.evaluate(() => {
      const real = quizStorage.listQuizzes;
      window.__restoreListing = () => { quizStorage.listQuizzes = real; };
      quizStorage.listQuizzes = () => Promise.reject(new Error('The pack list could not be read.'));
    });
    assert.equal(await save(page), false);
    assert.equal(await statusText(page), '❌ Save failed: The pack list could not be read.');
    assert.equal(await toastText(page), 'Save failed: The pack list could not be read.');
    assert.equal(await exportPack(page), 'nothing');
    assert.equal(await statusText(page), '❌ Export failed: The pack list could not be read.');
    await page.evaluate(() => window.__restoreListing());
    assert.equal(host.fileExists('quizzes/listing/quiz.json'), false);

    await page.evaluate(() => {
      const real = quizStorage.saveQuiz;
      quizStorage.saveQuiz = function (...args) {
        window.__previewStarted = startPreviewMode(0);
        quizStorage.saveQuiz = real;
        return real.apply(this, args);
      };
    });
    assert.equal(await save(page), true);
    assert.deepEqual(await page.evaluate(() => [window.__previewStarted, isPreviewMode]), [false, false]);
  });

  assert.deepEqual(b.pageErrors, []);
});
