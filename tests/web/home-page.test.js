'use strict';
// Home, Library and the theme inside the real main page (web/noggintrix-trivia.html) with the fake
// host: the start-up draws the cards once the storage has started, the management screens wear
// the default theme, and the delete dialog and its red button work with the page's own sheets.

const test = require('node:test');
const assert = require('node:assert/strict');
const { FakeHost } = require('./fake-host');
const { launchChromium, ORIGIN } = require('./chromium');

const MAIN_PAGE = `${ORIGIN}/noggintrix-trivia.html`;

function writeStoredPack(host, id, name, theme) {
  const quiz = { packVersion: '1.0.0', name, description: 'mine', author: '', category: 'Films', difficulty: 'Easy',
    audience: 'All Ages', tags: [], coverImage: '', theme, questionCount: 1, roundCount: 1,
    questions: [{ round: 1, type: 'text', category: 'c', question: 'q', answer: 'a', media: '', options: {} }] };
  host.writeText(`quizzes/${id}/quiz.json`, JSON.stringify(quiz, null, 2));
  const { questions, ...entry } = quiz;
  return { [id]: { id, ...entry, source: 'local' } };
}

async function openMainPage(t, host, storage = {}, context = {}) {
  const chrome = await launchChromium(host, {
    context,
    initScripts: [{ content: `(${(entries) => {
      if (sessionStorage.getItem('seeded')) return;
      sessionStorage.setItem('seeded', '1');
      for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
    }})(${JSON.stringify({ 'ruzidiVozez.nativeMigrated': 'v1', ...storage })});` }],
  });
  t.after(() => chrome.close());
  await chrome.page.goto(MAIN_PAGE);
  await chrome.page.waitForFunction(() => typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home');
  return chrome;
}

test('the start-up draws Home and Library and wears the default theme', async (t) => {
  const host = new FakeHost();
  t.after(() => host.cleanup());
  host.writeText('library.json', JSON.stringify(writeStoredPack(host, 'films', 'Film Night', 'disco')));
  // The active pack's own theme applies on the setup screen only.
  const { page, pageErrors } = await openMainPage(t, host, { 'ruzidiVozez.activePackId': 'films' });

  await page.waitForFunction(() => document.querySelectorAll('#featuredGridArea .poster-card').length === 4);
  const ids = (grid) => page.$$eval(`#${grid} .poster-card`, (cards) => cards.map((c) => c.dataset.id));
  assert.deepEqual(await ids('featuredGridArea'), ['default', 'music', 'abc', 'films']);
  assert.deepEqual(await ids('libraryGridArea'), ['default', 'music', 'abc', 'films']);
  await page.waitForFunction(() => document.body.dataset.theme === 'noggintrix-classic');

  // Every built-in cover picture loads.
  await page.waitForFunction(() => [...document.querySelectorAll('#featuredGridArea .poster-cover-container > img')]
    .slice(0, 3).every((img) => img.complete && img.naturalWidth > 0));

  // Themes follow the screen: setup shows the pack's, the manual choice wins, Home goes back.
  const options = await page.$$eval('#themeSelect option', (list) => list.map((o) => o.value));
  assert.deepEqual(options, ['auto', 'noggintrix-classic', 'classroom', 'kids-party', 'neon-stage', 'disco', 'corporate']);
  await page.evaluate(() => AppRouter.navigate('setup'));
  await page.waitForFunction(() => document.body.dataset.theme === 'disco');
  await page.selectOption('#themeSelect', 'neon-stage');
  await page.evaluate(() => updateTheme());
  assert.equal(await page.evaluate(() => document.body.dataset.theme), 'neon-stage');
  await page.evaluate(() => AppRouter.navigate('home'));
  await page.waitForFunction(() => document.body.dataset.theme === 'noggintrix-classic');
  assert.deepEqual(pageErrors, []);
});

// Window width, pixel ratio, and the file Home's built-in covers take: their 1x render (400 px
// wide) wherever a card's cover is drawn at most that wide on a 1x screen, else the full one.
const COVER_CHOICES = [
  [1920, 1, '1x', 'three columns, 385 px'],
  [1280, 1, '1x', 'three columns, 305 px'],
  [1000, 1, '1x', 'two columns, 329 px'],
  [800, 1, 'full', 'one column, 548 px'],
  [1280, 2, 'full', 'a 2x screen'],
];

test("Home's built-in covers come at the size they are drawn; a pack's own cover is left alone", async (t) => {
  for (const [width, deviceScaleFactor, expected, layout] of COVER_CHOICES) {
    const host = new FakeHost();
    t.after(() => host.cleanup());
    const stored = writeStoredPack(host, 'films', 'Film Night', 'disco');
    stored.films.coverImage = 'media/cover.png';
    host.writeText('quizzes/films/media/cover.png', '');
    host.writeText('library.json', JSON.stringify(stored));
    const { page, pageErrors, close } = await openMainPage(t, host, {}, { viewport: { width, height: 800 }, deviceScaleFactor });
    await page.waitForFunction(() => {
      const imgs = [...document.querySelectorAll('#featuredGridArea .poster-cover-img')];
      return imgs.length === 4 && imgs.slice(0, 3).every((img) => img.complete && img.naturalWidth > 0);
    });
    const covers = await page.$$eval('#featuredGridArea .poster-cover-img', (imgs) => imgs.map((img) => ({
      file: img.currentSrc.split('/').pop(), drawn: img.getBoundingClientRect().width, srcset: img.hasAttribute('srcset') })));
    const builtIn = covers.slice(0, 3);
    const where = `${width} px at ${deviceScaleFactor}x (${layout})`;
    assert.deepEqual(builtIn.map((c) => c.file), ['noggintrix-showcase', 'classic-pub-trivia', 'family-fun']
      .map((folder) => (expected === '1x' ? `cover-${folder}@1x.png` : `cover-${folder}.png`)), where);
    // The smaller file is never drawn larger than it is.
    if (expected === '1x') assert.ok(builtIn.every((c) => c.drawn * deviceScaleFactor <= 400), `${where}: ${JSON.stringify(builtIn)}`);
    assert.equal(covers[3].srcset, false, where);
    assert.deepEqual(pageErrors, []);
    await close();
  }
});

test('on the real page the star stays on Home and the delete dialog answers only through its buttons', async (t) => {
  const host = new FakeHost();
  t.after(() => host.cleanup());
  host.writeText('library.json', JSON.stringify(writeStoredPack(host, 'films', 'Film Night', '')));
  const { page, pageErrors } = await openMainPage(t, host);
  await page.waitForFunction(() => document.querySelectorAll('#featuredGridArea .poster-card').length === 4);
  await page.evaluate(() => {
    window.__navigated = [];
    window.addEventListener('app-navigated', (event) => window.__navigated.push(event.detail));
  });

  await page.click('#featuredGridArea .poster-card[data-id="films"] .poster-fav-btn');
  await page.waitForFunction(() => document.querySelectorAll('#featuredGridArea .poster-card').length === 1);
  assert.equal(await page.evaluate(() => AppRouter.activeScreen), 'home');

  await page.click('#featuredGridArea .poster-card[data-id="films"] .poster-delete-btn');
  assert.equal(await page.isVisible('#deleteModalOverlay'), true);
  const confirmColour = await page.$eval('#deleteConfirmBtn', (b) => getComputedStyle(b).backgroundColor);
  assert.equal(confirmColour, 'rgb(239, 68, 68)');
  await page.keyboard.press('Escape');
  await page.mouse.click(5, 5);
  assert.equal(await page.isVisible('#deleteModalOverlay'), true);
  await page.click('#deleteCancelBtn');
  assert.equal(await page.isVisible('#deleteModalOverlay'), false);
  assert.equal(host.fileExists('quizzes/films/quiz.json'), true);

  await page.click('#featuredGridArea .poster-card[data-id="films"] .poster-delete-btn');
  await page.click('#deleteConfirmBtn');
  // The last favourite is gone, so Home shows every pack again.
  await page.waitForFunction(() => document.querySelectorAll('#featuredGridArea .poster-card').length === 3);
  assert.equal(await page.locator('#libraryGridArea .poster-card[data-id="films"]').count(), 0);
  assert.equal(host.fileExists('quizzes/films'), false);
  assert.deepEqual(await page.evaluate(() => window.__navigated), []);
  assert.deepEqual(pageErrors, []);
});
