'use strict';
// The audio wait of the timed mode on the real main page, with a real WAV clip of a stored pack
// played by Chromium while Playwright's clock holds the page's timers: "Wait 3" to "Wait 1", the
// clip, then the timer. Also a missing file, a refused play() and no clip at all: the timer
// starts at once and exactly once, which the recorded tones of its last three seconds show.
// And the late answers of an earlier question (a slow load, a refused play) that must not touch
// the question shown now.

const test = require('node:test');
const assert = require('node:assert/strict');
const { openPresenter, openPack, question } = require('./presenter-page');
const { wavBytes, storeMediaFile } = require('./media-fixture');

const TIMER_TICK = [1000, 0.05, 0.08];

const music = (media, text) => question(1, text, { type: 'music', category: 'Music', media });
const PACKS = {
  sounds: {
    name: 'Sounds',
    questions: [
      music('media/clip.wav', 'clip'), // 0
      music('media/missing.wav', 'missing'), // 1
      music('', 'no clip'), // 2
      music('media/second.wav', 'second clip'), // 3
      question(1, 'text'), // 4
      question(1, 'last text'), // 5
    ],
  },
};

async function start(t) {
  const env = await openPresenter(t, { packs: PACKS, clock: true });
  storeMediaFile(env.host, 'sounds', 'media/clip.wav', wavBytes(0.6));
  storeMediaFile(env.host, 'sounds', 'media/second.wav', wavBytes(0.6, { frequency: 660 }));
  const { page } = env;
  await page.clock.pauseAt(Date.now() + 60000);
  await openPack(page, 'sounds');
  await page.check('input[name="progressionMode"][value="timer"]');
  await page.evaluate(() => {
    window.__tones = [];
    window.playTone = (...args) => window.__tones.push(args);
    window.__revoked = [];
    window.__made = [];
    const make = URL.createObjectURL.bind(URL);
    URL.createObjectURL = (blob) => { const url = make(blob); window.__made.push(url); return url; };
    const revoke = URL.revokeObjectURL.bind(URL);
    URL.revokeObjectURL = (url) => { window.__revoked.push(url); revoke(url); };
  });
  return env;
}

/** Shows question `index` of round 1 the way Previous and Right do: no countdown. */
function show(page, index) {
  return page.evaluate((i) => {
    AppRouter.navigate('setup');
    currentRound = 0;
    currentIndex = i;
    renderQuestion(false);
    window.__tones = [];
  }, index);
}

function view(page) {
  return page.evaluate(() => ({
    screen: activeScreen,
    index: currentIndex,
    wait: el.waitMessage.hidden ? '' : el.waitMessage.textContent,
    cluster: el.timerCluster.hidden ? 'hidden' : (el.timerCluster.classList.contains('is-waiting') ? 'waiting' : 'shown'),
    number: el.timerText.textContent,
    hint: el.audioHint.textContent,
    hintError: el.audioHint.classList.contains('is-error'),
    dimmed: el.audioPlayerRow.classList.contains('is-unavailable'),
    timer: PresenterTimer.state().timer,
  }));
}

/** Runs the timer of the question shown to its end; answers its tones and where it led. */
async function runTimerOut(page, seconds = 30) {
  await page.evaluate(() => { window.__tones = []; });
  await page.clock.runFor(seconds * 1000);
  return page.evaluate(() => ({ tones: window.__tones.splice(0), screen: activeScreen, index: currentIndex }));
}

const READY_HINT = 'Play the clip when your teams are ready.';

test('a real clip: Wait 3, 2, 1, the clip plays to its end, then one timer from its full length', async (t) => {
  const { page, pageErrors } = await start(t);
  await show(page, 0);
  assert.deepEqual(await view(page), { screen: 'question', index: 0, wait: 'Wait 3', cluster: 'waiting', number: '🔊', hint: READY_HINT,
    hintError: false, dimmed: false, timer: false });
  await page.waitForFunction(() => el.audioPlayer.src.startsWith('blob:'));
  await page.evaluate(() => {
    window.__events = [];
    for (const type of ['play', 'ended']) el.audioPlayer.addEventListener(type, () => window.__events.push(type));
  });

  // The pause button, +10s, P and Space do not hold the wait.
  await page.click('#timerPauseBtn', { force: true });
  await page.click('#timerAddBtn', { force: true });
  await page.keyboard.press('p');
  await page.keyboard.press(' ');
  assert.deepEqual(await page.evaluate(() => [timerPaused, el.timerText.textContent]), [false, '🔊']);

  await page.clock.runFor(1000);
  assert.equal((await view(page)).wait, 'Wait 2');
  await page.clock.runFor(1000);
  assert.equal((await view(page)).wait, 'Wait 1');
  await page.clock.runFor(1000);
  const playing = await view(page);
  assert.deepEqual([playing.wait, playing.cluster, playing.number, playing.timer], ['', 'shown', '🔊', false]);

  await page.waitForFunction(() => el.audioPlayer.ended);
  await page.waitForFunction(() => PresenterTimer.state().timer);
  const after = await page.evaluate(() => ({
    events: window.__events, number: el.timerText.textContent, button: el.audioPlayBtn.textContent,
    bars: el.audioWaveform.querySelectorAll('.audio-bar.active').length, duration: el.audioDuration.textContent,
  }));
  assert.deepEqual(after, { events: ['play', 'ended'], number: '30', button: '▶', bars: 0, duration: '0:00' });
  assert.deepEqual(await runTimerOut(page), { tones: [TIMER_TICK, TIMER_TICK, TIMER_TICK, [600, 0.08, 0.03]], screen: 'splash', index: 1 },
    'one timer: three ticks and one advance');
  assert.deepEqual(pageErrors, []);
});

test('a missing file, a refused play() and no clip: the timer starts at once, exactly once', async (t) => {
  const { page, pageErrors } = await start(t);

  // Missing: the load fails during the wait.
  await show(page, 1);
  await page.waitForFunction(() => PresenterTimer.state().timer);
  assert.deepEqual(await view(page), { screen: 'question', index: 1, wait: '', cluster: 'shown', number: '30',
    hint: '⚠️ Audio Unavailable: missing.wav', hintError: true, dimmed: true, timer: true });
  await page.click('#audioPlayBtn');
  assert.equal(await page.textContent('#toast'), "Audio clip 'missing.wav' is unavailable.");
  assert.deepEqual(await runTimerOut(page), { tones: [TIMER_TICK, TIMER_TICK, TIMER_TICK, [600, 0.08, 0.03]], screen: 'splash', index: 2 });

  // No clip reference: no wait at all.
  await show(page, 2);
  assert.deepEqual(await view(page), { screen: 'question', index: 2, wait: '', cluster: 'shown', number: '30',
    hint: '⚠️ Audio File Missing: No file specified', hintError: true, dimmed: true, timer: true });
  await page.click('#audioPlayBtn');
  assert.equal(await page.textContent('#toast'), "Audio clip 'No file specified' is unavailable.");
  assert.deepEqual((await runTimerOut(page)).tones.length, 4);

  // Refused: the wait ends, play() is refused, the timer starts.
  await page.evaluate(() => {
    window.__plays = 0;
    HTMLMediaElement.prototype.play = function () {
      window.__plays += 1;
      return Promise.reject(new DOMException('Playback is not allowed.', 'NotAllowedError'));
    };
  });
  await show(page, 0);
  await page.waitForFunction(() => el.audioPlayer.src.startsWith('blob:'));
  await page.clock.runFor(3000);
  await page.waitForFunction(() => PresenterTimer.state().timer);
  const refused = await view(page);
  assert.deepEqual([refused.number, refused.hint, refused.hintError, await page.evaluate(() => window.__plays)], ['30', READY_HINT, false, 1]);
  await page.click('#audioPlayBtn');
  await page.waitForFunction(() => el.toast.textContent === 'Audio playback failed or file unavailable.');
  assert.deepEqual(await runTimerOut(page), { tones: [TIMER_TICK, TIMER_TICK, TIMER_TICK, [600, 0.08, 0.03]], screen: 'splash', index: 1 });
  assert.deepEqual(pageErrors, []);
});

test('late answers of an earlier question never touch the current one', async (t) => {
  const { page, pageErrors } = await start(t);

  // A play() of question 1 refused only after question 5 (text) is shown: its timer runs on alone.
  await page.evaluate(() => {
    window.__refusePlay = [];
    HTMLMediaElement.prototype.play = function () {
      return new Promise((resolve, reject) => window.__refusePlay.push(() => reject(new DOMException('late', 'AbortError'))));
    };
  });
  await show(page, 0);
  await page.waitForFunction(() => el.audioPlayer.src.startsWith('blob:'));
  await page.clock.runFor(3000);
  await page.waitForFunction(() => window.__refusePlay.length === 1);
  await show(page, 4);
  await page.clock.runFor(5000);
  await page.evaluate(() => window.__refusePlay[0]());
  await page.evaluate(() => new Promise((resolve) => queueMicrotask(resolve)));
  await page.clock.runFor(1000);
  assert.deepEqual(await page.evaluate(() => [currentIndex, timeLeft, el.timerText.textContent]), [4, 24, '24']);
  assert.deepEqual(await runTimerOut(page, 24), { tones: [TIMER_TICK, TIMER_TICK, TIMER_TICK, [600, 0.08, 0.03]], screen: 'splash', index: 5 });

  // A slow load of question 1 that answers once question 4 has its own clip: dropped, and no URL
  // of it is left unreleased.
  await page.evaluate(() => {
    const realFetch = window.fetch.bind(window);
    window.__heldFetch = null;
    window.fetch = (url, options) => {
      if (!String(url).includes('clip.wav')) return realFetch(url, options);
      // The body is read before it is answered, so the test knows when the late answer is in.
      return new Promise((resolve) => {
        window.__heldFetch = () => resolve(realFetch(url).then((response) => response.blob()).then((blob) => {
          window.__lateAnswered = true;
          return new Response(blob);
        }));
      });
    };
  });
  await show(page, 0);
  await page.waitForFunction(() => typeof window.__heldFetch === 'function');
  await show(page, 3);
  await page.waitForFunction(() => el.audioPlayer.src.startsWith('blob:'));
  const second = await page.evaluate(() => el.audioPlayer.src);
  await page.evaluate(() => window.__heldFetch());
  await page.waitForFunction(() => window.__lateAnswered === true);
  // The late answer is handled over a few more turns of the page's loop; handled, it has released
  // any clip URL it made (a late clip taken as the source would never be).
  await page.waitForFunction((current) => window.__made.every((url) => url === current || window.__revoked.includes(url)), second);
  assert.equal(await page.evaluate(() => el.audioPlayer.src), second, 'the late clip never becomes the source');
  assert.deepEqual(await page.evaluate((current) => window.__made.filter((url) => url !== current && !window.__revoked.includes(url)), second),
    [], 'every other clip URL was released');

  // Question 4's wait is not cut short by anything of question 1 (no stale error of the cleared source).
  const waiting = await view(page);
  assert.deepEqual([waiting.wait, waiting.cluster, waiting.hint, waiting.timer], ['Wait 3', 'waiting', READY_HINT, false]);

  // Moving on revokes the clip's URL (once its player has settled): it can no longer be read.
  await show(page, 4);
  await page.waitForFunction((url) => window.__revoked.includes(url), second);
  assert.equal(await page.evaluate((url) => fetch(url).then(() => 'read', () => 'gone'), second), 'gone');
  assert.deepEqual(await page.evaluate(() => [el.audioPlayer.hasAttribute('src'), el.audioBlock.hidden]), [false, true]);
  assert.deepEqual(pageErrors, []);
});
