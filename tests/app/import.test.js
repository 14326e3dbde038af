// Files given at start-up are imported by the real page in the real app: a package by its path
// and a CSV file by its file URL, each stored in quizzes/<id>, listed and active on the setup
// screen, and still active after a restart.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { startApp, makeDataHome } = require('./app-driver.js');
const { buildZip } = require('../web/package-fixture.js');

const APP_ID = 'com.noggintrix.trivia';
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');

function writePackage(file, { id = 'pub-quiz-night', extraMedia = [] } = {}) {
  const manifest = { formatVersion: 1, id, packVersion: '1.2.0', name: 'Pub-Quiz Night', type: 'nxquiz' };
  const quiz = {
    name: 'Pub-Quiz Night',
    coverImage: 'media/cover.png',
    questions: [
      { round: 1, type: 'text', question: 'Q1', answer: 'A1', media: '' },
      { round: 2, type: 'image', question: 'Q2', answer: 'A2', media: 'media/cover.png' },
    ],
  };
  fs.writeFileSync(file, buildZip([
    { name: 'manifest.json', data: JSON.stringify(manifest) },
    { name: 'quiz.json', data: JSON.stringify(quiz) },
    { name: 'media/cover.png', data: PNG },
    ...extraMedia.map((name) => ({ name, data: PNG })),
  ]));
}

/** Closes the window the way a user does, so the key-value store is written before the process ends. */
async function endGracefully(app) {
  await app.command('DELETE', '/window').catch(() => {});
  await Promise.race([app.exited, new Promise((r) => setTimeout(r, 60000))]);
  await app.close();
}

/** Waits until the page has made `name` active, then answers what the setup screen shows. */
async function setupScreenOf(app, name) {
  await app.waitForPage(`typeof currentQuizName !== 'undefined' && currentQuizName === ${JSON.stringify(name)}`
    + " && typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home'", 60000);
  return app.eval(`
    await AppRouter.navigateAndWait('setup');
    return { screen: AppRouter.activeScreen, title: el.setupQuizTitle.textContent,
             stored: localStorage.getItem('ruzidiVozez.activePackId'),
             source: el.setupSourceLine.textContent };`);
}

test('a package path given at start-up is stored, listed and active, also after a restart', async () => {
  const dataHome = makeDataHome();
  const outside = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-start-pack-'));
  const file = path.join(outside, 'pub night.nxquiz');
  writePackage(file);
  const packDir = path.join(dataHome, APP_ID, 'quizzes', 'pub-quiz-night');
  let app = await startApp({ args: [file], dataHome });
  try {
    assert.deepEqual(await setupScreenOf(app, 'Pub-Quiz Night'), {
      screen: 'setup', title: 'Pub-Quiz Night', stored: 'pub-quiz-night',
      source: 'Pub-Quiz Night loaded — 2 questions across 2 rounds',
    });
    assert.deepEqual(fs.readdirSync(packDir).sort(), ['manifest.json', 'media', 'quiz.json']);
    assert.ok(fs.readFileSync(path.join(packDir, 'media', 'cover.png')).equals(PNG));
    assert.equal(JSON.parse(fs.readFileSync(path.join(packDir, 'manifest.json'), 'utf8')).id, 'pub-quiz-night');
    const registry = JSON.parse(fs.readFileSync(path.join(dataHome, APP_ID, 'library.json'), 'utf8'));
    assert.deepEqual(Object.keys(registry), ['pub-quiz-night']);
    assert.equal(registry['pub-quiz-night'].source, 'local');
    assert.equal(registry['pub-quiz-night'].packVersion, '1.2.0');
    // Nothing is left of the staging folder.
    assert.deepEqual(fs.readdirSync(path.join(dataHome, APP_ID)).filter((name) => name.startsWith('tmp_import_')), []);
  } finally {
    await endGracefully(app);
  }

  app = await startApp({ dataHome });
  try {
    const again = await setupScreenOf(app, 'Pub-Quiz Night');
    assert.equal(again.stored, 'pub-quiz-night');
  } finally {
    await app.close();
    fs.rmSync(dataHome, { recursive: true, force: true });
  }
});

test('a CSV file given as a file URL is read from its local path and becomes the active pack', async () => {
  const dataHome = makeDataHome();
  const outside = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-start-csv-'));
  const file = path.join(outside, 'Quiz-Night #1.csv');
  fs.writeFileSync(file, 'round,type,question,answer,media\n1,text,Capital of France?,Paris,\n1,mc,Pick,b,\n');
  const url = pathToFileURL(file).href; // spaces and "#" percent-encoded
  const app = await startApp({ args: [url], dataHome });
  try {
    const shown = await setupScreenOf(app, 'Quiz Night #1');
    assert.match(shown.stored, /^custom-\d+$/);
    assert.equal(shown.title, 'Quiz Night #1');
    const quiz = JSON.parse(fs.readFileSync(path.join(dataHome, APP_ID, 'quizzes', shown.stored, 'quiz.json'), 'utf8'));
    assert.equal(quiz.name, 'Quiz Night #1');
    assert.equal(quiz.theme, 'noggintrix-classic');
    assert.deepEqual(quiz.questions.map((q) => [q.question, q.answer]), [['Capital of France?', 'Paris'], ['Pick', 'B']]);
    assert.deepEqual(await app.eval("return await nxHost.invoke('get_opened_urls');"), []);
  } finally {
    await app.close();
    fs.rmSync(dataHome, { recursive: true, force: true });
  }
});

test('an import killed while it writes leaves nothing listed, and the same file imports whole at the next start', async () => {
  const dataHome = makeDataHome();
  const appData = path.join(dataHome, APP_ID);
  // Inside the data folder, where the page may read it without its being picked or passed.
  fs.mkdirSync(path.join(appData, 'pack-downloads'), { recursive: true });
  const file = path.join(appData, 'pack-downloads', 'killed.nxquiz');
  writePackage(file, { id: 'killed-pack', extraMedia: ['media/a.png', 'media/b.png', 'media/c.png'] });
  const staging = path.join(appData, 'tmp_import_killed-pack');
  let app = await startApp({ dataHome });
  try {
    await app.eval(`
      await whenStorageReady();
      // The first file of the staging folder is written, every later write never ends.
      const api = quizStorage.driver.api;
      const write = api.writeFile.bind(api);
      let writes = 0;
      api.writeFile = (...args) => (++writes === 1 ? write(...args) : new Promise(() => {}));
      importAndSelectPack(arguments[0]);
      return true;`, file);
    const deadline = Date.now() + 20000;
    const media = path.join(staging, 'media');
    while (!(fs.existsSync(media) && fs.readdirSync(media).length > 0)) {
      if (Date.now() > deadline) throw new Error('the import never wrote into its staging folder');
      await new Promise((r) => setTimeout(r, 20));
    }
  } finally {
    await app.close();
  }
  assert.equal(fs.existsSync(path.join(appData, 'quizzes', 'killed-pack')), false);

  app = await startApp({ args: [file], dataHome });
  try {
    const shown = await setupScreenOf(app, 'Pub-Quiz Night');
    assert.equal(shown.stored, 'killed-pack');
    const media = fs.readdirSync(path.join(appData, 'quizzes', 'killed-pack', 'media')).sort();
    assert.deepEqual(media, ['a.png', 'b.png', 'c.png', 'cover.png']);
    assert.equal(fs.existsSync(staging), false);
    const registry = JSON.parse(fs.readFileSync(path.join(appData, 'library.json'), 'utf8'));
    assert.deepEqual(Object.keys(registry), ['killed-pack']);
  } finally {
    await app.close();
    fs.rmSync(dataHome, { recursive: true, force: true });
  }
});
