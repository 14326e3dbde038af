'use strict';
// Keyboard focus of the main page's dialogs in Chromium: each dialog takes the focus on its safe
// control, Tab and Shift+Tab cycle inside it, and every way of closing it gives the focus back to
// the control that opened it; stacked dialogs, openers that disappear, a held Enter, a double
// click on the opener, and long unbroken names that must wrap inside the boxes.

const test = require('node:test');
const assert = require('node:assert/strict');
const { startBrowser, openMainPage } = require('./main-page');

// A name for the focused element that tests can compare.
function focusedName(page) {
  return page.evaluate(() => {
    const node = document.activeElement;
    if (!node || node === document.body) return 'body';
    return node.id || node.getAttribute('data-help-tab') || node.className;
  });
}

async function tabWalk(page, key, count) {
  const seen = [];
  for (let i = 0; i < count; i++) {
    await page.keyboard.press(key);
    seen.push(await focusedName(page));
  }
  return seen;
}

/** Adds a button `opener` to a screen that runs `open` (a page expression) when pressed. */
async function addOpener(page, screenId, open) {
  await page.evaluate(({ id, code }) => {
    const old = document.getElementById('opener');
    if (old) old.remove();
    const opener = document.createElement('button');
    opener.type = 'button';
    opener.id = 'opener';
    opener.textContent = 'open';
    window.__answers = [];
    opener.addEventListener('click', () => {
      window.__answer = Promise.resolve((0, eval)(code)); // eslint-disable-line no-eval
      window.__answer.then((answer) => window.__answers.push(answer));
    });
    document.getElementById(id).appendChild(opener);
  }, { id: screenId, code: open });
}

function isHidden(page, id) {
  return page.evaluate((overlayId) => document.getElementById(overlayId).hidden, id);
}

const HELP_ORDER = ['closeHelpModal', 'overview', 'creator', 'media', 'running', 'help-content'];

// screen: where the opener sits; order: the Tab cycle from the safe control; closes: the ways out
// (a key or a click on an id); stays: keys that must leave the dialog open.
const DIALOGS = [
  {
    name: 'confirmation', overlay: 'confirmationModalOverlay', screen: 'settings', opener: 'opener',
    open: 'showNoggintrixConfirm({ title: "Sure?" })',
    order: ['confirmationModalCancelBtn', 'confirmationModalConfirmBtn'],
    closes: [{ key: 'Escape' }, { click: 'confirmationModalCancelBtn' }, { click: 'confirmationModalConfirmBtn' },
      { key: 'Enter' }],
    stays: [],
  },
  {
    name: 'delete', overlay: 'deleteModalOverlay', screen: 'library', opener: 'opener',
    open: 'confirmDelete("Some pack")',
    order: ['deleteCancelBtn', 'deleteConfirmBtn'],
    closes: [{ click: 'deleteCancelBtn' }, { click: 'deleteConfirmBtn' }, { key: ' ' }],
    stays: ['Escape'],
  },
  {
    name: 'help', overlay: 'helpOverlay', screen: 'setup', opener: 'helpButton',
    order: HELP_ORDER,
    closes: [{ key: 'Escape' }, { click: 'closeHelpModal' }, { key: 'Enter' }],
    stays: [],
  },
  {
    name: 'About from the top bar', overlay: 'aboutModalOverlay', screen: 'setup', opener: 'aboutButton',
    order: ['closeAboutBtn', 'copyDiagnosticsBtn'],
    closes: [{ click: 'closeAboutBtn' }, { key: 'Enter' }],
    stays: ['Escape'],
  },
  {
    name: 'About from Settings', overlay: 'aboutModalOverlay', screen: 'settings', opener: 'openAboutModalBtn',
    order: ['closeAboutBtn', 'copyDiagnosticsBtn'],
    closes: [{ key: ' ' }],
    stays: [],
  },
];

test('dialog focus', async (t) => {
  const env = await startBrowser();
  t.after(() => env.close());
  const { page } = env;
  await openMainPage(page);

  // Opens the dialog with Enter on its opener and waits until it takes pointer input.
  async function openWithKeyboard(dialog) {
    await page.focus(`#${dialog.opener}`);
    await page.keyboard.press('Enter');
    await page.waitForFunction((id) => {
      const overlay = document.getElementById(id);
      return !overlay.hidden && getComputedStyle(overlay).pointerEvents !== 'none';
    }, dialog.overlay);
  }

  for (const dialog of DIALOGS) {
    await t.test(dialog.name, async () => {
      await page.evaluate((screen) => AppRouter.navigate(screen), dialog.screen);
      if (dialog.open) await addOpener(page, `${dialog.screen}Screen`, dialog.open);
      const [safe] = dialog.order;
      const n = dialog.order.length;

      await openWithKeyboard(dialog);
      assert.equal(await focusedName(page), safe, 'the safe control has the focus');
      const forward = dialog.order.slice(1).concat(dialog.order.slice(0, 2));
      assert.deepEqual(await tabWalk(page, 'Tab', n + 1), forward, 'Tab wraps to the first control');
      assert.equal(await focusedName(page), dialog.order[1 % n]);
      const backward = [safe, ...dialog.order.slice().reverse()];
      assert.deepEqual(await tabWalk(page, 'Shift+Tab', n + 1), backward, 'Shift+Tab wraps to the last control');
      await page.focus(`#${safe}`);

      for (const key of dialog.stays) {
        await page.keyboard.press(key);
        assert.equal(await isHidden(page, dialog.overlay), false, `${key} leaves it open`);
        assert.equal(await focusedName(page), safe);
      }

      for (const [i, way] of dialog.closes.entries()) {
        if (i > 0) await openWithKeyboard(dialog);
        if (way.key) {
          await page.focus(`#${safe}`);
          await page.keyboard.press(way.key);
        } else {
          await page.click(`#${way.click}`);
        }
        await page.waitForFunction((id) => document.getElementById(id).hidden, dialog.overlay);
        assert.equal(await focusedName(page), dialog.opener, `${way.key || way.click} gives the focus back`);
        assert.equal(await page.evaluate(() => DialogFocus.isHolding()), false);
      }
    });
  }

  await t.test('a click on the backdrop, then Tab, brings the focus back inside', async () => {
    await page.evaluate(() => AppRouter.navigate('setup'));
    await openWithKeyboard({ opener: 'aboutButton', overlay: 'aboutModalOverlay' });
    await page.mouse.click(3, 3);
    assert.equal(await focusedName(page), 'body');
    assert.deepEqual(await tabWalk(page, 'Tab', 1), ['closeAboutBtn']);
    assert.deepEqual(await tabWalk(page, 'Shift+Tab', 1), ['copyDiagnosticsBtn']);
    await page.click('#closeAboutBtn');
    assert.equal(await focusedName(page), 'aboutButton');
  });

  await t.test('the confirmation above the help modal holds Tab, then hands the focus back into help', async () => {
    await page.evaluate(() => AppRouter.navigate('setup'));
    await openWithKeyboard({ opener: 'helpButton', overlay: 'helpOverlay' });
    await page.focus('#helpOverlay [data-help-tab="media"]');
    await page.evaluate(() => { window.__answer = showNoggintrixConfirm({}); });
    assert.equal(await focusedName(page), 'confirmationModalCancelBtn');
    assert.deepEqual(await tabWalk(page, 'Tab', 2), ['confirmationModalConfirmBtn', 'confirmationModalCancelBtn']);
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => window.__answer), false);
    assert.equal(await focusedName(page), 'media', 'back on the help tab that had it');
    assert.equal(await page.evaluate(() => isHelpModalOpen()), true);
    assert.deepEqual(await tabWalk(page, 'Tab', 3), ['running', 'help-content', 'closeHelpModal']);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.getElementById('helpOverlay').hidden);
    assert.equal(await focusedName(page), 'helpButton');
  });

  await t.test('an opener gone by the time the dialog closes: the focus goes to the heading of the screen shown', async () => {
    // The About panel opened from Settings; a navigation meanwhile leaves the focus in the panel.
    await page.evaluate(() => AppRouter.navigate('settings'));
    await openWithKeyboard({ opener: 'openAboutModalBtn', overlay: 'aboutModalOverlay' });
    await page.evaluate(() => AppRouter.navigate('library'));
    assert.equal(await focusedName(page), 'closeAboutBtn', 'the navigation does not take the focus out of the dialog');
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'My Library');

    // The confirmation's opener removed while it asks.
    await page.evaluate(() => AppRouter.navigate('settings'));
    await addOpener(page, 'settingsScreen', 'showNoggintrixConfirm({})');
    await openWithKeyboard({ opener: 'opener', overlay: 'confirmationModalOverlay' });
    await page.evaluate(() => document.getElementById('opener').remove());
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Settings');
  });

  await t.test('a dialog hidden without releasing the focus keeps neither Tab nor the navigation\'s focus', async () => {
    await page.evaluate(() => {
      AppRouter.navigate('settings');
      const overlay = document.getElementById('deleteModalOverlay');
      overlay.hidden = false;
      DialogFocus.hold(overlay, { initial: document.getElementById('deleteCancelBtn') });
      overlay.hidden = true;
      AppRouter.navigate('library');
    });
    assert.equal(await page.evaluate(() => [DialogFocus.isHolding(), document.activeElement.textContent].join()), 'false,My Library');
    assert.deepEqual(await tabWalk(page, 'Tab', 1), ['libraryImportPackBtn']);
  });

  await t.test('the second click of a double click on the opener lands on the backdrop and closes nothing', async (t2) => {
    const cases = [
      { name: 'confirmation', screen: 'settings', opener: '#opener', overlay: 'confirmationModalOverlay',
        open: 'showNoggintrixConfirm({})', close: () => page.keyboard.press('Escape'),
        ready: () => !document.getElementById('confirmationModalOverlay').hidden },
      // The help modal takes clicks once it has faded in.
      { name: 'help', screen: 'setup', opener: '#helpButton', overlay: 'helpOverlay',
        close: () => page.keyboard.press('Escape'), ready: () => isHelpModalOpen() },
    ];
    for (const c of cases) {
      await t2.test(c.name, async () => {
        await page.evaluate((screen) => AppRouter.navigate(screen), c.screen);
        if (c.open) {
          await addOpener(page, `${c.screen}Screen`, c.open);
          // Away from the centred box, as the top-bar buttons are.
          await page.evaluate(() => Object.assign(document.getElementById('opener').style, { position: 'fixed', top: '8px', right: '8px' }));
        }
        const box = await page.locator(c.opener).boundingBox();
        const x = box.x + box.width / 2;
        const y = box.y + box.height / 2;
        await page.evaluate(() => {
          window.__clicks = [];
          if (window.__clickRecorder) return;
          window.__clickRecorder = (event) => window.__clicks.push(event.detail);
          document.addEventListener('click', window.__clickRecorder, { capture: true });
        });
        await page.mouse.click(x, y);
        await page.waitForFunction(c.ready);
        await page.mouse.down({ clickCount: 2 });
        await page.mouse.up({ clickCount: 2 });
        await page.waitForFunction(() => window.__clicks.length >= 2);
        // Long enough for a close the second click might have started to show.
        await page.waitForTimeout(300);
        assert.deepEqual(await page.evaluate(() => window.__clicks), [1, 2], 'one double click');
        assert.equal(await isHidden(page, c.overlay), false);
        await c.close();
        await page.waitForFunction((id) => document.getElementById(id).hidden, c.overlay);
      });
    }
  });

  await t.test('a held Enter does not answer the dialog that its first press opened', async () => {
    await page.evaluate(() => AppRouter.navigate('settings'));
    await addOpener(page, 'settingsScreen', 'showNoggintrixConfirm({})');
    await page.focus('#opener');
    await page.keyboard.down('Enter');
    await page.waitForFunction(() => !document.getElementById('confirmationModalOverlay').hidden);
    await page.keyboard.down('Enter'); // auto-repeat, now on the focused Cancel
    await page.keyboard.down('Enter');
    await page.keyboard.up('Enter');
    assert.equal(await isHidden(page, 'confirmationModalOverlay'), false);
    assert.deepEqual(await page.evaluate(() => window.__answers), [], 'opened once, not answered');
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => window.__answer), false, 'a fresh press still answers');
    assert.deepEqual(await page.evaluate(() => window.__answers), [false]);
    assert.equal(await focusedName(page), 'opener');
  });

  assert.deepEqual(env.pageErrors, []);
});

test('long unbroken names wrap inside the dialogs', async (t) => {
  const env = await startBrowser();
  t.after(() => env.close());
  const { page } = env;
  await openMainPage(page);
  const long = 'Supercalifragilistic'.repeat(20);

  // Every box keeps its width and nothing inside it reaches past its edges.
  const overflow = (overlayId) => page.evaluate((id) => {
    const box = document.getElementById(id).querySelector('.modal-content');
    const outer = box.getBoundingClientRect();
    const outside = Array.from(box.querySelectorAll('*')).filter((node) => {
      const r = node.getBoundingClientRect();
      return r.width > 0 && (r.left < outer.left - 0.5 || r.right > outer.right + 0.5);
    }).map((node) => node.id || node.tagName);
    return { width: Math.round(outer.width), scrolls: box.scrollWidth > box.clientWidth, outside };
  }, overlayId);

  const cases = [
    { name: 'confirmation', overlay: 'confirmationModalOverlay', maxWidth: 440,
      open: (text) => { window.__answer = showNoggintrixConfirm({ title: text, message: text, confirmText: text, cancelText: text }); },
      close: 'Escape' },
    { name: 'delete', overlay: 'deleteModalOverlay', maxWidth: 400,
      open: (text) => { window.__answer = confirmDelete(text); }, close: '#deleteCancelBtn' },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      await page.evaluate(c.open, long);
      const seen = await overflow(c.overlay);
      assert.ok(seen.width <= c.maxWidth, `box ${seen.width}px wide`);
      assert.deepEqual({ scrolls: seen.scrolls, outside: seen.outside }, { scrolls: false, outside: [] });
      if (c.close.startsWith('#')) await page.click(c.close);
      else await page.keyboard.press(c.close);
      await page.evaluate(() => window.__answer);
    });
  }
  assert.deepEqual(env.pageErrors, []);
});
