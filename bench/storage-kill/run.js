'use strict';
// Kill loop: a child process saves, installs, marks and deletes packs through the page's real
// storage scripts over a real folder (the fake host bridge, node fs underneath) and is killed
// with SIGKILL at random moments; each next start is a fresh process that first checks that
// every pack saved before the loop still loads whole, then goes on writing. A final fresh
// process checks once more. Run from the repository root:
//
//   node bench/storage-kill/run.js [kills=300] [seed=1]

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { FakeHost } = require('../../tests/web/fake-host');
const { makePackageStorage, manifestOf } = require('../../tests/web/package-fixture');
const { seededRandom: random } = require('../../tests/web/package-random');

const SEEDED = ['alpha', 'beta', 'gamma', 'delta'];
const INSTALLED = ['catalogue-1', 'catalogue-2'];
const QUESTIONS = 8;
const KILL_WINDOW_MS = 250;

function picked(name, size, fill) {
  const bytes = new Uint8Array(size).fill(fill);
  return { name, arrayBuffer: async () => bytes.buffer.slice(0) };
}

/** A pack of QUESTIONS picture questions whose pictures are picked files, with a picked cover. */
function packWithPicks(name, rnd) {
  const questions = [];
  for (let i = 0; i < QUESTIONS; i++) {
    questions.push({ round: 1 + (i % 3), type: 'image', category: 'Kill', question: `${name} ${i}`, answer: 'A', media: '',
      options: { A: '', B: '', C: '', D: '' }, _tempFile: picked(`pic-${i % 3}.png`, 2000 + rnd.int(60000), rnd.int(256)) });
  }
  return { name, _tempCoverFile: picked('cover.png', 5000 + rnd.int(20000), 7), questions };
}

function packageEntries(id, name, rnd) {
  const enc = (v) => new TextEncoder().encode(JSON.stringify(v, null, 2));
  const files = new Map([['manifest.json', enc(manifestOf({ id, name }))]]);
  const questions = [];
  const media = new Map();
  for (let i = 0; i < QUESTIONS; i++) {
    const file = `media/q${i}.png`;
    questions.push({ round: 1, type: 'image', question: `${name} ${i}`, answer: 'A', media: file });
    media.set(file, new Uint8Array(3000 + rnd.int(50000)).fill(i));
  }
  files.set('quiz.json', enc({ name, coverImage: 'media/q0.png', questions }));
  for (const [file, bytes] of media) files.set(file, bytes);
  return files;
}

/** The storage of the page over `dataDir`, started as the app starts it (repairs included). */
async function startStorage(dataDir) {
  const s = makePackageStorage({ host: new FakeHost({ dataDir }) });
  await s.storage.init();
  return s;
}

/** Problems with the packs saved before the loop: each must load with every file it names. */
async function checkPacks(s, dataDir) {
  const problems = [];
  const list = await s.storage.listQuizzes();
  for (const id of [...SEEDED, ...INSTALLED]) {
    const pack = await s.storage.getQuiz(id);
    if (!pack) {
      problems.push(`${id}: does not load`);
      continue;
    }
    if (!Object.prototype.hasOwnProperty.call(list, id)) problems.push(`${id}: not listed`);
    if (!Array.isArray(pack.questions) || pack.questions.length !== QUESTIONS) problems.push(`${id}: ${pack.questions && pack.questions.length} questions`);
    for (const ref of [pack.coverImage, ...(pack.questions || []).map((q) => q.media)]) {
      if (ref && !fs.existsSync(path.join(dataDir, 'quizzes', id, ref))) problems.push(`${id}: ${ref} is missing`);
    }
  }
  return problems;
}

async function child(dataDir, seed) {
  const s = await startStorage(dataDir);
  const problems = await checkPacks(s, dataDir);
  const repairs = s.ctx.__console.filter((r) => /^(Restored|Removed|Moved) /.test(r.text)).length;
  process.stdout.write(`${JSON.stringify({ problems, repairs })}\n`);
  const rnd = random(seed);
  for (let n = 0; ; n++) {
    const op = rnd.int(10);
    if (op < 4) await s.storage.saveQuiz(rnd.pick(SEEDED), packWithPicks(`Saved ${seed}.${n}`, rnd));
    else if (op < 7) await s.storage.saveNXQuizFromFiles(rnd.pick(INSTALLED), packageEntries('x', `Installed ${seed}.${n}`, rnd), null, { official: true });
    else if (op < 8) await s.storage.markOfficialPack(rnd.pick(INSTALLED), `1.${n}.0`);
    else if (op < 9) await s.storage.saveQuiz(`scratch-${n % 3}`, packWithPicks('Scratch', rnd));
    else await s.storage.deleteQuiz(`scratch-${rnd.int(3)}`);
  }
}

/** Starts a child, kills it at a random moment after it has checked the packs, answers its report. */
function killOnce(dataDir, seed, rnd) {
  return new Promise((resolve, reject) => {
    const proc = spawn(process.execPath, [__filename, '--child', dataDir, String(seed)], { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    let report = null;
    let timer = null;
    proc.stdout.on('data', (d) => {
      out += d;
      if (report === null && out.includes('\n')) {
        report = JSON.parse(out.slice(0, out.indexOf('\n')));
        timer = setTimeout(() => proc.kill('SIGKILL'), rnd.int(KILL_WINDOW_MS));
      }
    });
    proc.stderr.on('data', (d) => { err += d; });
    proc.on('exit', (code, signal) => {
      clearTimeout(timer);
      if (signal !== 'SIGKILL') reject(new Error(`the child stopped by itself (${code}): ${err}`));
      else resolve(report || { problems: ['killed before it reported'], repairs: 0 });
    });
  });
}

async function main() {
  const kills = Number(process.argv[2] || 300);
  const seed = Number(process.argv[3] || 1);
  const rnd = random(seed);
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-bench-kill-'));
  try {
    const s = await startStorage(dataDir);
    for (const id of SEEDED) await s.storage.saveQuiz(id, packWithPicks(`Seed ${id}`, rnd));
    for (const id of INSTALLED) await s.storage.saveNXQuizFromFiles(id, packageEntries(id, `Seed ${id}`, rnd), null, { official: true });

    const started = Date.now();
    let failedStarts = 0;
    let repairedStarts = 0;
    let repairs = 0;
    const problems = new Set();
    for (let k = 0; k < kills; k++) {
      const report = await killOnce(dataDir, seed * 100000 + k, rnd);
      if (report.problems.length) failedStarts += 1;
      for (const p of report.problems) problems.add(p);
      if (report.repairs) repairedStarts += 1;
      repairs += report.repairs;
    }
    const last = await startStorage(dataDir);
    const finalProblems = await checkPacks(last, dataDir);
    const seconds = ((Date.now() - started) / 1000).toFixed(0);
    console.log(`kills ${kills} (seed ${seed}, ${seconds} s); starts that found a pack not whole: ${failedStarts}`);
    console.log(`starts that repaired an interrupted write: ${repairedStarts} (${repairs} repairs)`);
    console.log(`final check in a fresh process: ${finalProblems.length ? finalProblems.join('; ') : 'every pack saved before the loop loads whole'}`);
    if (problems.size) console.log(`problems seen: ${[...problems].slice(0, 10).join('; ')}`);
    process.exitCode = failedStarts || finalProblems.length ? 1 : 0;
  } finally {
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
}

if (process.argv[2] === '--child') {
  child(process.argv[3], Number(process.argv[4])).catch((err) => {
    console.error(err);
    process.exit(1);
  });
} else {
  main().catch((err) => {
    console.error(err);
    process.exit(1);
  });
}
