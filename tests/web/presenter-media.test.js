'use strict';
// The question screen's media on the real main page in manual mode: the category badge, pictures
// of a stored pack (shown, missing, empty, an outside address that is never requested, a file URL
// written into the pack that is never used), the "Image Unavailable" box as text, the picture
// layout, and the audio player with a real WAV clip (play, pause, end, times, bars, mute kept
// across questions), its red hints and its toasts.

const test = require('node:test');
const assert = require('node:assert/strict');
const { openPresenter, openPack, question } = require('./presenter-page');
const { wavBytes, pngBytes, storeMediaFile } = require('./media-fixture');

const MARKUP = '<img src=x onerror="window.__pwned=1">';
const OTHER_PACK_FILE = 'OTHER-PACK-FILE';
const picture = (media, category = 'Geography') => question(1, `picture ${media}`, { type: 'image', category, media });
const music = (media) => question(2, `music ${media}`, { type: 'music', category: 'Songs', media });

const PACKS = {
  media: {
    name: 'Media',
    questions: [
      picture('media/flag.png'), // 1.0
      picture('media/gone.png', '   '), // 1.1
      picture('', MARKUP), // 1.2
      picture('https://outside.invalid/x.png'), // 1.3
      picture(`media/${encodeURIComponent(MARKUP)}.png`), // 1.4
      picture(OTHER_PACK_FILE), // 1.5: a file URL written into the pack, naming another pack's picture
      music('media/clip.wav'), // 2.0
      music('media/My%20Song.mp3'), // 2.1
      music(''), // 2.2
      question(2, 'text', { category: 'Software' }), // 2.3
    ],
  },
};

async function start(t) {
  const env = await openPresenter(t, { packs: PACKS });
  storeMediaFile(env.host, 'media', 'media/flag.png', pngBytes(40, 30));
  storeMediaFile(env.host, 'media', 'media/clip.wav', wavBytes(1.2));
  storeMediaFile(env.host, 'other', 'media/secret.png', pngBytes(40, 30));
  const fileUrl = await env.page.evaluate((file) => nxHost.convertFileSrc(file), `${env.host.dataDir}/quizzes/other/media/secret.png`);
  env.host.writeText('quizzes/media/quiz.json', env.host.readText('quizzes/media/quiz.json').replaceAll(OTHER_PACK_FILE, fileUrl));
  const outside = [];
  env.page.on('request', (request) => { if (request.url().includes('outside.invalid')) outside.push(request.url()); });
  await openPack(env.page, 'media');
  return { ...env, outside };
}

function show(page, round, index) {
  return page.evaluate(([r, i]) => {
    AppRouter.navigate('setup');
    currentRound = r;
    currentIndex = i;
    renderQuestion(false);
  }, [round, index]);
}

function pictureView(page) {
  return page.evaluate(() => {
    const img = el.questionImageArea.querySelector('img');
    const box = el.questionImageArea.querySelector('.image-unavailable');
    return {
      media: !el.questionMedia.hidden,
      area: !el.questionImageArea.hidden,
      audio: !el.audioBlock.hidden,
      img: img ? { alt: img.alt, src: img.getAttribute('src').replace(/^.*\/__nxfile\//, 'FILE:') } : null,
      box: box ? [...box.children].map((node) => node.textContent) : null,
      badge: el.questionCategory.hidden ? null : [el.questionCategoryIcon.textContent, el.questionCategoryText.textContent],
    };
  });
}

test('pictures: shown from the pack, the Image Unavailable box, outside addresses never requested', async (t) => {
  const { page, pageErrors, host, outside } = await start(t);
  await show(page, 0, 0);
  await page.waitForFunction(() => {
    const img = el.questionImageArea.querySelector('img');
    return img && img.complete && img.naturalWidth === 40;
  });
  const shown = await pictureView(page);
  assert.deepEqual(shown, {
    media: true, area: true, audio: false, badge: ['🌍', 'Geography'],
    img: { alt: 'Question image', src: `FILE:${encodeURIComponent(`${host.dataDir}/quizzes/media/media/flag.png`)}` }, box: null,
  });

  // Two columns on a wide window (picture left of the text), stacked on a narrow one.
  const sideBySide = () => page.evaluate(() => {
    const picture = el.questionImageArea.getBoundingClientRect();
    const textBox = el.questionText.getBoundingClientRect();
    return picture.right <= textBox.left;
  });
  assert.equal(await sideBySide(), true);
  await page.setViewportSize({ width: 700, height: 800 });
  assert.equal(await sideBySide(), false);
  await page.setViewportSize({ width: 1280, height: 720 });

  const cases = [
    // [index, file name in the box, badge]
    [1, 'gone.png', null],
    [2, 'No file specified', ['?', MARKUP]],
    [3, 'x.png', ['🌍', 'Geography']],
    [4, `${MARKUP}.png`, ['🌍', 'Geography']],
    [5, 'secret.png', ['🌍', 'Geography']],
  ];
  for (const [index, fileName, badge] of cases) {
    await show(page, 0, index);
    await page.waitForFunction(() => el.questionImageArea.querySelector('.image-unavailable'));
    const seen = await pictureView(page);
    assert.deepEqual(seen, { media: true, area: true, audio: false, img: null, box: ['🖼️', 'Image Unavailable', fileName], badge },
      `picture ${index}`);
  }
  // The box keeps the picture's place: 4:3, no taller than 350 pixels.
  const size = await page.evaluate(() => {
    const rect = el.questionImageArea.querySelector('.image-unavailable').getBoundingClientRect();
    return [Math.round(rect.height), Math.round((rect.width / rect.height) * 3)];
  });
  assert.deepEqual(size, [Math.min(Math.round(720 * 0.48), 350), 4]);
  assert.deepEqual(outside, [], 'the outside address was never asked for');
  assert.equal(await page.evaluate(() => window.__pwned === undefined && document.querySelectorAll('#questionScreen img[src="x"]').length), 0);

  // A text question shows no media and its badge.
  await show(page, 1, 3);
  const text = await pictureView(page);
  assert.deepEqual([text.media, text.area, text.audio, text.badge], [false, false, false, ['💻', 'Software']]);
  assert.deepEqual(pageErrors, []);
});

test('the audio player: play, pause, the end, times, bars and mute; hints and toasts of unavailable clips', async (t) => {
  const { page, pageErrors } = await start(t);
  await show(page, 1, 0);
  const player = () => page.evaluate(() => ({
    button: el.audioPlayBtn.textContent,
    current: el.audioCurrentTime.textContent,
    duration: el.audioDuration.textContent,
    bars: el.audioWaveform.querySelectorAll('.audio-bar.active').length,
    hint: el.audioHint.textContent,
    error: el.audioHint.classList.contains('is-error'),
    dimmed: el.audioPlayerRow.classList.contains('is-unavailable'),
    mute: el.audioMuteBtn.textContent,
    muted: el.audioPlayer.muted,
    timer: !el.timerCluster.hidden,
  }));
  const ready = { button: '▶', current: '0:00', duration: '0:00', bars: 0, hint: 'Play the clip when your teams are ready.', error: false,
    dimmed: false, mute: '🔊', muted: false, timer: false };
  const first = await player();
  // The length shows once the clip's metadata is in, which may already be the case.
  assert.deepEqual({ ...first, duration: '0:00' }, ready, 'manual mode: no wait, no timer');
  assert.deepEqual(await page.evaluate(() => [...el.audioWaveform.children].map((bar) => bar.style.height)).then((h) => h.length), 24);

  // Metadata gives the length; the play button plays, and the bars follow the position.
  await page.waitForFunction(() => el.audioDuration.textContent === '0:01');
  await page.evaluate(() => {
    window.__maxBars = 0;
    el.audioPlayer.addEventListener('timeupdate', () => {
      window.__maxBars = Math.max(window.__maxBars, el.audioWaveform.querySelectorAll('.audio-bar.active').length);
    });
  });
  await page.click('#audioPlayBtn');
  await page.waitForFunction(() => el.audioPlayBtn.textContent === '⏸');
  await page.click('#audioPlayBtn');
  await page.waitForFunction(() => el.audioPlayBtn.textContent === '▶' && el.audioPlayer.paused);
  await page.click('#audioPlayBtn');
  await page.waitForFunction(() => el.audioPlayer.ended);
  const ended = await player();
  assert.deepEqual([ended.button, ended.bars, ended.duration], ['▶', 0, '0:01']);
  assert.ok(await page.evaluate(() => window.__maxBars) >= 1, 'bars lit while playing');

  // Mute stays across questions.
  await page.click('#audioMuteBtn');
  assert.deepEqual([(await player()).mute, (await player()).muted], ['🔇', true]);

  await show(page, 1, 1);
  await page.waitForFunction(() => el.audioHint.classList.contains('is-error'));
  assert.deepEqual(await player(), { ...ready, hint: '⚠️ Audio Unavailable: My Song.mp3', error: true, dimmed: true, mute: '🔇',
    muted: true });
  await page.click('#audioPlayBtn');
  assert.equal(await page.textContent('#toast'), "Audio clip 'My Song.mp3' is unavailable.");

  await show(page, 1, 2);
  assert.deepEqual(await player(), { ...ready, hint: '⚠️ Audio File Missing: No file specified', error: true, dimmed: true, mute: '🔇',
    muted: true });
  await page.click('#audioMuteBtn');
  assert.deepEqual([(await player()).mute, (await player()).muted], ['🔊', false]);

  // A refused play on an available clip.
  await show(page, 1, 0);
  await page.waitForFunction(() => el.audioPlayer.src.startsWith('blob:'));
  await page.evaluate(() => {
    HTMLMediaElement.prototype.play = () => Promise.reject(new DOMException('Playback is not allowed.', 'NotAllowedError'));
  });
  await page.click('#audioPlayBtn');
  await page.waitForFunction(() => el.toast.textContent === 'Audio playback failed or file unavailable.');
  await page.waitForFunction(() => el.audioDuration.textContent === '0:01');
  assert.deepEqual(await player(), { ...ready, duration: '0:01' });

  // Home drops the clip and its URL.
  const url = await page.evaluate(() => el.audioPlayer.src);
  await page.click('#returnToStartButton');
  await page.click('#confirmationModalConfirmBtn');
  await page.waitForFunction(() => activeScreen === 'home');
  assert.deepEqual(await page.evaluate(() => el.audioPlayer.hasAttribute('src')), false);
  assert.equal(await page.evaluate((blobUrl) => fetch(blobUrl).then(() => 'read', () => 'gone'), url), 'gone');
  assert.deepEqual(pageErrors, []);
});
