'use strict';
// The main page's scripts as the real application serves them (joined by the build, a few files
// instead of dozens): right after start every page-wide name that each script of the page declares
// is there, and every screen can be shown at once.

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
  'assets/js/config.js': path.join(BUILD, 'generated/web/assets/js/config.js'),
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

// Management screens first: leaving a presentation screen for one of them would ask a question.
const SCREENS = ['home', 'library', 'studioLibrary', 'discover', 'settings', 'help', 'setup', 'welcome', 'splash',
  'question', 'break', 'answers', 'scoreEntry', 'final', 'creator'];

test('right after start every page-wide name of the page scripts is there and every screen shows', async () => {
  const scripts = pageScripts();
  assert.ok(scripts.length > 40 && scripts.filter((s) => s.names.length > 0).length > 40, 'the page scripts were read');
  const app = await startApp();
  try {
    // startApp answers once the document is complete: the start-up itself may still be running.
    const seen = await app.eval(`
      const scripts = arguments[0];
      const screens = arguments[1];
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
      for (const screen of screens) {
        AppRouter.navigate(screen);
        const visible = screens.filter((name) => !document.getElementById(name + 'Screen').hidden);
        shown.push(AppRouter.activeScreen === screen && visible.join() === screen ? screen : screen + ' -> ' + visible.join());
      }
      AppRouter.navigate('home');
      return { missing, shown };`, scripts, SCREENS);
    assert.deepEqual(seen.missing, []);
    assert.deepEqual(seen.shown, SCREENS);
  } finally {
    await app.close();
  }
});
