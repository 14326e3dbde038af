'use strict';
// Pack storage, reading side: start-up, the registry (enrichment, recovery, atomic replace),
// listing with built-in packs and favourites, loading, file URLs and media normalisation.

const test = require('node:test');
const assert = require('node:assert/strict');
const { hostValue, consoleLines } = require('./load-page-scripts');
const { makeStorage, writeStoredPack, question, plain, holdCalls } = require('./storage-fixture');

function setup(t, options) {
  const s = makeStorage(options);
  t.after(() => s.host.cleanup());
  return s;
}

const libraryWrites = (host) => host.callsOf('fs.writeTextFile').filter((c) => c.path === 'library.json.tmp');

test('first start on an empty folder', async (t) => {
  const { host, storage } = setup(t);
  await storage.init();
  assert.equal(host.fileExists('quizzes'), true);
  assert.equal(host.fileExists('library.json'), false, 'nothing is written before the first read');
  const list = plain(await storage.listQuizzes());
  assert.deepEqual(Object.keys(list), ['default', 'music', 'abc']);
  assert.equal(host.readText('library.json'), '{}');
  assert.deepEqual(host.callsOf('invoke').map((c) => c.args[0]), ['get_app_local_data_dir']);
});

test('a start without the data folder path still works on relative paths', async (t) => {
  const { host, storage, ctx } = setup(t);
  host.inject('invoke', { error: 'unknown path' });
  writeStoredPack(host, 'p', { name: 'P', coverImage: 'media/c.png', questions: [question(1, 'media/a.png')] }, { 'c.png': 'c', 'a.png': 'a' });
  await storage.init();
  assert.deepEqual(consoleLines(ctx, 'warn'), ['Could not get absolute appLocalDataDir unknown path']);
  const pack = await storage.getQuiz('p');
  assert.equal(pack.name, 'P');
  assert.equal('resolvedCoverImage' in pack, false);
  assert.equal('resolvedMedia' in pack.questions[0], false);
});

test('registry enrichment writes library.json once, indented', async (t) => {
  const { host, storage } = setup(t);
  await storage.init();
  writeStoredPack(host, 'legacy', { name: 'L', questions: [question(1), question(2), question(2)] });
  host.writeText('library.json', JSON.stringify({ legacy: { id: 'legacy', name: 'L', coverImage: 'asset://localhost/x/media/c.png', source: 'official', packVersion: '3.0.0' } }));
  host.resetCalls();
  const first = plain(await storage.listQuizzes());
  assert.equal(libraryWrites(host).length, 1);
  const text = host.readText('library.json');
  assert.equal(text, JSON.stringify({ legacy: { id: 'legacy', name: 'L', coverImage: 'media/c.png', source: 'official',
    packVersion: '3.0.0', questionCount: 3, roundCount: 2 } }, null, 2));
  assert.ok(first.legacy.resolvedCoverImage.startsWith('nxfile://localhost/'));
  await storage.listQuizzes();
  await storage.getQuiz('legacy');
  assert.equal(libraryWrites(host).length, 1, 'a second read writes nothing');
  assert.equal(text.includes('resolvedCoverImage'), false);
});

test('a failed enrichment write-back is logged, the enriched registry still answered, nothing rebuilt', async (t) => {
  const { host, storage, ctx } = setup(t);
  await storage.init();
  writeStoredPack(host, 'a', { name: 'A', questions: [question(1)] });
  const original = JSON.stringify({ a: { id: 'a', name: 'A', source: 'official', packVersion: '2.0.0' } });
  host.writeText('library.json', original);
  host.inject('fs.writeTextFile', { match: 'library.json.tmp', error: 'disk full' });
  const list = plain(await storage.listQuizzes());
  assert.deepEqual([list.a.source, list.a.packVersion, list.a.questionCount], ['official', '2.0.0', 1]);
  assert.equal(host.readText('library.json'), original, 'the file is left as it was');
  assert.equal(consoleLines(ctx, 'error').some((l) => l.startsWith('Failed to read library.json')), false);
});

test('an unreadable registry is rebuilt from the pack folders, keeping versions and official marks', async (t) => {
  const cases = [
    ['not JSON', '{"a": '],
    ['null', 'null'],
    ['a list', '[]'],
  ];
  for (const [label, text] of cases) {
    await t.test(label, async (t) => {
      const { host, storage, ctx } = setup(t);
      await storage.init();
      writeStoredPack(host, 'b', { packVersion: '9.9.9', name: 'B', difficulty: 'Hard', questions: [question(1), question(3)] });
      writeStoredPack(host, 'a', { name: 'A', source: 'official', questions: [] });
      host.writeText('quizzes/broken/quiz.json', '{oops');
      host.writeText('quizzes/empty/readme.txt', 'not a pack');
      host.writeText('library.json', text);
      const list = plain(await storage.listQuizzes());
      assert.deepEqual(Object.keys(list), ['default', 'music', 'abc', 'a', 'b']);
      assert.deepEqual(list.b, { id: 'b', packVersion: '9.9.9', name: 'B', description: '', author: '', category: '', difficulty: 'Hard',
        audience: 'All Ages', tags: [], coverImage: '', theme: 'noggintrix-classic', questionCount: 2, roundCount: 2, source: 'local',
        isFavorite: false });
      assert.deepEqual([list.a.source, 'packVersion' in list.a], ['official', false]);
      const disk = host.readText('library.json');
      assert.equal(disk, JSON.stringify(host.readJson('library.json')), 'compact');
      const errors = consoleLines(ctx, 'error');
      assert.ok(errors.some((l) => l.startsWith('Failed to read library.json, attempting recovery...')));
      assert.ok(errors.some((l) => l.startsWith('Failed to parse quizzes/broken/quiz.json during recovery:')));
      assert.equal((await storage.getQuiz('b')).packVersion, '9.9.9', 'the version is still in quiz.json');
    });
  }
});

test('a rename failure inside the atomic replace leaves a readable registry', async (t) => {
  const { host, storage, driver, ctx } = setup(t);
  await storage.init();
  writeStoredPack(host, 'off', { name: 'Off', questions: [] });
  const before = JSON.stringify({ off: { id: 'off', name: 'Off', questionCount: 0, roundCount: 1, packVersion: '1.2.0', source: 'official' } });
  host.writeText('library.json', before);
  host.inject('fs.rename', { match: 'library.json.tmp', error: 'rename refused' });
  await assert.rejects(storage.saveQuiz('new', { name: 'New', questions: [] }), (e) => e === 'rename refused');
  assert.equal(host.readText('library.json'), before, 'the old registry is back in place');
  assert.equal(host.fileExists('library.json.bak'), false);
  const list = plain(await storage.listQuizzes());
  assert.deepEqual([list.off.source, list.off.packVersion], ['official', '1.2.0'], 'nothing was rebuilt');
  assert.equal(consoleLines(ctx, 'log').includes('Recovering library.json from quizzes directory...'), false);
  assert.equal('new' in list, false);
  await driver._writeAtomic('library.json', '{}');
  assert.equal(host.readText('library.json'), '{}');
});

test('an interrupted replace whose old file stayed in .bak is restored from it, not rebuilt', async (t) => {
  const { host, storage, ctx } = setup(t);
  await storage.init();
  writeStoredPack(host, 'x', { name: 'X', questions: [] });
  host.writeText('library.json.bak', '{"kept":{"id":"kept","name":"Kept","source":"official","packVersion":"3.0.0"}}');
  host.writeText('library.json.tmp', '{"half":');
  const list = plain(await storage.listQuizzes());
  assert.deepEqual(Object.keys(list), ['default', 'music', 'abc', 'kept']);
  assert.deepEqual([list.kept.source, list.kept.packVersion], ['official', '3.0.0']);
  assert.equal(host.fileExists('library.json.bak'), false, 'moved into place');
  assert.ok(consoleLines(ctx, 'warn').includes('Restored library.json from library.json.bak: an earlier write of it was interrupted.'));
});

test('listing: built-in packs first, a stored built-in id in its place, favourites', async (t) => {
  const { host, storage } = setup(t, { localStorage: { 'ruzidiVozez.nativeMigrated': 'v1', nx_favorites: '["abc","deleted"]' } });
  await storage.init();
  writeStoredPack(host, 'z', { name: 'Z', questions: [] });
  writeStoredPack(host, 'music', { name: 'My music', questions: [] });
  host.writeText('library.json', JSON.stringify({
    z: { id: 'z', name: 'Z', questionCount: 0, roundCount: 1, source: 'local' },
    music: { id: 'music', name: 'My music', questionCount: 0, roundCount: 1, source: 'local', extra: 'kept' },
  }));
  const list = plain(await storage.listQuizzes());
  assert.deepEqual(Object.keys(list), ['default', 'music', 'abc', 'z']);
  assert.deepEqual([list.music.name, list.music.source, list.music.extra], ['My music', 'local', 'kept']);
  assert.deepEqual(Object.values(list).map((e) => e.isFavorite), [false, false, true, false]);
  assert.equal((await storage.getQuiz('music')).source, 'bundled', 'loading a built-in id answers the built-in pack');

  storage.driver.api.appDataPath = undefined;
  host.writeText('library.json', 'garbage');
  host.inject('fs.readDir', { error: 'cannot list', times: Infinity });
  assert.deepEqual(Object.keys(await storage.listQuizzes()), ['default', 'music', 'abc'], 'at worst the built-in packs');
});

test('favourites keep the order of marking and tolerate junk', async (t) => {
  const { storage, ctx } = setup(t);
  const fav = () => ctx.localStorage.getItem('nx_favorites');
  await storage.toggleFavorite('b');
  await storage.toggleFavorite('a');
  assert.equal(fav(), '["b","a"]');
  await storage.toggleFavorite('c');
  await storage.toggleFavorite('c');
  assert.equal(fav(), '["b","a"]');
  await storage.toggleFavorite('b');
  await storage.toggleFavorite('b');
  assert.equal(fav(), '["a","b"]');
  ctx.localStorage.setItem('nx_favorites', '{not json');
  await storage.toggleFavorite('x');
  assert.equal(fav(), '["x"]');
});

test('getQuiz: file and registry entry merged, entry winning, run-time URLs', async (t) => {
  const { host, storage } = setup(t);
  await storage.init();
  writeStoredPack(host, 'p', { packVersion: '1.1.0', name: 'File name', id: 'other', coverImage: 'media/c.png', custom: 1,
    questions: [question(1, 'media/a b.png'), question(2, '')] });
  host.writeText('library.json', JSON.stringify({ p: { id: 'p', name: 'Registry name', questionCount: 2, roundCount: 2, source: 'official' } }));
  const pack = hostValue(await storage.getQuiz('p'));
  assert.deepEqual(Object.keys(pack), ['id', 'source', 'packVersion', 'name', 'coverImage', 'custom', 'questions', 'resolvedCoverImage',
    'questionCount', 'roundCount']);
  assert.deepEqual([pack.id, pack.name, pack.source, pack.packVersion], ['p', 'Registry name', 'official', '1.1.0']);
  assert.equal(pack.questions[0].resolvedMedia, `nxfile://localhost/${encodeURIComponent(host.abs('quizzes/p/media/a b.png'))}`);
  assert.equal('resolvedMedia' in pack.questions[1], false);

  host.writeText('quizzes/bad/quiz.json', JSON.stringify({ name: 'no questions' }));
  host.writeText('quizzes/worse/quiz.json', '[');
  assert.equal(await storage.getQuiz('bad'), null);
  assert.equal(await storage.getQuiz('worse'), null);
  assert.equal(await storage.getQuiz('absent'), null);
  host.resetCalls();
  for (const id of ['..', 'a/b', '', 'x.', 42]) assert.equal(await storage.getQuiz(id), null);
  assert.equal(host.calls.length, 0, 'refused ids make no host call');
});

test('packFileUrl and sanitizeRelativeMediaPath', async (t) => {
  const { storage, ctx } = setup(t);
  const api = storage.driver.api;
  const src = (p) => `nxfile://localhost/${encodeURIComponent(p)}`;
  const urls = [
    ['C:\\Users\\u\\AppData\\Local\\app\\', 'C:\\Users\\u\\AppData\\Local\\app\\quizzes\\p\\media\\a.png'],
    ['C:\\Users\\u\\AppData\\Local\\app', 'C:\\Users\\u\\AppData\\Local\\app\\quizzes\\p\\media\\a.png'],
    ['/home/u/.local/share/app', '/home/u/.local/share/app/quizzes/p/media/a.png'],
    ['/home/u/.local/share/app/', '/home/u/.local/share/app/quizzes/p/media/a.png'],
  ];
  for (const [dir, want] of urls) {
    api.appDataPath = dir;
    assert.equal(ctx.packFileUrl('p', 'media/a.png'), src(want), dir);
  }
  api.appDataPath = undefined;
  assert.equal(ctx.packFileUrl('p', 'media/a.png'), undefined);

  const refs = [
    ['media/a.png', 'media/a.png'],
    ['assets/packs/media/family-fun/x.png', 'media/family-fun/x.png'],
    ['cover%20art.png', 'media/cover art.png'],
    ['media/a.png?v=2#top', 'media/a.png'],
    ['C:\\pics\\a.png', 'C:\\pics\\a.png'],
    ['images/a.png', 'images/a.png'],
    ['data:image/png;base64,AAA', 'data:image/png;base64,AAA'],
    ['blob:x', 'blob:x'],
    ['bad%E0%A4%A.png', 'media/bad%E0%A4%A.png'],
    [null, ''],
    [7, ''],
    ['', ''],
  ];
  for (const [input, want] of refs) assert.equal(ctx.sanitizeRelativeMediaPath(input), want, String(input));
});

test('number-like pack ids keep the order of library.json\'s text', async (t) => {
  const { host, storage } = setup(t);
  await storage.init();
  for (const id of ['zeta', '2024', 'alpha', '7']) await storage.saveQuiz(id, { name: id, questions: [] });
  const order = ['zeta', '2024', 'alpha', '7'];
  const keysOfText = (text) => [...text.matchAll(/"id":"([^"]+)"/g)].map((m) => m[1]);
  assert.deepEqual(keysOfText(host.readText('library.json')), order, 'written in the order the packs were added');
  const list = await storage.listQuizzes();
  assert.deepEqual(Object.keys(list), ['default', 'music', 'abc', ...order]);
  assert.deepEqual(Object.values(list).map((p) => p.id), ['default', 'music', 'abc', ...order]);
  assert.deepEqual(Object.keys(JSON.parse(JSON.stringify(list))).length, 7);

  // An entry written again keeps its place; an indented write (an official mark) keeps the order too.
  await storage.saveQuiz('2024', { name: 'Again', questions: [] });
  await storage.markOfficialPack('7', '1.0.0');
  assert.deepEqual(keysOfText(host.readText('library.json').replace(/\s/g, '')), order);
  await storage.deleteQuiz('zeta');
  assert.deepEqual(Object.keys(await storage.listQuizzes()), ['default', 'music', 'abc', '2024', 'alpha', '7']);

  // Order read from a text written by hand, keys given twice and nested objects included.
  host.writeText('library.json', '{ "9": {"id":"9","n":{"1":[{"x":"}"}]}}, "b\\"q": {"id":"b\\"q"}, "1": {"id":"1"}, "9": {"id":"9"} }');
  assert.deepEqual(Object.keys(await storage.listQuizzes()), ['default', 'music', 'abc', '9', 'b"q', '1']);
});

test('an id such as __proto__ is an ordinary registry key', async (t) => {
  const { host, storage } = setup(t);
  await storage.init();
  await storage.saveQuiz('__proto__', { name: 'Odd', questions: [] });
  await storage.saveQuiz('after', { name: 'After', questions: [] });
  assert.equal(host.readText('library.json').startsWith('{"__proto__":{"id":"__proto__"'), true);
  const list = await storage.listQuizzes();
  assert.deepEqual(Object.keys(list), ['default', 'music', 'abc', '__proto__', 'after']);
  assert.equal((await storage.getQuiz('__proto__')).name, 'Odd');
  await storage.deleteQuiz('__proto__');
  assert.deepEqual(Object.keys(host.readJson('library.json')), ['after']);
});

test('getQuiz waits for a write of the same pack instead of answering null mid-replace', async (t) => {
  const writers = [
    ['a save', (storage) => storage.saveQuiz('p', { name: 'Saved', questions: [question(1)] }), 'Saved'],
    ['an official mark', (storage) => storage.markOfficialPack('p', '2.0.0'), 'P'],
  ];
  for (const [label, write, name] of writers) {
    await t.test(label, async (t) => {
      const { host, storage } = setup(t);
      await storage.init();
      await storage.saveQuiz('p', { name: 'P', questions: [] });
      // Hold the move of the new quiz.json into place: meanwhile only quiz.json.bak exists.
      let midReplace;
      const reached = new Promise((resolve) => { midReplace = resolve; });
      host.inject('fs.rename', { delayMs: 40, match: (from) => from === 'quizzes/p/quiz.json.tmp' && (midReplace(), true) });
      const writing = write(storage);
      await reached;
      const loaded = await storage.getQuiz('p');
      await writing;
      assert.notEqual(loaded, null);
      assert.equal(loaded.name, name);
    });
  }
});

test('a rebuild leaves out folders whose names are not pack ids', async (t) => {
  const { host, storage, ctx } = setup(t);
  await storage.init();
  const badNames = ['x.', 'a\\b', 'y..z'];
  for (const name of [...badNames, 'good']) writeStoredPack(host, name, { name, questions: [] });
  const list = plain(await storage.listQuizzes());
  assert.deepEqual(Object.keys(list), ['default', 'music', 'abc', 'good']);
  assert.deepEqual(Object.keys(host.readJson('library.json')), ['good']);
  const errors = consoleLines(ctx, 'error');
  for (const name of badNames) {
    assert.ok(errors.includes(`Skipped folder quizzes/${name} during recovery: its name is not a valid pack ID.`), name);
  }
});

test('file URLs only for safe media references of valid pack ids', async (t) => {
  const { host, storage } = setup(t);
  await storage.init();
  const url = (id, ref) => `nxfile://localhost/${encodeURIComponent(host.abs(`quizzes/${id}/${ref}`))}`;
  const unsafe = ['media/../../../library.json', 'media/sub/../../manifest.json', 'media/..\\..\\quiz.json', 'media/'];

  await t.test('registry entries', async () => {
    const registry = { ok: { id: 'ok', coverImage: 'media/c.png', questionCount: 0, roundCount: 1 },
      '../evil': { id: '../evil', coverImage: 'media/c.png', questionCount: 0, roundCount: 1 } };
    unsafe.forEach((coverImage, i) => { registry[`u${i}`] = { id: `u${i}`, coverImage, questionCount: 0, roundCount: 1 }; });
    host.writeText('library.json', JSON.stringify(registry));
    const list = plain(await storage.listQuizzes());
    assert.equal(list.ok.resolvedCoverImage, url('ok', 'media/c.png'));
    for (const id of ['../evil', 'u0', 'u1', 'u2', 'u3']) assert.equal('resolvedCoverImage' in list[id], false, id);
  });

  await t.test('a loaded pack, whatever run-time fields its file holds', async () => {
    writeStoredPack(host, 'p', { name: 'P', coverImage: unsafe[0], resolvedCoverImage: 'http://elsewhere/x.png',
      questions: [question(1, 'media/ok.png'), ...unsafe.map((ref) => question(1, ref, { resolvedMedia: 'javascript:void 0' }))] });
    host.writeText('library.json', '{}');
    const pack = hostValue(await storage.getQuiz('p'));
    assert.equal('resolvedCoverImage' in pack, false);
    assert.equal(pack.questions[0].resolvedMedia, url('p', 'media/ok.png'));
    assert.deepEqual(pack.questions.slice(1).map((q) => 'resolvedMedia' in q), unsafe.map(() => false));
  });
});

test('reads are never held behind the start-up look through the pack folders, nor behind other reads', { timeout: 240000 }, async (t) => {
  const { host, storage } = setup(t);
  for (const id of ['a', 'b']) writeStoredPack(host, id, { name: id.toUpperCase(), questions: [question(1)] });
  host.writeText('library.json', JSON.stringify({
    a: { id: 'a', name: 'A', questionCount: 1, roundCount: 1, source: 'local' },
    b: { id: 'b', name: 'B', questionCount: 1, roundCount: 1, source: 'local' },
  }));
  // The start's look for leftovers lists every pack folder: hold it on the second one.
  const scan = holdCalls(host, 'fs.readDir', (dir) => dir === 'quizzes/b');
  const starting = storage.init();
  await scan.reached;
  // And one read mid-way: loading pack b holds on its quiz.json.
  const load = holdCalls(host, 'fs.readTextFile', (file) => file === 'quizzes/b/quiz.json');
  const loadingB = storage.getQuiz('b');
  await load.reached;

  assert.deepEqual(Object.keys(plain(await storage.listQuizzes())), ['default', 'music', 'abc', 'a', 'b']);
  assert.equal((await storage.getQuiz('a')).name, 'A');
  // A write still waits for the reads queued before it.
  const saving = storage.saveQuiz('b', { name: 'B2', questions: [] });
  scan.release();
  load.release();
  await starting;
  assert.equal((await loadingB).name, 'B');
  await saving;
  assert.equal((await storage.getQuiz('b')).name, 'B2');
});

test('a read that must write is done alone, once, however many reads find it', async (t) => {
  const cases = [
    ['counts to enrich', { legacy: { id: 'legacy', name: 'L', source: 'local' } }, 1],
    ['an entry that is no object', { legacy: { id: 'legacy', name: 'L', questionCount: 1, roundCount: 1, source: 'local' }, junk: 7 }, 1],
    // Its normalised form is the same text: there is nothing to write, at any read.
    ['a legacy cover that normalises to itself', { legacy: { id: 'legacy', name: 'L', coverImage: 'asset://localhost/etc/passwd',
      questionCount: 1, roundCount: 1, source: 'local' } }, 0],
  ];
  for (const [label, registry, writes] of cases) {
    await t.test(label, async (t) => {
      const { host, storage } = setup(t);
      await storage.init();
      writeStoredPack(host, 'legacy', { name: 'L', questions: [question(1)] });
      host.writeText('library.json', JSON.stringify(registry));
      host.resetCalls();
      const [list, other, pack] = await Promise.all([storage.listQuizzes(), storage.listQuizzes(), storage.getQuiz('legacy')]);
      assert.equal(libraryWrites(host).length, writes);
      for (const answer of [plain(list), plain(other)]) {
        assert.deepEqual(Object.keys(answer), ['default', 'music', 'abc', 'legacy']);
        assert.deepEqual([answer.legacy.questionCount, answer.legacy.roundCount], [1, 1]);
      }
      assert.equal(pack.name, 'L');
      await storage.listQuizzes();
      await storage.getQuiz('legacy');
      assert.equal(libraryWrites(host).length, writes, 'later reads write nothing');
    });
  }
});
