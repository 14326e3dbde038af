'use strict';
// The pack card's pure rules, in a vm context over the real storage scripts: the count label and
// the cover picture rule, hostile references included.

const test = require('node:test');
const assert = require('node:assert/strict');
const { FakeHost } = require('./fake-host');
const { loadPageScripts } = require('./load-page-scripts');
const { STORAGE_SCRIPTS, MIGRATED } = require('./storage-fixture');

function loadHome({ dataFolderKnown = true } = {}) {
  const host = new FakeHost();
  const ctx = loadPageScripts([...STORAGE_SCRIPTS, 'assets/js/shell/home.js'], { host, localStorage: MIGRATED });
  if (dataFolderKnown) ctx.quizStorage.driver.api.appDataPath = host.dataDir;
  return { host, ctx };
}

test('count label', async (t) => {
  const { host, ctx } = loadHome();
  t.after(() => host.cleanup());
  const q = (round) => ({ round });
  const cases = [
    [{ questionCount: 50, roundCount: 5 }, '50 Questions (5 Rounds)'],
    [{ questionCount: 1, roundCount: 1 }, '1 Question (1 Round)'],
    [{ questionCount: 0, roundCount: 0 }, '0 Questions'],
    [{ questionCount: 12 }, '12 Questions'],
    [{ questionCount: 12, roundCount: null }, '12 Questions'],
    [{}, 'N/A Questions'],
    [{ questionCount: null, roundCount: 3 }, 'N/A Questions'],
    // A question list wins over the stored counts; 0 and non-numbers are round 1.
    [{ questionCount: 99, roundCount: 9, questions: [q(1), q(2), q(2)] }, '3 Questions (2 Rounds)'],
    [{ questions: [q(0), q('x'), q(1)] }, '3 Questions (1 Round)'],
    [{ questions: [q('3')] }, '1 Question (1 Round)'],
    [{ questions: [] }, '0 Questions (1 Round)'],
  ];
  for (const [quiz, expected] of cases) {
    assert.equal(ctx.posterCountLabel(quiz), expected, JSON.stringify(quiz));
  }
});

test('cover picture: stored covers, built-in paths, data pictures and keyword art', async (t) => {
  const { host, ctx } = loadHome();
  t.after(() => host.cleanup());
  const fileUrl = (id, rel) => `nxfile://localhost/${encodeURIComponent(`${host.dataDir}/quizzes/${id}/${rel}`)}`;
  const own = fileUrl('my-pack', 'media/cover.png');
  const cases = [
    ['stored media cover', { id: 'my-pack', coverImage: 'media/cover.png' }, own],
    ['resolved by the storage', { id: 'my-pack', coverImage: 'media/cover.png', resolvedCoverImage: own }, own],
    ['built-in page file', { id: 'default', coverImage: 'assets/packs/media/x/cover.png' }, 'assets/packs/media/x/cover.png'],
    ['inline picture', { id: 'p', coverImage: 'data:image/png;base64,AAAA' }, 'data:image/png;base64,AAAA'],
    ['inline picture, upper case', { id: 'p', coverImage: 'DATA:image/png;base64,AA' }, 'DATA:image/png;base64,AA'],
    ['music before pub trivia', { id: 'x', name: 'Music Trivia' }, 'assets/cover_music_rewind.png'],
    ['population id reads as pop', { id: 'population-facts', name: 'Facts' }, 'assets/cover_pop_culture.png'],
    ['pop culture by name', { id: 'x', name: 'Big POP Culture night' }, 'assets/cover_pop_culture.png'],
    ['science by name', { id: 'x', name: 'Nature walk' }, 'assets/cover_science_nature.png'],
    ['general by id', { id: 'general-1', name: 'Q' }, 'assets/cover_pub_trivia.png'],
    ['nothing matches', { id: 'x', name: 'Capitals' }, null],
  ];
  for (const [label, quiz, expected] of cases) assert.equal(ctx.getCoverArtUrl(quiz), expected, label);
});

test('cover picture: hostile references fall back to the keyword art', async (t) => {
  const { host, ctx } = loadHome();
  t.after(() => host.cleanup());
  const music = 'assets/cover_music_rewind.png';
  const hostile = [
    'https://evil.example/track.png',
    '//evil.example/x.png',
    'http://127.0.0.1:8080/ping',
    'file:///etc/passwd',
    'javascript:alert(1)',
    'blob:http://x/1',
    'media/../../library.json',
    'media/..\\..\\secret.png',
    'media\\cover.png',
    'assets/../../etc/passwd',
    'data:text/html,<script>alert(1)</script>',
    '/etc/passwd',
    // A file URL that is not the storage's own for this pack's cover.
    `nxfile://localhost/${encodeURIComponent('/etc/passwd')}`,
  ];
  for (const ref of hostile) {
    assert.equal(ctx.getCoverArtUrl({ id: 'music-night', name: 'Music Night', coverImage: ref }), music, `cover ${ref}`);
    assert.equal(ctx.getCoverArtUrl({ id: 'music-night', name: 'Music Night', coverImage: 'media/c.png', resolvedCoverImage: ref }),
      music, `resolved ${ref}`);
  }
  // A pack id that is no single folder name never becomes a file path.
  for (const id of ['../music', 'a/b', '..', 'x.']) {
    assert.equal(ctx.getCoverArtUrl({ id, name: 'Music', coverImage: 'media/c.png' }), music, `id ${id}`);
  }
});

test('cover picture before the data folder is known stays the relative text', async (t) => {
  const { host, ctx } = loadHome({ dataFolderKnown: false });
  t.after(() => host.cleanup());
  assert.equal(ctx.getCoverArtUrl({ id: 'p', coverImage: 'media/cover.png' }), 'media/cover.png');
});
