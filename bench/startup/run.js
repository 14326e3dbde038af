// Start-up benchmark: process start to the main page's load event, the app against a bare
// WebKitGTK window loading the same page from a custom scheme. Run under a display (xvfb-run).
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const build = process.env.NX_BUILD_DIR || path.join(__dirname, '../../build');
const RUNS = Number(process.env.RUNS || 11);

function timeToLoad(command, args, env) {
  return new Promise((resolve, reject) => {
    const started = process.hrtime.bigint();
    const child = spawn(command, args, { env: { ...process.env, ...env }, detached: true, stdio: ['ignore', 'ignore', 'pipe'] });
    let seen = '';
    const timer = setTimeout(() => { process.kill(-child.pid, 'SIGKILL'); reject(new Error(`${command} never loaded`)); }, 30000);
    child.stderr.on('data', (d) => {
      seen += d;
      if (!seen.includes('load-finished')) return;
      const ms = Number(process.hrtime.bigint() - started) / 1e6;
      clearTimeout(timer);
      process.kill(-child.pid, 'SIGKILL');
      resolve(ms);
    });
  });
}

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

(async () => {
  const env = { DBUS_SESSION_BUS_ADDRESS: 'disabled:', NO_AT_BRIDGE: '1', NX_TRACE_LOAD: '1' };
  const app = [];
  const bare = [];
  for (let i = 0; i < RUNS; i++) {
    const data = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-bench-'));
    app.push(await timeToLoad(path.join(build, 'noggintrix'), [], { ...env, XDG_DATA_HOME: data }));
    bare.push(await timeToLoad(path.join(build, 'bench_bare_webview'), [path.join(__dirname, '../../web')], env));
    fs.rmSync(data, { recursive: true, force: true });
  }
  const a = median(app);
  const b = median(bare);
  console.log(`runs: ${RUNS}`);
  console.log(`app  median ms to load: ${a.toFixed(1)}`);
  console.log(`bare median ms to load: ${b.toFixed(1)}`);
  console.log(`ratio app/bare: ${(a / b).toFixed(2)} (target <= 1.30)`);
})().catch((e) => { console.error(e.message); process.exit(1); });
