'use strict';
// On demand, not a test: the final screen with its celebration in each of the six themes, drawn
// by the real application (WebKitGTK) and saved as PNG files for a person to look at:
//   tests/app/under-xvfb node tests/app/shoot-final-themes.js [out-dir] [theme…]
// The leaderboard is a fixture (the same as the page-level shots, tests/web/shoot-presenter-themes.js).

const fs = require('node:fs');
const path = require('node:path');
const { startApp, delay } = require('./app-driver');
const { THEMES, finalScreenFixture } = require('../web/shoot-presenter-themes');

// Long enough for the opening rockets to climb and burst on a software-drawn display.
const CELEBRATION_MS = 3000;

async function shootApp(outDir, themes) {
  fs.mkdirSync(outDir, { recursive: true });
  const session = await startApp();
  try {
    await session.waitForPage("typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home'");
    // The celebration is among the files the page loads when a road needs them.
    await session.eval('await whenLateScriptsReady(); return true;');
    for (const theme of themes) {
      await session.eval(`
        AppRouter.navigate('setup');
        el.themeSelect.value = arguments[0];
        el.themeSelect.dispatchEvent(new Event('change', { bubbles: true }));
        await updateTheme();
        (${finalScreenFixture})();
        await updateTheme();
        return document.body.dataset.theme;`, theme);
      await delay(CELEBRATION_MS);
      const png = await session.command('GET', '/screenshot');
      const file = path.join(outDir, `app-${theme}-final.png`);
      fs.writeFileSync(file, Buffer.from(png, 'base64'));
      process.stdout.write(`${file}\n`);
      await session.eval("Fireworks.stop(); AppRouter.navigate('setup'); return true;");
    }
  } finally {
    await session.close();
  }
}

if (require.main === module) {
  const [outDir = '/tmp/presenter-shots', ...picked] = process.argv.slice(2);
  shootApp(outDir, picked.length ? picked : THEMES).catch((error) => {
    process.stderr.write(`${error.stack || error}\n`);
    process.exitCode = 1;
  });
}
