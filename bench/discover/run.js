// Discover benchmark: the real main page in Chromium with the fake host and a routed catalogue of
// RECORDS records (each with its own cover address, one shared small picture). Per run (a fresh
// page load, no cache record):
// - first drawing: from the moment the catalogue answer's body has been read to every card in
//   the grid and the next frame painted (parsing, checking every record, the cache write, the
//   filter lists and the cards);
// - one search keystroke: from the input event to the grid updated and the next frame painted
//   (a letter that keeps about a fifth of the records), then a second keystroke that keeps them
//   all again;
// each with the longest main-thread task seen meanwhile. Medians of RUNS (at least 7).
// Run from the repository root: node bench/discover/run.js
'use strict';

const { FakeHost } = require('../../tests/web/fake-host');
const { launchChromium, ORIGIN } = require('../../tests/web/chromium');
const { pack, catalogue, SERVICE } = require('../../tests/web/catalogue-fixture');
const { median } = require('../median');

const RECORDS = Number(process.env.RECORDS || 1000);
const RUNS = Math.max(7, Number(process.env.RUNS || 9));
const MAIN_PAGE = `${ORIGIN}/noggintrix-trivia.html`;
const PIXEL = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=', 'base64');
const CORS = { 'Access-Control-Allow-Origin': ORIGIN, 'Access-Control-Expose-Headers': 'ETag' };
const TARGETS = { firstDrawing: 200, keystroke: 16 };

function records() {
  const names = ['Capitals', 'Film Night', 'Science Sprint', 'Pub Classics', 'Music Rewind'];
  return Array.from({ length: RECORDS }, (_, i) => pack({
    packId: `pack-${i}`,
    name: `${names[i % names.length]} ${i}`,
    description: `Benchmark pack number ${i}, with a description long enough to wrap onto two lines of the card.`,
    category: ['History', 'Films', 'Science', 'General'][i % 4],
    difficulty: ['Easy', 'Medium', 'Hard'][i % 3],
    audience: [['Adults'], ['Family', 'Teens'], []][i % 3],
    tags: [`tag-${i % 7}`],
    coverUrl: `${SERVICE}/covers/${i}.png`,
    isFeatured: i % 50 === 0,
    featuredRank: i % 50 === 0 ? i / 50 + 1 : null,
    publishedAt: new Date(Date.UTC(2025, 0, 1) + i * 3600e3).toISOString(),
  }));
}

// Runs in the page before its scripts: notes when the catalogue body has been read, keeps the
// longest task, and offers a "next frame painted" probe.
function pageProbe(service) {
  window.NX_SERVER_URL = service;
  window.__longest = 0;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.__longest = Math.max(window.__longest, entry.duration);
  }).observe({ type: 'longtask', buffered: true });
  window.__afterPaint = () => new Promise((resolve) => requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve(performance.now());
    channel.port2.postMessage(0);
  }));
  const realFetch = window.fetch.bind(window);
  window.fetch = async (...args) => {
    const response = await realFetch(...args);
    const text = response.text.bind(response);
    response.text = async () => {
      const body = await text();
      window.__bodyRead = performance.now();
      return body;
    };
    return response;
  };
}

function timeKeystroke(page, value, expected) {
  return page.evaluate(async ([text, count]) => {
    window.__longest = 0;
    const input = document.getElementById('catalogueSearch');
    const start = performance.now();
    input.value = text;
    input.dispatchEvent(new Event('input', { bubbles: true }));
    const dom = performance.now();
    const painted = await window.__afterPaint();
    const shown = document.getElementById('catalogueResultCount').textContent;
    if (shown !== `${count} packs`) throw new Error(`expected ${count} packs, saw ${shown}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
    return { dom: dom - start, painted: painted - start, longest: window.__longest };
  }, [value, expected]);
}


(async () => {
  const host = new FakeHost();
  const chrome = await launchChromium(host, { initScripts: [{ content: `(${pageProbe})(${JSON.stringify(SERVICE)});` }] });
  const body = JSON.stringify(catalogue(records()));
  const samples = {};
  const add = (name, value) => (samples[name] = samples[name] || []).push(value);
  try {
    await chrome.context.route(`${SERVICE}/**`, (route) => {
      const request = route.request();
      if (request.method() === 'OPTIONS') return route.fulfill({ status: 204, headers: { ...CORS, 'Access-Control-Allow-Headers': 'If-None-Match' } });
      if (new URL(request.url()).pathname.startsWith('/covers/')) return route.fulfill({ status: 200, headers: { ...CORS, 'Content-Type': 'image/png' }, body: PIXEL });
      return route.fulfill({ status: 200, headers: { ...CORS, 'Content-Type': 'application/json', ETag: '"bench"' }, body });
    });
    const { page } = chrome;
    await page.setViewportSize({ width: 1280, height: 800 });
    for (let run = 0; run < RUNS; run++) {
      await page.goto(MAIN_PAGE);
      await page.evaluate(() => localStorage.clear());
      await page.goto(MAIN_PAGE);
      await page.waitForFunction(() => typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home');
      const first = await page.evaluate(async (count) => {
        window.__longest = 0;
        AppRouter.navigate('discover');
        while (!CatalogueService.state.loaded) await new Promise((resolve) => setTimeout(resolve, 2));
        const dom = performance.now();
        const painted = await window.__afterPaint();
        const shown = document.getElementById('catalogueResultCount').textContent;
        if (shown !== `${count} packs`) throw new Error(`expected ${count} packs, saw ${shown}`);
        await new Promise((resolve) => setTimeout(resolve, 50));
        return { dom: dom - window.__bodyRead, painted: painted - window.__bodyRead, longest: window.__longest };
      }, RECORDS);
      add('firstDrawing', first.painted);
      add('first drawing, DOM only', first.dom);
      add('longest task: first drawing', first.longest);

      // "capitals" matches every fifth record by name.
      const narrow = await timeKeystroke(page, 'capitals', RECORDS / 5);
      add('keystroke', narrow.painted);
      add('keystroke, DOM only', narrow.dom);
      const wide = await timeKeystroke(page, '', RECORDS);
      add('keystroke back to every record', wide.painted);
      add('longest task: keystroke back', wide.longest);
    }
  } finally {
    await chrome.close();
    host.cleanup();
  }
  const label = { firstDrawing: 'first drawing (body read -> painted)', keystroke: 'search keystroke (input -> painted)' };
  console.log(`${RECORDS} catalogue records, ${RUNS} runs, median ms (Chromium, fake host)`);
  for (const [name, values] of Object.entries(samples)) {
    const target = TARGETS[name] ? ` (target < ${TARGETS[name]})` : '';
    console.log(`  ${(label[name] || name).padEnd(46)} ${median(values).toFixed(1).padStart(8)}${target}`);
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
