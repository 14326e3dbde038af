'use strict';
// The studio's pure rules in a vm context: the folder-name form, the picked-file test with its
// limits, the media path normalisation, the failure text, and the mapping of a CSV file's
// questions into editor rows.

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPageScripts, hostValue } = require('./load-page-scripts');

function loadStudio() {
  return loadPageScripts([
    'assets/js/shell/failure-text.js',
    'assets/js/studio/csv-questions.js',
    'assets/js/studio/studio-media-rules.js',
    'assets/js/studio/studio-editor.js',
    'assets/js/studio/studio-csv.js',
  ]);
}

const MIB = 1024 * 1024;

test('slugify', () => {
  const ctx = loadStudio();
  const cases = [
    ['Pub Quiz 2024!', 'pub-quiz-2024'],
    ['  Kids   Fun\tQuiz  ', 'kids-fun-quiz'],
    ['Café & Crème', 'caf-crme'],
    ['a - b', 'a-b'],
    ['--lead and trail--', '-lead-and-trail-'],
    ['under_score', 'under_score'],
    ['../../etc/passwd', 'etcpasswd'],
    ['<script>', 'script'],
    ['!!!', ''],
    ['', ''],
  ];
  for (const [input, expected] of cases) assert.equal(ctx.slugify(input), expected, JSON.stringify(input));
});

test('picked-file test: extensions first, then the size limits', () => {
  const ctx = loadStudio();
  const file = (name, size) => ({ name, size });
  const ok = { valid: true };
  const imageFormat = (ext) => ({ valid: false, error: `Unsupported image format '${ext}'. Allowed formats: JPG, PNG, WEBP, GIF.` });
  const audioFormat = (ext) => ({ valid: false, error: `Unsupported audio format '${ext}'. Allowed formats: MP3, WAV.` });
  const cases = [
    [file('cover.JPG', 10), 'image', ok],
    [file('cover.gif', 10), 'image', ok],
    [file('a.b.webp', 10), 'image', ok],
    [file('cover', 10), 'image', imageFormat('unknown')],
    [file('cover.', 10), 'image', imageFormat('.')],
    [file('cover.bmp', 10), 'image', imageFormat('.bmp')],
    [file('clip.ogg', 10), 'audio', audioFormat('.ogg')],
    [file('clip.WAV', 10), 'audio', ok],
    // The extension is tested before the size.
    [file('huge.bmp', 50 * MIB), 'image', imageFormat('.bmp')],
    [file('edge.png', 5 * MIB), 'image', ok],
    [file('edge.png', 5 * MIB + 1), 'image',
      { valid: false, error: "Image 'edge.png' exceeds maximum 5MB size limit (file is 5.0MB)." }],
    [file('big.png', 6000000), 'image',
      { valid: false, error: "Image 'big.png' exceeds maximum 5MB size limit (file is 5.7MB)." }],
    [file('edge.mp3', 10 * MIB), 'audio', ok],
    [file('big.mp3', 10 * MIB + 1), 'audio',
      { valid: false, error: "Audio 'big.mp3' exceeds maximum 10MB size limit (file is 10.0MB)." }],
    // A picture allowed for the cover is no clip.
    [file('cover.png', 10), 'audio', audioFormat('.png')],
  ];
  for (const [picked, kind, expected] of cases) {
    assert.deepEqual(hostValue(ctx.validateMediaFile(picked, kind)), expected, `${picked.name} ${picked.size} ${kind}`);
  }
});

test('media paths of the rows', () => {
  const ctx = loadStudio();
  const cases = [
    [undefined, ''],
    [null, ''],
    ['', ''],
    ['  media/x/a.png  ', 'media/x/a.png'],
    ['assets/packs/media/pub/a.png', 'media/pub/a.png'],
    [' assets/packs/media/a.mp3', 'media/a.mp3'],
    ['assets/packs/other/a.png', 'assets/packs/other/a.png'],
    ['https://example.com/a.png', 'https://example.com/a.png'],
  ];
  for (const [input, expected] of cases) assert.equal(ctx.normalizeMediaPath(input), expected, String(input));
  assert.deepEqual(hostValue(ctx.blankRow(3)), {
    round: 3, type: 'text', category: 'General Knowledge', question: '', answer: '', media: '', options: { A: '', B: '', C: '', D: '' },
  });
  assert.equal(ctx.blankRow().round, 1);
});

test('failure text: a host rejection, a page error, or the caller\'s sentence', () => {
  const ctx = loadStudio();
  const fallback = 'The pack could not be deleted.';
  const cases = [
    ['Permission denied: /x', 'Permission denied: /x'],
    [new Error('disk full'), 'disk full'],
    [{ message: 'from an object' }, 'from an object'],
    [undefined, fallback],
    [null, fallback],
    ['', fallback],
    [{}, fallback],
    [{ message: 42 }, fallback],
    [new Error(''), fallback],
    [17, fallback],
  ];
  for (const [err, expected] of cases) assert.equal(ctx.failureText(err, fallback), expected, String(err));
  assert.equal(ctx.failureText(undefined), 'Something went wrong.');
});

test('CSV questions into editor rows: exactly the editor\'s fields', () => {
  const ctx = loadStudio();
  const csv = [
    'Round,TYPE,Category,Question,Answer,Media,optionA,optionB,optionC,optionD,notes',
    '1,text,,Capital of France?, Paris ,,,,,,keep out',
    '2,MC,Science,Largest planet?,c,,Mars,Venus,Jupiter,Saturn,x',
    '2,mc,Science,Pick one,Paris,,only a',
    '3,image,Art,Who painted it?,Da Vinci,assets/packs/media/art/mona.png',
    '3,music,,Name the tune,Song, media/x/song.mp3 ,opt',
  ].join('\n');
  const rows = ctx.questionsFromCSV(csv).map(ctx.StudioCsv.rowFromCsvQuestion);
  const none = { A: '', B: '', C: '', D: '' };
  assert.deepEqual(hostValue(rows), [
    { round: 1, type: 'text', category: 'General Knowledge', question: 'Capital of France?', answer: 'Paris', media: '', options: none },
    { round: 2, type: 'mc', category: 'Science', question: 'Largest planet?', answer: 'C', media: '',
      options: { A: 'Mars', B: 'Venus', C: 'Jupiter', D: 'Saturn' } },
    { round: 2, type: 'mc', category: 'Science', question: 'Pick one', answer: 'A', media: '', options: { A: 'only a', B: '', C: '', D: '' } },
    { round: 3, type: 'image', category: 'Art', question: 'Who painted it?', answer: 'Da Vinci', media: 'media/art/mona.png', options: none },
    { round: 3, type: 'music', category: 'General Knowledge', question: 'Name the tune', answer: 'Song', media: 'media/x/song.mp3', options: none },
  ]);
  // Each row has its own options record: editing one never changes another.
  assert.notEqual(rows[0].options, rows[3].options);
});
