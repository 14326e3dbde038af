// Start-up benchmark, the real app against a bare WebKitGTK window that draws a trivial page
// (bare_webview.cpp), interleaved, each run with a fresh data folder. Run under a display
// (xvfb-run). Per run:
// - time from process start to "drawn": for the app, Home with its cards in the DOM, the
//   pictures in view decoded and the next frame painted (the page's own mark, passed on by the
//   host's trace when NX_TRACE_LOAD is set); for the bare window, its page's next frame;
// - time to the load event, for comparison with earlier figures;
// - PSS of the process and every process below it (the web engine's), summed from
//   /proc/<pid>/smaps_rollup after IDLE_MS of idle, with a per-process and per-mapping split.
// APP_ENV / BARE_ENV add environment settings to one side, e.g. a WebKit rendering switch;
// OTHER_ENV adds a third side, the app with those settings, to compare two ways in one run;
// OTHER_APP makes that side another build of the app (a copy of the binary before a change).
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { median } = require('../median');

const build = process.env.NX_BUILD_DIR || path.join(__dirname, '../../build');
const RUNS = Math.max(7, Number(process.env.RUNS || 9));
const IDLE_MS = Number(process.env.IDLE_MS || 3000);
const TIMEOUT_MS = 30000;
// Extra environment for one side only, to try a setting: APP_ENV='NAME=value NAME2=value'.
const extraEnv = (text) => Object.fromEntries((text || '').split(/\s+/).filter(Boolean).map((pair) => {
  const at = pair.indexOf('=');
  return [pair.slice(0, at), pair.slice(at + 1)];
}));

const TARGETS = {
  app: {
    command: path.join(build, 'noggintrix'),
    args: () => [],
    env: (data) => ({ XDG_DATA_HOME: data, ...extraEnv(process.env.APP_ENV) }),
    mark: 'trace home-drawn',
  },
  bare: {
    command: path.join(build, 'bench_bare_webview'),
    args: (data) => [data],
    env: () => extraEnv(process.env.BARE_ENV),
    mark: 'trace drawn',
  },
};
if (process.env.OTHER_ENV || process.env.OTHER_APP) {
  TARGETS.other = {
    ...TARGETS.app,
    command: process.env.OTHER_APP || TARGETS.app.command,
    env: (data) => ({ XDG_DATA_HOME: data, ...extraEnv(process.env.OTHER_ENV) }),
  };
}

function children() {
  const byParent = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!byParent.has(ppid)) byParent.set(ppid, []);
      byParent.get(ppid).push(Number(name));
    } catch (_) {
      // gone meanwhile
    }
  }
  return byParent;
}

function processTree(root) {
  const byParent = children();
  const all = [];
  const todo = [root];
  while (todo.length) {
    const pid = todo.pop();
    all.push(pid);
    todo.push(...(byParent.get(pid) || []));
  }
  return all;
}

/** Where the memory of one process sits, in kB of PSS, by kind of mapping. */
function mappingKind(name) {
  if (!name) return 'anonymous';
  if (name === '[heap]') return 'malloc heap';
  if (name.startsWith('/memfd:') || name.startsWith('/dev/shm') || name.includes('(deleted)')) return 'shared buffers';
  if (name.startsWith('[anon')) return 'anonymous';
  if (name.startsWith('[')) return 'other';
  if (/\.so(\.|$)/.test(name) || name.includes('/lib')) return 'libraries';
  return 'files';
}

// The started process is named "host" on every side, so the app's and the bare window's rows meet.
function memoryOf(pid, root) {
  const comm = pid === root ? 'host' : fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  const field = (name) => Number((new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(rollup) || [0, 0])[1]);
  const pss = field('Pss');
  // Private pages do not depend on how many other processes on the machine share a library.
  const uss = field('Private_Clean') + field('Private_Dirty');
  const anon = field('Anonymous');
  const kinds = {};
  const libraries = {};
  let current = '';
  let library = '';
  for (const line of fs.readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n')) {
    const header = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/.exec(line);
    if (header) {
      current = mappingKind(header[1]);
      library = current === 'libraries' ? path.basename(header[1]) : '';
      continue;
    }
    const value = /^Pss:\s+(\d+)/.exec(line);
    if (!value) continue;
    kinds[current] = (kinds[current] || 0) + Number(value[1]);
    if (library) libraries[library] = (libraries[library] || 0) + Number(value[1]);
  }
  return { pid, comm, pss, uss, anon, kinds, libraries };
}

function memoryOfTree(root) {
  const processes = [];
  for (const pid of processTree(root)) {
    try {
      processes.push(memoryOf(pid, root));
    } catch (_) {
      // gone meanwhile
    }
  }
  return processes;
}

/**
 * The page's time line (bench_trace.cpp), moved from its own clock to ms since process start:
 * the line reaches us `now` page-ms after the page's clock started.
 */
function timelineOf(seen, arrivedMs) {
  const line = /^trace timeline (.*)\n/m.exec(seen);
  if (!line) return undefined;
  const page = JSON.parse(line[1]);
  const origin = arrivedMs - page.now;
  const points = { 'page clock starts': 0, 'page file in': page.doc.responseEnd };
  // The host's view of the files (custom schemes are not in the page's resource timing), in ms
  // since the page itself was asked for: close to the page's clock.
  const files = [...seen.matchAll(/^trace file (\S+) (\S+) (\S+)$/gm)].map((m) => ({ end: Number(m[2]), uri: m[3] }));
  const lastOf = (test) => Math.max(...files.filter((f) => test(f.uri)).map((f) => f.end));
  if (files.some((f) => /\.(js|css)$/.test(f.uri))) points['scripts and sheets in (host)'] = lastOf((uri) => /\.(js|css)$/.test(uri));
  // The built-in packs' covers, full or their 1x renders.
  const isCover = (uri) => uri.includes('/packs/media/') || uri.includes('/packs/covers/');
  if (files.some((f) => isCover(f.uri))) points['built-in covers in (host)'] = lastOf(isCover);
  points['scripts run (interactive)'] = page.doc.domInteractive;
  points['DOMContentLoaded done'] = page.doc.domContentLoaded;
  points['load event'] = page.doc.load;
  for (const [name, at] of page.marks) if (!(name in points)) points[name] = at;
  const timeline = {};
  for (const [name, at] of Object.entries(points)) timeline[name] = origin + at;
  timeline.files = files.filter((f) => f.uri.startsWith('noggintrix:')).length;
  return timeline;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function oneRun(target, data) {
  return new Promise((resolve, reject) => {
    const started = process.hrtime.bigint();
    const env = { ...process.env, DBUS_SESSION_BUS_ADDRESS: 'disabled:', NO_AT_BRIDGE: '1', NX_TRACE_LOAD: '1', ...target.env(data) };
    const child = spawn(target.command, target.args(data), { env, detached: true, stdio: ['ignore', 'ignore', 'pipe'] });
    const result = {};
    let seen = '';
    let finished = false;
    const end = (err) => {
      if (finished) return;
      finished = true;
      clearTimeout(timer);
      try {
        process.kill(-child.pid, 'SIGKILL');
      } catch (_) {
        // already gone
      }
      if (err) reject(err);
      else resolve(result);
    };
    const timer = setTimeout(() => end(new Error(`${target.command} never drew (${seen.trim().slice(-200)})`)), TIMEOUT_MS);
    child.on('exit', () => end(result.drawn ? undefined : new Error(`${target.command} ended early: ${seen.trim().slice(-400)}`)));
    child.stderr.on('data', async (chunk) => {
      seen += chunk;
      const ms = Number(process.hrtime.bigint() - started) / 1e6;
      if (result.load === undefined && seen.includes('load-finished')) result.load = ms;
      if (result.renderer === undefined) result.renderer = (/^renderer (\w+)$/m.exec(seen) || [])[1];
      if (result.timeline === undefined) result.timeline = timelineOf(seen, ms);
      if (result.drawn !== undefined || !seen.includes(target.mark)) return;
      result.drawn = ms;
      await sleep(IDLE_MS);
      if (finished) return;
      result.memory = memoryOfTree(child.pid);
      end();
    });
  });
}

/**
 * A display server that resets when its last client leaves can refuse the next start for a
 * moment (xvfb-run without -noreset); such a run is tried again, at most twice.
 */
async function withRetry(run) {
  for (let attempt = 1; ; attempt++) {
    try {
      return await run();
    } catch (err) {
      if (attempt >= 3 || !/display/.test(err.message)) throw err;
      await sleep(500);
    }
  }
}

const mb = (kb) => kb / 1024;

function summary(runs) {
  const total = runs.map((r) => r.memory.reduce((sum, p) => sum + p.pss, 0));
  const uss = runs.map((r) => r.memory.reduce((sum, p) => sum + p.uss, 0));
  const anon = runs.map((r) => r.memory.reduce((sum, p) => sum + p.anon, 0));
  const byProcess = {};
  const byKind = {};
  const byLibrary = {};
  for (const run of runs) {
    for (const p of run.memory) {
      (byProcess[p.comm] = byProcess[p.comm] || []).push(p.pss);
      for (const [kind, kb] of Object.entries(p.kinds)) {
        const key = `${p.comm} ${kind}`;
        (byKind[key] = byKind[key] || []).push(kb);
      }
      for (const [name, kb] of Object.entries(p.libraries)) {
        const key = `${p.comm} ${name}`;
        (byLibrary[key] = byLibrary[key] || []).push(kb);
      }
    }
  }
  return {
    drawn: median(runs.map((r) => r.drawn)),
    load: median(runs.map((r) => r.load)),
    pss: median(total),
    uss: median(uss),
    anon: median(anon),
    byProcess: Object.fromEntries(Object.entries(byProcess).map(([k, v]) => [k, median(v)])),
    byKind: Object.fromEntries(Object.entries(byKind).map(([k, v]) => [k, median(v)])),
    // A library missing from some runs counts 0 there.
    byLibrary: Object.fromEntries(Object.entries(byLibrary).map(([k, v]) => [k, median([...v, ...Array(runs.length - v.length).fill(0)])])),
    timeline: timelineSummary(runs),
  };
}

/** Median of each point of the page's time line over the runs that sent one. */
function timelineSummary(runs) {
  const withLine = runs.filter((r) => r.timeline);
  if (!withLine.length) return null;
  const names = [...new Set(withLine.flatMap((r) => Object.keys(r.timeline)))];
  return Object.fromEntries(names.map((name) => [name, median(withLine.filter((r) => name in r.timeline).map((r) => r.timeline[name]))]));
}

function printTimeline(label, timeline) {
  if (!timeline) return;
  console.log(`${label}, ms since process start (median of each point; from the page's own clock):`);
  let previous = 0;
  for (const [name, at] of Object.entries(timeline).filter(([name]) => name !== 'files').sort((a, b) => a[1] - b[1])) {
    console.log(`  ${name.padEnd(34)} ${at.toFixed(0).padStart(6)}  (+${(at - previous).toFixed(0)})`);
    previous = at;
  }
  console.log(`  files fetched by the page: ${timeline.files}`);
}

(async () => {
  for (const target of Object.values(TARGETS)) {
    if (!fs.existsSync(target.command)) throw new Error(`${target.command} is missing: build it first (see README.md)`);
  }
  const loadAtStart = os.loadavg();
  const names = Object.keys(TARGETS);
  const runs = Object.fromEntries(names.map((name) => [name, []]));
  for (let i = 0; i < RUNS; i++) {
    // Rotate which goes first, so none always meets a cold or a warm cache.
    const order = names.map((_, k) => names[(i + k) % names.length]);
    for (const name of order) {
      const data = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-bench-'));
      try {
        runs[name].push(await withRetry(() => oneRun(TARGETS[name], data)));
      } finally {
        fs.rmSync(data, { recursive: true, force: true });
      }
    }
  }
  const app = summary(runs.app);
  const bare = summary(runs.bare);
  console.log(`runs: ${RUNS} each, interleaved; PSS after ${IDLE_MS} ms idle`);
  // The bare window applies the app's own renderer rule; it says which renderer that gave.
  console.log(`renderer (the app's rule, as the bare window applied it): ${[...new Set(runs.bare.map((r) => r.renderer || 'unknown'))].join(', ')}`);
  if (process.env.APP_ENV || process.env.BARE_ENV) console.log(`app with ${process.env.APP_ENV || '-'}; bare with ${process.env.BARE_ENV || '-'}`);
  if (runs.other) {
    const other = summary(runs.other);
    console.log(`other side, ${process.env.OTHER_APP || 'the app'} with ${process.env.OTHER_ENV || '-'}: drawn ${other.drawn.toFixed(1)} ms (ratio ${(other.drawn / bare.drawn).toFixed(2)}), ` +
      `load ${other.load.toFixed(1)} ms, PSS ${mb(other.pss).toFixed(1)} MB (difference ${mb(other.pss - bare.pss).toFixed(1)}), ` +
      `USS ${mb(other.uss).toFixed(1)}, anonymous ${mb(other.anon).toFixed(1)}, web process anonymous ${mb(other.byKind['WebKitWebProces anonymous'] || 0).toFixed(1)} MB`);
  }
  console.log(`start to drawn, median ms: app ${app.drawn.toFixed(1)}, bare ${bare.drawn.toFixed(1)}, ratio ${(app.drawn / bare.drawn).toFixed(2)} (target <= 1.20)`);
  console.log(`start to load event, median ms: app ${app.load.toFixed(1)}, bare ${bare.load.toFixed(1)}, ratio ${(app.load / bare.load).toFixed(2)}`);
  console.log(`PSS of all processes, median MB: app ${mb(app.pss).toFixed(1)}, bare ${mb(bare.pss).toFixed(1)}, difference ${mb(app.pss - bare.pss).toFixed(1)} (target <= 40)`);
  console.log(`private (USS) of all processes, median MB: app ${mb(app.uss).toFixed(1)}, bare ${mb(bare.uss).toFixed(1)}, difference ${mb(app.uss - bare.uss).toFixed(1)}`);
  console.log(`anonymous of all processes, median MB: app ${mb(app.anon).toFixed(1)}, bare ${mb(bare.anon).toFixed(1)}, difference ${mb(app.anon - bare.anon).toFixed(1)}`);
  const loads = (l) => l.map((x) => x.toFixed(1)).join(' ');
  console.log(`load average (1, 5, 15 min): ${loads(loadAtStart)} at the start, ${loads(os.loadavg())} at the end`);
  printTimeline('app time line', app.timeline);
  if (runs.other) printTimeline('other side\'s time line', summary(runs.other).timeline);
  printTimeline('bare window\'s time line', bare.timeline);
  const sides = [['app', app], ['bare', bare]];
  if (runs.other) sides.push(['other', summary(runs.other)]);
  const columns = (figures) => figures.map((kb) => mb(kb).toFixed(1).padStart(7)).join(' /');
  const splitBy = (field, keep) => {
    const keys = [...new Set(sides.flatMap(([, s]) => Object.keys(s[field])))].sort();
    for (const key of keys) {
      const figures = sides.map(([, s]) => s[field][key] || 0);
      if (keep(figures)) console.log(`  ${key.padEnd(44)} ${columns(figures)}`);
    }
  };
  const heading = sides.map(([name]) => name).join(' / ');
  console.log(`PSS by process and kind of mapping, median MB (${heading}):`);
  splitBy('byKind', (figures) => figures.some((kb) => kb >= 512));
  for (const key of [...new Set(sides.flatMap(([, s]) => Object.keys(s.byProcess)))].sort()) {
    console.log(`  ${(`${key} total`).padEnd(44)} ${columns(sides.map(([, s]) => s.byProcess[key] || 0))}`);
  }
  // The libraries whose pages differ between the sides: which code each one touched.
  console.log(`PSS of the libraries that differ by 0.2 MB or more, median MB (${heading}):`);
  splitBy('byLibrary', (figures) => Math.max(...figures) - Math.min(...figures) >= 205);
})().catch((e) => {
  console.error(e.message);
  process.exit(1);
});
