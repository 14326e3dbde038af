'use strict';
// A pack's file served through the local-file URL: every body arrives whole and unchanged, a
// clip loaded from it seeks, and a page call made while a large body streams is answered before
// much more of that body has arrived (the body does not queue up ahead of the answer).

const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { startApp, makeDataHome } = require('./app-driver.js');
const { wavFile } = require('./wav-file.js');

const APP_ID = 'com.noggintrix.trivia';
const KIB = 1024;
const MIB = 1024 * KIB;
const LARGE = 32 * MIB;
// Far above what the host lets run ahead of the page, far below the whole body.
const AHEAD_LIMIT = 8 * MIB;

/** A 16-bit mono 8 kHz WAV of `seconds` of quiet noise. */
function wav(seconds) {
  const samples = crypto.randomBytes(seconds * 8000 * 2);
  for (let i = 1; i < samples.length; i += 2) samples[i] &= 0x01;
  return wavFile(samples, { channels: 1, rate: 8000 });
}

// Sizes around the pieces the host reads and hands out at a time.
const BODIES = {
  'empty.wav': 0,
  'one.wav': 1,
  'small.wav': 8 * KIB - 1,
  'piece.wav': 512 * KIB,
  'piece-and-one.wav': 512 * KIB + 1,
  'several.wav': 3 * MIB + 7,
  'large.wav': LARGE,
};

function seed(dataHome) {
  const media = path.join(dataHome, APP_ID, 'quizzes', 'large-media', 'media');
  fs.mkdirSync(media, { recursive: true });
  const digests = {};
  for (const [name, size] of Object.entries(BODIES)) {
    const bytes = crypto.randomBytes(size);
    fs.writeFileSync(path.join(media, name), bytes);
    digests[name] = crypto.createHash('sha256').update(bytes).digest('hex');
  }
  fs.writeFileSync(path.join(media, 'clip.wav'), wav(6));
  fs.writeFileSync(path.join(dataHome, APP_ID, 'note.txt'), 'small');
  return { media, digests };
}

test('local files: bodies arrive whole, a clip seeks, page calls answer while a large body streams', async () => {
  const dataHome = makeDataHome();
  const { media, digests } = seed(dataHome);
  const app = await startApp({ dataHome });
  try {
    // On a loaded machine the large body can take longer than the driver's 30 s for a script.
    await app.command('POST', '/timeouts', { script: 300000 });
    // The clip loader is one of the presenter's late page files: asked for as a road to it would.
    await app.waitForPage("typeof AppRouter !== 'undefined' && typeof whenLateScriptsReady === 'function'", 60000);
    await app.eval('await whenLateScriptsReady(LateFiles.PRESENTER); return true;');
    const url = (name) => app.eval('return nxHost.convertFileSrc(arguments[0]);', path.join(media, name));

    for (const name of Object.keys(BODIES)) {
      const got = await app.eval(`
        const response = await fetch(arguments[0]);
        const bytes = await response.arrayBuffer();
        const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
        return { status: response.status, size: bytes.byteLength,
          digest: [...digest].map((b) => b.toString(16).padStart(2, '0')).join('') };`, await url(name));
      assert.deepEqual(got, { status: 200, size: BODIES[name], digest: digests[name] }, name);
    }

    // Loaded the presenter's way, into a blob: URL, and moved to its middle.
    const seek = await app.eval(`
      const clipUrl = await QuestionClip.load(arguments[0]);
      const player = new Audio();
      const settled = (ok, fail) => new Promise((resolve, reject) => {
        player.addEventListener(ok, resolve, { once: true });
        player.addEventListener(fail, () => reject(new Error('the clip failed: ' + (player.error && player.error.code))), { once: true });
      });
      const ready = settled('loadedmetadata', 'error');
      player.src = clipUrl;
      await ready;
      const seeked = settled('seeked', 'error');
      player.currentTime = 4;
      await seeked;
      const answer = { duration: Math.round(player.duration), at: Math.round(player.currentTime) };
      QuestionClip.retire(player, clipUrl);
      return answer;`, await url('clip.wav'));
    assert.deepEqual(seek, { duration: 6, at: 4 });

    // While the large body streams, calls are made one after the other; each notes how much of
    // the body arrived between its call and its answer.
    const streamed = await app.eval(`
      const response = await fetch(arguments[0]);
      const reader = response.body.getReader();
      let arrived = 0;
      let done = false;
      const ahead = [];
      const calls = (async () => {
        while (!done) {
          const from = arrived;
          await nxHost.fs.readTextFile('note.txt', { base: 'appLocalData' });
          ahead.push(arrived - from);
        }
      })();
      for (;;) {
        const { value, done: end } = await reader.read();
        if (end) break;
        arrived += value.byteLength;
      }
      done = true;
      await calls;
      return { arrived, calls: ahead.length, mostAhead: Math.max(...ahead) };`, await url('large.wav'));
    assert.equal(streamed.arrived, LARGE);
    assert.ok(streamed.mostAhead <= AHEAD_LIMIT,
      `a call waited while ${streamed.mostAhead} bytes of the body arrived (${streamed.calls} calls)`);
  } finally {
    await app.close();
    fs.rmSync(dataHome, { recursive: true, force: true });
  }
});
