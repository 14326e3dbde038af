'use strict';
// The presenter's key table on the real main page: what each key does on each screen, which keys
// are consumed, the field exemptions (F types into a text field but toggles from a number
// field), the studio preview, an open dialog and modifier keys. The actions behind the keys are
// replaced by recorders, so only the handler's own decisions are tested here.

const test = require('node:test');
const assert = require('node:assert/strict');
const { openPresenter } = require('./presenter-page');

const NO_KEYS_SCREENS = ['setup', 'welcome', 'break', 'scoreEntry', 'final'];

async function arrangeRecorders(page) {
  await page.evaluate(() => {
    window.__calls = [];
    const record = (name) => (...args) => window.__calls.push(args.length ? `${name}:${args.join(',')}` : name);
    for (const name of ['toggleTimer', 'toggleSplashPause', 'skipSplash', 'revealNextAnswer', 'continueQuiz', 'previousQuestion']) {
      window[name] = record(name);
    }
    window.nextQuestion = record('nextQuestion');
    window.addEventListener('keydown', (event) => { window.__prevented = event.defaultPrevented; });
    // A number field of the kind the score entry shows.
    const score = document.createElement('input');
    score.type = 'number';
    score.id = 'testScoreField';
    el.scoreEntryList.appendChild(score);
  });
}

/** Shows `screen`, sets the mode and the focus, presses `key`; answers what happened. */
async function press(page, { screen, key, mode = 'manual', focus = null, revealShown = false, preview = false }) {
  await page.evaluate(({ screen: target, mode: progression, revealShown: shown, preview: inPreview }) => {
    // Through setup, so leaving a presentation screen asks nothing.
    AppRouter.navigate('setup');
    AppRouter.navigate(target);
    document.querySelector(`input[name="progressionMode"][value="${progression}"]`).checked = true;
    el.revealNextBtn.hidden = !shown;
    window.isPreviewMode = inPreview;
    if (document.activeElement) document.activeElement.blur();
    window.__calls = [];
    window.__prevented = null;
    window.__fullscreenBefore = isCustomFullscreen;
  }, { screen, mode, revealShown, preview });
  if (focus) {
    await page.evaluate((selector) => {
      const field = document.querySelector(selector);
      if (field.type === 'text' || field.type === 'number') field.value = '';
    }, focus);
    await page.focus(focus);
  }
  await page.keyboard.press(key);
  const result = await page.evaluate((selector) => {
    const toggled = isCustomFullscreen !== window.__fullscreenBefore;
    if (toggled) toggleFullscreen();
    window.isPreviewMode = false;
    return {
      calls: window.__calls,
      consumed: window.__prevented,
      toggled,
      typed: selector ? document.querySelector(selector).value : null,
    };
  }, focus);
  return result;
}

test('the key table', async (t) => {
  const { page, pageErrors } = await openPresenter(t);
  await arrangeRecorders(page);
  const rows = [
    // [label, arrangement, calls, consumed, toggled]
    ['Right on the question: next, no countdown', { screen: 'question', key: 'ArrowRight' }, ['nextQuestion:false'], false, false],
    ['Left on the question: previous', { screen: 'question', key: 'ArrowLeft' }, ['previousQuestion'], false, false],
    ['Space on the question, manual: nothing', { screen: 'question', key: ' ' }, [], false, false],
    ['Space on the question, timer: pause', { screen: 'question', key: ' ', mode: 'timer' }, ['toggleTimer'], true, false],
    ['P on the question: pause', { screen: 'question', key: 'p' }, ['toggleTimer'], true, false],
    ['Shift+P on the question: pause', { screen: 'question', key: 'Shift+P' }, ['toggleTimer'], true, false],
    ['P on the countdown: pause it', { screen: 'splash', key: 'p' }, ['toggleSplashPause'], true, false],
    ['Right on the countdown: skip', { screen: 'splash', key: 'ArrowRight' }, ['skipSplash'], true, false],
    ['Space on the countdown: skip', { screen: 'splash', key: ' ' }, ['skipSplash'], true, false],
    ['Left on the countdown: nothing', { screen: 'splash', key: 'ArrowLeft' }, [], false, false],
    ['Space on the answers with Reveal Next shown', { screen: 'answers', key: ' ', revealShown: true }, ['revealNextAnswer'], true, false],
    ['Right on the answers with Reveal Next shown', { screen: 'answers', key: 'ArrowRight', revealShown: true }, ['revealNextAnswer'], true, false],
    ['Space on the answers once all are shown', { screen: 'answers', key: ' ' }, ['continueQuiz'], true, false],
    ['Right on the answers once all are shown', { screen: 'answers', key: 'ArrowRight' }, ['continueQuiz'], true, false],
    ['Left on the answers: nothing', { screen: 'answers', key: 'ArrowLeft' }, [], false, false],
    ['F on the question', { screen: 'question', key: 'f' }, [], true, true],
    ['Shift+F on the answers', { screen: 'answers', key: 'Shift+F' }, [], true, true],
    ['F on Home', { screen: 'home', key: 'f' }, [], true, true],
    ['P on Home is consumed but does nothing', { screen: 'home', key: 'p' }, [], true, false],
    ['Right on Home: nothing', { screen: 'home', key: 'ArrowRight' }, [], false, false],
  ];
  for (const screen of NO_KEYS_SCREENS) {
    rows.push([`Right on ${screen}: nothing`, { screen, key: 'ArrowRight' }, [], false, false]);
    rows.push([`Space on ${screen}: nothing`, { screen, key: ' ', mode: 'timer' }, [], false, false]);
    rows.push([`P on ${screen}: consumed, nothing`, { screen, key: 'p' }, [], true, false]);
    rows.push([`F on ${screen}: the layout`, { screen, key: 'f' }, [], true, true]);
  }
  for (const [label, arrangement, calls, consumed, toggled] of rows) {
    const seen = await press(page, arrangement);
    assert.deepEqual({ calls: seen.calls, consumed: seen.consumed, toggled: seen.toggled }, { calls, consumed, toggled }, label);
  }
  assert.deepEqual(pageErrors, []);
});

test('fields, the studio preview, dialogs and modifier keys', async (t) => {
  const { page, pageErrors } = await openPresenter(t);
  await arrangeRecorders(page);
  const rows = [
    // [label, arrangement, expected (calls, consumed, toggled, typed)]
    ['F in the team-name field types the letter', { screen: 'setup', key: 'f', focus: '#teamNameInput' },
      { calls: [], consumed: false, toggled: false, typed: 'f' }],
    ['P in the team-name field types the letter', { screen: 'setup', key: 'P', focus: '#teamNameInput' },
      { calls: [], consumed: false, toggled: false, typed: 'P' }],
    ['F in a score (number) field toggles the layout', { screen: 'scoreEntry', key: 'f', focus: '#testScoreField' },
      { calls: [], consumed: true, toggled: true, typed: '' }],
    ['P in a score field is left alone', { screen: 'scoreEntry', key: 'p', focus: '#testScoreField' },
      { calls: [], consumed: false, toggled: false, typed: '' }],
    ['F on a progression radio toggles the layout', { screen: 'setup', key: 'f', focus: 'input[name="progressionMode"][value="timer"]' },
      { calls: [], consumed: true, toggled: true, typed: 'timer' }],
    ['F on the theme select is left to the select', { screen: 'setup', key: 'f', focus: '#themeSelect' },
      { calls: [], consumed: false, toggled: false, typed: 'auto' }],
    ['Right during the studio preview moves nothing', { screen: 'question', key: 'ArrowRight', preview: true },
      { calls: [], consumed: false, toggled: false, typed: null }],
    ['P during the studio preview does nothing', { screen: 'question', key: 'p', preview: true },
      { calls: [], consumed: false, toggled: false, typed: null }],
    ['F during the studio preview still toggles', { screen: 'question', key: 'f', preview: true },
      { calls: [], consumed: true, toggled: true, typed: null }],
    ['Ctrl+Right is the web view\'s', { screen: 'question', key: 'Control+ArrowRight' },
      { calls: [], consumed: false, toggled: false, typed: null }],
    ['Alt+F is the web view\'s', { screen: 'question', key: 'Alt+f' },
      { calls: [], consumed: false, toggled: false, typed: null }],
  ];
  for (const [label, arrangement, expected] of rows) {
    assert.deepEqual(await press(page, arrangement), expected, label);
  }

  // While a dialog or the help is open the presenter's keys stay still.
  for (const open of ['confirm', 'help']) {
    await page.evaluate(() => AppRouter.navigate('question'));
    await page.evaluate((which) => {
      if (which === 'confirm') window.__answer = showNoggintrixConfirm({ message: 'Sure?' });
      else openHelpModal();
    }, open);
    // The help fades in; Escape closes it only once it is shown.
    await page.waitForFunction((which) => (which === 'help' ? isHelpModalOpen() : isNoggintrixDialogOpen()), open);
    await page.evaluate(() => { window.__calls = []; window.__fullscreenBefore = isCustomFullscreen; });
    for (const key of ['ArrowRight', 'p', 'f']) await page.keyboard.press(key);
    assert.deepEqual(await page.evaluate(() => [window.__calls, isCustomFullscreen === window.__fullscreenBefore]), [[], true], open);
    await page.keyboard.press('Escape');
    if (open === 'confirm') assert.equal(await page.evaluate(() => window.__answer), false);
    await page.waitForFunction(() => !isNoggintrixDialogOpen());
  }
  assert.deepEqual(pageErrors, []);
});
