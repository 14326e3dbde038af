'use strict';
// Home and Library grids over larger libraries, in Chromium with the fake host on the fixture
// page (fixtures/home-screens.html): a redraw keeps the cards whose pack is unchanged, a
// favourite change touches only that pack's cards without listing again, the keyboard focus
// stays on the star, a long list comes a page at a time with lazy covers, and a long badge ends
// inside the cover.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { FakeHost } = require('./fake-host');
const { launchChromium, ORIGIN } = require('./chromium');

const FIXTURE_URL = `${ORIGIN}/__fixtures/home-screens.html`;
const FIXTURE_FILE = path.join(__dirname, 'fixtures', 'home-screens.html');
const BUILT_IN = ['default', 'music', 'abc'];

function packId(i) {
  return `pack-${String(i).padStart(3, '0')}`;
}

/** `count` stored packs in registry order; `fields(i)` overrides summary fields. */
function seedPacks(host, count, fields = () => ({})) {
  const registry = {};
  for (let i = 0; i < count; i++) {
    const id = packId(i);
    const entry = { id, packVersion: '1.0.0', name: `Pack ${i}`, description: '', author: '', category: 'History',
      difficulty: 'Easy', audience: 'All Ages', tags: [], coverImage: '', theme: '', questionCount: 1, roundCount: 1,
      source: 'local', ...fields(i) };
    const { id: _, source, ...quiz } = entry;
    host.writeText(`quizzes/${id}/quiz.json`, JSON.stringify({ ...quiz,
      questions: [{ round: 1, type: 'text', category: 'c', question: 'q', answer: 'a', media: '', options: {} }] }, null, 2));
    registry[id] = entry;
  }
  host.writeText('library.json', JSON.stringify(registry));
  return registry;
}

async function openFixture(t, host, viewport = { width: 1300, height: 900 }) {
  const chrome = await launchChromium(host, {
    initScripts: [{ content: "localStorage.setItem('ruzidiVozez.nativeMigrated', 'v1');" }],
  });
  t.after(() => chrome.close());
  await chrome.page.setViewportSize(viewport);
  await chrome.page.route(FIXTURE_URL, (route) => route.fulfill({
    status: 200, contentType: 'text/html; charset=utf-8', body: fs.readFileSync(FIXTURE_FILE),
  }));
  await chrome.page.goto(FIXTURE_URL);
  await chrome.page.evaluate(async () => {
    await window.__storageReady;
    await HomeService.renderHomeLibrary();
    await LibraryService.renderLibrary();
  });
  return chrome;
}

function cardIds(page, grid) {
  return page.$$eval(`#${grid} .poster-card`, (cards) => cards.map((c) => c.dataset.id));
}

/** Tags every card now in the two grids, so a later check can tell kept cards from new ones. */
function tagCards(page) {
  return page.evaluate(() => {
    window.__tagged = new Set(document.querySelectorAll('.poster-card'));
  });
}

/** Per grid, the ids of the cards that are not the tagged ones. */
function newCards(page) {
  return page.evaluate(() => Object.fromEntries(['featuredGridArea', 'libraryGridArea'].map((grid) => [grid,
    [...document.querySelectorAll(`#${grid} .poster-card`)].filter((c) => !window.__tagged.has(c)).map((c) => c.dataset.id)])));
}

const star = (grid, id) => `#${grid} .poster-card[data-id="${id}"] .poster-fav-btn`;

test('a redraw keeps the cards of unchanged packs and replaces only a changed one', async (t) => {
  const host = new FakeHost();
  t.after(() => host.cleanup());
  const registry = seedPacks(host, 6);
  const { page, pageErrors } = await openFixture(t, host);
  await tagCards(page);

  await page.evaluate(() => LibraryService.renderLibrary());
  assert.deepEqual(await newCards(page), { featuredGridArea: [], libraryGridArea: [] });

  // A renamed pack, a removed one and a new one, as a save, a deletion and an import leave them.
  registry[packId(2)].name = 'Renamed';
  delete registry[packId(4)];
  registry.fresh = { ...registry[packId(0)], id: 'fresh', name: 'Fresh' };
  host.writeText('library.json', JSON.stringify(registry));
  await page.evaluate(async () => {
    await LibraryService.renderLibrary();
    await HomeService.renderHomeLibrary();
  });
  const expected = [...BUILT_IN, packId(0), packId(1), packId(2), packId(3), packId(5), 'fresh'];
  assert.deepEqual(await cardIds(page, 'libraryGridArea'), expected);
  assert.deepEqual(await cardIds(page, 'featuredGridArea'), expected);
  assert.deepEqual(await newCards(page), { featuredGridArea: [packId(2), 'fresh'], libraryGridArea: [packId(2), 'fresh'] });
  assert.equal(await page.textContent(`#libraryGridArea .poster-card[data-id="${packId(2)}"] .poster-title`), 'Renamed');
  assert.deepEqual(pageErrors, []);
});

test('a favourite change updates that pack\'s cards in place, without listing again', async (t) => {
  const host = new FakeHost();
  t.after(() => host.cleanup());
  seedPacks(host, 4);
  const { page } = await openFixture(t, host);
  const everyCard = [...BUILT_IN, packId(0), packId(1), packId(2), packId(3)];
  await tagCards(page);
  host.resetCalls();

  // The first favourite: Home keeps just that card (the same element), Library only turns its star.
  await page.click(star('libraryGridArea', packId(1)));
  await page.waitForFunction(() => document.querySelectorAll('#featuredGridArea .poster-card').length === 1);
  assert.deepEqual(await cardIds(page, 'featuredGridArea'), [packId(1)]);
  assert.equal(await page.textContent(star('libraryGridArea', packId(1))), '★');
  assert.equal(await page.textContent(star('featuredGridArea', packId(1))), '★');
  assert.equal(await page.getAttribute(star('featuredGridArea', packId(1)), 'class'), 'poster-fav-btn is-favorite');
  assert.deepEqual(await newCards(page), { featuredGridArea: [], libraryGridArea: [] });

  // A second one joins Home in list order; unmarking both brings every pack back.
  await page.click(star('libraryGridArea', 'music'));
  await page.waitForFunction(() => document.querySelectorAll('#featuredGridArea .poster-card').length === 2);
  assert.deepEqual(await cardIds(page, 'featuredGridArea'), ['music', packId(1)]);
  await page.click(star('featuredGridArea', packId(1)));
  await page.click(star('featuredGridArea', 'music'));
  await page.waitForFunction((n) => document.querySelectorAll('#featuredGridArea .poster-card').length === n, everyCard.length);
  assert.deepEqual(await cardIds(page, 'featuredGridArea'), everyCard);
  assert.deepEqual(await page.$$eval('#libraryGridArea .poster-fav-btn', (stars) => stars.map((s) => s.textContent)),
    everyCard.map(() => '☆'));
  assert.deepEqual(host.callsOf('fs.readTextFile'), [], 'no listing for a favourite change');

  // What was stored is what a fresh listing shows.
  assert.deepEqual(await page.evaluate(() => localStorage.getItem('nx_favorites')), '[]');
  await page.evaluate(() => HomeService.renderHomeLibrary());
  assert.deepEqual(await cardIds(page, 'featuredGridArea'), everyCard);
});

test('the keyboard focus stays on the star that was pressed, or moves to the next card\'s', async (t) => {
  const host = new FakeHost();
  t.after(() => host.cleanup());
  seedPacks(host, 3);
  const { page } = await openFixture(t, host);
  const focusedStar = () => page.evaluate(() => {
    const node = document.activeElement;
    if (!node || !node.classList.contains('poster-fav-btn')) return null;
    return `${node.closest('.poster-grid').id} ${node.closest('.poster-card').dataset.id}`;
  });

  const cases = [
    // [grid, pack, key, Home cards afterwards, the star that has the focus]
    ['featuredGridArea', packId(0), 'Enter', [packId(0)], `featuredGridArea ${packId(0)}`],
    ['libraryGridArea', packId(2), ' ', [packId(0), packId(2)], `libraryGridArea ${packId(2)}`],
    // Unmarked on Home while another stays marked, its card leaves: the next card's star.
    ['featuredGridArea', packId(0), 'Enter', [packId(2)], `featuredGridArea ${packId(2)}`],
    // The last favourite: Home shows every pack again, the same card among them.
    ['featuredGridArea', packId(2), ' ', [...BUILT_IN, packId(0), packId(1), packId(2)], `featuredGridArea ${packId(2)}`],
  ];
  for (const [grid, id, key, home, focused] of cases) {
    await page.focus(star(grid, id));
    await page.keyboard.press(key);
    await page.waitForFunction((ids) => [...document.querySelectorAll('#featuredGridArea .poster-card')]
      .map((c) => c.dataset.id).join() === ids.join(), home);
    assert.equal(await focusedStar(), focused, `${key} on ${grid} ${id}`);
  }
  assert.deepEqual(await page.evaluate(() => window.__record), { navigations: [], loads: [], imports: 0 });
});

test('long lists: a page at once, the rest in order as the list is scrolled or tabbed near its end', async (t) => {
  const host = new FakeHost();
  t.after(() => host.cleanup());
  const COUNT = 400;
  seedPacks(host, COUNT, (i) => ({ coverImage: i % 2 ? 'media/cover.png' : '' }));
  const { page, pageErrors } = await openFixture(t, host);
  const all = [...BUILT_IN, ...Array.from({ length: COUNT }, (_, i) => packId(i))];
  const shown = async (grid) => (await cardIds(page, grid)).length;

  const first = await cardIds(page, 'libraryGridArea');
  assert.ok(first.length >= 30 && first.length < 100, `first page: ${first.length}`);
  assert.deepEqual(first, all.slice(0, first.length));

  // Covers of the first cards load at once; the others wait until scrolled near.
  const covers = await page.$$eval('#libraryGridArea .poster-card', (cards) => cards.map((card, index) => {
    const img = card.querySelector('.poster-cover-container > img');
    return img ? `${index < 30 ? 'first' : 'rest'} ${img.getAttribute('loading')} ${img.getAttribute('decoding')}` : null;
  }).filter(Boolean));
  assert.deepEqual([...new Set(covers)], ['first eager async', 'rest lazy async']);

  // Scrolling to the end brings the next pages, in list order, until every pack is there.
  for (let round = 0; round < 20 && (await shown('libraryGridArea')) < all.length; round++) {
    const before = await shown('libraryGridArea');
    await page.evaluate(() => document.querySelector('#libraryGridArea .poster-card:last-child').scrollIntoView());
    await page.waitForFunction((n) => document.querySelectorAll('#libraryGridArea .poster-card').length > n, before);
  }
  assert.deepEqual(await cardIds(page, 'libraryGridArea'), all);

  // A redraw keeps what was shown; Tab from the last card of Home's first page goes on to the next.
  await page.evaluate(() => LibraryService.renderLibrary());
  assert.equal(await shown('libraryGridArea'), all.length);
  const homeFirst = await shown('featuredGridArea');
  assert.ok(homeFirst < all.length);
  await page.focus(`#featuredGridArea .poster-card:nth-child(${homeFirst}) .poster-fav-btn`);
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  const focused = await page.evaluate(() => document.activeElement.closest('.poster-card').dataset.id);
  assert.equal(focused, all[homeFirst]);
  assert.ok(await shown('featuredGridArea') > homeFirst);
  assert.deepEqual(pageErrors, []);
});

test('a long badge ends with an ellipsis inside the cover', async (t) => {
  const host = new FakeHost();
  t.after(() => host.cleanup());
  seedPacks(host, 1, () => ({ category: 'Geography '.repeat(12).trim(), difficulty: 'Unbelievably hard for everyone' }));
  const { page } = await openFixture(t, host, { width: 900, height: 900 });
  const boxes = await page.evaluate((id) => {
    const cardEl = document.querySelector(`#libraryGridArea .poster-card[data-id="${id}"]`);
    const cover = cardEl.querySelector('.poster-cover-container').getBoundingClientRect();
    return [...cardEl.querySelectorAll('.poster-badge')].map((badge) => {
      const box = badge.getBoundingClientRect();
      return { inside: box.left >= cover.left && box.right <= cover.right - 10 + 0.5,
        cut: badge.scrollWidth > badge.clientWidth, ellipsis: getComputedStyle(badge).textOverflow };
    });
  }, packId(0));
  assert.deepEqual(boxes, [{ inside: true, cut: true, ellipsis: 'ellipsis' }, { inside: true, cut: false, ellipsis: 'ellipsis' }]);
});
