'use strict';
// Font stacks trimmed to the installed families: how a stack is read and what of it stays.

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPageScripts, hostValue } = require('./load-page-scripts');

const { FontStacks } = loadPageScripts(['assets/js/shell/font-stacks.js']);

test('a stack is read entry by entry, quotes and functions kept whole', () => {
  const cases = [
    ['"Segoe UI", -apple-system, BlinkMacSystemFont, Roboto, "Helvetica Neue", Arial, sans-serif',
      ['"Segoe UI"', '-apple-system', 'BlinkMacSystemFont', 'Roboto', '"Helvetica Neue"', 'Arial', 'sans-serif']],
    [' Georgia ,serif ', ['Georgia', 'serif']],
    ['"A, B", \'C,D\', var(--x, Arial, serif), E', ['"A, B"', "'C,D'", 'var(--x, Arial, serif)', 'E']],
    ['var(--nx-system-fonts)', ['var(--nx-system-fonts)']],
    ['', []],
  ];
  for (const [stack, entries] of cases) assert.deepEqual(hostValue(FontStacks.familiesOf(stack)), entries, stack);
});

test('only the families the machine lacks leave a stack; generic names, keywords and functions stay', () => {
  const missing = new Set(['Segoe UI', '-apple-system', 'BlinkMacSystemFont', 'Roboto', 'Helvetica Neue', 'Arial', 'Georgia', 'Gone',
    'SFMono-Regular', 'Menlo', 'Consolas']);
  const cases = [
    ['"Segoe UI", -apple-system, BlinkMacSystemFont, Roboto, "Helvetica Neue", Arial, sans-serif', 'sans-serif'],
    ['Georgia, serif', 'serif'],
    ['"DejaVu Sans", Arial, sans-serif', '"DejaVu Sans", sans-serif'],
    ['Arial, "Liberation Sans", sans-serif', '"Liberation Sans", sans-serif'],
    ['"A, B", Gone, monospace', '"A, B", monospace'],
    ['system-ui, -apple-system, "Segoe UI", Roboto, sans-serif', 'system-ui, sans-serif'],
    ['ui-monospace, SFMono-Regular, Menlo, Consolas, monospace', 'ui-monospace, monospace'],
    ['var(--nx-system-fonts)', 'var(--nx-system-fonts)'],
    ['inherit', 'inherit'],
    // A stack that would be left empty stays as it was: the engine then falls back as before.
    ['Georgia, Gone', 'Georgia, Gone'],
    ['"DejaVu Sans", sans-serif', '"DejaVu Sans", sans-serif'],
    // A family the host was not asked about (past the limit of one call) stays.
    ['"Unasked Face", Arial, serif', '"Unasked Face", serif'],
  ];
  for (const [stack, trimmed] of cases) assert.equal(FontStacks.trimStack(stack, missing), trimmed, stack);
});

test('the main page lays Home out with the host\'s answer; no answer or a refusal leaves the stacks whole', async (t) => {
  const { startBrowser, openMainPage } = require('./main-page');
  const env = await startBrowser();
  t.after(() => env.close());
  const stacks = () => env.page.evaluate(() => {
    const root = getComputedStyle(document.documentElement);
    return ['--nx-interface-font', '--nx-system-fonts', '--nx-display-font'].map((name) => root.getPropertyValue(name).trim());
  });
  const whole = ['Arial, Helvetica, "Noggintrix Symbols", sans-serif',
    '"Segoe UI", -apple-system, BlinkMacSystemFont, Roboto, "Helvetica Neue", Arial, "Noggintrix Symbols", sans-serif',
    'Georgia, "Noggintrix Symbols", serif'];

  env.host.registerCommand('find_font_families', (args) => args.families.filter((name) => name === 'Arial'));
  await openMainPage(env.page);
  // The page's own face (its @font-face) is never asked about and stays where the sheet put it.
  assert.deepEqual(await stacks(), ['Arial, "Noggintrix Symbols", sans-serif', 'Arial, "Noggintrix Symbols", sans-serif',
    '"Noggintrix Symbols", serif']);
  const asked = env.host.callsOf('invoke').filter((call) => call.args[0] === 'find_font_families');
  assert.equal(asked.length, 1);
  const families = asked[0].args[1].families;
  assert.ok(families.includes('Segoe UI') && !families.includes('sans-serif') && !families.includes('Noggintrix Symbols'));

  for (const answer of [() => new Promise(() => {}), () => { throw 'The command could not be started.'; }]) {
    env.host.registerCommand('find_font_families', answer);
    await openMainPage(env.page);
    assert.deepEqual(await stacks(), whole);
    assert.ok(await bodyDrawn(env.page), 'the page is drawn without an answer too');
  }
  assert.deepEqual(env.pageErrors, []);
});

function bodyDrawn(page) {
  return page.evaluate(() => document.body.getClientRects().length > 0);
}

test('the body is not drawn before the host has answered: nothing is laid out with the whole stacks', async (t) => {
  const { startBrowser, openMainPage } = require('./main-page');
  const env = await startBrowser();
  t.after(() => env.close());
  let answer = null;
  env.host.registerCommand('find_font_families', (args) => new Promise((resolve) => {
    answer = () => resolve(args.families.filter((name) => name === 'Arial'));
  }));
  // The page's clock stands still, so the limit for an answer never passes here.
  const start = Date.UTC(2026, 0, 1);
  // A minute of margin: the installed clock runs until paused, slowly or not.
  await env.page.clock.install({ time: start - 60000 });
  await env.page.clock.pauseAt(start);
  await openMainPage(env.page, { waitForHome: false });
  for (let waited = 0; !answer && waited < 10000; waited += 20) await new Promise((r) => setTimeout(r, 20));
  assert.ok(answer, 'the page asks the host');
  // Every script has run by now; only the answer is missing.
  await env.page.waitForFunction(() => document.readyState === 'complete');
  assert.equal(await bodyDrawn(env.page), false);
  assert.equal(await env.page.evaluate(() => AppRouter.activeScreen === 'home'), false);

  answer();
  await env.page.waitForFunction(() => AppRouter.activeScreen === 'home');
  assert.ok(await bodyDrawn(env.page));
  // The page's own face is in as Home is drawn, although Home shows none of its characters: until
  // it is, the engine keeps a last-resort font for it at every weight drawn.
  assert.deepEqual(await env.page.evaluate(() => Array.from(document.fonts, (face) => `${face.family.replace(/"/g, '')} ${face.status}`)),
    ['Noggintrix Symbols loaded']);
  assert.equal(await env.page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--nx-display-font').trim()),
    '"Noggintrix Symbols", serif');
  assert.deepEqual(env.pageErrors, []);
});
