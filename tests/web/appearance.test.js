'use strict';
// Appearance, Settings, the help modal and the About panel on the real main page in Chromium.

const test = require('node:test');
const assert = require('node:assert/strict');
const { startBrowser, openMainPage } = require('./main-page');

const appearanceOf = (page) => page.evaluate(() => ({
  mode: document.documentElement.getAttribute('data-appearance'),
  select: document.getElementById('settingsAppearanceSelect').value,
  stored: localStorage.getItem('app_appearance'),
}));

test('appearance', async (t) => {
  const env = await startBrowser();
  t.after(() => env.close());
  const { page } = env;

  await t.test('saved mode × system preference', async (t2) => {
    // saved: undefined = nothing stored. select: what Settings shows.
    const saved = [
      { saved: undefined, select: 'system' },
      { saved: '', select: 'system' },
      { saved: 'system', select: 'system' },
      { saved: 'dark', select: 'dark' },
      { saved: 'light', select: 'light' },
      { saved: 'Dark', select: 'system' },
      { saved: 'purple', select: 'system' },
    ];
    for (const { saved: value, select } of saved) {
      for (const scheme of ['dark', 'light']) {
        await t2.test(`saved ${JSON.stringify(value)}, system ${scheme}`, async () => {
          await openMainPage(page, { storage: value === undefined ? {} : { app_appearance: value }, colorScheme: scheme });
          const expected = select === 'system' ? scheme : select;
          const seen = await appearanceOf(page);
          assert.equal(seen.mode, expected);
          assert.equal(seen.select, select);
          assert.equal(seen.stored, value === undefined ? null : value, 'loading never writes the setting');
        });
      }
    }
  });

  await t.test('the colours follow data-appearance', async () => {
    await openMainPage(page, { storage: { app_appearance: 'dark' } });
    const dark = await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--bg-dark').trim());
    await openMainPage(page, { storage: { app_appearance: 'light' } });
    const light = await page.evaluate(() => ({
      bg: getComputedStyle(document.documentElement).getPropertyValue('--bg-dark').trim(),
      radius: getComputedStyle(document.documentElement).getPropertyValue('--radius-lg').trim(),
      content: getComputedStyle(document.querySelector('.main-content')).backgroundColor,
    }));
    assert.equal(dark, '#090d16');
    assert.deepEqual(light, { bg: '#f4f5f8', radius: '24px', content: 'rgb(244, 245, 248)' });
  });

  await t.test('on "system" a change of the system preference applies at once; a chosen mode stays', async () => {
    await openMainPage(page, { colorScheme: 'light' });
    await page.emulateMedia({ colorScheme: 'dark' });
    await page.waitForFunction(() => document.documentElement.getAttribute('data-appearance') === 'dark');
    await page.emulateMedia({ colorScheme: 'light' });
    await page.waitForFunction(() => document.documentElement.getAttribute('data-appearance') === 'light');

    await openMainPage(page, { storage: { app_appearance: 'light' }, colorScheme: 'light' });
    await page.emulateMedia({ colorScheme: 'dark' });
    await page.waitForTimeout(100);
    assert.equal((await appearanceOf(page)).mode, 'light');
  });

  await t.test('choosing in Settings applies, stores and survives a reload', async () => {
    await openMainPage(page, { colorScheme: 'light' });
    await page.click('.nav-item[data-route="settings"]');
    await page.selectOption('#settingsAppearanceSelect', 'dark');
    assert.deepEqual(await appearanceOf(page), { mode: 'dark', select: 'dark', stored: 'dark' });
    await page.reload();
    await page.waitForFunction(() => AppRouter.activeScreen === 'home');
    assert.deepEqual(await appearanceOf(page), { mode: 'dark', select: 'dark', stored: 'dark' });
    // Showing Settings again (a rebinding) must not stack change handlers.
    await page.click('.nav-item[data-route="settings"]');
    await page.click('.nav-item[data-route="home"]');
    await page.click('.nav-item[data-route="settings"]');
    await page.evaluate(() => {
      window.__writes = 0;
      const original = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (key === 'app_appearance') window.__writes += 1;
        return original.call(this, key, value);
      };
    });
    await page.selectOption('#settingsAppearanceSelect', 'system');
    assert.equal(await page.evaluate(() => window.__writes), 1);
    assert.deepEqual(await appearanceOf(page), { mode: 'light', select: 'system', stored: 'system' });
  });

  assert.deepEqual(env.pageErrors, []);
});

test('help modal', async (t) => {
  const env = await startBrowser();
  t.after(() => env.close());
  const { page } = env;
  await openMainPage(page);
  await page.evaluate(() => AppRouter.navigate('setup'));
  const helpState = () => page.evaluate(() => {
    const overlay = document.getElementById('helpOverlay');
    return { hidden: overlay.hidden, visible: overlay.classList.contains('visible') };
  });

  await t.test('opens from the top bar; a click in the box keeps it; Escape closes it', async () => {
    await page.click('#helpButton');
    await page.waitForFunction(() => isHelpModalOpen());
    await page.click('#helpTab-overview h3');
    assert.deepEqual(await helpState(), { hidden: false, visible: true });
    // Read in the same task as the key, so a slow machine cannot let the fade end first.
    const fading = await page.evaluate(() => {
      const target = document.activeElement || document.body;
      target.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', code: 'Escape', bubbles: true }));
      const overlay = document.getElementById('helpOverlay');
      return { hidden: overlay.hidden, visible: overlay.classList.contains('visible') };
    });
    assert.deepEqual(fading, { hidden: false, visible: false }, 'fading out');
    await page.waitForFunction(() => document.getElementById('helpOverlay').hidden);
  });

  await t.test('the close button and a click beside the box close it', async () => {
    await page.click('#helpButton');
    await page.waitForFunction(() => isHelpModalOpen());
    await page.click('#closeHelpModal');
    await page.waitForFunction(() => document.getElementById('helpOverlay').hidden);
    await page.click('#helpButton');
    await page.waitForFunction(() => isHelpModalOpen());
    await page.mouse.click(3, 3);
    await page.waitForFunction(() => document.getElementById('helpOverlay').hidden);
  });

  await t.test('reopened within 250 ms of closing, it stays open', async () => {
    await page.evaluate(() => {
      openHelpModal();
      closeHelpModal();
      openHelpModal();
    });
    await page.waitForTimeout(400);
    assert.deepEqual(await helpState(), { hidden: false, visible: true });
    await page.evaluate(() => { closeHelpModal(); openHelpModal(); closeHelpModal(); });
    await page.waitForFunction(() => document.getElementById('helpOverlay').hidden);
    await page.waitForTimeout(400);
    assert.deepEqual(await helpState(), { hidden: true, visible: false }, 'closed within 10 ms of opening stays closed');
  });

  await t.test('tabs switch inside the modal; the shortcut table is there', async () => {
    await page.evaluate(() => openHelpModal());
    await page.waitForFunction(() => isHelpModalOpen());
    await page.click('#helpOverlay [data-help-tab="running"]');
    const seen = await page.evaluate(() => ({
      active: Array.from(document.querySelectorAll('.help-tab-btn.active')).map((b) => b.textContent),
      rows: Array.from(document.querySelectorAll('#helpTab-running tbody tr')).map((r) => r.cells[0].textContent),
      isDialog: isNoggintrixDialogOpen(),
    }));
    assert.deepEqual(seen, {
      active: ['Keyboard Shortcuts'],
      rows: ['Next Question / Slide', 'Previous Question / Slide', 'Toggle Fullscreen Mode'],
      isDialog: true,
    });
    await page.evaluate(() => closeHelpModal());
  });

  assert.deepEqual(env.pageErrors, []);
});

test('About panel', async (t) => {
  const env = await startBrowser();
  t.after(() => env.close());
  const { page, host } = env;
  await openMainPage(page);
  await page.evaluate(() => {
    window.__copied = [];
    Object.defineProperty(navigator, 'clipboard', {
      configurable: true,
      value: { writeText: (text) => { window.__copied.push(text); return Promise.resolve(); } },
    });
  });
  const boxText = () => page.evaluate(() => document.getElementById('diagnosticsContent').textContent);

  await t.test('Settings opens it with six lines; the count includes the built-in packs', async () => {
    await page.click('.nav-item[data-route="settings"]');
    await page.click('#openAboutModalBtn');
    await page.waitForFunction(() => document.getElementById('diagnosticsContent').textContent.startsWith('Application'));
    assert.equal(await boxText(), [
      'Application: Noggintrix Trivia',
      'Version: 1.0.4',
      'Platform: linux (x86_64)',
      'Installed Packs: 3',
      'Storage Driver: NativeFsStorageDriver',
      `Local Data: ${host.dataDir}`,
    ].join('\n'));
    assert.equal(await page.evaluate(() => isNoggintrixDialogOpen()), true);
  });

  await t.test('copy writes the six lines and shows the status line', async () => {
    await page.click('#copyDiagnosticsBtn');
    const copied = await page.evaluate(() => window.__copied);
    assert.equal(copied.length, 1);
    assert.equal(copied[0].split('\n').length, 6);
    assert.equal(await page.evaluate(() => document.getElementById('toast').textContent), 'Diagnostics copied to clipboard');
  });

  await t.test('without a clipboard the status line still shows', async () => {
    await page.evaluate(() => {
      Object.defineProperty(navigator, 'clipboard', { configurable: true, value: undefined });
      document.getElementById('toast').textContent = '';
    });
    await page.click('#copyDiagnosticsBtn');
    assert.equal(await page.evaluate(() => document.getElementById('toast').textContent), 'Diagnostics copied to clipboard');
    await page.evaluate(() => {
      Object.defineProperty(navigator, 'clipboard', { configurable: true, value: { writeText: () => Promise.reject(new Error('denied')) } });
      document.getElementById('toast').textContent = '';
    });
    await page.click('#copyDiagnosticsBtn');
    assert.equal(await page.evaluate(() => document.getElementById('toast').textContent), 'Diagnostics copied to clipboard');
  });

  await t.test('closes only with its close button', async () => {
    await page.keyboard.press('Escape');
    await page.mouse.click(3, 3);
    assert.equal(await page.evaluate(() => document.getElementById('aboutModalOverlay').hidden), false);
    await page.click('#closeAboutBtn');
    assert.equal(await page.evaluate(() => document.getElementById('aboutModalOverlay').hidden), true);
  });

  await t.test('a failing host command shows its text in the panel, which stays open', async () => {
    host.registerCommand('get_diagnostics', () => { throw 'Diagnostics are <unavailable>'; });
    await page.evaluate(() => AppRouter.navigate('setup'));
    await page.click('#aboutButton');
    await page.waitForFunction(() => document.getElementById('diagnosticsContent').textContent.startsWith('Error'));
    assert.equal(await boxText(), 'Error loading diagnostics: Diagnostics are <unavailable>');
    assert.equal(await page.evaluate(() => document.getElementById('aboutModalOverlay').hidden), false);
    await page.click('#closeAboutBtn');
  });

  assert.deepEqual(env.pageErrors, []);
});
