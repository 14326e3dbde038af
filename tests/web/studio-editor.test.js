'use strict';
// The studio editor on the real main page in Chromium over the fake host: the three open modes
// (with and without unsaved edits), the details controls and card preview, the cover picker,
// the question rows, the draft, and values that must stay text.

const test = require('node:test');
const assert = require('node:assert/strict');
const {
  DRAFT_KEY, q, studioBrowser, showStudioLibrary, card, confirmation, answerConfirmation, screen, toastText, statusText, rows,
} = require('./studio-page');

const UNSAVED = { title: 'Unsaved quiz changes', confirm: 'Leave without saving', cancel: 'Stay and save' };
const PNG = Buffer.from('89504e470d0a1a0a0000000d4948445200000001000000010806000000' +
  '1f15c4890000000d49444154789c63f8cfc0f01f0005000201ff0a2b7c0000000049454e44ae426082', 'hex');

const PACKS = {
  p1: {
    name: 'Pack One', author: 'Ann', packVersion: '2.3.4', category: 'Science', difficulty: 'Weird', audience: 'Kids',
    theme: 'disco', description: 'About science', tags: ['a', 'b'],
    questions: [
      q(1, 'first', { media: 'assets/packs/media/pub/a.png', type: 'image' }),
      q(3, 'second', { type: 'mc', answer: 'C', options: { A: 'w', B: 'x', C: 'y', D: 'z' } }),
      q(3, 'third', { options: undefined }),
    ],
  },
  p2: { name: 'Pack Two', theme: 'bogus', tags: 'plain text tags', questions: [q(1, 'only')] },
};

function draft(page) {
  return page.evaluate((key) => localStorage.getItem(key), DRAFT_KEY);
}

function hasChanges(page) {
  return page.evaluate(() => CreatorUnsavedChanges.hasChanges());
}

/** The studio library with edits held by the editor, as after a preview that ended on another screen. */
async function studioWithHeldEdits(page) {
  await page.evaluate(async () => {
    creatorHasUnsavedChanges = false;
    await openCreatorEdit('p1');
    document.getElementById('creatorQuizName').value = 'Held edit';
    saveCreatorDraft();
    creatorHasUnsavedChanges = false;
    AppRouter.navigate('studioLibrary');
    creatorHasUnsavedChanges = true;
    await StudioLibraryService.renderStudioLibrary();
  });
}

/** Opens a stored pack in the editor, dropping whatever an earlier step left unsaved. */
function editWithoutHeldEdits(page, id) {
  return page.evaluate((packId) => {
    creatorHasUnsavedChanges = false;
    return openCreatorEdit(packId);
  }, id);
}

async function waitForDialog(page) {
  await page.waitForFunction(() => !document.getElementById('confirmationModalOverlay').hidden);
  return confirmation(page);
}

test('studio editor', async (t) => {
  const b = await studioBrowser(t);
  const { page } = b;
  await b.open(PACKS);

  await t.test('a new pack: one blank row, the defaults, nothing unsaved', async () => {
    await showStudioLibrary(page);
    await page.click('#studioCreatePackBtn');
    await page.waitForFunction(() => AppRouter.activeScreen === 'creator');
    assert.deepEqual(await rows(page), [{ round: 1, type: 'text', category: 'General Knowledge', question: '', answer: '', media: '',
      options: { A: '', B: '', C: '', D: '' } }]);
    const shown = await page.evaluate(() => ({
      badge: document.getElementById('creatorQuestionsBadge').textContent,
      version: document.getElementById('creatorPackVersion').value,
      id: document.getElementById('creatorPackId').value,
      difficulty: document.getElementById('creatorDifficulty').value,
      audience: document.getElementById('creatorAudience').value,
      theme: document.getElementById('creatorThemeSelect').value,
      title: document.getElementById('creatorHeaderPackTitle').textContent,
      detailsShown: !document.getElementById('creatorTabDetails').hidden,
    }));
    assert.deepEqual(shown, { badge: '(1)', version: '1.0.0', id: '', difficulty: 'Easy', audience: 'All Ages', theme: 'noggintrix-classic',
      title: 'My Quiz Pack', detailsShown: true });
    assert.equal(await statusText(page), '✏️ New pack — configure details & add questions');
    assert.equal(await hasChanges(page), false);
    assert.equal(await draft(page), null);
    await page.click('#creatorBackToStudioBtn');
    assert.equal(await screen(page), 'studioLibrary');
    assert.equal(await confirmation(page), null);
  });

  await t.test('edit: the stored details, normalised media paths, four options for every row', async () => {
    await showStudioLibrary(page);
    await card(page, 'p1').locator('.edit-btn').click();
    await page.waitForFunction(() => AppRouter.activeScreen === 'creator');
    const fields = await page.evaluate(() => Object.fromEntries(['creatorQuizName', 'creatorAuthor', 'creatorPackId', 'creatorPackVersion',
      'creatorCategory', 'creatorDifficulty', 'creatorAudience', 'creatorThemeSelect', 'creatorDescription', 'creatorTags']
      .map((id) => [id, document.getElementById(id).value])));
    assert.deepEqual(fields, {
      creatorQuizName: 'Pack One', creatorAuthor: 'Ann', creatorPackId: 'p1', creatorPackVersion: '2.3.4', creatorCategory: 'Science',
      creatorDifficulty: '', creatorAudience: 'Kids', creatorThemeSelect: 'disco', creatorDescription: 'About science', creatorTags: 'a, b',
    });
    const held = await rows(page);
    assert.deepEqual(held.map((row) => [row.round, row.type, row.media, row.answer]), [
      [1, 'image', 'media/pub/a.png', 'answer first'], [3, 'mc', '', 'C'], [3, 'text', '', 'answer third']]);
    assert.deepEqual(held[2].options, { A: '', B: '', C: '', D: '' });
    assert.equal(await statusText(page), '✏️ Editing "Pack One"');
    assert.equal(await page.textContent('#creatorDescCounter'), '13/500');
    assert.equal(await hasChanges(page), false);

    // A text value of tags is shown unchanged; an unknown theme is the default one.
    await showStudioLibrary(page);
    await card(page, 'p2').locator('.edit-btn').click();
    await page.waitForFunction(() => document.getElementById('creatorPackId').value === 'p2');
    assert.equal(await page.inputValue('#creatorTags'), 'plain text tags');
    assert.equal(await page.inputValue('#creatorThemeSelect'), 'noggintrix-classic');
  });

  await t.test('copy: "-COPY", no Pack ID, version 1.0.0, and it starts unsaved', async () => {
    await showStudioLibrary(page);
    await card(page, 'p1').locator('.copy-btn').click();
    await page.waitForFunction(() => AppRouter.activeScreen === 'creator');
    assert.equal(await page.inputValue('#creatorQuizName'), 'Pack One-COPY');
    assert.equal(await page.inputValue('#creatorPackId'), '');
    assert.equal(await page.inputValue('#creatorPackVersion'), '1.0.0');
    assert.equal(await statusText(page), '📋 Copied "Pack One" — click Save to save as new pack');
    assert.deepEqual(await page.evaluate(() => [creatorEditingId, creatorSourceQuizId]), [null, 'p1']);
    assert.equal(await hasChanges(page), true);
    assert.ok(await draft(page));

    await page.click('#creatorBackToStudioBtn');
    assert.deepEqual(await waitForDialog(page), UNSAVED);
    await answerConfirmation(page, false);
    assert.equal(await screen(page), 'creator');
    assert.equal(await hasChanges(page), true);
  });

  await t.test('each open mode asks before it replaces held edits', async (t2) => {
    const modes = [
      { name: 'new', click: '#studioCreatePackBtn', expectName: '' },
      { name: 'edit', click: '[data-id="p2"] .edit-btn', expectName: 'Pack Two' },
      { name: 'copy', click: '[data-id="p2"] .copy-btn', expectName: 'Pack Two-COPY' },
    ];
    for (const mode of modes) {
      await t2.test(mode.name, async () => {
        // Staying shows the editor with the edits it holds.
        await studioWithHeldEdits(page);
        await page.click(`#studioLibraryScreen ${mode.click}`);
        assert.deepEqual(await waitForDialog(page), UNSAVED);
        await answerConfirmation(page, false);
        await page.waitForFunction(() => AppRouter.activeScreen === 'creator');
        assert.equal(await page.inputValue('#creatorQuizName'), 'Held edit');
        assert.equal(await hasChanges(page), true);
        assert.ok(await draft(page));

        // Leaving drops them and opens what was asked for.
        await studioWithHeldEdits(page);
        await page.click(`#studioLibraryScreen ${mode.click}`);
        await waitForDialog(page);
        await answerConfirmation(page, true);
        await page.waitForFunction((name) => AppRouter.activeScreen === 'creator'
          && document.getElementById('creatorQuizName').value === name, mode.expectName);
        assert.equal(await hasChanges(page), mode.name === 'copy');
        assert.equal(!!(await draft(page)), mode.name === 'copy');
      });
    }
  });

  await t.test('overlapping opens: the newest one is shown', async () => {
    const shown = await page.evaluate(async () => {
      creatorHasUnsavedChanges = false;
      const original = quizStorage.getQuiz;
      let release;
      const gate = new Promise((resolve) => { release = resolve; });
      quizStorage.getQuiz = async function (id) {
        const pack = await original.call(quizStorage, id);
        if (id === 'p1') await gate;
        return pack;
      };
      try {
        const slow = openCreatorEdit('p1');
        await openCreatorEdit('p2');
        release();
        await slow;
      } finally {
        quizStorage.getQuiz = original;
      }
      return [creatorEditingId, document.getElementById('creatorQuizName').value, creatorRows.length];
    });
    assert.deepEqual(shown, ['p2', 'Pack Two', 1]);
  });

  await t.test('rows: add, delete and type switches keep every other value', async () => {
    await editWithoutHeldEdits(page, 'p1');
    await page.click('#tabBtnQuestions');
    const list = page.locator('#creatorQuestionList .creator-row-card');
    await list.nth(2).locator('[data-field="category"]').fill('Typed <b>cat</b>');
    await list.nth(0).locator('[data-field="question"]').fill('Edited first');
    assert.equal(await hasChanges(page), true);

    // Added below a row of round 3: round 3.
    await page.click('#creatorAddQuestion');
    assert.equal(await list.count(), 4);
    assert.equal(await page.textContent('#creatorQuestionsBadge'), '(4)');
    assert.equal(await list.nth(3).locator('[data-field="round"]').inputValue(), '3');

    // Switching to multiple choice: a word answer becomes A, a letter answer stays.
    await list.nth(2).locator('.creator-type-select').selectOption('mc');
    await list.nth(0).locator('[data-field="answer"]').first().fill('c');
    await list.nth(0).locator('[data-field="answer"]').first().fill('C');
    await list.nth(0).locator('.creator-type-select').selectOption('mc');
    const afterSwitch = await rows(page);
    assert.deepEqual(afterSwitch.map((row) => [row.type, row.answer, row.media]), [
      ['mc', 'C', 'media/pub/a.png'], ['mc', 'C', ''], ['mc', 'A', ''], ['text', '', '']]);
    assert.equal(await list.nth(2).locator('.creator-mc-answer').inputValue(), 'A');
    assert.equal(await list.nth(0).locator('.creator-mc-answer').inputValue(), 'C');
    const visible = async (n, selector) => list.nth(n).locator(selector).isVisible();
    assert.deepEqual([await visible(2, '.creator-mc-options'), await visible(2, '.creator-regular-answer'), await visible(2, '.creator-media-container')],
      [true, false, false]);

    // Back to a text row: the Answer field shows what the row holds; media stays in the row.
    await list.nth(0).locator('.creator-type-select').selectOption('music');
    assert.equal(await list.nth(0).locator('.creator-regular-answer input').inputValue(), 'C');
    assert.equal(await visible(0, '.creator-media-container'), true);
    assert.equal(await list.nth(0).locator('.creator-file-input').getAttribute('accept'), '.mp3,.wav,audio/mpeg,audio/wav');

    // Deleting the first row keeps the others' values; the list is renumbered.
    await list.nth(0).locator('.creator-delete-btn').click();
    const left = await rows(page);
    assert.deepEqual(left.map((row) => [row.question, row.category, row.type, row.answer]), [
      ['second', 'General', 'mc', 'C'], ['third', 'Typed <b>cat</b>', 'mc', 'A'], ['', 'General Knowledge', 'text', '']]);
    assert.deepEqual(left[0].options, { A: 'w', B: 'x', C: 'y', D: 'z' });
    assert.equal(await list.nth(0).locator('.creator-row-title').textContent(), 'Question 1');
    assert.equal(await list.nth(1).locator('[data-field="category"]').inputValue(), 'Typed <b>cat</b>');

    // An option typed into a row without options gets the record of four.
    await list.nth(1).locator('[data-field="optionB"]').fill('Bee');
    assert.deepEqual((await rows(page))[1].options, { A: '', B: 'Bee', C: '', D: '' });

    // Deleting every row leaves the empty line.
    for (let i = 0; i < 3; i++) await list.nth(0).locator('.creator-delete-btn').click();
    assert.equal(await page.textContent('#creatorQuestionList .creator-empty'), 'No questions yet. Click ➕ Add Question to get started.');
    await page.click('#creatorAddQuestion');
    assert.equal((await rows(page))[0].round, 1);
  });

  await t.test('the draft: its shape after edits, rewritten at each change, kept across a reload', async () => {
    await editWithoutHeldEdits(page, 'p2');
    assert.equal(await draft(page), null);
    await page.click('#tabBtnDetails');
    await page.fill('#creatorQuizName', '  Renamed  ');
    await page.fill('#creatorPackVersion', '');
    await page.click('#tabBtnQuestions');
    await page.locator('#creatorQuestionList [data-field="question"]').fill('Now this');
    // A picked file is no part of the draft.
    await page.evaluate(() => {
      creatorRows[0]._tempFile = new File(['x'], 'x.png');
      creatorRows[0]._tempObjectUrl = 'blob:nothing';
      saveCreatorDraft();
    });
    const record = JSON.parse(await draft(page));
    assert.deepEqual(Object.keys(record), ['editingId', 'name', 'packVersion', 'theme', 'questions']);
    assert.deepEqual({ ...record, questions: undefined }, {
      editingId: 'p2', name: 'Renamed', packVersion: '1.0.0', theme: 'noggintrix-classic', questions: undefined });
    assert.equal(record.questions.length, 1);
    assert.equal(record.questions[0].question, 'Now this');
    assert.ok(!('_tempFile' in record.questions[0]) && !('_tempObjectUrl' in record.questions[0]));
    assert.equal(await statusText(page), '● Unsaved changes');

    // Unloading the page is held while edits are unsaved, and the draft outlives the reload.
    const held = await page.evaluate(() => {
      const event = new Event('beforeunload', { cancelable: true });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    });
    assert.equal(held, true);
    const written = await draft(page);
    page.once('dialog', (dialog) => dialog.accept());
    await page.reload();
    await page.waitForFunction(() => typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home');
    // The studio's files come after Home; the cases after this one start from there.
    await page.evaluate(() => whenLateScriptsReady());
    assert.equal(await draft(page), written);
    const free = await page.evaluate(() => {
      const event = new Event('beforeunload', { cancelable: true });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    });
    assert.equal(free, false);
  });

  await t.test('a draft that cannot be written: the status says so, the edits stay unsaved', async () => {
    await editWithoutHeldEdits(page, 'p2');
    await page.evaluate(() => {
      window.__setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function () { throw new DOMException('full', 'QuotaExceededError'); };
    });
    try {
      await page.fill('#creatorAuthor', 'Bob');
    } finally {
      await page.evaluate(() => { Storage.prototype.setItem = window.__setItem; });
    }
    assert.equal(await statusText(page), '⚠️ Could not save draft');
    assert.equal(await hasChanges(page), true);
    await page.click('#creatorStatusDismissBtn');
    assert.equal(await page.isVisible('#creatorDraftStatus'), false);
    await page.evaluate(() => setCreatorStatus('next'));
    assert.equal(await page.isVisible('#creatorDraftStatus'), true);
  });

  await t.test('pack values and typed text stay text in the header, preview and status', async () => {
    const hostile = '<img src=x onerror="window.__pwned=1">"\'&';
    await page.evaluate((name) => {
      creatorHasUnsavedChanges = false;
      openCreatorNew();
    }, hostile);
    await page.waitForFunction(() => AppRouter.activeScreen === 'creator');
    await page.fill('#creatorQuizName', hostile);
    await page.fill('#creatorCategory', hostile);
    await page.fill('#creatorDescription', hostile);
    const shown = await page.evaluate(() => ({
      title: document.getElementById('creatorHeaderPackTitle').textContent,
      previewTitle: document.querySelector('#creatorCardPreviewContainer .poster-title').textContent,
      previewHover: document.querySelector('#creatorCardPreviewContainer .poster-title').getAttribute('title'),
      description: document.querySelector('#creatorCardPreviewContainer .poster-description').textContent,
      badge: document.querySelector('#creatorCardPreviewContainer .poster-badge.category').textContent,
      images: document.querySelectorAll('#creatorScreen img[src="x"]').length,
    }));
    assert.deepEqual(shown, { title: hostile, previewTitle: hostile, previewHover: hostile, description: hostile, badge: `🌐 ${hostile}`, images: 0 });
    assert.equal(await page.evaluate(() => window.__pwned), undefined);
  });

  await t.test('details: counter, limits and defaults of the card preview', async () => {
    await page.evaluate(() => {
      creatorHasUnsavedChanges = false;
      openCreatorNew();
    });
    await page.fill('#creatorDescription', 'x'.repeat(600));
    assert.equal((await page.inputValue('#creatorDescription')).length, 500);
    assert.equal(await page.textContent('#creatorDescCounter'), '500/500');
    await page.fill('#creatorQuizName', '   ');
    await page.fill('#creatorDescription', '');
    const preview = await page.evaluate(() => ({
      title: document.querySelector('#creatorCardPreviewContainer .poster-title').textContent,
      description: document.querySelector('#creatorCardPreviewContainer .poster-description').textContent,
      badges: [...document.querySelectorAll('#creatorCardPreviewContainer .poster-badge')].map((x) => x.textContent),
      count: document.querySelector('#creatorCardPreviewContainer .poster-meta-count').textContent,
      source: document.querySelector('#creatorCardPreviewContainer .poster-meta-source').textContent,
      play: [document.querySelector('.creator-preview-play').textContent, document.querySelector('.creator-preview-play').title],
      counter: document.getElementById('creatorDescCounter').textContent,
    }));
    assert.deepEqual(preview, {
      title: 'My Quiz Pack', description: 'No description provided.', badges: ['🌐 General Knowledge', '📶 Easy'],
      count: '❓ 1 Question (1 Round)', source: '👥 Custom', play: ['Play Now', 'Save and play quiz'], counter: '0/500',
    });
    assert.equal(await page.inputValue('#creatorPackId').then(() => page.getAttribute('#creatorPackId', 'maxlength')), '64');
    assert.equal(await page.getAttribute('#creatorPackVersion', 'maxlength'), '40');
  });

  await t.test('cover: a refused picture, a picked one (twice), then removed', async () => {
    await editWithoutHeldEdits(page, 'p2');
    const pick = async (trigger, file) => {
      const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click(trigger)]);
      await chooser.setFiles(file);
    };
    await pick('#creatorChooseCoverBtn', { name: 'cover.bmp', mimeType: 'image/bmp', buffer: PNG });
    await page.waitForFunction(() => document.getElementById('toast').classList.contains('visible'));
    assert.equal(await toastText(page), "Unsupported image format '.bmp'. Allowed formats: JPG, PNG, WEBP, GIF.");
    assert.equal(await hasChanges(page), false);
    assert.equal(await page.locator('#creatorCardPreviewContainer .poster-cover-img').count(), 0);

    const png = { name: 'cover.png', mimeType: 'image/png', buffer: PNG };
    await pick('#creatorChooseCoverBtn', png);
    await page.waitForFunction(() => creatorCoverFile !== null);
    const src = await page.getAttribute('#creatorCardPreviewContainer .poster-cover-img', 'src');
    assert.match(src, /^blob:/);
    assert.equal(await hasChanges(page), true);

    // The same file again still counts, through the preview's badge this time.
    await page.evaluate(() => { creatorHasUnsavedChanges = false; });
    await pick('.creator-preview-badge', png);
    await page.waitForFunction(() => creatorHasUnsavedChanges === true);
    const again = await page.getAttribute('#creatorCardPreviewContainer .poster-cover-img', 'src');
    assert.notEqual(again, src);
    // The earlier preview URL was released.
    assert.equal(await page.evaluate((url) => fetch(url).then(() => 'loaded', () => 'released'), src), 'released');

    await page.click('#creatorRemoveCoverBtn');
    assert.equal(await page.textContent('#creatorCardPreviewContainer .creator-preview-empty'), '🖼️Click to select artwork');
    assert.deepEqual(await page.evaluate(() => [creatorCoverFile, creatorCoverUrl, creatorCoverPath]), [null, null, null]);
  });

  await t.test('Load CSV to Edit', async (t2) => {
    const csv = (name, text, mimeType = 'text/csv') => ({ name, mimeType, buffer: Buffer.from(text) });
    const load = (file) => page.setInputFiles('#creatorImportCSV', file);
    const GOOD = 'round,type,category,question,answer,media,optionA,optionB,optionC,optionD,extra\n'
      + '1,text,,Capital of France?,Paris,,,,,,x\n2,mc,Sci,<b>Largest</b>?,c,assets/packs/media/a.png,Mars,Venus,Jupiter,Saturn,y\n';

    await t2.test('rows without content are replaced without a question', async () => {
      await page.evaluate(() => {
        creatorHasUnsavedChanges = false;
        return openCreatorNew();
      });
      await page.click('#tabBtnQuestions');
      await load(csv('General-Knowledge.csv', GOOD));
      await page.waitForFunction(() => creatorRows.length === 2);
      assert.equal(await confirmation(page), null);
      assert.deepEqual(await rows(page), [
        { round: 1, type: 'text', category: 'General Knowledge', question: 'Capital of France?', answer: 'Paris', media: '',
          options: { A: '', B: '', C: '', D: '' } },
        { round: 2, type: 'mc', category: 'Sci', question: '<b>Largest</b>?', answer: 'C', media: 'media/a.png',
          options: { A: 'Mars', B: 'Venus', C: 'Jupiter', D: 'Saturn' } },
      ]);
      assert.equal(await page.evaluate(() => Object.keys(creatorRows[0]).join()), 'round,type,category,question,answer,media,options');
      assert.equal(await page.inputValue('#creatorQuizName'), 'General Knowledge');
      assert.equal(await statusText(page), '✅ Loaded 2 questions from "General-Knowledge.csv"');
      assert.equal(await page.locator('#creatorQuestionList .creator-row-card').count(), 2);
      assert.equal(await page.locator('#creatorQuestionList b').count(), 0);
      assert.equal(await hasChanges(page), true);
      assert.ok(await draft(page));
    });

    await t2.test('rows with content: the question first; keeping them, or a faulty file, changes nothing', async () => {
      const before = await rows(page);
      await load(csv('other.csv', GOOD));
      assert.deepEqual(await waitForDialog(page), { title: 'Replace all questions?', confirm: 'Replace questions', cancel: 'Keep current questions' });
      await answerConfirmation(page, false);
      await page.waitForFunction(() => document.getElementById('creatorDraftStatusText').textContent.startsWith('CSV import cancelled'));
      assert.equal(await statusText(page), 'CSV import cancelled — your questions were not changed.');
      assert.deepEqual(await rows(page), before);

      await load(csv('bad.csv', 'round,type,question,answer,media\n1,essay,Q?,A,\n'));
      await waitForDialog(page);
      await answerConfirmation(page, true);
      await page.waitForFunction(() => document.getElementById('creatorDraftStatusText').textContent.startsWith('❌'));
      assert.equal(await statusText(page), '❌ Row 2: invalid type "essay".');
      assert.deepEqual(await rows(page), before);
      assert.equal(await page.inputValue('#creatorQuizName'), 'General Knowledge');
    });

    await t2.test('UTF-16 with its byte-order mark; a file too large is refused before it is read', async () => {
      await page.evaluate(() => { creatorRows = [blankRow(1)]; });
      const utf16 = Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from('round,type,question,answer,media\n1,text,Ünïcode?,Jä,\n', 'utf16le')]);
      await load({ name: 'wide.csv', mimeType: 'text/csv', buffer: utf16 });
      await page.waitForFunction(() => creatorRows.length === 1 && creatorRows[0].question === 'Ünïcode?');
      assert.equal((await rows(page))[0].answer, 'Jä');

      const outcome = await page.evaluate(async () => {
        creatorRows = [blankRow(1)];
        let read = false;
        const huge = { name: 'huge.csv', size: 200 * 1024 * 1024, arrayBuffer: async () => { read = true; return new ArrayBuffer(0); } };
        const loaded = await importCSVToEditor({ target: { files: [huge], value: 'x' } });
        return { loaded, read, rows: creatorRows.length, status: document.getElementById('creatorDraftStatusText').textContent };
      });
      assert.deepEqual(outcome, { loaded: false, read: false, rows: 1, status: '❌ The CSV file is too large: at most 10 MiB can be read.' });
    });
  });

  await t.test('a pack deleted while the editor holds it becomes a new pack there', async () => {
    await studioWithHeldEdits(page);
    await page.evaluate(() => quizStorage.deleteQuiz('p1'));
    await page.click('#studioCreatePackBtn');
    await waitForDialog(page);
    await answerConfirmation(page, false);
    await page.waitForFunction(() => AppRouter.activeScreen === 'creator' && creatorEditingId === null);
    assert.equal(await page.inputValue('#creatorQuizName'), 'Held edit');
    assert.equal(await hasChanges(page), true);
    await b.open(PACKS);
  });

  assert.deepEqual(b.pageErrors, []);
});
