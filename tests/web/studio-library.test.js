'use strict';
// The studio library screen on the real main page in Chromium over the fake host: the cards and
// what they show, hostile names as text, deletion (cancel, failure, confirm), opening a card,
// overlapping renders, a stale card, and the import button.

const test = require('node:test');
const assert = require('node:assert/strict');
const { q, studioBrowser, showStudioLibrary, card, screen, toastText } = require('./studio-page');

const HOSTILE = '<b>"x\' onerror=alert(1)';
const EMPTY_LINE = 'No editable quiz packs yet. Create a new pack or import one to get started.';

test('studio library', async (t) => {
  const b = await studioBrowser(t);
  const { page, host } = b;

  await t.test('only the built-in packs: the empty line', async () => {
    await b.open();
    await showStudioLibrary(page);
    const grid = await page.evaluate(() => {
      const node = document.getElementById('studioLibraryGridArea');
      return { text: node.textContent, lines: node.querySelectorAll('.poster-grid-message:not(.is-error)').length, cards: node.querySelectorAll('.poster-card').length };
    });
    assert.deepEqual(grid, { text: EMPTY_LINE, lines: 1, cards: 0 });
  });

  await t.test('stored packs as cards; names, descriptions and badges stay text', async () => {
    await b.open({
      mine: { name: HOSTILE, description: '<i>desc</i>', category: '<u>cat</u>', difficulty: 'Hard', coverImage: 'media/cover.png',
        questions: [q(1, 'a')] },
      shop: { source: 'official', name: 'Shop Pack', questions: [q(1, 'a'), q(2, 'b'), q(2, 'c')] },
    });
    await showStudioLibrary(page);
    const cards = await page.evaluate(() => [...document.querySelectorAll('#studioLibraryGridArea .poster-card')].map((node) => ({
      id: node.dataset.id,
      title: node.querySelector('.poster-title').textContent,
      hover: node.querySelector('.poster-title').getAttribute('title'),
      alt: node.querySelector('.poster-cover-img') ? node.querySelector('.poster-cover-img').getAttribute('alt') : null,
      description: node.querySelector('.poster-description').textContent,
      badges: [...node.querySelectorAll('.poster-badge')].map((x) => x.textContent),
      count: node.querySelector('.poster-meta-count').textContent,
      source: node.querySelector('.poster-meta-source').textContent,
      logo: !!node.querySelector('.poster-official-logo'),
      buttons: [...node.querySelectorAll('button')].map((x) => [x.className, x.textContent, x.title, x.dataset.id || '']),
    })));
    assert.deepEqual(cards, [
      {
        id: 'mine', title: HOSTILE, hover: HOSTILE, alt: HOSTILE, description: '<i>desc</i>', badges: ['🌐 <u>cat</u>', '📶 Hard'],
        count: '❓ 1 Question (1 Round)', source: '👥 Custom', logo: false,
        buttons: [
          ['poster-play-btn play-btn-action', 'Play', 'Play Quiz', ''],
          ['studio-card-btn copy-btn', '📋 Copy', 'Copy / Duplicate Pack', 'mine'],
          ['studio-card-btn edit-btn', '✏️ Edit', 'Edit Pack', 'mine'],
          ['poster-delete-btn delete-btn', '🗑️', 'Delete Pack', 'mine'],
        ],
      },
      {
        id: 'shop', title: 'Shop Pack', hover: 'Shop Pack', alt: null, description: 'No description provided.',
        badges: ['🌐 History', '📶 Hard'], count: '❓ 3 Questions (2 Rounds)', source: '👥 Official', logo: true,
        buttons: [
          ['poster-play-btn play-btn-action', 'Play', 'Play Quiz', ''],
          ['studio-card-btn copy-btn', '📋 Copy', 'Copy / Duplicate Pack', 'shop'],
          ['studio-card-btn edit-btn', '✏️ Edit', 'Edit Pack', 'shop'],
          ['poster-delete-btn delete-btn', '🗑️', 'Remove from Library', 'shop'],
        ],
      },
    ]);
    // Nothing of the values became markup.
    assert.equal(await page.locator('#studioLibraryGridArea b, #studioLibraryGridArea i, #studioLibraryGridArea u').count(), 0);
  });

  await t.test('delete: cancel keeps the pack, a failing delete says why, confirm removes it everywhere', async () => {
    await b.open({ keep: { name: 'Keep Me' }, gone: { name: 'Gone Soon' } });
    await page.evaluate(async () => {
      await LibraryService.renderLibrary();
      await HomeService.renderHomeLibrary();
    });
    await showStudioLibrary(page);

    await card(page, 'gone').locator('.delete-btn').click();
    assert.equal(await page.textContent('#deletePackName'), 'Gone Soon');
    await page.click('#deleteCancelBtn');
    assert.equal(await card(page, 'gone').count(), 1);
    assert.ok(host.fileExists('quizzes/gone/quiz.json'));

    host.inject('fs.remove', { error: 'Permission denied: quizzes/gone' });
    await card(page, 'gone').locator('.delete-btn').click();
    await page.click('#deleteConfirmBtn');
    await page.waitForFunction(() => document.getElementById('toast').classList.contains('visible'));
    assert.equal(await toastText(page), 'Permission denied: quizzes/gone');
    assert.equal(await card(page, 'gone').count(), 1);
    assert.equal(await screen(page), 'studioLibrary');

    await card(page, 'gone').locator('.delete-btn').click();
    await page.click('#deleteConfirmBtn');
    await page.waitForFunction(() => !document.querySelector('#studioLibraryGridArea [data-id="gone"], #libraryGridArea [data-id="gone"], #featuredGridArea [data-id="gone"]'));
    const left = await page.evaluate(() => ['studioLibraryGridArea', 'libraryGridArea', 'featuredGridArea'].map(
      (id) => [...document.querySelectorAll(`#${id} .poster-card`)].map((node) => node.dataset.id).filter((x) => x === 'gone' || x === 'keep')));
    assert.deepEqual(left, [['keep'], ['keep'], ['keep']]);
    assert.equal(host.fileExists('quizzes/gone/quiz.json'), false);
  });

  await t.test('a click on the card opens it in the editor; Play opens it on the setup screen', async () => {
    await b.open({ one: { name: 'Pack One', questions: [q(1, 'a')] } });
    await showStudioLibrary(page);
    await card(page, 'one').locator('.poster-card-body').click();
    await page.waitForFunction(() => AppRouter.activeScreen === 'creator');
    assert.equal(await page.inputValue('#creatorQuizName'), 'Pack One');
    assert.equal(await page.inputValue('#creatorPackId'), 'one');

    await showStudioLibrary(page);
    await card(page, 'one').locator('.play-btn-action').click();
    await page.waitForFunction(() => AppRouter.activeScreen === 'setup' && currentQuizName === 'Pack One');
  });

  await t.test('double clicks: a card opens its pack once, Create New Pack opens one blank pack', async () => {
    await b.open({ one: { name: 'Pack One', questions: [q(1, 'a'), q(1, 'b')] } });
    await showStudioLibrary(page);
    await card(page, 'one').locator('.poster-card-body').dblclick();
    await page.waitForFunction(() => AppRouter.activeScreen === 'creator' && creatorEditingId === 'one');
    assert.equal(await page.locator('#creatorQuestionList .creator-row-card').count(), 2);
    assert.equal(await page.evaluate(() => CreatorUnsavedChanges.hasChanges()), false);

    await showStudioLibrary(page);
    await page.dblclick('#studioCreatePackBtn');
    await page.waitForFunction(() => AppRouter.activeScreen === 'creator' && creatorEditingId === null);
    assert.equal(await page.evaluate(() => creatorRows.length), 1);
    assert.equal(await page.evaluate(() => document.getElementById('confirmationModalOverlay').hidden), true);
  });

  await t.test('overlapping renders: only the newest listing fills the grid, in one step', async () => {
    await b.open({ one: { name: 'Pack One' } });
    await showStudioLibrary(page);
    const outcome = await page.evaluate(async () => {
      const grid = document.getElementById('studioLibraryGridArea');
      const original = quizStorage.listQuizzes;
      let release;
      const gate = new Promise((resolve) => { release = resolve; });
      let calls = 0;
      // The first listing is slow and still holds a pack deleted meanwhile.
      quizStorage.listQuizzes = async function () {
        calls += 1;
        const list = await original.call(quizStorage);
        if (calls > 1) return list;
        await gate;
        return Object.assign({}, list, { ghost: { id: 'ghost', name: 'Ghost', source: 'local', questionCount: 1 } });
      };
      const records = [];
      const observer = new MutationObserver((found) => records.push(...found));
      observer.observe(grid, { childList: true });
      try {
        const slow = StudioLibraryService.renderStudioLibrary();
        await StudioLibraryService.renderStudioLibrary();
        release();
        await slow;
      } finally {
        quizStorage.listQuizzes = original;
      }
      await new Promise((resolve) => setTimeout(resolve, 0));
      observer.disconnect();
      return { ids: [...grid.querySelectorAll('.poster-card')].map((node) => node.dataset.id), mutations: records.length };
    });
    assert.deepEqual(outcome, { ids: ['one'], mutations: 1 });
  });

  await t.test('a stale card of a pack deleted elsewhere: "Quiz pack not found." and the grid is redrawn', async () => {
    await b.open({ one: { name: 'Pack One' }, two: { name: 'Pack Two' } });
    await showStudioLibrary(page);
    await page.evaluate(() => quizStorage.deleteQuiz('two'));
    await card(page, 'two').locator('.edit-btn').click();
    await page.waitForFunction(() => document.getElementById('toast').textContent === 'Quiz pack not found.');
    await page.waitForFunction(() => !document.querySelector('#studioLibraryGridArea [data-id="two"]'));
    assert.equal(await screen(page), 'studioLibrary');
  });

  await t.test('an error while listing shows the red line', async () => {
    await b.open({ one: { name: 'Pack One' } });
    const line = await page.evaluate(async () => {
      const original = quizStorage.listQuizzes;
      quizStorage.listQuizzes = async () => { throw new Error('broken'); };
      try {
        await StudioLibraryService.renderStudioLibrary();
      } finally {
        quizStorage.listQuizzes = original;
      }
      const node = document.querySelector('#studioLibraryGridArea .poster-grid-message');
      return [node.textContent, getComputedStyle(node).color];
    });
    assert.deepEqual(line, ['Error loading Studio library content.', 'rgb(239, 68, 68)']);
  });

  await t.test('one click on Import Pack starts one import', async () => {
    await b.open();
    await showStudioLibrary(page);
    await page.click('#studioImportPackBtn');
    assert.equal(await page.evaluate(() => window.__imports), 1);
  });

  assert.deepEqual(b.pageErrors, []);
});
