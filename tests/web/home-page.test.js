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

async function openMainPage(t, host, storage = {}) {
  const chrome = await launchChromium(host, {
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
