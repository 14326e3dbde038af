'use strict';
// Media files for the presenter's timer and media tests: a real PCM WAV clip and a small PNG,
// written into a stored pack's media folder of the fake host. Not a test file.

const fs = require('node:fs');
const os = require('node:os');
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

/**
 * Files to hand a page's file chooser by path, each written once below a temp folder removed
 * after `t`. Bytes handed over directly cross the browser's protocol as base64, which takes
 * longer than a chooser waits on a busy machine. Every file has a folder of its own, so two may
 * share a name.
 */
function chooserFiles(t) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-chooser-'));
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  let count = 0;
  return (name, bytes) => {
    const dir = path.join(root, String(count++));
    fs.mkdirSync(dir);
    fs.writeFileSync(path.join(dir, name), bytes);
    return path.join(dir, name);
  };
}

module.exports = { wavBytes, pngBytes, storeMediaFile, chooserFiles };
