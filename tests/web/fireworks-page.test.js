'use strict';
// The celebration on the real main page in Chromium, with Playwright's clock driving its timers and
// display frames: the router starts it on the final screen and stops it elsewhere, the canvas
// follows the window while it runs and is not displayed between shows, and the final screen's
// buttons stay clickable under it.

const test = require('node:test');
const assert = require('node:assert/strict');
const { openPresenter } = require('./presenter-page');

/** The canvas's size and how many of its pixels are not transparent. */
function canvasState(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('fireworksCanvas');
    const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    let painted = 0;
    for (let i = 3; i < data.length; i += 4) if (data[i] !== 0) painted += 1;
    return { width: canvas.width, height: canvas.height, painted };
  });
}

function canvasShown(page) {
  return page.evaluate(() => getComputedStyle(document.getElementById('fireworksCanvas')).display !== 'none');
}

/** Resizes the window and waits (in real time) until the page has handled its resize event. */
async function resizeWindow(page, width, height) {
  const before = await page.evaluate(([w, h]) => (innerWidth === w && innerHeight === h ? null : window.__resizes), [width, height]);
  if (before === null) return;
  await page.setViewportSize({ width, height });
  for (let i = 0; i < 200; i++) {
    if (await page.evaluate((count) => window.__resizes > count, before)) return;
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
  throw new Error('the page saw no resize event');
}

test('the final screen celebrates over clickable buttons; leaving it leaves an empty sky', async (t) => {
  const { page, pageErrors } = await openPresenter(t, { clock: true });
  await page.evaluate(() => {
    window.__resizes = 0;
    window.addEventListener('resize', () => { window.__resizes += 1; });
  });
  await resizeWindow(page, 1000, 700);
  assert.equal(await canvasShown(page), false, 'no canvas before the first show');
  await page.evaluate(() => AppRouter.navigate('final'));
  assert.equal(await canvasShown(page), true);
  await page.clock.runFor(2500);
  const running = await canvasState(page);
  assert.equal(running.width, 1000);
  assert.equal(running.height, 700);
  assert.ok(running.painted > 0, 'rockets and sparks are drawn');

  // The button under the canvas is what a click reaches.
  const hit = await page.evaluate(() => {
    const button = [el.restartQuizBtn, el.playAgainBtn].find((b) => b.getClientRects().length > 0);
    const box = button.getBoundingClientRect();
    return document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2) === button;
  });
  assert.ok(hit, 'the final screen button is not covered');

  await resizeWindow(page, 800, 600);
  const resized = await canvasState(page);
  assert.deepEqual([resized.width, resized.height], [800, 600]);

  // Review and back: a new show from an empty sky, then off the final screen nothing is left.
  await page.evaluate(() => AppRouter.navigate('answers'));
  assert.equal((await canvasState(page)).painted, 0, 'cleared when the final screen is left');
  assert.equal(await canvasShown(page), false, 'no canvas between shows');
  await page.clock.runFor(5000);
  assert.equal((await canvasState(page)).painted, 0, 'nothing launches after the stop');
  await resizeWindow(page, 900, 650);
  assert.deepEqual(Object.values(await canvasState(page)).slice(0, 2), [800, 600], 'no resizing while stopped');

  await page.evaluate(() => AppRouter.navigate('final'));
  assert.deepEqual(Object.values(await canvasState(page)).slice(0, 2), [900, 650], 'the next show measures the window');
  await page.clock.runFor(2500);
  assert.ok((await canvasState(page)).painted > 0);
  await page.evaluate(() => AppRouter.navigate('setup'));
  await page.clock.runFor(3000);
  assert.equal((await canvasState(page)).painted, 0);
  assert.deepEqual(pageErrors, []);
});
