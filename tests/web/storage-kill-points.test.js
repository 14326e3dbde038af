'use strict';
// Every road that writes a pack folder, killed before each of its file changes in turn, then
// started again over the same folder: no pack on disk goes missing from the list, and no pack
// the list shows is half written.

const test = require('node:test');
const assert = require('node:assert/strict');
const { FakeHost } = require('./fake-host');
const { consoleLines } = require('./load-page-scripts');
const { makePackageStorage, entryMap, quizOf, manifestOf } = require('./package-fixture');
const { pickedFile, question, plain } = require('./storage-fixture');

const CHANGES = new Set(['fs.writeTextFile', 'fs.writeFile', 'fs.mkdir', 'fs.rename', 'fs.remove']);
const never = () => new Promise(() => {});

/**
 * Stops the host for good just before its nth file change, as a killed process would: that
 * change and every later call never answer. `settled()` waits for calls already under way.
 */
function killBefore(host, n) {
  const perform = host.perform.bind(host);
  const inFlight = [];
  let changes = 0;
  let dead = false;
  let onKill;
  const killed = new Promise((resolve) => { onKill = resolve; });
  host.perform = (op, args, run) => {
    if (dead) return never();
    if (CHANGES.has(op) && ++changes === n) {
      dead = true;
      onKill('killed');
      return never();
    }
    const answer = perform(op, args, run);
    inFlight.push(answer.catch(() => {}));
    return answer;
  };
  return { killed, changes: () => changes, settled: () => Promise.all(inFlight) };
}

const pack = (name, extra = {}) => ({ name, questions: [question(1, 'media/a.png'), question(2)], ...extra });
const picked = (name) => ({
  name,
  _tempCoverFile: pickedFile('cover.png', `${name} cover`),
  questions: [question(1, '', { _tempFile: pickedFile('clip.mp3', `${name} clip`) }), question(2)],
});
const savedWithMedia = (storage, id, name) => storage.saveQuiz(id, picked(name));

// keep: stored ids that must stay listed and whole; oneOf: at least one of them must; done: listed once the road answered.
const ROADS = [
  {
    name: 'package install under a new id',
    prepare: (s) => savedWithMedia(s.storage, 'keep', 'Keep'),
    run: (s) => s.storage.saveNXQuizFromFiles(null, entryMap(), null),
    keep: ['keep'],
    done: ['trivia-night'],
  },
  {
    name: 'package install replacing a stored pack',
    prepare: (s) => s.storage.saveNXQuizFromFiles(null, entryMap({ quiz: quizOf({ name: 'Old' }) }), null),
    run: (s) => s.storage.saveNXQuizFromFiles('trivia-night', entryMap({ quiz: quizOf({ name: 'New' }), manifest: manifestOf({ name: 'New' }) }), 'New'),
    keep: ['trivia-night'],
    done: ['trivia-night'],
  },
  {
    name: 'CSV import',
    prepare: (s) => savedWithMedia(s.storage, 'keep', 'Keep'),
    run: (s) => s.storage.saveQuiz('custom-1700000000000', { name: 'Imported', questions: [question(1), question(2)], theme: 'noggintrix-classic' }),
    keep: ['keep'],
    done: ['custom-1700000000000'],
  },
  {
    name: 'studio save of a new pack with picked files',
    prepare: (s) => savedWithMedia(s.storage, 'keep', 'Keep'),
    run: (s) => savedWithMedia(s.storage, 'fresh', 'Fresh'),
    keep: ['keep'],
    done: ['fresh'],
  },
  {
    name: 'studio save of a stored pack with new picks',
    prepare: (s) => savedWithMedia(s.storage, 'mine', 'Before'),
    run: (s) => savedWithMedia(s.storage, 'mine', 'After'),
    keep: ['mine'],
    done: ['mine'],
  },
  {
    name: 'studio move to a new pack id',
    prepare: (s) => savedWithMedia(s.storage, 'old', 'Moving'),
    run: async (s) => {
      const stored = await s.storage.getQuiz('old');
      await s.storage.saveQuiz('new', pack('Moving', { coverImage: stored.coverImage, questions: stored.questions, _copyMediaFromQuizId: 'old' }));
      await s.storage.deleteQuiz('old');
    },
    keep: [],
    oneOf: ['old', 'new'],
    done: ['new'],
  },
  {
    name: 'studio copy of a stored pack',
    prepare: (s) => savedWithMedia(s.storage, 'src', 'Source'),
    run: async (s) => {
      const stored = await s.storage.getQuiz('src');
      await s.storage.saveQuiz('copy', pack('Copy', { coverImage: stored.coverImage, questions: stored.questions, _copyMediaFromQuizId: 'src' }));
    },
    keep: ['src'],
    done: ['copy'],
  },
];

async function started(host) {
  const s = makePackageStorage({ host });
  await s.storage.init();
  return s;
}

/** Ids of stored packs that load with their questions and every media file they name. */
async function wholePacks(storage, host, ids) {
  const whole = [];
  for (const id of ids) {
    const loaded = await storage.getQuiz(id);
    if (!loaded || !Array.isArray(loaded.questions)) continue;
    const refs = [loaded.coverImage, ...loaded.questions.map((q) => q.media)].filter((ref) => ref);
    if (refs.every((ref) => host.fileExists(`quizzes/${id}/${ref}`))) whole.push(id);
  }
  return whole;
}

/** Pack folders holding a quiz.json with a list of questions. */
function packFolders(host) {
  if (!host.fileExists('quizzes')) return [];
  return require('node:fs').readdirSync(host.abs('quizzes')).filter((name) => {
    try {
      return Array.isArray(host.readJson(`quizzes/${name}/quiz.json`).questions);
    } catch (_) {
      return false;
    }
  });
}

/** Runs the road killed before its nth file change (never, when n is 0); answers the fresh start after it. */
async function runKilled(t, road, n) {
  const host = new FakeHost();
  t.after(() => host.cleanup());
  const first = await started(host);
  await road.prepare(first);
  const kill = killBefore(host, n === 0 ? Infinity : n);
  const outcome = await Promise.race([road.run(first).then(() => 'done'), kill.killed]);
  await kill.settled();
  const again = new FakeHost({ dataDir: host.dataDir });
  return { outcome, changes: kill.changes(), host: again, fresh: await started(again) };
}

test('a road killed before any of its file changes loses no pack and lists none half written', async (t) => {
  for (const road of ROADS) {
    await t.test(road.name, async (t) => {
      const { changes: total } = await runKilled(t, road, 0);
      assert.ok(total > 2, 'the road changes files');
      for (let n = 1; n <= total + 1; n++) {
        const { outcome, host, fresh } = await runKilled(t, road, n);
        const at = `killed before change ${n} of ${total} (${outcome})`;
        const listed = Object.keys(plain(await fresh.storage.listQuizzes())).filter((id) => !['default', 'music', 'abc'].includes(id));
        const whole = await wholePacks(fresh.storage, host, listed);
        for (const id of packFolders(host)) assert.ok(listed.includes(id), `${at}: quizzes/${id} is on disk but not listed`);
        // A pack being deleted by the move may be listed while its folder is gone; any other listed pack loads whole.
        for (const id of listed) if (!(road.oneOf && road.oneOf.includes(id))) assert.ok(whole.includes(id), `${at}: ${id} is listed but not whole`);
        for (const id of road.keep) assert.ok(whole.includes(id), `${at}: ${id} was lost`);
        if (road.oneOf) assert.ok(road.oneOf.some((id) => whole.includes(id)), `${at}: neither ${road.oneOf.join(' nor ')} is whole`);
        if (outcome === 'done') for (const id of road.done) assert.ok(whole.includes(id), `${at}: ${id} is missing after the road answered`);
        assert.equal(n <= total, outcome === 'killed', at);
      }
    });
  }
});

test('a pack folder the registry lacks is listed at start with its own details; nothing else changes', async (t) => {
  const host = new FakeHost();
  t.after(() => host.cleanup());
  const s = await started(host);
  await s.storage.saveQuiz('listed', pack('Listed', { questions: [question(1)] }));
  const before = host.readText('library.json');
  host.writeText('quizzes/orphan/quiz.json', JSON.stringify({ name: 'Orphan', source: 'official', packVersion: '3.0.0', questions: [question(1), question(2)] }));
  host.writeText('quizzes/no-questions/quiz.json', JSON.stringify({ name: 'Not a pack' }));
  host.writeText('quizzes/cut-short/quiz.json', '{"name":"Half","questions":[');
  host.writeText('quizzes/empty/media/a.png', 'a');
  host.writeText('quizzes/default/quiz.json', JSON.stringify({ name: 'Named like a built-in', questions: [question(1)] }));

  const again = new FakeHost({ dataDir: host.dataDir });
  const fresh = await started(again);
  const registry = again.readJson('library.json');
  assert.deepEqual(Object.keys(registry), ['listed', 'default-renamed', 'orphan'], 'added at the end, in folder order');
  assert.deepEqual([registry.orphan.name, registry.orphan.source, registry.orphan.packVersion, registry.orphan.questionCount], ['Orphan', 'official', '3.0.0', 2]);
  assert.equal(registry['default-renamed'].name, 'Named like a built-in');
  assert.equal((await fresh.storage.getQuiz('orphan')).name, 'Orphan');
  assert.ok(consoleLines(fresh.ctx, 'warn').includes('Listed quizzes/orphan again: a save or install of it was interrupted before its registry entry was written.'));
  // Folders that are no whole pack stay on disk, untouched and unlisted.
  for (const file of ['quizzes/no-questions/quiz.json', 'quizzes/cut-short/quiz.json', 'quizzes/empty/media/a.png']) assert.ok(again.fileExists(file), file);

  // A start with nothing unlisted writes nothing.
  const text = again.readText('library.json');
  const third = new FakeHost({ dataDir: host.dataDir });
  await started(third);
  assert.equal(third.readText('library.json'), text);
  assert.equal(third.callsOf('fs.rename').length, 0);
  assert.notEqual(before, text);
});
