'use strict';
// Mutated packages from a fixed seed: every one is read and tested, or refused with an Error
// carrying one of the reader's or the install's own texts; none ends in an engine error, and
// none needs the reader's last-resort refusal of faults it did not foresee.

const test = require('node:test');
const assert = require('node:assert/strict');
const { consoleLines } = require('./load-page-scripts');
const { makePackageStorage, buildZip, manifestOf, quizOf } = require('./package-fixture');
const { seededRandom: random } = require('./package-random');

const SEED = 0x5eed1e55;
const ROUNDS = 3000;

const OWN_TEXTS = [
  /^The file is not a valid \.nxquiz package \(it is not a ZIP archive\)\.$/,
  /^The package is damaged: [\s\S]* cannot be read\.$/,
  /^Encrypted packages are not supported: /,
  /^Unsupported compression method \d+ in the package: /,
  /^Invalid question type: /,
  /^Invalid media path in question: /,
  /^Missing required media file: /,
  /^Security Error: (Invalid path in package|Unsupported media format|File too large) - /,
];

/** Byte-level damage: flips, large field values, cuts, insertions, copies, garbage. */
function mutateBytes(bytes, rnd) {
  let out = Buffer.from(bytes);
  const steps = 1 + rnd.int(4);
  for (let s = 0; s < steps && out.length > 0; s++) {
    const at = rnd.int(out.length);
    switch (rnd.int(6)) {
      case 0: out[at] ^= 1 << rnd.int(8); break;
      case 1: for (let i = 0; i < 4 && at + i < out.length; i++) out[at + i] = rnd.pick([0xff, 0x00, 0x7f, rnd.int(256)]); break;
      case 2: out = out.subarray(0, at); break;
      case 3: out = Buffer.concat([out.subarray(0, at), Buffer.from(Array.from({ length: 1 + rnd.int(16) }, () => rnd.int(256))), out.subarray(at)]); break;
      case 4: { const len = rnd.int(64); out = Buffer.concat([out.subarray(0, at), out.subarray(at, at + len), out.subarray(at)]); break; }
      default: for (let i = at; i < Math.min(out.length, at + rnd.int(32)); i++) out[i] = rnd.int(256);
    }
  }
  return new Uint8Array(out);
}

const TOKENS = ['{}', '[]', 'null', '0', '-1', '1.5', 'true', '"x"', '"media/pic.png"', '"../x"', '"./quiz.json"', '{"toString":1}', '"text"', '"mc"'];

/** Text-level damage of a JSON entry, so that a valid archive carries odd values to the install's tests. */
function mutateJson(text, rnd) {
  let out = text;
  const steps = 1 + rnd.int(3);
  for (let s = 0; s < steps; s++) {
    const at = rnd.int(out.length + 1);
    switch (rnd.int(4)) {
      case 0: out = out.slice(0, at) + out.slice(at + 1 + rnd.int(8)); break;
      case 1: out = out.replace(/:\s*("[^"]*"|-?\d+(\.\d+)?|true|false|null)/g, (m) => (rnd() < 0.15 ? `:${rnd.pick(TOKENS)}` : m)); break;
      case 2: out = out.slice(0, at) + rnd.pick(TOKENS) + out.slice(at); break;
      default: out = out.replace(/"(round|type|media|name|id|formatVersion|questions)"/g, (m) => (rnd() < 0.2 ? `"${rnd.pick(['x', '__proto__', 'Type'])}"` : m));
    }
  }
  return out;
}

test('a few thousand mutated packages are each read or refused with the reader\'s own text', async (t) => {
  const s = makePackageStorage();
  t.after(() => s.host.cleanup());
  const { ctx } = s;
  const PageError = ctx.__run('Error');
  const own = [...OWN_TEXTS, ...Object.values(ctx.PackageFormat.MESSAGES).filter((m) => typeof m === 'string')];
  const isOwn = (err) => Object.getPrototypeOf(err) === PageError.prototype && own.some((m) => (m instanceof RegExp ? m.test(err.message) : m === err.message));

  const manifest = JSON.stringify(manifestOf(), null, 2);
  const quiz = JSON.stringify(quizOf({ questions: [
    { round: 1, type: 'text', question: 'Q1', answer: 'A1', media: '' },
    { round: 2, type: 'image', question: 'Q2', answer: 'A2', media: 'media/pic.png' },
    { round: 3, type: 'music', question: 'Q3', answer: 'A3', media: 'media/sub/clip.mp3' },
  ] }), null, 2);
  const writer = new ctx.PackageZip.ZipWriter({ date: new Date(2024, 0, 1) });
  const enc = (text) => new TextEncoder().encode(text);
  for (const [name, data] of [['manifest.json', manifest], ['quiz.json', quiz], ['media/pic.png', 'PNG'.repeat(300)], ['media/sub/clip.mp3', 'ID3'.repeat(500)]]) {
    writer.add(name, enc(data));
  }
  const bases = [
    writer.finish(),
    buildZip([{ name: 'P/', data: '' }, { name: 'P/manifest.json', data: manifest, method: 0 }, { name: 'P/quiz.json', data: quiz },
      { name: 'P/media/pic.png', data: 'PNG' }, { name: 'P/media/sub/clip.mp3', data: 'ID3', method: 0 }, { name: '__MACOSX/P/._x', data: 'r' }]),
    buildZip([{ name: 'manifest.json', data: manifest }, { name: 'quiz.json', data: quiz }, { name: 'media/pic.png', data: 'PNG', zip64: true,
      centralExtra: [0x01, 0x00, 0x18, 0x00, ...Buffer.alloc(24)] }]),
    // A ZIP64 field that claims more bytes than the extra data holds, right before the end record.
    buildZip([{ name: 'manifest.json', data: manifest }, { name: 'quiz.json', data: quiz }, { name: 'media/pic.png', data: 'PNG', zip64: true,
      centralExtra: [0x01, 0x00, 0xff, 0xff] }]),
  ];

  const rnd = random(SEED);
  const outcomes = { read: 0, installable: 0, refused: 0 };
  for (let round = 0; round < ROUNDS; round++) {
    let bytes;
    if (round % 3 === 2) {
      bytes = buildZip([{ name: 'manifest.json', data: mutateJson(manifest, rnd) }, { name: 'quiz.json', data: mutateJson(quiz, rnd) },
        { name: rnd.pick(['media/pic.png', './media/pic.png', 'media//pic.png', 'media/pic.gif']), data: 'PNG' },
        { name: 'media/sub/clip.mp3', data: 'ID3' }]);
    } else {
      bytes = mutateBytes(rnd.pick(bases), rnd);
    }
    try {
      const { files } = ctx.PackageReader.readBytes(bytes);
      outcomes.read += 1;
      ctx.PackageFormat.checkPackage(files);
      outcomes.installable += 1;
    } catch (err) {
      outcomes.refused += 1;
      assert.ok(isOwn(err), `round ${round}: ${err && err.constructor && err.constructor.name}: ${err && err.message}`);
    }
  }
  assert.deepEqual(consoleLines(ctx, 'error').filter((l) => l.startsWith('Unforeseen fault')), [], 'every fault was foreseen');
  // The loop reaches every stage: some inputs are refused, some read, some pass every test.
  assert.ok(outcomes.refused > 0 && outcomes.read > 0 && outcomes.installable > 0, JSON.stringify(outcomes));
});
