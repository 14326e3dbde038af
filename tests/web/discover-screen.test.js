'use strict';
// The Discover screen in Chromium over the fake host, with the pack service's catalogue answers
// routed: first and later visits, offline and failed loads, overlapping loads, the texts of the
// cards (markup shows literally), the filters and Clear.

const test = require('node:test');
const assert = require('node:assert/strict');
const { SERVICE, pack, catalogue } = require('./catalogue-fixture');
const { openMainPage } = require('./main-page');
const { startDiscover, discoverState, openDiscover, sleep } = require('./discover-page');
const { hugePngBytes } = require('../../tools/fixtures/pictures');

const KEY = 'noggintrix.catalogue.v1';
const UNAVAILABLE = 'The quiz catalogue is temporarily unavailable.';
const OFFLINE = 'Showing the last available catalogue while you are offline.';
const EMPTY_BOX = ['No quiz packs match', 'Try clearing a filter or using a broader search.', 'Clear filters'];

const MARKUP_NAME = '<img src="x" onerror="window.__injected = true">&amp; "Quiz"';
const records = [
  pack({ packId: 'space-race', name: 'Space Race', category: 'Science', difficulty: 'Hard', audience: ['Adults', 'Teens'],
    isFeatured: true, featuredRank: 1, questionCount: 30, roundCount: 3 }),
  pack({ packId: 'markup-pack', name: MARKUP_NAME, description: '<b>bold</b> & more', category: '<i>Cat</i>', difficulty: 'Easy',
    audience: ['Family'], publishedAt: '2026-05-01T00:00:00Z' }),
  pack({ packId: 'music', name: 'Classic Pub Trivia', category: 'General', difficulty: 'Medium', audience: [] }),
];

test('first visit with the service unreachable and no cache', async (t) => {
  const env = await startDiscover();
  t.after(() => env.close());
  const { page, service } = env;
  let release;
  service.fallback = { abort: true, until: new Promise((resolve) => { release = resolve; }) };
  await openDiscoverWithoutWaiting(page);
  // Nothing changes on the screen before the load ends.
  while (service.requests.length < 1) await sleep(20);
  assert.deepEqual(await discoverState(page), { count: '0 packs', status: '', loading: true, empty: null, cards: [] });
  release();
  await page.waitForFunction(() => CatalogueService.state.loaded === true);
  assert.deepEqual(await discoverState(page), { count: '0 packs', status: UNAVAILABLE, loading: false, empty: EMPTY_BOX, cards: [] });
  assert.equal(await page.evaluate((key) => localStorage.getItem(key), KEY), null);
  assert.deepEqual(env.pageErrors, []);
});

async function openDiscoverWithoutWaiting(page) {
  await openMainPage(page);
  await page.evaluate(() => AppRouter.navigate('discover'));
}

test('a cached catalogue while offline, then a second visit makes no request', async (t) => {
  const env = await startDiscover();
  t.after(() => env.close());
  const { page, service, host } = env;
  const cached = { etag: '"v1"', fetchedAt: '2026-01-01T00:00:00.000Z', payload: catalogue(records) };
  await openDiscover(page, { storage: { [KEY]: JSON.stringify(cached) } });
  let state = await discoverState(page);
  assert.equal(state.status, OFFLINE);
  assert.equal(state.count, '3 packs');
  // The built-in pack with the same id counts as installed.
  assert.deepEqual(state.cards.map((c) => [c.id, c.kind, c.action]), [
    ['space-race', 'owned', '↓ Owned · Install'],
    ['markup-pack', 'owned', '↓ Owned · Install'],
    ['music', 'installed', '✓ In Your Library'],
  ]);
  assert.equal(service.requests.length, 1);
  assert.equal(service.requests[0]['if-none-match'], '"v1"');

  // A pack stored elsewhere in between shows as installed on the next visit, without a request.
  await page.evaluate(() => quizStorage.saveQuiz('space-race', { name: 'Mine', questions: [] }));
  await page.evaluate(() => AppRouter.navigate('home'));
  await page.evaluate(() => AppRouter.navigate('discover'));
  await page.waitForFunction(() => document.querySelector('[data-pack-id="space-race"] .catalogue-action.installed'));
  // ... and deleted again, the card offers the install once more.
  await page.evaluate(() => quizStorage.deleteQuiz('space-race'));
  await page.evaluate(() => AppRouter.navigate('library'));
  await page.evaluate(() => AppRouter.navigate('discover'));
  await page.waitForFunction(() => document.querySelector('[data-pack-id="space-race"] .catalogue-action.owned'));
  state = await discoverState(page);
  assert.equal(state.status, OFFLINE);
  assert.equal(service.requests.length, 1);
  assert.ok(host.callsOf('invoke').every((c) => c.args[0] !== 'download_owned_pack'));
});

test('card texts are shown exactly, markup as text, and a broken cover is marked', async (t) => {
  const env = await startDiscover();
  t.after(() => env.close());
  const { page, service } = env;
  service.answers.push({ status: 200, etag: '"v2"', body: catalogue(records) });
  service.coverStatus = 404;
  await openDiscover(page);

  const card = await page.evaluate(() => {
    const node = document.querySelector('[data-pack-id="markup-pack"]');
    const img = node.querySelector('.poster-cover-img');
    return {
      tag: node.tagName,
      classes: node.className,
      cover: img.getAttribute('src'),
      alt: img.getAttribute('alt'),
      badges: [...node.querySelectorAll('.poster-badge')].map((b) => [b.className, b.textContent]),
      title: node.querySelector('h3').textContent,
      titleTip: node.querySelector('h3').getAttribute('title'),
      logo: [node.querySelector('.poster-official-logo').getAttribute('src'), node.querySelector('.poster-official-logo').getAttribute('alt')],
      description: node.querySelector('.poster-description').textContent,
      meta: [...node.querySelector('.poster-meta-bar').children].map((n) => n.textContent),
      button: [node.querySelector('.catalogue-action').className, node.querySelector('.catalogue-action').getAttribute('aria-label')],
      elementsInCard: node.querySelectorAll('b, i').length,
      injected: window.__injected === true,
    };
  });
  assert.deepEqual(card, {
    tag: 'ARTICLE',
    classes: 'poster-card catalogue-card',
    cover: null, // the page fetches the cover itself, and shows only what it could load
    alt: `${MARKUP_NAME} cover`,
    badges: [['poster-badge category', '🌐 <i>Cat</i>'], ['poster-badge difficulty', '📶 Easy']],
    title: MARKUP_NAME,
    titleTip: MARKUP_NAME,
    logo: ['assets/logo-dark.png', 'Noggintrix'],
    description: '<b>bold</b> & more',
    meta: ['❓ 40 Questions (4 Rounds)', 'Official'],
    button: ['catalogue-action owned', `Install owned pack ${MARKUP_NAME}`],
    elementsInCard: 0,
    injected: false,
  });
  assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('[data-pack-id="space-race"] .poster-meta-bar > *')].map((n) => n.textContent)),
    ['❓ 30 Questions (3 Rounds)', '⭐ Featured']);
  // Every card's cover failed to load: each box is marked once.
  await page.waitForFunction(() => document.querySelectorAll('.cover-unavailable').length === 3);
  assert.deepEqual(service.coverRequests, Array(3).fill('https://packs.noggintrix.test/covers/pub-classics-2.png'));
  const stored = await page.evaluate((key) => JSON.parse(localStorage.getItem(key)), KEY);
  assert.equal(stored.etag, '"v2"');
  assert.equal((await discoverState(page)).status, '');
});

test('covers: a picture is shown from the bytes the page fetched; a huge or overlong one is unavailable', async (t) => {
  const env = await startDiscover();
  t.after(() => env.close());
  const { page, service } = env;
  const cover = (id) => `${SERVICE}/covers/${id}.png`;
  service.answers.push({ status: 200, body: catalogue([
    pack({ packId: 'shown', coverUrl: cover('shown') }),
    pack({ packId: 'huge', coverUrl: cover('huge') }),
    pack({ packId: 'overlong', coverUrl: cover('overlong') }),
  ]) });
  service.coverBodies = { '/covers/huge.png': hugePngBytes(), '/covers/overlong.png': Buffer.alloc(5 * 1024 * 1024 + 1) };
  await openDiscover(page);
  await page.waitForFunction(() => document.querySelectorAll('.cover-unavailable').length === 2
    && document.querySelector('[data-pack-id="shown"] img').naturalWidth > 0);
  const covers = await page.evaluate(() => [...document.querySelectorAll('.catalogue-card')].map((card) => {
    const img = card.querySelector('.poster-cover-img');
    return [card.dataset.packId, card.querySelector('.poster-cover-container').classList.contains('cover-unavailable'),
      (img.getAttribute('src') || '').slice(0, 5), img.naturalWidth];
  }));
  assert.deepEqual(covers.sort(), [['huge', true, '', 0], ['overlong', true, '', 0], ['shown', false, 'blob:', 1]]);
  assert.deepEqual(env.pageErrors, []);
});

test('filters, sort and Clear', async (t) => {
  const env = await startDiscover();
  t.after(() => env.close());
  const { page, service } = env;
  service.answers.push({ status: 200, body: catalogue(records) });
  await openDiscover(page);

  const options = await page.evaluate(() => ['catalogueCategory', 'catalogueDifficulty', 'catalogueAudience']
    .map((id) => [...document.getElementById(id).options].map((o) => [o.value, o.textContent])));
  assert.deepEqual(options, [
    [['', 'All categories'], ['<i>Cat</i>', '<i>Cat</i>'], ['General', 'General'], ['Science', 'Science']],
    [['', 'All difficulties'], ['Easy', 'Easy'], ['Hard', 'Hard'], ['Medium', 'Medium']],
    [['', 'All audiences'], ['Adults', 'Adults'], ['Family', 'Family'], ['Teens', 'Teens']],
  ]);

  const ids = async () => (await discoverState(page)).cards.map((c) => c.id);
  assert.deepEqual(await ids(), ['space-race', 'markup-pack', 'music']);
  await page.selectOption('#catalogueSort', 'newest'); // the two of the same time by name
  assert.deepEqual(await ids(), ['markup-pack', 'music', 'space-race']);
  await page.selectOption('#catalogueAudience', 'Teens');
  assert.deepEqual(await ids(), ['space-race']);
  assert.equal((await discoverState(page)).count, '1 pack');
  await page.fill('#catalogueSearch', '  nothing   like this ');
  assert.deepEqual(await discoverState(page), { count: '0 packs', status: '', loading: false, empty: EMPTY_BOX, cards: [] });

  // The empty box's button clears every filter, the search field and the lists.
  await page.click('#catalogueClearEmpty');
  assert.deepEqual(await ids(), ['space-race', 'markup-pack', 'music']);
  assert.deepEqual(await page.evaluate(() => ['catalogueSearch', 'catalogueCategory', 'catalogueDifficulty', 'catalogueAudience', 'catalogueSort']
    .map((id) => document.getElementById(id).value)), ['', '', '', '', 'featured']);

  // A filter value that a Refresh no longer offers still filters, with no entry selected, until Clear.
  await page.selectOption('#catalogueCategory', 'Science');
  service.answers.push({ status: 200, body: catalogue([records[1], records[2]]) });
  await page.click('#catalogueRetry');
  await page.waitForFunction(() => document.getElementById('catalogueResultCount').textContent === '0 packs'
    && !document.querySelector('#catalogueGridArea .catalogue-loading'));
  assert.equal(await page.evaluate(() => document.getElementById('catalogueCategory').selectedIndex), -1);
  await page.click('#catalogueClearFilters');
  assert.deepEqual(await ids(), ['markup-pack', 'music']);
  assert.equal(await page.evaluate(() => document.getElementById('catalogueCategory').value), '');
});

test('Refresh shows the loading box, and the last load started decides the screen', async (t) => {
  const env = await startDiscover();
  t.after(() => env.close());
  const { page, service } = env;
  // The first visit's load is slow and fails; the Refresh pressed meanwhile answers at once.
  service.answers.push({ abort: true, delayMs: 1500 }, { status: 200, body: catalogue([records[0]]) });
  await openDiscoverWithoutWaiting(page);
  while (service.requests.length < 1) await sleep(20);
  await page.click('#catalogueRetry');
  await page.waitForFunction(() => document.querySelectorAll('.catalogue-card').length === 1);
  assert.equal((await discoverState(page)).status, '');
  // The slow failure ends later and changes nothing.
  while (service.answered < 2) await sleep(20);
  await page.waitForFunction(() => CatalogueService.loadsRunning === 0);
  const state = await discoverState(page);
  assert.deepEqual([state.count, state.status, state.cards.map((c) => c.id)], ['1 pack', '', ['space-race']]);
  assert.equal(service.requests.length, 2);

  // A Refresh says it is loading and shows the loading box until its answer arrives.
  let release;
  service.answers.push({ status: 200, body: catalogue(records), until: new Promise((resolve) => { release = resolve; }) });
  await page.click('#catalogueRetry');
  const during = await discoverState(page);
  assert.equal(during.status, 'Loading the latest quiz packs…');
  assert.equal(during.loading, true);
  release();
  await page.waitForFunction(() => document.getElementById('catalogueResultCount').textContent === '3 packs');
});

test('a long catalogue is added a page at a time, as it is scrolled or tabbed through', async (t) => {
  const env = await startDiscover();
  t.after(() => env.close());
  const { page, service } = env;
  const many = Array.from({ length: 100 }, (_, i) => pack({ packId: `pack-${i}`, name: `Pack ${String(i).padStart(3, '0')}` }));
  service.answers.push({ status: 200, body: catalogue(many) });
  await openDiscover(page);
  const shown = () => page.evaluate(() => document.querySelectorAll('.catalogue-card').length);
  const first = await shown();
  assert.ok(first > 0 && first < 100, `first page: ${first}`);
  assert.equal((await discoverState(page)).count, '100 packs');

  // Focus on one of the last cards shown adds the next page.
  await page.evaluate(() => [...document.querySelectorAll('.catalogue-action')].pop().focus());
  await page.waitForFunction((n) => document.querySelectorAll('.catalogue-card').length > n, first);

  // Scrolling to the end adds the rest, in order.
  await page.waitForFunction(() => {
    const c = document.getElementById('mainContent');
    c.scrollTop = c.scrollHeight;
    return document.querySelectorAll('.catalogue-card').length >= 100;
  }, null, { polling: 100 });
  const ids = await page.evaluate(() => [...document.querySelectorAll('.catalogue-card')].map((c) => c.dataset.packId));
  assert.deepEqual(ids, many.map((p) => p.packId));

  // A new search starts again at the first page.
  await page.evaluate(() => { document.getElementById('mainContent').scrollTop = 0; });
  await page.fill('#catalogueSearch', 'pack');
  assert.equal(await shown(), first);
});
