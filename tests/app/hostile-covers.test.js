'use strict';
// Covers of stored packs that point outside their pack in the ways a hostile package or an edited
// library.json can (links in media/ to another pack's picture, to a folder, to a file outside the
// data folder; climbs, absolute paths, file and local-file URLs, other schemes, a NUL byte,
// backslashes, markup): the real app shows none of those pictures, while a pack's own cover
// loads and the storage still lists and loads every pack.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startApp, makeDataHome } = require('./app-driver.js');

const APP_ID = 'com.noggintrix.trivia';
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');

function seed(dataHome, outside) {
  const root = path.join(dataHome, APP_ID);
  const secret = path.join(root, 'quizzes/victim/media/secret.png');
  fs.writeFileSync(path.join(outside, 'pic.png'), PNG);
  const fileUrl = (file) => `nxfile://localhost/${encodeURIComponent(file)}`;
  // id -> [cover, links to make in its media folder]
  const packs = {
    own: ['media/cover.png', {}],
    victim: ['', {}],
    'link-pack': ['media/cover.png', { 'cover.png': '../../victim/media/secret.png' }],
    'link-folder': ['media/other/secret.png', { other: path.join(root, 'quizzes/victim/media') }],
    'link-outside': ['media/cover.png', { 'cover.png': path.join(outside, 'pic.png') }],
    'link-outside-folder': ['media/out/pic.png', { out: outside }],
    'local-file-url': [fileUrl(secret), {}],
    'local-file-url-outside': [fileUrl(path.join(outside, 'pic.png')), {}],
    'file-url': [`file://${path.join(outside, 'pic.png')}`, {}],
    climb: ['media/../../victim/media/secret.png', {}],
    'climb-bare': ['../victim/media/secret.png', {}],
    absolute: [secret, {}],
    passwd: ['/etc/passwd', {}],
    backslashes: ['media\\..\\..\\victim\\media\\secret.png', {}],
    nul: ['media/secret\u0000.png', {}],
    script: ['javascript:window.__pwned=1', {}],
    page: ['data:text/html,<script>window.__pwned=1</script>', {}],
    markup: ['"><img src=x onerror="window.__pwned=1">', {}],
  };
  const registry = {};
  for (const [id, [cover, links]] of Object.entries(packs)) {
    const media = path.join(root, 'quizzes', id, 'media');
    fs.mkdirSync(media, { recursive: true });
    for (const [name, target] of Object.entries(links)) fs.symlinkSync(target, path.join(media, name));
    const quiz = { name: `Hostile ${id}`, description: '', category: 'Films', difficulty: 'Easy', coverImage: cover,
      questionCount: 1, roundCount: 1, questions: [{ round: 1, type: 'image', question: 'q', answer: 'a', media: cover }] };
    fs.writeFileSync(path.join(root, 'quizzes', id, 'quiz.json'), JSON.stringify(quiz));
    const { questions, ...entry } = quiz;
    registry[id] = { id, ...entry, source: 'local' };
  }
  fs.writeFileSync(path.join(root, 'quizzes/own/media/cover.png'), PNG);
  fs.writeFileSync(secret, PNG);
  fs.writeFileSync(path.join(root, 'library.json'), JSON.stringify(registry));
  return { root, ids: Object.keys(packs) };
}

test('hostile covers are never shown from outside their pack; every pack still lists and loads', async () => {
  const dataHome = makeDataHome();
  const outside = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-outside-'));
  const { root, ids } = seed(dataHome, outside);
  const app = await startApp({ dataHome });
  try {
    await app.waitForPage("typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home'"
      + ` && document.querySelectorAll('#libraryGridArea .poster-card').length === ${ids.length + 3}`
      + " && [...document.querySelectorAll('#libraryGridArea img.poster-cover-img')].every((img) => img.complete)", 60000);
    const cards = await app.eval(`
      return [...document.querySelectorAll('#libraryGridArea .poster-card')].map((card) => {
        const img = card.querySelector('img.poster-cover-img');
        return { id: card.dataset.id, src: img ? img.getAttribute('src') : null, width: img ? img.naturalWidth : 0 };
      });`);
    const stored = cards.filter((card) => ids.includes(card.id));
    assert.deepEqual(stored.map((card) => card.id), ids);
    const ownUrl = (id) => `nxfile://localhost/${encodeURIComponent(path.join(root, 'quizzes', id))}`;
    for (const card of stored) {
      if (card.id === 'own') {
        assert.equal(card.width, 1, 'a pack\'s own cover loads');
        continue;
      }
      assert.equal(card.width, 0, `${card.id} shows no picture`);
      if (card.src !== null) assert.ok(card.src.startsWith(ownUrl(card.id)), `${card.id} asks only its own pack: ${card.src}`);
    }

    // The same addresses asked for directly: the link to another pack is refused, its target is not.
    const direct = await app.eval(`
      const load = (file) => new Promise((resolve) => {
        const img = new Image();
        img.onload = () => resolve('loaded');
        img.onerror = () => resolve('refused');
        img.src = nxHost.convertFileSrc(file);
      });
      return [await load(arguments[0] + '/quizzes/link-pack/media/cover.png'), await load(arguments[0] + '/quizzes/victim/media/secret.png')];`,
    root);
    assert.deepEqual(direct, ['refused', 'loaded']);

    const reads = await app.eval(`
      const listed = Object.keys(await quizStorage.listQuizzes());
      const loaded = [];
      for (const id of arguments[0]) loaded.push((await quizStorage.getQuiz(id)).name);
      await AppRouter.navigateAndWait('setup');
      await loadQuizPackById('link-pack');
      const cover = el.setupCoverImage;
      while (cover && cover.getAttribute('src') && !cover.complete) await new Promise((r) => setTimeout(r, 50));
      return { listed, loaded, setupCover: cover && cover.getAttribute('src') ? cover.naturalWidth : 0, pwned: window.__pwned === 1 };`,
    ids);
    assert.deepEqual(reads.listed.slice(3), ids);
    assert.deepEqual(reads.loaded, ids.map((id) => `Hostile ${id}`));
    assert.equal(reads.setupCover, 0);
    assert.equal(reads.pwned, false);
  } finally {
    await app.close();
    fs.rmSync(dataHome, { recursive: true, force: true });
    fs.rmSync(outside, { recursive: true, force: true });
  }
});
