'use strict';
// What flushing writes to the disk costs a package install in the real application: the same
// 45 MiB package (94 media files) installed through the page's PackageReader.readFile and
// quizStorage.saveNXQuizFromFiles in two running apps, one built from a host that flushes
// (NX_APP, default build/noggintrix) and one from a host that does not (NX_APP_UNFLUSHED),
// installs alternating between them; `unzip -q` of the same file in the same run as the
// reference. Run under a display from the repository root:
//
//   NX_APP_UNFLUSHED=/path/to/unflushed/noggintrix xvfb-run -a node bench/storage-kill/flush-cost.js

const { execFileSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { buildZip } = require('../../tests/web/package-fixture');

const RUNS = Number(process.env.RUNS || 7);
const MiB = 1024 * 1024;
const MEDIA = [
  { count: 50, ext: 'jpg', size: 0.5 * MiB },
  { count: 30, ext: 'png', size: 0.2 * MiB },
  { count: 8, ext: 'mp3', size: 1 * MiB },
  { count: 6, ext: 'wav', size: 1 * MiB },
];

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function packageBytes() {
  const members = [];
  const questions = [];
  for (const group of MEDIA) {
    for (let i = 0; i < group.count; i++) {
      const name = `media/${group.ext}-${i}.${group.ext}`;
      members.push({ name, data: crypto.randomBytes(group.size) });
      questions.push({ round: 1, type: 'image', question: name, answer: 'A', media: name });
    }
  }
  const manifest = { formatVersion: 1, id: 'big', packVersion: '1.0.0', name: 'Big', type: 'nxquiz' };
  return buildZip([{ name: 'manifest.json', data: JSON.stringify(manifest) }, { name: 'quiz.json', data: JSON.stringify({ name: 'Big', questions }) },
    ...members]);
}

async function start(binary) {
  process.env.NX_APP = binary;
  delete require.cache[require.resolve('../../tests/app/app-driver.js')];
  const { startApp } = require('../../tests/app/app-driver.js');
  const app = await startApp();
  const dir = await app.eval("return await nxHost.invoke('get_app_local_data_dir');");
  await app.eval('await quizStorage.init(); return true;');
  return { app, dir };
}

async function installOnce({ app, dir }, file) {
  fs.rmSync(path.join(dir, 'quizzes', 'installed'), { recursive: true, force: true });
  execFileSync('sync');
  return app.eval(`
    const t = performance.now();
    const { files } = await PackageReader.readFile(arguments[0]);
    await quizStorage.saveNXQuizFromFiles('installed', files, null);
    return performance.now() - t;`, file);
}

(async () => {
  const flushed = process.env.NX_APP || path.join(__dirname, '../../build/noggintrix');
  const unflushed = process.env.NX_APP_UNFLUSHED;
  if (!unflushed) throw new Error('Set NX_APP_UNFLUSHED to a build of the host without the flushes.');
  const apps = { flushed: await start(flushed), unflushed: await start(unflushed) };
  try {
    const bytes = packageBytes();
    const files = {};
    for (const [name, a] of Object.entries(apps)) {
      files[name] = path.join(a.dir, 'bench.nxquiz');
      fs.writeFileSync(files[name], bytes);
    }
    const times = { flushed: [], unflushed: [], unzip: [] };
    for (let i = 0; i < RUNS; i++) {
      for (const name of i % 2 ? ['unflushed', 'flushed'] : ['flushed', 'unflushed']) times[name].push(await installOnce(apps[name], files[name]));
      const out = path.join(apps.flushed.dir, 'unzipped');
      fs.rmSync(out, { recursive: true, force: true });
      execFileSync('sync');
      const t = process.hrtime.bigint();
      execFileSync('unzip', ['-q', '-o', files.flushed, '-d', out]);
      times.unzip.push(Number(process.hrtime.bigint() - t) / 1e6);
      fs.rmSync(out, { recursive: true, force: true });
    }
    const ms = (name) => median(times[name]);
    console.log(`package ${(bytes.length / MiB).toFixed(1)} MiB, ${MEDIA.reduce((n, g) => n + g.count, 0)} media files; median of ${RUNS}, interleaved`);
    console.log(`install, host flushes:         ${ms('flushed').toFixed(0)} ms  (${(ms('flushed') / ms('unzip')).toFixed(2)}x unzip)`);
    console.log(`install, host does not flush:  ${ms('unflushed').toFixed(0)} ms  (${(ms('unflushed') / ms('unzip')).toFixed(2)}x unzip)`);
    console.log(`unzip -q:                      ${ms('unzip').toFixed(0)} ms`);
    console.log(`cost of the flushes:           ${(ms('flushed') - ms('unflushed')).toFixed(0)} ms (${((ms('flushed') / ms('unflushed') - 1) * 100).toFixed(0)}%)`);
    console.log(`all runs (ms): ${JSON.stringify(Object.fromEntries(Object.entries(times).map(([k, v]) => [k, v.map((x) => Math.round(x))])))}`);
  } finally {
    for (const a of Object.values(apps)) await a.app.close();
  }
})().catch((e) => { console.error(e.message); process.exit(1); });
