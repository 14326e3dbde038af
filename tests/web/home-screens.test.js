'use strict';
// Home and Library in Chromium with the fake host: cards drawn from the real storage, markup in
// pack values shown as text, favourites, opening a pack, deletion with its dialog, the grids'
// columns. Runs on a fixture page with the Home/Library markup (fixtures/home-screens.html).

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { FakeHost } = require('./fake-host');
const { launchChromium, ORIGIN } = require('./chromium');

const FIXTURE_URL = `${ORIGIN}/__fixtures/home-screens.html`;
const FIXTURE_FILE = path.join(__dirname, 'fixtures', 'home-screens.html');

const HOSTILE_NAME = '<img src=x onerror="window.__pwned=1">Quiz & "friends"';
const HOSTILE_ID = 'pack"quote\'<b>';
const COVER_PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');

function storedPack(host, id, fields = {}) {
  const quiz = {
    packVersion: '1.0.0', name: `Pack ${id}`, description: '', author: '', category: 'History', difficulty: 'Hard',
    audience: 'All Ages', tags: [], coverImage: '', theme: 'disco', questionCount: 2, roundCount: 1,
    questions: [{ round: 1, type: 'text', category: 'c', question: 'q1', answer: 'a', media: '', options: {} },
      { round: 1, type: 'text', category: 'c', question: 'q2', answer: 'a', media: '', options: {} }],
    ...fields,
  };
  host.writeText(`quizzes/${id}/quiz.json`, JSON.stringify(quiz, null, 2));
  const { questions, ...entry } = quiz;
  return { id, ...entry, source: fields.source || 'local' };
}

function writeRegistry(host, entries) {
  const registry = {};
  for (const entry of entries) registry[entry.id] = entry;
  host.writeText('library.json', JSON.stringify(registry));
}

async function openFixture(t, host) {
  const chrome = await launchChromium(host, {
    initScripts: [{ content: "localStorage.setItem('ruzidiVozez.nativeMigrated', 'v1');" }],
  });
  t.after(() => chrome.close());
  await chrome.page.route(FIXTURE_URL, (route) => route.fulfill({
    status: 200, contentType: 'text/html; charset=utf-8', body: fs.readFileSync(FIXTURE_FILE),
  }));
  await chrome.page.goto(FIXTURE_URL);
  await chrome.page.evaluate(() => window.__storageReady);
  await redraw(chrome.page);
  return chrome;
}

function redraw(page) {
  return page.evaluate(async () => {
    await HomeService.renderHomeLibrary();
    await LibraryService.renderLibrary();
  });
}

function cardIds(page, grid) {
  return page.$$eval(`#${grid} .poster-card`, (cards) => cards.map((c) => c.dataset.id));
}

test('cards: built-in and stored packs, values as text, covers', async (t) => {
  const host = new FakeHost();
  t.after(() => host.cleanup());
  const hostile = storedPack(host, HOSTILE_ID, { name: HOSTILE_NAME, description: '<b>bold</b>', category: '<i>c</i>',
    coverImage: 'media/cover.png' });
  fs.mkdirSync(host.abs(`quizzes/${HOSTILE_ID}/media`), { recursive: true });
  fs.writeFileSync(host.abs(`quizzes/${HOSTILE_ID}/media/cover.png`), COVER_PNG);
  const official = storedPack(host, 'cat-pack', { source: 'official', questionCount: 1, roundCount: 1 });
  writeRegistry(host, [hostile, official]);
  const { page, pageErrors } = await openFixture(t, host);

  assert.deepEqual(await cardIds(page, 'libraryGridArea'), ['default', 'music', 'abc', HOSTILE_ID, 'cat-pack']);
  assert.deepEqual(await cardIds(page, 'featuredGridArea'), ['default', 'music', 'abc', HOSTILE_ID, 'cat-pack']);

  const view = await page.evaluate((id) => {
    const cardEl = [...document.querySelectorAll('#libraryGridArea .poster-card')].find((c) => c.dataset.id === id);
    const img = cardEl.querySelector('.poster-cover-container > img');
    return {
      title: cardEl.querySelector('.poster-title').textContent,
      titleTip: cardEl.querySelector('.poster-title').getAttribute('title'),
      alt: img.getAttribute('alt'),
      src: img.getAttribute('src'),
      description: cardEl.querySelector('.poster-description').textContent,
      badges: [...cardEl.querySelectorAll('.poster-badge')].map((b) => b.textContent),
      buttonIds: [...cardEl.querySelectorAll('button[data-id]')].map((b) => b.dataset.id),
      meta: [...cardEl.querySelectorAll('.poster-meta-bar span')].map((s) => s.textContent),
      deleteTip: cardEl.querySelector('.poster-delete-btn').getAttribute('title'),
      logo: cardEl.querySelector('.poster-official-logo') !== null,
      elements: cardEl.querySelectorAll('b, i, img').length,
      pwned: window.__pwned,
    };
  }, HOSTILE_ID);
  assert.equal(view.title, HOSTILE_NAME);
  assert.equal(view.titleTip, HOSTILE_NAME);
  assert.equal(view.alt, HOSTILE_NAME);
  assert.equal(view.description, '<b>bold</b>');
  assert.deepEqual(view.badges, ['🌐 <i>c</i>', '📶 Hard']);
  assert.deepEqual(view.buttonIds, [HOSTILE_ID, HOSTILE_ID]);
  assert.deepEqual(view.meta, ['❓ 2 Questions (1 Round)', '👥 Custom']);
  assert.equal(view.deleteTip, 'Delete Pack');
  assert.equal(view.logo, false);
  assert.equal(view.elements, 1, 'only the cover picture is an element');
  assert.equal(view.pwned, undefined);
  assert.ok(view.src.startsWith(`${ORIGIN}/__nxfile/`), view.src);
  await page.waitForFunction((id) => {
    const cardEl = [...document.querySelectorAll('#libraryGridArea .poster-card')].find((c) => c.dataset.id === id);
    const img = cardEl.querySelector('.poster-cover-container > img');
    return img.complete && img.naturalWidth > 0;
  }, HOSTILE_ID);

  const builtIn = await page.evaluate(() => {
    const cardEl = document.querySelector('#libraryGridArea .poster-card[data-id="default"]');
    return {
      hasDelete: cardEl.querySelector('.poster-delete-btn') !== null,
      logoAlt: cardEl.querySelector('.poster-official-logo').getAttribute('alt'),
      source: cardEl.querySelector('.poster-meta-source').textContent,
    };
  });
  assert.deepEqual(builtIn, { hasDelete: false, logoAlt: 'Noggintrix Trivia and Quiz Systems', source: '👥 Built-in' });

  const catalogue = await page.evaluate(() => {
    const cardEl = document.querySelector('#libraryGridArea .poster-card[data-id="cat-pack"]');
    return [cardEl.querySelector('.poster-delete-btn').title, cardEl.querySelector('.poster-meta-source').textContent,
      cardEl.querySelector('.poster-meta-count').textContent, cardEl.querySelector('.poster-official-logo') !== null];
  });
  assert.deepEqual(catalogue, ['Remove from Library', '👥 Official', '❓ 1 Question (1 Round)', true]);

  // The delete dialog shows the name as text.
  await page.locator('#libraryGridArea .poster-delete-btn').first().click();
  assert.equal(await page.locator('#deletePackName').textContent(), HOSTILE_NAME);
  assert.equal(await page.locator('#deletePackName *').count(), 0);
  await page.click('#deleteCancelBtn');
  assert.deepEqual(pageErrors, []);
});

test('favourites: none shows every pack, one shows only it, unmarking brings all back; the star never opens', async (t) => {
  const host = new FakeHost();
  t.after(() => host.cleanup());
  writeRegistry(host, [storedPack(host, 'mine')]);
  const { page } = await openFixture(t, host);
  const all = ['default', 'music', 'abc', 'mine'];
  assert.deepEqual(await cardIds(page, 'featuredGridArea'), all);

  await page.click('#featuredGridArea .poster-card[data-id="music"] .poster-fav-btn');
  await page.waitForFunction(() => document.querySelectorAll('#featuredGridArea .poster-card').length === 1);
  assert.deepEqual(await cardIds(page, 'featuredGridArea'), ['music']);
  await page.waitForFunction(() => document.querySelector('#libraryGridArea .poster-card[data-id="music"] .poster-fav-btn').textContent === '★');
  assert.equal(await page.textContent('#libraryGridArea .poster-card[data-id="mine"] .poster-fav-btn'), '☆');

  // Marking a second one on the Library keeps both, in list order.
  await page.click('#libraryGridArea .poster-card[data-id="mine"] .poster-fav-btn');
  await page.waitForFunction(() => document.querySelectorAll('#featuredGridArea .poster-card').length === 2);
  assert.deepEqual(await cardIds(page, 'featuredGridArea'), ['music', 'mine']);

  await page.click('#featuredGridArea .poster-card[data-id="music"] .poster-fav-btn');
  await page.waitForFunction(() => document.querySelectorAll('#featuredGridArea .poster-card').length === 1);
  await page.click('#featuredGridArea .poster-card[data-id="mine"] .poster-fav-btn');
  await page.waitForFunction(() => document.querySelectorAll('#featuredGridArea .poster-card').length === 4);
  assert.deepEqual(await cardIds(page, 'featuredGridArea'), all);

  const record = await page.evaluate(() => window.__record);
  assert.deepEqual(record.navigations, []);
  assert.deepEqual(record.loads, []);
});

test('opening a pack: shows setup, then hands the pack to the loader there', async (t) => {
  const host = new FakeHost();
  t.after(() => host.cleanup());
  writeRegistry(host, [storedPack(host, 'mine')]);
  const { page } = await openFixture(t, host);

  await page.click('#libraryGridArea .poster-card[data-id="mine"] .poster-title');
  await page.waitForFunction(() => window.__record.navigations.length === 1);
  assert.deepEqual(await page.evaluate(() => window.__record), { navigations: ['setup'], loads: ['mine'], imports: 0 });

  await page.click('#libraryGridArea .poster-card[data-id="abc"] .poster-play-btn');
  await page.waitForFunction(() => window.__record.navigations.length === 2);
  assert.deepEqual(await page.evaluate(() => window.__record.loads), ['mine', 'abc']);

  // The pack's folder went away behind the card's back.
  fs.rmSync(host.abs('quizzes/mine'), { recursive: true });
  await page.click('#libraryGridArea .poster-card[data-id="mine"] .poster-play-btn');
  await page.waitForFunction(() => document.getElementById('toast').textContent !== '');
  assert.equal(await page.textContent('#toast'), 'Quiz pack not found.');
  assert.deepEqual(await page.evaluate(() => window.__record),
    { navigations: ['setup', 'setup', 'setup'], loads: ['mine', 'abc', 'mine'], imports: 0 });

  // A load that fails is reported by the card; the screen stays on setup.
  await page.evaluate(() => {
    window.loadQuizPackById = async () => { throw 'The quiz pack could not be read.'; };
  });
  await page.click('#libraryGridArea .poster-card[data-id="abc"] .poster-play-btn');
  await page.waitForFunction(() => document.getElementById('toast').textContent === 'The quiz pack could not be read.');
  assert.equal(await page.evaluate(() => window.__record.navigations.length), 4);

  // The hero and tiles lead on; Import Pack hands over to the import flow once per click.
  await page.click('#heroChooseQuizBtn');
  await page.click('#tileStudio');
  await page.click('#tileFindSomethingNew');
  await page.click('#libraryImportPackBtn');
  assert.deepEqual(await page.evaluate(() => [window.__record.navigations.slice(4), window.__record.imports]),
    [['library', 'studioLibrary', 'discover'], 1]);
});

test('opening two packs quickly: only the last click reports a failure; the hero and tiles answer Enter and Space', async (t) => {
  const host = new FakeHost();
  t.after(() => host.cleanup());
  writeRegistry(host, [storedPack(host, 'slow')]);
  const { page } = await openFixture(t, host);

  // The first pack's load is held until the test lets it fail, after the second click's load
  // has finished; the card's handler logs every failure it catches, reported or not.
  await page.evaluate(() => {
    window.__loaded = [];
    window.__caught = [];
    const logError = console.error;
    console.error = (...args) => {
      window.__caught.push(args.map(String).join(' '));
      logError.apply(console, args);
    };
    let failSlow = null;
    window.__failSlow = () => failSlow();
    window.loadQuizPackById = async (id) => {
      window.__record.loads.push(id);
      if (id === 'slow') {
        await new Promise((resolve, reject) => { failSlow = () => reject('slow pack failed'); });
      }
      window.__loaded.push(id);
    };
  });
  await page.click('#libraryGridArea .poster-card[data-id="slow"] .poster-play-btn');
  await page.click('#libraryGridArea .poster-card[data-id="abc"] .poster-play-btn');
  await page.waitForFunction(() => window.__loaded.includes('abc'));
  await page.evaluate(() => window.__failSlow());
  await page.waitForFunction(() => window.__caught.length > 0);
  assert.deepEqual(await page.evaluate(() => window.__caught), ['Failed to open quiz pack: slow pack failed']);
  assert.deepEqual(await page.evaluate(() => window.__record), { navigations: ['setup', 'setup'], loads: ['slow', 'abc'], imports: 0 });
  assert.deepEqual(await page.evaluate(() => window.__loaded), ['abc']);
  assert.equal(await page.textContent('#toast'), '');

  await page.focus('#heroChooseQuizBtn');
  await page.keyboard.press('Enter');
  await page.focus('#tileStudio');
  await page.keyboard.press(' ');
  assert.deepEqual(await page.evaluate(() => window.__record.navigations.slice(2)), ['library', 'studioLibrary']);
});

test('deleting: Cancel changes nothing, Confirm removes the card from both grids, a failure is shown', async (t) => {
  const host = new FakeHost();
  t.after(() => host.cleanup());
  writeRegistry(host, [storedPack(host, 'keep'), storedPack(host, 'gone')]);
  const { page } = await openFixture(t, host);
  const before = host.snapshot();

  await page.click('#featuredGridArea .poster-card[data-id="gone"] .poster-delete-btn');
  assert.equal(await page.isVisible('#deleteModalOverlay'), true);
  assert.equal(await page.textContent('#deletePackName'), 'Pack gone');
  // Neither Escape nor a click outside the box answers.
  await page.keyboard.press('Escape');
  await page.mouse.click(3, 3);
  assert.equal(await page.isVisible('#deleteModalOverlay'), true);
  await page.click('#deleteCancelBtn');
  assert.equal(await page.isVisible('#deleteModalOverlay'), false);
  assert.deepEqual(host.snapshot(), before);
  assert.deepEqual(await cardIds(page, 'featuredGridArea'), ['default', 'music', 'abc', 'keep', 'gone']);
  assert.deepEqual(await page.evaluate(() => window.__record.navigations), []);

  await page.click('#featuredGridArea .poster-card[data-id="gone"] .poster-delete-btn');
  await page.click('#deleteConfirmBtn');
  await page.waitForFunction(() => !document.querySelector('#libraryGridArea .poster-card[data-id="gone"]')
    && !document.querySelector('#featuredGridArea .poster-card[data-id="gone"]'));
  assert.equal(host.fileExists('quizzes/gone'), false);
  assert.deepEqual(Object.keys(host.readJson('library.json')), ['keep']);

  // A failing deletion keeps the card and says why.
  host.inject('fs.remove', { error: 'failed to remove path: quizzes/keep with error: Permission denied (os error 13)' });
  await page.click('#libraryGridArea .poster-card[data-id="keep"] .poster-delete-btn');
  await page.click('#deleteConfirmBtn');
  await page.waitForFunction(() => document.getElementById('toast').textContent !== '');
  assert.match(await page.textContent('#toast'), /Permission denied/);
  assert.deepEqual(await cardIds(page, 'libraryGridArea'), ['default', 'music', 'abc', 'keep']);
});

test('empty and failing lists, and the grid columns by window width', async (t) => {
  const host = new FakeHost();
  t.after(() => host.cleanup());
  const { page } = await openFixture(t, host);

  const messages = await page.evaluate(async () => {
    const real = quizStorage.listQuizzes;
    quizStorage.listQuizzes = async () => ({});
    await HomeService.renderHomeLibrary();
    await LibraryService.renderLibrary();
    const empty = [document.getElementById('featuredGridArea').textContent, document.getElementById('libraryGridArea').textContent];
    quizStorage.listQuizzes = async () => { throw new Error('nope'); };
    await HomeService.renderHomeLibrary();
    await LibraryService.renderLibrary();
    const failed = [document.getElementById('featuredGridArea').textContent, document.getElementById('libraryGridArea').textContent];
    quizStorage.listQuizzes = real;
    return { empty, failed };
  });
  assert.deepEqual(messages, {
    empty: ['No quizzes found in your library.', 'No installed quizzes found.'],
    failed: ['Error loading library.', 'Error loading library content.'],
  });

  await redraw(page);
  for (const [width, columns] of [[1300, 3], [1100, 2], [900, 2], [850, 1]]) {
    await page.setViewportSize({ width, height: 800 });
    const count = await page.$eval('#libraryGridArea', (grid) => getComputedStyle(grid).gridTemplateColumns.split(' ').length);
    assert.equal(count, columns, `width ${width}`);
  }
});
