'use strict';
// Media files for the presenter's timer and media tests: a real PCM WAV clip and a small PNG,
// written into a stored pack's media folder of the fake host. Not a test file.

const fs = require('node:fs');
const path = require('node:path');
const { SAMPLE_RATE, toWav } = require('../../packs/lib/audio.js');
const { pngBytes } = require('../../tools/fixtures/pictures.js');

/** A mono 16-bit PCM WAV of `seconds` holding a quiet sine tone. */
function wavBytes(seconds, { frequency = 440 } = {}) {
  const samples = Array.from({ length: Math.round(seconds * SAMPLE_RATE) }, (_, i) => Math.sin((2 * Math.PI * frequency * i) / SAMPLE_RATE));
  return toWav(samples, 0.1);
}

/** Writes quizzes/<id>/<reference> below the fake host's data folder. */
function storeMediaFile(host, id, reference, bytes) {
  const file = path.join(host.dataDir, 'quizzes', id, reference);
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, bytes);
}

module.exports = { wavBytes, pngBytes, storeMediaFile };
