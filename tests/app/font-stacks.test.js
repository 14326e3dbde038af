'use strict';
// The font stacks in the real application: the host tells which families fontconfig draws with a
// font of their own, and Home is laid out with the stacks trimmed to those.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { startApp, makeDataHome } = require('./app-driver.js');

const HOME_SHOWN = "typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home'";
const MISSING = 'Noggintrix Missing Face';

test('the host names the installed families; the stacks keep only those and their generic names', async () => {
  const dataHome = makeDataHome();
  const app = await startApp({ dataHome });
  try {
    await app.waitForPage(HOME_SHOWN);
    // DejaVu is installed with the app's test dependencies; case does not matter; Bitstream Vera
    // Sans is DejaVu Sans's strong alias in fontconfig's own configuration.
    const answer = await app.eval(`return nxHost.invoke('find_font_families',
      { families: ['DejaVu Sans', 'dejavu serif', '${MISSING}', 'Bitstream Vera Sans'] });`);
    assert.deepEqual(answer, ['DejaVu Sans', 'dejavu serif', 'Bitstream Vera Sans']);
    assert.equal(await app.eval("return nxHost.invoke('find_font_families', { families: 'Arial' }).then(() => 'answered', (e) => e);"),
      'invalid args `families` for command `find_font_families`: expected up to 64 family names');

    const stacks = await app.eval(`const root = getComputedStyle(document.documentElement);
      const named = ['--nx-system-fonts', '--nx-interface-font', '--nx-display-font'].map((name) => root.getPropertyValue(name).trim());
      const families = [...new Set(named.flatMap((stack) => FontStacks.familiesOf(stack))
        .filter((entry) => !['serif', 'sans-serif'].includes(entry)).map((entry) => entry.replace(/^"(.*)"$/, '$1')))];
      return { named, families, installed: families.length ? await nxHost.invoke('find_font_families', { families }) : [] };`);
    assert.deepEqual(stacks.installed, stacks.families, `only installed families stay: ${JSON.stringify(stacks.named)}`);
    assert.ok(stacks.named[0].endsWith('sans-serif') && stacks.named[1].endsWith('sans-serif') && stacks.named[2].endsWith('serif'),
      JSON.stringify(stacks.named));
  } finally {
    await app.close();
    fs.rmSync(dataHome, { recursive: true, force: true });
  }
});
