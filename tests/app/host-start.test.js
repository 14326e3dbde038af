// The real binary under Xvfb: start-up files, host commands from the page, refusals, the
// call key, the alert and link scripts, and how the process ends.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const { startApp, runPlain, APP } = require('./app-driver.js');

test('a started app answers the page, keeps its start-up files once and exits 0 when main closes', async () => {
  const app = await startApp({ args: ['--fullscreen', '/tmp/some pack.nxquiz', '-'] });
  try {
    // The page reads the list once at start-up, to import the first pack file in it.
    const first = await app.eval('return await PackImportRoads.startupFiles();');
    const second = await app.eval("return await nxHost.invoke('get_opened_urls');");
    assert.deepEqual(first, ['/tmp/some pack.nxquiz', '-']);
    assert.deepEqual(second, []);

    const diagnostics = await app.eval(`
      const d = await nxHost.invoke('get_diagnostics', { ignored: true });
      return { keys: Object.keys(d), d };`);
    assert.deepEqual(diagnostics.keys, ['appLocalData', 'arch', 'platform', 'version']);
    assert.equal(diagnostics.d.platform, 'linux');
    assert.equal(diagnostics.d.version, '1.0.4');
    assert.equal(diagnostics.d.appLocalData, `${app.dataHome}/com.noggintrix.trivia`);
    assert.equal(await app.eval("return await nxHost.invoke('get_app_local_data_dir');"), diagnostics.d.appLocalData);

    // Rejections are the texts themselves, never error objects.
    const refusals = await app.eval(`
      const texts = [];
      for (const [name, args] of [['Get_Diagnostics', {}], ['window.hide', {}], ['window.close', {}], ['dialog.confirm', {}]]) {
        try { await nxHost.invoke(name, args); texts.push('resolved'); }
        catch (e) { texts.push(typeof e === 'string' ? e : 'not a string'); }
      }
      return texts;`);
    assert.deepEqual(refusals, [
      'Command Get_Diagnostics not found',
      'Command window.hide not allowed by ACL',
      'Command window.close not allowed by ACL',
      'Command dialog.confirm not allowed by ACL',
    ]);

    // A call with another key is never answered; the fallback channel answers a malformed call.
    const pending = await app.eval(`
      const wrongKey = fetch('nxipc://localhost/get_diagnostics', { method: 'POST', body: '{}', headers: {
        'Content-Type': 'application/json', 'Nx-Callback': 'a', 'Nx-Error': 'b', 'Nx-Call-Key': 'not-the-key' } });
      // The message channel is reached only through the bridge's relay.
      const fallback = new Promise((resolve) => {
        document.addEventListener('nxhost-relay-answer', function answered(e) {
          const a = JSON.parse(e.detail);
          if (a.id !== 'keyless') return;
          document.removeEventListener('nxhost-relay-answer', answered);
          resolve(a.text);
        });
        const message = JSON.stringify({ operation: 'get_diagnostics', callback: 'a', error: 'b' });
        document.dispatchEvent(new CustomEvent('nxhost-relay-call', { detail: JSON.stringify({ id: 'keyless', message }) }));
      });
      const timeout = new Promise((r) => setTimeout(() => r('pending'), 1500));
      return [await Promise.race([wrongKey.then(() => 'answered', () => 'failed'), timeout]), JSON.parse(await fallback)];`);
    assert.deepEqual(pending, ['pending', { ok: false, value: 'the page call has no call key' }]);

    // alert returns at once although nobody dismisses the box.
    assert.equal(await app.eval("alert('Hello from the page'); return 'returned';"), 'returned');
  } finally {
    await app.command('DELETE', '/window').catch(() => {});
  }
  const code = await Promise.race([app.exited, new Promise((r) => setTimeout(() => r('still running'), 15000))]);
  await app.close();
  assert.equal(code, 0);
});

test('a command-line argument that is not UTF-8 ends the process with 101', async () => {
  const result = await new Promise((resolve) => {
    const child = spawn('bash', ['-c', `exec "$0" $'/tmp/bad\\xff.nxquiz'`, APP], {
      env: { ...process.env, XDG_DATA_HOME: '/tmp', DBUS_SESSION_BUS_ADDRESS: 'disabled:', NO_AT_BRIDGE: '1' },
    });
    let stderr = '';
    child.stderr.on('data', (d) => { stderr += d; });
    child.once('exit', (code) => resolve({ code, stderr }));
  });
  assert.equal(result.code, 101);
  assert.match(result.stderr, /not valid Unicode/);
});

test('no display is a fatal start-up error with 101', async () => {
  const result = await runPlain([], { env: { DISPLAY: '', WAYLAND_DISPLAY: '' } });
  assert.equal(result.code, 101);
  assert.match(result.stderr, /could not be run/);
});
