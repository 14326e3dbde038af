'use strict';
// Times the presenter's Right key in the real app: a stored pack of 50 questions (text, multiple
// choice, 1920 x 1080 PNG and JPEG pictures, WAV clips) is run through in the manual mode, one
// Right press after another, and each press is timed in the page from the key event to the
// second animation frame after the next question was drawn (the first frame that shows it has
// then been painted). Each night is a fresh app with a fresh data folder; with OTHER_APP (another
// build of the binary, its webext/ folder beside it) the nights of the two builds alternate.
// Before each press the same is timed for one line of text changed on the question screen: the
// engine's floor for any change painted at that moment, on that machine.
// Run from the repository root under a display:
// xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" node bench/presenter/run.js
// RUNS=nights per build (default 5), PAUSE_MS=time on each question before the next press.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startApp, APP } = require('../../tests/app/app-driver.js');
const { wavFile } = require('../../tests/app/wav-file.js');
const { median } = require('../median');

const RUNS = Math.max(1, Number(process.env.RUNS || 5));
const PAUSE_MS = Number(process.env.PAUSE_MS || 1000);
const APP_ID = 'com.noggintrix.trivia';
const PACK_ID = 'night';
const ROUNDS = 5;
// One round: the kinds of its ten questions, in order.
const ROUND_KINDS = ['text', 'image', 'mc', 'music', 'image', 'text', 'mc', 'image', 'music', 'mc'];
const PICTURE = { width: 1920, height: 1080 };
const CLIP_SECONDS = 20;
const RIGHT = '\uE014';
const KINDS = ['text', 'mc', 'image', 'music'];

const SIDES = { after: process.env.NX_APP || APP };
if (process.env.OTHER_APP) SIDES.before = process.env.OTHER_APP;

const SHORT_TEXTS = [
  'Which planet has the shortest day?',
  'What is the capital city of Australia?',
  'How many strings does a standard violin have?',
  'Which element has the chemical symbol Fe?',
];
const LONG_TEXT = 'In the year that the first permanent crossing of the strait opened to traffic, after more than a '
  + 'decade of planning, two public votes and a dispute over the colour of its towers, which of these cities '
  + 'hosted the summer games, and which team won the most gold medals there?';
const LONG_OPTIONS = {
  A: 'The city on the northern shore, whose stadium was later turned into a park',
  B: 'The city on the southern shore, with the new harbour and its floating stage',
  C: 'The inland capital, which held the opening night in its old cathedral square',
  D: 'None of them: the games went abroad that year after a late change of plans',
};

/** A 16-bit stereo PCM WAV of a few chords, `seconds` long, at 44.1 kHz. */
function wavBytes(seconds, seed) {
  const rate = 44100;
  const frames = Math.round(seconds * rate);
  const data = Buffer.alloc(frames * 4);
  const base = 220 * (1 + (seed % 5) / 8);
  for (let i = 0; i < frames; i++) {
    const t = i / rate;
    const chord = Math.floor(t / 2) % 3;
    const f = base * [1, 1.25, 1.5][chord];
    const s = 0.3 * Math.sin(2 * Math.PI * f * t) + 0.2 * Math.sin(2 * Math.PI * f * 1.5 * t) + 0.1 * Math.sin(2 * Math.PI * f * 2 * t);
    const v = Math.round(s * 20000);
    data.writeInt16LE(v, i * 4);
    data.writeInt16LE(Math.round(v * 0.8), i * 4 + 2);
  }
  return wavFile(data, { channels: 2, rate });
}

/**
 * Runs in the page: draws a photo-like scene (sky, sun, hills, shapes, grain) of `width` x
 * `height`, encodes it as `type` and writes it to `target` below the app's data folder.
 */
async function paintPicture(target, type, width, height, seed) {
  let state = seed * 9301 + 49297;
  const random = () => {
    state = (state * 9301 + 49297) % 233280;
    return state / 233280;
  };
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const g = canvas.getContext('2d');
  const sky = g.createLinearGradient(0, 0, 0, height);
  sky.addColorStop(0, `hsl(${200 + seed * 13 % 40}, 70%, 45%)`);
  sky.addColorStop(1, `hsl(${30 + seed * 7 % 30}, 80%, 80%)`);
  g.fillStyle = sky;
  g.fillRect(0, 0, width, height);
  g.fillStyle = 'rgba(255, 230, 150, 0.9)';
  g.beginPath();
  g.arc(width * (0.2 + random() * 0.6), height * 0.3, height * 0.08, 0, Math.PI * 2);
  g.fill();
  for (let layer = 0; layer < 4; layer++) {
    g.fillStyle = `hsl(${90 + layer * 20 + seed % 30}, ${40 + layer * 10}%, ${35 - layer * 6}%)`;
    g.beginPath();
    g.moveTo(0, height);
    for (let x = 0; x <= width; x += 40) g.lineTo(x, height * (0.5 + layer * 0.12) + Math.sin(x / (150 + layer * 60) + seed) * 60 + random() * 20);
    g.lineTo(width, height);
    g.fill();
  }
  for (let i = 0; i < 120; i++) {
    g.fillStyle = `hsla(${random() * 360}, 60%, ${30 + random() * 50}%, ${0.2 + random() * 0.5})`;
    g.beginPath();
    g.arc(random() * width, random() * height, 5 + random() * 60, 0, Math.PI * 2);
    g.fill();
  }
  // Grain, as a camera leaves it: what makes a photo's PNG large.
  const image = g.getImageData(0, 0, width, height);
  const px = image.data;
  for (let i = 0; i < px.length; i += 4) {
    const n = (random() - 0.5) * 24;
    px[i] += n;
    px[i + 1] += n;
    px[i + 2] += n;
  }
  g.putImageData(image, 0, 0);
  const blob = await new Promise((resolve) => canvas.toBlob(resolve, type, 0.9));
  if (!blob || blob.type !== type) throw new Error(`the canvas cannot encode ${type}`);
  await nxHost.fs.writeFile(target, new Uint8Array(await blob.arrayBuffer()), { base: 'appLocalData' });
  return blob.size;
}

/** The pack's questions; `media` names the files makePack writes. */
function packQuestions() {
  const questions = [];
  let pictures = 0;
  let clips = 0;
  for (let round = 1; round <= ROUNDS; round++) {
    for (const [i, kind] of ROUND_KINDS.entries()) {
      const n = questions.length;
      // Every fourth question is a long one, which the presenter steps down to fit.
      const long = n % 4 === 3;
      const text = long ? LONG_TEXT : `${SHORT_TEXTS[n % SHORT_TEXTS.length]} (${n + 1})`;
      const q = { round, type: kind, category: ['History', 'Music', 'Science', 'Geography'][i % 4], question: text, answer: 'B',
        media: '', options: {} };
      if (kind === 'mc') q.options = long ? LONG_OPTIONS : { A: 'Mercury', B: 'Jupiter', C: 'Saturn', D: 'Neptune' };
      if (kind === 'image') q.media = `media/picture-${String(++pictures).padStart(2, '0')}.${pictures % 2 ? 'jpg' : 'png'}`;
      if (kind === 'music') q.media = `media/clip-${String(++clips).padStart(2, '0')}.wav`;
      questions.push(q);
    }
  }
  return questions;
}

/** A data folder holding the stored pack, its media made by the app's own canvas encoders. */
async function makePack(work) {
  const dataHome = path.join(work, 'template');
  const appData = path.join(dataHome, APP_ID);
  const dir = path.join(appData, 'quizzes', PACK_ID);
  fs.mkdirSync(path.join(dir, 'media'), { recursive: true });
  const questions = packQuestions();
  fs.mkdirSync(path.join(work, 'maker'));
  const maker = await startApp({ dataHome: path.join(work, 'maker') });
  const sizes = { jpg: [], png: [], wav: [] };
  try {
    await maker.eval(`await whenStorageReady();
      await nxHost.fs.mkdir(arguments[0], { base: 'appLocalData', recursive: true });
      return true;`, `quizzes/${PACK_ID}/media`);
    for (const [seed, q] of questions.entries()) {
      if (q.type !== 'image') continue;
      const type = q.media.endsWith('.jpg') ? 'image/jpeg' : 'image/png';
      const target = `quizzes/${PACK_ID}/${q.media}`;
      sizes[q.media.slice(-3)].push(await maker.eval(`return await (${paintPicture})(...arguments);`,
        target, type, PICTURE.width, PICTURE.height, seed + 1));
    }
  } finally {
    await maker.close();
  }
  fs.cpSync(path.join(work, 'maker', APP_ID, 'quizzes', PACK_ID, 'media'), path.join(dir, 'media'), { recursive: true });
  for (const [seed, q] of questions.entries()) {
    if (q.type !== 'music') continue;
    const bytes = wavBytes(CLIP_SECONDS, seed);
    fs.writeFileSync(path.join(dir, q.media), bytes);
    sizes.wav.push(bytes.length);
  }
  const quiz = { packVersion: '1.0.0', name: 'Bench Night', description: '', author: '', category: 'General', difficulty: 'Medium',
    audience: 'Adults', tags: [], coverImage: '', theme: 'noggintrix-classic', questionCount: questions.length, roundCount: ROUNDS, questions };
  fs.writeFileSync(path.join(dir, 'quiz.json'), JSON.stringify(quiz, null, 2));
  const { questions: _omitted, ...entry } = quiz;
  fs.writeFileSync(path.join(appData, 'library.json'), JSON.stringify({ [PACK_ID]: { id: PACK_ID, ...entry, source: 'local' } }));
  return { dataHome, questions, sizes };
}

/**
 * Runs in the page before the night: every Right press on the question screen is timed from its
 * event to the second animation frame after it, with the share of the key's own handling, of the
 * fit, the media and the router inside it, and, for a picture still loading then, to the picture
 * decoded and painted.
 */
function installTiming() {
  const spans = ['fit', 'media', 'navigate'];
  let current = null;
  let answer = null;
  window.__nextPress = () => new Promise((resolve) => { answer = resolve; });
  const wrap = (owner, name, span) => {
    const inner = owner[name];
    owner[name] = function (...args) {
      const t = performance.now();
      try {
        return inner.apply(this, args);
      } finally {
        if (current) current[span] += performance.now() - t;
      }
    };
  };
  wrap(PresenterFit, 'fitQuestion', 'fit');
  wrap(window, 'renderMedia', 'media');
  wrap(AppRouter, 'navigate', 'navigate');
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve(performance.now())));
  window.addEventListener('keydown', (event) => {
    if (event.key !== 'ArrowRight' || activeScreen !== 'question') return;
    const start = event.timeStamp;
    const press = { from: currentIndex, queued: performance.now() - start };
    for (const span of spans) press[span] = 0;
    current = press;
    (async () => {
      press.frame1 = (await frame()) - start;
      // A task queued from an animation frame runs once that frame's rendering is done.
      await new Promise((resolve) => setTimeout(resolve, 0));
      press.rendered = performance.now() - start;
      press.ms = (await frame()) - start;
      press.screen = activeScreen;
      press.type = el.questionScreen.dataset.questionType;
      press.text = el.questionText.textContent;
      press.fitScale = el.questionScreen.style.getPropertyValue('--question-fit') || '1';
      const img = el.questionImageArea.querySelector('img');
      if (img) {
        press.pictureReady = img.complete && img.naturalWidth > 0;
        if (!press.pictureReady) {
          try { await img.decode(); } catch (_) { /* shown as unavailable */ }
          await frame();
          await frame();
        }
        press.pictureMs = performance.now() - start;
      }
      if (answer) answer(press);
    })();
  }, true);
  // After the presenter's own handler on the document.
  window.addEventListener('keydown', (event) => {
    if (current && event.key === 'ArrowRight') {
      current.handled = performance.now() - event.timeStamp;
      current = null;
    }
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** One night in a fresh app: every question of every round, moved on by Right. */
async function night(program, template) {
  const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-bench-presenter-'));
  fs.cpSync(template, dataHome, { recursive: true });
  const app = await startApp({ program, dataHome });
  const presses = [];
  const references = [];
  try {
    await app.eval(`await whenStorageReady();
      AppRouter.navigate('setup');
      await loadQuizPackById(arguments[0]);
      document.querySelector('input[name="progressionMode"][value="manual"]').checked = true;
      el.launchQuizBtn.click();
      el.startQuizBtn.click();
      return true;`, PACK_ID);
    await app.waitForPage("activeScreen === 'question'");
    await app.eval(`(${installTiming})(); return true;`);
    for (let round = 0; round < ROUNDS; round++) {
      for (let index = 0; index < ROUND_KINDS.length; index++) {
        await sleep(PAUSE_MS);
        // A clip is played, as the host does, and is still playing when the key comes.
        if (ROUND_KINDS[index] === 'music') {
          await app.waitForPage("el.audioPlayer.src.startsWith('blob:') && el.audioPlayer.readyState >= 1", 30000);
          await app.eval('el.audioPlayBtn.click(); return true;');
          await app.waitForPage('!el.audioPlayer.paused', 30000);
          await sleep(200);
        }
        if (index === ROUND_KINDS.length - 1) {
          // The round's end: the break, the answers, the next round's first question, untimed.
          await app.eval('nextQuestion(false); showAnswers(); revealAllAnswers(); continueQuiz(); return true;');
          continue;
        }
        // The engine's floor at this moment: one line of text changed on the same screen.
        references.push(await app.eval(`return await new Promise((resolve) => setTimeout(() => {
          const start = performance.now();
          el.questionCounter.textContent += '\\u00a0';
          requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - start)));
        }, 0));`));
        await app.eval('window.__press = window.__nextPress(); return true;');
        await app.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: [
          { type: 'keyDown', value: RIGHT }, { type: 'keyUp', value: RIGHT }] }] });
        const press = await app.eval('return await window.__press;');
        if (press.screen !== 'question' || press.from !== index || press.text === '') {
          throw new Error(`a Right press on question ${index + 1} of round ${round + 1} did not show the next question: ${JSON.stringify(press)}`);
        }
        presses.push(press);
      }
    }
  } finally {
    await app.close();
    fs.rmSync(dataHome, { recursive: true, force: true });
  }
  return { presses, references };
}

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.max(0, Math.ceil(p * sorted.length) - 1)];
}

const ms = (n) => (n === undefined ? '-' : `${n.toFixed(0)}`);

function row(label, presses) {
  const t = presses.map((p) => p.ms);
  return `| ${label} | ${presses.length} | ${ms(median(t))} | ${ms(percentile(t, 0.95))} | ${ms(Math.max(...t))} |`;
}

function report(name, presses) {
  const pictures = presses.filter((p) => p.type === 'image');
  const ready = pictures.filter((p) => p.pictureReady).length;
  const split = ['queued', 'fit', 'media', 'navigate', 'handled', 'frame1', 'rendered'].map((k) => `${k} ${median(presses.map((p) => p[k])).toFixed(1)}`);
  const stepped = presses.filter((p) => p.fitScale !== '1').map((p) => p.fit);
  console.log(`${name}: median ms of each part: ${split.join(', ')}`);
  for (const kind of KINDS) {
    const ofKind = presses.filter((p) => p.type === kind);
    const parts = ['handled', 'frame1', 'rendered', 'ms'].map((k) => `${k} ${median(ofKind.map((p) => p[k])).toFixed(1)}`);
    console.log(`${name}: arriving at ${kind}, median ms: ${parts.join(', ')}`);
  }
  console.log(`${name}: the fit of the ${stepped.length} questions drawn smaller: median ${median(stepped).toFixed(1)}, worst ${Math.max(...stepped).toFixed(1)} ms`);
  console.log(`${name}: pictures loaded by the second frame: ${ready} of ${pictures.length}; key to picture painted: median ${ms(median(pictures.map((p) => p.pictureMs)))}, `
    + `95th ${ms(percentile(pictures.map((p) => p.pictureMs), 0.95))}, worst ${ms(Math.max(...pictures.map((p) => p.pictureMs)))} ms`);
}

async function main() {
  for (const program of Object.values(SIDES)) {
    if (!fs.existsSync(program)) throw new Error(`${program} is missing: build it first`);
  }
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-bench-presenter-pack-'));
  try {
    const loadAtStart = os.loadavg();
    const { dataHome, sizes } = await makePack(work);
    const kib = (list) => `${(median(list) / 1024).toFixed(0)} KiB`;
    console.log(`pack: ${ROUNDS * ROUND_KINDS.length} questions in ${ROUNDS} rounds; ${sizes.jpg.length} JPEG (median ${kib(sizes.jpg)}) and `
      + `${sizes.png.length} PNG (median ${kib(sizes.png)}) pictures of ${PICTURE.width} x ${PICTURE.height}, ${sizes.wav.length} WAV clips of `
      + `${CLIP_SECONDS} s (${kib(sizes.wav)}); ${RUNS} nights per build, ${PAUSE_MS} ms on each question`);
    const names = Object.keys(SIDES);
    const presses = Object.fromEntries(names.map((name) => [name, []]));
    const references = Object.fromEntries(names.map((name) => [name, []]));
    for (let i = 0; i < RUNS; i++) {
      const order = names.map((_, k) => names[(i + k) % names.length]);
      for (const name of order) {
        const seen = await night(SIDES[name], dataHome);
        presses[name].push(...seen.presses);
        references[name].push(...seen.references);
      }
    }
    console.log(`load average (1, 5, 15 min): ${loadAtStart.map((x) => x.toFixed(1)).join(' ')} at the start, ${os.loadavg().map((x) => x.toFixed(1)).join(' ')} at the end`);
    console.log('Right to the next question painted (two frames), ms:');
    console.log('| build, arriving at | presses | median | 95th percentile | worst |');
    console.log('|---|---|---|---|---|');
    for (const name of names) {
      console.log(row(`${name}, every question`, presses[name]));
      for (const kind of KINDS) console.log(row(`${name}, ${kind}`, presses[name].filter((p) => p.type === kind)));
      console.log(row(`${name}, reference: one line of text changed`, references[name].map((ms) => ({ ms }))));
    }
    for (const name of names) report(name, presses[name]);
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
