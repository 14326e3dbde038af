'use strict';
// Mutated CSV texts from a fixed seed: every one is read into questions or refused with an
// Error carrying one of the reader's own messages, never an engine error.

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPageScripts } = require('./load-page-scripts');
const { seededRandom: random } = require('./package-random');

const SEED = 0xc5f00d;
const ROUNDS = 4000;

const OWN_TEXTS = [
  /^The CSV has no question rows\.$/,
  /^Missing CSV columns: (round|type|question|answer|media)(, (round|type|question|answer|media))*$/,
  /^Row \d+: round must be a positive integer\.$/,
  /^Row \d+: invalid type "[\s\S]*"\.$/,
  /^Row \d+: question and answer are required\.$/,
  /^The CSV has too many columns \(\d+\): at most 256 can be read\.$/,
  /^The CSV has too many question rows \(\d+\): at most 5000 can be read\.$/,
];

const BASES = [
  'round,type,category,question,answer,media,optionA,optionB,optionC,optionD\n'
    + '1,text,General,Capital of France?,Paris,,,,,\n'
    + '1,mc,General,"Pick ""one"", please",b,,Red,Blue,Green,Yellow\n'
    + '2,image,Art,"Who painted\nthis?",Monet,media/a.png,,,,\n',
  '\uFEFFRound,TYPE,Question,Answer,Media,_temperature,__proto__,constructor\r\n3,MUSIC,Name it,Song,,21,p,c\r\n\r\n+2,text,Q,A,,,,\n',
];
const PIECES = [',', '"', '""', '\n', '\r', '\r\n', ' ', '0', '-1', '1.5', '+3', 'MC', 'text', 'round', 'media', '\uFEFF', '\u0000', '😀', ',,,,', 'optiona'];

function mutate(text, rnd) {
  let out = text;
  const steps = 1 + rnd.int(5);
  for (let s = 0; s < steps; s++) {
    const at = rnd.int(out.length + 1);
    switch (rnd.int(5)) {
      case 0: out = out.slice(0, at) + out.slice(at + 1 + rnd.int(6)); break;
      case 1: out = out.slice(0, at) + rnd.pick(PIECES) + out.slice(at); break;
      case 2: out = out.slice(0, at) + String.fromCharCode(rnd.int(0x10000)) + out.slice(at + 1); break;
      case 3: { const len = rnd.int(40); out = out.slice(0, at) + out.slice(at, at + len).repeat(1 + rnd.int(4)) + out.slice(at); break; }
      default: out = out.slice(0, at) + rnd.pick(PIECES).repeat(1 + rnd.int(300)) + out.slice(at);
    }
  }
  return out;
}

test('a few thousand mutated CSV texts are each read or refused with the reader\'s own message', () => {
  const ctx = loadPageScripts(['assets/js/studio/csv-questions.js']);
  const PageError = ctx.__run('Error');
  const rnd = random(SEED);
  const outcomes = { read: 0, refused: 0 };
  for (let round = 0; round < ROUNDS; round++) {
    const text = mutate(rnd.pick(BASES), rnd);
    try {
      const questions = ctx.questionsFromCSV(text);
      outcomes.read += 1;
      for (const q of questions) {
        assert.ok(Number.isInteger(q.round) && q.round >= 1, `round ${round}`);
        assert.ok(['text', 'image', 'music', 'mc'].includes(q.type), `round ${round}`);
        if (q.type === 'mc') assert.ok(['A', 'B', 'C', 'D'].includes(q.answer), `round ${round}`);
      }
    } catch (err) {
      outcomes.refused += 1;
      assert.ok(Object.getPrototypeOf(err) === PageError.prototype && OWN_TEXTS.some((m) => m.test(err.message)),
        `round ${round}: ${err && err.constructor && err.constructor.name}: ${err && err.message}`);
    }
  }
  assert.ok(outcomes.read > 0 && outcomes.refused > 0, JSON.stringify(outcomes));
});
