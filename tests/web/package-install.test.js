'use strict';
// Package install: every test with its exact message and nothing written, the limits, the final
// id, the staged swap with its rollback, and what the pack folder and registry hold afterwards.

const test = require('node:test');
const assert = require('node:assert/strict');
const { hostValue } = require('./load-page-scripts');
const { startedPackageStorage, manifestOf, quizOf, entryMap } = require('./package-fixture');

const NOW = 1700000000000;

const started = (t, options) => startedPackageStorage(t, { now: NOW, ...options });

const enc = (text) => new TextEncoder().encode(text);
const q = (extra) => ({ round: 1, type: 'text', question: 'Q', answer: 'A', ...extra });
const withQuestion = (extra) => ({ quiz: quizOf({ questions: [q(extra)] }) });

test('every install test refuses with its exact message and writes nothing', async (t) => {
  const { host, storage } = await started(t);
  const before = host.snapshot();
  host.resetCalls();
  const cases = [
    [{ media: { 'media/my..pic.png': 'x' } }, 'Security Error: Invalid path in package - media/my..pic.png'],
    [{ media: { '../outside/': '' } }, 'Security Error: Invalid path in package - ../outside/'],
    [{ media: { '/etc/evil.png': 'x' } }, 'Security Error: Invalid path in package - /etc/evil.png'],
    [{ media: { 'media\\win.png': 'x' } }, 'Security Error: Invalid path in package - media\\win.png'],
    [{ media: { 'media/anim.gif': 'x' } }, 'Security Error: Unsupported media format - media/anim.gif'],
    [{ media: { 'media/noext': 'x' } }, 'Security Error: Unsupported media format - media/noext'],
    [{ media: { 'MEDIA/run.exe': 'x' } }, 'Security Error: Unsupported media format - MEDIA/run.exe'],
    [{ quiz: '{"name":' }, 'Invalid package: quiz.json is malformed.'],
    ...[[], null, 5, 'text', true].map((root) => [{ quiz: JSON.stringify(root) }, 'Invalid quiz.json: root must be an object.']),
    [{ quiz: quizOf({ name: '   ' }) }, 'Invalid quiz.json: missing or empty name.'],
    [{ quiz: quizOf({ name: 12 }) }, 'Invalid quiz.json: missing or empty name.'],
    [{ quiz: quizOf({ questions: {} }) }, 'Invalid quiz.json: questions must be an array.'],
    ...[null, 3, 'q', false].map((item) => [{ quiz: quizOf({ questions: [item] }) }, 'Invalid question structure.']),
    ...['1', 0, -2, undefined].map((round) => [withQuestion({ round }), 'Invalid question round number.']),
    [withQuestion({ type: 'Text' }), 'Invalid question type: Text'],
    [withQuestion({ type: undefined }), 'Invalid question type: undefined'],
    [withQuestion({ media: '../secret.png' }), 'Invalid media path in question: ../secret.png'],
    [withQuestion({ media: '/abs/pic.png' }), 'Invalid media path in question: /abs/pic.png'],
    [withQuestion({ media: 42 }), 'Invalid media path in question: 42'],
    [withQuestion({ media: ['media/pic.png'] }), 'Invalid media path in question: media/pic.png'],
    [{ ...withQuestion({ media: 'media/a.png' }), media: { 'media/A.png': 'x' } }, 'Missing required media file: media/a.png'],
    [{ manifest: 'not json' }, 'Invalid package: manifest.json is malformed.'],
    ...[1.5, '1', undefined].map((formatVersion) => [{ manifest: manifestOf({ formatVersion }) }, 'Invalid manifest: unsupported formatVersion.']),
    [{ manifest: [1] }, 'Invalid manifest: unsupported formatVersion.'],
    [{ manifest: manifestOf({ type: 'NXQUIZ' }) }, "Invalid manifest: type must be 'nxquiz'."],
    [{ manifest: manifestOf({ name: ' ' }) }, 'Invalid manifest: missing name.'],
    [{ manifest: manifestOf({ id: '  ' }) }, 'Invalid manifest: missing id.'],
    [{ manifest: manifestOf({ id: 7 }) }, 'Invalid manifest: missing id.'],
    ...['a/b', 'x..y', 'night.', 'a\\b', ' night. '].map((id) => [{ manifest: manifestOf({ id }) }, 'Invalid manifest: illegal characters in ID.']),
  ];
  for (const [change, message] of cases) {
    const files = entryMap(change);
    await assert.rejects(storage.saveNXQuizFromFiles(null, files, null, {}), { message }, message);
  }
  const noQuiz = entryMap();
  noQuiz.delete('quiz.json');
  await assert.rejects(storage.saveNXQuizFromFiles(null, noQuiz, null), { message: 'Invalid package: missing quiz.json.' });
  assert.deepEqual(host.snapshot(), before);
  assert.deepEqual(host.calls.filter((c) => /write|mkdir|rename|remove/.test(c.op)), []);
});

test('tests that pass: fractional rounds, any whole formatVersion, media extensions in any case', async (t) => {
  const { host, storage } = await started(t);
  const files = entryMap({
    manifest: manifestOf({ formatVersion: 2 }),
    quiz: quizOf({ questions: [q({ round: 1.5, media: 'media/Photo.JPG' }), q({ media: null })] }),
    media: { 'media/Photo.JPG': 'jpg', 'media/': '', 'notes/readme.txt': 'hello' },
  });
  assert.equal(await storage.saveNXQuizFromFiles(null, files, null), 'trivia-night');
  assert.equal(host.readText('quizzes/trivia-night/notes/readme.txt'), 'hello');
});

test('limits: 500 counted entries and 52,428,800 bytes pass, one more is refused', async (t) => {
  const { ctx } = await started(t);
  const check = (files) => ctx.PackageFormat.checkEntries(files);
  const withMedia = (n) => {
    const files = entryMap({ media: {} });
    files.set('media/', new Uint8Array(0));
    files.set('media/sub/', new Uint8Array(0));
    for (let i = 0; files.size < n + 2; i++) files.set(`media/${i}.png`, new Uint8Array(1));
    return files;
  };
  assert.doesNotThrow(() => check(withMedia(500)), 'folder entries are not counted');
  assert.throws(() => check(withMedia(501)), { message: 'Package exceeds file limit (500).' });

  const big = (size) => entryMap({ media: {} }).set('media/big.wav', new Uint8Array(size));
  assert.doesNotThrow(() => check(big(52428800 - 1000)));
  assert.throws(() => check(big(52428801)), { message: 'Security Error: File too large - media/big.wav' });
  const exact = new Map([['media/big.wav', new Uint8Array(52428800)]]);
  assert.doesNotThrow(() => check(exact));
  exact.set('quiz.json', new Uint8Array(1));
  assert.throws(() => check(exact), { message: 'Package exceeds size limit (50MB).' });
});

test('the final id', async (t) => {
  const cases = [
    { name: 'free manifest id, trimmed', manifestId: ' trivia-night ', expect: 'trivia-night' },
    { name: 'a built-in id is renamed', manifestId: 'default', expect: `default-imported-${NOW}` },
    { name: 'taken in other letter case', installed: 'trivia', manifestId: 'Trivia', expect: `Trivia-imported-${NOW}` },
    { name: 'a requested id wins', installed: 'trivia', manifestId: 'trivia', requested: 'custom-1', expect: 'custom-1' },
    { name: 'a requested id may replace', installed: 'trivia', manifestId: 'other', requested: 'trivia', expect: 'trivia' },
  ];
  for (const c of cases) {
    const { host, storage } = await started(t);
    if (c.installed) await storage.saveQuiz(c.installed, { name: 'Installed', questions: [] });
    const id = await storage.saveNXQuizFromFiles(c.requested ?? null, entryMap({ manifest: manifestOf({ id: c.manifestId }) }), null);
    assert.equal(id, c.expect, c.name);
    assert.equal(host.readJson(`quizzes/${id}/manifest.json`).id, id, `${c.name}: the stored manifest carries the final id`);
    assert.equal(host.readJson('library.json')[id].id, id, c.name);
  }
  const { storage } = await started(t);
  await assert.rejects(storage.saveNXQuizFromFiles('../escape', entryMap(), null), /Invalid pack ID/);
});

test('what an install stores: pack files, run-time keys gone, the registry entry', async (t) => {
  const { host, storage } = await started(t);
  const quiz = quizOf({
    author: '', category: 'Music', coverImage: 'cover.png', resolvedCoverImage: 'nxfile://x', _tempCoverFile: {},
    _copyMediaFromQuizId: 'other', custom: { kept: true },
    questions: [q({ media: 'media/pic.png', resolvedMedia: 'nxfile://y', _tempFile: {}, _tempObjectUrl: 'blob:z', extra: 1 })],
  });
  const manifest = manifestOf({ id: 'night', author: 'Quizmaster', tags: ['fun'], theme: 'disco', extraKey: 'x' });
  const files = entryMap({ quiz, manifest, media: { 'media/pic.png': 'PNG', 'media/cover.png': 'C' } });
  assert.equal(await storage.saveNXQuizFromFiles(null, files, 'Friday Night', { official: true }), 'night');

  const storedQuiz = host.readText('quizzes/night/quiz.json');
  assert.equal(storedQuiz, JSON.stringify(JSON.parse(storedQuiz), null, 2));
  assert.deepEqual(JSON.parse(storedQuiz), {
    name: 'Trivia Night', description: 'A night of trivia', author: '', category: 'Music', coverImage: 'cover.png',
    custom: { kept: true }, questions: [{ round: 1, type: 'text', question: 'Q', answer: 'A', media: 'media/pic.png', extra: 1 }],
  });
  assert.deepEqual(Object.keys(host.readJson('quizzes/night/manifest.json')),
    ['formatVersion', 'id', 'packVersion', 'name', 'type', 'author', 'tags', 'theme', 'extraKey']);
  const libraryText = host.readText('library.json');
  assert.equal(libraryText, JSON.stringify(JSON.parse(libraryText), null, 2), 'two-space registry');
  const entry = JSON.parse(libraryText).night;
  assert.deepEqual(entry, {
    id: 'night', name: 'Friday Night', description: 'A night of trivia', author: 'Quizmaster', category: 'Music',
    difficulty: 'Easy', audience: 'All Ages', tags: ['fun'], coverImage: 'media/cover.png', theme: 'disco',
    questionCount: 1, roundCount: 1, packVersion: '2.1.0', source: 'official',
  });
  const loaded = hostValue(await storage.getQuiz('night'));
  assert.equal(loaded.name, 'Friday Night');
  assert.ok(loaded.questions[0].resolvedMedia.endsWith(encodeURIComponent('/quizzes/night/media/pic.png')));
  assert.equal(host.fileExists('tmp_import_night'), false);
});

test('replacing a pack keeps its id and place; the old media go', async (t) => {
  const { host, storage } = await started(t);
  for (const id of ['a', 'b', 'c']) {
    await storage.saveNXQuizFromFiles(null, entryMap({ manifest: manifestOf({ id }), media: { 'media/pic.png': 'PNG', 'media/old.png': id } }), null);
  }
  const files = entryMap({ manifest: manifestOf({ id: 'zzz', packVersion: '' }), media: { 'media/pic.png': 'NEW' } });
  assert.equal(await storage.saveNXQuizFromFiles('b', files, 'B again'), 'b');
  assert.deepEqual(Object.keys(host.readJson('library.json')), ['a', 'b', 'c']);
  assert.deepEqual([host.readJson('library.json').b.name, host.readJson('library.json').b.packVersion], ['B again', null]);
  assert.equal(host.readText('quizzes/b/media/pic.png'), 'NEW');
  assert.equal(host.fileExists('quizzes/b/media/old.png'), false);
  assert.deepEqual(Object.keys(await storage.listQuizzes()), ['default', 'music', 'abc', 'a', 'b', 'c']);
  assert.deepEqual(Object.keys(host.snapshot()).filter((p) => p.startsWith('tmp_')), []);
});

test('failures while staging or swapping leave the store as it was', async (t) => {
  const cases = [
    { name: 'rename of the staging folder into place', op: 'fs.rename', match: 'tmp_import_b', error: 'rename refused' },
    { name: 'writing an entry into the staging folder', op: 'fs.writeFile', match: 'media/pic.png', error: 'disk full' },
    {
      name: 'writing one of many entries, written a few at a time',
      op: 'fs.writeFile',
      match: 'media/pic-07.png',
      error: 'disk full',
      slow: 'media/pic-08.png',  // still being written when pic-07 fails
      media: Object.fromEntries([['media/pic.png', 'NEW'],
        ...Array.from({ length: 20 }, (_, i) => [`media/pic-${String(i).padStart(2, '0')}.png`, `P${i}`])]),
    },
    { name: 'moving the old folder aside', op: 'fs.rename', match: 'quizzes/b', error: 'busy' },
    { name: 'replacing library.json', op: 'fs.writeTextFile', match: 'library.json.tmp', error: 'read-only' },
  ];
  for (const c of cases) {
    const { host, storage } = await started(t);
    await storage.saveNXQuizFromFiles(null, entryMap({ manifest: manifestOf({ id: 'b' }), media: { 'media/pic.png': 'OLD' } }), null);
    const before = host.snapshot();
    host.inject(c.op, { match: c.match, error: c.error });
    if (c.slow) host.inject(c.op, { match: c.slow, delayMs: 50 });
    let pending = 0;
    const perform = host.perform.bind(host);
    host.perform = async (...args) => {
      pending += 1;
      try { return await perform(...args); } finally { pending -= 1; }
    };
    const media = c.media || { 'media/pic.png': 'NEW' };
    await assert.rejects(storage.saveNXQuizFromFiles('b', entryMap({ media }), null), (err) => err === c.error, c.name);
    assert.equal(pending, 0, `${c.name}: nothing is still running when the install fails`);
    const after = host.snapshot();
    if (c.op === 'fs.writeTextFile') {
      // The new folder is in place; the registry keeps its previous entry.
      assert.equal(host.readText('quizzes/b/media/pic.png'), 'NEW', c.name);
      assert.equal(after['library.json'], before['library.json'], c.name);
    } else {
      assert.deepEqual(after, before, c.name);
    }
    assert.deepEqual(Object.keys(after).filter((p) => p.startsWith('tmp_')), [], c.name);
  }
});

test('a leftover staging folder is cleared; a set-aside copy that will not go does not fail the install', async (t) => {
  const { host, storage, ctx } = await started(t);
  host.writeText('tmp_import_trivia-night/stale.txt', 'old run');
  await storage.saveNXQuizFromFiles(null, entryMap(), null);
  assert.equal(host.fileExists('quizzes/trivia-night/stale.txt'), false);

  host.inject('fs.remove', { match: 'tmp_replaced_trivia-night', error: 'busy' });
  assert.equal(await storage.saveNXQuizFromFiles('trivia-night', entryMap({ quiz: quizOf({ name: 'Second' }) }), null), 'trivia-night');
  assert.equal(host.readJson('library.json')['trivia-night'].name, 'Second');
  assert.ok(ctx.__console.some((r) => r.level === 'warn' && r.text.startsWith('Could not remove tmp_replaced_trivia-night')));
});

test('installs and saves started together all reach the registry', async (t) => {
  const { host, storage } = await started(t);
  const results = await Promise.all([
    storage.saveNXQuizFromFiles(null, entryMap(), null),
    storage.saveQuiz('studio', { name: 'Studio pack', questions: [] }),
    storage.saveNXQuizFromFiles(null, entryMap(), null),
  ]);
  assert.deepEqual(results, ['trivia-night', undefined, `trivia-night-imported-${NOW}`]);
  assert.deepEqual(Object.keys(host.readJson('library.json')), ['trivia-night', 'studio', `trivia-night-imported-${NOW}`]);
});

test('an entry map made of any Map of bytes, with awkward entry names', async (t) => {
  const { host, storage } = await started(t);
  const files = entryMap();
  files.set('__proto__', enc('p'));
  files.set('2024', enc('y'));
  await storage.saveNXQuizFromFiles(null, files, null);
  assert.equal(host.readText('quizzes/trivia-night/__proto__'), 'p');
  assert.equal(host.readText('quizzes/trivia-night/2024'), 'y');
});
