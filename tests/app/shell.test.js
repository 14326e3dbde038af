'use strict';
// The shell in the real application: a chosen appearance comes back after a restart, "system"
// follows the desktop, and the About panel shows the host's diagnostics.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startApp, makeDataHome } = require('./app-driver.js');

const HOME_SHOWN = "typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home'";

test('the saved appearance survives a restart', async () => {
  const dataHome = makeDataHome();
  try {
    const first = await startApp({ dataHome });
    let chosen;
    try {
      await first.waitForPage(HOME_SHOWN);
      // The opposite of what the desktop gives, so the check cannot pass by following it.
      chosen = await first.eval(`
        const mode = document.documentElement.getAttribute('data-appearance') === 'dark' ? 'light' : 'dark';
        AppRouter.navigate('settings');
        const select = document.getElementById('settingsAppearanceSelect');
        select.value = mode;
        select.dispatchEvent(new Event('change'));
        return mode;`);
      assert.equal(await first.eval("return document.documentElement.getAttribute('data-appearance');"), chosen);
    } finally {
      await first.command('DELETE', '/window').catch(() => {});
      await Promise.race([first.exited, new Promise((r) => setTimeout(r, 60000))]);
      await first.close();
    }

    const second = await startApp({ dataHome });
    try {
      await second.waitForPage(HOME_SHOWN);
      const seen = await second.eval(`
        AppRouter.navigate('settings');
        return { mode: document.documentElement.getAttribute('data-appearance'),
          select: document.getElementById('settingsAppearanceSelect').value };`);
      assert.deepEqual(seen, { mode: chosen, select: chosen });
    } finally {
      await second.close();
    }
  } finally {
    fs.rmSync(dataHome, { recursive: true, force: true });
  }
});

test('with nothing saved the management screens follow a dark desktop', async () => {
  const config = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-gtk-'));
  fs.mkdirSync(path.join(config, 'gtk-3.0'));
  fs.writeFileSync(path.join(config, 'gtk-3.0/settings.ini'), '[Settings]\ngtk-application-prefer-dark-theme=1\n');
  const app = await startApp({ env: { XDG_CONFIG_HOME: config } });
  try {
    await app.waitForPage(HOME_SHOWN);
    const seen = await app.eval(`return { mode: document.documentElement.getAttribute('data-appearance'),
      saved: AppearanceService.getSavedAppearance() };`);
    assert.deepEqual(seen, { mode: 'dark', saved: 'system' });
  } finally {
    await app.close();
    fs.rmSync(config, { recursive: true, force: true });
  }
});

test('the About panel shows the platform and the host version', async () => {
  const dataHome = makeDataHome();
  const app = await startApp({ dataHome });
  try {
    await app.waitForPage(HOME_SHOWN);
    await app.eval("document.getElementById('openAboutModalBtn').click();");
    await app.waitForPage("document.getElementById('diagnosticsContent').textContent.startsWith('Application')");
    const lines = (await app.eval("return document.getElementById('diagnosticsContent').textContent;")).split('\n');
    assert.equal(lines.length, 6);
    assert.equal(lines[0], 'Application: Noggintrix Trivia');
    assert.equal(lines[1], 'Version: 1.0.4');
    assert.match(lines[2], /^Platform: linux \(.+\)$/);
    assert.equal(lines[3], 'Installed Packs: 3');
    assert.equal(lines[4], 'Storage Driver: NativeFsStorageDriver');
    assert.equal(lines[5], `Local Data: ${dataHome}/com.noggintrix.trivia`);
  } finally {
    await app.close();
    fs.rmSync(dataHome, { recursive: true, force: true });
  }
});
