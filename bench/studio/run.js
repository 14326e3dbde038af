// Studio editor responsiveness in the real application (WebKitGTK, needs a display, as
// bench/run-all gives) over one stored pack of 500 questions (text, multiple choice, picture and
// audio rows). Per run (a fresh page load):
// - open: openCreatorEdit from the call until the next frame is painted (the pack's reading
//   included; the editor opens on its Details tab), then the Questions tab shown and painted,
//   and until every row's card is built;
// - rows drawn: renderCreatorRows on the Questions tab, to the next frame, and until every card
//   is built;
// - row keystroke: one input event in a row's question field, its handling, then to the next frame;
// - details keystroke: one input event in the name field (card preview redrawn, draft rewritten);
// - references: the rows' markup parsed into a detached box (the engine's floor for creating
//   the same controls), and the draft's JSON text written to localStorage alone.
// With NX_APP_BEFORE (a program built from the code before) the same runs go to it and to this
// build's program in turn, interleaved. Medians of RUNS (at least 7).
// Run from the repository root: tests/app/under-xvfb node bench/studio/run.js
//
// Then, in the real app: the studio's save of a new pack of SAVE_QUESTIONS questions whose
// pictures and clips (SAVE_MIB in all) were picked as files, and the move of that pack to another
// Pack ID, each against `cp -r` of the same media folder run directly, interleaved.
// SAVE_ONLY=1 runs only this part, EDITOR_ONLY=1 only the first.
'use strict';

const { execFileSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { median } = require('../median');

const QUESTIONS = Number(process.env.QUESTIONS || 500);
const RUNS = Math.max(7, Number(process.env.RUNS || 9));
const TARGETS = { open: 300, questionsShown: 300, rowsDrawn: 300, rowKey: 16 };
const APP_ID = 'com.noggintrix.trivia';

/** A data folder holding one stored pack "big" of QUESTIONS questions. */
function seededDataHome() {
  const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-bench-studio-'));
  const dir = path.join(dataHome, APP_ID);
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
  fs.mkdirSync(path.join(dir, 'quizzes', 'big', 'media'), { recursive: true });
  fs.writeFileSync(path.join(dir, 'quizzes', 'big', 'quiz.json'), JSON.stringify(quiz, null, 2));
  const { questions: _q, ...entry } = quiz;
  fs.writeFileSync(path.join(dir, 'library.json'),
    JSON.stringify({ big: { id: 'big', ...entry, questionCount: QUESTIONS, roundCount: 10, source: 'local' } }));
  return dataHome;
}

// Runs in the page (WebDriver's async script): the figures of one fresh page load.
const MEASURE = `
  const painted = () => new Promise((resolve) => requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve(performance.now());
    channel.port2.postMessage(0);
  }));
  const list = document.getElementById('creatorQuestionList');
  // Resolves once the list holds every row's card (the later ones may come after the paint);
  // NaN after 20 s (the engine can hold a page's timers back), so one run cannot stop the rest.
  const allBuilt = () => new Promise((resolve) => {
    const done = () => list.querySelectorAll(':scope > .creator-row-card').length === creatorRows.length;
    if (done()) { resolve(performance.now()); return; }
    const observer = new MutationObserver(() => {
      if (!done()) return;
      observer.disconnect();
      resolve(performance.now());
    });
    observer.observe(list, { childList: true });
    setTimeout(() => {
      observer.disconnect();
      resolve(NaN);
    }, 20000);
  });
  const out = {};
  let t0 = performance.now();
  const openAll = (async () => { await openCreatorEdit('big'); return allBuilt(); })();
  await new Promise((resolve) => setTimeout(resolve, 0));
  out.open = (await painted()) - t0;
  let t1 = performance.now();
  document.getElementById('tabBtnQuestions').click();
  out.questionsShown = (await painted()) - t1;
  out.openAll = (await openAll) - t0;

  t0 = performance.now();
  renderCreatorRows();
  out.rowsBuilt = performance.now() - t0;
  out.rowsDrawn = (await painted()) - t0;
  out.rowsAll = (await allBuilt()) - t0;
  // Reference: the same cards' markup parsed by the engine into a detached box.
  const markup = list.innerHTML;
  t0 = performance.now();
  document.createElement('div').innerHTML = markup;
  out.parsed = performance.now() - t0;

  if (typeof StudioQuestions.ensureAllRowsBuilt === 'function') StudioQuestions.ensureAllRowsBuilt();
  const field = list.querySelectorAll('[data-field="question"]')[250];
  field.focus();
  await painted();
  field.value += 'x';
  t0 = performance.now();
  field.dispatchEvent(new Event('input', { bubbles: true }));
  out.rowKey = performance.now() - t0;
  out.rowKeyPainted = (await painted()) - t0;
  field.blur();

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
  return out;`;

const HOME_SHOWN = "typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home'";

/** Loads the page afresh and answers one run's figures. */
async function measureOnce(app) {
  await app.eval("creatorHasUnsavedChanges = false; setTimeout(() => location.reload(), 0); return true;");
  // The old page may still answer for a moment: wait until a fresh one has shown Home.
  await app.waitForPage(`!window.__benchOld && ${HOME_SHOWN}`, 120000);
  await app.eval('window.__benchOld = true; return true;');
  return app.eval(MEASURE);
}

async function editorFigures() {
  const { startApp, APP } = require('../../tests/app/app-driver.js');
  const programs = [['after', APP]];
  if (process.env.NX_APP_BEFORE) programs.unshift(['before', process.env.NX_APP_BEFORE]);
  const apps = [];
  const runs = Object.fromEntries(programs.map(([label]) => [label, []]));
  const load = [os.loadavg()[0]];
  try {
    for (const [label, program] of programs) {
      const dataHome = seededDataHome();
      const app = await startApp({ program, dataHome });
      apps.push({ label, app, dataHome });
      await app.waitForPage(HOME_SHOWN, 120000);
      await app.eval("localStorage.setItem('ruzidiVozez.nativeMigrated', 'v1'); return true;");
    }
    for (let i = 0; i < RUNS; i++) {
      for (const { label, app } of apps) runs[label].push(await measureOnce(app));
      load.push(os.loadavg()[0]);
    }
  } finally {
    for (const { app, dataHome } of apps) {
      await app.close();
      fs.rmSync(dataHome, { recursive: true, force: true });
    }
  }
  const rows = [
    ['open a 500-question pack (read, Details tab painted)', 'open', TARGETS.open],
    ['then the Questions tab shown (painted)', 'questionsShown', TARGETS.questionsShown],
    ['open: every row card built', 'openAll'],
    ['rows drawn (renderCreatorRows, painted)', 'rowsDrawn', TARGETS.rowsDrawn],
    ['rows built before the paint (script only)', 'rowsBuilt'],
    ['rows drawn: every row card built', 'rowsAll'],
    ['reference: the same rows parsed from their markup', 'parsed'],
    ['row keystroke (handling)', 'rowKey', TARGETS.rowKey],
    ['row keystroke (to the next frame)', 'rowKeyPainted'],
    ['details keystroke (handling)', 'detailsKey'],
    ['details keystroke (to the next frame)', 'detailsKeyPainted'],
    ['reference: the draft JSON written alone', 'reference'],
  ];
  const labels = programs.map(([label]) => label);
  console.log(`in the app: ${QUESTIONS} questions, median ms of ${RUNS} runs${labels.length > 1 ? ', interleaved' : ''}; `
    + `load average ${Math.min(...load).toFixed(0)} to ${Math.max(...load).toFixed(0)}`);
  console.log(`| measure | ${labels.join(' | ')} | target |`);
  console.log(`|---|${labels.map(() => '---|').join('')}---|`);
  for (const [label, key, target] of rows) {
    const cells = labels.map((name) => {
      const values = runs[name].map((r) => r[key]);
      const late = values.filter((v) => Number.isNaN(v)).length;
      return median(values.filter((v) => !Number.isNaN(v))).toFixed(1) + (late ? ` (${late} runs over 20 s)` : '');
    });
    console.log(`| ${label} | ${cells.join(' | ')} | ${target ? `< ${target}` : ''} |`);
  }
}

const SAVE_QUESTIONS = Number(process.env.SAVE_QUESTIONS || 200);
const SAVE_MIB = Number(process.env.SAVE_MIB || 40);
const SAVE_FILES = 80;
const SAVE_TARGET_RATIO = 3;

/** SAVE_FILES media files of SAVE_MIB in all, half pictures and half clips, random bytes. */
function writeSources(dir) {
  fs.mkdirSync(dir, { recursive: true });
  const size = Math.floor((SAVE_MIB * 1024 * 1024) / SAVE_FILES);
  const names = [];
  for (let i = 0; i < SAVE_FILES; i++) {
    const name = i % 2 ? `clip${i}.mp3` : `pic${i}.png`;
    fs.writeFileSync(path.join(dir, name), crypto.randomBytes(size));
    names.push(name);
  }
  return names;
}

function timedMs(run) {
  const t0 = process.hrtime.bigint();
  run();
  return Number(process.hrtime.bigint() - t0) / 1e6;
}

// Runs in the page: builds a new pack whose rows pick the files in window.__picked, saves
// it, then moves it to another Pack ID; answers both times.
const SAVE_AND_MOVE = `
  const total = arguments[0];
  const id = 'bench-' + arguments[1];
  creatorHasUnsavedChanges = false;
  await openCreatorNew();
  document.getElementById('creatorQuizName').value = 'Bench Save';
  document.getElementById('creatorPackId').value = id;
  creatorRows = [];
  for (let n = 0; n < total; n++) {
    const file = window.__picked[n];
    const type = !file ? 'text' : file.name.endsWith('.png') ? 'image' : 'music';
    creatorRows.push({ round: 1 + Math.floor(n / 20), type, category: 'General', question: 'Question ' + n, answer: 'Answer ' + n,
      media: '', options: { A: '', B: '', C: '', D: '' }, ...(file ? { _tempFile: file } : {}) });
  }
  let t0 = performance.now();
  if (!(await finalizeCreatorQuiz(false))) throw new Error(document.getElementById('creatorDraftStatusText').textContent);
  const save = performance.now() - t0;
  await openCreatorEdit(id);
  document.getElementById('creatorPackId').value = id + '-moved';
  t0 = performance.now();
  if (!(await finalizeCreatorQuiz(false))) throw new Error(document.getElementById('creatorDraftStatusText').textContent);
  const move = performance.now() - t0;
  await quizStorage.deleteQuiz(id + '-moved');
  return { save, move };`;

/**
 * The studio's save and move of a big pack in the real app against `cp -r` of its media. With
 * NX_APP_BEFORE the program built from the code before runs too, each program with its own data
 * folder, in turn with this build's.
 */
async function saveFigures() {
  const { startApp, pickFiles, APP } = require('../../tests/app/app-driver.js');
  const programs = [['after', APP]];
  if (process.env.NX_APP_BEFORE) programs.unshift(['before', process.env.NX_APP_BEFORE]);
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-bench-studio-save-'));
  const apps = [];
  const t = { cp: [], cpSync: [] };
  let names = [];
  let sourceDir = '';
  const loadAverage = () => os.loadavg().map((n) => n.toFixed(1)).join(' ');
  let load = `${loadAverage()} at the start`;
  try {
    for (const [label, program] of programs) {
      const dataHome = path.join(work, `home-${label}`);
      const dataDir = path.join(dataHome, APP_ID);
      // The same random bytes for every program: the first one's sources are copied.
      if (sourceDir === '') {
        sourceDir = path.join(dataDir, 'bench-src');
        names = writeSources(sourceDir);
      } else {
        fs.cpSync(sourceDir, path.join(dataDir, 'bench-src'), { recursive: true });
      }
      const app = await startApp({ program, dataHome });
      apps.push({ label, app });
      t[label] = { save: [], move: [] };
      await app.waitForPage("typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home'", 60000);
      // The files picked once (not timed) as a user picks them: through a file field, so each
      // is backed by its file on the disk, like a pick in the studio.
      await pickFiles(app, names.map((name) => path.join(dataDir, 'bench-src', name)));
    }
    for (let i = 0; i < RUNS; i++) {
      for (const { label, app } of apps) {
        const timing = await app.eval(SAVE_AND_MOVE, SAVE_QUESTIONS, i);
        t[label].save.push(timing.save);
        t[label].move.push(timing.move);
      }
      const copy = path.join(work, `copy-${i}`);
      t.cp.push(timedMs(() => execFileSync('cp', ['-r', sourceDir, copy], { stdio: 'inherit' })));
      fs.rmSync(copy, { recursive: true, force: true });
      // The host flushes every write before answering; cp does not, so the durable reference is cp then sync of the copies.
      t.cpSync.push(timedMs(() => {
        execFileSync('cp', ['-r', sourceDir, copy], { stdio: 'inherit' });
        execFileSync('sync', names.map((name) => path.join(copy, name)), { stdio: 'inherit' });
      }));
      fs.rmSync(copy, { recursive: true, force: true });
    }
    load += `, ${loadAverage()} at the end`;
  } finally {
    for (const { app } of apps) await app.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  const cp = median(t.cp);
  const cpSync = median(t.cpSync);
  console.log(`in the app: ${SAVE_QUESTIONS} questions, ${SAVE_FILES} picked files of ${SAVE_MIB} MiB in all; median of ${RUNS}`
    + `${apps.length > 1 ? ', interleaved' : ''}; load ${load}`);
  console.log('| operation | program | app ms | cp -r ms | app / cp | cp -r + sync ms | app / (cp + sync) | target |');
  console.log('|---|---|---|---|---|---|---|---|');
  for (const [label, key] of [['save (picked files written)', 'save'], ['move (changed Pack ID: media copied, old pack deleted)', 'move']]) {
    for (const { label: program } of apps) {
      const app = median(t[program][key]);
      console.log(`| ${label} | ${program} | ${app.toFixed(0)} | ${cp.toFixed(0)} | ${(app / cp).toFixed(2)} | ${cpSync.toFixed(0)} `
        + `| ${(app / cpSync).toFixed(2)} | ≤ ${SAVE_TARGET_RATIO}x (cp + sync) |`);
    }
  }
}

async function main() {
  if (process.env.SAVE_ONLY !== '1') await editorFigures();
  if (process.env.EDITOR_ONLY !== '1') await saveFigures();
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
