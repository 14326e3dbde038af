// A system that names no data folder (neither HOME nor XDG_DATA_HOME): the app still starts,
// writes nothing to its working folder, keeps the web view's profile in a private temporary
// folder that is gone after exit, and the page says plainly that packs cannot be saved.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startApp, runPlain, delay } = require('./app-driver.js');

test('without a data folder nothing lands in the working folder and the profile is removed at exit', async () => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-nodata-'));
  const work = path.join(root, 'work');
  const tmp = path.join(root, 'tmp');
  fs.mkdirSync(work);
  fs.mkdirSync(tmp);
  const app = await startApp({ env: { HOME: undefined, XDG_DATA_HOME: undefined, TMPDIR: tmp }, cwd: work });
  let code;
  try {
    const profiles = fs.readdirSync(tmp);
    assert.equal(profiles.length, 1);
    assert.match(profiles[0], /^noggintrix-profile-/);
    assert.equal(fs.statSync(path.join(tmp, profiles[0])).mode & 0o777, 0o700);

    const seen = await app.eval(`
      const settle = (p) => p.then((v) => ['resolved', v], (e) => ['rejected', e]);
      await new Promise((r) => setTimeout(r, 500));
      return {
        dir: await settle(nxHost.invoke('get_app_local_data_dir')),
        appLocalData: (await nxHost.invoke('get_diagnostics')).appLocalData,
        write: await settle(nxHost.fs.writeTextFile('library.json', '{}', { base: 'appLocalData' })),
      };`);
    const text = 'Packs cannot be saved: this system names no folder for the application\'s data (set HOME or XDG_DATA_HOME).';
    assert.deepEqual(seen, { dir: ['rejected', 'unknown path'], appLocalData: '', write: ['rejected', text] });
    await app.waitForPage(`document.body.textContent.includes(${JSON.stringify(text)})`);
  } finally {
    await app.command('DELETE', '/window').catch(() => {});
    code = await Promise.race([app.exited, delay(60000).then(() => 'still running')]);
    await app.close();
  }
  assert.equal(code, 0);
  // The engine's helper processes end after the app, and clear their folders as they go.
  for (const deadline = Date.now() + 60000; Date.now() < deadline && (fs.readdirSync(work).length || fs.readdirSync(tmp).length);) await delay(100);
  assert.deepEqual(fs.readdirSync(work), []);
  // The cache goes below the profile too; "/cache" itself is not looked at, since any other
  // program on a shared machine may have made one.
  assert.deepEqual(fs.readdirSync(tmp), []);
});

test('a fatal start-up error without a data folder leaves no private profile behind', async () => {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-nodata-fatal-'));
  const result = await runPlain([], {
    env: { HOME: undefined, XDG_DATA_HOME: undefined, TMPDIR: tmp, DISPLAY: '', WAYLAND_DISPLAY: '' },
  });
  assert.equal(result.code, 101);
  assert.match(result.stderr, /could not be run/);
  assert.deepEqual(fs.readdirSync(tmp), []);
});
