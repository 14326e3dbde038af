// Studio editor responsiveness: the real main page in Chromium with the fake host over one stored
// pack of 500 questions (text, multiple choice, picture and audio rows). Per run (a fresh page
// load):
// - open: openCreatorEdit from the call until the rows are drawn and the next frame is painted
//   (the pack's reading included);
// - rows drawn: renderCreatorRows alone, to the next frame;
// - row keystroke: one input event in a row's question field, its handling (write-back and the
//   whole draft rewritten), then to the next frame;
// - details keystroke: one input event in the name field (card preview redrawn, draft rewritten);
// - references: the rows' markup parsed into a detached box (the engine's floor for creating
//   the same controls), and the draft's JSON text written to localStorage alone (the floor of
//   every keystroke).
// Medians of RUNS (at least 7). Run from the repository root: node bench/studio/run.js
'use strict';

const { FakeHost } = require('../../tests/web/fake-host');
const { launchChromium, ORIGIN } = require('../../tests/web/chromium');

const QUESTIONS = Number(process.env.QUESTIONS || 500);
const RUNS = Math.max(7, Number(process.env.RUNS || 9));
const MAIN_PAGE = `${ORIGIN}/noggintrix-trivia.html`;
const TARGETS = { open: 300, rowKey: 16, detailsKey: 16 };

function seed(host) {
  const types = ['text', 'mc', 'image', 'music'];
  const questions = [];
  for (let i = 0; i < QUESTIONS; i++) {
    const type = types[i % types.length];
    questions.push({
      round: 1 + Math.floor(i / 50), type, category: 'General Knowledge', question: `Question number ${i} with a little text`,
      answer: type === 'mc' ? 'B' : `Answer ${i}`, media: type === 'image' ? `media/p${i}.png` : type === 'music' ? `media/c${i}.mp3` : '',
      options: type === 'mc' ? { A: 'one', B: 'two', C: 'three', D: 'four' } : { A: '', B: '', C: '', D: '' },
    });
  }
  const quiz = { packVersion: '1.0.0', name: 'Big Pack', description: 'Five hundred questions', author: 'Bench', category: 'General',
    difficulty: 'Medium', audience: 'All Ages', tags: ['a'], coverImage: '', theme: 'noggintrix-classic', questions };
  host.writeText('quizzes/big/quiz.json', JSON.stringify(quiz, null, 2));
  const { questions: _q, ...entry } = quiz;
  host.writeText('library.json', JSON.stringify({ big: { id: 'big', ...entry, questionCount: QUESTIONS, roundCount: 10, source: 'local' } }));
}

async function measure(page) {
  return page.evaluate(async () => {
    const painted = () => new Promise((resolve) => requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve(performance.now());
      channel.port2.postMessage(0);
    }));
    const out = {};
    let t0 = performance.now();
    await openCreatorEdit('big');
    out.open = (await painted()) - t0;
    document.getElementById('tabBtnQuestions').click();
    await painted();
    t0 = performance.now();
    renderCreatorRows();
    out.rowsBuilt = performance.now() - t0;
    out.rowsDrawn = (await painted()) - t0;
    // Reference: the same cards' markup parsed by the engine into a detached box, the floor of
    // creating that many controls at all.
    const markup = document.getElementById('creatorQuestionList').innerHTML;
    t0 = performance.now();
    document.createElement('div').innerHTML = markup;
    out.parsed = performance.now() - t0;

    const field = document.querySelectorAll('#creatorQuestionList [data-field="question"]')[250];
    field.value += 'x';
    t0 = performance.now();
    field.dispatchEvent(new Event('input', { bubbles: true }));
    out.rowKey = performance.now() - t0;
    out.rowKeyPainted = (await painted()) - t0;

    document.getElementById('tabBtnDetails').click();
    await painted();
    const name = document.getElementById('creatorQuizName');
    name.value += 'y';
    t0 = performance.now();
    name.dispatchEvent(new Event('input', { bubbles: true }));
    out.detailsKey = performance.now() - t0;
    out.detailsKeyPainted = (await painted()) - t0;

    t0 = performance.now();
    localStorage.setItem('bench.reference', JSON.stringify({ questions: creatorRows }));
    out.reference = performance.now() - t0;
    localStorage.removeItem('bench.reference');
    creatorHasUnsavedChanges = false;
    return out;
  });
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

async function main() {
  const host = new FakeHost();
  seed(host);
  const browser = await launchChromium(host);
  const runs = [];
  try {
    await browser.page.setViewportSize({ width: 1280, height: 800 });
    for (let i = 0; i < RUNS; i++) {
      await browser.page.goto(MAIN_PAGE);
      await browser.page.evaluate(() => localStorage.setItem('ruzidiVozez.nativeMigrated', 'v1'));
      await browser.page.waitForFunction(() => typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home');
      runs.push(await measure(browser.page));
    }
  } finally {
    await browser.close();
    host.cleanup();
  }
  const rows = [
    ['open a 500-question pack (read, rows drawn, painted)', 'open', TARGETS.open],
    ['rows built (renderCreatorRows, script only)', 'rowsBuilt'],
    ['rows drawn (renderCreatorRows, painted)', 'rowsDrawn', TARGETS.open],
    ['reference: the same rows parsed from their markup', 'parsed'],
    ['row keystroke (handling)', 'rowKey', TARGETS.rowKey],
    ['row keystroke (to the next frame)', 'rowKeyPainted'],
    ['details keystroke (handling)', 'detailsKey', TARGETS.detailsKey],
    ['details keystroke (to the next frame)', 'detailsKeyPainted'],
    ['reference: the draft JSON written alone', 'reference'],
  ];
  console.log(`| measure, median ms of ${RUNS} runs, ${QUESTIONS} questions | ms | target |`);
  console.log('|---|---|---|');
  for (const [label, key, target] of rows) {
    console.log(`| ${label} | ${median(runs.map((r) => r[key])).toFixed(1)} | ${target ? `< ${target}` : ''} |`);
  }
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
