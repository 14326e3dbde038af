'use strict';
// Opens the real main page (web/noggintrix-trivia.html) in Chromium with the fake host, for the
// tests of the shell, the shared dialogs, the appearance and the About panel. Not a test file.

const { launchChromium, ORIGIN, BLANK_PAGE } = require('./chromium');
const { FakeHost } = require('./fake-host');

const MAIN_PAGE = `${ORIGIN}/noggintrix-trivia.html`;

/** One browser and one fake host for a test file; `close()` ends both. */
async function startBrowser(options = {}) {
  const host = new FakeHost();
  const browser = await launchChromium(host, options);
  return {
    host,
    page: browser.page,
    pageErrors: browser.pageErrors,
    browser,
    async close() {
      await browser.close();
      host.cleanup();
    },
  };
}

/**
 * Loads the main page afresh. `storage` replaces the page's key-value store first
 * (key -> text; null removes nothing else); `colorScheme` sets the system preference;
 * `waitForHome` (default true) waits until the start-up has shown Home and the late page files are in.
 */
async function openMainPage(page, { storage = {}, colorScheme = 'light', waitForHome = true } = {}) {
  await page.emulateMedia({ colorScheme });
  await page.goto(ORIGIN + BLANK_PAGE);
  await page.evaluate((entries) => {
    localStorage.clear();
    for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
  }, storage);
  await page.goto(MAIN_PAGE);
  if (!waitForHome) return;
  await page.waitForFunction(() => typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home');
  // The late page files load when a road needs them; the tests start with them all in.
  await page.evaluate(() => whenLateScriptsReady());
}

/** Counts `app-navigated` events from now on into window.__navigated. */
async function recordNavigations(page) {
  await page.evaluate(() => {
    if (!window.__navigatedBound) {
      window.__navigatedBound = true;
      window.addEventListener('app-navigated', (event) => window.__navigated.push(event.detail));
    }
    window.__navigated = [];
  });
}

/** Whether an element is shown: present, not hidden, and laid out. */
function isShown(page, selector) {
  return page.evaluate((sel) => {
    const node = document.querySelector(sel);
    if (!node) return false;
    return !node.closest('[hidden]') && node.getClientRects().length > 0;
  }, selector);
}

module.exports = { startBrowser, openMainPage, recordNavigations, isShown, MAIN_PAGE };
