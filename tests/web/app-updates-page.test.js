'use strict';
// The update notice on the real main page in Chromium: the automatic check 2500 ms after load
// (Playwright's clock, paused), the Home banner and its buttons, and the Settings rows. The
// release service is a route that records each request; the host is the fake one.

const test = require('node:test');
const assert = require('node:assert/strict');
const { startBrowser, openMainPage, isShown } = require('./main-page');
const { TEST_SERVER_URL } = require('./chromium');

const T0 = Date.UTC(2026, 2, 1, 9, 0, 0);
const HOUR = 60 * 60 * 1000;
const UPDATE = { updateAvailable: true, latestVersion: '1.2.0', required: false, title: 'Faster start',
  downloadPageUrl: 'https://noggintrix.app/download?from=1.0.4' };
const RELEASE_URL = `${TEST_SERVER_URL}/api/v1/app-releases/latest?platform=linux&arch=x86_64&edition=all&currentVersion=1.0.4`;

/** Polls the page (whose own clock is paused) from node until `fn` answers a truthy value. */
async function until(page, fn, arg, what) {
  const deadline = Date.now() + 60000;
  for (;;) {
    const value = await page.evaluate(fn, arg);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

/** Polls node-side state until `fn` answers a truthy value. */
async function eventually(fn, what) {
  const deadline = Date.now() + 60000;
  for (;;) {
    const value = await fn();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

/**
 * One browser whose release service answers `service.reply` (an object: 200 JSON; {status,
 * body}: that answer) and records every request; `service.hold()` keeps the next answer back
 * until the returned function is called.
 */
async function startWithService(t) {
  const env = await startBrowser();
  t.after(() => env.close());
  const service = { reply: UPDATE, requests: [], held: null, failures: 0 };
  env.page.on('console', (message) => { if (message.text().startsWith('Update check failed')) service.failures += 1; });
  service.hold = () => {
    let release;
    service.held = new Promise((resolve) => { release = resolve; });
    return () => release();
  };
  await env.page.context().route(`${TEST_SERVER_URL}/**`, async (route) => {
    const request = route.request();
    service.requests.push({ url: request.url(), method: request.method(), headers: request.headers() });
    const waiting = service.held;
    service.held = null;
    if (waiting) await waiting;
    const reply = service.reply;
    const { status = 200, body = reply } = reply && reply.status !== undefined ? reply : { body: reply };
    await route.fulfill({
      status,
      headers: { 'Access-Control-Allow-Origin': '*', 'Content-Type': 'application/json' },
      body: typeof body === 'string' ? body : JSON.stringify(body),
    });
  });
  return { ...env, service };
}

/** Loads the page with its clock paused at T0 + `at` (ms); nothing timed runs until told. */
async function openPaused(env, { storage = {}, at = 0 } = {}) {
  // The installed clock runs until paused; a minute of margin holds on a loaded machine, and the
  // blank page before the main one has no timers for the jump to fire.
  await env.page.clock.install({ time: T0 + at - 60000 });
  await env.page.clock.pauseAt(T0 + at);
  await openMainPage(env.page, { storage: { 'ruzidiVozez.nativeMigrated': 'v1', ...storage } });
}

const ui = (page) => page.evaluate(() => {
  const text = (id) => document.getElementById(id).textContent;
  return {
    banner: !document.getElementById('appUpdateBanner').hidden,
    title: text('appUpdateBannerTitle'),
    text: text('appUpdateBannerText'),
    version: text('settingsAppVersion'),
    status: text('updateCheckStatus'),
    lastCheck: localStorage.getItem('nx.appUpdate.lastCheckAt'),
    dismissed: localStorage.getItem('nx.appUpdate.dismissedVersion'),
  };
});

const openCalls = (host) => host.callsOf('invoke').filter((c) => c.args[0] === 'open_noggintrix_url').map((c) => c.args[1]);

test('first start: the check runs 2500 ms after load; the banner announces, opens and is dismissed', async (t) => {
  const env = await startWithService(t);
  const { page, host, service } = env;
  await openPaused(env);
  await until(page, () => document.getElementById('settingsAppVersion').textContent === '1.0.4', null, 'the running version');

  await page.clock.runFor(2499);
  await page.waitForTimeout(300);
  assert.equal(service.requests.length, 0, 'nothing before 2500 ms');
  await page.clock.runFor(1);
  await until(page, () => !document.getElementById('appUpdateBanner').hidden, null, 'the banner');
  assert.equal(service.requests.length, 1);
  assert.equal(service.requests[0].url, RELEASE_URL);
  assert.equal(service.requests[0].method, 'GET');
  assert.deepEqual(await ui(page), {
    banner: true, title: 'A Noggintrix update is available', text: 'Version 1.2.0: Faster start', version: '1.0.4',
    status: 'Version 1.2.0 is available.', lastCheck: String(T0 + 2500), dismissed: null,
  });
  assert.equal(await isShown(page, '#appUpdateBanner'), true);
  assert.equal(await page.evaluate(() => document.getElementById('homeScreen').firstElementChild.id), 'appUpdateBanner');

  await page.click('#appUpdateDownloadBtn');
  await eventually(() => openCalls(host).length > 0, 'the host call');
  assert.deepEqual(openCalls(host), [{ url: UPDATE.downloadPageUrl }]);

  await page.click('#appUpdateDismissBtn');
  const after = await ui(page);
  assert.equal(after.banner, false);
  assert.equal(after.dismissed, '1.2.0');
  assert.equal(await isShown(page, '#appUpdateBanner'), false);
  assert.deepEqual(env.pageErrors, []);
});

test('within 24 h of a check nothing is asked; "Check for updates" always asks', async (t) => {
  const env = await startWithService(t);
  const { page, service } = env;
  service.reply = { ...UPDATE, updateAvailable: false };
  await openPaused(env, { storage: { 'nx.appUpdate.lastCheckAt': String(T0 - 23 * HOUR) } });
  await page.clock.runFor(5000);
  await page.waitForTimeout(300);
  assert.equal(service.requests.length, 0);
  assert.equal((await ui(page)).status, '', 'an automatic check shows nothing');

  await page.evaluate(() => AppRouter.navigate('settings'));
  const release = service.hold();
  await page.click('#checkForUpdatesBtn');
  await until(page, () => document.getElementById('updateCheckStatus').textContent === 'Checking for updates…', null, 'the checking line');
  await page.click('#checkForUpdatesBtn');
  release();
  await until(page, () => document.getElementById('updateCheckStatus').textContent === 'You have the latest version.', null, 'the answer');
  assert.equal(service.requests.length, 1, 'a second click while checking joins the first');
  const seen = await ui(page);
  assert.equal(seen.banner, false);
  assert.equal(seen.lastCheck, String(T0 + 5000), 'a manual check moves the time on');
  // Layout positions: a hovered button is lifted by a transform, which does not move the rows.
  const row = await page.evaluate(() => {
    const box = (node) => ({ top: node.offsetTop, bottom: node.offsetTop + node.offsetHeight });
    const status = document.getElementById('updateCheckStatus');
    const button = document.getElementById('checkForUpdatesBtn');
    const separator = document.querySelector('#settingsScreen .settings-separator');
    const line = box(separator);
    return { live: status.getAttribute('aria-live'), buttonClass: button.className, weight: getComputedStyle(button).fontWeight,
      gap: box(status).top - box(button).bottom, line: separator.offsetHeight,
      above: line.top - box(document.getElementById('openAboutModalBtn')).bottom, below: box(button).top - line.bottom };
  });
  assert.deepEqual(row, { live: 'polite', buttonClass: 'button secondary settings-update-btn', weight: '600', gap: 10,
    line: 1, above: 16, below: 16 });
});

test('what a start shows for each answer', async (t) => {
  const cases = [
    { label: 'required update, markup as text', reply: { ...UPDATE, required: true, latestVersion: '<i>2</i>', title: '<b>Now</b>' },
      banner: true, title: 'A required Noggintrix update is available', text: 'Version <i>2</i>: <b>Now</b>', status: 'Version <i>2</i> is available.' },
    { label: 'the dismissed version stays hidden', storage: { 'nx.appUpdate.dismissedVersion': '1.2.0' }, reply: UPDATE,
      banner: false, text: '', status: 'Version 1.2.0 is available.' },
    { label: 'a failing service stays silent', reply: { status: 503, body: { error: 'down' } }, banner: false, text: '', status: '', lastCheck: null },
    { label: 'a future check time holds the check back', storage: { 'nx.appUpdate.lastCheckAt': String(T0 + HOUR) }, reply: UPDATE,
      banner: false, text: '', status: '', lastCheck: String(T0 + HOUR), requests: 0 },
    { label: 'a check time that is no number does not', storage: { 'nx.appUpdate.lastCheckAt': 'abc' }, reply: UPDATE,
      banner: true, title: 'A Noggintrix update is available', text: 'Version 1.2.0: Faster start', status: 'Version 1.2.0 is available.' },
  ];
  for (const c of cases) {
    await t.test(c.label, async (t2) => {
      const env = await startWithService(t2);
      const { page, service } = env;
      service.reply = c.reply;
      await openPaused(env, { storage: c.storage });
      await page.clock.runFor(2500);
      const expectedRequests = c.requests ?? 1;
      if (expectedRequests === 0) {
        await page.waitForTimeout(300);  // a request that should not come
      } else {
        // Presented once the time is written, or failed once the page says so.
        await eventually(() => service.requests.length >= expectedRequests, 'the request');
        await eventually(async () => service.failures > 0
          || page.evaluate(() => localStorage.getItem('nx.appUpdate.lastCheckAt') === String(Date.now())), 'the answer');
      }
      const seen = await ui(page);
      assert.equal(service.requests.length, expectedRequests);
      assert.equal(seen.banner, c.banner);
      if (c.title) assert.equal(seen.title, c.title);
      assert.equal(seen.text, c.text);
      assert.equal(seen.status, c.status);
      if ('lastCheck' in c) assert.equal(seen.lastCheck, c.lastCheck);
      const children = await page.evaluate(() => document.getElementById('appUpdateBannerText').children.length);
      assert.equal(children, 0, 'no markup was made');
    });
  }
});

test('Settings reports failed manual checks; a failing diagnostics leaves "Loading…"', async (t) => {
  const env = await startWithService(t);
  const { page, host, service } = env;
  service.reply = { status: 500, body: 'oops' };
  await openPaused(env, { storage: { 'nx.appUpdate.lastCheckAt': String(T0 - HOUR) } });
  await page.evaluate(() => AppRouter.navigate('settings'));

  await page.click('#checkForUpdatesBtn');
  await until(page, () => document.getElementById('updateCheckStatus').textContent.startsWith('Unable'), null, 'the failure');
  let seen = await ui(page);
  assert.equal(seen.status, 'Unable to check right now. Please try again later.');
  assert.equal(seen.lastCheck, String(T0 - HOUR), 'a failed check keeps the time');

  service.reply = '{"updateAvailable": tru';
  await page.evaluate(() => { document.getElementById('updateCheckStatus').textContent = ''; });
  await page.click('#checkForUpdatesBtn');
  await until(page, () => document.getElementById('updateCheckStatus').textContent.startsWith('Unable'), null, 'the failure');
  assert.equal((await ui(page)).status, 'Unable to check right now. Please try again later.', 'a body that is not JSON');

  host.inject('invoke', { match: 'get_diagnostics', error: 'host gone', times: Infinity });
  await openMainPage(page, { storage: { 'ruzidiVozez.nativeMigrated': 'v1' } });
  await page.evaluate(() => AppRouter.navigate('settings'));
  service.requests.length = 0;
  await page.click('#checkForUpdatesBtn');
  await until(page, () => document.getElementById('updateCheckStatus').textContent.startsWith('Unable'), null, 'the failure');
  seen = await ui(page);
  assert.equal(seen.version, 'Loading…');
  assert.equal(seen.status, 'Unable to check right now. Please try again later.');
  assert.equal(service.requests.length, 0);
});

test('banner looks: the two ends of a row, stacked in a narrow window', async (t) => {
  const env = await startWithService(t);
  const { page } = env;
  await openPaused(env);
  await page.clock.runFor(2500);
  await until(page, () => !document.getElementById('appUpdateBanner').hidden, null, 'the banner');
  const style = () => page.evaluate(() => {
    const s = getComputedStyle(document.getElementById('appUpdateBanner'));
    const close = getComputedStyle(document.getElementById('appUpdateDismissBtn'));
    return { display: s.display, direction: s.flexDirection, justify: s.justifyContent, radius: s.borderRadius,
      margin: s.marginBottom, color: s.color, image: s.backgroundImage.startsWith('linear-gradient(135deg'),
      closeBackground: close.backgroundColor, closeBorder: close.borderStyle, closeLabel: document.getElementById('appUpdateDismissBtn').getAttribute('aria-label') };
  });
  await page.setViewportSize({ width: 1280, height: 800 });
  assert.deepEqual(await style(), { display: 'flex', direction: 'row', justify: 'space-between', radius: '16px', margin: '22px',
    color: 'rgb(255, 255, 255)', image: true, closeBackground: 'rgba(0, 0, 0, 0)', closeBorder: 'none', closeLabel: 'Dismiss update' });
  await page.setViewportSize({ width: 700, height: 800 });
  assert.equal((await style()).direction, 'column');
});
