'use strict';
// The duplicate dialog's look in Chromium over the fake host: its box is dark whatever the page
// wears, so "Replace Existing" and "Keep Both" stay transparent with white text and a faint white
// border, hovered or not, under every presentation theme and in both appearance modes, while the
// page's other secondary buttons keep each theme's own look.

const test = require('node:test');
const assert = require('node:assert/strict');
const { startBrowser, openMainPage } = require('./main-page');

const MIGRATED = { 'ruzidiVozez.nativeMigrated': 'v1' };
const GHOST = { background: 'rgba(0, 0, 0, 0)', color: 'rgb(255, 255, 255)', border: 'rgba(255, 255, 255, 0.25)' };
const GHOST_HOVERED = { ...GHOST, background: 'rgba(255, 255, 255, 0.08)' };

function looks(page, ids) {
  return page.evaluate((list) => Object.fromEntries(list.map((id) => {
    const style = getComputedStyle(document.getElementById(id));
    return [id, { background: style.backgroundColor, color: style.color, border: style.borderTopColor }];
  })), ids);
}

test('Replace Existing and Keep Both: transparent, white text, faint white border over every theme and mode', async (t) => {
  const env = await startBrowser();
  t.after(() => env.close());
  const { page, host } = env;
  await openMainPage(page, { storage: MIGRATED });
  // Looks are read at rest: no transition may be caught half-way.
  await page.addStyleTag({ content: '*, *:hover { transition: none !important; }' });

  // A CSV file named like a stored pack opens the dialog.
  host.writeText('Night.csv', 'round,type,question,answer,media\n1,text,Q?,A,\n');
  await page.evaluate(async (file) => {
    await quizStorage.saveQuiz('night', { name: 'Night', questions: [] });
    await importAndSelectPack(file);
  }, host.abs('Night.csv'));
  await page.waitForFunction(() => !document.getElementById('duplicateModalOverlay').hidden);

  const themes = await page.evaluate(() => THEME_REGISTRY.map((theme) => theme.id));
  assert.equal(themes.length, 6);
  for (const mode of ['light', 'dark']) {
    await page.emulateMedia({ colorScheme: mode });
    await page.waitForFunction((m) => document.documentElement.getAttribute('data-appearance') === m, mode);
    for (const theme of themes) {
      await page.evaluate((id) => applyTheme(id), theme);
      await page.mouse.move(0, 0);
      assert.deepEqual(await looks(page, ['duplicateReplaceBtn', 'duplicateKeepBothBtn']),
        { duplicateReplaceBtn: GHOST, duplicateKeepBothBtn: GHOST }, `${theme}, ${mode}`);
      await page.hover('#duplicateKeepBothBtn');
      assert.deepEqual((await looks(page, ['duplicateKeepBothBtn'])).duplicateKeepBothBtn, GHOST_HOVERED, `${theme}, ${mode}, hovered`);
    }
  }

  // Another secondary button of a dialog keeps the theme's secondary look (Classic: pale cyan, dark text).
  await page.evaluate(() => applyTheme('noggintrix-classic'));
  assert.deepEqual((await looks(page, ['deleteCancelBtn'])).deleteCancelBtn,
    { background: 'rgb(230, 248, 251)', color: 'rgb(23, 35, 43)', border: 'rgba(23, 35, 43, 0.15)' });
  assert.deepEqual(env.pageErrors, []);
});
