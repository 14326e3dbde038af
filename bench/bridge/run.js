// Bridge throughput: readFile and writeFile of 1 MiB and 50 MiB through nxHost in the real app,
// against `cat file > /dev/null` of the same file on the same machine. Run under a display.
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { startApp } = require('../../tests/app/app-driver.js');

const MiB = 1024 * 1024;
const RUNS = Number(process.env.RUNS || 5);
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

function catMs(file) {
  const times = [];
  for (let i = 0; i < RUNS; i++) {
    const t = process.hrtime.bigint();
    execFileSync('sh', ['-c', `cat "$0" > /dev/null`, file]);
    times.push(Number(process.hrtime.bigint() - t) / 1e6);
  }
  return median(times);
}

(async () => {
  const app = await startApp();
  try {
    const dir = await app.eval("return await nxHost.invoke('get_app_local_data_dir');");
    console.log(`runs: ${RUNS} (median)`);
    for (const size of [1 * MiB, 50 * MiB]) {
      const timing = await app.eval(`
        const [size, runs] = [arguments[0], arguments[1]];
        const data = new Uint8Array(size);
        for (let i = 0; i < size; i += 4096) data[i] = i & 255;
        const median = (xs) => xs.sort((a, b) => a - b)[Math.floor(xs.length / 2)];
        const writes = [], reads = [];
        for (let i = 0; i < runs; i++) {
          let t = performance.now();
          await nxHost.fs.writeFile('bench.bin', data, { base: 'appLocalData' });
          writes.push(performance.now() - t);
          t = performance.now();
          const back = await nxHost.fs.readFile('bench.bin', { base: 'appLocalData' });
          reads.push(performance.now() - t);
          if (back.length !== size) throw new Error('short read');
        }
        return { write: median(writes), read: median(reads) };`, size, RUNS);
      const raw = catMs(path.join(dir, 'bench.bin'));
      const mib = size / MiB;
      console.log(`${mib} MiB  write ${timing.write.toFixed(1)} ms (${(mib / timing.write * 1000).toFixed(0)} MiB/s)  `
        + `read ${timing.read.toFixed(1)} ms  cat ${raw.toFixed(1)} ms  read/cat ${(timing.read / raw).toFixed(2)}`);
    }
    fs.rmSync(path.join(dir, 'bench.bin'), { force: true });
  } finally {
    await app.close();
  }
})().catch((e) => { console.error(e.message); process.exit(1); });
