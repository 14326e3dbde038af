'use strict';
// Picture headers written byte by byte for the picture-size tests: the start of a PNG, JPEG, GIF
// or WebP file of any declared size, with nothing behind the header. Not a test file.

const be = (v, n) => Buffer.from(Array.from({ length: n }, (_, i) => Math.floor(v / 256 ** (n - 1 - i)) % 256));
const le = (v, n) => Buffer.from(Array.from({ length: n }, (_, i) => Math.floor(v / 256 ** i) % 256));
const bytes = (...parts) => Buffer.concat(parts.map((p) => (typeof p === 'string' ? Buffer.from(p, 'latin1') : Buffer.from(p))));

function png(w, h, firstChunk = 'IHDR') {
  return bytes('\x89PNG\r\n\x1a\n', be(13, 4), firstChunk, be(w, 4), be(h, 4), [8, 2, 0, 0, 0], be(0, 4));
}

function segment(marker, body) {
  const b = bytes(body);
  return bytes([0xff, marker], be(b.length + 2, 2), b);
}

function frame(marker, w, h) {
  return segment(marker, bytes([8], be(h, 2), be(w, 2), [3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1]));
}

const SOI = Buffer.from([0xff, 0xd8]);
const JFIF = segment(0xe0, bytes('JFIF\0', [1, 1, 0, 0, 1, 0, 1, 0, 0]));
const SCAN = segment(0xda, [1, 1, 0, 0, 0x3f, 0]);

/** A baseline JPEG's header (SOF0, or `marker`) behind its JFIF segment. */
function jpeg(w, h, marker = 0xc0) {
  return bytes(SOI, JFIF, frame(marker, w, h), SCAN);
}

function gif(version, w, h, rest = []) {
  return bytes(version, le(w, 2), le(h, 2), [0, 0, 0], rest);
}

function webp(chunk, data) {
  const d = bytes(data);
  return bytes('RIFF', le(4 + 8 + d.length, 4), 'WEBP', chunk, le(d.length, 4), d);
}

module.exports = { be, le, bytes, png, segment, frame, SOI, JFIF, SCAN, jpeg, gif, webp };
