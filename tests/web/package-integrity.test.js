'use strict';
// Packages that try to slip past the install's tests (folded entry paths, media outside media/,
// built-in ids, values that break text conversion), ids made unique, run-time keys, and an
// export that runs while a save changes the same pack.

const test = require('node:test');
const assert = require('node:assert/strict');
const { startedPackageStorage, buildZip, manifestOf, quizOf, entryMap } = require('./package-fixture');

const NOW = 1700000000000;

const started = (t, options) => startedPackageStorage(t, { now: NOW, ...options });

const enc = (v) => new TextEncoder().encode(typeof v === 'string' ? v : JSON.stringify(v));
const q = (extra) => ({ round: 1, type: 'text', question: 'Q', answer: 'A', ...extra });

test('a "." or empty path segment is refused, and the stored pack stays as it was', async (t) => {
  const { host, storage } = await started(t);
  await storage.saveNXQuizFromFiles(null, entryMap(), null);
  const before = host.snapshot();
  const junk = enc(quizOf({ questions: [q({ round: 0, type: 'bogus', media: '../../x' })] }));
  const cases = [
    ['./quiz.json', junk],
    ['./manifest.json', enc(manifestOf({ id: '../x' }))],
    ['media//pic.png', enc('x')],
    ['media/./a.png', enc('x')],
    ['media/.', enc('x')],
    ['media/sub//', new Uint8Array(0)],
    ['./', new Uint8Array(0)],
  ];
  for (const [path, bytes] of cases) {
    const files = entryMap();
    files.set(path, bytes);
    await assert.rejects(storage.saveNXQuizFromFiles('trivia-night', files, null),
      { message: `Security Error: Invalid path in package - ${path}` }, path);
  }
  // The same through the reader, as a file from another tool would arrive.
  const archive = buildZip([{ name: 'manifest.json', data: JSON.stringify(manifestOf()) }, { name: 'quiz.json', data: JSON.stringify(quizOf()) },
    { name: 'media/pic.png', data: 'PNG' }, { name: './quiz.json', data: Buffer.from(junk) }]);
  const { files } = (await started(t)).ctx.PackageReader.readBytes(archive);
  await assert.rejects(storage.saveNXQuizFromFiles('trivia-night', files, null), { message: 'Security Error: Invalid path in package - ./quiz.json' });
  assert.deepEqual(host.snapshot(), before);
});

test('a question\'s media must name a file below media/', async (t) => {
  const { host, storage } = await started(t);
  const before = host.snapshot();
  for (const media of ['manifest.json', 'quiz.json', 'other/x.png', 'MEDIA/pic.png', 'media/', 'media/sub/']) {
    const files = entryMap({ quiz: quizOf({ questions: [q({ type: 'image', media })] }), media: { 'other/x.png': 'x', 'MEDIA/pic.png': 'x' } });
    await assert.rejects(storage.saveNXQuizFromFiles(null, files, null), { message: `Invalid media path in question: ${media}` }, media);
  }
  assert.deepEqual(host.snapshot(), before);
  // Subfolders of media/ stay allowed.
  const files = entryMap({ quiz: quizOf({ questions: [q({ type: 'image', media: 'media/sub/a.png' })] }), media: { 'media/sub/a.png': 'A' } });
  assert.equal(await storage.saveNXQuizFromFiles(null, files, null), 'trivia-night');
});

test('a built-in id never becomes a stored pack\'s folder', async (t) => {
  const { host, storage } = await started(t);
  for (const id of ['default', 'MUSIC', 'Abc']) {
    await assert.rejects(storage.saveNXQuizFromFiles(id, entryMap(), null),
      { message: `The Pack ID "${id}" belongs to a built-in pack. Choose another Pack ID.` }, id);
  }
  assert.equal(host.fileExists('quizzes/MUSIC'), false);
  assert.equal(await storage.saveNXQuizFromFiles(null, entryMap({ manifest: manifestOf({ id: 'Music' }) }), null), `Music-imported-${NOW}`);
});

test('ids made by the install are never shared, even within one millisecond', async (t) => {
  const { host, storage } = await started(t);
  // A pack folder that library.json does not list (a write that did not finish) counts as taken.
  host.writeText('quizzes/trivia-night-imported-1700000000000-3/quiz.json', JSON.stringify(quizOf({ name: 'Unlisted' })));
  const ids = [];
  for (let i = 0; i < 4; i++) ids.push(await storage.saveNXQuizFromFiles(null, entryMap({ quiz: quizOf({ name: `Copy ${i}` }) }), null));
  assert.deepEqual(ids, ['trivia-night', `trivia-night-imported-${NOW}`, `trivia-night-imported-${NOW}-2`, `trivia-night-imported-${NOW}-4`]);
  assert.equal(host.readJson(`quizzes/trivia-night-imported-${NOW}-3/quiz.json`).name, 'Unlisted');
  const library = host.readJson('library.json');
  assert.deepEqual(ids.map((id) => library[id].name), ['Copy 0', 'Copy 1', 'Copy 2', 'Copy 3']);
});

test('only the named run-time keys are dropped; a column such as _temperature is kept', async (t) => {
  const { host, storage } = await started(t);
  const quiz = quizOf({
    _tempo: 'fast', resolvedCoverImage: 'nxfile://x', _tempCoverFile: {}, _copyMediaFromQuizId: 'other',
    questions: [q({ _temperature: '21', _tempFile: {}, _tempObjectUrl: 'blob:x', resolvedMedia: 'nxfile://y' })],
  });
  await storage.saveNXQuizFromFiles(null, entryMap({ quiz }), null);
  const stored = host.readJson('quizzes/trivia-night/quiz.json');
  assert.equal(stored._tempo, 'fast');
  assert.deepEqual(Object.keys(stored).filter((k) => /^(resolved|_temp[A-Z]|_copy)/.test(k)), []);
  assert.deepEqual(stored.questions[0], { round: 1, type: 'text', question: 'Q', answer: 'A', _temperature: '21' });

  const target = require('node:path').join(host.dataDir, 'out.nxquiz');
  host.answerDialog('save', target);
  await storage.exportNXQuiz('trivia-night');
  const { ctx } = await started(t);
  const exported = JSON.parse(new TextDecoder().decode(ctx.PackageReader.readBytes(require('node:fs').readFileSync(target)).files.get('quiz.json')));
  assert.equal(exported._tempo, 'fast');
  assert.equal(exported.questions[0]._temperature, '21');
});

test('values that break text conversion and nesting too deep to write are refused with the install\'s texts', async (t) => {
  const { host, storage, ctx } = await started(t);
  const PageError = ctx.__run('Error');
  const before = host.snapshot();
  const odd = { toString: 1, valueOf: 2 };
  const nested = '['.repeat(200000) + ']'.repeat(200000);
  const cases = [
    [{ quiz: quizOf({ questions: [q({ type: odd })] }) }, 'Invalid question type: [object Object]'],
    [{ quiz: quizOf({ questions: [q({ media: odd })] }) }, 'Invalid media path in question: [object Object]'],
    [{ quiz: quizOf({ questions: [q({ type: [odd] })] }) }, 'Invalid question type: [object Array]'],
    [{ quiz: `{"name":"N","questions":[],"deep":${nested}}` }, 'Invalid package: quiz.json is malformed.'],
    [{ manifest: `${JSON.stringify(manifestOf()).slice(0, -1)},"deep":${nested}}` }, 'Invalid package: manifest.json is malformed.'],
  ];
  for (const [change, message] of cases) {
    await assert.rejects(storage.saveNXQuizFromFiles(null, entryMap(change), null), (err) => Object.getPrototypeOf(err) === PageError.prototype && err.message === message, message);
  }
  assert.deepEqual(host.snapshot(), before);
});

test('a ZIP64 extra field that claims more than the archive holds is a damaged package', async (t) => {
  const { ctx } = await started(t);
  const PageError = ctx.__run('Error');
  const base = [{ name: 'manifest.json', data: JSON.stringify(manifestOf()) }, { name: 'quiz.json', data: JSON.stringify(quizOf()) }];
  for (const centralExtra of [[0x01, 0x00, 0xff, 0xff], [0x01, 0x00, 0x08, 0x00, 1, 2, 3], [0x09, 0x00, 0x02, 0x00, 0, 0, 0x01, 0x00, 0xff, 0xff]]) {
    const archive = buildZip([...base, { name: 'media/pic.png', data: 'PNG', zip64: true, centralExtra }]);
    assert.throws(() => ctx.PackageReader.readBytes(archive), (err) => Object.getPrototypeOf(err) === PageError.prototype && /^The package is damaged/.test(err.message),
      JSON.stringify(centralExtra));
  }
});

test('an export that runs while a save changes the same pack reads it whole', async (t) => {
  const { host, storage, ctx } = await started(t);
  const { pickedFile, question } = require('./storage-fixture');
  await storage.saveQuiz('p', { name: 'P', questions: [question(1, '', { _tempFile: pickedFile('a.png', 'A') })] });
  const target = require('node:path').join(host.dataDir, 'p.nxquiz');
  host.answerDialog('save', target);

  // As soon as the export lists the media folder, a save re-picks the picture (its prune removes
  // a.png); reading a.png is held back meanwhile.
  let saving = null;
  host.inject('fs.readDir', { times: Infinity, match: (p) => {
    if (p === 'quizzes/p/media' && saving === null && host.callsOf('dialog.save').length > 0) {
      saving = storage.saveQuiz('p', { name: 'P2', questions: [question(1, '', { _tempFile: pickedFile('b.png', 'B') })] });
    }
    return false;
  } });
  host.inject('fs.readFile', { match: 'media/a.png', delayMs: 30 });
  assert.equal(await storage.exportNXQuiz('p'), true);
  await saving;
  const { files } = ctx.PackageReader.readBytes(require('node:fs').readFileSync(target));
  const quiz = JSON.parse(new TextDecoder().decode(files.get('quiz.json')));
  assert.deepEqual([quiz.name, quiz.questions[0].media], ['P', 'media/a.png']);
  assert.equal(new TextDecoder().decode(files.get('media/a.png')), 'A');
  assert.equal(host.readJson('quizzes/p/quiz.json').name, 'P2', 'the save ran after the export');
});
