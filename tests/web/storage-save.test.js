'use strict';
// Pack storage, changing side: saving with picked files, copies and pruning, what a failed save
// leaves, refused ids, deleting, marking as official, and the one write queue.

const test = require('node:test');
const assert = require('node:assert/strict');
const { hostValue, consoleLines } = require('./load-page-scripts');
const { makeStorage, writeStoredPack, pickedFile, question } = require('./storage-fixture');

async function started(t, options) {
  const s = makeStorage(options);
  t.after(() => s.host.cleanup());
  await s.storage.init();
  return s;
}

test('saving a new pack with a picked cover and clip', async (t) => {
  const { host, storage } = await started(t);
  const pack = {
    name: 'Pub Night', difficulty: '', tags: [], _tempCoverFile: pickedFile('photo.jpg', 'JPEG'),
    questions: [
      question(1, '', { _tempFile: pickedFile('my song (1).mp3', 'MP3'), _tempObjectUrl: 'blob:preview', resolvedMedia: 'x', type: 'music' }),
      question(2),
    ],
  };
  await storage.saveQuiz('pub', pack);

  assert.deepEqual(Object.keys(host.snapshot('quizzes/pub')).sort(), ['quizzes/pub/manifest.json', 'quizzes/pub/media/',
    'quizzes/pub/media/cover_photo.jpg', 'quizzes/pub/media/my_song__1_.mp3', 'quizzes/pub/quiz.json']);
  assert.equal(host.readText('quizzes/pub/media/my_song__1_.mp3'), 'MP3');
  const quizText = host.readText('quizzes/pub/quiz.json');
  const quiz = JSON.parse(quizText);
  assert.equal(quizText, JSON.stringify(quiz, null, 2), 'two-space JSON, no final line break');
  assert.deepEqual([quiz.coverImage, quiz.questions[0].media, quiz.questions[1].media], ['media/cover_photo.jpg', 'media/my_song__1_.mp3', '']);
  assert.deepEqual([quiz.packVersion, quiz.difficulty, quiz.tags, quiz.questionCount, quiz.roundCount], ['1.0.0', 'Easy', [], 2, 2]);
  assert.equal('id' in quiz || 'source' in quiz, false);
  assert.deepEqual(Object.keys(quiz.questions[0]), ['round', 'type', 'category', 'question', 'answer', 'media', 'options']);

  const manifest = host.readJson('quizzes/pub/manifest.json');
  assert.deepEqual([manifest.formatVersion, manifest.id, manifest.type, manifest.coverImage], [1, 'pub', 'nxquiz', 'media/cover_photo.jpg']);
  const libraryText = host.readText('library.json');
  assert.equal(libraryText, JSON.stringify(JSON.parse(libraryText)), 'compact');
  assert.deepEqual(JSON.parse(libraryText).pub, { id: 'pub', packVersion: '1.0.0', name: 'Pub Night', description: '', author: '',
    category: '', difficulty: 'Easy', audience: 'All Ages', tags: [], coverImage: 'media/cover_photo.jpg', theme: 'noggintrix-classic',
    questionCount: 2, roundCount: 2, source: 'local' });

  assert.equal(pack.coverImage, 'media/cover_photo.jpg', 'the given object holds the stored references');
  assert.equal('_tempCoverFile' in pack, false);
  assert.deepEqual(Object.keys(pack.questions[0]).filter((k) => k.startsWith('_') || k === 'resolvedMedia'), []);
  assert.equal(pack.questions[0].media, 'media/my_song__1_.mp3');

  const loaded = hostValue(await storage.getQuiz('pub'));
  assert.equal(loaded.source, 'local');
  assert.ok(loaded.resolvedCoverImage.endsWith(encodeURIComponent('/quizzes/pub/media/cover_photo.jpg')));
});

test('saving again prunes unreferenced media but never subfolders', async (t) => {
  const { host, storage } = await started(t);
  writeStoredPack(host, 'p', { name: 'P', questions: [] }, { 'a.png': 'a', 'b.png': 'b', 'sub/deep.png': 'd' });
  const pack = { name: 'P', questions: [question(1, 'media/a.png'), question(1, 'media/b.png')] };
  await storage.saveQuiz('p', pack);
  pack.questions.pop();
  await storage.saveQuiz('p', pack);
  assert.equal(host.fileExists('quizzes/p/media/a.png'), true);
  assert.equal(host.fileExists('quizzes/p/media/b.png'), false);
  assert.equal(host.fileExists('quizzes/p/media/sub/deep.png'), true);
});

test('a failed prune is a warning, not a failed save', async (t) => {
  const { host, storage, ctx } = await started(t);
  writeStoredPack(host, 'p', { name: 'P', questions: [] }, { 'old.png': 'o' });
  host.inject('fs.remove', { match: 'old.png', error: 'busy' });
  await storage.saveQuiz('p', { name: 'P', questions: [] });
  assert.deepEqual(consoleLines(ctx, 'warn'), ['Failed to cleanup unreferenced media in quizzes/p/media: busy']);
  assert.equal(host.readJson('library.json').p.name, 'P');
});

test('a missing or unsafe media reference fails the save and leaves the stored pack byte-identical', async (t) => {
  const { host, storage } = await started(t);
  await storage.saveQuiz('p', { name: 'P', questions: [question(1, 'media/a.png', { _tempFile: pickedFile('a.png') }), question(2)] });
  const refs = ['media/missing.png', '../../library.json', 'media/../../library.json', 'media/sub/../../manifest.json', 'data:image/png;base64,AAAA', 'C:\\x\\y.png'];
  // Picks written by a failed save wait, unreferenced, for the next successful save to prune them.
  const withoutPicks = (snapshot) => Object.fromEntries(Object.entries(snapshot).filter(([p]) => !/^quizzes\/p\/media\/new(-\d+)?\.png$/.test(p)));
  for (const ref of refs) {
    const before = withoutPicks(host.snapshot());
    const pack = { name: 'Changed', questions: [question(1, 'media/a.png', { _tempFile: pickedFile('new.png') }), question(1, ref)] };
    await assert.rejects(storage.saveQuiz('p', pack), { message: `Referenced media file is missing: ${ref}` }, ref);
    const after = withoutPicks(host.snapshot());
    assert.deepEqual(after, before, `${ref}: nothing but the written pick changed`);
    assert.equal(pack.questions[0]._tempFile.name, 'new.png', 'the caller keeps its picked file for a retry');
  }
  assert.equal((await storage.getQuiz('p')).name, 'P');
});

test('a failed save of a new id removes the folder it created; a retry still has its picks', async (t) => {
  const { host, storage } = await started(t);
  host.inject('fs.writeTextFile', { match: 'manifest.json.tmp', error: 'no space left' });
  const pack = { name: 'N', _tempCoverFile: pickedFile('c.png'), questions: [question(1, '', { _tempFile: pickedFile('q.png') })] };
  await assert.rejects(storage.saveQuiz('fresh', pack), (e) => e === 'no space left');
  assert.equal(host.fileExists('quizzes/fresh'), false);
  assert.ok(pack._tempCoverFile && pack.questions[0]._tempFile);
  await storage.saveQuiz('fresh', pack);
  assert.deepEqual(Object.keys(host.snapshot('quizzes/fresh/media')), ['quizzes/fresh/media/cover_c.png', 'quizzes/fresh/media/q.png']);
});

test('many picked files: names follow row order whatever write ends first; one failed write fails the save after the others ended', async (t) => {
  const { host, storage } = await started(t);
  const picks = (n) => Array.from({ length: n }, (_, i) => question(1, '', { _tempFile: pickedFile('same.png', `bytes ${i}`) }));
  // The first write is the slowest: a name taken when a write ended would put it last.
  host.inject('fs.writeFile', { delayMs: 80 });
  const pack = { name: 'Many', questions: picks(9) };
  await storage.saveQuiz('many', pack);
  assert.deepEqual(pack.questions.map((q) => q.media), ['media/same.png', ...Array.from({ length: 8 }, (_, i) => `media/same-${i + 2}.png`)]);
  pack.questions.forEach((q, i) => assert.equal(host.readText(`quizzes/many/${q.media}`), `bytes ${i}`));

  // A new pack whose third write fails: no write starts after it, and the folder is removed
  // only once the writes in flight have ended, so nothing is left behind.
  host.inject('fs.writeFile', { delayMs: 60, times: Infinity });
  host.inject('fs.writeFile', { nth: 3, error: 'No space left on device (os error 28)' });
  await assert.rejects(storage.saveQuiz('fails', { name: 'F', questions: picks(20) }), (e) => e === 'No space left on device (os error 28)');
  const written = host.callsOf('fs.writeFile').filter((c) => c.path.includes('quizzes/fails/'));
  assert.ok(written.length < 20, `${written.length} writes started`);
  await host.settled();
  assert.equal(host.fileExists('quizzes/fails'), false);
});

test('the reference check asks the host only about files this save did not write', async (t) => {
  const { host, storage } = await started(t);
  writeStoredPack(host, 'p', { name: 'P', questions: [] }, { 'old.png': 'o' });
  const pack = { name: 'P', _tempCoverFile: pickedFile('c.png'),
    questions: [question(1, '', { _tempFile: pickedFile('a.png') }), question(1, 'media/old.png'), question(2, '', { _tempFile: pickedFile('old.png') })] };
  host.resetCalls();
  await storage.saveQuiz('p', pack);
  assert.deepEqual(pack.questions.map((q) => q.media), ['media/a.png', 'media/old.png', 'media/old-2.png']);
  const asked = host.callsOf('fs.exists').map((c) => c.path).filter((p) => p.startsWith('quizzes/p/media/'));
  assert.deepEqual(asked, ['quizzes/p/media/old.png']);
});

test('the reference check asks all at once but reports the failure met first in reference order', async (t) => {
  // [what, stored media files, references in order, exists calls that fail (path ends with), the failure wanted]
  const cases = [
    ['a missing file before a failing ask', ['b.png'], ['media/gone.png', 'media/b.png'], ['media/b.png'], 'Referenced media file is missing: media/gone.png'],
    ['a failing ask before a missing file', ['a.png'], ['media/a.png', 'media/gone.png'], ['media/a.png'], 'disk gone (os error 5)'],
    ['an unsafe reference before a failing ask', ['b.png'], ['media/../x.png', 'media/b.png'], ['media/b.png'], 'Referenced media file is missing: media/../x.png'],
  ];
  for (const [what, files, refs, failing, wanted] of cases) {
    await t.test(what, async (t) => {
      const { host, storage } = await started(t);
      writeStoredPack(host, 'p', { name: 'P', questions: [] }, Object.fromEntries(files.map((f) => [f, f])));
      for (const end of failing) host.inject('fs.exists', { match: `quizzes/p/${end}`, error: 'disk gone (os error 5)' });
      const pack = { name: 'P', questions: refs.map((ref) => question(1, ref)) };
      await assert.rejects(storage.saveQuiz('p', pack), (e) => (typeof e === 'string' ? e : e.message) === wanted);
    });
  }
});

test('a picked file keeps its own name unless another reference of the same save holds it', async (t) => {
  // [what, stored media files, the questions (a pick: [name, bytes]; else a stored reference), references wanted]
  const CASES = [
    ['a stale file of that name is replaced', { 'pic.png': 'stale' }, [['pic.png', 'fresh']], ['media/pic.png']],
    ['a stored reference holds the name', { 'pic.png': 'kept' }, ['media/pic.png', ['pic.png', 'fresh']], ['media/pic.png', 'media/pic-2.png']],
    ['in another letter case too', { 'pic.png': 'kept' }, ['media/pic.png', ['PIC.png', 'fresh']], ['media/pic.png', 'media/PIC-2.png']],
    ['an earlier pick holds it', {}, [['pic.png', 'one'], ['pic.png', 'two'], ['pic.png', 'three']],
      ['media/pic.png', 'media/pic-2.png', 'media/pic-3.png']],
    ['a free name skips stored references', { 'pic-2.png': 'kept' }, [['pic.png', 'one'], 'media/pic-2.png', ['pic.png', 'two']],
      ['media/pic.png', 'media/pic-2.png', 'media/pic-3.png']],
  ];
  for (const [what, files, rows, wanted] of CASES) {
    await t.test(what, async (t) => {
      const { host, storage } = await started(t);
      writeStoredPack(host, 'p', { name: 'P', questions: [] }, files);
      const questions = rows.map((r) => (Array.isArray(r) ? question(1, '', { _tempFile: pickedFile(r[0], r[1]) }) : question(1, r)));
      const bytes = rows.map((r, i) => (Array.isArray(r) ? r[1] : files[wanted[i].slice('media/'.length)]));
      await storage.saveQuiz('p', { name: 'P', questions });
      assert.deepEqual(host.readJson('quizzes/p/quiz.json').questions.map((q) => q.media), wanted);
      assert.deepEqual(wanted.map((ref) => host.readText(`quizzes/p/${ref}`)), bytes);
      assert.equal(Object.keys(host.snapshot('quizzes/p/media')).length, new Set(wanted).size, 'only the referenced files');
    });
  }
});

test('saving the same picks again, or retrying a failed save, keeps every name', async (t) => {
  const { host, storage } = await started(t);
  writeStoredPack(host, 'p', { name: 'P', questions: [] }, { 'keep.png': 'k' });
  const cover = pickedFile('front.png', 'F');
  const rows = [question(1, 'media/p/pic.png', { _tempFile: pickedFile('pic.png', 'one') }),
    question(1, 'media/p/pic.png', { _tempFile: pickedFile('pic.png', 'two') }), question(2, 'media/keep.png')];
  // As the studio saves: the caller's rows keep their picks, each save gets copies of them.
  const saveAgain = () => storage.saveQuiz('p', { name: 'P', _tempCoverFile: cover, questions: rows.map((q) => ({ ...q })) });
  const wanted = ['media/cover_front.png', 'media/pic.png', 'media/pic-2.png', 'media/keep.png'];
  const stored = () => {
    const quiz = host.readJson('quizzes/p/quiz.json');
    return [quiz.coverImage, ...quiz.questions.map((q) => q.media)];
  };
  const folder = () => Object.keys(host.snapshot('quizzes/p/media')).sort();
  await saveAgain();
  assert.deepEqual(stored(), wanted);
  const first = host.snapshot('quizzes/p');
  for (let i = 0; i < 2; i++) {
    await saveAgain();
    assert.deepEqual(stored(), wanted, `save ${i + 2}`);
  }
  assert.deepEqual(host.snapshot('quizzes/p'), first, 'the same files, the same bytes');

  // A failed save writes the picks; the retry writes them under the same names again.
  host.inject('fs.writeTextFile', { match: 'quizzes/p/quiz.json.tmp', error: 'disk full' });
  await assert.rejects(saveAgain(), (e) => e === 'disk full');
  await saveAgain();
  assert.deepEqual(stored(), wanted);
  assert.deepEqual(folder(), wanted.map((ref) => `quizzes/p/${ref}`).sort());
});

test('a save failing before the registry keeps the old pack and all its media', async (t) => {
  const { host, storage } = await started(t);
  await storage.saveQuiz('p', { name: 'Old', questions: [question(1, '', { _tempFile: pickedFile('old.png') })] });
  host.inject('fs.writeTextFile', { match: 'library.json.tmp', error: 'write failed' });
  await assert.rejects(storage.saveQuiz('p', { name: 'New', questions: [question(1)] }));
  assert.equal(host.fileExists('quizzes/p/media/old.png'), true, 'no prune after a failed save');
  const loaded = await storage.getQuiz('p');
  assert.equal(loaded.name, 'Old', 'the old registry entry still wins');
});

test('refused ids make no host call', async (t) => {
  const { host, storage } = await started(t);
  host.resetCalls();
  const bad = ['', 'abc.', 'a/b', 'a\\b', '..', 'x..y', null, 3];
  for (const id of bad) {
    await assert.rejects(storage.saveQuiz(id, { name: 'x', questions: [] }), /Invalid pack ID/, String(id));
    await assert.rejects(storage.deleteQuiz(id), /Invalid pack ID/, String(id));
    await assert.rejects(storage.markOfficialPack(id, '1.0.0'), /Invalid pack ID/, String(id));
  }
  for (const id of ['default', 'music', 'abc']) {
    await assert.rejects(storage.saveQuiz(id, { name: 'x', questions: [] }), { message: `The Pack ID "${id}" belongs to a built-in pack. Choose another Pack ID.` });
    await assert.rejects(storage.deleteQuiz(id), { message: 'Cannot delete a bundled quiz pack.' });
  }
  await assert.rejects(storage.saveQuiz('ok', { name: 'x', _copyMediaFromQuizId: '../etc', questions: [] }), /Invalid pack ID/);
  assert.deepEqual(host.calls, []);
});

test('media copy from another pack', async (t) => {
  await t.test('copies missing files, keeps the destination\'s own', async (t) => {
    const { host, storage } = await started(t);
    writeStoredPack(host, 'src', { name: 'S', questions: [] }, { 'a.png': 'src a', 'b.png': 'src b', 'sub/c.png': 'src c' });
    writeStoredPack(host, 'dst', { name: 'D', questions: [] }, { 'a.png': 'dst a' });
    const pack = { name: 'D', _copyMediaFromQuizId: 'src', questions: [question(1, 'media/a.png'), question(1, 'media/b.png'), question(1, 'media/sub/c.png')] };
    await storage.saveQuiz('dst', pack);
    assert.deepEqual(['a.png', 'b.png', 'sub/c.png'].map((f) => host.readText(`quizzes/dst/media/${f}`)), ['dst a', 'src b', 'src c']);
    assert.equal('_copyMediaFromQuizId' in pack, false);
  });

  await t.test('the copy and the reference check ask nothing per file of the copied folder', async (t) => {
    const { host, storage } = await started(t);
    const files = Object.fromEntries(Array.from({ length: 12 }, (_, i) => [`m${i}.png`, `src ${i}`]));
    writeStoredPack(host, 'src', { name: 'S', questions: [] }, { ...files, 'sub/c.png': 'src c' });
    writeStoredPack(host, 'dst', { name: 'D', questions: [] }, { 'm0.png': 'dst 0' });
    const refs = [...Object.keys(files), 'sub/c.png'].map((f) => `media/${f}`);
    host.resetCalls();
    await storage.saveQuiz('dst', { name: 'D', _copyMediaFromQuizId: 'src', questions: refs.map((ref) => question(1, ref)) });
    const asked = host.callsOf('fs.exists').map((c) => c.path).filter((p) => p.startsWith('quizzes/dst/media/'));
    assert.deepEqual(asked, []);
    assert.equal(host.readText('quizzes/dst/media/m0.png'), 'dst 0');
    assert.equal(host.readText('quizzes/dst/media/m11.png'), 'src 11');
    assert.equal(host.readText('quizzes/dst/media/sub/c.png'), 'src c');
  });

  await t.test('a failed copy fails the save with its own error, whatever the picked files read meanwhile', async (t) => {
    const { host, storage } = await started(t);
    writeStoredPack(host, 'src', { name: 'S', questions: [] }, { 'a.png': 'src a' });
    host.inject('fs.copyFile', { match: 'quizzes/src/media/a.png', error: 'disk gone (os error 5)' });
    const unreadable = { name: 'u.png' };
    await assert.rejects(storage.saveQuiz('copy', { name: 'C', _copyMediaFromQuizId: 'src',
      questions: [question(1, 'media/a.png'), question(1, '', { _tempFile: unreadable })] }), (e) => e === 'disk gone (os error 5)');
    await assert.rejects(storage.saveQuiz('copy', { name: 'C', questions: [question(1, '', { _tempFile: unreadable })] }),
      { message: 'The picked file cannot be read.' });
    assert.equal(host.fileExists('quizzes/copy'), false);
  });

  await t.test('a source without media folder, and a new picked picture', async (t) => {
    const { host, storage } = await started(t);
    writeStoredPack(host, 'src', { name: 'S', questions: [] });
    await storage.saveQuiz('copy', { name: 'C', _copyMediaFromQuizId: 'src', questions: [question(1, '', { _tempFile: pickedFile('p.png') })] });
    assert.equal(host.fileExists('quizzes/copy/media/p.png'), true);
  });

  await t.test('a source without media folder while the cover needs it', async (t) => {
    const { host, storage } = await started(t);
    writeStoredPack(host, 'src', { name: 'S', questions: [] });
    await assert.rejects(storage.saveQuiz('copy', { name: 'C', coverImage: 'media/cover_a.png', _copyMediaFromQuizId: 'src', questions: [] }),
      { message: 'Cannot copy quiz media: source folder for src is missing.' });
    assert.equal(host.fileExists('quizzes/copy/quiz.json'), false);
  });
});

test('deleting', async (t) => {
  const { host, storage } = await started(t);
  await storage.saveQuiz('a', { name: 'A', questions: [] });
  await storage.saveQuiz('b', { name: 'B', questions: [] });
  await storage.toggleFavorite('a');
  await storage.deleteQuiz('a');
  assert.equal(host.fileExists('quizzes/a'), false);
  assert.equal(host.readText('library.json'), JSON.stringify({ b: host.readJson('library.json').b }));
  const before = host.snapshot();
  await storage.deleteQuiz('never-there');
  assert.deepEqual(host.snapshot(), before);
  assert.deepEqual(Object.keys(await storage.listQuizzes()), ['default', 'music', 'abc', 'b']);
});

test('markOfficialPack', async (t) => {
  const { host, storage } = await started(t);
  await storage.saveQuiz('p', { name: 'P', packVersion: '1.4.0', questions: [] });
  host.resetCalls();
  assert.equal(await storage.markOfficialPack('nope', '2.0.0'), false);
  assert.equal(host.callsOf('fs.writeTextFile').length, 0);

  assert.equal(await storage.markOfficialPack('p', null), true);
  assert.deepEqual([host.readJson('library.json').p.source, host.readJson('library.json').p.packVersion], ['official', '1.4.0']);
  assert.equal(await storage.markOfficialPack('p', '2.0.0'), true);
  const lib = host.readText('library.json');
  assert.equal(lib, JSON.stringify(JSON.parse(lib), null, 2), 'indented');
  assert.deepEqual(Object.keys(JSON.parse(lib).p).slice(-3), ['questionCount', 'roundCount', 'source'], 'keys keep their places');
  const quiz = host.readJson('quizzes/p/quiz.json');
  assert.deepEqual([quiz.source, quiz.packVersion, Object.keys(quiz).at(-1)], ['official', '2.0.0', 'source']);
  assert.equal((await storage.getQuiz('p')).source, 'official');

  await storage.saveQuiz('p', { name: 'P', questions: [] });
  assert.equal(host.readJson('library.json').p.source, 'local', 'saving over an official pack makes it local');
});

test('one write queue: overlapping writers never lose an entry', async (t) => {
  const { host, storage, driver } = await started(t);
  await storage.saveQuiz('existing', { name: 'E', questions: [] });
  // Slow every registry read so that unqueued writers would interleave.
  host.inject('fs.readTextFile', { match: 'library.json', delayMs: 30, times: Infinity });
  const install = driver.runExclusive(async () => {
    const registry = await driver._readRegistry();
    await new Promise((r) => setTimeout(r, 20));
    registry.installed = { id: 'installed', name: 'I', questionCount: 0, roundCount: 1, packVersion: null, source: 'official' };
    await driver._writeAtomic('library.json', JSON.stringify(registry, null, 2));
    return 'installed';
  });
  const results = await Promise.all([
    storage.saveQuiz('one', { name: 'One', questions: [] }),
    install,
    storage.saveQuiz('two', { name: 'Two', questions: [] }),
    storage.markOfficialPack('existing', '5.0.0'),
    storage.deleteQuiz('gone'),
    storage.listQuizzes(),
  ]);
  assert.equal(results[1], 'installed');
  assert.equal(results[3], true);
  const registry = host.readJson('library.json');
  assert.deepEqual(Object.keys(registry), ['existing', 'installed', 'one', 'two']);
  assert.equal(registry.existing.source, 'official');
  assert.equal(driver.queue.pending, 0);

  // A failed task does not stop the queue.
  await assert.rejects(driver.runExclusive(async () => { throw new Error('task failed'); }));
  assert.equal(await driver.runExclusive(async () => 'next'), 'next');
});

test('package operations are handed to the driver', async (t) => {
  const { storage, ctx } = await started(t);
  await assert.rejects(storage.exportNXQuiz('p'), { message: 'Pack packages are not available.' });
  ctx.NativeFsStorageDriver.prototype.exportNXQuiz = async function (id) { return `exported ${id} by ${this.constructor.name}`; };
  assert.equal(await storage.exportNXQuiz('p'), 'exported p by NativeFsStorageDriver');
  delete ctx.NativeFsStorageDriver.prototype.exportNXQuiz;
});

test('a failed removal of the old copy after the new file is in place is only a warning', async (t) => {
  const cases = [
    ['an existing pack', 'p', 'quizzes/p/quiz.json'],
    ['an existing pack', 'p', 'quizzes/p/manifest.json'],
    ['an existing pack', 'p', 'library.json'],
    ['a new id', 'fresh', 'library.json'],
  ];
  for (const [label, id, file] of cases) {
    await t.test(`${label}: ${file}.bak`, async (t) => {
      const { host, storage, ctx } = await started(t);
      await storage.saveQuiz('p', { name: 'Old', questions: [] });
      const rule = host.inject('fs.remove', { match: `${file}.bak`, error: 'busy' });
      await storage.saveQuiz(id, { name: 'New', questions: [question(1)] });
      assert.equal(rule.hits, 1);
      assert.deepEqual(consoleLines(ctx, 'warn'), [`Could not remove ${file}.bak after replacing ${file}: busy`]);
      assert.equal(host.readJson(`quizzes/${id}/quiz.json`).name, 'New');
      assert.equal(host.readJson('library.json')[id].name, 'New', 'the registry entry points at a stored pack');
      assert.equal((await storage.getQuiz(id)).name, 'New');
      await storage.saveQuiz(id, { name: 'Again', questions: [] });
      assert.equal(host.fileExists(`${file}.bak`), false, 'the next replace clears the leftover');
    });
  }
});

test('a failed save of a new id keeps its folder once library.json names it', async (t) => {
  const { host, storage, ctx } = await started(t);
  await storage.saveQuiz('p', { name: 'P', questions: [] });
  // The save's registry read rebuilds the unreadable file (listing the new folder), then its own write fails.
  host.writeText('library.json', '{"p": ');
  host.inject('fs.writeTextFile', { match: 'library.json.tmp', nth: 2, error: 'disk full' });
  await assert.rejects(storage.saveQuiz('fresh', { name: 'Fresh', questions: [question(1)] }), (e) => e === 'disk full');
  assert.ok(consoleLines(ctx, 'log').includes('Recovering library.json from quizzes directory...'));
  assert.deepEqual(Object.keys(host.readJson('library.json')), ['fresh', 'p']);
  assert.equal((await storage.getQuiz('fresh')).name, 'Fresh', 'the listed pack still loads');
});

test('a picked file without a usable name is refused before anything is touched', async (t) => {
  const cases = [
    ['', 'The picked file has no name. Choose a file with a name.'],
    ['.', 'The picked file name "." cannot be used. Choose a file with another name.'],
    ['..', 'The picked file name ".." cannot be used. Choose a file with another name.'],
  ];
  const { host, storage } = await started(t);
  await storage.saveQuiz('p', { name: 'P', questions: [] });
  for (const [name, message] of cases) {
    for (const id of ['p', 'fresh']) {
      const before = host.snapshot();
      const pack = { name: 'Changed', questions: [question(1, '', { _tempFile: pickedFile(name, 'bytes') })] };
      await assert.rejects(storage.saveQuiz(id, pack), { message }, `${id} ${JSON.stringify(name)}`);
      assert.deepEqual(host.snapshot(), before);
    }
  }
});
