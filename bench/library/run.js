// Large-library benchmark in the real application (WebKitGTK; needs a display, as bench/run-all
// gives) over 1,000 stored packs, each with its own cover picture. Per run (a fresh page load, no
// favourites):
// - Library drawn: AppRouter.navigate('library') until the grid is up to date and the next
//   frame is painted;
// - a favourite toggle on a Library card (the first favourite: Home then shows that one card);
// - Home drawn: AppRouter.navigate('home'), likewise;
// - unmarking that last favourite on Home (Home lists every pack again);
// each with the longest main-thread stall seen meanwhile (the largest gap between frames), and
// as reference in the same run one frame with nothing new to draw. Medians of RUNS (at least 7).
// Run from the repository root: tests/app/under-xvfb node bench/library/run.js
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startApp } = require('../../tests/app/app-driver.js');
const { median } = require('../median');

const PACKS = Number(process.env.PACKS || 1000);
const RUNS = Math.max(7, Number(process.env.RUNS || 9));
const APP_ID = 'com.noggintrix.trivia';
const WEB_ASSETS = path.join(__dirname, '../../web/assets');
const COVERS = ['cover_music_rewind.png', 'cover_pop_culture.png', 'cover_pub_trivia.png', 'cover_science_nature.png'];
const TARGETS = { libraryDrawn: 150, homeDrawn: 150, toggleOn: 30 };
const HOME_SHOWN = "typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home'";

function seededDataHome() {
  const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-bench-library-'));
  const dataDir = path.join(dataHome, APP_ID);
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
    const dir = path.join(dataDir, 'quizzes', id);
    fs.mkdirSync(path.join(dir, 'media'), { recursive: true });
    fs.writeFileSync(path.join(dir, 'quiz.json'), JSON.stringify(quiz, null, 2));
    // Distinct addresses (so each cover is its own picture to the page), bytes copied once each.
    fs.copyFileSync(path.join(WEB_ASSETS, COVERS[i % COVERS.length]), path.join(dir, 'media', 'cover.png'));
    const { questions, ...entry } = quiz;
    registry[id] = { id, ...entry, source: 'local' };
  }
  fs.writeFileSync(path.join(dataDir, 'library.json'), JSON.stringify(registry));
  return dataHome;
}

// Page helpers set up after each load: the render calls of both grids are recorded (call, grid
// up to date, next frame painted), and a frame watch keeps the longest gap between frames.
const PROBE = `
  window.__renders = [];
  window.__afterPaint = () => new Promise((resolve) => requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve(performance.now());
    channel.port2.postMessage(0);
  }));
  for (const [service, method] of [[HomeService, 'renderHomeLibrary'], [LibraryService, 'renderLibrary']]) {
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
  }
  window.__watch = () => {
    const watch = { longest: 0, last: performance.now(), on: true };
    const frame = (now) => {
      watch.longest = Math.max(watch.longest, now - watch.last);
      watch.last = now;
      if (watch.on) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
    return watch;
  };
  return true;`;

const TIME_NAVIGATION = `
  const [screenName, methodName] = arguments;
  const watch = window.__watch();
  const before = window.__renders.length;
  AppRouter.navigate(screenName);
  const record = window.__renders.slice(before).find((r) => r.method === methodName);
  while (record.painted === undefined) await new Promise((resolve) => setTimeout(resolve, 5));
  await window.__afterPaint();
  watch.on = false;
  return { painted: record.painted - record.start, longest: watch.longest };`;

const TIME_ACTION = `
  const act = new Function(arguments[0]);
  const done = new Function(arguments[1]);
  const watch = window.__watch();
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
  await window.__afterPaint();
  watch.on = false;
  return { dom: dom - start, painted: painted - start, longest: watch.longest };`;

const FRAME_FLOOR = `
  await window.__afterPaint();
  const start = performance.now();
  document.body.classList.toggle('bench-nothing');
  return (await window.__afterPaint()) - start;`;

(async () => {
  const dataHome = seededDataHome();
  const samples = {};
  const add = (name, value) => (samples[name] = samples[name] || []).push(value);
  const load = [os.loadavg()[0]];
  const app = await startApp({ dataHome });
  try {
    await app.waitForPage(HOME_SHOWN, 180000);
    await app.eval("localStorage.setItem('ruzidiVozez.nativeMigrated', 'v1'); return true;");
    for (let run = 0; run < RUNS; run++) {
      await app.eval("localStorage.removeItem('nx_favorites'); setTimeout(() => location.reload(), 0); return true;");
      await app.waitForPage(`!window.__benchOld && ${HOME_SHOWN}
        && document.querySelectorAll('#featuredGridArea .poster-card').length > 0
        && document.querySelectorAll('#libraryGridArea .poster-card').length > 0`, 180000);
      await app.eval('window.__benchOld = true; return true;');
      await app.eval(PROBE);
      add('reference: one frame with nothing new to draw', await app.eval(FRAME_FLOOR));

      const library = await app.eval(TIME_NAVIGATION, 'library', 'renderLibrary');
      add('libraryDrawn', library.painted);
      add('longest stall: Library', library.longest);

      const pick = 'pack-0040';
      await app.eval(`document.querySelector('#libraryGridArea .poster-card[data-id="${pick}"]').scrollIntoView(); await window.__afterPaint(); return true;`);
      const on = await app.eval(TIME_ACTION,
        `document.querySelector('#libraryGridArea .poster-card[data-id="${pick}"] .poster-fav-btn').click();`,
        `return document.querySelector('#libraryGridArea .poster-card[data-id="${pick}"] .poster-fav-btn').textContent === '★'
          && document.querySelectorAll('#featuredGridArea .poster-card').length === 1;`);
      add('toggleOn', on.dom);
      add('toggle on, to the next frame', on.painted);

      const home = await app.eval(TIME_NAVIGATION, 'home', 'renderHomeLibrary');
      add('homeDrawn', home.painted);
      add('longest stall: Home', home.longest);

      const off = await app.eval(TIME_ACTION,
        `document.querySelector('#featuredGridArea .poster-card[data-id="${pick}"] .poster-fav-btn').click();`,
        `const cards = document.querySelectorAll('#featuredGridArea .poster-card');
          return cards.length > 1 && cards[0].dataset.id === 'default';`);
      add('toggle off the last favourite (Home lists every pack again)', off.dom);
      add('toggle off, to the next frame', off.painted);
      add('longest stall: toggle off', off.longest);
      load.push(os.loadavg()[0]);
    }
  } finally {
    await app.close();
    fs.rmSync(dataHome, { recursive: true, force: true });
  }
  const label = { libraryDrawn: 'Library drawn (navigation)', homeDrawn: 'Home drawn (navigation)', toggleOn: 'favourite toggle (grid updates)' };
  console.log(`in the app: ${PACKS} stored packs + 3 built-in, ${RUNS} runs, median ms; load average ${Math.min(...load).toFixed(0)} to ${Math.max(...load).toFixed(0)}`);
  for (const [name, values] of Object.entries(samples)) {
    const target = TARGETS[name] ? ` (target < ${TARGETS[name]})` : '';
    console.log(`  ${(label[name] || name).padEnd(62)} ${median(values).toFixed(1).padStart(8)}${target}`);
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
