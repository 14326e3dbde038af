'use strict';
// Media files for the presenter's timer and media tests: a real PCM WAV clip and a small PNG,
// written into a stored pack's media folder of the fake host. Not a test file.

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { SAMPLE_RATE, toWav } = require('../../packs/lib/audio.js');

/** A mono 16-bit PCM WAV of `seconds` holding a quiet sine tone. */
function wavBytes(seconds, { frequency = 440 } = {}) {
  const samples = Array.from({ length: Math.round(seconds * SAMPLE_RATE) }, (_, i) => Math.sin((2 * Math.PI * frequency * i) / SAMPLE_RATE));
  return toWav(samples, 0.1);
}

function crc32(bytes) {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; k++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

function pngChunk(type, body) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(body.length);
  const typed = Buffer.concat([Buffer.from(type, 'ascii'), body]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(typed));
  return Buffer.concat([length, typed, crc]);
}

/** A `width` x `height` PNG of one colour. */
function pngBytes(width = 40, height = 30) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bit depth
  header[9] = 2; // RGB
  const row = Buffer.concat([Buffer.from([0]), Buffer.alloc(width * 3, 0x5a)]);
  const pixels = zlib.deflateSync(Buffer.concat(Array.from({ length: height }, () => row)));
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk('IHDR', header), pngChunk('IDAT', pixels), pngChunk('IEND', Buffer.alloc(0))]);
}

/** Writes quizzes/<id>/<reference> below the fake host's data folder. */
function storeMediaFile(host, id, reference, bytes) {
  const file = path.join(host.dataDir, 'quizzes', id, reference);
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, bytes);
}

module.exports = { wavBytes, pngBytes, storeMediaFile };
