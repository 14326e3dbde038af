'use strict';
// What the storage puts back after a process was killed in the middle of a write, what a rebuilt
// registry keeps, picked files that replace stored ones of their names, built-in ids on disk, and a
// migration that failed part way and runs again.

const test = require('node:test');
const assert = require('node:assert/strict');
const { consoleLines } = require('./load-page-scripts');
const { makeStorage, writeStoredPack, pickedFile, question, plain, holdCalls } = require('./storage-fixture');

function setup(t, options) {
  const s = makeStorage(options);
  t.after(() => s.host.cleanup());
  return s;
}

const quizText = (name, extra = {}) => JSON.stringify({ name, questions: [question(1), question(2)], ...extra }, null, 2);
const entry = (id, extra = {}) => ({ id, name: id.toUpperCase(), questionCount: 2, roundCount: 2, source: 'local', ...extra });

test('interrupted writes are put back at start: the newest whole copy wins', async (t) => {
  const official = entry('off', { source: 'official', packVersion: '2.0.0' });
  const cases = [
    {
      name: 'library.json missing, only its .tmp whole',
      files: { 'library.json.tmp': JSON.stringify({ off: official }), 'library.json.bak': JSON.stringify({}) },
      check: (list) => assert.deepEqual([list.off.source, list.off.packVersion], ['official', '2.0.0']),
    },
    {
      name: 'library.json missing, its .tmp cut short, its .bak whole',
      files: { 'library.json.tmp': '{"off":{"id":', 'library.json.bak': JSON.stringify({ off: official }) },
      check: (list) => assert.equal(list.off.source, 'official'),
    },
    {
      name: 'library.json not JSON while its .bak is whole',
      files: { 'library.json': '{"off":', 'library.json.bak': JSON.stringify({ off: official }) },
      check: (list) => assert.equal(list.off.packVersion, '2.0.0'),
    },
    {
      name: 'a save killed between its two renames: quiz.json missing, .tmp new, .bak old',
      files: { 'library.json': JSON.stringify({ off: official }), 'quizzes/off/quiz.json.tmp': quizText('New'), 'quizzes/off/quiz.json.bak': quizText('Old') },
      check: (list, pack) => assert.equal(pack.questions.length, 2),
      quizName: 'New',
    },
    {
      name: 'a pack\'s quiz.json only as .bak',
      files: { 'library.json': JSON.stringify({ off: official }), 'quizzes/off/quiz.json.bak': quizText('Old') },
      quizName: 'Old',
    },
    {
      name: 'a pack\'s quiz.json .tmp cut short, .bak whole',
      files: { 'library.json': JSON.stringify({ off: official }), 'quizzes/off/quiz.json.tmp': '{"name":"New","quest', 'quizzes/off/quiz.json.bak': quizText('Old') },
      quizName: 'Old',
    },
  ];
  for (const c of cases) {
    await t.test(c.name, async (t) => {
      const { host, storage, ctx } = setup(t);
      if (!Object.keys(c.files).some((p) => p.startsWith('quizzes/off/'))) host.writeText('quizzes/off/quiz.json', quizText('Off', { source: 'official' }));
      for (const [path, text] of Object.entries(c.files)) host.writeText(path, text);
      await storage.init();
      // Put back by the start itself, before anything reads.
      assert.equal(host.fileExists('library.json') || !Object.keys(c.files).some((p) => p.startsWith('library.json')), true);
      if (c.quizName) assert.equal(host.readJson('quizzes/off/quiz.json').name, c.quizName);
      assert.ok(consoleLines(ctx, 'warn').some((l) => l.startsWith('Restored ')), 'the repair is logged');
      const list = plain(await storage.listQuizzes());
      const pack = await storage.getQuiz('off');
      assert.notEqual(pack, null);
      assert.equal(list.off.source, 'official');
      if (c.check) c.check(list, pack);
      assert.equal(consoleLines(ctx, 'log').includes('Recovering library.json from quizzes directory...'), false, 'nothing rebuilt');
    });
  }
});

test('the start repairs every pack folder\'s leftovers before anything lists, whatever order the folders answer in', async (t) => {
  // Twelve packs: more folders than the start lists at once. The first folder's listing answers
  // only once a later one was asked, so the answers come out of folder order.
  const ids = Array.from({ length: 12 }, (_, i) => `p${String(i).padStart(2, '0')}`);
  const cases = [
    { name: 'in the first folder', left: { p00: 'quiz' } },
    { name: 'in the last folder', left: { p11: 'quiz' } },
    { name: 'in folders of both rounds of listings', left: { p00: 'quiz', p08: 'manifest', p11: 'quiz' } },
    { name: 'none', left: {} },
  ];
  for (const c of cases) {
    await t.test(c.name, async (t) => {
      const { host, storage, ctx } = setup(t);
      host.writeText('library.json', JSON.stringify(Object.fromEntries(ids.map((id) => [id, entry(id)]))));
      for (const id of ids) {
        const kind = c.left[id];
        host.writeText(`quizzes/${id}/${kind === 'quiz' ? 'quiz.json.tmp' : 'quiz.json'}`, quizText(`New ${id}`));
        if (kind === 'quiz') host.writeText(`quizzes/${id}/quiz.json.bak`, quizText(`Old ${id}`));
        if (kind === 'manifest') host.writeText(`quizzes/${id}/manifest.json.tmp`, JSON.stringify({ id }));
      }
      const later = holdCalls(host, 'fs.readDir', (dir) => dir === 'quizzes/p07');
      const first = holdCalls(host, 'fs.readDir', (dir) => dir === 'quizzes/p00');
      later.reached.then(() => { first.release(); later.release(); });
      await storage.init();
      for (const [id, kind] of Object.entries(c.left)) {
        if (kind === 'quiz') assert.equal(host.readJson(`quizzes/${id}/quiz.json`).name, `New ${id}`);
        else assert.deepEqual(host.readJson(`quizzes/${id}/manifest.json`), { id });
      }
      const restored = consoleLines(ctx, 'warn').filter((l) => l.startsWith('Restored '));
      assert.equal(restored.length, Object.keys(c.left).length);
      assert.deepEqual(consoleLines(ctx, 'error'), []);
      const list = plain(await storage.listQuizzes());
      assert.deepEqual(ids.map((id) => list[id].name), ids.map((id) => id.toUpperCase()));
    });
  }
});

test('a pack folder that cannot be listed at start: the failure logged is the first in folder order', async (t) => {
  const ids = Array.from({ length: 10 }, (_, i) => `p${i}`);
  const { host, storage, ctx } = setup(t);
  host.writeText('library.json', JSON.stringify(Object.fromEntries(ids.map((id) => [id, entry(id)]))));
  for (const id of ids) host.writeText(`quizzes/${id}/quiz.json`, quizText(id));
  host.writeText('quizzes/p5/quiz.json.tmp', quizText('New p5'));
  require('node:fs').rmSync(host.abs('quizzes/p5/quiz.json'));
  // p3's listing fails only once p8's has failed: the later folder's failure comes first.
  let p8Failed;
  const p8Asked = new Promise((resolve) => { p8Failed = resolve; });
  host.inject('fs.readDir', { times: Infinity, match: (dir) => dir === 'quizzes/p8' && (p8Failed(), true), error: 'p8 refused' });
  host.inject('fs.readDir', { times: Infinity, match: (dir) => dir === 'quizzes/p3', until: p8Asked, error: 'p3 refused' });
  await storage.init();
  assert.deepEqual(consoleLines(ctx, 'error').filter((l) => l.includes('refused')), ['Could not look for interrupted writes: p3 refused']);
  assert.equal(host.fileExists('quizzes/p5/quiz.json'), false, 'the look failed, so the start repaired nothing');
  // A reader still restores what the start left.
  assert.notEqual(await storage.getQuiz('p5'), null);
  assert.equal(host.readJson('quizzes/p5/quiz.json').name, 'New p5');
});

test('a reader restores a file left half replaced, without waiting for the next start', async (t) => {
  const { host, storage } = setup(t);
  await storage.init();
  await storage.saveQuiz('p', { name: 'P', questions: [question(1)] });
  host.writeText('quizzes/p/quiz.json.bak', host.readText('quizzes/p/quiz.json'));
  require('node:fs').rmSync(host.abs('quizzes/p/quiz.json'));
  assert.equal((await storage.getQuiz('p')).name, 'P');
  host.writeText('library.json.bak', host.readText('library.json'));
  require('node:fs').rmSync(host.abs('library.json'));
  assert.deepEqual(Object.keys(await storage.listQuizzes()), ['default', 'music', 'abc', 'p']);
  assert.equal(host.fileExists('library.json.bak'), false);
});

test('an install killed between the two renames of its swap', async (t) => {
  const cases = [
    { name: 'old pack set aside, new one staged whole: the new one goes in', staged: 'New', want: 'New' },
    { name: 'old pack set aside, nothing staged: the old one comes back', staged: null, want: 'Old' },
    { name: 'old pack set aside, a staging folder without quiz.json: the old one comes back', staged: '', want: 'Old' },
    { name: 'a set-aside copy beside its pack is a leftover', inPlace: 'Current', want: 'Current' },
  ];
  for (const c of cases) {
    await t.test(c.name, async (t) => {
      const { host, storage, ctx } = setup(t);
      host.writeText('library.json', JSON.stringify({ p: entry('p', { source: 'official', packVersion: '1.0.0' }) }));
      host.writeText('tmp_replaced_p/quiz.json', quizText('Old'));
      host.writeText('tmp_replaced_p/media/old.png', 'old');
      if (c.staged) host.writeText('tmp_import_p/quiz.json', quizText(c.staged));
      if (c.staged === '') host.writeText('tmp_import_p/media/half.png', 'half');
      if (c.inPlace) host.writeText('quizzes/p/quiz.json', quizText(c.inPlace));
      await storage.init();
      assert.equal(host.readJson('quizzes/p/quiz.json').name, c.want);
      assert.equal(host.fileExists('tmp_replaced_p'), false);
      assert.equal(host.readJson('library.json').p.source, 'official', 'the registry entry is untouched');
      assert.equal((await storage.getQuiz('p')).questions.length, 2);
      assert.ok(consoleLines(ctx, 'warn').some((l) => /^(Restored quizzes\/p from|Removed tmp_replaced_p)/.test(l)));
      // The next install of the same id finds nothing of the old pack to delete for good.
      if (c.want === 'Old') assert.equal(host.readText('quizzes/p/media/old.png'), 'old');
    });
  }
});

test('a rebuilt registry keeps official marks and versions; one bad entry is repaired alone', async (t) => {
  await t.test('rebuild', async (t) => {
    const { host, storage } = setup(t);
    writeStoredPack(host, 'off', { name: 'Off', source: 'official', packVersion: '2.0.0', questions: [question(1)] });
    writeStoredPack(host, 'mine', { name: 'Mine', packVersion: '1.0.0', source: 'bundled', questions: [] });
    await storage.init();
    const list = plain(await storage.listQuizzes());
    assert.deepEqual([list.off.source, list.off.packVersion], ['official', '2.0.0']);
    assert.deepEqual([list.mine.source, list.mine.packVersion], ['local', '1.0.0'], 'a stored pack is never "bundled"');
    assert.deepEqual(Object.keys(host.readJson('library.json').off), ['id', 'packVersion', 'name', 'description', 'author', 'category',
      'difficulty', 'audience', 'tags', 'coverImage', 'theme', 'questionCount', 'roundCount', 'source']);
  });
  const bad = [['null', null], ['a number', 7], ['a list', ['x']], ['a text', 'oops']];
  for (const [label, value] of bad) {
    await t.test(`an entry that is ${label}`, async (t) => {
      const { host, storage, ctx } = setup(t);
      writeStoredPack(host, 'off', { name: 'Off', source: 'official', packVersion: '2.0.0', questions: [question(1)] });
      writeStoredPack(host, 'keep', { name: 'From file', questions: [] });
      host.writeText('library.json', JSON.stringify({
        keep: entry('keep', { name: 'Renamed by the user', extra: { kept: true }, source: 'official', packVersion: '9.0.0' }),
        off: value,
        ghost: value,
      }));
      await storage.init();
      const list = plain(await storage.listQuizzes());
      assert.deepEqual(Object.keys(list), ['default', 'music', 'abc', 'keep', 'off'], 'an entry without a pack folder goes');
      assert.deepEqual([list.keep.name, list.keep.extra, list.keep.packVersion], ['Renamed by the user', { kept: true }, '9.0.0']);
      assert.deepEqual([list.off.name, list.off.source, list.off.packVersion], ['Off', 'official', '2.0.0']);
      assert.deepEqual(Object.keys(host.readJson('library.json')), ['keep', 'off']);
      assert.ok(consoleLines(ctx, 'error').includes('library.json entry off was not an object; it was rebuilt from its quiz.json.'));
      assert.equal(consoleLines(ctx, 'log').includes('Recovering library.json from quizzes directory...'), false);
    });
  }
});

test('a built-in id never names a stored pack\'s folder', async (t) => {
  await t.test('saving refuses it in any letter case, before anything is touched', async (t) => {
    const { host, storage } = setup(t);
    await storage.init();
    host.resetCalls();
    for (const id of ['default', 'MUSIC', 'Abc']) {
      await assert.rejects(storage.saveQuiz(id, { name: 'X', questions: [] }),
        { message: `The Pack ID "${id}" belongs to a built-in pack. Choose another Pack ID.` }, id);
    }
    assert.deepEqual(host.calls, []);
  });
  await t.test('a rebuild moves such a folder under a free id: listed, loadable, removable', async (t) => {
    const { host, storage, ctx } = setup(t);
    writeStoredPack(host, 'music', { name: 'My music', questions: [question(1)] }, { 'a.png': 'a' });
    writeStoredPack(host, 'Default', { name: 'My default', questions: [] });
    writeStoredPack(host, 'music-renamed', { name: 'Taken name', questions: [] });
    await storage.init();
    const list = plain(await storage.listQuizzes());
    assert.deepEqual(Object.keys(list), ['default', 'music', 'abc', 'Default-renamed', 'music-renamed-2', 'music-renamed']);
    assert.deepEqual([list.music.source, list['music-renamed-2'].name, list['Default-renamed'].name], ['bundled', 'My music', 'My default']);
    assert.equal(host.readText('quizzes/music-renamed-2/media/a.png'), 'a', 'nothing on disk is dropped');
    assert.equal(host.fileExists('quizzes/music'), false);
    assert.equal((await storage.getQuiz('music-renamed-2')).name, 'My music');
    await storage.deleteQuiz('music-renamed-2');
    assert.equal(host.fileExists('quizzes/music-renamed-2'), false);
    assert.ok(consoleLines(ctx, 'warn').includes('Moved quizzes/music to quizzes/music-renamed-2: its name is a built-in pack\'s ID.'));
  });
});

test('picked files replace stored ones of their names; two picks of one name stay two files; a retry keeps the names', async (t) => {
  const { host, storage } = setup(t);
  await storage.init();
  await storage.saveQuiz('p', { name: 'P', _tempCoverFile: pickedFile('c.png', 'OLD COVER'),
    questions: [question(1, '', { _tempFile: pickedFile('image.png', 'OLD') })] });

  // The same names picked again, and the save fails once the files are written: the stored
  // pack's JSON and registry stay; its files of those names now hold the new picks.
  host.inject('fs.writeTextFile', { match: 'quizzes/p/quiz.json.tmp', error: 'disk full' });
  const again = () => ({ name: 'P2', _tempCoverFile: pickedFile('c.png', 'NEW COVER'),
    questions: [question(1, '', { _tempFile: pickedFile('image.png', 'NEW') }), question(2, '', { _tempFile: pickedFile('image.png', 'SECOND') })] });
  await assert.rejects(storage.saveQuiz('p', again()), (e) => e === 'disk full');
  const old = await storage.getQuiz('p');
  assert.deepEqual([old.name, old.coverImage, old.questions[0].media], ['P', 'media/cover_c.png', 'media/image.png']);

  const pack = again();
  await storage.saveQuiz('p', pack);
  const saved = host.readJson('quizzes/p/quiz.json');
  const files = [saved.coverImage, ...saved.questions.map((x) => x.media)];
  assert.deepEqual(files, ['media/cover_c.png', 'media/image.png', 'media/image-2.png'], 'the retry keeps the picked names');
  assert.deepEqual(files.map((f) => host.readText(`quizzes/p/${f}`)), ['NEW COVER', 'NEW', 'SECOND']);
  assert.deepEqual(pack.questions.map((x) => x.media), saved.questions.map((x) => x.media));
  const left = Object.keys(host.snapshot('quizzes/p/media')).map((p) => p.slice('quizzes/p/media/'.length)).sort();
  assert.deepEqual(left, ['cover_c.png', 'image-2.png', 'image.png'], 'nothing else is left');
});

test('a migration that failed after its first move runs again without moving a pack twice', async (t) => {
  const records = [
    { id: 'default', name: 'Clashing id', source: 'local', questionCount: 1, roundCount: 1 },
    { id: 'local-2', name: 'Second', source: 'local', questionCount: 1, roundCount: 1 },
  ];
  const quizzes = { default: { id: 'default', questions: [question(1)] }, 'local-2': { id: 'local-2', questions: [question(1)] } };
  const browserStore = {
    open: async () => {}, close() {}, putRegistry: async () => {},
    listRegistry: async () => records.map((r) => ({ ...r })),
    getQuiz: async (id) => JSON.parse(JSON.stringify(quizzes[id])),
  };
  const start = async (host, localStorage) => {
    const s = makeStorage({ host, localStorage });
    s.driver.browserFallback = browserStore;
    await s.storage.init();
    return s;
  };
  const first = setup(t, { localStorage: {} });
  first.host.inject('fs.writeTextFile', { match: 'quizzes/local-2/quiz.json.tmp', error: 'disk full' });
  first.driver.browserFallback = browserStore;
  await first.storage.init();
  assert.ok(consoleLines(first.ctx, 'error').some((l) => l.startsWith('Migration failed:')));
  assert.equal(first.host.readJson('quizzes/default-migrated/quiz.json').name, 'Clashing id');

  const second = await start(first.host, first.ctx.__storage.toJSON());
  assert.equal(second.ctx.__storage.getItem('ruzidiVozez.nativeMigrated'), 'v1');
  assert.deepEqual(Object.keys(first.host.readJson('library.json')), ['default-migrated', 'local-2']);
  assert.equal(first.host.fileExists('quizzes/default-migrated-2'), false);

  // A pack moved by the first run and deleted since stays deleted.
  const third = setup(t, { localStorage: {} });
  third.host.inject('fs.writeTextFile', { match: 'quizzes/local-2/quiz.json.tmp', error: 'disk full' });
  third.driver.browserFallback = browserStore;
  await third.storage.init();
  await third.storage.deleteQuiz('default-migrated');
  await start(third.host, third.ctx.__storage.toJSON());
  assert.deepEqual(Object.keys(third.host.readJson('library.json')), ['local-2']);
});
