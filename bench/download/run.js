'use strict';
// Times download_owned_pack of a 50 MiB package over HTTPS on loopback, invoked by the page in
// the real app, against `curl -s URL | sha256sum` from the same stand-in, interleaved run by run,
// and the growth of the app's peak memory during each download. Run from the repository root
// under a display: xvfb-run -a node bench/download/run.js      (RUNS=9 for more runs)

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { performance } = require('node:perf_hooks');
const { startApp } = require('../../tests/app/app-driver.js');
const { startPackService } = require('../../tools/pack-service/start.js');
const { median } = require('../median');

const RUNS = Math.max(7, Number(process.env.RUNS || 7));
const PACK_MIB = 50;
const TRUST = path.join(__dirname, '../../tools/pack-service/trust-authority');
const KiB = 1024;


function statusKiB(pid, field) {
  const line = fs.readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((l) => l.startsWith(`${field}:`));
  return Number(line.split(/\s+/)[1]);
}

// The kernel's peak-RSS mark, reset to the current RSS (clear_refs 5), so the peak read after a
// download is the peak of that download alone.
function resetPeak(pid) {
  fs.writeFileSync(`/proc/${pid}/clear_refs`, '5');
}

function curlRun(url, caFile, expected) {
  const t0 = performance.now();
  const out = spawnSync('sh', ['-c', 'curl -s --cacert "$1" "$2" | sha256sum', 'sh', caFile, url], { encoding: 'utf8' });
  const ms = performance.now() - t0;
  if (out.status !== 0 || !out.stdout.startsWith(expected)) throw new Error(`curl | sha256sum failed: ${out.stdout}${out.stderr}`);
  return ms;
}

async function main() {
  const service = await startPackService(['--big-pack-mib', String(PACK_MIB)]);
  const big = (await service.control('packages')).find((p) => p.packId === 'big-pack');
  const url = `${service.url}/api/player/quiz-packs/big-pack/download`;
  const app = await startApp({ env: { NX_SERVER_URL: service.url }, launcher: [TRUST, service.caFile, '--'] });
  const pid = app.app.pid;
  const rows = [];
  try {
    // One of each first, outside the figures: caches warm, the download folder made.
    curlRun(url, service.caFile, big.sha256);
    await app.eval(`const p = await nxHost.invoke('download_owned_pack', { packId: 'big-pack' }); await nxHost.fs.remove(p);`);
    for (let i = 0; i < RUNS; i++) {
      const curlMs = curlRun(url, service.caFile, big.sha256);
      resetPeak(pid);
      const before = statusKiB(pid, 'VmHWM');
      const answer = await app.eval(`
        const t0 = performance.now();
        const file = await nxHost.invoke('download_owned_pack', { packId: 'big-pack' });
        const ms = performance.now() - t0;
        await nxHost.fs.remove(file);
        return { ms, file };`);
      const growthKiB = statusKiB(pid, 'VmHWM') - before;
      rows.push({ curlMs, appMs: answer.ms, growthKiB });
      process.stdout.write(`run ${i + 1}: command ${answer.ms.toFixed(0)} ms, curl | sha256sum ${curlMs.toFixed(0)} ms, peak +${(growthKiB / KiB).toFixed(1)} MiB\n`);
    }
  } finally {
    await app.close();
    await service.stop();
  }
  const app_ = median(rows.map((r) => r.appMs));
  const curl = median(rows.map((r) => r.curlMs));
  const growth = rows.map((r) => r.growthKiB / KiB);
  console.log(`\npackage ${(big.size / 1024 / 1024).toFixed(1)} MiB, ${RUNS} runs, load ${os.loadavg()[0].toFixed(1)}`);
  console.log('| command | curl -s \\| sha256sum | ratio | peak memory growth (median / max) |');
  console.log('|---:|---:|---:|---:|');
  console.log(`| ${app_.toFixed(0)} ms | ${curl.toFixed(0)} ms | ${(app_ / curl).toFixed(2)} | +${median(growth).toFixed(1)} / +${Math.max(...growth).toFixed(1)} MiB |`);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
