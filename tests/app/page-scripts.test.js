'use strict';
// The main page's scripts as the real application serves them (joined by the build, a few files
// instead of dozens): right after start every page-wide name that each script of the page declares
// is there, every screen can be reached the way a person reaches it, and the page reports no error.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { startApp } = require('./app-driver.js');

const ROOT = path.join(__dirname, '../..');
const BUILD = process.env.NX_BUILD_DIR || path.join(ROOT, 'build');

// Where a page file comes from when it is not in web/ (see the page-file table in the build).
const ELSEWHERE = {
  'assets/fflate.js': path.join(ROOT, 'node_modules/fflate/umd/index.js'),
  'assets/js/shell/config.js': path.join(BUILD, 'generated/web/assets/js/shell/config.js'),
};

/** The scripts the page names, in order, and the top-level names each declares. */
function pageScripts() {
  const html = fs.readFileSync(path.join(ROOT, 'web/noggintrix-trivia.html'), 'utf8');
  return [...html.matchAll(/<script src="([^"]+)"/g)].map(([, src]) => {
    const text = fs.readFileSync(ELSEWHERE[src] || path.join(ROOT, 'web', src), 'utf8');
    const names = [
      ...[...text.matchAll(/^(?:var|let|const|class|function\*?|async function)\s+([A-Za-z_$][\w$]*)/gm)].map((m) => m[1]),
      ...[...text.matchAll(/^window\.([A-Za-z_$][\w$]*)\s*=/gm)].map((m) => m[1]),
    ];
    return { src, names: [...new Set(names)] };
  });
}

// The sidebar's screens, by their links, in the order a person might try them.
const SIDEBAR = ['home', 'library', 'studioLibrary', 'discover', 'settings', 'help'];
// Screens of a run that only the presenter's own flow leads to after the first question.
const LATER_RUN_SCREENS = ['break', 'answers', 'scoreEntry', 'final', 'welcome', 'splash'];

// The page's console as the engine writes it to standard error (NX_CONSOLE_TO_STDOUT): uncaught
// errors and rejections are "CONSOLE JS ERROR" lines, console.error "CONSOLE ERROR" lines.
const pageErrors = (stderr) => stderr.split('\n').filter((line) => /CONSOLE (JS )?ERROR/.test(line));

test('right after start every page-wide name of the page scripts is there and every screen shows', async () => {
  const scripts = pageScripts();
  assert.ok(scripts.length > 40 && scripts.filter((s) => s.names.length > 0).length > 40, 'the page scripts were read');
  const app = await startApp({ env: { NX_CONSOLE_TO_STDOUT: '1' } });
  try {
    // startApp answers once the document is complete: the start-up itself may still be running.
    const seen = await app.eval(`
      const [scripts, sidebar] = arguments;
      const missing = [];
      for (const { src, names } of scripts) {
        for (const name of names) {
          let kind;
          try {
            kind = (0, eval)('typeof ' + name);
          } catch (err) {
            kind = String(err);
          }
          if (kind === 'undefined' || kind.includes('Error')) missing.push(src + ': ' + name + ' (' + kind + ')');
        }
      }
      const shown = [];
      for (const screen of sidebar) {
        document.querySelector('.nav-item[data-route="' + screen + '"]').click();
        shown.push(AppRouter.activeScreen);
      }
      return { missing, shown };`, scripts, SIDEBAR);
    assert.deepEqual(seen.missing, []);
    assert.deepEqual(seen.shown, SIDEBAR);

    // The start-up ends by showing Home: what follows waits for that, so it is not sent back there.
    await app.waitForPage("performance.getEntriesByName('nx-started').length > 0");
    await app.eval("AppRouter.navigate('studioLibrary'); document.getElementById('studioCreatePackBtn').click();");
    await app.waitForPage("AppRouter.activeScreen === 'creator'");

    // A run of the built-in pack the app starts with, from its setup to its first question.
    assert.equal(await app.eval('return currentQuizName;'), 'Noggintrix Showcase');
    await app.eval("AppRouter.navigate('setup'); document.getElementById('launchQuizBtn').click();");
    await app.waitForPage("AppRouter.activeScreen === 'welcome'");
    await app.eval("document.getElementById('startQuizBtn').click();");
    await app.waitForPage("AppRouter.activeScreen === 'question' && document.getElementById('questionText').textContent !== ''");

    const later = await app.eval(`
      const shown = [];
      for (const screen of arguments[0]) {
        AppRouter.navigate(screen);
        const visible = AppRouter.screens.filter((name) => !document.getElementById(name + 'Screen').hidden);
        shown.push(AppRouter.activeScreen === screen && visible.join() === screen ? screen : screen + ' -> ' + visible.join());
      }
      return shown;`, LATER_RUN_SCREENS);
    assert.deepEqual(later, LATER_RUN_SCREENS);
    // Every message a screen's first showing causes is in before the page answers once more.
    await app.eval('await new Promise((resolve) => setTimeout(resolve, 0));');
    assert.deepEqual(pageErrors(app.stderr), []);
  } finally {
    await app.close();
  }
});
