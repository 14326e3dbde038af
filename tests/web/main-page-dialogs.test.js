'use strict';
// The main page's shared helpers in Chromium: the confirmation dialog, the status line, the
// dialog-open check and the start-up failure banner.

const test = require('node:test');
const assert = require('node:assert/strict');
const { startBrowser, openMainPage, isShown } = require('./main-page');

const MARKUP = '<img src="x" onerror="window.__injected = true">&amp;<b>bold</b>';

test('confirmation dialog', async (t) => {
  const env = await startBrowser();
  t.after(() => env.close());
  const { page } = env;
  await openMainPage(page);
  await page.evaluate(() => {
    const opener = document.createElement('button');
    opener.id = 'opener';
    opener.textContent = 'open';
    document.getElementById('settingsScreen').appendChild(opener);
    AppRouter.navigate('settings');
  });

  // Opens the dialog from a focused button; answers the state seen while it is open.
  async function openDialog(options) {
    await page.evaluate((opts) => {
      document.getElementById('opener').focus();
      window.__answers = [];
      window.__pending = showNoggintrixConfirm(opts).then((answer) => { window.__answers.push(answer); return answer; });
    }, options);
    return page.evaluate(() => ({
      shown: !document.getElementById('confirmationModalOverlay').hidden,
      ariaHidden: document.getElementById('confirmationModalOverlay').getAttribute('aria-hidden'),
      focused: document.activeElement && document.activeElement.id,
      dialogOpen: isNoggintrixDialogOpen(),
      title: document.getElementById('confirmationModalTitle').textContent,
      message: document.getElementById('confirmationModalMessage').textContent,
      cancel: document.getElementById('confirmationModalCancelBtn').textContent,
      confirm: document.getElementById('confirmationModalConfirmBtn').textContent,
    }));
  }

  const answerWays = [
    { way: 'the confirm button', expected: true, act: () => page.click('#confirmationModalConfirmBtn') },
    { way: 'the cancel button', expected: false, act: () => page.click('#confirmationModalCancelBtn') },
    { way: 'Escape', expected: false, act: () => page.keyboard.press('Escape') },
    { way: 'a click on the backdrop', expected: false, act: () => page.mouse.click(5, 5) },
    { way: 'Enter on the focused cancel button', expected: false, act: () => page.keyboard.press('Enter') },
    { way: 'Space on the focused cancel button', expected: false, act: () => page.keyboard.press(' ') },
  ];

  for (const { way, expected, act } of answerWays) {
    await t.test(`${way} answers ${expected}, hides the dialog and gives the focus back`, async () => {
      const open = await openDialog({ title: 'Delete it?', message: 'Really?', confirmText: 'Yes', cancelText: 'No' });
      assert.deepEqual(open, {
        shown: true, ariaHidden: 'false', focused: 'confirmationModalCancelBtn', dialogOpen: true,
        title: 'Delete it?', message: 'Really?', cancel: 'No', confirm: 'Yes',
      });
      await act();
      assert.equal(await page.evaluate(() => window.__pending), expected);
      const after = await page.evaluate(() => ({
        hidden: document.getElementById('confirmationModalOverlay').hidden,
        ariaHidden: document.getElementById('confirmationModalOverlay').getAttribute('aria-hidden'),
        focused: document.activeElement && document.activeElement.id,
        dialogOpen: isNoggintrixDialogOpen(),
      }));
      assert.deepEqual(after, { hidden: true, ariaHidden: 'true', focused: 'opener', dialogOpen: false });
    });
  }

  await t.test('a click inside the box between the buttons answers nothing', async () => {
    await openDialog({});
    await page.click('#confirmationModalMessage');
    await page.waitForTimeout(50);
    assert.deepEqual(await page.evaluate(() => window.__answers), []);
    assert.equal(await isShown(page, '#confirmationModalOverlay'), true);
    await page.click('#confirmationModalCancelBtn');
    assert.equal(await page.evaluate(() => window.__pending), false);
  });

  await t.test('left-out options take the four defaults', async () => {
    const noOptions = await openDialog(undefined);
    assert.equal(noOptions.title, 'Please confirm');
    assert.equal(noOptions.message, 'Are you sure you want to continue?');
    assert.equal(noOptions.cancel, 'Cancel');
    assert.equal(noOptions.confirm, 'Continue');
    await page.keyboard.press('Escape');
    const onlyMessage = await openDialog({ message: 'Go on?' });
    assert.deepEqual([onlyMessage.title, onlyMessage.message, onlyMessage.cancel, onlyMessage.confirm],
      ['Please confirm', 'Go on?', 'Cancel', 'Continue']);
    await page.keyboard.press('Escape');
  });

  await t.test('markup in the texts shows literally', async () => {
    await openDialog({ title: MARKUP, message: MARKUP, confirmText: MARKUP, cancelText: MARKUP });
    const seen = await page.evaluate(() => ({
      texts: ['confirmationModalTitle', 'confirmationModalMessage', 'confirmationModalCancelBtn', 'confirmationModalConfirmBtn']
        .map((id) => document.getElementById(id).textContent),
      elements: document.querySelectorAll('#confirmationModalOverlay img, #confirmationModalOverlay b').length,
      injected: window.__injected === true,
    }));
    assert.deepEqual(seen, { texts: [MARKUP, MARKUP, MARKUP, MARKUP], elements: 0, injected: false });
    await page.keyboard.press('Escape');
  });

  await t.test('no listener outlives its question', async () => {
    await openDialog({});
    await page.keyboard.press('Escape');
    // After the answer the old handlers must not fire again or touch the next question.
    await page.evaluate(() => {
      const overlay = document.getElementById('confirmationModalOverlay');
      overlay.hidden = false;
      document.getElementById('confirmationModalConfirmBtn').click();
      document.getElementById('confirmationModalCancelBtn').click();
      overlay.click();
      document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
      overlay.hidden = true;
    });
    assert.deepEqual(await page.evaluate(() => window.__answers), [false]);

    await openDialog({ title: 'second' });
    await page.click('#confirmationModalConfirmBtn');
    assert.equal(await page.evaluate(() => window.__pending), true);
    assert.deepEqual(await page.evaluate(() => window.__answers), [true]);
  });

  await t.test('a second question asked while one is open answers the first with false', async () => {
    const answers = await page.evaluate(async () => {
      const first = showNoggintrixConfirm({ title: 'first' });
      const second = showNoggintrixConfirm({ title: 'second' });
      document.getElementById('confirmationModalConfirmBtn').click();
      return [await first, await second, document.getElementById('confirmationModalTitle').textContent];
    });
    assert.deepEqual(answers, [false, true, 'second']);
  });

  await t.test('the confirmation stands above the help modal and takes Escape first', async () => {
    await page.evaluate(() => openHelpModal());
    await page.waitForFunction(() => isHelpModalOpen());
    await openDialog({});
    const levels = await page.evaluate(() => ['confirmationModalOverlay', 'helpOverlay', 'aboutModalOverlay',
      'duplicateModalOverlay', 'deleteModalOverlay', 'toast', 'dropzoneOverlay', 'fireworksCanvas']
      .map((id) => Number(getComputedStyle(document.getElementById(id)).zIndex)));
    assert.deepEqual(levels, [22000, 11000, 10000, 10000, 10000, 9999, 9999, 8000]);
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => window.__pending), false);
    assert.equal(await page.evaluate(() => isHelpModalOpen()), true, 'the help modal stays open');
    await page.evaluate(() => closeHelpModal());
  });

  assert.deepEqual(env.pageErrors, []);
});

test('status line', async (t) => {
  const env = await startBrowser();
  t.after(() => env.close());
  const { page } = env;
  await page.clock.install();
  await openMainPage(page);
  await page.clock.pauseAt(Date.now() + 60000);

  const state = () => page.evaluate(() => {
    const toast = document.getElementById('toast');
    return { text: toast.textContent, visible: toast.classList.contains('visible') };
  });

  await t.test('a later call replaces the text and restarts the 4000 ms', async () => {
    await page.evaluate(() => showToast('first'));
    assert.deepEqual(await state(), { text: 'first', visible: true });
    await page.clock.runFor(3000);
    await page.evaluate(() => showToast('second'));
    assert.deepEqual(await state(), { text: 'second', visible: true });
    await page.clock.runFor(3999);
    assert.deepEqual(await state(), { text: 'second', visible: true });
    await page.clock.runFor(1);
    assert.deepEqual(await state(), { text: 'second', visible: false }, 'hidden, the text stays');
  });

  await t.test('markup shows literally and the line is a polite status', async () => {
    await page.evaluate((text) => showToast(text), MARKUP);
    const seen = await page.evaluate(() => {
      const toast = document.getElementById('toast');
      return { text: toast.textContent, children: toast.children.length, role: toast.getAttribute('role'),
        live: toast.getAttribute('aria-live'), pointer: getComputedStyle(toast).pointerEvents };
    });
    assert.deepEqual(seen, { text: MARKUP, children: 0, role: 'status', live: 'polite', pointer: 'none' });
  });
});

test('start-up failure', async (t) => {
  const env = await startBrowser();
  t.after(() => env.close());
  const { page, host } = env;
  const hostError = 'failed to check existence of path: <b>quizzes</b>';
  host.inject('fs.exists', { match: 'quizzes', error: hostError, times: Infinity });
  const consoleErrors = [];
  page.on('console', (message) => { if (message.type() === 'error') consoleErrors.push(message.text()); });
  await openMainPage(page, { waitForHome: false });
  await page.waitForSelector('.startup-error-banner');
  // The page's console line reaches this process after the banner is drawn.
  for (const deadline = Date.now() + 60000; !consoleErrors.some((line) => line.startsWith('initApp failed:')) && Date.now() < deadline;) {
    await new Promise((resolve) => setTimeout(resolve, 20));
  }

  await t.test('shows the red banner first in the body, with the host text as text', async () => {
    const seen = await page.evaluate(() => {
      const banner = document.body.firstElementChild;
      return { isBanner: banner.classList.contains('startup-error-banner'), text: banner.textContent,
        children: banner.children.length, position: getComputedStyle(banner).position,
        whiteSpace: getComputedStyle(banner).whiteSpace, zIndex: getComputedStyle(banner).zIndex };
    });
    assert.deepEqual(seen, {
      isBanner: true,
      text: `Initialization Error:\n${hostError}\nMessage: ${hostError}\nStack: `,
      children: 0, position: 'fixed', whiteSpace: 'pre-wrap', zIndex: '9999',
    });
    assert.ok(consoleErrors.some((line) => line.startsWith('initApp failed:')));
  });

  await t.test('never shows Home', async () => {
    const seen = await page.evaluate(() => ({ active: AppRouter.activeScreen, topbarHidden: document.getElementById('topbar').hidden }));
    assert.deepEqual(seen, { active: '', topbarHidden: true });
  });

  await t.test('an error object shows its JSON, message and stack; a circular one cannot break the banner', async () => {
    const texts = await page.evaluate(() => {
      const plain = new Error('disk <full>');
      plain.code = 'E1';
      const circular = { message: 'loop', stack: 'at here' };
      circular.self = circular;
      showStartupError(plain);
      const first = document.body.firstElementChild.textContent;
      showStartupError(circular);
      return [first, document.body.firstElementChild.textContent];
    });
    assert.match(texts[0], /^Initialization Error:\n\{\n {2}"code": "E1"\n\}\nMessage: disk <full>\nStack: Error: disk <full>/);
    assert.equal(texts[1], 'Initialization Error:\n{\n  "message": "loop",\n  "stack": "at here",\n  "self": "[Circular]"\n}\nMessage: loop\nStack: at here');
  });
});
