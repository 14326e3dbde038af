'use strict';
// The one-time move of packs from the browser database into pack folders, in Chromium with a
// real IndexedDB and the fake host over a temp folder; plus the flag checks in node.

const test = require('node:test');
const assert = require('node:assert/strict');
const { FakeHost } = require('./fake-host');
const { consoleLines } = require('./load-page-scripts');
const { launchChromium, openWithScripts, addScripts } = require('./chromium');
const { STORAGE_SCRIPTS, makeStorage, writeStoredPack } = require('./storage-fixture');

const PNG_BYTES = [137, 80, 78, 71, 13, 10, 26, 10, 1, 2, 3];
const WAV_BYTES = [82, 73, 70, 70, 0, 0];
const dataUrl = (mime, bytes) => `data:${mime};base64,${Buffer.from(bytes).toString('base64')}`;

const countOpens = () => {
  window.__idbOpens = 0;
  const open = indexedDB.open.bind(indexedDB);
  indexedDB.open = (...args) => { window.__idbOpens += 1; return open(...args); };
};

function q(round, media = '') {
  return { round, type: media ? 'image' : 'text', category: 'General', question: `Q${round}`, answer: 'A', media, options: { A: '', B: '', C: '', D: '' } };
}

/** Puts records into NoggintrixDB as the older version left them (before the page's scripts load). */
async function seedBrowserStore(page, registry, quizzes) {
  await page.evaluate(([registry, quizzes]) => new Promise((resolve, reject) => {
    const request = indexedDB.open('NoggintrixDB', 1);
    request.onupgradeneeded = () => {
      for (const name of ['registry', 'quizzes', 'media']) request.result.createObjectStore(name, { keyPath: 'id' });
    };
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      const tx = db.transaction(['registry', 'quizzes'], 'readwrite');
      for (const r of registry) tx.objectStore('registry').put(r);
      for (const qz of quizzes) tx.objectStore('quizzes').put(qz);
      tx.oncomplete = () => { db.close(); resolve(); };
      tx.onerror = () => reject(tx.error);
    };
  }), [registry, quizzes]);
}

async function browserRegistry(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open('NoggintrixDB', 1);
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const get = request.result.transaction('registry').objectStore('registry').getAll();
      get.onsuccess = () => { request.result.close(); resolve(get.result); };
    };
  }));
}

async function session(t, { localStorage = {} } = {}) {
  const host = new FakeHost();
  t.after(() => host.cleanup());
  const chrome = await launchChromium(host, { initScripts: [countOpens] });
  t.after(() => chrome.close());
  const lines = [];
  chrome.page.on('console', (m) => lines.push(m.text()));
  await openWithScripts(chrome.page, []);
  await chrome.page.evaluate((items) => { for (const [k, v] of Object.entries(items)) localStorage.setItem(k, v); }, localStorage);
  const start = async () => {
    await addScripts(chrome.page, STORAGE_SCRIPTS);
    await chrome.page.evaluate(() => quizStorage.init());
  };
  const flag = () => chrome.page.evaluate(() => localStorage.getItem('ruzidiVozez.nativeMigrated'));
  return { host, page: chrome.page, lines, start, flag };
}

test('migration from the browser database', async (t) => {
  const { host, page, lines, start, flag } = await session(t);
  await seedBrowserStore(page, [
    { id: 'local-1', name: 'First', theme: 'disco', source: 'local', packVersion: '1.2.0', tags: ['x'] },
    { id: 'off', name: 'Official', source: 'official', questionCount: 1, roundCount: 1 },
    { id: 'local-2', name: 'Second', source: 'local', questionCount: 2, roundCount: 1, coverImage: dataUrl('image/png', PNG_BYTES) },
    { id: 'default', name: 'Clashing id', source: 'local', questionCount: 0, roundCount: 1 },
    { id: 'no-questions', name: 'Orphan', source: 'local' },
  ], [
    { id: 'local-1', questions: [q(1), q(2)] },
    { id: 'off', questions: [q(1)] },
    { id: 'local-2', questions: [q(1, dataUrl('audio/wav', WAV_BYTES)), q(1, 'blob:http://x/gone')] },
    { id: 'default', questions: [] },
  ]);
  await start();

  await t.test('local packs become folders, the official one stays behind', () => {
    assert.equal(host.fileExists('quizzes/local-1/quiz.json'), true);
    assert.equal(host.fileExists('quizzes/local-2/quiz.json'), true);
    assert.equal(host.fileExists('quizzes/off'), false);
    assert.equal(host.fileExists('quizzes/default'), false);
    assert.equal(host.readJson('quizzes/default-migrated/quiz.json').name, 'Clashing id', 'a built-in id moves under a free one');
    assert.equal(host.fileExists('quizzes/no-questions'), false);
    const registry = host.readJson('library.json');
    assert.deepEqual(Object.keys(registry), ['default-migrated', 'local-1', 'local-2']);
    assert.deepEqual(Object.values(registry).map((e) => e.source), ['local', 'local', 'local']);
    assert.deepEqual([registry['local-1'].theme, registry['local-1'].packVersion, registry['local-1'].roundCount], ['disco', '1.2.0', 2]);
  });

  await t.test('inline media are written out as files', () => {
    const quiz = host.readJson('quizzes/local-2/quiz.json');
    assert.equal(quiz.coverImage, 'media/cover_migrated.png');
    assert.deepEqual(quiz.questions.map((x) => x.media), ['media/question-1.wav', '']);
    assert.deepEqual([...require('node:fs').readFileSync(host.abs('quizzes/local-2/media/cover_migrated.png'))], PNG_BYTES);
    assert.deepEqual([...require('node:fs').readFileSync(host.abs('quizzes/local-2/media/question-1.wav'))], WAV_BYTES);
  });

  await t.test('flag, console lines and counts written back into the browser store', async () => {
    assert.equal(await flag(), 'v1');
    assert.ok(lines.includes('Migrating custom packs to native storage...'));
    assert.ok(lines.includes('Migration successful.'));
    assert.ok(lines.includes('Pack "default" of the browser store was moved under the ID "default-migrated": its own ID cannot name a pack folder.'));
    const records = await browserRegistry(page);
    const first = records.find((r) => r.id === 'local-1');
    assert.deepEqual([first.questionCount, first.roundCount], [2, 2]);
  });

  await t.test('the flag blocks a rerun: the browser store is never opened again', async () => {
    await page.reload();
    const writesBefore = host.callsOf('fs.writeTextFile').length;
    await start();
    assert.equal(await page.evaluate(() => window.__idbOpens), 0);
    assert.equal(host.callsOf('fs.writeTextFile').length, writesBefore);
    const list = await page.evaluate(() => quizStorage.listQuizzes());
    assert.deepEqual(Object.keys(list), ['default', 'music', 'abc', 'default-migrated', 'local-1', 'local-2']);
  });
});

test('packs whose ids cannot name a folder move under free ids, keeping their names', async (t) => {
  const { host, page, lines, start, flag } = await session(t);
  // Taken already: a pack folder (letter case differs) and a registry key without a folder.
  writeStoredPack(host, 'Music-Migrated', { name: 'Stored', questions: [] });
  host.writeText('library.json', JSON.stringify({
    'Music-Migrated': { id: 'Music-Migrated', name: 'Stored', questionCount: 0, roundCount: 1, source: 'local' },
    'ABC-MIGRATED': { id: 'ABC-MIGRATED', name: 'Listed', questionCount: 0, roundCount: 1, source: 'local' },
  }));
  const moves = [
    ['default', 'default-migrated-2'], // the store's own pack default-migrated keeps its id
    ['default-migrated', 'default-migrated'],
    ['music', 'music-migrated-2'],
    ['abc', 'abc-migrated-2'],
    ['a/b', 'a_b-migrated'],
    ['c\\d', 'c_d-migrated'],
    ['x.', 'x_-migrated'],
    ['y..z', 'y_.z-migrated'],
  ];
  await seedBrowserStore(page, moves.map(([id]) => ({ id, name: `Pack ${id}`, source: 'local' })),
    moves.map(([id]) => ({ id, questions: [q(1)] })));
  await start();
  assert.equal(await flag(), 'v1');
  const registry = host.readJson('library.json');
  for (const [from, to] of moves) {
    assert.equal(host.readJson(`quizzes/${to}/quiz.json`).name, `Pack ${from}`, from);
    assert.equal(registry[to].name, `Pack ${from}`, from);
    if (from !== to) {
      assert.ok(lines.includes(`Pack ${JSON.stringify(from)} of the browser store was moved under the ID "${to}": its own ID cannot name a pack folder.`), from);
    }
  }
  assert.equal(host.readJson('quizzes/Music-Migrated/quiz.json').name, 'Stored', 'a taken folder is left alone');
  assert.equal(registry['ABC-MIGRATED'].name, 'Listed');
});

test('percent-encoded binary data: media are written byte for byte', async (t) => {
  const { host, page, start, flag } = await session(t);
  await seedBrowserStore(page, [{ id: 'pct', name: 'Percent', source: 'local', coverImage: 'data:image/png,%89PNG%0D%0A%1A%0A%FF%00' }],
    [{ id: 'pct', questions: [q(1, 'data:audio/wav,RIFF%80%zz%C3%A9\u00e9')] }]);
  await start();
  assert.equal(await flag(), 'v1');
  const bytes = (name) => [...require('node:fs').readFileSync(host.abs(`quizzes/pct/media/${name}`))];
  assert.deepEqual(bytes('cover_migrated.png'), [0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0xFF, 0x00]);
  assert.deepEqual(bytes('question-1.wav'), [0x52, 0x49, 0x46, 0x46, 0x80, 0x25, 0x7A, 0x7A, 0xC3, 0xA9, 0xC3, 0xA9]);
  assert.equal(host.readJson('quizzes/pct/quiz.json').questions[0].media, 'media/question-1.wav');
});

test('a failed migration leaves the flag unset and runs again at the next start', async (t) => {
  const { host, page, lines, start, flag } = await session(t);
  await seedBrowserStore(page, [{ id: 'p1', name: 'One', source: 'local' }, { id: 'p2', name: 'Two', source: 'local' }],
    [{ id: 'p1', questions: [q(1)] }, { id: 'p2', questions: [q(1)] }]);
  host.inject('fs.writeTextFile', { match: 'quizzes/p2/quiz.json.tmp', error: 'disk full' });
  await start();
  assert.equal(await flag(), null);
  assert.ok(lines.some((l) => l.startsWith('Migration failed:') && l.includes('disk full')));
  assert.equal(host.fileExists('quizzes/p1/quiz.json'), true, 'packs saved before the failure stay saved');
  assert.equal(host.fileExists('quizzes/p2'), false);

  await page.reload();
  await start();
  assert.equal(await flag(), 'v1');
  assert.deepEqual(Object.keys(host.readJson('library.json')), ['p1', 'p2']);
});

test('legacy key: moved into the browser database once, then into folders', async (t) => {
  const legacy = { 'old-1': { name: 'Old', theme: '', questions: [q(1, 'pic.png'), q(2)] } };
  const { host, page, lines, start, flag } = await session(t, { localStorage: { 'ruzidiVozez.customPacks': JSON.stringify(legacy) } });
  await start();
  assert.equal(await flag(), 'v1');
  assert.ok(lines.includes('Successfully migrated custom packs to IndexedDB.'));
  assert.equal(await page.evaluate(() => localStorage.getItem('ruzidiVozez.migratedToIDB')), 'true');
  assert.notEqual(await page.evaluate(() => localStorage.getItem('ruzidiVozez.customPacks')), null, 'the legacy key stays');
  const quiz = host.readJson('quizzes/old-1/quiz.json');
  assert.deepEqual([quiz.name, quiz.theme, quiz.questions[0].media], ['Old', 'noggintrix-classic', ''], 'a reference to no file is cleared');
  assert.ok(lines.some((l) => l.startsWith('Pack old-1: media pic.png is not available')));
});

test('a first start on a new machine sets the flag without opening or creating the database', async (t) => {
  const { page, lines, start, flag } = await session(t);
  await start();
  assert.equal(await flag(), 'v1');
  assert.equal(await page.evaluate(() => window.__idbOpens), 0);
  assert.deepEqual(await page.evaluate(async () => (await indexedDB.databases()).map((db) => db.name)), []);
  assert.equal(lines.some((l) => l.startsWith('Migrat')), false);
});

test('an empty database left by an older version is still opened once, then the flag is set', async (t) => {
  const { page, start, flag } = await session(t);
  await seedBrowserStore(page, [], []);
  await start();
  assert.equal(await flag(), 'v1');
  assert.equal(await page.evaluate(() => window.__idbOpens), 2, 'the seeding and the move');
});

test('node start-up: the flag skips the move; no database means a logged failure and no flag', async (t) => {
  const done = makeStorage();
  t.after(() => done.host.cleanup());
  await done.storage.init();
  assert.deepEqual(consoleLines(done.ctx), []);

  const fresh = makeStorage({ localStorage: {} });
  t.after(() => fresh.host.cleanup());
  await fresh.storage.init();
  assert.equal(fresh.ctx.localStorage.getItem('ruzidiVozez.nativeMigrated'), null);
  assert.deepEqual(consoleLines(fresh.ctx, 'error'), ['IndexedDB error: IndexedDB is not available', 'Migration failed: IndexedDB is not available']);
  assert.equal(fresh.host.fileExists('quizzes'), true);
});
