'use strict';
// The studio editor and the shared status line at 1280 x 720, by their boxes: the stuck Questions
// toolbar leaves no band above it for the rows to show through, the header's status pill holds
// the release-version warning on at most two lines, and an unbroken 200-character name wraps
// inside the status line and the confirmation dialog.

const test = require('node:test');
const assert = require('node:assert/strict');
const { studioBrowser } = require('./studio-page');

const VIEW = { width: 1280, height: 720 };
const VERSION_WARNING = '⚠️ Release Version must use semantic versioning, for example 1.0.0 or 1.1.0-beta.1.';

async function openEditor(t) {
  const env = await studioBrowser(t);
  await env.page.setViewportSize(VIEW);
  await env.open();
  await env.page.evaluate(() => openCreatorNew());
  return env;
}

/** The number of lines the text of `selector` is laid out on. */
function textLines(page, selector) {
  return page.evaluate((sel) => {
    const range = document.createRange();
    range.selectNodeContents(document.querySelector(sel));
    return new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top))).size;
  }, selector);
}

test('the stuck Questions toolbar stands at the very top of the content area and covers the rows above it', async (t) => {
  const { page, pageErrors } = await openEditor(t);
  await page.evaluate(() => { for (let i = 0; i < 11; i++) document.getElementById('creatorAddQuestion').click(); });
  await page.click('#tabBtnQuestions');
  for (const scrollTop of [700, 1500]) {
    const boxes = await page.evaluate(async (top) => {
      const scroller = document.getElementById('mainContent');
      scroller.scrollTop = top;
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      const toolbar = document.querySelector('.creator-toolbar');
      const bar = toolbar.getBoundingClientRect();
      const area = scroller.getBoundingClientRect();
      // What is drawn in the band between the content area's top and the toolbar's buttons.
      const hits = [2, 12].flatMap((dy) => [bar.left + 4, bar.left + bar.width / 2, bar.right - 4]
        .map((x) => toolbar.contains(document.elementFromPoint(x, area.top + dy))));
      return { scrolled: scroller.scrollTop, barTop: bar.top, areaTop: area.top, hits };
    }, scrollTop);
    assert.ok(boxes.scrolled >= 600, `the list is long enough to scroll: ${boxes.scrolled}`);
    assert.ok(Math.abs(boxes.barTop - boxes.areaTop) < 0.5, JSON.stringify(boxes));
    assert.deepEqual(boxes.hits, [true, true, true, true, true, true], 'nothing but the toolbar shows at the top');
  }
  assert.deepEqual(pageErrors, []);
});

test('the release-version warning in the header\'s status pill is readable: at most two lines', async (t) => {
  const { page, pageErrors } = await openEditor(t);
  await page.click('#tabBtnQuestions');
  await page.fill('.creator-field[data-index="0"][data-field="question"]', 'Which planet is red?');
  await page.fill('.creator-field[data-index="0"][data-field="answer"]', 'Mars');
  await page.click('#tabBtnDetails');
  for (const name of ['My Quiz Pack', 'A pack name long enough to take the whole width of the editor header line']) {
    await page.fill('#creatorQuizName', name);
    await page.fill('#creatorPackVersion', 'one');
    await page.click('#creatorHeaderFinalizeBtn');
    assert.equal(await page.textContent('#creatorDraftStatusText'), VERSION_WARNING);
    const lines = await textLines(page, '#creatorDraftStatusText');
    assert.ok(lines >= 1 && lines <= 2, `${name}: the warning takes ${lines} lines`);
    const inside = await page.evaluate(() => {
      const header = document.querySelector('.creator-header').getBoundingClientRect();
      const pill = document.getElementById('creatorDraftStatus').getBoundingClientRect();
      return pill.left >= header.left - 0.5 && pill.right <= header.right + 0.5;
    });
    assert.ok(inside, 'the pill stays inside the header');
  }
  assert.deepEqual(pageErrors, []);
});

test('an unbroken 200-character name wraps inside the status line and the confirmation dialog', async (t) => {
  const { page, pageErrors } = await openEditor(t);
  const name = 'N'.repeat(200);
  await page.evaluate((text) => {
    showToast(`Import failed: ${text}`);
    showNoggintrixConfirm({ message: `Delete ${text}?` });
  }, name);
  for (const [box, text] of [['#toast', '#toast'], ['.confirmation-modal-content', '#confirmationModalMessage']]) {
    const fit = await page.evaluate(({ boxSel, textSel }) => {
      const outer = document.querySelector(boxSel).getBoundingClientRect();
      const range = document.createRange();
      range.selectNodeContents(document.querySelector(textSel));
      const inner = range.getBoundingClientRect();
      return { outer: [outer.left, outer.right], inner: [inner.left, inner.right], view: innerWidth };
    }, { boxSel: box, textSel: text });
    assert.ok(fit.inner[0] >= fit.outer[0] && fit.inner[1] <= fit.outer[1] && fit.outer[1] <= fit.view, `${box}: ${JSON.stringify(fit)}`);
    assert.ok(await textLines(page, text) >= 2, `${box}: the name wraps`);
  }
  assert.deepEqual(pageErrors, []);
});
