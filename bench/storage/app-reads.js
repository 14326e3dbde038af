'use strict';
// Reads in the real app while its start-up work runs, over PACKS (50) stored packs whose covers
// and question media point outside their pack in every way a hostile package or an edited
// library.json can. Each run starts the app on a fresh data folder (under a display, through
// WebKitWebDriver as the whole-app tests do) and times, in the page's clock, from the call to
// its answer:
// - quizStorage.getQuiz and listQuizzes, called together as soon as the page has loaded (the
//   storage's start and the first drawings of Home, Library and the studio library under way);
// - the same two, called right after a pack is opened on the setup screen;
// - the same two once the app is idle, the reference.
// OTHER_APP=/path/to/noggintrix adds a second side, another build (a copy of the binary from
// before a change, with its webext/ folder beside it), interleaved run by run with this build.
// Run from the repository root: xvfb-run -a node bench/storage/app-reads.js   (RUNS=7 at least)

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startApp, makeDataHome } = require('../../tests/app/app-driver');
const { median } = require('../median');

const RUNS = Math.max(7, Number(process.env.RUNS || 7));
const PACKS = Number(process.env.PACKS || 50);
const APP_ID = 'com.noggintrix.trivia';
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');
const build = process.env.NX_BUILD_DIR || path.join(__dirname, '../../build');
const SIDES = { after: path.join(build, 'noggintrix') };
if (process.env.OTHER_APP) SIDES.before = process.env.OTHER_APP;

/** The hostile references, cycled through the packs' covers, registry covers and question media. */
function hostileReferences(root, outside) {
  const inOtherPack = path.join(root, 'quizzes/hostile-00/media/own.png');
  return [
    '../../../../../../etc/passwd',
    'media/../../hostile-00/media/own.png',
    '/etc/passwd',
    path.join(outside, 'x.png'),
    `file://${outside}/x.png`,
    `nxfile://localhost/${encodeURIComponent(path.join(outside, 'x.png'))}`,
    `nxfile://localhost/${encodeURIComponent(inOtherPack)}`,
    'media/link-file.png',
    'media/link-dir/x.png',
    'media/link-dir',
    'media/link-other-pack.png',
    'data:image/svg+xml,<svg xmlns="http://www.w3.org/2000/svg"/>',
    'javascript:window.__pwned=1',
    'media/nul\u0000.png',
    'media\\..\\..\\..\\x.png',
    '"><img src=x onerror="window.__pwned=1">',
  ];
}

function seed(dataHome, outside) {
  const root = path.join(dataHome, APP_ID);
  fs.mkdirSync(path.join(outside, 'pics'), { recursive: true });
  fs.writeFileSync(path.join(outside, 'x.png'), PNG);
  fs.writeFileSync(path.join(outside, 'pics/x.png'), PNG);
  const references = hostileReferences(root, outside);
  const registry = {};
  for (let i = 0; i < PACKS; i++) {
    const id = `hostile-${String(i).padStart(2, '0')}`;
    const media = path.join(root, 'quizzes', id, 'media');
    fs.mkdirSync(media, { recursive: true });
    fs.writeFileSync(path.join(media, 'own.png'), PNG);
    fs.symlinkSync(path.join(outside, 'x.png'), path.join(media, 'link-file.png'));
    fs.symlinkSync(path.join(outside, 'pics'), path.join(media, 'link-dir'));
    fs.symlinkSync('../../hostile-00/media/own.png', path.join(media, 'link-other-pack.png'));
    const questions = references.map((reference, q) => ({ round: 1 + (q % 3), type: 'image', category: 'c', question: `q${q}`,
      answer: 'a', media: reference, options: {} }));
    const quiz = { packVersion: '1.0.0', name: `Hostile ${i}`, description: 'd', author: '', category: 'General', difficulty: 'Easy',
      audience: 'All', tags: [], coverImage: references[i % references.length], theme: '', questionCount: questions.length,
      roundCount: 3, questions };
    fs.writeFileSync(path.join(root, 'quizzes', id, 'quiz.json'), JSON.stringify(quiz, null, 2));
    const { questions: _, ...entry } = quiz;
    registry[id] = { id, ...entry, coverImage: references[(i + 5) % references.length], source: 'local' };
  }
  fs.writeFileSync(path.join(root, 'library.json'), JSON.stringify(registry));
}

// Page code: calls both reads at once and answers each one's time to its answer, in ms.
const TIME_READS = `
  const id = arguments[0];
  const start = performance.now();
  const took = {};
  await Promise.all([
    quizStorage.getQuiz(id).then(() => { took.getQuiz = performance.now() - start; }),
    quizStorage.listQuizzes().then(() => { took.listQuizzes = performance.now() - start; }),
  ]);
  return took;`;

async function oneRun(program) {
  const dataHome = makeDataHome();
  const outside = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-outside-'));
  seed(dataHome, outside);
  const app = await startApp({ dataHome, program });
  try {
    const afterStart = await app.eval(TIME_READS, 'hostile-05');
    await app.waitForPage("typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home'", 60000);
    const afterOpen = await app.eval(`
      AppRouter.navigate('setup');
      window.__opening = loadQuizPackById('hostile-07');
      ${TIME_READS}`, 'hostile-05');
    await app.eval('await window.__opening; await new Promise((resolve) => setTimeout(resolve, 1500));');
    const idle = await app.eval(TIME_READS, 'hostile-05');
    return { afterStart, afterOpen, idle };
  } finally {
    await app.close();
    fs.rmSync(dataHome, { recursive: true, force: true });
    fs.rmSync(outside, { recursive: true, force: true });
  }
}

(async () => {
  const names = Object.keys(SIDES);
  const samples = Object.fromEntries(names.map((name) => [name, {}]));
  const loadBefore = os.loadavg()[0];
  for (let run = 0; run < RUNS; run++) {
    const order = run % 2 ? [...names].reverse() : names;
    for (const name of order) {
      const result = await oneRun(SIDES[name]);
      for (const [moment, took] of Object.entries(result)) {
        for (const [read, ms] of Object.entries(took)) (samples[name][`${read}, ${moment}`] ||= []).push(ms);
      }
      console.error(`run ${run + 1} ${name}: ${JSON.stringify(result)}`);
    }
  }
  console.log(`${PACKS} hostile-cover packs, ${RUNS} runs per side, median ms from call to answer `
    + `(load average ${loadBefore.toFixed(1)} at the start, ${os.loadavg()[0].toFixed(1)} at the end)`);
  for (const measure of Object.keys(samples[names[0]])) {
    console.log(`  ${measure.padEnd(28)} ${names.map((name) => `${name} ${median(samples[name][measure]).toFixed(0).padStart(6)}`).join('   ')}`);
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
