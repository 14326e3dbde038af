'use strict';
// Times the package export and install of a 45 MiB pack (many media files) in the real app
// against `zip -q` and `unzip -q -o` of the same content, each followed by `sync` of the files
// and folders it wrote (the app flushes every file it writes before answering), all run directly
// and interleaved run by run.
// A second table runs the same page scripts in node over the fake host bridge (node fs
// underneath; a vm context costs about 2x in DEFLATE) and measures the peak memory of each
// operation in a fresh process. Run from the repository root under a display:
// xvfb-run -a node bench/package/run.js          (RUNS=9 for more runs)

const { performance } = require('node:perf_hooks');
const { execFileSync, spawnSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const vm = require('node:vm');
const { FakeHost } = require('../../tests/web/fake-host');
const { MemoryStorage, WEB_ROOT } = require('../../tests/web/load-page-scripts');
const { FFLATE, PACKAGE_SCRIPTS } = require('../../tests/web/package-fixture');
const { startApp, answerDialog } = require('../../tests/app/app-driver.js');

const { median } = require('../median');

const RUNS = Math.max(7, Number(process.env.RUNS || 7));
const MiB = 1024 * 1024;
// Incompressible pictures and clips like real JPEG/PNG/MP3 files, and PCM clips that deflate a little.
const MEDIA = [
  { count: 50, ext: 'jpg', size: 0.5 * MiB, kind: 'random' },
  { count: 30, ext: 'png', size: 0.2 * MiB, kind: 'random' },
  { count: 8, ext: 'mp3', size: 1 * MiB, kind: 'random' },
  { count: 6, ext: 'wav', size: 1 * MiB, kind: 'pcm' },
];

const SCRIPTS = [path.join(WEB_ROOT, 'assets/packs.js'), FFLATE,
  ...['storage-files', 'storage-save', 'storage-migration'].map((m) => path.join(WEB_ROOT, `assets/js/storage/${m}.js`)),
  ...PACKAGE_SCRIPTS.map((p) => path.join(WEB_ROOT, p)), path.join(WEB_ROOT, 'assets/storage.js')];

/** The page scripts, loaded once into this realm as the page would load them. */
function loadPage() {
  if (globalThis.quizStorage) return;
  Object.assign(globalThis, { window: globalThis, self: globalThis,
    localStorage: new MemoryStorage({ 'ruzidiVozez.nativeMigrated': 'v1' }) });
  for (const file of SCRIPTS) vm.runInThisContext(fs.readFileSync(file, 'utf8'), { filename: file });
}

/**
 * A fresh storage over the given data folder, like the page's quizStorage. The fake host copies
 * every file it reads into a second array; here reads answer the one buffer, as the real
 * bridge answers one response body, so the peak is the page's own.
 */
function makePackageStorage({ host }) {
  loadPage();
  const fsApi = { ...host.nxHost.fs, readFile: (p, o) => host.perform('fs.readFile', [p, o], () => host.fsReadBytes(p, o)) };
  globalThis.nxHost = { ...host.nxHost, fs: fsApi };
  const storage = new globalThis.StorageManager(new globalThis.NativeFsStorageDriver());
  return { host, storage, ctx: globalThis };
}

function pcm(size) {
  const out = Buffer.alloc(size);
  for (let i = 0; i < size; i += 2) out.writeInt16LE(Math.round(Math.sin(i / 40) * 9000 + (Math.random() - 0.5) * 3000), i);
  return out;
}

/** A stored pack `big` in dataDir with its media files and one question per file. */
function writePack(dataDir) {
  const dir = path.join(dataDir, 'quizzes', 'big');
  fs.mkdirSync(path.join(dir, 'media'), { recursive: true });
  const questions = [];
  let total = 0;
  for (const group of MEDIA) {
    for (let i = 0; i < group.count; i++) {
      const name = `${group.ext}-${String(i).padStart(3, '0')}.${group.ext}`;
      const bytes = group.kind === 'pcm' ? pcm(group.size) : crypto.randomBytes(group.size);
      fs.writeFileSync(path.join(dir, 'media', name), bytes);
      total += bytes.length;
      const type = group.ext === 'mp3' || group.ext === 'wav' ? 'music' : 'image';
      questions.push({ round: 1 + (questions.length % 5), type, category: 'Bench', question: `Q ${name}`, answer: 'A',
        media: `media/${name}`, options: { A: '', B: '', C: '', D: '' } });
    }
  }
  const quiz = { packVersion: '1.0.0', name: 'Big Bench Pack', questions };
  fs.writeFileSync(path.join(dir, 'quiz.json'), JSON.stringify(quiz, null, 2));
  return { dir, total };
}

const ms = (n) => `${n.toFixed(0)} ms`;

function status(field) {
  const line = fs.readFileSync('/proc/self/status', 'utf8').split('\n').find((l) => l.startsWith(`${field}:`));
  return Number(line.split(/\s+/)[1]) * 1024;
}

async function timed(fn) {
  const start = performance.now();
  await fn();
  return performance.now() - start;
}

async function exportOnce(dataDir, target) {
  const s = makePackageStorage({ host: new FakeHost({ dataDir }) });
  await s.storage.init();
  s.host.answerDialog('save', target);
  return timed(() => s.storage.exportNXQuiz('big'));
}

async function installOnce(dataDir, packageFile) {
  fs.rmSync(path.join(dataDir, 'quizzes', 'installed'), { recursive: true, force: true });
  const s = makePackageStorage({ host: new FakeHost({ dataDir }) });
  await s.storage.init();
  s.host.admit(packageFile);
  return timed(async () => {
    const { files } = await s.ctx.PackageReader.readFile(packageFile);
    await s.storage.saveNXQuizFromFiles('installed', files, null);
  });
}

/** In a fresh process: the peak resident memory an operation adds, in bytes. */
async function child(op, dataDir, file) {
  fs.rmSync(path.join(dataDir, 'quizzes', 'installed'), { recursive: true, force: true });
  const s = makePackageStorage({ host: new FakeHost({ dataDir }) });
  await s.storage.init();
  s.host.admit(file);
  s.host.answerDialog('save', file);
  global.gc();
  const base = status('VmRSS');
  if (op === 'export') await s.storage.exportNXQuiz('big');
  else await s.storage.saveNXQuizFromFiles('installed', (await s.ctx.PackageReader.readFile(file)).files, null);
  process.stdout.write(String(status('VmHWM') - base));
}

function peakOf(op, dataDir, file) {
  const out = spawnSync(process.execPath, ['--expose-gc', __filename, '--child', op, dataDir, file], { encoding: 'utf8' });
  if (out.status !== 0) throw new Error(out.stderr);
  return Number(out.stdout);
}

/** The page scripts in node over the fake host: times and peak memory. */
async function nodeFigures() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-bench-package-'));
  try {
    const dataDir = path.join(work, 'data');
    const { dir, total } = writePack(dataDir);
    fs.writeFileSync(path.join(dataDir, 'library.json'), '{}');
    const packageFile = path.join(work, 'big.nxquiz');
    // The pack folder as the export packs it, for zip: manifest.json beside quiz.json and media/.
    fs.copyFileSync(path.join(dir, 'quiz.json'), path.join(dir, 'manifest.json'));

    const exportMs = [];
    const zipMs = [];
    const installMs = [];
    const unzipMs = [];
    const zipSyncMs = [];
    const unzipSyncMs = [];
    for (let i = 0; i < RUNS; i++) {
      exportMs.push(await exportOnce(dataDir, packageFile));
      const zipFile = path.join(work, 'zip.zip');
      fs.rmSync(zipFile, { force: true });
      const zipped = toolThenSync('zip', ['-q', '-r', zipFile, 'manifest.json', 'quiz.json', 'media'], { cwd: dir }, [zipFile, work]);
      zipMs.push(zipped.tool);
      zipSyncMs.push(zipped.synced);
      installMs.push(await installOnce(dataDir, packageFile));
      const out = path.join(work, 'unzipped');
      fs.rmSync(out, { recursive: true, force: true });
      const unzipped = toolThenSync('unzip', ['-q', '-o', packageFile, '-d', out], {}, unpackedPaths(dir, out));
      unzipMs.push(unzipped.tool);
      unzipSyncMs.push(unzipped.synced);
    }
    const packageSize = fs.statSync(packageFile).size;
    const exportPeak = peakOf('export', dataDir, path.join(work, 'peak.nxquiz'));
    const installPeak = peakOf('install', dataDir, packageFile);

    const mib = (n) => `${(n / MiB).toFixed(1)} MiB`;
    console.log(`node over the fake host: media ${mib(total)} in ${MEDIA.reduce((n, g) => n + g.count, 0)} files; package ${mib(packageSize)}; median of ${RUNS}; load ${os.loadavg().map((n) => n.toFixed(1)).join(' ')} at the end`);
    // The fake host does not flush its writes: the tool alone is the like-for-like reference here.
    console.log('| operation | page | tool alone | ratio | tool + sync | ratio | peak memory |');
    console.log('|---|---:|---:|---:|---:|---:|---|');
    const row = (name, page, tool, plain, synced, peak) => console.log(`| ${name} | ${ms(page)} | ${tool} ${ms(plain)} | ${(page / plain).toFixed(2)} | ${ms(synced)} | ${(page / synced).toFixed(2)} | +${mib(peak)} (${(peak / packageSize).toFixed(2)}x package) |`);
    row('export', median(exportMs), 'zip -q', median(zipMs), median(zipSyncMs), exportPeak);
    row('install', median(installMs), 'unzip -q -o', median(unzipMs), median(unzipSyncMs), installPeak);
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}


/** Runs a tool directly, then `sync` of the paths it wrote: {tool, synced} in ms. */
function toolThenSync(command, args, options, written) {
  const start = performance.now();
  execFileSync(command, args, options);
  const tool = performance.now() - start;
  execFileSync('sync', ['--', ...written]);
  return { tool, synced: performance.now() - start };
}

/** The folders and files that unpacking the pack folder's content below `root` writes. */
function unpackedPaths(packDir, root) {
  const media = fs.readdirSync(path.join(packDir, 'media')).map((name) => path.join(root, 'media', name));
  return [root, path.join(root, 'manifest.json'), path.join(root, 'quiz.json'), path.join(root, 'media'), ...media];
}

const load = () => os.loadavg().map((n) => n.toFixed(1)).join(' ');

/**
 * In the real app: the pack written into a fresh data folder before start (the storage finds it
 * when it rebuilds its registry), exported through the save dialog and installed from the
 * exported file. The export is timed from the moment the dialog answered (the page's read of
 * quiz.json that follows it) to the written package, so the dialog's typing is not counted.
 * Each page write is answered once its file is flushed, so the tools are timed with a `sync` of
 * what they wrote.
 */
async function appFigures() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-bench-package-app-'));
  const dataHome = path.join(work, 'home');
  const { dir } = writePack(path.join(dataHome, 'com.noggintrix.trivia'));
  fs.copyFileSync(path.join(dir, 'quiz.json'), path.join(dir, 'manifest.json'));  // for zip
  const app = await startApp({ dataHome, env: { NX_TRACE_BYTE_ROAD: '1' } });
  const loadBefore = load();
  try {
    await app.eval(`
      await whenStorageReady();
      const api = quizStorage.driver.api;
      const read = api.readTextFile.bind(api);
      api.readTextFile = (...args) => { window.__lastTextRead = performance.now(); return read(...args); };
      return true;`);
    const t = { exportMs: [], zipMs: [], zipSyncMs: [], installMs: [], unzipMs: [], unzipSyncMs: [] };
    const zipFile = path.join(work, 'zip.zip');
    const out = path.join(work, 'unzipped');
    for (let i = 0; i < RUNS; i++) {
      const target = path.join(work, `export-${i}.nxquiz`);
      await app.eval(`window.__export = quizStorage.exportNXQuiz('big')
        .then(() => ({ ms: performance.now() - window.__lastTextRead }), (e) => ({ error: String(e && e.message || e) }));
        return true;`);
      await answerDialog('Export Noggintrix Pack', [{ key: 'ctrl+a' }, { type: target }, { key: 'Return' }]);
      const exported = await app.eval('return await window.__export;');
      if (exported.error) throw new Error(`export: ${exported.error}`);
      t.exportMs.push(exported.ms);

      fs.rmSync(zipFile, { force: true });
      const zipped = toolThenSync('zip', ['-q', '-r', zipFile, 'manifest.json', 'quiz.json', 'media'], { cwd: dir }, [zipFile, work]);
      t.zipMs.push(zipped.tool);
      t.zipSyncMs.push(zipped.synced);

      const installed = await app.eval(`
        const start = performance.now();
        const read = await PackageReader.readFile(arguments[0]);
        const id = await quizStorage.saveNXQuizFromFiles(null, read.files, null, {});
        const ms = performance.now() - start;
        await quizStorage.deleteQuiz(id);
        return ms;`, target);
      t.installMs.push(installed);

      fs.rmSync(out, { recursive: true, force: true });
      const unzipped = toolThenSync('unzip', ['-q', '-o', target, '-d', out], {}, unpackedPaths(dir, out));
      t.unzipMs.push(unzipped.tool);
      t.unzipSyncMs.push(unzipped.synced);
    }
    const size = fs.statSync(path.join(work, 'export-0.nxquiz')).size;
    const carried = app.stderr.split('\n').filter((l) => /^byte-road fs\.\w+ ok/.test(l)).length;
    const m = Object.fromEntries(Object.entries(t).map(([key, values]) => [key, median(values)]));
    console.log(`in the app: package ${(size / MiB).toFixed(1)} MiB; median of ${RUNS}; the fast road carried ${carried} file calls; load ${loadBefore} before, ${load()} after`);
    console.log('| operation | app | tool + sync | ratio | tool alone | ratio |');
    console.log('|---|---:|---:|---:|---:|---:|');
    const row = (name, app, tool, synced, plain) => console.log(`| ${name} | ${ms(app)} | ${tool} + sync ${ms(synced)} | ${(app / synced).toFixed(2)} | ${ms(plain)} | ${(app / plain).toFixed(2)} |`);
    row('export', m.exportMs, 'zip -q', m.zipSyncMs, m.zipMs);
    row('install', m.installMs, 'unzip -q -o', m.unzipSyncMs, m.unzipMs);
  } finally {
    await app.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

async function main() {
  if (!process.env.NODE_ONLY) await appFigures();
  if (!process.env.APP_ONLY) await nodeFigures();
}

if (process.argv[2] === '--child') {
  child(process.argv[3], process.argv[4], process.argv[5]).catch((err) => {
    console.error(err);
    process.exit(1);
  });
} else {
  main().catch((err) => {
    console.error(err);
    process.exit(1);
  });
}
