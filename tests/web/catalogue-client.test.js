'use strict';
// The catalogue client in a vm context: strict all-or-nothing validation, the ETag cache, the
// time limit that covers the body, and a result for every failure.

const test = require('node:test');
const assert = require('node:assert/strict');
const { hostValue } = require('./load-page-scripts');
const { SERVICE, CATALOGUE_URL, loadCatalogue, pack, catalogue, scriptedFetch } = require('./catalogue-fixture');

const KEY = 'noggintrix.catalogue.v1';
const ISO_MS = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/;

function refused(ctx, answer, base = SERVICE) {
  assert.throws(() => ctx.CatalogueClient.validatePayload(answer, base), (err) => err.message === 'catalogue_invalid_response');
}

test('one bad record refuses the whole answer', () => {
  const ctx = loadCatalogue();
  const long = (n) => 'x'.repeat(n);
  const invalid = [
    ['packId with two hyphens in a row', { packId: 'a--b' }],
    ['packId starting with a hyphen', { packId: '-a' }],
    ['packId ending with a hyphen', { packId: 'a-' }],
    ['packId with a capital', { packId: 'Pub-classics' }],
    ['packId with an underscore', { packId: 'pub_classics' }],
    ['packId as a number', { packId: 12 }],
    ['packId missing', { packId: undefined }],
    ['packVersion empty', { packVersion: '' }],
    ['packVersion of 81', { packVersion: long(81) }],
    ['name of 161', { name: long(161) }],
    ['name of blanks only', { name: '   \t ' }],
    ['name of 159 with blanks around (161)', { name: ` ${long(159)} ` }],
    ['name as a number', { name: 7 }],
    ['description of 2001', { description: long(2001) }],
    ['author missing', { author: undefined }],
    ['category of 81', { category: long(81) }],
    ['difficulty of 41', { difficulty: long(41) }],
    ['audience as text', { audience: 'Adults' }],
    ['audience with a blank item', { audience: ['Adults', ' '] }],
    ['audience item of 81', { audience: [long(81)] }],
    ['audience item as a number', { audience: [1] }],
    ['tags null', { tags: null }],
    ['questionCount 10.5', { questionCount: 10.5 }],
    ['questionCount 0', { questionCount: 0 }],
    ['questionCount as text', { questionCount: '10' }],
    ['roundCount -1', { roundCount: -1 }],
    ['cover on another origin', { coverUrl: 'https://cdn.example.test/a.png' }],
    ['cover on the service host over http', { coverUrl: 'http://packs.noggintrix.test/a.png' }],
    ['cover on another port', { coverUrl: 'https://packs.noggintrix.test:8443/a.png' }],
    ['cover relative', { coverUrl: '/covers/a.png' }],
    ['cover as a list of one URL', { coverUrl: [`${SERVICE}/a.png`] }],
    ['cover as a script URL', { coverUrl: 'javascript:alert(1)' }],
    ['shop link missing', { etsyUrl: undefined }],
    ['shop link over http', { etsyUrl: 'http://www.etsy.com/listing/1' }],
    ['shop link on a look-alike host', { etsyUrl: 'https://notetsy.com/listing/1' }],
    ['shop link under another domain', { etsyUrl: 'https://etsy.com.evil.test/listing/1' }],
    ['shop link naming the domain only in its query', { etsyUrl: 'https://evil.test/?etsy.com' }],
    ['shop link with a port', { etsyUrl: 'https://www.etsy.com:8443/listing/1' }],
    ['isFeatured as text', { isFeatured: 'false' }],
    ['featuredRank absent while not featured', { featuredRank: undefined }],
    ['featuredRank 1 while not featured', { featuredRank: 1 }],
    ['featuredRank null while featured', { isFeatured: true, featuredRank: null }],
    ['featuredRank 0 while featured', { isFeatured: true, featuredRank: 0 }],
    ['featuredRank 1.5 while featured', { isFeatured: true, featuredRank: 1.5 }],
    ['publishedAt not a date', { publishedAt: 'last Tuesday-ish' }],
    ['publishedAt as a number', { publishedAt: 1767225600000 }],
  ];
  for (const [label, change] of invalid) {
    const bad = pack(change);
    assert.throws(() => ctx.CatalogueClient.validatePack(bad, SERVICE), /catalogue_invalid_response/, label);
    refused(ctx, catalogue([pack({ packId: 'fine-one' }), bad]));
  }
  for (const record of [null, [], 'pack', 3]) refused(ctx, catalogue([record]));

  const valid = [
    ['one-letter id', { packId: 'a' }],
    ['id of groups', { packId: 'abc-123-x9' }],
    ['name of 160', { name: long(160) }],
    ['name with blanks around, 160 in all', { name: ` ${long(158)} ` }],
    ['empty lists', { audience: [], tags: [] }],
    ['featured with rank 1', { isFeatured: true, featuredRank: 1 }],
    ['date only', { publishedAt: '2026-03-01' }],
    ['shop on the domain itself', { etsyUrl: 'https://etsy.com/listing/9' }],
  ];
  for (const [label, change] of valid) {
    assert.doesNotThrow(() => ctx.CatalogueClient.validatePack(pack(change), SERVICE), label);
  }
});

test('a valid record is kept exactly, normalised and without unknown fields', () => {
  const ctx = loadCatalogue();
  const record = pack({
    name: '  <b>Quiz</b> & "friends"  ',
    coverUrl: 'https://PACKS.noggintrix.test:443/covers/../art/a b.png',
    etsyUrl: 'https://Shop.Etsy.com/listing/1',
    extra: 'dropped',
    __proto__: { polluted: true },
  });
  const out = hostValue(ctx.CatalogueClient.validatePack(JSON.parse(JSON.stringify(record)), SERVICE));
  assert.deepEqual(Object.keys(out), ['packId', 'packVersion', 'name', 'description', 'author', 'category', 'difficulty',
    'audience', 'tags', 'questionCount', 'roundCount', 'coverUrl', 'etsyUrl', 'isFeatured', 'featuredRank', 'publishedAt']);
  assert.equal(out.name, '  <b>Quiz</b> & "friends"  ');
  assert.equal(out.coverUrl, 'https://packs.noggintrix.test/art/a%20b.png');
  assert.equal(out.etsyUrl, 'https://shop.etsy.com/listing/1');
  assert.equal(ctx.__run('({}).polluted'), undefined);
});

test('the answer: schema number, list, repeated ids', () => {
  const ctx = loadCatalogue();
  refused(ctx, { schemaVersion: '1', packs: [pack()] });
  refused(ctx, { schemaVersion: 2, packs: [pack()] });
  refused(ctx, { packs: [pack()] });
  refused(ctx, { schemaVersion: 1, packs: { 0: pack() } });
  refused(ctx, null);
  refused(ctx, [pack()]);
  refused(ctx, catalogue([pack(), pack({ name: 'Other name' })]));
  assert.deepEqual(hostValue(ctx.CatalogueClient.validatePayload({ schemaVersion: 1, packs: [], note: 'x' }, SERVICE)),
    { schemaVersion: 1, packs: [] });
  // The cover rule follows the base given: the same answer is refused for another service.
  refused(ctx, catalogue([pack()]), 'https://other.example.test');
  assert.equal(ctx.CatalogueClient.isApprovedEtsyUrl('not a url'), false);
  assert.equal(ctx.CatalogueClient.isApprovedEtsyUrl(undefined), false);
});

// ---- load() ---------------------------------------------------------------------------------

const CACHED_AT = '2026-01-01T00:00:00.000Z';
const cacheRecords = {
  none: null,
  usable: { etag: '"v1"', fetchedAt: CACHED_AT, payload: catalogue([pack({ packId: 'cached-one' })]) },
  // Written while another service was set: its covers fail the origin rule for this one.
  otherBase: { etag: '"v0"', fetchedAt: CACHED_AT, payload: catalogue([pack({ packId: 'old-one', coverUrl: 'https://old.example.test/a.png' })]) },
};

const answers = {
  valid: { status: 200, etag: '"v2"', body: catalogue([pack()]) },
  refused: { status: 200, etag: '"v3"', body: catalogue([pack({ featuredRank: undefined })]) },
  notModified: { status: 304 },
  serverError: { status: 500, body: 'oops' },
  networkError: { error: 'Failed to fetch' },
  notJson: { status: 200, body: '<html>maintenance</html>' },
  slowBody: { status: 200, body: catalogue([pack()]), hangBody: true },
  slowAnswer: { hang: true },
};

function expectedLoad(cache, answer) {
  const usable = cache === 'usable';
  if (answer === 'valid') return { status: 'ready', source: 'network', ids: ['pub-classics-2'], rewritten: true };
  if (answer === 'notModified' && usable) return { status: 'ready', source: 'cache', ids: ['cached-one'], fetchedAt: CACHED_AT };
  if (usable) return { status: 'offline', source: 'cache', ids: ['cached-one'], fetchedAt: CACHED_AT, errorCode: 'catalogue_offline' };
  return { status: 'error', source: null, ids: [], fetchedAt: null, errorCode: answer === 'refused' ? 'catalogue_invalid_response' : 'catalogue_unavailable' };
}

test('load(): every cache state against every kind of answer', async () => {
  for (const [cacheName, record] of Object.entries(cacheRecords)) {
    for (const [answerName, answer] of Object.entries(answers)) {
      const label = `${cacheName} / ${answerName}`;
      const before = record ? JSON.stringify(record) : null;
      const ctx = loadCatalogue({ localStorage: before ? { [KEY]: before } : {} });
      const { fetchImpl, requests } = scriptedFetch([answer]);
      const client = ctx.CatalogueClient.createCatalogueClient({ fetchImpl, timeoutMs: 40 });
      const result = hostValue(await client.load());
      const want = expectedLoad(cacheName, answerName);

      assert.equal(result.status, want.status, label);
      assert.equal(result.source, want.source, label);
      assert.deepEqual(result.packs.map((p) => p.packId), want.ids, label);
      assert.equal(result.isStale, want.status === 'offline', label);
      if (want.errorCode) assert.equal(result.errorCode, want.errorCode, label);
      else assert.equal('errorCode' in result, false, label);

      assert.equal(requests.length, 1, label);
      assert.equal(requests[0].url, CATALOGUE_URL, label);
      const sent = cacheName === 'usable' ? { 'If-None-Match': '"v1"' } : {};
      assert.deepEqual(requests[0].headers, sent, label);

      const after = ctx.__storage.getItem(KEY);
      if (want.rewritten) {
        const written = JSON.parse(after);
        assert.equal(written.etag, '"v2"', label);
        assert.match(written.fetchedAt, ISO_MS, label);
        assert.equal(result.fetchedAt, written.fetchedAt, label);
        assert.deepEqual(written.payload.packs.map((p) => p.packId), ['pub-classics-2'], label);
      } else {
        assert.equal(after, before, `${label}: the cache is left as it was`);
        if (want.fetchedAt !== undefined) assert.equal(result.fetchedAt, want.fetchedAt, label);
      }
    }
  }
});

test('the ETag: an empty one sends nothing, a missing header stores the empty text', async () => {
  const record = { ...cacheRecords.usable, etag: '' };
  const ctx = loadCatalogue({ localStorage: { [KEY]: JSON.stringify(record) } });
  const { fetchImpl, requests } = scriptedFetch([{ status: 200, body: catalogue([]) }, { status: 200, body: catalogue([]) }]);
  const client = ctx.CatalogueClient.createCatalogueClient({ fetchImpl });
  const result = hostValue(await client.load());
  assert.deepEqual(requests[0].headers, {});
  // An empty catalogue is valid and replaces the record.
  assert.equal(result.status, 'ready');
  assert.deepEqual(result.packs, []);
  assert.deepEqual(JSON.parse(ctx.__storage.getItem(KEY)).payload, { schemaVersion: 1, packs: [] });
  assert.equal(JSON.parse(ctx.__storage.getItem(KEY)).etag, '');
  await client.load();
  assert.deepEqual(requests[1].headers, {});
});

test('unusable cache records are ignored and left in place', async () => {
  const texts = ['not json', 'null', '[]', JSON.stringify({ etag: 1, fetchedAt: CACHED_AT, payload: catalogue() }),
    JSON.stringify({ etag: '"x"', payload: catalogue() }), JSON.stringify({ etag: '"x"', fetchedAt: CACHED_AT, payload: { schemaVersion: 1 } })];
  for (const text of texts) {
    const ctx = loadCatalogue({ localStorage: { [KEY]: text } });
    const { fetchImpl, requests } = scriptedFetch([answers.serverError]);
    const result = await ctx.CatalogueClient.createCatalogueClient({ fetchImpl }).load();
    assert.equal(result.status, 'error', text);
    assert.deepEqual(requests[0].headers, {}, text);
    assert.equal(ctx.__storage.getItem(KEY), text, text);
  }
});

test('a store that refuses the write still gives the network answer', async () => {
  const ctx = loadCatalogue();
  const storage = { getItem: () => null, setItem: () => { throw new Error('QuotaExceededError'); } };
  const { fetchImpl } = scriptedFetch([answers.valid]);
  const result = await ctx.CatalogueClient.createCatalogueClient({ fetchImpl, storage }).load();
  assert.equal(result.status, 'ready');
  assert.equal(result.source, 'network');
});

test('the base URL: given, else the page setting, else the built-in one; one trailing "/" dropped', async () => {
  const ctx = loadCatalogue({ serverUrl: 'https://built-in.example.test' });
  const make = (serverUrl) => ctx.CatalogueClient.createCatalogueClient({ serverUrl, fetchImpl: () => Promise.reject(new Error('x')) }).serverUrl;
  assert.equal(make(`${SERVICE}/`), SERVICE);
  assert.equal(make(`${SERVICE}//`), `${SERVICE}/`);
  assert.equal(make(SERVICE), SERVICE);
  assert.equal(make(''), 'https://built-in.example.test');
  ctx.NX_SERVER_URL = 'https://page.example.test/';
  assert.equal(make(undefined), 'https://page.example.test');
  ctx.NX_SERVER_URL = 42;
  assert.equal(make(undefined), 'https://built-in.example.test');

  // The request URL is the same with or without the one trailing "/".
  for (const base of [SERVICE, `${SERVICE}/`]) {
    const { fetchImpl, requests } = scriptedFetch([answers.serverError]);
    await ctx.CatalogueClient.createCatalogueClient({ serverUrl: base, fetchImpl }).load();
    assert.equal(requests[0].url, CATALOGUE_URL);
  }
});

test('a base URL that does not parse fails without a request', async () => {
  const ctx = loadCatalogue();
  const { fetchImpl, requests } = scriptedFetch([answers.valid]);
  const result = hostValue(await ctx.CatalogueClient.createCatalogueClient({ serverUrl: 'not a url', fetchImpl }).load());
  assert.deepEqual(result, { status: 'error', source: null, packs: [], fetchedAt: null, isStale: false, errorCode: 'catalogue_unavailable' });
  assert.equal(requests.length, 0);
});

test('the 8000 ms limit covers the body and aborts the request', async () => {
  // Timers the test fires by hand: the client must arm exactly one, of 8000 ms.
  const timers = [];
  const globals = {
    setTimeout: (fn, ms) => timers.push({ fn, ms, cleared: false }),
    clearTimeout: (id) => { if (timers[id - 1]) timers[id - 1].cleared = true; },
  };
  for (const timeoutMs of [undefined, 0, -5]) {
    timers.length = 0;
    const ctx = loadCatalogue({ globals });
    const { fetchImpl, requests } = scriptedFetch([{ status: 200, body: catalogue(), hangBody: true }]);
    const pending = ctx.CatalogueClient.createCatalogueClient({ fetchImpl, timeoutMs }).load();
    await new Promise((resolve) => setImmediate(resolve));
    assert.deepEqual(timers.map((t) => t.ms), [8000], String(timeoutMs));
    assert.equal(requests[0].signal.aborted, false);
    timers[0].fn();
    const result = await pending;
    assert.equal(result.errorCode, 'catalogue_unavailable');
    assert.equal(requests[0].signal.aborted, true);
  }

  // A fetch that ignores its signal cannot hold the load either.
  timers.length = 0;
  const ctx = loadCatalogue({ globals });
  const pending = ctx.CatalogueClient.createCatalogueClient({ fetchImpl: () => new Promise(() => {}) }).load();
  await new Promise((resolve) => setImmediate(resolve));
  timers[0].fn();
  assert.equal((await pending).status, 'error');

  // An answer in time clears the timer.
  timers.length = 0;
  const ctx2 = loadCatalogue({ globals });
  const { fetchImpl } = scriptedFetch([answers.valid]);
  assert.equal((await ctx2.CatalogueClient.createCatalogueClient({ fetchImpl }).load()).status, 'ready');
  assert.equal(timers[0].cleared, true);
});

test('overlapping loads each write their own answer, the later replacing the earlier', async () => {
  const ctx = loadCatalogue();
  const slow = scriptedFetch([{ status: 200, etag: '"slow"', body: catalogue([pack({ packId: 'slow-one' })]), delayMs: 30 }]);
  const fast = scriptedFetch([{ status: 200, etag: '"fast"', body: catalogue([pack({ packId: 'fast-one' })]) }]);
  const a = ctx.CatalogueClient.createCatalogueClient({ fetchImpl: slow.fetchImpl }).load();
  const b = ctx.CatalogueClient.createCatalogueClient({ fetchImpl: fast.fetchImpl }).load();
  await Promise.all([a, b]);
  assert.equal(JSON.parse(ctx.__storage.getItem(KEY)).etag, '"slow"');
});
