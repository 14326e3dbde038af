'use strict';
// The final-screen celebration in node: the page script over a stub canvas that records what is
// drawn, a fake clock for its timers and a fake display-frame queue. Frames run only when a test
// asks, so a rocket is counted by the one disc its oldest trail point draws (radius 2.5 in the
// trail colour) and a spark by a disc of any other colour.

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPageScripts } = require('./load-page-scripts');

const TRAIL = 'rgba(255, 230, 120,';

/** setTimeout/setInterval on a clock that moves only by `advance`, and a frame queue run by `frame`. */
function fakeClock() {
  let now = 0;
  let nextId = 1;
  const timers = new Map();
  const frames = new Map();
  const clock = {
    setTimeout(fn, ms = 0) { const id = nextId++; timers.set(id, { fn, at: now + ms, every: 0 }); return id; },
    setInterval(fn, ms) { const id = nextId++; timers.set(id, { fn, at: now + ms, every: ms }); return id; },
    clearTimeout(id) { timers.delete(id); },
    clearInterval(id) { timers.delete(id); },
    requestAnimationFrame(fn) { const id = nextId++; frames.set(id, fn); return id; },
    cancelAnimationFrame(id) { frames.delete(id); },
    get now() { return now; },
    pendingTimers: () => timers.size,
    pendingIntervals: () => [...timers.values()].filter((t) => t.every > 0).length,
    pendingFrames: () => frames.size,
    advance(ms) {
      const end = now + ms;
      for (;;) {
        let due = null;
        for (const [id, t] of timers) if (t.at <= end && (!due || t.at < due[1].at)) due = [id, t];
        if (!due) break;
        const [id, t] = due;
        now = t.at;
        if (t.every > 0) t.at += t.every; else timers.delete(id);
        t.fn();
      }
      now = end;
    },
    /** Runs the callbacks queued for the next display frame. */
    frame() {
      const due = [...frames.values()];
      frames.clear();
      for (const fn of due) fn(now);
    },
  };
  return clock;
}

/** A canvas whose 2D context records every disc (its radius and fill) and every clearing. */
function stubCanvas() {
  const log = { discs: [], clears: [] };
  let pending = null;
  const ctx = {
    fillStyle: '',
    beginPath() {},
    arc(x, y, r) { pending = { x, y, r }; },
    fill() { log.discs.push({ ...pending, fill: this.fillStyle }); },
    clearRect(x, y, w, h) { log.clears.push([x, y, w, h]); log.discs = []; },
  };
  return { width: 300, height: 150, getContext: (kind) => (kind === '2d' ? ctx : null), log };
}

function loadFireworks({ canvas = stubCanvas(), random = () => 0.5, size = [1280, 720] } = {}) {
  const clock = fakeClock();
  const listeners = new Map();
  const globals = {
    document: { getElementById: (id) => (id === 'fireworksCanvas' ? canvas : null) },
    innerWidth: size[0],
    innerHeight: size[1],
    setTimeout: clock.setTimeout,
    clearTimeout: clock.clearTimeout,
    setInterval: clock.setInterval,
    clearInterval: clock.clearInterval,
    requestAnimationFrame: clock.requestAnimationFrame,
    cancelAnimationFrame: clock.cancelAnimationFrame,
    addEventListener(type, fn) { if (!listeners.has(type)) listeners.set(type, new Set()); listeners.get(type).add(fn); },
    removeEventListener(type, fn) { listeners.get(type)?.delete(fn); },
  };
  const page = loadPageScripts(['assets/fireworks.js'], { globals });
  page.__run('Math').random = random;
  const resize = (w, h) => {
    page.innerWidth = w;
    page.innerHeight = h;
    for (const fn of listeners.get('resize') || []) fn({ type: 'resize' });
  };
  const resizeListeners = () => (listeners.get('resize') || new Set()).size;
  return { Fireworks: page.Fireworks, clock, canvas, resize, resizeListeners };
}

/** Runs one display frame and counts what it drew. */
function frameCounts({ clock, canvas }) {
  clock.frame();
  const { discs } = canvas.log;
  return {
    rockets: discs.filter((d) => d.fill.startsWith(TRAIL) && d.r === 2.5).length,
    sparks: discs.filter((d) => !d.fill.startsWith(TRAIL)).length,
  };
}

function assertIdle(show, label) {
  assert.equal(show.clock.pendingTimers(), 0, `${label}: timers left`);
  assert.equal(show.clock.pendingFrames(), 0, `${label}: frame request left`);
  assert.equal(show.resizeListeners(), 0, `${label}: resize listener left`);
}

test('a show opens with rockets at 0, 200, 450, 700 and 1000 ms, then one every 1200 ms', () => {
  const show = loadFireworks();
  show.Fireworks.start();
  assert.equal(show.canvas.width, 1280);
  assert.equal(show.canvas.height, 720);
  // Rockets climb for dozens of frames before they burst; a frame now and then never bursts one.
  const expected = [[0, 1], [199, 1], [200, 2], [450, 3], [700, 4], [1000, 5], [1199, 5], [1200, 6], [2400, 7]];
  for (const [at, rockets] of expected) {
    show.clock.advance(at - show.clock.now);
    assert.deepEqual(frameCounts(show), { rockets, sparks: 0 }, `at ${at} ms`);
  }
  assert.equal(show.clock.pendingFrames(), 1);
  assert.equal(show.clock.pendingIntervals(), 1);
});

test('the launcher sends a second rocket 250 ms later when the draw says so', () => {
  const show = loadFireworks({ random: () => 0.1 });
  show.Fireworks.start();
  show.clock.advance(1200);
  assert.equal(frameCounts(show).rockets, 6);
  show.clock.advance(249);
  assert.equal(frameCounts(show).rockets, 6);
  show.clock.advance(1);
  assert.equal(frameCounts(show).rockets, 7);
});

test('stop cancels the frame, the launcher, the opening and delayed launches and the resize listener', () => {
  // Stopped during the opening launches, and again while a delayed second rocket is pending.
  for (const stopAt of [100, 1300]) {
    const show = loadFireworks({ random: () => 0.1 });
    show.Fireworks.start();
    show.clock.advance(stopAt);
    show.Fireworks.stop();
    assertIdle(show, `stopped at ${stopAt} ms`);
    const { clears } = show.canvas.log;
    assert.deepEqual(clears.at(-1), [0, 0, 1280, 720], 'the surface is cleared');

    show.clock.advance(10000);
    show.clock.frame();
    assert.equal(show.canvas.log.discs.length, 0, `nothing launches or draws after a stop at ${stopAt} ms`);

    // A new show starts from an empty sky: no rocket of the old show may join it later.
    show.Fireworks.start();
    assert.deepEqual(frameCounts(show), { rockets: 1, sparks: 0 });
    show.clock.advance(200);
    assert.deepEqual(frameCounts(show), { rockets: 2, sparks: 0 }, `restart after a stop at ${stopAt} ms`);
  }
});

test('start while running restarts from an empty sky with one loop; stop twice leaves none', () => {
  const show = loadFireworks();
  show.Fireworks.start();
  show.clock.advance(1000);
  assert.equal(frameCounts(show).rockets, 5);
  show.Fireworks.start();
  assert.equal(show.clock.pendingFrames(), 1);
  assert.equal(show.clock.pendingIntervals(), 1);
  assert.equal(show.resizeListeners(), 1);
  assert.deepEqual(frameCounts(show), { rockets: 1, sparks: 0 });
  show.clock.advance(1000);
  assert.equal(frameCounts(show).rockets, 5, 'only the new show launches');

  show.Fireworks.stop();
  show.Fireworks.stop();
  assertIdle(show, 'stop, stop');

  // stop before any start, then start twice in a row.
  const fresh = loadFireworks();
  fresh.Fireworks.stop();
  assertIdle(fresh, 'stop while stopped');
  fresh.Fireworks.start();
  fresh.Fireworks.start();
  assert.equal(fresh.clock.pendingFrames(), 1);
  assert.equal(fresh.clock.pendingIntervals(), 1);
  assert.deepEqual(frameCounts(fresh), { rockets: 1, sparks: 0 });
});

test('the surface follows window resizes only while the show runs', () => {
  const show = loadFireworks();
  show.resize(800, 600);
  assert.deepEqual([show.canvas.width, show.canvas.height], [300, 150], 'before any start');
  show.Fireworks.start();
  assert.deepEqual([show.canvas.width, show.canvas.height], [800, 600]);
  show.resize(1024, 500);
  assert.deepEqual([show.canvas.width, show.canvas.height], [1024, 500]);
  show.Fireworks.stop();
  show.resize(640, 480);
  assert.deepEqual([show.canvas.width, show.canvas.height], [1024, 500], 'after stop');
  show.Fireworks.start();
  assert.deepEqual([show.canvas.width, show.canvas.height], [640, 480], 'the next start measures again');
});

test('a rocket bursts into its sparks, which fade and are dropped', () => {
  const show = loadFireworks();
  show.Fireworks.start();
  // Only the first rocket: cancel the rest by never letting time pass.
  let counts = frameCounts(show);
  let frames = 1;
  while (counts.sparks === 0 && frames < 500) { counts = frameCounts(show); frames += 1; }
  // u = 0.5 everywhere: 80 + 30 palette sparks and 20 glitter sparks, none of them small.
  assert.equal(counts.sparks, 130);
  assert.equal(counts.rockets, 1, 'the rocket is drawn in its burst frame');
  assert.deepEqual(frameCounts(show), { rockets: 0, sparks: 130 }, 'and gone in the next');
  while (counts.sparks > 0 && frames < 1000) { counts = frameCounts(show); frames += 1; }
  assert.equal(counts.sparks, 0, 'the sparks fade out');
  assert.ok(frames < 1000);
  assert.equal(show.clock.pendingFrames(), 1, 'the loop keeps running for the next rockets');
});

test('a hidden window with no frames does not pile up rockets for one huge burst', () => {
  const show = loadFireworks();
  show.Fireworks.start();
  show.clock.advance(60 * 60 * 1000);
  assert.equal(frameCounts(show).rockets, 16);
});

test('a page without the canvas, or without a 2D context, starts and stops without harm', () => {
  for (const canvas of [null, { getContext: () => null }]) {
    const show = loadFireworks({ canvas });
    show.Fireworks.start();
    show.Fireworks.stop();
    assertIdle(show, `canvas ${JSON.stringify(canvas)}`);
  }
});
