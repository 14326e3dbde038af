'use strict';
// The main page in Chromium with a pack service stand-in for the Discover tests: the catalogue
// answers and the cover pictures are routed responses on https://packs.noggintrix.test (the page
// is told that URL before its configuration runs), with the cross-origin headers the real service
// sends. Not a test file.

const { startBrowser, openMainPage } = require('./main-page');
const { ORIGIN } = require('./chromium');
const { SERVICE } = require('./catalogue-fixture');

// A 1 x 1 PNG, for covers that load.
const PIXEL = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=', 'base64');

const CORS = {
  'Access-Control-Allow-Origin': ORIGIN,
  'Access-Control-Expose-Headers': 'ETag',
};

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Starts the browser with the service stand-in. `service.answers` is a queue of catalogue
 * answers ({status, body, etag, delayMs, until (a promise awaited first), abort}); when it runs
 * dry, `service.fallback` answers.
 * `service.requests` logs each catalogue request's headers; `service.answered` counts the answers
 * given. Covers answer `service.coverStatus` with a 1 x 1 PNG, or the body that
 * `service.coverBodies` holds for the cover's path; `service.coverRequests` logs their URLs.
 */
async function startDiscover() {
  const env = await startBrowser({ initScripts: [{ content: `window.NX_SERVER_URL = ${JSON.stringify(SERVICE)};` }] });
  const service = { answers: [], fallback: { abort: true }, requests: [], answered: 0, coverStatus: 200, coverBodies: {}, coverRequests: [] };
  await env.browser.context.route(`${SERVICE}/**`, async (route) => {
    const request = route.request();
    const url = new URL(request.url());
    if (request.method() === 'OPTIONS') {
      return route.fulfill({ status: 204, headers: { ...CORS, 'Access-Control-Allow-Headers': 'If-None-Match', 'Access-Control-Allow-Methods': 'GET' } });
    }
    if (url.pathname.startsWith('/covers/')) {
      service.coverRequests.push(url.href);
      const body = service.coverBodies[url.pathname] || (service.coverStatus === 200 ? PIXEL : '');
      return route.fulfill({ status: service.coverStatus, headers: { ...CORS, 'Content-Type': 'image/png' }, body });
    }
    if (url.pathname !== '/api/v1/catalogue/packs') return route.fulfill({ status: 404, headers: CORS, body: '' });
    service.requests.push(await request.allHeaders());
    const answer = service.answers.length ? service.answers.shift() : service.fallback;
    if (answer.delayMs) await sleep(answer.delayMs);
    if (answer.until) await answer.until;
    try {
      if (answer.abort) return await route.abort('connectionrefused');
      const headers = { ...CORS, 'Content-Type': 'application/json' };
      if (answer.etag) headers.ETag = answer.etag;
      const body = typeof answer.body === 'string' ? answer.body : JSON.stringify(answer.body);
      return await route.fulfill({ status: answer.status, headers, body: answer.status === 304 ? '' : body });
    } catch (_) {
      return undefined; // the page went away meanwhile
    } finally {
      service.answered += 1;
    }
  });
  return { ...env, service };
}

/** What the Discover screen shows now. */
function discoverState(page) {
  return page.evaluate(() => {
    const grid = document.getElementById('catalogueGridArea');
    const text = (node) => (node ? node.textContent : null);
    return {
      count: document.getElementById('catalogueResultCount').textContent,
      status: document.getElementById('catalogueStatus').textContent,
      loading: !!grid.querySelector('.catalogue-loading'),
      empty: grid.querySelector('.catalogue-empty') ? [...grid.querySelector('.catalogue-empty').children].map((n) => n.textContent) : null,
      cards: [...grid.querySelectorAll('.catalogue-card')].map((card) => ({
        id: card.dataset.packId,
        name: text(card.querySelector('h3')),
        action: text(card.querySelector('.catalogue-action')),
        kind: card.querySelector('.catalogue-action').classList.contains('installed') ? 'installed' : 'owned',
      })),
    };
  });
}

/** Opens the main page on Discover and waits for its first load to end. */
async function openDiscover(page, options = {}) {
  await openMainPage(page, options);
  await page.evaluate(() => AppRouter.navigate('discover'));
  await page.waitForFunction(() => CatalogueService.state.loaded === true);
}

module.exports = { startDiscover, discoverState, openDiscover, sleep };
