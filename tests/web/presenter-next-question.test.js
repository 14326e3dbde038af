'use strict';
// Moving on to the next question on the real main page in manual mode: the picture loaded and
// decoded while the question before it is shown is the very one shown next (across a round's end
// too, and a picture that cannot load shows its box at once); the clip left behind stops, leaves
// the page and lets go of its URL once the next question is drawn; that media work waits until the
// new question's second frame has begun, so it holds back neither frame; and Right pressed faster
// than frames are drawn lands on the right question with its own picture or clip and nothing else.

const test = require('node:test');
const assert = require('node:assert/strict');
const { openPresenter, openPack, question } = require('./presenter-page');
const { wavBytes, pngBytes, storeMediaFile } = require('./media-fixture');

const picture = (round, media) => question(round, `picture ${media}`, { type: 'image', media });
const music = (round, media) => question(round, `music ${media}`, { type: 'music', media });

const QUESTIONS = [
  question(1, 'opening'), // 0
  picture(1, 'media/one.png'), // 1
  music(1, 'media/one.wav'), // 2
  picture(1, 'media/two.png'), // 3
  music(1, 'media/two.wav'), // 4
  picture(1, 'media/gone.png'), // 5: no such file
  question(1, 'choices', { type: 'mc', options: { A: 'a', B: 'b', C: 'c', D: 'd' } }), // 6
  picture(1, 'media/three.png'), // 7: the round's last
  picture(2, 'media/four.png'), // round 2, 0
];
// Clip lengths tell the clips apart by their size.
const CLIPS = { 'media/one.wav': 1, 'media/two.wav': 2 };

async function start(t) {
  const env = await openPresenter(t, { packs: { night: { name: 'Night', questions: QUESTIONS } } });
  for (const [i, name] of ['one', 'two', 'three', 'four'].entries()) storeMediaFile(env.host, 'night', `media/${name}.png`, pngBytes(40 * (i + 1), 30));
  const clipSizes = {};
  for (const [media, seconds] of Object.entries(CLIPS)) {
    const bytes = wavBytes(seconds);
    storeMediaFile(env.host, 'night', media, bytes);
    clipSizes[media] = bytes.length;
  }
  await openPack(env.page, 'night');
  // Pictures decoded by the page, and clip URLs made and let go of.
  await env.page.evaluate(() => {
    window.__decoded = [];
    window.decodedPicture = (name) => window.__decoded.filter((entry) => decodeURIComponent(entry.img.src).endsWith(name)).pop();
    const decode = HTMLImageElement.prototype.decode;
    HTMLImageElement.prototype.decode = function () {
      const entry = { img: this, settled: false };
      window.__decoded.push(entry);
      const answer = decode.call(this);
      answer.then(() => { entry.settled = 'decoded'; }, () => { entry.settled = 'failed'; });
      return answer;
    };
    window.__urls = { made: [], revoked: [] };
    const create = URL.createObjectURL;
    const revoke = URL.revokeObjectURL;
    URL.createObjectURL = (blob) => { const url = create(blob); window.__urls.made.push(url); return url; };
    URL.revokeObjectURL = (url) => { window.__urls.revoked.push(url); revoke(url); };
    currentRound = 0;
    currentIndex = 0;
    renderQuestion(false);
  });
  await env.page.evaluate(`window.pressRight = ${pressRight};`);
  return { ...env, clipSizes };
}

/** Runs in the page: Right as the keyboard sends it, `times` over, with no frame in between. */
function pressRight(times = 1) {
  for (let i = 0; i < times; i++) document.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
}

function decodedAhead(page, media) {
  return page.waitForFunction((name) => { const entry = decodedPicture(name); return entry && entry.settled; }, media);
}

test('the picture decoded ahead is the one shown next, across a round\'s end; one that cannot load shows its box at once', async (t) => {
  const { page, pageErrors } = await start(t);
  // From the question before each picture: [the picture, how it must have settled ahead].
  const steps = [[0, 'media/one.png', 'decoded'], [2, 'media/two.png', 'decoded'], [4, 'media/gone.png', 'failed'], [6, 'media/three.png', 'decoded']];
  for (const [from, media, settled] of steps) {
    await page.evaluate((i) => { currentIndex = i; renderQuestion(false); }, from);
    await decodedAhead(page, media);
    const seen = await page.evaluate((name) => {
      pressRight();
      const shown = el.questionImageArea.querySelector('img');
      const ahead = decodedPicture(name);
      return {
        index: currentIndex,
        settled: ahead.settled,
        same: shown === ahead.img,
        box: !!el.questionImageArea.querySelector('.image-unavailable'),
        loaded: shown ? shown.complete && shown.naturalWidth > 0 : null,
      };
    }, media);
    const ok = settled === 'decoded';
    assert.deepEqual(seen, { index: from + 1, settled, same: ok, box: !ok, loaded: ok ? true : null }, `Right from question ${from + 1}`);
  }

  // The round's last question holds the next round's first picture ready.
  await decodedAhead(page, 'media/four.png');
  const next = await page.evaluate(() => {
    nextQuestion(false);
    showAnswers();
    revealAllAnswers();
    continueQuiz();
    const shown = el.questionImageArea.querySelector('img');
    return { round: currentRound, same: shown === decodedPicture('media/four.png').img };
  });
  assert.deepEqual(next, { round: 1, same: true });
  assert.deepEqual(pageErrors, []);
});

test('the clip left behind stops, leaves the page and lets go of its URL once the next question is drawn', async (t) => {
  // Twice: a picture, then the other clip's question, drawn in one go.
  for (const [name, presses] of [['Right once', 1], ['Right twice before a frame', 2]]) {
    await t.test(name, (t2) => leaveClip(t2, presses));
  }
});

async function leaveClip(t, presses) {
  const { page, pageErrors } = await start(t);
  await page.evaluate(() => { currentIndex = 2; renderQuestion(false); });
  await page.waitForFunction(() => el.audioPlayer.src.startsWith('blob:') && el.audioPlayer.readyState >= 1);
  await page.click('#audioPlayBtn');
  await page.waitForFunction(() => !el.audioPlayer.paused);
  const url = await page.evaluate(() => el.audioPlayer.src);
  const atKey = await page.evaluate((times) => {
    window.__leaving = el.audioPlayer;
    pressRight(times);
    return {
      index: currentIndex,
      // One player answers to the page's name for it, and it is the new question's.
      named: document.querySelectorAll('#audioPlayer').length === 1 && document.getElementById('audioPlayer') === el.audioPlayer,
      fresh: el.audioPlayer !== window.__leaving && !el.audioPlayer.hasAttribute('src'),
    };
  }, presses);
  assert.deepEqual(atKey, { index: 2 + presses, named: true, fresh: true });
  await page.waitForFunction((blobUrl) => window.__urls.revoked.includes(blobUrl), url);
  const after = await page.evaluate(() => ({
    paused: window.__leaving.paused,
    inPage: window.__leaving.isConnected,
    players: document.querySelectorAll('audio').length,
  }));
  assert.deepEqual(after, { paused: true, inPage: false, players: 1 });
  assert.equal(await page.evaluate((blobUrl) => fetch(blobUrl).then(() => 'read', () => 'gone'), url), 'gone');
  assert.deepEqual(pageErrors, []);
}

test('the clip read, the clip left behind stopped and the next picture loaded wait for the second frame', async (t) => {
  const { page, pageErrors } = await start(t);
  await page.evaluate(() => {
    window.__frames = 0;
    window.__work = [];
    const note = (owner, name, what) => {
      const inner = owner[name];
      owner[name] = (...args) => {
        window.__work.push({ what, frame: window.__frames });
        return inner(...args);
      };
    };
    note(QuestionClip, 'load', 'clip read');
    note(QuestionClip, 'retire', 'clip stopped');
    note(PresenterPictures, 'prepare', 'picture ahead');
  });
  // From the question before, what must follow Right: [from, settled there first, the work].
  const cases = [
    [1, null, ['clip read', 'picture ahead']],
    [2, () => el.audioPlayer.src.startsWith('blob:') && el.audioPlayer.readyState >= 1, ['clip stopped']],
  ];
  for (const [from, settled, expected] of cases) {
    await page.evaluate((i) => { currentIndex = i; renderQuestion(false); }, from);
    if (settled) await page.waitForFunction(settled);
    // Work still waiting from drawing the question before is done before the key.
    await page.evaluate(() => new Promise((resolve) => NextPaint.after(resolve)));
    await page.evaluate(() => {
      window.__work = [];
      window.__frames = 0;
      const tick = () => {
        window.__frames += 1;
        if (window.__frames < 10) requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
      pressRight();
    });
    await page.waitForFunction((n) => window.__work.length >= n, expected.length);
    const work = await page.evaluate(() => window.__work);
    assert.deepEqual(work.map((entry) => entry.what).sort(), [...expected].sort(), `Right from question ${from + 1}`);
    for (const entry of work) assert.ok(entry.frame >= 2, `Right from question ${from + 1}: ${entry.what} in frame ${entry.frame}`);
  }
  assert.deepEqual(pageErrors, []);
});

test('Right pressed faster than frames are drawn lands on the right question with its own picture or clip', async (t) => {
  const { page, pageErrors, clipSizes } = await start(t);
  const view = () => page.evaluate(async () => {
    const imgs = [...el.questionImageArea.querySelectorAll('img')];
    const src = el.audioPlayer.getAttribute('src') || '';
    return {
      index: currentIndex,
      text: el.questionText.textContent,
      pictures: imgs.map((img) => decodeURIComponent(img.getAttribute('src')).replace(/^.*\/media\//, '')),
      box: !!el.questionImageArea.querySelector('.image-unavailable'),
      audio: !el.audioBlock.hidden,
      clipBytes: src ? (await (await fetch(src)).arrayBuffer()).byteLength : 0,
    };
  });

  // Four presses in one go from the opening: the second clip, loaded once it is drawn.
  await page.evaluate(() => pressRight(4));
  await page.waitForFunction(() => el.audioPlayer.src.startsWith('blob:'));
  assert.deepEqual(await view(), { index: 4, text: 'music media/two.wav', pictures: [], box: false, audio: true, clipBytes: clipSizes['media/two.wav'] });

  // Three more, a frame apart: the round's last picture, alone in its area.
  await page.evaluate(async () => {
    for (let i = 0; i < 3; i++) {
      pressRight();
      await new Promise((resolve) => requestAnimationFrame(resolve));
    }
  });
  await page.waitForFunction(() => el.questionImageArea.querySelector('img').complete);
  assert.deepEqual(await view(), { index: 7, text: 'picture media/three.png', pictures: ['three.png'], box: false, audio: false, clipBytes: 0 });

  // Back and forth over the clips in one go: the first clip's question, its clip and no other.
  await page.evaluate(() => {
    for (const key of ['ArrowLeft', 'ArrowLeft', 'ArrowLeft', 'ArrowLeft', 'ArrowLeft', 'ArrowRight', 'ArrowLeft']) {
      document.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
    }
  });
  await page.waitForFunction(() => el.audioPlayer.src.startsWith('blob:'));
  assert.deepEqual(await view(), { index: 2, text: 'music media/one.wav', pictures: [], box: false, audio: true, clipBytes: clipSizes['media/one.wav'] });
  // Every clip URL but the one shown is let go of, and one player is left in the page.
  await page.waitForFunction(() => window.__urls.made.filter((url) => !window.__urls.revoked.includes(url)).length === 1
    && document.querySelectorAll('audio').length === 1);
  assert.equal(await page.evaluate(() => window.__urls.made.find((url) => !window.__urls.revoked.includes(url)) === el.audioPlayer.src), true);
  assert.deepEqual(pageErrors, []);
});
