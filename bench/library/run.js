// Large-library benchmark: the real main page in Chromium with the fake host over 1,000 stored
// packs, each with its own cover picture. Per run (a fresh page load, no favourites):
// - the first drawings of Home and Library at start-up (the first page of cards built);
// - Library drawn: AppRouter.navigate('library') until the grid is up to date and the next
//   frame is painted;
// - a favourite toggle on a Library card (the first favourite: Home then shows that one card);
// - Home drawn: AppRouter.navigate('home'), likewise;
// - unmarking that last favourite on Home (Home lists every pack again);
// each with the longest main-thread task seen meanwhile. Medians of RUNS (at least 7).
// Run from the repository root: node bench/library/run.js
'use strict';

const path = require('node:path');
const fs = require('node:fs');
const { FakeHost } = require('../../tests/web/fake-host');
const { launchChromium, ORIGIN } = require('../../tests/web/chromium');
const { median } = require('../median');

const PACKS = Number(process.env.PACKS || 1000);
const RUNS = Math.max(7, Number(process.env.RUNS || 9));
const MAIN_PAGE = `${ORIGIN}/noggintrix-trivia.html`;
const WEB_ASSETS = path.join(__dirname, '../../web/assets');
const COVERS = ['cover_music_rewind.png', 'cover_pop_culture.png', 'cover_pub_trivia.png', 'cover_science_nature.png'];
const TARGETS = { libraryDrawn: 150, homeDrawn: 150, toggleOn: 30 };

function seed(host) {
  const registry = {};
  const names = ['Capitals', 'Film Night', 'Science Sprint', 'Pub Classics', 'Music Rewind'];
  for (let i = 0; i < PACKS; i++) {
    const id = `pack-${String(i).padStart(4, '0')}`;
    const quiz = {
      packVersion: '1.0.0', name: `${names[i % names.length]} ${i}`, description: `Benchmark pack number ${i}, with a description long enough to wrap onto two lines of the card.`,
      author: 'Bench', category: ['History', 'Films', 'Science', 'General'][i % 4], difficulty: ['Easy', 'Medium', 'Hard'][i % 3],
      audience: 'All Ages', tags: [], coverImage: 'media/cover.png', theme: '', questionCount: 10, roundCount: 2,
      questions: [{ round: 1, type: 'text', category: 'c', question: 'q', answer: 'a', media: '', options: {} }],
    };
    const dir = host.abs(`quizzes/${id}`);
    fs.mkdirSync(path.join(dir, 'media'), { recursive: true });
    fs.writeFileSync(path.join(dir, 'quiz.json'), JSON.stringify(quiz, null, 2));
    // Distinct addresses (so each cover is its own picture to the page), shared bytes on disk.
    fs.linkSync(path.join(WEB_ASSETS, COVERS[i % COVERS.length]), path.join(dir, 'media', 'cover.png'));
    const { questions, ...entry } = quiz;
    registry[id] = { id, ...entry, source: 'local' };
  }
  host.writeText('library.json', JSON.stringify(registry));
}

// Runs in the page before its scripts: wraps the two render calls as soon as home.js publishes
// the services, recording call, grid up to date and next frame painted, and keeps the longest
// task seen.
function pageProbe() {
  window.__renders = [];
  window.__longest = 0;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.__longest = Math.max(window.__longest, entry.duration);
  }).observe({ type: 'longtask', buffered: true });
  window.__afterPaint = () => new Promise((resolve) => requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve(performance.now());
    channel.port2.postMessage(0);
  }));
  const wrap = (service, method) => {
    const real = service[method];
    service[method] = function wrapped(...args) {
      const record = { method, start: performance.now() };
      window.__renders.push(record);
      const done = Promise.resolve(real.apply(this, args));
      done.then(async () => {
        record.dom = performance.now();
        record.painted = await window.__afterPaint();
      });
      return done;
    };
  };
  for (const [name, method] of [['HomeService', 'renderHomeLibrary'], ['LibraryService', 'renderLibrary']]) {
    let value;
    Object.defineProperty(window, name, {
      configurable: true,
      get: () => value,
      set: (service) => {
        value = service;
        wrap(service, method);
      },
    });
  }
  if (!sessionStorage.getItem('seeded')) {
    sessionStorage.setItem('seeded', '1');
    localStorage.setItem('ruzidiVozez.nativeMigrated', 'v1');
  }
  localStorage.removeItem('nx_favorites');
}

/** Runs `act` in the page and waits until `done` holds, then for the next painted frame. */
function timeAction(page, act, done) {
  return page.evaluate(async ([actSource, doneSource]) => {
    const act = new Function(actSource);
    const done = new Function(doneSource);
    window.__longest = 0;
    const start = performance.now();
    await new Promise((resolve) => {
      const observer = new MutationObserver(() => {
        if (!done()) return;
        observer.disconnect();
        resolve();
      });
      observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
      act();
      if (done()) {
        observer.disconnect();
        resolve();
      }
    });
    const dom = performance.now();
    const painted = await window.__afterPaint();
    await new Promise((resolve) => setTimeout(resolve, 50));
    return { dom: dom - start, painted: painted - start, longest: window.__longest };
  }, [act, done]);
}

/** Navigates and waits for the screen's render call (as the router makes it) to be painted. */
function timeNavigation(page, screen, method) {
  return page.evaluate(async ([screenName, methodName]) => {
    window.__longest = 0;
    const before = window.__renders.length;
    AppRouter.navigate(screenName);
    const record = window.__renders.slice(before).find((r) => r.method === methodName);
    while (record.painted === undefined) await new Promise((resolve) => setTimeout(resolve, 5));
    await new Promise((resolve) => setTimeout(resolve, 50));
    return { dom: record.dom - record.start, painted: record.painted - record.start, longest: window.__longest };
  }, [screen, method]);
}


(async () => {
  const host = new FakeHost();
  const chrome = await launchChromium(host, { initScripts: [{ content: `(${pageProbe})();` }] });
  const samples = {};
  const add = (name, value) => (samples[name] = samples[name] || []).push(value);
  try {
    seed(host);
    const { page } = chrome;
    await page.setViewportSize({ width: 1280, height: 800 });
    for (let run = 0; run < RUNS; run++) {
      await page.goto(MAIN_PAGE);
      await page.waitForFunction(() => typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home'
        && document.querySelectorAll('#featuredGridArea .poster-card').length > 0
        && document.querySelectorAll('#libraryGridArea .poster-card').length > 0
        && window.__renders.length >= 3 && window.__renders.every((r) => r.painted !== undefined), null, { timeout: 60000 });
      const first = await page.evaluate(() => {
        const of = (method) => window.__renders.find((r) => r.method === method);
        const home = of('renderHomeLibrary');
        const library = of('renderLibrary');
        return { home: home.painted - home.start, library: library.painted - library.start, longest: window.__longest };
      });
      add('Home first drawing at start-up', first.home);
      add('Library first drawing at start-up', first.library);
      add('longest task during start-up', first.longest);

      const library = await timeNavigation(page, 'library', 'renderLibrary');
      add('libraryDrawn', library.painted);
      add('longest task: Library', library.longest);

      const pick = 'pack-0040';
      await page.evaluate((id) => document.querySelector(`#libraryGridArea .poster-card[data-id="${id}"]`).scrollIntoView(), pick);
      const on = await timeAction(page,
        `document.querySelector('#libraryGridArea .poster-card[data-id="${pick}"] .poster-fav-btn').click();`,
        `return document.querySelector('#libraryGridArea .poster-card[data-id="${pick}"] .poster-fav-btn').textContent === '★'
          && document.querySelectorAll('#featuredGridArea .poster-card').length === 1;`);
      add('toggleOn', on.dom);
      add('toggle on, to the next frame', on.painted);

      const home = await timeNavigation(page, 'home', 'renderHomeLibrary');
      add('homeDrawn', home.painted);
      add('longest task: Home', home.longest);

      const off = await timeAction(page,
        `document.querySelector('#featuredGridArea .poster-card[data-id="${pick}"] .poster-fav-btn').click();`,
        `const cards = document.querySelectorAll('#featuredGridArea .poster-card');
          return cards.length > 1 && cards[0].dataset.id === 'default';`);
      add('toggle off the last favourite (Home lists every pack again)', off.dom);
      add('toggle off, to the next frame', off.painted);
      add('longest task: toggle off', off.longest);
    }
  } finally {
    await chrome.close();
    host.cleanup();
  }
  const label = { libraryDrawn: 'Library drawn (navigation)', homeDrawn: 'Home drawn (navigation)', toggleOn: 'favourite toggle (grid updates)' };
  console.log(`${PACKS} stored packs + 3 built-in, ${RUNS} runs, median ms (Chromium, fake host)`);
  for (const [name, values] of Object.entries(samples)) {
    const target = TARGETS[name] ? ` (target < ${TARGETS[name]})` : '';
    console.log(`  ${(label[name] || name).padEnd(62)} ${median(values).toFixed(1).padStart(8)}${target}`);
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
