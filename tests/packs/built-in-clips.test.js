// The audio puzzles must be answerable from the clip alone: count, decode or follow the
// sound and compare with the answer the host reads out.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { WEB, loadBundledPacks } = require('./pack-fixtures');
const { countStrikes, decodeMorse, pitchAt } = require('./clip-analysis');

const bundled = loadBundledPacks();

function question(packId, fileName) {
  const q = bundled[packId].questions.find((x) => x.media.endsWith(`/${fileName}`));
  assert.ok(q, `${packId} has ${fileName}`);
  return { q, wav: fs.readFileSync(path.join(WEB, ...q.media.split('/'))) };
}

const CASES = [
  { pack: 'abc', file: 'r03-q01-bell.wav', hear: (w) => countStrikes(w), heard: 4, answer: /^4$/ },
  { pack: 'default', file: 'r03-q09-chimes.wav', hear: (w) => countStrikes(w), heard: 9, answer: /^nine o'clock$/i },
  { pack: 'default', file: 'r03-q04-morse.wav', hear: (w) => decodeMorse(w), heard: 'SOS SOS', answer: /^SOS$/ },
  { pack: 'abc', file: 'r03-q06-scale.wav', hear: (w) => (pitchAt(w, 0.25, 0.45) > 1.8 * pitchAt(w, 2.95, 3.3) ? 'down' : 'not down'), heard: 'down', answer: /down/i },
];

for (const c of CASES) {
  test(`${c.pack} ${c.file}: the clip gives the answer`, () => {
    const { q, wav } = question(c.pack, c.file);
    assert.equal(q.type, 'music');
    assert.equal(c.hear(wav), c.heard);
    assert.match(q.answer, c.answer);
  });
}
