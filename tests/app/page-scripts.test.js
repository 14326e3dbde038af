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

/**
 * The scripts the page names, in order, and the top-level names each declares; `late` for those
 * the page loads when a road needs them (inside its late-files templates).
 */
function pageScripts() {
  const html = fs.readFileSync(path.join(ROOT, 'web/noggintrix-trivia.html'), 'utf8');
  const lateRanges = [...html.matchAll(/<template id="nxLate\w*">/g)]
    .map(({ index }) => [index, html.indexOf('</template>', index)]);
  const isLate = (index) => lateRanges.some(([start, end]) => index > start && index < end);
  return [...html.matchAll(/<script src="([^"]+)"/g)].map(({ 1: src, index }) => {
    const text = fs.readFileSync(ELSEWHERE[src] || path.join(ROOT, 'web', src), 'utf8');
    const names = [
      ...[...text.matchAll(/^(?:var|let|const|class|function\*?|async function)\s+([A-Za-z_$][\w$]*)/gm)].map((m) => m[1]),
      ...[...text.matchAll(/^window\.([A-Za-z_$][\w$]*)\s*=/gm)].map((m) => m[1]),
    ];
    return { src, names: [...new Set(names)], late: isLate(index) };
  });
}

// The sidebar's screens, by their links, in the order a person might try them.
const SIDEBAR = ['home', 'library', 'studioLibrary', 'discover', 'settings', 'help'];
// Screens of a run that only the presenter's own flow leads to after the first question.
const LATER_RUN_SCREENS = ['break', 'answers', 'scoreEntry', 'final', 'welcome', 'splash'];

// The page's console as the engine writes it to standard error (NX_CONSOLE_TO_STDOUT): uncaught
// errors and rejections are "CONSOLE JS ERROR" lines, console.error "CONSOLE ERROR" lines.
const pageErrors = (stderr) => stderr.split('\n').filter((line) => /CONSOLE (JS )?ERROR/.test(line));

// In the page: the names of the given scripts that are not defined.
const MISSING_NAMES = `
  const missing = [];
  for (const { src, names } of arguments[0]) {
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
  return missing;`;

// In the page: clicks each sidebar link in turn and answers the screen each click ended on. A
// screen whose files load late is reached once its road has waited for them; when the start-up's
// own navigation to Home comes in between, the link is clicked again, as a person would.
const CLICK_SIDEBAR = `
  const nextNavigation = () => new Promise((resolve) => {
    window.addEventListener('app-navigated', (event) => resolve(event.detail), { once: true });
  });
  const shown = [];
  for (const screen of arguments[0]) {
    for (let tries = 0; tries < 3; tries++) {
      const arrived = nextNavigation();
      document.querySelector('.nav-item[data-route="' + screen + '"]').click();
      if (await arrived === screen) break;
    }
    shown.push(AppRouter.activeScreen);
  }
  return shown;`;

test('right after start every page-wide name of the page scripts is there and every screen shows', async () => {
  const scripts = pageScripts();
  assert.ok(scripts.length > 40 && scripts.filter((s) => s.names.length > 0).length > 40, 'the page scripts were read');
  assert.ok(scripts.some((s) => s.late) && scripts.some((s) => !s.late), 'the late scripts were told apart');
  const app = await startApp({ env: { NX_CONSOLE_TO_STDOUT: '1' } });
  try {
    // startApp answers once the document is complete: the start-up itself may still be running.
    assert.deepEqual(await app.eval(MISSING_NAMES, scripts.filter((s) => !s.late)), []);
    assert.deepEqual(await app.eval(CLICK_SIDEBAR, SIDEBAR), SIDEBAR);
    // The studio's road has brought the late scripts in.
    assert.deepEqual(await app.eval(MISSING_NAMES, scripts.filter((s) => s.late)), []);

    // The start-up ends by showing Home: what follows waits for that, so it is not sent back there.
    await app.waitForPage("performance.getEntriesByName('nx-started').length > 0");
    await app.eval("AppRouter.navigate('studioLibrary'); document.getElementById('studioCreatePackBtn').click();");
    await app.waitForPage("AppRouter.activeScreen === 'creator'");

    // A run of the built-in pack the app starts with, from its setup to its first question.
    assert.equal(await app.eval('return currentQuizName;'), 'Noggintrix Showcase');
    await app.eval("await AppRouter.navigateAndWait('setup'); document.getElementById('launchQuizBtn').click();");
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

// Roads taken as soon as the start-up has shown Home, each to a screen of the late files, and
// what then proves that screen works.
const EARLY_ROADS = [
  {
    road: 'the studio from the sidebar',
    take: "document.querySelector('.nav-item[data-route=\"studioLibrary\"]').click();",
    screen: 'studioLibrary',
    steps: [
      ["document.getElementById('studioCreatePackBtn').click();", "AppRouter.activeScreen === 'creator'"],
      ["document.getElementById('creatorAddQuestion').click();",
        "document.querySelectorAll('#creatorQuestionList .creator-row-card').length > 0"],
    ],
  },
  {
    road: "the setup screen from Home's first card",
    // Home's cards are drawn just after its navigation: the click waits a frame at a time for the first.
    take: `(function playFirst() {
      const play = document.querySelector('#homeScreen .poster-card .poster-play-btn');
      if (play) play.click();
      else requestAnimationFrame(playFirst);
    })();`,
    screen: 'setup',
    steps: [
      ["document.getElementById('launchQuizBtn').click();", "AppRouter.activeScreen === 'welcome'"],
      ["document.getElementById('startQuizBtn').click();",
        "AppRouter.activeScreen === 'question' && document.getElementById('questionText').textContent !== ''"],
    ],
  },
];

test('a late screen asked for as soon as the start-up has shown Home opens, and works', async (t) => {
  for (const { road, take, screen, steps } of EARLY_ROADS) {
    const app = await startApp({ env: { NX_CONSOLE_TO_STDOUT: '1' } });
    try {
      // The click comes right after the start-up's own navigation to Home, or at once when the driver
      // gets in later; the late files may or may not be in by then (the test of the page with those
      // files held back, tests/web/late-files.test.js, takes such roads before them every time).
      await app.eval(`
        const click = () => {
          window.__lateFilesInAtClick = LateFiles.isReady();
          ${take}
        };
        if (performance.getEntriesByName('nx-started').length > 0) {
          click();
        } else {
          window.addEventListener('app-navigated', (event) => {
            if (event.detail === 'home') queueMicrotask(click);
          }, { once: true });
        }`);
      await app.waitForPage(`AppRouter.activeScreen === '${screen}'`);
      t.diagnostic(`${road}: late files in at the click: ${await app.eval('return window.__lateFilesInAtClick;')}`);
      for (const [action, arrived] of steps) {
        await app.eval(action);
        await app.waitForPage(arrived);
      }
      await app.eval('await new Promise((resolve) => setTimeout(resolve, 0));');
      assert.deepEqual(pageErrors(app.stderr), [], road);
    } finally {
      await app.close();
    }
  }
});
