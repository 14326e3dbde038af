'use strict';
// The texts the question screen derives from a category and a media reference: the badge icon's
// keyword rules (their order, "war" inside "software"), the file name shown for a reference
// (percent escapes, both slash kinds, undecodable text), and the player's minutes:seconds.
// Also the clamped reading of the two countdown lengths of the setup screen.

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPageScripts } = require('./load-page-scripts');

const page = loadPageScripts(['assets/js/presenter/media-labels.js']);

test('getCategoryIcon: the first rule that matches, in rule order', () => {
  const cases = [
    ['Art History', '📜'], // history (rule 4) before art (rule 8)
    ['Kids Party', '🎨'], // "party" holds "art"
    ['Famous Artists', '🎵'], // "artist" is a music keyword
    ['Software', '💻'], // its "war" does not count
    ['Music Software', '🎵'],
    ['Software Wars', '📜'], // a "war" outside "software" does
    ['General Knowledge', '?'],
    ['SPORTS', '⚽'],
    ['Biology', '🔬'],
    ['World Capitals', '🌍'],
    ['TV Shows', '🎬'],
    ['Cooking', '🍕'],
    ['Wildlife', '🌿'],
    ['Internet', '💻'],
    ['Galaxy Quest', '🚀'],
    ['Geology', '🌍'], // "geo" anywhere
    ['', '?'],
    ['   ', '?'],
    [null, '?'],
    [undefined, '?'],
    [42, '?'],
  ];
  for (const [category, icon] of cases) assert.equal(page.getCategoryIcon(category), icon, String(category));
});

test('cleanFileName: the decoded last path component', () => {
  const cases = [
    ['media/My%20Song.mp3', 'My Song.mp3'],
    ['media/flag.png', 'flag.png'],
    ['C:\\pics\\a.png', 'a.png'],
    ['assets/packs/media/showcase/r03-q01.wav', 'r03-q01.wav'],
    ['nxfile://localhost/%2Fhome%2Fu%2Fquizzes%2Fp%2Fmedia%2Fclip%20one.mp3', 'clip one.mp3'],
    ['plain.wav', 'plain.wav'],
    ['media/', 'media/'], // an empty last component: the whole reference
    ['media/%E0%A4%A.mp3', 'media/%E0%A4%A.mp3'], // undecodable: unchanged
    ['media/a%2Fb.png', 'b.png'], // an encoded slash is a slash once decoded
    ['<img src=x>.png', '<img src=x>.png'],
    ['', 'No file specified'],
    [null, 'No file specified'],
    [undefined, 'No file specified'],
  ];
  for (const [reference, name] of cases) assert.equal(page.cleanFileName(reference), name, String(reference));
});

test('formatAudioTime: minutes and two-digit seconds', () => {
  const cases = [
    [75.4, '1:15'], [5, '0:05'], [59.9, '0:59'], [600, '10:00'], [0, '0:00'], [3599.99, '59:59'], [3600, '60:00'],
    [NaN, '0:00'], [Infinity, '0:00'], [-Infinity, '0:00'], [-3, '0:00'], ['75', '0:00'], [null, '0:00'], [undefined, '0:00'],
  ];
  for (const [seconds, text] of cases) assert.equal(page.formatAudioTime(seconds), text, String(seconds));
});

test('the countdown lengths: whole seconds within the field ranges, defaults for nothing usable', () => {
  const fields = { timerSecondsInput: { value: '' }, splashSecondsInput: { value: '' } };
  const setup = loadPageScripts(['assets/js/presenter/setup-screen.js'], { globals: { el: fields } });
  const cases = [
    // [typed, seconds per question, Get Ready]
    ['', 30, 3], ['  ', 30, 3], ['0', 30, 3], ['abc', 30, 3], ['0.5', 30, 3], ['Infinity', 30, 3],
    ['45', 45, 10], ['7', 7, 7], ['7.9', 7, 7], [' 12 ', 12, 10], ['4', 5, 4], ['1', 5, 1],
    ['-20', 5, 1], ['1e9', 300, 10], ['300', 300, 10], ['301', 300, 10],
  ];
  for (const [typed, timer, splash] of cases) {
    fields.timerSecondsInput.value = typed;
    fields.splashSecondsInput.value = typed;
    assert.deepEqual([setup.SetupScreen.timerSeconds(), setup.SetupScreen.splashSeconds()], [timer, splash], `"${typed}"`);
  }
});
