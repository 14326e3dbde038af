'use strict';
// The theme style sheet in Chromium: for every theme, the palette tokens as an element inside the
// body resolves them (so a theme that sets only semantic tokens must still move --ink and the
// rest), the root defaults without a theme, and the base buttons reading the palette.

const test = require('node:test');
const assert = require('node:assert/strict');
const { FakeHost } = require('./fake-host');
const { launchChromium, openWithScripts } = require('./chromium');

const PALETTE = ['--paper', '--card', '--ink', '--muted', '--orange', '--teal', '--yellow', '--line',
  '--choice-a', '--choice-b', '--choice-c', '--choice-d',
  '--choice-a-text', '--choice-b-text', '--choice-c-text', '--choice-d-text'];

const WHITE = '#ffffff';
const THEMES = {
  'noggintrix-classic': ['#F6F1E7', '#FFFFFF', '#17232B', '#68767C', '#E85D33', '#00B4D8', '#FFB703', 'rgba(23, 35, 43, 0.15)',
    '#E85D33', '#00B4D8', '#FFB703', '#17232B', WHITE, WHITE, WHITE, WHITE],
  classroom: ['#ffffff', '#f8fafc', '#1e293b', '#64748b', '#0284c7', '#0284c7', '#f59e0b', '#cbd5e1',
    '#f59e0b', '#0284c7', '#dc2626', '#1e293b', WHITE, WHITE, WHITE, WHITE],
  'kids-party': ['#fffbeb', '#ffffff', '#334155', '#64748b', '#f43f5e', '#0ea5e9', '#facc15', '#e2e8f0',
    '#f43f5e', '#0ea5e9', '#facc15', '#22c55e', WHITE, WHITE, '#334155', WHITE],
  'neon-stage': ['#020617', '#0f172a', '#ffffff', '#94a3b8', '#ffaa00', '#facc15', '#facc15', '#1e293b',
    '#00f0ff', '#ff00ff', '#facc15', '#39ff14', '#0f172a', WHITE, '#0f172a', '#0f172a'],
  disco: ['#0f172a', 'rgba(30, 27, 75, 0.95)', '#f8fafc', '#a5b4fc', '#ec4899', '#06b6d4', '#eab308', 'rgba(139, 92, 246, 0.4)',
    '#06b6d4', '#ec4899', '#eab308', '#f97316', WHITE, WHITE, WHITE, WHITE],
  corporate: ['#f8fafc', '#ffffff', '#0f172a', '#64748b', '#2563eb', '#0d9488', '#f59e0b', '#cbd5e1',
    '#2563eb', '#0d9488', '#f59e0b', '#64748b', WHITE, WHITE, '#0f172a', WHITE],
};

// Further values of single themes: [theme, token, colour].
const EXTRAS = [
  ['noggintrix-classic', '--orange-dark', '#d04d26'],
  ['noggintrix-classic', '--btn-secondary-bg', '#E6F8FB'],
  ['noggintrix-classic', '--btn-secondary-hover', '#ffffff'],
  ['noggintrix-classic', '--nav-bg', '#ffffff'],
  ['classroom', '--nx-state-correct', '#16a34a'],
  ['kids-party', '--nx-state-correct', '#22c55e'],
  ['corporate', '--nx-state-correct', '#10b981'],
];

async function openThemePage(t) {
  const host = new FakeHost();
  t.after(() => host.cleanup());
  const chrome = await launchChromium(host);
  t.after(() => chrome.close());
  await openWithScripts(chrome.page, []);
  await chrome.page.addStyleTag({ url: '/assets/css/themes.css' });
  // The body eases colour changes over 0.3 s; read the end state at once.
  await chrome.page.addStyleTag({ content: '* { transition: none !important; }' });
  await chrome.page.evaluate(() => {
    document.body.innerHTML = '<div id="probe"></div><button class="button primary" id="primary">Go</button>'
      + '<button class="button secondary" id="secondary">Back</button>';
  });
  return chrome.page;
}

/** Each token as a colour seen by an element inside the body, and the expected texts normalised the same way. */
function readColours(page, theme, pairs) {
  return page.evaluate(([themeId, list]) => {
    if (themeId) document.body.setAttribute('data-theme', themeId);
    else document.body.removeAttribute('data-theme');
    const probe = document.getElementById('probe');
    const colour = (value) => {
      probe.style.color = '';
      probe.style.color = value;
      return getComputedStyle(probe).color;
    };
    return list.map(([token, expected]) => [token, colour(`var(${token})`), colour(expected)]);
  }, [theme, pairs]);
}

test('every theme sets its palette as seen inside the body', async (t) => {
  const page = await openThemePage(t);
  for (const [theme, values] of Object.entries(THEMES)) {
    const rows = await readColours(page, theme, PALETTE.map((token, i) => [token, values[i]]));
    for (const [token, actual, expected] of rows) assert.equal(actual, expected, `${theme} ${token}`);
  }
  for (const [theme, token, value] of EXTRAS) {
    const [[, actual, expected]] = await readColours(page, theme, [[token, value]]);
    assert.equal(actual, expected, `${theme} ${token}`);
  }
});

test('without a theme the root palette follows the semantic tokens; a body that sets only semantic tokens moves the palette', async (t) => {
  const page = await openThemePage(t);
  const rootRows = await readColours(page, null, [['--ink', '#17232b'], ['--orange', '#e85d33'], ['--card', '#fffdf8'],
    ['--choice-c-text', '#17232b'], ['--choice-d', '#3b82f6'], ['--line', 'rgba(23, 35, 43, .14)']]);
  for (const [token, actual, expected] of rootRows) assert.equal(actual, expected, `root ${token}`);

  await page.evaluate(() => document.body.style.setProperty('--nx-text-primary', '#123456'));
  const [[, ink, expected]] = await readColours(page, null, [['--ink', '#123456']]);
  assert.equal(ink, expected);
});

test('base buttons and the body read the palette of the applied theme', async (t) => {
  const page = await openThemePage(t);
  const look = (theme) => page.evaluate((id) => {
    document.body.style.removeProperty('--nx-text-primary');
    document.body.setAttribute('data-theme', id);
    const primary = getComputedStyle(document.getElementById('primary'));
    const secondary = getComputedStyle(document.getElementById('secondary'));
    return {
      body: getComputedStyle(document.body).color,
      primaryBg: primary.backgroundColor,
      primaryText: primary.color,
      radius: primary.borderTopLeftRadius,
      secondaryText: secondary.color,
      minHeight: primary.minHeight,
    };
  }, theme);
  const classic = await look('noggintrix-classic');
  assert.equal(classic.body, 'rgb(23, 35, 43)');
  assert.equal(classic.primaryBg, 'rgb(232, 93, 51)');
  assert.equal(classic.primaryText, 'rgb(255, 255, 255)');
  assert.equal(classic.secondaryText, 'rgb(23, 35, 43)');
  const corporate = await look('corporate');
  assert.equal(corporate.body, 'rgb(15, 23, 42)');
  assert.equal(corporate.primaryBg, 'rgb(37, 99, 235)');
  assert.equal(corporate.radius, '8px');
  const neon = await look('neon-stage');
  assert.equal(neon.body, 'rgb(255, 255, 255)');
  assert.equal(neon.secondaryText, 'rgb(255, 255, 255)');
});
