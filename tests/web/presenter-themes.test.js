'use strict';
// The presenter style sheets in Chromium, in each of the six themes: every custom property they
// read without a fallback is defined (an undefined one silently drops the whole declaration), and
// the texts the room must read (question, choices, answers, team names and totals) stand out from
// the ground they are drawn on.

const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');
const assert = require('node:assert/strict');
const { FakeHost } = require('./fake-host');
const { launchChromium, openWithScripts } = require('./chromium');
const { WEB_ROOT } = require('./load-page-scripts');

const THEMES = ['noggintrix-classic', 'classroom', 'kids-party', 'neon-stage', 'disco', 'corporate'];
// The style sheets the main page links, in its order; the presenter's are those named so.
const SHEETS = [...fs.readFileSync(path.join(WEB_ROOT, 'noggintrix-trivia.html'), 'utf8')
  .matchAll(/<link rel="stylesheet" href="([^"]+)">/g)].map((m) => m[1]);
const PRESENTER_SHEETS = SHEETS.filter((sheet) => path.basename(sheet).startsWith('presenter'));

// The screens' elements as the presenter draws them (a revealed and a hidden answer, a choice,
// a score row, a podium slot and a grid row), inside their screens' cards.
const FIXTURE = `
  <section class="screen" id="questionScreen"><div class="question-card">
    <h1 class="question-text" id="questionText">Which planet has the shortest day?</h1>
    <div class="mc-grid">${['A', 'B', 'C', 'D'].map((c) => `<div class="mc-tile" data-choice="${c}">
      <span class="mc-letter">${c}</span><span class="mc-text" id="choice${c}">Jupiter</span></div>`).join('')}</div>
  </div></section>
  <section class="screen" id="answersScreen"><div class="answers-card"><div class="answers-list" id="answersList">
    <div class="answer-row just-revealed"><span class="answer-number">01</span><div class="answer-body">
      <p class="answer-question" id="answerQuestion">Which planet has the shortest day?</p>
      <p class="answer-value-line"><span class="answer-value" id="answerValue">B — Jupiter</span></p></div></div>
    <div class="answer-row"><span class="answer-number">02</span><div class="answer-body">
      <p class="answer-question">What is the chemical symbol for gold?</p>
      <p class="answer-value-line"><span class="answer-value is-hidden" id="hiddenValue">Au</span>
      <span class="answer-reveal-hint">Reveal</span></p></div></div>
  </div></div></section>
  <section class="screen" id="scoreEntryScreen"><div class="score-entry-card"><div class="score-entry-list">
    <div class="score-row"><span class="score-team-name" id="scoreTeam">Quiz Whizzes</span>
      <input class="score-input" id="scoreInput" type="number" value="4"><span class="score-max">/ 5</span></div>
  </div></div></section>
  <section class="screen" id="finalScreen"><div class="final-panel">
    <p class="tiebreak-banner" id="tiebreakBanner">🤝 Tiebreaker needed!</p>
    <div class="podium"><div class="podium-slot" id="podiumSecond"><div class="podium-name" id="secondName">Pub Legends</div>
      <div class="podium-total" id="secondTotal">12</div></div>
      <div class="podium-slot podium-first" id="podiumFirst"><div class="podium-name" id="firstName">Quiz Whizzes</div></div>
      <div class="podium-slot is-placeholder" id="podiumThird"></div></div>
    <div class="leaderboard-grid"><div class="leaderboard-row"><span class="leaderboard-rank">#4</span>
      <span class="leaderboard-name" id="gridName">Trivia Newtons</span><div class="leaderboard-total" id="gridTotal">9</div></div></div>
  </div></section>`;

// [element id, what it is]: text that must read at 4.5:1 on its ground in every theme.
const READABLE = [
  ['questionText', 'question text'],
  ['choiceA', 'choice A text'], ['choiceB', 'choice B text'], ['choiceC', 'choice C text'], ['choiceD', 'choice D text'],
  ['answerQuestion', 'question on the answers list'],
  ['answerValue', 'revealed answer'],
  ['scoreTeam', 'team name on its score row'],
  ['scoreInput', 'score field'],
  ['secondName', 'podium name'], ['secondTotal', 'podium total'],
  ['firstName', 'first place name'],
  ['tiebreakBanner', 'tiebreak banner'],
  ['gridName', 'grid name'], ['gridTotal', 'grid total'],
];

/** Custom properties read without a fallback by the presenter sheets, less those they set themselves on the element. */
function tokensRead() {
  const read = new Set();
  const local = new Set();
  for (const sheet of PRESENTER_SHEETS) {
    const css = fs.readFileSync(path.join(WEB_ROOT, sheet), 'utf8').replace(/\/\*[\s\S]*?\*\//g, '');
    for (const [, name] of css.matchAll(/var\((--[\w-]+)\s*\)/g)) read.add(name);
    for (const [, name] of css.matchAll(/(--[\w-]+)\s*:/g)) local.add(name);
  }
  return [...read].filter((name) => !local.has(name)).sort();
}

async function openSheets(t) {
  const host = new FakeHost();
  t.after(() => host.cleanup());
  const chrome = await launchChromium(host);
  t.after(() => chrome.close());
  await openWithScripts(chrome.page, []);
  await chrome.page.setViewportSize({ width: 1280, height: 800 });
  for (const sheet of SHEETS) await chrome.page.addStyleTag({ url: `/${sheet}` });
  await chrome.page.addStyleTag({ content: '*, *::before, *::after { transition: none !important; animation: none !important; }' });
  await chrome.page.evaluate((html) => { document.body.innerHTML = html; }, FIXTURE);
  return chrome.page;
}

test('every custom property the presenter sheets read is defined in every theme', async (t) => {
  assert.ok(PRESENTER_SHEETS.includes('assets/css/presenter-themes.css'), 'the page links the theme looks');
  const tokens = tokensRead();
  assert.ok(tokens.includes('--ink') && tokens.includes('--nx-corner-radius'), 'the sheets were read');
  const page = await openSheets(t);
  for (const theme of THEMES) {
    const missing = await page.evaluate(([id, list]) => {
      document.body.setAttribute('data-theme', id);
      const probe = document.getElementById('answerValue');
      const style = getComputedStyle(probe);
      return list.filter((name) => style.getPropertyValue(name).trim() === '');
    }, [theme, tokens]);
    assert.deepEqual(missing, [], `${theme} leaves undefined`);
  }
});

test('the texts the room reads stand out from their ground in every theme', async (t) => {
  const page = await openSheets(t);
  const failures = [];
  for (const theme of THEMES) {
    const rows = await page.evaluate(([id, items]) => {
      document.body.setAttribute('data-theme', id);
      const parse = (text) => {
        const m = text.match(/rgba?\(([^)]+)\)/);
        if (!m) return null;
        const [r, g, b, a = 1] = m[1].split(/[\s,/]+/).filter(Boolean).map(Number);
        return { r, g, b, a };
      };
      const over = (top, base) => ({
        r: top.r * top.a + base.r * (1 - top.a),
        g: top.g * top.a + base.g * (1 - top.a),
        b: top.b * top.a + base.b * (1 - top.a),
        a: 1,
      });
      // The ground: the element's and its ancestors' background colours over the page colour.
      const ground = (node) => {
        const layers = [];
        for (let n = node; n && n !== document.documentElement; n = n.parentElement) {
          const colour = parse(getComputedStyle(n).backgroundColor);
          if (colour && colour.a > 0) layers.push(colour);
          if (colour && colour.a >= 1) break;
        }
        let base = parse(getComputedStyle(document.documentElement).backgroundColor) || { r: 255, g: 255, b: 255, a: 1 };
        for (const layer of layers.reverse()) base = over(layer, base);
        return base;
      };
      const luminance = ({ r, g, b }) => {
        const lin = (v) => { const c = v / 255; return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4; };
        return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
      };
      return items.map(([elementId, what]) => {
        const node = document.getElementById(elementId);
        const back = ground(node);
        const fore = over(parse(getComputedStyle(node).color), back);
        const [hi, lo] = [luminance(fore), luminance(back)].sort((x, y) => y - x);
        return { what, ratio: (hi + 0.05) / (lo + 0.05), colour: getComputedStyle(node).color };
      });
    }, [theme, READABLE]);
    for (const { what, ratio, colour } of rows) {
      if (ratio < 4.5) failures.push(`${theme}: ${what} (${colour}) at ${ratio.toFixed(2)}:1`);
    }
  }
  assert.deepEqual(failures, []);
});

test('no theme changes how a hidden answer is hidden or makes a revealed one hard to see', async (t) => {
  const page = await openSheets(t);
  const look = (theme) => page.evaluate((id) => {
    if (id) document.body.setAttribute('data-theme', id);
    else document.body.removeAttribute('data-theme');
    const pick = (node) => {
      const style = getComputedStyle(node);
      return { filter: style.filter, opacity: style.opacity, textShadow: style.textShadow, transparent: style.color === 'rgba(0, 0, 0, 0)' };
    };
    return { hidden: pick(document.getElementById('hiddenValue')), shown: pick(document.getElementById('answerValue')) };
  }, theme);
  const common = await look(null);
  assert.equal(common.shown.filter, 'none');
  assert.equal(common.shown.transparent, false);
  for (const theme of THEMES) {
    const themed = await look(theme);
    assert.deepEqual(themed.hidden, common.hidden, `${theme}: the hidden answer`);
    assert.equal(themed.shown.filter, 'none', theme);
    assert.equal(themed.shown.opacity, '1', theme);
    assert.equal(themed.shown.transparent, false, theme);
  }
});
