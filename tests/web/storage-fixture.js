'use strict';
// Shared set-up of the storage tests: the storage scripts in page order inside a vm context over
// a fake host, built-in packs of the real shape (or the page's own when asked), and small pack
// builders.

const { FakeHost } = require('./fake-host');
const { loadPageScripts } = require('./load-page-scripts');

const STORAGE_SCRIPTS = [
  'assets/packs.js',
  { file: 'assets/packs/official-packs.generated.js', optional: true },
  'assets/js/shell/failure-text.js',
  'assets/js/storage/storage-files.js',
  'assets/js/storage/storage-save.js',
  'assets/js/storage/storage-migration.js',
  'assets/storage.js',
  'assets/js/storage/pack-release.js',
];

const MIGRATED = { 'ruzidiVozez.nativeMigrated': 'v1' };

/** Built-in bodies with 5 rounds of 10 questions, so tests do not depend on the generated content. */
const FIXTURE_BODIES = `
  for (const [id, theme] of [['default', 'noggintrix-classic'], ['music', 'noggintrix-classic'], ['abc', 'neon-stage']]) {
    const questions = [];
    for (let r = 1; r <= 5; r++) for (let q = 1; q <= 10; q++) {
      questions.push({ round: r, type: 'text', category: 'General', question: id + ' ' + r + '.' + q, answer: 'x', media: '',
        options: { A: '', B: '', C: '', D: '' } });
    }
    BUNDLED_PACKS[id] = { name: 'Built-in ' + id, description: 'about ' + id, author: 'Noggintrix', category: 'Mixed',
      difficulty: 'Medium', audience: 'All Ages', tags: ['a', 'b', 'c', 'd', 'e'], coverImage: 'assets/packs/media/x/cover-x.png',
      theme, questions };
  }
`;

/**
 * A storage over a new temp folder (or the given host). By default the migration flag is set
 * (node has no IndexedDB) and the built-in bodies are the fixture's.
 */
function makeStorage({ host = new FakeHost(), localStorage = MIGRATED, realBundled = false, globals } = {}) {
  const scripts = realBundled ? STORAGE_SCRIPTS
    : [STORAGE_SCRIPTS[0], { code: FIXTURE_BODIES, name: 'bundled-fixture.js' }, ...STORAGE_SCRIPTS.slice(2)];
  const ctx = loadPageScripts(scripts, { host, localStorage, globals });
  return { host, ctx, storage: ctx.quizStorage, driver: ctx.quizStorage.driver };
}

/** A picked file as the Studio hands it over (name + arrayBuffer). */
function pickedFile(name, text = name) {
  const bytes = new TextEncoder().encode(text);
  return { name, arrayBuffer: async () => bytes.buffer };
}

function question(round, media = '', extra = {}) {
  return { round, type: media ? 'image' : 'text', category: 'General Knowledge', question: `Q${round}`, answer: 'A', media,
    options: { A: '', B: '', C: '', D: '' }, ...extra };
}

/** Writes a stored pack directly (quiz.json + media files), bypassing the storage. */
function writeStoredPack(host, id, quiz, mediaFiles = {}) {
  host.writeText(`quizzes/${id}/quiz.json`, JSON.stringify(quiz, null, 2));
  for (const [name, text] of Object.entries(mediaFiles)) host.writeText(`quizzes/${id}/media/${name}`, text);
}

/**
 * A copy of a listing or registry in this realm, for deepEqual. Those keep their order in a
 * proxy, which structured cloning refuses; ids that look like numbers lose their place here.
 */
function plain(value) {
  return JSON.parse(JSON.stringify(value));
}

/** Holds the host calls of `op` that `match` picks until `release()`; `reached` settles at the first. */
function holdCalls(host, op, match) {
  let reach;
  let release;
  const reached = new Promise((resolve) => { reach = resolve; });
  const until = new Promise((resolve) => { release = resolve; });
  host.inject(op, { times: Infinity, until, match: (...args) => match(...args) && (reach(), true) });
  return { reached, release };
}

module.exports = { STORAGE_SCRIPTS, MIGRATED, makeStorage, pickedFile, question, writeStoredPack, plain, holdCalls };
