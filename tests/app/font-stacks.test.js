'use strict';
// The font stacks in the real application: the host tells which families fontconfig draws with a
// font of their own, and Home is laid out with the stacks trimmed to those and the page's own face.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { startApp, makeDataHome } = require('./app-driver.js');

const HOME_SHOWN = "typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home'";
const MISSING = 'Noggintrix Missing Face';
const OWN_FACE = 'Noggintrix Symbols';
const FACE_FILE = path.join(__dirname, '..', '..', 'web', 'assets', 'fonts', 'noggintrix-symbols.ttf');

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
        .filter((entry) => !['serif', 'sans-serif'].includes(entry)).map((entry) => entry.replace(/^"(.*)"$/, '$1')))]
        .filter((family) => family !== '${OWN_FACE}');
      return { named, families, installed: families.length ? await nxHost.invoke('find_font_families', { families }) : [] };`);
    assert.deepEqual(stacks.installed, stacks.families, `only installed families stay: ${JSON.stringify(stacks.named)}`);
    assert.ok(stacks.named.every((stack) => stack.includes(`"${OWN_FACE}"`)), JSON.stringify(stacks.named));
    assert.ok(stacks.named[0].endsWith('sans-serif') && stacks.named[1].endsWith('sans-serif') && stacks.named[2].endsWith('serif'),
      JSON.stringify(stacks.named));

    // The page's own face comes from the built-in files, typed as a font, and the engine takes it.
    const face = await app.eval(`const response = await fetch('assets/fonts/noggintrix-symbols.ttf');
      const bytes = new Uint8Array(await response.arrayBuffer());
      const loaded = await document.fonts.load('16px "${OWN_FACE}"', '\u24d8\u26f6');
      return { status: response.status, type: response.headers.get('Content-Type'), size: bytes.length,
        loaded: loaded.map((f) => [f.family, f.status]), drawn: document.fonts.check('16px "${OWN_FACE}"', '\u24d8') };`);
    assert.deepEqual(face, { status: 200, type: 'font/ttf', size: fs.statSync(FACE_FILE).size,
      loaded: [[OWN_FACE, 'loaded']], drawn: true });
  } finally {
    await app.close();
    fs.rmSync(dataHome, { recursive: true, force: true });
  }
});
