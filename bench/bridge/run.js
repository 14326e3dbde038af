// Page reads and writes through nxHost.fs in the real app, against `cat` and `cp` (and `cp` then
// `sync` of the copy, as durable as the page's write) of the same bytes run directly (no shell),
// interleaved run by run; medians. A second app started without
// its web-process extension shows the old road (custom-scheme bodies) in the same run.
// Run under a display: xvfb-run -a node bench/bridge/run.js   (RUNS=15 for more runs)
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startApp, APP } = require('../../tests/app/app-driver.js');

const MiB = 1024 * 1024;
const RUNS = Math.max(7, Number(process.env.RUNS || 9));
const SIZES = [1 * MiB, 50 * MiB];
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

function timeMs(fn) {
  const t = process.hrtime.bigint();
  fn();
  return Number(process.hrtime.bigint() - t) / 1e6;
}

const devNull = fs.openSync('/dev/null', 'w');
const cat = (file) => timeMs(() => execFileSync('cat', [file], { stdio: ['ignore', devNull, 'inherit'] }));
const cp = (from, to) => timeMs(() => execFileSync('cp', [from, to], { stdio: 'inherit' }));
// The page's writes reach the disk before they are answered; `sync FILE` does the same for cp's copy.
const sync = (file) => timeMs(() => execFileSync('sync', [file], { stdio: 'inherit' }));

// The program alone in a folder of its own: it finds no extension and keeps to the old road.
function programWithoutExtension(work) {
  const copy = path.join(work, 'noggintrix');
  fs.copyFileSync(APP, copy);
  fs.chmodSync(copy, 0o755);
  return copy;
}

async function pageOp(app, op, size) {
  return app.eval(`
    const [op, size] = arguments;
    if (!window.__benchBytes || window.__benchBytes.length !== size) {
      window.__benchBytes = new Uint8Array(size);
      for (let i = 0; i < size; i += 512) window.__benchBytes[i] = (i >> 9) & 255;
    }
    const t = performance.now();
    if (op === 'write') {
      await nxHost.fs.writeFile('bench-write.bin', window.__benchBytes, { base: 'appLocalData' });
    } else {
      const back = await nxHost.fs.readFile('bench-read.bin', { base: 'appLocalData' });
      if (back.length !== size) throw new Error('short read');
    }
    return performance.now() - t;`, op, size);
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-bench-bridge-'));
  const fast = await startApp({ env: { NX_TRACE_BYTE_ROAD: '1' } });
  const old = await startApp({ program: programWithoutExtension(work) });
  try {
    const rows = [];
    for (const size of SIZES) {
      const bytes = Buffer.alloc(size);
      for (let i = 0; i < size; i += 512) bytes[i] = (i >> 9) & 255;
      const source = path.join(work, 'source.bin');
      fs.writeFileSync(source, bytes);
      for (const app of [fast, old]) fs.writeFileSync(path.join(app.dataHome, 'com.noggintrix.trivia/bench-read.bin'), bytes);
      const t = { write: [], read: [], oldWrite: [], oldRead: [], cp: [], cpSync: [], cat: [] };
      for (let i = 0; i < RUNS; i++) {
        t.write.push(await pageOp(fast, 'write', size));
        const copied = cp(source, path.join(work, 'copy.bin'));
        t.cp.push(copied);
        t.cpSync.push(copied + sync(path.join(work, 'copy.bin')));
        t.read.push(await pageOp(fast, 'read', size));
        t.cat.push(cat(source));
        t.oldWrite.push(await pageOp(old, 'write', size));
        t.oldRead.push(await pageOp(old, 'read', size));
      }
      const m = Object.fromEntries(Object.entries(t).map(([k, v]) => [k, median(v)]));
      rows.push({ size: size / MiB, ...m });
    }
    const carried = fast.stderr.split('\n').filter((l) => /^byte-road fs\.(readFile|writeFile) ok/.test(l)).length;
    const ms = (x) => `${x.toFixed(1)} ms`;
    console.log(`median of ${RUNS} runs; the fast road carried ${carried} of ${RUNS * 2 * SIZES.length} page calls`);
    console.log('| size | page write | cp | write / cp | cp + sync | write / (cp + sync) | page read | cat | read / cat | old road write | old road read |');
    console.log('|---|---|---|---|---|---|---|---|---|---|---|');
    for (const r of rows) {
      console.log(`| ${r.size} MiB | ${ms(r.write)} | ${ms(r.cp)} | ${(r.write / r.cp).toFixed(2)} | ${ms(r.cpSync)} | `
        + `${(r.write / r.cpSync).toFixed(2)} | ${ms(r.read)} | ${ms(r.cat)} | ${(r.read / r.cat).toFixed(2)} | `
        + `${ms(r.oldWrite)} | ${ms(r.oldRead)} |`);
    }
  } finally {
    await fast.close();
    await old.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((e) => { console.error(e.message); process.exit(1); });
