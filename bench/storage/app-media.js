'use strict';
// Page calls in the real app while a large pack file streams through the local-file scheme.
// Each run starts the app (under a display, through WebKitWebDriver as the whole-app tests do)
// on a fresh data folder whose one pack folder holds a 48 MiB picture (a valid, uncompressed
// PNG within the pixel limit) and a 48 MiB WAV clip. Once Home is drawn, the page shows the
// picture in an <img>, then loads the clip as the presenter does (fetch into a Blob), then reads
// the clip's body once more through the response's reader (the scheme's part alone, without the
// engine's making of a Blob at the end), and while each one streams calls nxHost.fs.readTextFile
// and quizStorage.listQuizzes one after the other until it has arrived. It reports, in the page's clock, each call's round trip (median and
// longest) and the time until the media has fully arrived; then the same calls with nothing
// streaming, the reference.
// OTHER_APP=/path/to/noggintrix adds a second side, another build (a copy of the binary from
// before a change, with its webext/ folder beside it), interleaved run by run with this build.
// Run from the repository root: xvfb-run -a node bench/storage/app-media.js   (RUNS=5 by default)

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const crypto = require('node:crypto');
const { startApp, makeDataHome } = require('../../tests/app/app-driver');
const { wavFile } = require('../../tests/app/wav-file');
const { median } = require('../median');

const RUNS = Math.max(3, Number(process.env.RUNS || 5));
const MIB = 1024 * 1024;
const APP_ID = 'com.noggintrix.trivia';
const build = process.env.NX_BUILD_DIR || path.join(__dirname, '../../build');
const SIDES = { after: path.join(build, 'noggintrix') };
if (process.env.OTHER_APP) SIDES.before = process.env.OTHER_APP;

function crc32(bytes) {
  let c = ~0;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; k++) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return ~c >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

/** A valid PNG of random RGB pixels stored without compression: about `bytes` long. */
function largePng(bytes) {
  const width = 4096;
  const height = Math.floor(bytes / (width * 3 + 1));
  const rows = crypto.randomBytes(height * (width * 3 + 1));
  for (let y = 0; y < height; y++) rows[y * (width * 3 + 1)] = 0;  // filter: none
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  return Buffer.concat([signature, chunk('IHDR', ihdr), chunk('IDAT', zlib.deflateSync(rows, { level: 0 })), chunk('IEND', Buffer.alloc(0))]);
}

/** A 16-bit stereo 44.1 kHz WAV of `bytes` of quiet noise. */
function largeWav(bytes) {
  const samples = crypto.randomBytes(bytes);
  for (let i = 1; i < bytes; i += 2) samples[i] &= 0x03;  // low-order noise only
  return wavFile(samples, { channels: 2, rate: 44100 });
}

const MEDIA = { picture: largePng(48 * MIB), clip: largeWav(48 * MIB) };

function seed(dataHome) {
  const root = path.join(dataHome, APP_ID);
  const media = path.join(root, 'quizzes', 'large-media', 'media');
  fs.mkdirSync(media, { recursive: true });
  fs.writeFileSync(path.join(media, 'cover.png'), MEDIA.picture);
  fs.writeFileSync(path.join(media, 'clip.wav'), MEDIA.clip);
  fs.writeFileSync(path.join(root, 'note.txt'), 'a small file read while the media streams');
  return media;
}

// Page code: starts the media load, then calls the two reads one after the other until it has
// arrived. Answers each read's round trips and the media's time to arrive, in ms.
const TIME_CALLS = `
  const [url, kind] = arguments;
  const took = { readTextFile: [], listQuizzes: [] };
  const start = performance.now();
  let arrived = false;
  const readBody = async (response) => {
    const reader = response.body.getReader();
    for (let got = 0; ;) {
      const { value, done } = await reader.read();
      if (done) return got;
      got += value.byteLength;
    }
  };
  const media = (kind === 'clip' || kind === 'clip body'
    ? fetch(url).then((response) => (kind === 'clip' ? response.blob().then((blob) => blob.size) : readBody(response)))
    : new Promise((resolve, reject) => {
      const picture = new Image();
      picture.onload = () => resolve(picture.naturalWidth);
      picture.onerror = () => reject(new Error('the picture did not load'));
      picture.src = url;
    })).then(() => { arrived = true; return performance.now() - start; });
  const timed = async (name, call) => {
    const from = performance.now();
    await call();
    took[name].push(performance.now() - from);
  };
  do {
    await timed('readTextFile', () => nxHost.fs.readTextFile('note.txt', { base: 'appLocalData' }));
    await timed('listQuizzes', () => quizStorage.listQuizzes());
  } while (url && !arrived);
  took.media = url ? await media : 0;
  return took;`;

async function oneRun(program) {
  const dataHome = makeDataHome();
  const media = seed(dataHome);
  const app = await startApp({ dataHome, program });
  try {
    // On a loaded machine one media load can take longer than the driver's 30 s for a script.
    await app.command('POST', '/timeouts', { script: 300000 });
    await app.waitForPage("typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home'", 60000);
    await app.eval('await new Promise((resolve) => setTimeout(resolve, 1500));');
    const result = {};
    for (const kind of ['picture', 'clip', 'clip body']) {
      const file = path.join(media, kind === 'picture' ? 'cover.png' : 'clip.wav');
      const url = await app.eval('return nxHost.convertFileSrc(arguments[0]);', file);
      result[kind] = await app.eval(TIME_CALLS, url, kind);
    }
    const idle = { readTextFile: [], listQuizzes: [] };
    for (let i = 0; i < 5; i++) {
      const took = await app.eval(TIME_CALLS, '', 'idle');
      idle.readTextFile.push(...took.readTextFile);
      idle.listQuizzes.push(...took.listQuizzes);
    }
    result.idle = idle;
    return result;
  } finally {
    await app.close();
    fs.rmSync(dataHome, { recursive: true, force: true });
  }
}

(async () => {
  const names = Object.keys(SIDES);
  const samples = Object.fromEntries(names.map((name) => [name, {}]));
  const add = (name, measure, value) => (samples[name][measure] ||= []).push(value);
  const loadBefore = os.loadavg()[0];
  for (let run = 0; run < RUNS; run++) {
    const order = run % 2 ? [...names].reverse() : names;
    for (const name of order) {
      const result = await oneRun(SIDES[name]);
      const line = [];
      for (const [moment, took] of Object.entries(result)) {
        for (const read of ['readTextFile', 'listQuizzes']) {
          add(name, `${read}, ${moment}, median`, median(took[read]));
          add(name, `${read}, ${moment}, longest`, Math.max(...took[read]));
          line.push(`${moment} ${read} n=${took[read].length} med=${median(took[read]).toFixed(0)} max=${Math.max(...took[read]).toFixed(0)}`);
        }
        if (moment !== 'idle') {
          add(name, `${moment} arrived`, took.media);
          line.push(`${moment} arrived ${took.media.toFixed(0)}`);
        }
      }
      console.error(`run ${run + 1} ${name}: ${line.join('; ')}`);
    }
  }
  console.log(`48 MiB picture and 48 MiB clip, ${RUNS} runs per side, medians over runs, ms `
    + `(load average ${loadBefore.toFixed(1)} at the start, ${os.loadavg()[0].toFixed(1)} at the end)`);
  for (const measure of Object.keys(samples[names[0]])) {
    console.log(`  ${measure.padEnd(34)} ${names.map((name) => `${name} ${median(samples[name][measure]).toFixed(0).padStart(6)}`).join('   ')}`);
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
