'use strict';
// Theme resolution in a vm context: the precedence table with a stubbed `quizStorage.getQuiz`,
// stale answers dropped, the selects' contents. The document is a tiny stand-in holding only the
// two selects and the body attribute the resolution touches.

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPageScripts, hostValue, consoleLines } = require('./load-page-scripts');

class FakeElement {
  constructor(id) {
    this.id = id;
    this.value = '';
    this.children = [];
    this.attributes = {};
    this.textContent = '';
  }
  setAttribute(name, value) { this.attributes[name] = String(value); }
  getAttribute(name) { return this.attributes[name] ?? null; }
  appendChild(child) { this.children.push(child); return child; }
  replaceChildren(...nodes) { this.children = nodes; }
}

function fakeDocument({ withSelects = true } = {}) {
  const byId = {};
  if (withSelects) {
    byId.themeSelect = new FakeElement('themeSelect');
    byId.creatorThemeSelect = new FakeElement('creatorThemeSelect');
  }
  return {
    body: new FakeElement('body'),
    getElementById: (id) => byId[id] || null,
    createElement: () => new FakeElement(''),
    byId,
  };
}

/** A page with themes.js, a stubbed storage and router; `packs` maps id -> pack or Error. */
function loadThemes({ packs = {}, activePackId, screen = '', preview = false, withSelects = true } = {}) {
  const document = fakeDocument({ withSelects });
  const reads = [];
  const gates = new Map();
  const quizStorage = {
    async getQuiz(id) {
      reads.push(id);
      if (gates.has(id)) await gates.get(id);
      const pack = packs[id];
      if (pack instanceof Error) throw pack;
      return pack || null;
    },
  };
  const localStorage = activePackId === undefined ? {} : { 'ruzidiVozez.activePackId': activePackId };
  const ctx = loadPageScripts(['assets/js/shell/themes.js'], {
    localStorage,
    globals: { document, quizStorage, AppRouter: { activeScreen: screen }, isPreviewMode: preview },
  });
  ctx.initThemeSelectors();
  return { ctx, document, reads, gates, theme: () => document.body.getAttribute('data-theme') };
}

test('the selects hold "auto" (setup only) and the six themes in registry order', () => {
  const { document, ctx } = loadThemes();
  const options = (id) => document.byId[id].children.map((o) => [o.value, o.textContent]);
  const themes = [
    ['noggintrix-classic', '💎 Noggintrix Classic'],
    ['classroom', '🏫 Classroom (Whiteboard)'],
    ['kids-party', '🎈 Kids Party'],
    ['neon-stage', '⚡ Neon Stage'],
    ['disco', '🪩 Retro Disco'],
    ['corporate', '💼 Corporate'],
  ];
  assert.deepEqual(options('themeSelect'), [['auto', '🎨 Auto (Match Pack Theme)'], ...themes]);
  assert.deepEqual(options('creatorThemeSelect'), themes);
  assert.equal(document.byId.themeSelect.value, 'auto');
  assert.deepEqual(hostValue(ctx.THEME_REGISTRY.map((t) => t.id)), themes.map(([id]) => id));
  assert.equal(ctx.DEFAULT_THEME_ID, 'noggintrix-classic');
});

test('resolveTheme accepts only the exact registry ids', () => {
  const { ctx } = loadThemes();
  for (const id of ['noggintrix-classic', 'classroom', 'kids-party', 'neon-stage', 'disco', 'corporate']) {
    assert.equal(ctx.resolveTheme(id), id);
  }
  for (const id of ['Disco', 'auto', '', undefined, null, 'neon', ' disco', 'corporate ', '__proto__', 'toString']) {
    assert.equal(ctx.resolveTheme(id), 'noggintrix-classic', String(id));
  }
});

test('precedence: preview, management screens, manual choice, pack theme, default', async () => {
  const packs = { mine: { theme: 'disco' }, other: { theme: 'corporate' } };
  const cases = [
    // [label, options, setup select, editor select, expected theme, pack read?]
    ['preview wins over everything', { screen: 'question', preview: true }, 'neon-stage', 'kids-party', 'kids-party', false],
    ['preview with an empty editor select', { screen: 'question', preview: true }, 'auto', '', 'noggintrix-classic', false],
    ['preview with an unknown editor value', { screen: 'question', preview: true }, 'auto', 'Disco', 'noggintrix-classic', false],
    ['management screen ignores the manual choice', { screen: 'home' }, 'neon-stage', '', 'noggintrix-classic', false],
    ['management screen: library', { screen: 'library' }, 'auto', '', 'noggintrix-classic', false],
    ['editor is a management screen', { screen: 'creator' }, 'auto', 'disco', 'noggintrix-classic', false],
    ['manual choice on setup', { screen: 'setup' }, 'neon-stage', '', 'neon-stage', false],
    ['manual choice on the question screen', { screen: 'question' }, 'classroom', '', 'classroom', false],
    ['pack theme on setup', { screen: 'setup' }, 'auto', '', 'disco', true],
    ['pack theme before the first navigation', { screen: '' }, 'auto', '', 'disco', true],
    ['pack theme on final', { screen: 'final' }, 'auto', '', 'disco', true],
  ];
  for (const [label, options, setupValue, editorValue, expected, readsPack] of cases) {
    const page = loadThemes({ packs, activePackId: 'mine', ...options });
    page.document.byId.themeSelect.value = setupValue;
    page.document.byId.creatorThemeSelect.value = editorValue;
    await page.ctx.updateTheme();
    assert.equal(page.theme(), expected, label);
    assert.deepEqual(page.reads, readsPack ? ['mine'] : [], `${label}: pack reads`);
  }
});

test('pack themes that give the default, and the active pack id', async () => {
  const packs = {
    default: { theme: 'neon-stage' },
    auto: { theme: 'auto' },
    empty: { theme: '' },
    none: {},
    unknown: { theme: 'space-opera' },
    cased: { theme: 'Disco' },
    numeric: { theme: 7 },
    broken: new Error('disk on fire'),
  };
  const cases = [
    [undefined, 'neon-stage', 'default'],
    ['', 'neon-stage', 'default'],
    ['auto', 'noggintrix-classic', 'auto'],
    ['empty', 'noggintrix-classic', 'empty'],
    ['none', 'noggintrix-classic', 'none'],
    ['unknown', 'noggintrix-classic', 'unknown'],
    ['cased', 'noggintrix-classic', 'cased'],
    ['numeric', 'noggintrix-classic', 'numeric'],
    ['gone', 'noggintrix-classic', 'gone'],
    ['broken', 'noggintrix-classic', 'broken'],
  ];
  for (const [activePackId, expected, read] of cases) {
    const page = loadThemes({ packs, activePackId, screen: 'setup' });
    await page.ctx.updateTheme();
    assert.equal(page.theme(), expected, String(activePackId));
    assert.deepEqual(page.reads, [read]);
    if (activePackId === 'broken') {
      assert.deepEqual(consoleLines(page.ctx, 'error'), ['Storage failure during theme resolution: disk on fire']);
    }
  }
});

test('a stale answer is dropped: request A resolving after B leaves B\'s theme', async () => {
  const page = loadThemes({ packs: { a: { theme: 'disco' }, b: { theme: 'kids-party' } }, activePackId: 'a', screen: 'setup' });
  let releaseA;
  page.gates.set('a', new Promise((resolve) => { releaseA = resolve; }));
  const first = page.ctx.updateTheme();
  page.ctx.localStorage.setItem('ruzidiVozez.activePackId', 'b');
  await page.ctx.updateTheme();
  assert.equal(page.theme(), 'kids-party');
  releaseA();
  await first;
  assert.equal(page.theme(), 'kids-party');
});

test('a stale pack answer never overrides a later management screen or manual choice', async () => {
  const page = loadThemes({ packs: { a: { theme: 'disco' } }, activePackId: 'a', screen: 'setup' });
  let release;
  page.gates.set('a', new Promise((resolve) => { release = resolve; }));
  const pending = page.ctx.updateTheme();
  page.ctx.AppRouter.activeScreen = 'home';
  await page.ctx.updateTheme();
  release();
  await pending;
  assert.equal(page.theme(), 'noggintrix-classic');

  // A manual choice made while the read ran, with no newer resolution started: dropped too.
  const manual = loadThemes({ packs: { a: { theme: 'disco' } }, activePackId: 'a', screen: 'setup' });
  let releaseManual;
  manual.gates.set('a', new Promise((resolve) => { releaseManual = resolve; }));
  manual.ctx.applyTheme('corporate');
  const read = manual.ctx.updateTheme();
  manual.document.byId.themeSelect.value = 'classroom';
  releaseManual();
  await read;
  assert.equal(manual.theme(), 'corporate');
});

test('without the selects on the page the pack theme applies; applyTheme writes only registry ids', async () => {
  const page = loadThemes({ packs: { default: { theme: 'corporate' } }, withSelects: false, screen: 'setup' });
  await page.ctx.updateTheme();
  assert.equal(page.theme(), 'corporate');
  page.ctx.applyTheme('"><script>');
  assert.equal(page.theme(), 'noggintrix-classic');
});
