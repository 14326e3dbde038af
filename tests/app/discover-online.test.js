'use strict';
// Discover in the real application against the pack service stand-in over HTTPS: the catalogue
// and its covers load across origins from the noggintrix://localhost page (the app alone trusts
// the stand-in's test authority, through trust-authority), Refresh revalidates with the ETag,
// and a card's Install runs the host's verified download and the page's import. The page's
// service URL is a build setting; the test points the running page at the stand-in before its
// first Discover visit (the catalogue client reads the URL when a load starts).

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const https = require('node:https');
const path = require('node:path');
const { startApp, makeDataHome, waitFor } = require('./app-driver.js');
const { startPackService } = require('../../tools/pack-service/start.js');

const TRUST = path.join(__dirname, '../../tools/pack-service/trust-authority');
const APP_ID = 'com.noggintrix.trivia';
const CATALOGUE_PATH = '/api/v1/catalogue/packs';
const INTEGRITY = 'The downloaded quiz pack failed its integrity check.';

/** The catalogue's ETag as the stand-in answers it to a client that trusts its authority. */
function catalogueEtag(service, ifNoneMatch) {
  return new Promise((resolve, reject) => {
    const headers = ifNoneMatch ? { 'If-None-Match': ifNoneMatch } : {};
    https.get(`${service.url}${CATALOGUE_PATH}`, { ca: fs.readFileSync(service.caFile), headers }, (res) => {
      res.resume();
      res.on('end', () => resolve({ status: res.statusCode, etag: res.headers.etag }));
    }).on('error', reject);
  });
}

function discoverState(app) {
  return app.eval(`
    const grid = document.getElementById('catalogueGridArea');
    return {
      loaded: CatalogueService.state.loaded,
      count: document.getElementById('catalogueResultCount').textContent,
      status: document.getElementById('catalogueStatus').textContent,
      loading: !!grid.querySelector('.catalogue-loading'),
      busy: !!grid.querySelector('.catalogue-action[aria-busy]'),
      cards: [...grid.querySelectorAll('.catalogue-card')].map((card) => ({
        id: card.dataset.packId,
        name: card.querySelector('h3').textContent,
        kind: card.querySelector('.catalogue-action').classList.contains('installed') ? 'installed' : 'owned',
        cover: (() => { const img = card.querySelector('img'); return img.complete && img.naturalWidth > 0; })(),
      })),
    };`);
}

async function settledDiscover(app, what, probe = () => true) {
  let state;
  await waitFor(what, async () => {
    state = await discoverState(app);
    return state.loaded && !state.loading && !state.busy && probe(state);
  }, 60000);
  return state;
}

const byId = (state, id) => state.cards.find((card) => card.id === id);

/**
 * The stand-in and the app trusting it, its page pointed at the stand-in once the storage has
 * started; Discover not yet visited. `packs`: the published packs by id.
 */
async function startWithService(t) {
  const service = await startPackService();
  t.after(() => service.stop());
  const packs = new Map((await service.control('packages')).map((p) => [p.packId, p]));
  const dataHome = makeDataHome();
  const app = await startApp({ dataHome, env: { NX_SERVER_URL: service.url }, launcher: [TRUST, service.caFile, '--'] });
  t.after(() => app.close());
  // Discover's files are late page files: asked for as a road to it would.
  await app.waitForPage("typeof whenLateScriptsReady === 'function' && typeof whenStorageReady === 'function'");
  await app.eval('await whenLateScriptsReady(); return true;');
  await app.eval('await whenStorageReady(); window.NX_SERVER_URL = arguments[0]; return true;', service.url);
  return { service, packs, app, appData: path.join(dataHome, APP_ID) };
}

test('Discover against the stand-in: catalogue over CORS, 304 on Refresh, a verified install, a refused download', async (t) => {
  const { service, packs, app, appData } = await startWithService(t);
  await service.control('requests', { method: 'DELETE' });
  await app.eval("AppRouter.navigate('discover'); return true;");

  // The first visit: the catalogue and every cover, fetched by WebKit over the trusted TLS.
  const shown = await settledDiscover(app, 'the catalogue and its covers', (s) => s.cards.length === 3 && s.cards.every((c) => c.cover));
  assert.deepEqual(shown.cards.map((c) => c.id).sort(), ['movie-night-2', 'science-starter', 'world-capitals']);
  assert.deepEqual(shown.cards.map((c) => c.kind), ['owned', 'owned', 'owned']);
  const log = (await service.control('requests')).filter((r) => r.path === CATALOGUE_PATH);
  assert.deepEqual(log.map((r) => [r.method, r.headers.origin, r.headers['if-none-match']]),
    [['GET', 'noggintrix://localhost', undefined]]);

  // Refresh revalidates: the page sends the ETag it was given, and the 304 keeps the cards.
  const { etag } = await catalogueEtag(service);
  assert.equal((await catalogueEtag(service, etag)).status, 304);
  await service.control('requests', { method: 'DELETE' });
  await app.eval("document.getElementById('catalogueRetry').click(); return true;");
  await waitFor('the Refresh request', async () => (await service.control('requests'))
    .some((r) => r.path === CATALOGUE_PATH && r.method === 'GET'));
  const refreshed = await settledDiscover(app, 'the refreshed catalogue', (s) => s.cards.length === 3);
  const revalidation = (await service.control('requests')).filter((r) => r.path === CATALOGUE_PATH && r.method === 'GET');
  assert.deepEqual(revalidation.map((r) => [r.headers.origin, r.headers['if-none-match']]), [['noggintrix://localhost', etag]]);
  assert.deepEqual(refreshed.cards.map((c) => c.id).sort(), shown.cards.map((c) => c.id).sort());

  // Install from a card: downloaded and verified by the host, imported, marked official, active.
  const capitals = packs.get('world-capitals');
  const name = byId(refreshed, 'world-capitals').name;
  await service.control('requests', { method: 'DELETE' });
  await app.eval("document.querySelector('[data-pack-id=\"world-capitals\"] .catalogue-action').click(); return true;");
  const installed = await settledDiscover(app, 'the install to end', (s) => s.status === `${name} is now installed in My Library.`);
  assert.deepEqual(installed.cards.map((c) => [c.id, c.kind]).sort(),
    [['movie-night-2', 'owned'], ['science-starter', 'owned'], ['world-capitals', 'installed']]);
  assert.deepEqual((await service.control('requests')).filter((r) => r.path.includes('/quiz-packs/')).map((r) => r.path),
    ['/api/player/quiz-packs/world-capitals/download']);
  const stored = path.join(appData, 'quizzes', 'world-capitals');
  assert.deepEqual(fs.readdirSync(stored).sort(), ['manifest.json', 'quiz.json']);
  assert.equal(JSON.parse(fs.readFileSync(path.join(stored, 'manifest.json'), 'utf8')).id, 'world-capitals');
  assert.equal(JSON.parse(fs.readFileSync(path.join(stored, 'quiz.json'), 'utf8')).questions.length, 15);
  const entry = JSON.parse(fs.readFileSync(path.join(appData, 'library.json'), 'utf8'))['world-capitals'];
  assert.deepEqual([entry.source, entry.packVersion], ['official', capitals.packVersion]);
  assert.deepEqual(fs.readdirSync(path.join(appData, 'pack-downloads')), []);
  await waitFor('the pack to become active', async () => (await app.eval(
    "return localStorage.getItem('ruzidiVozez.activePackId') === 'world-capitals' && currentQuizName === arguments[0];", name)));

  // A download the host refuses: its fixed sentence, and nothing stored, listed or left over.
  await service.control('faults', { body: { download: 'bad-digest' } });
  const libraryBefore = fs.readFileSync(path.join(appData, 'library.json'), 'utf8');
  await app.eval("document.querySelector('[data-pack-id=\"science-starter\"] .catalogue-action').click(); return true;");
  const refused = await settledDiscover(app, 'the refused install', (s) => s.status === INTEGRITY);
  assert.equal(byId(refused, 'science-starter').kind, 'owned');
  assert.equal(byId(refused, 'world-capitals').kind, 'installed');
  assert.equal(fs.existsSync(path.join(appData, 'quizzes', 'science-starter')), false);
  assert.equal(fs.readFileSync(path.join(appData, 'library.json'), 'utf8'), libraryBefore);
  assert.deepEqual(fs.readdirSync(path.join(appData, 'pack-downloads')), []);
  assert.equal(await app.eval("return localStorage.getItem('ruzidiVozez.activePackId');"), 'world-capitals');
});

test('an install whose package names another pack: not installed, and only the catalogue record is ever marked', async (t) => {
  const { service, packs, app, appData } = await startWithService(t);
  const libraryFile = path.join(appData, 'library.json');
  const readJson = (file) => JSON.parse(fs.readFileSync(file, 'utf8'));
  await app.eval("AppRouter.navigate('discover'); return true;");
  const shown = await settledDiscover(app, 'the catalogue', (s) => s.cards.length === 3);
  const click = (id) => app.eval(`document.querySelector('[data-pack-id="${id}"] .catalogue-action').click(); return true;`);

  // A sound install marks its own pack with the record's version.
  const movie = byId(shown, 'movie-night-2').name;
  await click('movie-night-2');
  await settledDiscover(app, 'the first install', (s) => s.status === `${movie} is now installed in My Library.`);
  const before = readJson(libraryFile);
  assert.deepEqual([before['movie-night-2'].source, before['movie-night-2'].packVersion],
    ['official', packs.get('movie-night-2').packVersion]);

  // science-starter's download delivers world-capitals' package, digest and all.
  await service.control('faults', { body: { download: 'other-package' } });
  await click('science-starter');
  const after = await settledDiscover(app, 'the mismatched install', (s) => s.status === 'The downloaded pack could not be installed.');
  assert.deepEqual([byId(after, 'movie-night-2').kind, byId(after, 'science-starter').kind], ['installed', 'owned']);
  const library = readJson(libraryFile);
  assert.equal(library['science-starter'], undefined);
  assert.deepEqual(library['movie-night-2'], before['movie-night-2']);
  // The package was stored under its own id with its own version; science-starter's stays off it.
  const capitalsVersion = packs.get('world-capitals').packVersion;
  assert.deepEqual([library['world-capitals'].source, library['world-capitals'].packVersion], ['official', capitalsVersion]);
  const quiz = readJson(path.join(appData, 'quizzes', 'world-capitals', 'quiz.json'));
  assert.deepEqual([quiz.source, quiz.packVersion], [undefined, capitalsVersion]);
  assert.equal(fs.existsSync(path.join(appData, 'quizzes', 'science-starter')), false);
  assert.deepEqual(fs.readdirSync(path.join(appData, 'pack-downloads')), []);
});
