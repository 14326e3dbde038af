'use strict';
// Home in the real application: the three built-in cards with their covers loaded from the page
// files, and a stored pack's cover loaded through the local-file scheme.

const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { startApp, makeDataHome, waitFor } = require('./app-driver.js');

const APP_ID = 'com.noggintrix.trivia';
const COVER_PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');

function seedStoredPack(dataHome) {
  const dir = path.join(dataHome, APP_ID, 'quizzes', 'films');
  fs.mkdirSync(path.join(dir, 'media'), { recursive: true });
  fs.writeFileSync(path.join(dir, 'media', 'cover.png'), COVER_PNG);
  const quiz = { packVersion: '1.0.0', name: 'Film Night', description: '', author: '', category: 'Films', difficulty: 'Easy',
    audience: 'All Ages', tags: [], coverImage: 'media/cover.png', theme: 'disco', questionCount: 1, roundCount: 1,
    questions: [{ round: 1, type: 'text', category: 'c', question: 'q', answer: 'a', media: '', options: {} }] };
  fs.writeFileSync(path.join(dir, 'quiz.json'), JSON.stringify(quiz, null, 2));
  const { questions, ...entry } = quiz;
  fs.writeFileSync(path.join(dataHome, APP_ID, 'library.json'), JSON.stringify({ films: { id: 'films', ...entry, source: 'local' } }));
}

test('Home shows the built-in cards and a stored pack with their covers loaded', async () => {
  const dataHome = makeDataHome();
  seedStoredPack(dataHome);
  const app = await startApp({ dataHome });
  try {
    await app.waitForPage("typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home'"
      + " && document.querySelectorAll('#featuredGridArea .poster-card').length === 4");
    await app.waitForPage("[...document.querySelectorAll('#featuredGridArea .poster-cover-container > img')]"
      + '.every((img) => img.complete && img.naturalWidth > 0)');
    const cards = await app.eval(`
      return [...document.querySelectorAll('#featuredGridArea .poster-card')].map((card) => {
        const img = card.querySelector('.poster-cover-container > img');
        return { id: card.dataset.id, src: img.getAttribute('src'), width: img.naturalWidth };
      });`);
    assert.deepEqual(cards.map((c) => c.id), ['default', 'music', 'abc', 'films']);
    for (const card of cards.slice(0, 3)) assert.match(card.src, /^assets\/packs\/media\//, card.id);
    assert.match(cards[3].src, /^nxfile:\/\/localhost\//);
    assert.equal(cards[3].width, 1);
    assert.equal(await app.eval("return document.body.dataset.theme;"), 'noggintrix-classic');
  } finally {
    await app.close();
    fs.rmSync(dataHome, { recursive: true, force: true });
  }
});

// The content column is scrolled by the page's own thread (it has no layers of its own): the
// wheel over it must still move it, down and back.
test('the mouse wheel scrolls Home\'s content column', async () => {
  const dataHome = makeDataHome();
  const app = await startApp({ dataHome });
  try {
    await app.waitForPage("typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home'"
      + " && document.querySelectorAll('#featuredGridArea .poster-card').length === 3");
    const column = "document.getElementById('mainContent')";
    assert.ok(await app.eval(`return ${column}.scrollHeight > ${column}.clientHeight;`), 'Home is taller than its column');
    // No window manager: the window sits at 0,0; the point is over the hero, inside the column.
    const wheel = (button) => execFileSync('xdotool', ['mousemove', '600', '300', 'click', '--repeat', '3', button]);
    await waitFor('the column scrolled down', async () => {
      wheel('5');
      return app.eval(`return ${column}.scrollTop > 0;`);
    });
    await waitFor('the column back at the top', async () => {
      wheel('4');
      return app.eval(`return ${column}.scrollTop === 0;`);
    });
  } finally {
    await app.close();
    fs.rmSync(dataHome, { recursive: true, force: true });
  }
});
