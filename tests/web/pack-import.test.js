'use strict';
// The import pipeline on the real main page in Chromium over the fake host: routing by file
// ending, the two failure prefixes, the duplicate dialog and its three answers, the outcome the
// call answers, the Import Pack buttons, drag and drop, and the start-up file.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startBrowser, openMainPage, isShown } = require('./main-page');
const { buildZip, manifestOf, quizOf } = require('./package-fixture');

const MIGRATED = { 'ruzidiVozez.nativeMigrated': 'v1' };
const UNSUPPORTED = 'Import failed: Unsupported file type. Please use .nxquiz or .csv';
const CSV = 'round,type,question,answer,media\n1,text,Capital of France?,Paris,\n2,text,Two?,2,\n';
const MARKUP = '<img src="x" onerror="window.__injected = true"><b>bold</b>';

/** A folder outside the data folder, admitted as picked files are. */
function outsideFolder(host) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-import-'));
  host.admit(dir);
  return dir;
}

/** Writes a package file; answers its path. */
function writePackage(dir, file, { manifest = {}, quiz = {}, media = { 'media/pic.png': 'PNG' } } = {}) {
  const members = [
    { name: 'manifest.json', data: JSON.stringify(manifestOf(manifest)) },
    { name: 'quiz.json', data: JSON.stringify(quizOf(quiz)) },
    ...Object.entries(media).map(([name, data]) => ({ name, data })),
  ];
  const target = path.join(dir, file);
  fs.writeFileSync(target, buildZip(members));
  return target;
}

function writeFile(dir, file, text) {
  const target = path.join(dir, file);
  fs.writeFileSync(target, text);
  return target;
}

/** Stored packs for the registry: id -> {name, source}. */
function storePacks(host, packs) {
  const registry = {};
  for (const [id, fields] of Object.entries(packs)) {
    const quiz = { name: fields.name, theme: 'noggintrix-classic', questions: [{ round: 1, type: 'text', question: 'q', answer: 'a', media: '' }] };
    host.writeText(`quizzes/${id}/quiz.json`, JSON.stringify(quiz, null, 2));
    registry[id] = { id, name: fields.name, questionCount: 1, roundCount: 1, source: fields.source || 'local' };
  }
  host.writeText('library.json', JSON.stringify(registry));
}

/** One browser for a group of cases; every case opens the page afresh with its own packs. */
async function openGroup(t) {
  const env = await startBrowser();
  t.after(() => env.close());
  return env;
}

async function openPage(env, { packs = {}, storage = {} } = {}) {
  fs.rmSync(env.host.abs('quizzes'), { recursive: true, force: true });
  fs.rmSync(env.host.abs('library.json'), { force: true });
  storePacks(env.host, packs);
  env.host.messages.length = 0;
  // A page that is gone listens no more.
  env.host.listeners.clear();
  await openMainPage(env.page, { storage: { ...MIGRATED, ...storage } });
  await env.page.evaluate(() => {
    window.__toasts = [];
    const shown = showToast;
    window.showToast = (text) => {
      window.__toasts.push(text);
      shown(text);
    };
  });
}

function importFile(page, filePath, options) {
  return page.evaluate(([p, o]) => importAndSelectPack(p, o), [filePath, options]);
}

function registry(host) {
  return host.fileExists('library.json') ? host.readJson('library.json') : {};
}

function dialogState(page) {
  return page.evaluate(() => ({
    shown: !document.getElementById('duplicateModalOverlay').hidden,
    name: document.getElementById('duplicatePackName').textContent,
    replaceShown: !document.getElementById('duplicateReplaceBtn').hidden,
    focused: document.activeElement && document.activeElement.id,
  }));
}

function activePack(page) {
  return page.evaluate(() => ({ name: currentQuizName, stored: localStorage.getItem('ruzidiVozez.activePackId') }));
}

test('routing by file ending, the two failure prefixes, and nothing stored on failure', async (t) => {
  const env = await openGroup(t);
  const { host, page } = env;
  const dir = outsideFolder(host);

  await t.test('.NXQUIZ and .Csv are read, stored, made active and reported', async () => {
    await openPage(env);
    const pkg = writePackage(dir, 'Night.NXQUIZ', { manifest: { id: 'night-pack', name: 'Pub-Night Special' }, quiz: { name: 'Inner name' } });
    assert.deepEqual(await importFile(page, pkg), { outcome: 'stored', id: 'night-pack' });
    // The manifest's name as it stands: the hyphen is not turned into a space.
    assert.equal(registry(host)['night-pack'].name, 'Pub-Night Special');
    assert.equal(host.readJson('quizzes/night-pack/quiz.json').name, 'Inner name');
    assert.deepEqual(await activePack(page), { name: 'Pub-Night Special', stored: 'night-pack' });

    const csv = writeFile(dir, 'Pub-Night-Round-Up.Csv', CSV);
    const outcome = await importFile(page, csv);
    assert.equal(outcome.outcome, 'stored');
    assert.match(outcome.id, /^custom-\d+$/);
    const quiz = host.readJson(`quizzes/${outcome.id}/quiz.json`);
    assert.equal(quiz.name, 'Pub Night Round Up');
    assert.equal(quiz.theme, 'noggintrix-classic');
    assert.equal(quiz.packVersion, '1.0.0');
    assert.deepEqual(quiz.questions.map((q) => [q.round, q.question, q.answer]), [[1, 'Capital of France?', 'Paris'], [2, 'Two?', '2']]);
    assert.deepEqual(await activePack(page), { name: 'Pub Night Round Up', stored: outcome.id });
    assert.deepEqual(await page.evaluate(() => window.__toasts), [
      'Parsing Night.NXQUIZ...', '"Pub-Night Special" imported successfully.',
      'Parsing Pub-Night-Round-Up.Csv...', '"Pub Night Round Up" imported successfully.',
    ]);
    assert.deepEqual(host.messages, []);
    // The lists were redrawn with both packs.
    await page.waitForFunction((id) => !!document.querySelector(`#libraryGridArea [data-id="${id}"]`), outcome.id);
  });

  await t.test('faults: reading ones are "Import failed", storing ones "Save failed"; nothing is stored', async () => {
    await openPage(env, { packs: { kept: { name: 'Kept' } } });
    const big = path.join(dir, 'huge.csv');
    fs.closeSync(fs.openSync(big, 'w'));
    fs.truncateSync(big, 31 * 1024 * 1024); // sparse: refused by its size, never read
    const cases = [
      [writeFile(dir, 'pack.zip', 'PK'), UNSUPPORTED],
      [writeFile(dir, 'broken.nxquiz', 'this is no zip archive'), /^Import failed: ./],
      [writePackage(dir, 'gif.nxquiz', { media: { 'media/pic.png': 'PNG', 'media/anim.gif': 'GIF' } }),
        'Save failed: Security Error: Unsupported media format - media/anim.gif'],
      [writePackage(dir, 'noid.nxquiz', { manifest: { id: '  ' } }), 'Save failed: Invalid manifest: missing id.'],
      [writeFile(dir, 'bad.csv', 'round,type,question,answer,media\n0,text,Q,A,\n'), 'Import failed: Row 2: round must be a positive integer.'],
      [writeFile(dir, 'media.csv', 'round,type,question,answer,media\n1,image,Q,A,pic.png\n'),
        'Save failed: Referenced media file is missing: media/pic.png'],
      [big, 'Import failed: The CSV file is too large: at most 10 MiB can be read.'],
      [path.join(dir, 'missing.csv'), /^Import failed: failed to get metadata of path: .*missing\.csv/],
      ['/etc/hostname.csv', /^Import failed: forbidden path: \/etc\/hostname\.csv$/],
    ];
    const before = host.snapshot();
    const activeBefore = await activePack(page);
    for (const [file, expected] of cases) {
      host.messages.length = 0;
      assert.deepEqual(await importFile(page, file), { outcome: 'failed' }, file);
      assert.equal(host.messages.length, 1, file);
      if (expected instanceof RegExp) assert.match(host.messages[0], expected, file);
      else assert.equal(host.messages[0], expected, file);
    }
    assert.deepEqual(host.snapshot(), before);
    assert.deepEqual(await activePack(page), activeBefore);
  });

  await t.test('bytes that are no UTF-8 in a CSV are read as U+FFFD; a BOM is dropped', async () => {
    await openPage(env);
    const file = path.join(dir, 'latin.csv');
    fs.writeFileSync(file, Buffer.concat([Buffer.from('\uFEFFround,type,question,answer,media\n1,text,Caf'), Buffer.from([0xe9]), Buffer.from(',yes,\n')]));
    const outcome = await importFile(page, file);
    assert.equal(outcome.outcome, 'stored');
    assert.equal(host.readJson(`quizzes/${outcome.id}/quiz.json`).questions[0].question, 'Caf\uFFFD');
  });
});

test('the duplicate dialog', async (t) => {
  const env = await openGroup(t);
  const { host, page } = env;
  const dir = outsideFolder(host);
  const pkg = writePackage(dir, 'trivia.nxquiz', { manifest: { id: 'trivia-night', name: 'TRIVIA night' } });
  const stored = { first: { name: 'First' }, trivia: { name: 'Trivia Night' }, last: { name: 'Last' } };

  await t.test('a name match in other case opens it with the imported name; the call resolves while it is open', async () => {
    await openPage(env, { packs: stored, storage: { 'ruzidiVozez.activePackId': 'first' } });
    const before = host.snapshot();
    assert.deepEqual(await importFile(page, pkg), { outcome: 'pending' });
    assert.deepEqual(await dialogState(page), { shown: true, name: 'TRIVIA night', replaceShown: true, focused: 'duplicateCancelBtn' });
    assert.equal(await page.evaluate(() => isNoggintrixDialogOpen()), true);
    // No way out but its buttons.
    await page.keyboard.press('Escape');
    await page.mouse.click(5, 5);
    assert.equal((await dialogState(page)).shown, true);

    await page.click('#duplicateCancelBtn');
    assert.equal((await dialogState(page)).shown, false);
    assert.deepEqual(host.snapshot(), before);
    assert.deepEqual(await activePack(page), { name: 'First', stored: 'first' });
    assert.deepEqual(host.messages, []);
  });

  await t.test('Replace keeps the id, the place in the listing and the favourite mark', async () => {
    await openPage(env, { packs: stored, storage: { nx_favorites: JSON.stringify(['trivia']) } });
    await importFile(page, pkg);
    await page.click('#duplicateReplaceBtn');
    await page.waitForFunction(() => currentQuizName === 'TRIVIA night');
    assert.deepEqual(Object.keys(registry(host)), ['first', 'trivia', 'last']);
    assert.equal(registry(host).trivia.name, 'TRIVIA night');
    assert.deepEqual(host.readJson('quizzes/trivia/manifest.json').id, 'trivia');
    assert.equal(host.fileExists('quizzes/trivia/media/pic.png'), true);
    const listed = await page.evaluate(async () => (await quizStorage.listQuizzes()).trivia.isFavorite);
    assert.equal(listed, true);
    assert.deepEqual(await activePack(page), { name: 'TRIVIA night', stored: 'trivia' });

    // A CSV file replaces the pack's questions under the same id and place.
    const csv = writeFile(dir, 'Trivia-Night.csv', CSV);
    assert.deepEqual(await importFile(page, csv), { outcome: 'pending' });
    await page.click('#duplicateReplaceBtn');
    await page.waitForFunction(() => currentQuizName === 'Trivia Night');
    assert.deepEqual(Object.keys(registry(host)), ['first', 'trivia', 'last']);
    assert.deepEqual(host.readJson('quizzes/trivia/quiz.json').questions.map((q) => q.question), ['Capital of France?', 'Two?']);
    assert.deepEqual(host.messages, []);
  });

  await t.test('Keep Both takes the next free "(Copy NN)" and a new custom id', async () => {
    await openPage(env, { packs: { ...stored, copy: { name: 'trivia night (copy 01)' } } });
    await importFile(page, pkg);
    await page.click('#duplicateKeepBothBtn');
    await page.waitForFunction(() => currentQuizName === 'TRIVIA night (Copy 02)');
    const ids = Object.keys(registry(host));
    assert.equal(ids.length, 5);
    const newId = ids[4];
    assert.match(newId, /^custom-\d+$/);
    assert.equal(registry(host)[newId].name, 'TRIVIA night (Copy 02)');
    assert.equal(registry(host).trivia.name, 'Trivia Night');
    assert.equal((await activePack(page)).stored, newId);
  });

  await t.test('a catalogue install matches by id in any case and counts built-in ids; a user import by name only', async () => {
    await openPage(env, { packs: { 'trivia-night': { name: 'Another name', source: 'official' } } });
    const official = writePackage(dir, 'official.nxquiz', { manifest: { id: 'TRIVIA-NIGHT', name: 'Whatever' } });
    assert.deepEqual(await importFile(page, official, { official: true }), { outcome: 'pending' });
    assert.deepEqual(await dialogState(page), { shown: true, name: 'Whatever', replaceShown: true, focused: 'duplicateCancelBtn' });
    await page.click('#duplicateCancelBtn');

    const user = await importFile(page, official);
    assert.equal(user.outcome, 'stored');
    assert.match(user.id, /^TRIVIA-NIGHT-imported-\d+$/);
    assert.equal(registry(host)[user.id].source, 'local');

    // A built-in id: the dialog offers no Replace, which could only fail.
    const builtIn = writePackage(dir, 'abc.nxquiz', { manifest: { id: 'ABC', name: 'Something new' } });
    assert.deepEqual(await importFile(page, builtIn, { official: true }), { outcome: 'pending' });
    assert.deepEqual(await dialogState(page), { shown: true, name: 'Something new', replaceShown: false, focused: 'duplicateCancelBtn' });
    await page.click('#duplicateKeepBothBtn');
    await page.waitForFunction(() => currentQuizName === 'Something new (Copy 01)');
    const kept = Object.values(registry(host)).find((entry) => entry.name === 'Something new (Copy 01)');
    assert.equal(kept.source, 'official');

    // Without a duplicate the catalogue's pack is stored under its own id as official.
    const fresh = writePackage(dir, 'fresh.nxquiz', { manifest: { id: 'fresh-pack', name: 'Fresh' } });
    assert.deepEqual(await importFile(page, fresh, { official: true }), { outcome: 'stored', id: 'fresh-pack' });
    assert.equal(registry(host)['fresh-pack'].source, 'official');
  });

  await t.test('a built-in pack\'s name never matches; a name with markup shows as text', async () => {
    await openPage(env, { packs: { marked: { name: MARKUP } } });
    const builtInName = await page.evaluate(async () => (await quizStorage.listQuizzes()).default.name);
    const sameName = writePackage(dir, 'builtin-name.nxquiz', { manifest: { id: 'other', name: builtInName.toUpperCase() } });
    assert.deepEqual(await importFile(page, sameName), { outcome: 'stored', id: 'other' });

    const marked = writePackage(dir, 'marked.nxquiz', { manifest: { id: 'marked-2', name: MARKUP } });
    assert.deepEqual(await importFile(page, marked), { outcome: 'pending' });
    const shown = await page.evaluate(() => ({
      text: document.getElementById('duplicatePackName').textContent,
      children: document.getElementById('duplicatePackName').children.length,
      injected: window.__injected === true,
    }));
    assert.deepEqual(shown, { text: MARKUP, children: 0, injected: false });
    await page.click('#duplicateCancelBtn');
  });

  await t.test('a second duplicate waits for the first to be answered, then is asked', async () => {
    await openPage(env, { packs: stored });
    const second = writePackage(dir, 'first.nxquiz', { manifest: { id: 'first-2', name: 'first' } });
    await importFile(page, pkg);
    await importFile(page, second);
    assert.equal((await dialogState(page)).name, 'TRIVIA night');
    await page.click('#duplicateCancelBtn');
    assert.deepEqual(await dialogState(page), { shown: true, name: 'first', replaceShown: true, focused: 'duplicateCancelBtn' });
    // A double click answers once: the second click finds the dialog closed.
    await page.dblclick('#duplicateKeepBothBtn');
    await page.waitForFunction(() => currentQuizName === 'first (Copy 01)');
    assert.equal((await dialogState(page)).shown, false);
    assert.equal(Object.keys(registry(host)).length, 4);
    assert.equal(await page.evaluate(() => PackImport.pendingCount()), 0);
  });
});

test('the roads in: Import Pack buttons, drag and drop, concurrent imports', async (t) => {
  const env = await openGroup(t);
  const { host, page } = env;
  const dir = outsideFolder(host);
  const labels = () => page.evaluate(() => ['libraryImportPackBtn', 'studioImportPackBtn']
    .map((id) => document.getElementById(id).textContent));

  await t.test('a double click opens one dialog; both buttons read "Importing" until the import is done', async () => {
    await openPage(env);
    await page.evaluate(() => AppRouter.navigate('library'));
    const csv = writeFile(dir, 'Quiz-Night.csv', CSV);
    host.answerDialog('open', csv);
    host.inject('dialog.open', { delayMs: 500 });
    host.resetCalls();
    await page.dblclick('#libraryImportPackBtn');
    assert.deepEqual(await labels(), ['⏳ Importing...', '⏳ Importing...']);
    await page.waitForFunction(() => currentQuizName === 'Quiz Night');
    await page.waitForFunction(() => document.getElementById('libraryImportPackBtn').textContent === '📥 Import Pack');
    assert.deepEqual(await labels(), ['📥 Import Pack', '📥 Import Pack']);
    assert.equal(host.callsOf('dialog.open').length, 1);
    assert.deepEqual(host.callsOf('dialog.open')[0].args[0],
      { title: 'Import Noggintrix Pack or CSV', filters: [{ name: 'Supported Files', extensions: ['nxquiz', 'csv'] }] });
    assert.equal(Object.keys(registry(host)).length, 1);
  });

  await t.test('a cancelled dialog imports nothing; a failing one says so in the status line', async () => {
    await openPage(env);
    host.answerDialog('open', null);
    await page.evaluate(() => triggerImportFlow());
    host.inject('dialog.open', { error: 'the dialog could not be shown' });
    await page.evaluate(() => triggerImportFlow());
    assert.deepEqual(await page.evaluate(() => window.__toasts), ['Import failed: the dialog could not be shown']);
    assert.deepEqual(await labels(), ['📥 Import Pack', '📥 Import Pack']);
    assert.deepEqual(registry(host), {});
  });

  await t.test('the drop overlay shows on the setup screen only; a drop imports its first path anywhere', async () => {
    await openPage(env);
    const overlayShown = () => isShown(page, '#dropzoneOverlay');
    host.emit('drag-enter', {});
    assert.equal(await overlayShown(), false, 'not on Home');
    await page.evaluate(() => AppRouter.navigate('setup'));
    host.emit('drag-enter', {});
    await page.waitForFunction(() => !document.getElementById('dropzoneOverlay').hidden);
    host.emit('drag-leave', {});
    await page.waitForFunction(() => document.getElementById('dropzoneOverlay').hidden);

    await page.evaluate(() => AppRouter.navigate('home'));
    const first = writePackage(dir, 'dropped.nxquiz', { manifest: { id: 'dropped', name: 'Dropped' } });
    const second = writePackage(dir, 'ignored.nxquiz', { manifest: { id: 'ignored', name: 'Ignored' } });
    host.emit('drag-drop', { paths: [first, second] });
    await page.waitForFunction(() => currentQuizName === 'Dropped');
    assert.deepEqual(Object.keys(registry(host)), ['dropped']);
  });

  await t.test('imports running at once (a drop during a dialog import) each get their own pack', async () => {
    await openPage(env);
    const files = [1, 2, 3].map((n) => writeFile(dir, `same-${n}.csv`, CSV));
    host.answerDialog('open', files[0]);
    const outcomes = await page.evaluate(async (paths) => {
      const started = [triggerImportFlow(), importAndSelectPack(paths[1]), importAndSelectPack(paths[2])];
      const results = await Promise.all(started);
      return results.slice(1);
    }, files);
    assert.deepEqual(outcomes.map((o) => o.outcome), ['stored', 'stored']);
    const ids = Object.keys(registry(host));
    assert.equal(ids.length, 3);
    assert.equal(new Set(ids).size, 3);
    for (const id of ids) assert.equal(host.fileExists(`quizzes/${id}/quiz.json`), true, id);
  });
});

test('the start-up file', async (t) => {
  const env = await openGroup(t);
  const { host, page } = env;
  const dir = outsideFolder(host);
  const named = path.join(dir, 'My Night.nxquiz');
  fs.renameSync(writePackage(dir, 'tmp.nxquiz', { manifest: { id: 'my-night', name: 'My Night' } }), named);

  await t.test('the first entry ending exactly in .nxquiz or .csv; a file URL is read from its path', async () => {
    const url = `file://${named.split('/').map(encodeURIComponent).join('/')}`;
    host.setOpenedUrls(['--ignored', path.join(dir, 'Upper.NXQUIZ'), 'notes.txt', url, path.join(dir, 'later.csv')]);
    await openPage(env);
    await page.waitForFunction(() => currentQuizName === 'My Night');
    assert.deepEqual(Object.keys(registry(host)), ['my-night']);
    assert.equal(await page.evaluate(async () => (await PackImportRoads.startupFiles()).length), 5);
    assert.deepEqual(host.messages, []);
    // Read once: the page asked the host one time.
    assert.equal(host.callsOf('invoke').filter((c) => c.args[0] === 'get_opened_urls').length, 1);
  });

  await t.test('file URLs: local paths, a drive letter, and those that name no local file', async () => {
    await openPage(env);
    const cases = [
      ['file:///C:/Quiz/My%20Night.nxquiz', 'C:/Quiz/My Night.nxquiz'],
      ['file://localhost/tmp/a%20b.csv', '/tmp/a b.csv'],
      ['/plain/path.csv', '/plain/path.csv'],
      ['file://elsewhere/tmp/a.csv', null],
      ['file:///tmp/a%2Fb.csv', null],
      ['file:///tmp/bad%E0.csv', null],
      ['file:///tmp/a.csv?x.csv', null],
    ];
    for (const [entry, expected] of cases) {
      assert.equal(await page.evaluate((e) => PackImportRoads.localPathOf(e), entry), expected, entry);
    }
  });

  await t.test('a start-up list without a pack file, or one that cannot be read, imports and shows nothing', async () => {
    host.setOpenedUrls([path.join(dir, 'night.NXQUIZ'), path.join(dir, 'x.Csv')]);
    await openPage(env);
    assert.deepEqual(await page.evaluate(async () => PackImportRoads.startupFiles()), [path.join(dir, 'night.NXQUIZ'), path.join(dir, 'x.Csv')]);
    host.inject('invoke', { match: 'get_opened_urls', error: 'lock poisoned' });
    await openPage(env);
    assert.deepEqual(await page.evaluate(async () => PackImportRoads.startupFiles()), []);
    assert.deepEqual(host.messages, []);
    assert.deepEqual(await page.evaluate(() => window.__toasts), []);
    assert.deepEqual(registry(host), {});
  });
});
