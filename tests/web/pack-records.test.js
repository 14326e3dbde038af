'use strict';
// Pack records: the release version rule, the derived counts, the defaults and key order of
// every writer, and the built-in pack table.

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPageScripts, hostValue } = require('./load-page-scripts');
const { makeStorage, plain } = require('./storage-fixture');

const ctx = loadPageScripts(['assets/packs.js', 'assets/js/storage/pack-release.js']);
const { PackRecords, NoggintrixPackRelease } = ctx;

test('isValidPackVersion', () => {
  const valid = ['1.0.0', '1.1.0-beta.1', '10.20.30', '1.0.0-rc-2', ' 1.2.3 ', '01.002.0003'];
  const invalid = ['1.0', '1.0.0.0', 'v1.0.0', '1.0.0+build', '1.0.0-', '1.0.0-beta_1', '', 1, null, undefined, '１.0.0'];
  for (const v of valid) assert.equal(NoggintrixPackRelease.isValidPackVersion(v), true, JSON.stringify(v));
  for (const v of invalid) assert.equal(NoggintrixPackRelease.isValidPackVersion(v), false, JSON.stringify(v));
  assert.equal(NoggintrixPackRelease.PACK_VERSION_PATTERN.source, '^\\d+\\.\\d+\\.\\d+(?:-[0-9A-Za-z.-]+)?$');
  assert.ok(Object.isFrozen(NoggintrixPackRelease));
  assert.deepEqual(Object.keys(NoggintrixPackRelease), ['PACK_VERSION_PATTERN', 'isValidPackVersion']);
});

test('the release rule cannot be changed through its pattern', () => {
  const pattern = NoggintrixPackRelease.PACK_VERSION_PATTERN;
  assert.ok(Object.isFrozen(pattern));
  assert.throws(() => pattern.compile('.*'));
  assert.equal(NoggintrixPackRelease.isValidPackVersion('anything'), false);
  assert.equal(NoggintrixPackRelease.PACK_VERSION_PATTERN.source, '^\\d+\\.\\d+\\.\\d+(?:-[0-9A-Za-z.-]+)?$');
  assert.equal(NoggintrixPackRelease.PACK_VERSION_PATTERN.test('anything'), false);
});

test('derived counts', () => {
  const cases = [
    [[{ round: 1 }, { round: '1' }, { round: 2 }, { round: 0 }], { questionCount: 4, roundCount: 2 }],
    [[], { questionCount: 0, roundCount: 1 }],
    [[{ round: '3' }, { round: 3 }, { round: 2.5 }, { round: 'x' }, {}], { questionCount: 5, roundCount: 3 }],
    [[null, { round: 1 }], { questionCount: 2, roundCount: 1 }],
    ['not a list', { questionCount: 0, roundCount: 1 }],
  ];
  for (const [questions, want] of cases) assert.deepEqual(hostValue(PackRecords.countQuestions(questions)), want, JSON.stringify(questions));
  // A reader without a question list takes the record's own counts, else 0 and 1.
  assert.deepEqual(hostValue(PackRecords.countsOfRecord({ questionCount: 7, roundCount: 3 })), { questionCount: 7, roundCount: 3 });
  assert.deepEqual(hostValue(PackRecords.countsOfRecord({})), { questionCount: 0, roundCount: 1 });
});

test('writers: key order and defaults', () => {
  const pack = { name: 'N', difficulty: '', tags: [], theme: null, packVersion: 0, extra: 'kept out', questions: [{ round: 2 }] };
  const counts = PackRecords.countQuestions(pack.questions);
  const stored = hostValue(PackRecords.storedQuiz(pack, counts));
  assert.deepEqual(Object.keys(stored), ['packVersion', 'name', 'description', 'author', 'category', 'difficulty', 'audience',
    'tags', 'coverImage', 'theme', 'questionCount', 'roundCount', 'questions']);
  assert.equal(stored.packVersion, '1.0.0');
  assert.equal(stored.difficulty, 'Easy');
  assert.deepEqual(stored.tags, []);
  assert.equal(stored.theme, 'noggintrix-classic');
  assert.equal(stored.audience, 'All Ages');
  assert.equal(JSON.stringify(PackRecords.storedQuiz({ questions: [] }, counts)).includes('"name"'), false, 'no name key without a name');

  assert.deepEqual(Object.keys(PackRecords.storedManifest('p', pack, counts)), ['formatVersion', 'id', 'packVersion', 'name', 'type',
    'description', 'author', 'category', 'difficulty', 'audience', 'tags', 'coverImage', 'theme', 'questionCount', 'roundCount']);
  assert.deepEqual(Object.keys(PackRecords.savedEntry('p', pack, counts)), ['id', 'packVersion', 'name', 'description', 'author',
    'category', 'difficulty', 'audience', 'tags', 'coverImage', 'theme', 'questionCount', 'roundCount', 'source']);
  assert.deepEqual(Object.keys(PackRecords.recoveredEntry('p', pack)), ['id', 'name', 'description', 'author', 'category',
    'difficulty', 'audience', 'tags', 'coverImage', 'theme', 'questionCount', 'roundCount', 'source']);

  const installed = hostValue(PackRecords.installedEntry('p', { name: 'Q', author: '', questions: [] },
    { author: 'M', packVersion: '', difficulty: 'Hard' }, null, true));
  assert.deepEqual(Object.keys(installed), ['id', 'name', 'description', 'author', 'category', 'difficulty', 'audience', 'tags',
    'coverImage', 'theme', 'questionCount', 'roundCount', 'packVersion', 'source']);
  assert.deepEqual([installed.name, installed.author, installed.difficulty, installed.packVersion, installed.source],
    ['Q', 'M', 'Hard', null, 'official']);
});

test('built-in table: order, placeholders without the data script, copies on load', async (t) => {
  assert.deepEqual(Object.keys(ctx.BUNDLED_PACKS), ['default', 'music', 'abc']);
  const summary = hostValue(PackRecords.bundledSummary('abc', ctx.BUNDLED_PACKS.abc, false));
  assert.deepEqual(Object.keys(summary), ['id', 'name', 'description', 'author', 'category', 'difficulty', 'audience', 'tags',
    'coverImage', 'theme', 'questionCount', 'roundCount', 'source', 'isFavorite']);
  assert.equal(summary.theme, 'neon-stage');

  const { storage, host } = makeStorage();
  t.after(() => host.cleanup());
  await storage.init();
  const list = plain(await storage.listQuizzes());
  assert.deepEqual(Object.keys(list), ['default', 'music', 'abc']);
  for (const id of ['default', 'music', 'abc']) {
    assert.deepEqual([list[id].questionCount, list[id].roundCount, list[id].source, 'packVersion' in list[id]], [50, 5, 'bundled', false]);
  }
  const pack = await storage.getQuiz('music');
  assert.deepEqual(Object.keys(pack), ['id', 'name', 'description', 'author', 'category', 'difficulty', 'audience', 'tags',
    'coverImage', 'theme', 'questions', 'source']);
  pack.questions.length = 0;
  assert.equal((await storage.getQuiz('music')).questions.length, 50, 'the table is not changed through an answer');
});

test('the page\'s own built-in packs, when their data script is present', { skip: !require('node:fs').existsSync(
  require('node:path').join(__dirname, '../../web/assets/packs/official-packs.generated.js')) }, async (t) => {
  const { storage, host } = makeStorage({ realBundled: true });
  t.after(() => host.cleanup());
  const list = await storage.listQuizzes();
  assert.deepEqual(Object.keys(list), ['default', 'music', 'abc']);
  for (const id of ['default', 'music', 'abc']) assert.deepEqual([list[id].questionCount, list[id].roundCount], [50, 5], id);
});
