'use strict';
// The files Home does not need (the presenter's screens and sheets, the studio, the printing,
// Discover, the pack packages' reading and writing) load when a road needs them
// (assets/js/shell/late-files.js).
// Here they are held back by the test server until released, so each road to them is taken
// before they are in: the road must wait for them and then arrive, with nothing lost or thrown.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startBrowser, MAIN_PAGE } = require('./main-page');
const { ORIGIN, BLANK_PAGE } = require('./chromium');
const { buildZip, manifestOf, quizOf } = require('./package-fixture');

// The late scripts run in order, so holding one holds every one after it too; the presenter's
// sheets are held so that Home is seen without them.
const HELD = ['assets/js/presenter/presenter-tones.js', 'assets/js/package/package-read.js',
  'assets/js/online/catalogue.js', 'assets/js/studio/studio-library.js', 'assets/js/print/print-sheets.js',
  'assets/css/presenter.css', 'assets/css/presenter-media.css', 'assets/css/presenter-results.css',
  'assets/css/presenter-themes.css'];

/** Holds the late files' responses (`files`) until `release()`; the page is on Home with them still out. */
async function openWithLateFilesHeld(env, files = HELD) {
  const held = [];
  let released = false;
  for (const file of files) {
    await env.page.route(`**/${file}`, (route) => (released ? route.fallback() : held.push(route)));
  }
  await env.page.goto(ORIGIN + BLANK_PAGE);
  await env.page.evaluate(() => localStorage.clear());
  // Files added to the document before its load event hold that event back while they are out.
  await env.page.goto(MAIN_PAGE, { waitUntil: 'domcontentloaded' });
  await env.page.waitForFunction(() => typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home');
  // A road starts the late load; the held files keep it from ending.
  await env.page.waitForFunction(() => performance.getEntriesByName('nx-home-drawn').length > 0);
  return {
    async release() {
      released = true;
      for (const route of held.splice(0)) await route.fallback();
      await env.page.evaluate(() => whenLateScriptsReady());
    },
    async close() {
      released = true;
      for (const route of held.splice(0)) await route.fallback().catch(() => {});
      await env.page.unrouteAll({ behavior: 'ignoreErrors' });
    },
  };
}

/** The addresses a late-files template holds. */
function templateFiles(page, id) {
  return page.evaluate((templateId) => [...document.getElementById(templateId).content.querySelectorAll('[src], [href]')]
    .map((node) => node.getAttribute('src') || node.getAttribute('href')), id);
}

test('the late files are asked for only by a road: the presenter group for the setup screen, every one for the studio', async (t) => {
  const env = await startBrowser();
  t.after(() => env.close());
  const { page } = env;
  // Every script and sheet added to the document.
  await page.addInitScript(() => {
    window.__added = [];
    new MutationObserver((records) => {
      for (const record of records) {
        for (const node of record.addedNodes) {
          const address = node.nodeType === 1 && (node.getAttribute('src') || node.getAttribute('href'));
          if (address) window.__added.push(address);
        }
      }
    }).observe(document, { childList: true, subtree: true });
  });
  await page.goto(ORIGIN + BLANK_PAGE);
  await page.evaluate(() => localStorage.clear());
  await page.goto(MAIN_PAGE);
  await page.waitForFunction(() => performance.getEntriesByName('nx-home-drawn').length > 0);
  // Home is drawn and a few frames have gone by: nothing late has been asked for.
  await page.evaluate(() => new Promise((resolve) => {
    let frames = 10;
    const next = () => (--frames === 0 ? resolve() : requestAnimationFrame(next));
    requestAnimationFrame(next);
  }));
  const presenter = await templateFiles(page, 'nxLatePresenter');
  const rest = await templateFiles(page, 'nxLateFiles');
  assert.ok(presenter.length > 0 && rest.length > 0);
  const lateAdded = () => page.evaluate((late) => window.__added.filter((address) => late.includes(address)), [...presenter, ...rest]);
  assert.deepEqual(await lateAdded(), []);

  await page.evaluate(() => AppRouter.navigateAndWait('setup'));
  assert.deepEqual((await lateAdded()).sort(), [...presenter].sort());
  assert.deepEqual(await page.evaluate(() => ({ presenter: LateFiles.isReady(LateFiles.PRESENTER), all: LateFiles.isReady() })),
    { presenter: true, all: false });

  await page.evaluate(() => AppRouter.navigateAndWait('studioLibrary'));
  assert.deepEqual((await lateAdded()).sort(), [...presenter, ...rest].sort());
  // The studio library started once its files were in: its create button opens the editor.
  await page.evaluate(() => document.getElementById('studioCreatePackBtn').click());
  await page.waitForFunction(() => AppRouter.activeScreen === 'creator');
  assert.deepEqual(env.pageErrors, []);
});

const STUDIO_ROADS = [
  { road: 'the sidebar link', take: "document.querySelector('.nav-item[data-route=\"studioLibrary\"]').click()" },
  { road: "Home's studio tile", take: "document.getElementById('tileStudio').click()" },
  { road: 'the router', take: "window.__answer = AppRouter.navigate('studioLibrary')" },
];

test('a road to the studio taken before its files are in waits for them, then shows the studio', async (t) => {
  const env = await startBrowser();
  t.after(() => env.close());
  const { page } = env;

  for (const { road, take } of STUDIO_ROADS) {
    const late = await openWithLateFilesHeld(env);
    try {
      const before = await page.evaluate((script) => {
        const ready = LateFiles.isReady();
        (0, eval)(script);
        return { ready, screen: AppRouter.activeScreen, studio: typeof StudioLibraryService };
      }, take);
      assert.deepEqual(before, { ready: false, screen: 'home', studio: 'undefined' }, road);

      await late.release();
      await page.waitForFunction(() => AppRouter.activeScreen === 'studioLibrary');
      const after = await page.evaluate(() => ({
        shown: !document.getElementById('studioLibraryScreen').hidden && document.getElementById('homeScreen').hidden,
        // The studio's sheet is in: its heading buttons wrap, which only that sheet asks for.
        sheet: getComputedStyle(document.querySelector('#studioLibraryScreen .screen-heading-actions')).flexWrap,
        answer: window.__answer === undefined ? 'none' : window.__answer,
      }));
      assert.deepEqual(after, { shown: true, sheet: 'wrap', answer: road === 'the router' ? false : 'none' }, road);
      // The studio library's start ran: its create button opens the editor.
      await page.evaluate(() => document.getElementById('studioCreatePackBtn').click());
      await page.waitForFunction(() => AppRouter.activeScreen === 'creator');
    } finally {
      await late.close();
    }
  }
  assert.deepEqual(env.pageErrors, []);
});

test('a navigation asked for while the studio waits for its files wins over it', async (t) => {
  const env = await startBrowser();
  t.after(() => env.close());
  const { page } = env;
  const late = await openWithLateFilesHeld(env);
  try {
    const waited = await page.evaluate(() => {
      const studio = AppRouter.navigateAndWait('studioLibrary');
      AppRouter.navigate('library');
      window.__studio = studio;
      return AppRouter.activeScreen;
    });
    assert.equal(waited, 'library');
    await late.release();
    assert.equal(await page.evaluate(() => window.__studio), false);
    assert.equal(await page.evaluate(() => AppRouter.activeScreen), 'library');
  } finally {
    await late.close();
  }
  assert.deepEqual(env.pageErrors, []);
});

test('the answer sheets asked for before the printing is in open once it is', async (t) => {
  const env = await startBrowser();
  t.after(() => env.close());
  const { page, host } = env;
  // The presenter's group comes in (the setup screen needs it); the printing is held.
  const late = await openWithLateFilesHeld(env, ['assets/js/print/print-sheets.js']);
  try {
    await page.evaluate(async () => {
      await AppRouter.navigateAndWait('setup');
      document.getElementById('printSheetsBtn').click();
    });
    assert.equal(await page.evaluate(() => AppRouter.activeScreen), 'setup');
    assert.equal(await page.evaluate(() => typeof printDynamicAnswerSheets), 'undefined');
    await late.release();
    await page.waitForFunction(() => typeof printDynamicAnswerSheets === 'function');
    // The click's print ran once the file was in: the sheets' window is asked for.
    for (let i = 0; !host.calls.some((c) => c.op === 'window.create'); i++) {
      assert.ok(i < 600, 'the answer sheets window was never asked for');
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
    }
    const created = host.calls.filter((c) => c.op === 'window.create').map((c) => c.args[0]);
    assert.deepEqual(created, ['print-preview']);
  } finally {
    await late.close();
  }
  assert.deepEqual(env.pageErrors, []);
});

test('a pack imported before the studio is in is stored without a logged fault and listed by the studio once it is', async (t) => {
  const env = await startBrowser();
  t.after(() => env.close());
  const { page, host } = env;
  const logged = [];
  // Resource faults (the test has no network) are not the page's own.
  page.on('console', (message) => { if (message.type() === 'error' && !message.text().startsWith('Failed to load resource')) logged.push(message.text()); });
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-late-import-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  host.admit(dir);
  const csv = path.join(dir, 'Early Round.csv');
  fs.writeFileSync(csv, 'round,type,question,answer,media\n1,text,Capital of France?,Paris,\n');
  const late = await openWithLateFilesHeld(env);
  try {
    const outcome = await page.evaluate((file) => importAndSelectPack(file), csv);
    assert.equal(outcome.outcome, 'stored');
    await page.waitForFunction((id) => !!document.querySelector(`#libraryGridArea [data-id="${id}"]`), outcome.id);
    assert.equal(await page.evaluate(() => LateFiles.isReady()), false);
    await late.release();
    await page.evaluate(() => AppRouter.navigateAndWait('studioLibrary'));
    await page.waitForFunction((id) => !!document.querySelector(`#studioLibraryScreen [data-id="${id}"]`), outcome.id);
  } finally {
    await late.close();
  }
  assert.deepEqual(logged, []);
  assert.deepEqual(env.pageErrors, []);
});

/** A package file in a folder the fake host lets the page read; answers its path. */
function writePackage(t, host, id, name) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-late-package-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  host.admit(dir);
  const file = path.join(dir, `${id}.nxquiz`);
  fs.writeFileSync(file, buildZip([
    { name: 'manifest.json', data: JSON.stringify(manifestOf({ id, name })) },
    { name: 'quiz.json', data: JSON.stringify(quizOf({})) },
    { name: 'media/pic.png', data: 'PNG' },
  ]));
  return file;
}

const PACKAGE_ROADS = [
  { road: 'the file opened at start', before: (host, file) => host.setOpenedUrls([file]) },
  { road: 'a drop', after: (env, file) => env.host.emit('drag-drop', { paths: [file] }) },
  { road: 'an import', after: (env, file) => env.page.evaluate((f) => { importAndSelectPack(f); }, file) },
];

test('a pack package opened, dropped or imported before its reader is in waits for it, then is stored and chosen', async (t) => {
  const env = await startBrowser();
  t.after(() => env.close());
  const { page, host } = env;

  for (const [n, { road, before, after }] of PACKAGE_ROADS.entries()) {
    const id = `early-package-${n}`;
    const name = `Early Package ${n}`;
    const file = writePackage(t, host, id, name);
    if (before) before(host, file);
    const late = await openWithLateFilesHeld(env);
    try {
      if (after) await after(env, file);
      // The road has asked for the late files; the reading waits for them.
      await page.waitForFunction(() => [...document.head.querySelectorAll('script[src]')]
        .some((node) => node.getAttribute('src').endsWith('package-zip.js')));
      assert.deepEqual(await page.evaluate(() => ({ ready: LateFiles.isReady(), reader: typeof PackageReader })),
        { ready: false, reader: 'undefined' }, road);
      assert.equal(host.fileExists(`quizzes/${id}/quiz.json`), false, road);

      await late.release();
      await page.waitForFunction((expected) => currentQuizName === expected, name);
      assert.equal(host.fileExists(`quizzes/${id}/quiz.json`), true, road);
      assert.deepEqual(host.messages, [], road);
    } finally {
      await late.close();
    }
  }
  assert.deepEqual(env.pageErrors, []);
});

const DISCOVER_ROADS = [
  { road: 'the sidebar link', take: "document.querySelector('.nav-item[data-route=\"discover\"]').click()" },
  { road: "Home's tile", take: "document.getElementById('tileFindSomethingNew').click()" },
  { road: "Home's tile from the keyboard",
    take: "document.getElementById('tileFindSomethingNew').dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }))" },
  { road: 'the router', take: "AppRouter.navigate('discover')" },
];

test('a road to Discover taken before its files are in waits for them, then shows Discover working', async (t) => {
  const env = await startBrowser();
  t.after(() => env.close());
  const { page } = env;

  for (const { road, take } of DISCOVER_ROADS) {
    const late = await openWithLateFilesHeld(env);
    try {
      const before = await page.evaluate((script) => {
        (0, eval)(script);
        return { ready: LateFiles.isReady(), screen: AppRouter.activeScreen, catalogue: typeof CatalogueService };
      }, take);
      assert.deepEqual(before, { ready: false, screen: 'home', catalogue: 'undefined' }, road);

      await late.release();
      await page.waitForFunction(() => AppRouter.activeScreen === 'discover');
      assert.equal(await page.evaluate(() => !document.getElementById('discoverScreen').hidden), true, road);
      // The catalogue started before it was shown: its filters are bound.
      const query = await page.evaluate(() => {
        const search = document.getElementById('catalogueSearch');
        search.value = 'owls';
        search.dispatchEvent(new Event('input'));
        return CatalogueService.state.filters.query;
      });
      assert.equal(query, 'owls', road);
    } finally {
      await late.close();
    }
  }
  assert.deepEqual(env.pageErrors, []);
});

// Screens shown before the presenter's group is in; its sheets must not change how they look.
const EARLY_SCREENS = ['home', 'library', 'settings', 'help'];

test("the screens shown before the presenter's sheets are in look the same once they are", async (t) => {
  const env = await startBrowser();
  t.after(() => env.close());
  const { page } = env;
  // The screen has settled when its pictures are decoded, its markup stays the same over a frame
  // (the lists draw themselves after the navigation) and the sidebar's transitions have ended.
  const settled = () => page.evaluate(async () => {
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
    const screen = document.getElementById(`${AppRouter.activeScreen}Screen`);
    let markup = '';
    while (markup !== screen.innerHTML) {
      markup = screen.innerHTML;
      await Promise.all([...screen.querySelectorAll('img')].map((img) => img.decode().catch(() => {})));
      const ending = document.getAnimations().filter((a) => a.effect && a.effect.getComputedTiming().endTime !== Infinity);
      await Promise.all(ending.map((a) => a.finished.catch(() => {})));
      await frame();
      await frame();
    }
  });
  const presenterSheetIn = () => page.evaluate(() => [...document.styleSheets].some((sheet) => /presenter\.css/.test(sheet.href || '')));

  // Shot before and after on the same showing: a new showing redraws the screen anew.
  for (const screen of EARLY_SCREENS) {
    const late = await openWithLateFilesHeld(env);
    try {
      await page.evaluate((name) => AppRouter.navigateAndWait(name, true), screen);
      await settled();
      assert.equal(await presenterSheetIn(), false, screen);
      const before = await page.screenshot({ fullPage: true });
      await late.release();
      await settled();
      assert.equal(await presenterSheetIn(), true, screen);
      assert.ok(before.equals(await page.screenshot({ fullPage: true })), `the ${screen} screen's look changed when the presenter's sheets came in`);
    } finally {
      await late.close();
    }
  }
  assert.deepEqual(env.pageErrors, []);
});

/** The first card of Home's first grid. */
const FIRST_CARD = "document.querySelector('#homeScreen .poster-card')";

const SETUP_ROADS = [
  { road: "a Home card's play button", take: `${FIRST_CARD}.querySelector('.poster-play-btn').click()` },
  { road: 'a Home card itself', take: `${FIRST_CARD}.click()` },
  { road: 'the router', take: "AppRouter.navigate('setup')" },
];

test('a road to the setup screen taken before the presenter is in waits for it, then runs the quiz', async (t) => {
  const env = await startBrowser();
  t.after(() => env.close());
  const { page } = env;

  for (const { road, take } of SETUP_ROADS) {
    const late = await openWithLateFilesHeld(env);
    try {
      const before = await page.evaluate((script) => {
        (0, eval)(script);
        return { ready: LateFiles.isReady(), screen: AppRouter.activeScreen, flow: typeof PresenterFlow };
      }, take);
      assert.deepEqual(before, { ready: false, screen: 'home', flow: 'undefined' }, road);

      await late.release();
      await page.waitForFunction(() => AppRouter.activeScreen === 'setup');
      const setup = await page.evaluate(() => ({
        shown: !document.getElementById('setupScreen').hidden && document.getElementById('homeScreen').hidden,
        title: document.getElementById('setupQuizTitle').textContent,
        // Only the presenter's sheet gives the footer its top line.
        footerLine: getComputedStyle(document.getElementById('navigation')).borderTopStyle,
        lengths: ['timerSecondsInput', 'splashSecondsInput'].map((id) => {
          const field = document.getElementById(id);
          return [field.type, field.min, field.max, field.step, field.value];
        }),
      }));
      assert.equal(setup.shown, true, road);
      assert.equal(setup.footerLine, 'solid', road);
      // The two lengths are number fields with their limits by the time the screen shows.
      assert.deepEqual(setup.lengths, [['number', '5', '300', '1', '30'], ['number', '1', '10', '1', '3']], road);
      if (road !== 'the router') assert.equal(setup.title, await page.evaluate(() => currentQuizName), road);
      // The setup screen's buttons were bound once the presenter came in.
      await page.click('#launchQuizBtn');
      await page.waitForFunction(() => AppRouter.activeScreen === 'welcome');
    } finally {
      await late.close();
    }
  }
  assert.deepEqual(env.pageErrors, []);
});

const KEY_ROADS = [
  { road: 'F', key: 'f', times: 1, fullscreen: true },
  { road: 'Shift+F', key: 'F', times: 1, fullscreen: true },
  { road: 'F twice', key: 'f', times: 2, fullscreen: false },
  { road: 'P (not a Home key)', key: 'p', times: 1, fullscreen: false },
];

test("the presenter's keys pressed on Home before it is in are kept or left alone, never thrown", async (t) => {
  const env = await startBrowser();
  t.after(() => env.close());
  const { page } = env;

  for (const { road, key, times, fullscreen } of KEY_ROADS) {
    const late = await openWithLateFilesHeld(env);
    try {
      await page.evaluate(() => document.activeElement && document.activeElement.blur());
      for (let i = 0; i < times; i++) await page.keyboard.press(key);
      assert.deepEqual(await page.evaluate(() => ({ ready: LateFiles.isReady(), fullscreen: document.body.classList.contains('fullscreen') })),
        { ready: false, fullscreen: false }, road);
      await late.release();
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
      assert.deepEqual(await page.evaluate(() => ({ screen: AppRouter.activeScreen, fullscreen: document.body.classList.contains('fullscreen') })),
        { screen: 'home', fullscreen }, road);
    } finally {
      await late.close();
    }
  }
  assert.deepEqual(env.pageErrors, []);
});
