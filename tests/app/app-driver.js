// Drives the real application: starts it with --automation under the current display, attaches
// WebKitWebDriver to its own web view and runs script in the page. Not a test file itself.
'use strict';

const { execFileSync, spawn } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');

const APP = process.env.NX_APP || path.join(__dirname, '../../build/noggintrix');
const REQUEST_TIMEOUT_MS = 120000;

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function delay(ms) { return new Promise((r) => setTimeout(r, ms)); }

// Two tests starting at once can be handed the same free port: whoever binds it first owns it,
// and the other's driver would then reach the wrong application. So a port counts as open only
// when a process of the child's own group listens on it; another listener is a PortTaken.
class PortTaken extends Error {}

function listeningInode(port) {
  for (const table of ['/proc/net/tcp', '/proc/net/tcp6']) {
    let text = '';
    try { text = fs.readFileSync(table, 'utf8'); } catch (_) { continue; }
    for (const line of text.split('\n').slice(1)) {
      const cols = line.trim().split(/\s+/);
      if (cols.length >= 10 && cols[3] === '0A' && parseInt(cols[1].split(':')[1], 16) === port) return cols[9];
    }
  }
  return null;
}

function groupHoldsSocket(groupId, inode) {
  const wanted = `socket:[${inode}]`;
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      // The group id is the fifth field of stat, after the command name in parentheses.
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      if (Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[2]) !== groupId) continue;
      if (fs.readdirSync(`/proc/${pid}/fd`).some((fd) => {
        try { return fs.readlinkSync(`/proc/${pid}/fd/${fd}`) === wanted; } catch (_) { return false; }
      })) return true;
    } catch (_) { /* the process ended meanwhile */ }
  }
  return false;
}

async function waitForPort(port, child, label, timeoutMs = 60000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (child.exitCode !== null) {
      // A driver that cannot bind its port ends at once.
      if (listeningInode(port) !== null) throw new PortTaken(`port ${port} is held by another process than ${label}`);
      throw new Error(`${label} exited early with code ${child.exitCode}`);
    }
    const inode = listeningInode(port);
    if (inode !== null) {
      if (groupHoldsSocket(child.pid, inode)) return;
      // The child may still be binding after a listener that is about to go; give it a moment.
      await delay(300);
      if (groupHoldsSocket(child.pid, inode)) return;
      if (listeningInode(port) === inode) throw new PortTaken(`port ${port} is held by another process than ${label}`);
      continue;
    }
    await delay(100);
  }
  throw new Error(`${label} did not open port ${port}`);
}

function exitPromise(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null) resolve(child.exitCode);
    else child.once('exit', (code, signal) => resolve(code === null ? signal : code));
  });
}

function killGroup(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  try { process.kill(-child.pid, 'SIGKILL'); } catch (_) { /* already gone */ }
}

// A fresh data folder per run, so every test starts from an empty profile unless it says otherwise.
function makeDataHome() { return fs.mkdtempSync(path.join(os.tmpdir(), 'nx-app-')); }

function hostEnv(extra) {
  return { ...process.env, DBUS_SESSION_BUS_ADDRESS: 'disabled:', NO_AT_BRIDGE: '1', ...extra };
}

// Runs the binary without automation and answers its exit code and standard error.
function runPlain(args, { env = {}, dataHome = makeDataHome(), timeoutMs = 60000 } = {}) {
  return new Promise((resolve) => {
    const child = spawn(APP, args, { env: hostEnv({ XDG_DATA_HOME: dataHome, ...env }), detached: true });
    let stderr = '';
    child.stderr.on('data', (d) => { stderr += d; });
    const timer = setTimeout(() => killGroup(child), timeoutMs);
    child.once('exit', (code, signal) => { clearTimeout(timer); resolve({ code, signal, stderr }); });
  });
}

class AppSession {
  constructor(app, driver, driverPort, sessionId, dataHome) {
    this.app = app;
    this.driver = driver;
    this.base = `http://127.0.0.1:${driverPort}/session/${sessionId}`;
    this.dataHome = dataHome;
    this.exited = exitPromise(app);
    this.stderr = '';
    app.stderr.on('data', (d) => { this.stderr += d; });
  }

  async command(method, suffix, body) {
    return request(method, this.base + suffix, body);
  }

  // Runs an async function body in the page; `args` are passed as arguments[0..]; the last
  // argument is the WebDriver callback. Page code `return`s through `done(value)`.
  async run(body, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      (async () => { ${body} })().then((v) => done({ ok: true, v }), (e) => done({ ok: false, v: (typeof e === 'string' ? e : String(e && e.message || e)) , isString: typeof e === 'string' }));`;
    const answer = await this.command('POST', '/execute/async', { script, args });
    return answer;
  }

  async eval(body, ...args) {
    const answer = await this.run(body, ...args);
    if (!answer.ok) throw new Error(`page error: ${answer.v}`);
    return answer.v;
  }

  async waitForPage(predicate = "document.readyState === 'complete'", timeoutMs = 60000) {
    const deadline = Date.now() + timeoutMs;
    while (Date.now() < deadline) {
      try {
        if (await this.eval(`return !!(${predicate});`)) return;
      } catch (_) { /* page still loading */ }
      await delay(100);
    }
    throw new Error(`page never satisfied: ${predicate}`);
  }

  // Ends the driver; the app is left running unless kill is asked.
  async close({ kill = true } = {}) {
    killGroup(this.driver);
    if (kill) killGroup(this.app);
  }
}

async function request(method, url, body, timeoutMs = REQUEST_TIMEOUT_MS) {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), timeoutMs);
  try {
    const response = await fetch(url, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: controller.signal,
    });
    const json = await response.json();
    if (!response.ok) throw new Error(`${method} ${url}: ${JSON.stringify(json.value)}`);
    return json.value;
  } catch (error) {
    // An aborted fetch throws a DOMException the test runner prints as "{}"; name the request.
    if (controller.signal.aborted) throw new Error(`${method} ${url} had no answer within ${timeoutMs} ms (${JSON.stringify(body)?.slice(0, 300).replace(/[^\x20-\x7e]/g, (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`)})`);
    throw error;
  } finally {
    clearTimeout(timer);
  }
}

// An env value of undefined removes that variable; `cwd` is the app's working folder;
// `launcher` is a command line the app runs under (e.g. tools/pack-service/trust-authority).
async function startApp(options = {}) {
  const settled = { ...options, dataHome: options.dataHome ?? makeDataHome() };
  for (let attempt = 1; ; attempt++) {
    try {
      return await startAppOnce(settled);
    } catch (error) {
      if (!(error.cause instanceof PortTaken || error instanceof PortTaken) || attempt === 3) throw error;
    }
  }
}

async function startAppOnce({ args = [], env = {}, dataHome, program = APP, cwd = undefined, launcher = [] }) {
  const inspectorPort = await freePort();
  const driverPort = await freePort();
  const [command, ...commandArgs] = [...launcher, program, '--automation', ...args];
  const app = spawn(command, commandArgs, {
    env: hostEnv({ XDG_DATA_HOME: dataHome, WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspectorPort}`, ...env }),
    cwd,
    detached: true,
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  const driver = spawn('WebKitWebDriver', [`--port=${driverPort}`, `--target=127.0.0.1:${inspectorPort}`], {
    env: hostEnv({}), detached: true, stdio: 'ignore',
  });
  // Kept from the start so an early exit says why.
  let earlyStderr = '';
  const collect = (d) => { earlyStderr += d; };
  app.stderr.on('data', collect);
  try {
    await waitForPort(inspectorPort, app, 'the application');
    await waitForPort(driverPort, driver, 'WebKitWebDriver');
    // Opening the automation session waits on the web process, slow to start on a loaded machine.
    const session = await request('POST', `http://127.0.0.1:${driverPort}/session`, { capabilities: {} }, 3 * REQUEST_TIMEOUT_MS);
    const s = new AppSession(app, driver, driverPort, session.sessionId, dataHome);
    // What the app said before the session began belongs to the session too.
    app.stderr.off('data', collect);
    s.stderr = earlyStderr + s.stderr;
    await s.waitForPage("location.href.startsWith('noggintrix://localhost/') && document.readyState === 'complete'");
    return s;
  } catch (error) {
    killGroup(driver);
    killGroup(app);
    // An aborted request's message cannot be written to, so the stderr goes on a new error.
    if (earlyStderr) throw new Error(`${error.message}\napplication stderr:\n${earlyStderr}`, { cause: error });
    throw error;
  } finally {
    app.stderr.off('data', collect);
  }
}

// Answers a native dialog by typing into it: waits for the window by its title, gives it the
// keyboard (there is no window manager under Xvfb) and runs the steps ({key} or {type}).
// Waits on what the X server shows rather than on fixed delays: the dialog mapped and focused,
// no completion popup open before a key (an open popup eats Return), the dialog gone at the end.
async function answerDialog(title, steps) {
  const window = await waitForDialog(title);
  await focusDialog(window);
  xdo('mousemove', '--window', window, '200', '200');
  for (const [i, step] of steps.entries()) {
    if (step.key) await waitNoPopup();
    if (step.type) xdo('type', '--delay', '20', step.type);
    if (step.key) xdo('key', step.key);
    // A key may open a field (Ctrl+L's location entry) that must exist before typing starts.
    if (i < steps.length - 1) await delay(step.key ? 700 : 300);
  }
  await waitDialogGone(window, title, steps[steps.length - 1]);
}

const xdo = (...args) => execFileSync('xdotool', args).toString();

function dialogShown(window) {
  try { return /Map State: IsViewable/.test(execFileSync('xwininfo', ['-id', window], { stdio: ['ignore', 'pipe', 'ignore'] }).toString()); } catch (_) { return false; }
}

async function waitForDialog(title, timeoutMs = 60000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      const found = xdo('search', '--onlyvisible', '--name', `^${title}$`).trim().split('\n')[0];
      if (found) return found;
    } catch (_) { /* not mapped yet */ }
    if (Date.now() > deadline) throw new Error(`no dialog titled ${title}`);
    await delay(100);
  }
}

async function focusDialog(window, timeoutMs = 60000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try { xdo('windowfocus', '--sync', window); } catch (_) { /* not yet focusable */ }
    let focused = '';
    try { focused = xdo('getwindowfocus').trim(); } catch (_) { /* none */ }
    if (focused === window) return;
    if (Date.now() > deadline) throw new Error(`the dialog never took the keyboard`);
    await delay(100);
  }
}

// Override-redirect windows shown on screen: the location entry's completion popup is one.
function popupsShown() {
  let ids = [];
  try { ids = execFileSync('xwininfo', ['-root', '-children']).toString().match(/^\s+(0x[0-9a-f]+)/gm) || []; } catch (_) { return 0; }
  let shown = 0;
  for (const id of ids.map((x) => x.trim())) {
    try {
      const info = execFileSync('xwininfo', ['-id', id], { stdio: ['ignore', 'pipe', 'ignore'] }).toString();
      if (/Map State: IsViewable/.test(info) && /Override Redirect State: yes/.test(info)) shown++;
    } catch (_) { /* gone meanwhile */ }
  }
  return shown;
}

// The popup follows typed text after a short timeout in the app, so "closed" must hold a while.
async function waitNoPopup(timeoutMs = 30000) {
  const deadline = Date.now() + timeoutMs;
  let quiet = 0;
  while (quiet < 4 && Date.now() < deadline) {
    quiet = popupsShown() ? 0 : quiet + 1;
    await delay(150);
  }
}

// A key the dialog did not act on (an open popup took it) is sent again only while the dialog is
// still shown and focused; the pointer is parked off the app first, so a late first key that did
// close the dialog meets nothing but the root window.
async function waitDialogGone(window, title, last, timeoutMs = 60000) {
  const deadline = Date.now() + timeoutMs;
  let resendAt = Date.now() + 5000;
  xdo('mousemove', '1599', '999');
  while (dialogShown(window)) {
    if (Date.now() > deadline) throw new Error(`the dialog titled ${title} never closed`);
    if (last.key && Date.now() > resendAt) {
      await waitNoPopup();
      let focused = '';
      try { focused = xdo('getwindowfocus').trim(); } catch (_) { /* none */ }
      if (dialogShown(window) && focused === window) xdo('key', last.key);
      resendAt = Date.now() + 5000;
    }
    await delay(100);
  }
}

// A desktop whose default handler for web and mail links only writes the address down
// (XDG_CONFIG_HOME for mimeapps.list, the .desktop file below the data home).
function recordingDesktop(dataHome) {
  const configHome = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-config-'));
  const record = path.join(configHome, 'opened.txt');
  const script = path.join(configHome, 'record-url');
  fs.writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${record}'\n`, { mode: 0o755 });
  fs.mkdirSync(path.join(dataHome, 'applications'), { recursive: true });
  fs.writeFileSync(path.join(dataHome, 'applications/nx-recorder.desktop'), [
    '[Desktop Entry]', 'Type=Application', 'Name=Recorder', `Exec=${script} %u`,
    'MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;', ''].join('\n'));
  fs.writeFileSync(path.join(configHome, 'mimeapps.list'), ['[Default Applications]',
    'x-scheme-handler/http=nx-recorder.desktop', 'x-scheme-handler/https=nx-recorder.desktop',
    'x-scheme-handler/mailto=nx-recorder.desktop', ''].join('\n'));
  const opened = () => (fs.existsSync(record) ? fs.readFileSync(record, 'utf8').split('\n').filter(Boolean) : []);
  return { env: { XDG_CONFIG_HOME: configHome }, opened };
}

async function waitFor(what, probe, timeoutMs = 60000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await delay(200);
  }
}

const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';

/**
 * Picks the files at `paths` in a hidden file field of the page, as WebDriver types a selection
 * into one: the page holds them as a user's picks (backed by the files on the disk), in
 * window[name] in the order given. Answers when the field's change has reached the page.
 */
async function pickFiles(app, paths, name = '__picked') {
  await app.eval(`
    const field = document.createElement('input');
    field.type = 'file';
    field.multiple = true;
    field.id = 'nxTestPickedFiles';
    field.hidden = true;
    document.body.append(field);
    window.__pickedIn = new Promise((resolve) => field.addEventListener('change', resolve, { once: true }));
    return true;`);
  const found = await app.command('POST', '/element', { using: 'css selector', value: '#nxTestPickedFiles' });
  await app.command('POST', `/element/${found[ELEMENT_KEY]}/value`, { text: paths.join('\n') });
  const held = await app.eval(`
    const [names, name] = arguments;
    await window.__pickedIn;
    delete window.__pickedIn;
    const field = document.getElementById('nxTestPickedFiles');
    const byName = new Map([...field.files].map((file) => [file.name, file]));
    window[name] = names.map((n) => byName.get(n));
    field.remove();
    return window[name].filter(Boolean).length;`, paths.map((p) => path.basename(p)), name);
  if (held !== paths.length) throw new Error(`the page holds ${held} of the ${paths.length} picked files`);
}

module.exports = { startApp, runPlain, makeDataHome, delay, answerDialog, recordingDesktop, waitFor, pickFiles, APP };
