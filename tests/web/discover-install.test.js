'use strict';
// Installing a catalogue pack from its Discover card, in Chromium over the fake host: the host's
// download command and the import pipeline are stand-ins here (each test sets what they answer);
// the storage is the real one. Whatever the outcome, the downloaded file is gone afterwards.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { pack, catalogue } = require('./catalogue-fixture');
const { startDiscover, discoverState, openDiscover, sleep } = require('./discover-page');

const RECORD = pack({ packId: 'space-race', packVersion: '2.0.0', name: 'Space <Race>' });
const INTEGRITY = 'The downloaded quiz pack failed its integrity check.';
const NOT_INSTALLED = 'The downloaded pack could not be installed.';

/**
 * One browser for the file. `plan.download` is 'file' (write the package and answer its path),
 * a text to reject with, or another value to answer as it is; `plan.delayMs` holds the answer.
 */
async function setUp(t) {
  const env = await startDiscover();
  t.after(() => env.close());
  const plan = { download: 'file' };
  env.host.registerCommand('download_owned_pack', async ({ packId }, host) => {
    if (plan.delayMs) await sleep(plan.delayMs);
    if (plan.download !== 'file') {
      if (typeof plan.download === 'string') throw plan.download;
      return plan.download;
    }
    const file = host.abs(`pack-downloads/${packId}-2.0.0.nxquiz`);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, 'PK package bytes');
    return file;
  });
  return { ...env, plan };
}

/**
 * Opens Discover and puts the import stand-in in place (after the page's own scripts, so it is
 * the one called). `outcome` is what it answers; 'stored' first stores a pack under `id`.
 */
async function openWithImport(env, importPlan) {
  env.service.answers.push({ status: 200, body: catalogue([RECORD]) });
  await openDiscover(env.page);
  await env.page.evaluate((planned) => {
    window.__imports = [];
    window.importAndSelectPack = async (filePath, options) => {
      const there = await nxHost.fs.exists(filePath);
      window.__imports.push({ filePath, options, there });
      if (planned.throws) throw new Error(planned.throws);
      if (planned.outcome === 'stored') {
        await quizStorage.saveQuiz(planned.id, { name: 'Space Race', questions: [] });
        return { outcome: 'stored', id: planned.id };
      }
      return { outcome: planned.outcome };
    };
  }, importPlan);
}

function libraryEntry(host, id) {
  if (!host.fileExists('library.json')) return undefined;
  return host.readJson('library.json')[id];
}

/** The host removals of downloaded package files (the storage removes files of its own). */
function packageRemovals(host) {
  return host.callsOf('fs.remove').filter((c) => String(c.args[0]).endsWith('.nxquiz'));
}

function downloads(host) {
  return host.fileExists('pack-downloads') ? fs.readdirSync(host.abs('pack-downloads')) : [];
}

async function installAndWait(page, expectedStatus) {
  await page.click('[data-pack-id="space-race"] .catalogue-action');
  await page.waitForFunction((text) => document.getElementById('catalogueStatus').textContent === text
    && !document.querySelector('.catalogue-action[aria-busy]'), expectedStatus);
}

test('a stored import: marked with the catalogue version, listed, reported, file removed', async (t) => {
  const env = await setUp(t);
  const { page, host } = env;
  await openWithImport(env, { outcome: 'stored', id: 'space-race' });
  await installAndWait(page, 'Space <Race> is now installed in My Library.');

  const imports = await page.evaluate(() => window.__imports);
  assert.deepEqual(imports, [{ filePath: host.abs('pack-downloads/space-race-2.0.0.nxquiz'), options: { official: true }, there: true }]);
  assert.deepEqual(host.callsOf('invoke').filter((c) => c.args[0] === 'download_owned_pack').map((c) => c.args[1]), [{ packId: 'space-race' }]);
  const entry = libraryEntry(host, 'space-race');
  assert.equal(entry.source, 'official');
  assert.equal(entry.packVersion, '2.0.0');
  assert.deepEqual(downloads(host), []);
  const state = await discoverState(page);
  assert.deepEqual(state.cards.map((c) => [c.kind, c.action]), [['installed', '✓ In Your Library']]);
  // The installed card opens the Library, and keeps the keyboard focus its button had.
  assert.equal(await page.evaluate(() => document.activeElement.textContent), '✓ In Your Library');
  await page.click('[data-pack-id="space-race"] .catalogue-action');
  assert.equal(await page.evaluate(() => AppRouter.activeScreen), 'library');
  assert.deepEqual(env.pageErrors, []);
});

test('failures: the status says why, nothing is marked and no downloaded file stays', async (t) => {
  const env = await setUp(t);
  const { page, host, plan } = env;
  const cases = [
    { name: 'the download fails its integrity check', download: INTEGRITY, import: { outcome: 'stored', id: 'space-race' }, status: INTEGRITY, imported: false },
    { name: 'the download answers no path', download: null, import: { outcome: 'stored', id: 'space-race' }, status: NOT_INSTALLED, imported: false },
    { name: 'the download rejects with empty text', download: '', import: { outcome: 'stored', id: 'space-race' }, status: 'The quiz pack could not be installed.', imported: false },
    { name: 'the import fails', import: { outcome: 'failed' }, status: NOT_INSTALLED, imported: true },
    { name: 'the import answers nothing', import: {}, status: NOT_INSTALLED, imported: true },
    { name: 'the import raises after all', import: { throws: 'Disk full' }, status: 'Disk full', imported: true },
    // The package's own id differs from the catalogue's: stored under its own id with the marks
    // its import gave it (a pack of the user's own here), and the catalogue pack is not installed.
    { name: "the package's id differs", import: { outcome: 'stored', id: 'other-id' }, status: NOT_INSTALLED, imported: true, storedOther: true },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      plan.download = c.download === undefined ? 'file' : c.download;
      host.resetCalls();
      await openWithImport(env, c.import);
      await installAndWait(page, c.status);
      assert.equal((await page.evaluate(() => window.__imports)).length, c.imported ? 1 : 0);
      assert.equal(libraryEntry(host, 'space-race'), undefined);
      assert.deepEqual(downloads(host), []);
      assert.equal(packageRemovals(host).length, c.imported ? 1 : 0);
      if (c.storedOther) assert.deepEqual([libraryEntry(host, 'other-id').source, libraryEntry(host, 'other-id').packVersion], ['local', '1.0.0']);
      assert.deepEqual((await discoverState(page)).cards.map((card) => card.kind), ['owned']);
    });
  }
  assert.deepEqual(env.pageErrors, []);
});

test('a duplicate left to the dialog: neutral status, nothing marked, the file still removed', async (t) => {
  const env = await setUp(t);
  const { page, host } = env;
  await openWithImport(env, { outcome: 'pending' });
  // The pack the dialog would replace, as the user made it.
  await page.evaluate(() => quizStorage.saveQuiz('other-id', { name: 'Space Race', questions: [] }));
  const before = libraryEntry(host, 'other-id');
  await installAndWait(page, 'Space <Race> is already in your library: choose what to do with it in the dialog.');
  assert.deepEqual(libraryEntry(host, 'other-id'), before);
  assert.equal(libraryEntry(host, 'space-race'), undefined);
  assert.deepEqual(downloads(host), []);
  assert.deepEqual((await discoverState(page)).cards.map((c) => c.kind), ['owned']);
});

test('a double click starts one install; the button stays enabled and busy meanwhile', async (t) => {
  const env = await setUp(t);
  const { page, host, plan } = env;
  plan.delayMs = 700;
  await openWithImport(env, { outcome: 'stored', id: 'space-race' });
  await page.dblclick('[data-pack-id="space-race"] .catalogue-action');
  const during = await page.evaluate(() => {
    const button = document.querySelector('[data-pack-id="space-race"] .catalogue-action');
    return { busy: button.getAttribute('aria-busy'), disabled: button.disabled, status: document.getElementById('catalogueStatus').textContent };
  });
  assert.deepEqual(during, { busy: 'true', disabled: false, status: 'Downloading and verifying Space <Race>…' });
  await page.click('[data-pack-id="space-race"] .catalogue-action');
  await page.waitForFunction(() => document.getElementById('catalogueStatus').textContent.endsWith('is now installed in My Library.'));
  assert.equal(host.callsOf('invoke').filter((c) => c.args[0] === 'download_owned_pack').length, 1);
  assert.equal((await page.evaluate(() => window.__imports)).length, 1);
});

test('a file the host cannot remove does not change the outcome', async (t) => {
  const env = await setUp(t);
  const { page, host } = env;
  await openWithImport(env, { outcome: 'stored', id: 'space-race' });
  const rule = host.inject('fs.remove', { error: 'failed to remove path: x', match: /\.nxquiz$/ });
  await installAndWait(page, 'Space <Race> is now installed in My Library.');
  assert.equal(rule.hits, 1);
  assert.equal(libraryEntry(host, 'space-race').source, 'official');
  assert.deepEqual(env.pageErrors, []);
});

test('an install that ends during a Refresh leaves the loading box; the load then draws the card installed', async (t) => {
  const env = await setUp(t);
  const { page, service, plan } = env;
  plan.delayMs = 400;
  await openWithImport(env, { outcome: 'stored', id: 'space-race' });
  let release;
  service.answers.push({ status: 200, body: catalogue([RECORD]), until: new Promise((resolve) => { release = resolve; }) });
  await page.click('[data-pack-id="space-race"] .catalogue-action');
  await page.click('#catalogueRetry');
  await page.waitForFunction(() => document.getElementById('catalogueStatus').textContent === 'Space <Race> is now installed in My Library.');
  assert.equal((await discoverState(page)).loading, true);
  release();
  await page.waitForFunction(() => CatalogueService.loadsRunning === 0);
  const state = await discoverState(page);
  assert.deepEqual([state.loading, state.cards.map((c) => c.kind)], [false, ['installed']]);
});
