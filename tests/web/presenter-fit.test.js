'use strict';
// The presenter's screens on real window sizes (a 720-line projector, a desktop, a 4K screen), in
// the normal and the full-screen layout and in the themes, with the longest texts a pack or a
// host may bring (presenter-fit-fixture.js): the question screen shows the whole question with
// its badge and its choices, picture or clip between the top bar and the footer, stepping the
// text down no further than its floor; the final screen keeps its buttons in the window and every
// team name whole; the setup chips, the top bar and the answers keep long texts whole.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { openPresenter, openPack, question } = require('./presenter-page');
const { pngBytes, wavBytes, storeMediaFile } = require('./media-fixture');
const { LONG_QUESTION, longOption, LONG_TEAM_NAMES, LONG_PACK_NAME } = require('./presenter-fit-fixture');

// The themes whose looks change the question screen's sizes (thicker borders and a boxed icon, a
// badge on the card's edge) and the default; the other two draw at the default's sizes.
const THEMES = ['noggintrix-classic', 'classroom', 'neon-stage', 'corporate'];
const SIZES = [[1280, 720], [1920, 1080], [3840, 2160]];
const LAYOUTS = [['normal', false], ['full screen', true]];
// The floor of the step-down, as a share of the theme's size.
const FLOOR = 0.6;

const LONG_OPTIONS = { A: longOption('A'), B: longOption('B'), C: longOption('C'), D: longOption('D') };
// Round 1: the crowded questions and a short one; their answers are the longest an answer can be.
const QUESTIONS = [
  ['choices', question(1, LONG_QUESTION, { type: 'mc', category: 'Ancient History', answer: 'B', options: LONG_OPTIONS })],
  ['picture', question(1, LONG_QUESTION, { type: 'image', category: 'World Geography', media: 'media/picture.png', answer: longOption('C') })],
  ['clip', question(1, LONG_QUESTION, { type: 'music', category: 'Music', media: 'media/clip.wav', answer: longOption('D') })],
  ['short', question(1, 'Which planet has the shortest day?', {
    type: 'mc', category: 'Space', answer: 'B', options: { A: 'Mercury', B: 'Jupiter', C: 'Saturn', D: 'Neptune' },
  })],
];
const PACK = { name: LONG_PACK_NAME, theme: 'noggintrix-classic', questions: QUESTIONS.map(([, q]) => q) };

// One page for every test (a browser takes long to start on a busy machine); each test sets
// the window, the theme and the layout it needs.
let page = null;
const cleanups = [];

before(async () => {
  const env = await openPresenter({ after: (fn) => cleanups.push(fn) }, { packs: { fit: PACK } });
  storeMediaFile(env.host, 'fit', 'media/picture.png', pngBytes(800, 600));
  storeMediaFile(env.host, 'fit', 'media/clip.wav', wavBytes(1));
  await openPack(env.page, 'fit');
  page = env.page;
  // The in-page helpers below, for one round trip per question.
  await page.evaluate(`window.drawQuestion = ${drawQuestion}; window.inspectQuestionScreen = ${inspectQuestionScreen};`);
});

after(async () => {
  for (const fn of cleanups.reverse()) await fn();
});

/** Sets the theme as the host does on the setup screen, and the layout. */
function dress(theme, fullScreen) {
  return page.evaluate(async ([id, full]) => {
    el.themeSelect.value = id;
    el.themeSelect.dispatchEvent(new Event('change', { bubbles: true }));
    if (isCustomFullscreen !== full) toggleFullscreen();
    await updateTheme();
  }, [theme, fullScreen]);
}

/**
 * Runs in the page: draws question `index` of round 1 and answers once its picture, if any, has
 * loaded (the fit's own wait for the picture comes first).
 */
async function drawQuestion(index) {
  currentRound = 0;
  currentIndex = index;
  renderQuestionContent();
  await Promise.all([...el.questionImageArea.querySelectorAll('img')].map((img) => (img.complete ? null
    : new Promise((resolve) => img.addEventListener('load', resolve, { once: true })))));
}

function showQuestion(index) {
  return page.evaluate(drawQuestion, index);
}

/**
 * Runs in the page: what is wrong with the question screen as shown (empty when nothing), and
 * the sizes its texts are drawn at. Every part shown must lie inside the window, below the top
 * bar when it shows and above the footer, and overlap no other part; the question area must
 * hold its whole text without scrolling.
 */
function inspectQuestionScreen() {
  const problems = [];
  const box = (node) => (node && !node.closest('[hidden]') && node.getClientRects().length ? node.getBoundingClientRect() : null);
  const parts = [
    ['header', el.questionHeader], ['badge', el.questionCategory], ['text', el.questionText],
    ...[...el.mcGrid.querySelectorAll('.mc-tile')].map((tile) => [`tile ${tile.dataset.choice}`, tile]),
    ['picture', el.questionImageArea.querySelector('img, .image-unavailable')], ['audio', el.audioBlock],
  ].map(([name, node]) => [name, box(node)]).filter(([, rect]) => rect);
  const footer = box(el.navigation);
  const topbar = box(el.topbar);
  const top = topbar ? topbar.bottom : 0;
  const bottom = footer ? footer.top : innerHeight;
  const slack = 0.5;
  if (!footer || footer.bottom > innerHeight + slack || footer.top < 0) problems.push('the footer is not in the window');
  for (const [name, r] of parts) {
    if (r.top < top - slack || r.bottom > bottom + slack || r.left < -slack || r.right > innerWidth + slack) {
      problems.push(`${name} (${Math.round(r.top)}..${Math.round(r.bottom)}) is not between the top bar and the footer (${Math.round(top)}..${Math.round(bottom)})`);
    }
  }
  for (let i = 0; i < parts.length; i++) {
    for (let j = i + 1; j < parts.length; j++) {
      const [a, ra] = parts[i];
      const [b, rb] = parts[j];
      const overlap = Math.min(ra.right, rb.right) - Math.max(ra.left, rb.left) > slack
        && Math.min(ra.bottom, rb.bottom) - Math.max(ra.top, rb.top) > slack;
      if (overlap) problems.push(`${a} overlaps ${b}`);
    }
  }
  const area = el.questionCard.querySelector('.question-body');
  if (area.scrollHeight > area.clientHeight + 1) problems.push('the question area hides part of its content');
  if (el.questionScreen.hasAttribute('data-question-scroll')) problems.push('the question area scrolls');
  const text = box(el.questionText);
  if (text.bottom > area.getBoundingClientRect().bottom + 1) problems.push('the question text runs out of its area');
  const tile = el.mcGrid.querySelector('.mc-tile');
  return {
    problems,
    names: parts.map(([name]) => name),
    textSize: parseFloat(getComputedStyle(el.questionText).fontSize),
    tileSize: tile ? parseFloat(getComputedStyle(tile).fontSize) : null,
  };
}

/** The theme's own sizes of the question text and of a choice, for a window `width` wide. */
function themeSizes(width) {
  const rem = 16;
  return { text: Math.min(Math.max(1.6 * rem, 0.036 * width), 2.8 * rem), tile: 1.25 * rem };
}

const EXPECTED_PARTS = {
  choices: ['header', 'badge', 'text', 'tile A', 'tile B', 'tile C', 'tile D'],
  picture: ['header', 'badge', 'text', 'picture'],
  clip: ['header', 'badge', 'text', 'audio'],
  short: ['header', 'badge', 'text', 'tile A', 'tile B', 'tile C', 'tile D'],
};

test('the longest question with its badge and its choices, picture or clip fits between the top bar and the footer: every size, layout and theme', async () => {
  const failures = [];
  for (const [width, height] of SIZES) {
    await page.setViewportSize({ width, height });
    const theme = themeSizes(width);
    for (const [layout, fullScreen] of LAYOUTS) {
      for (const themeId of THEMES) {
        await dress(themeId, fullScreen);
        for (const [index, [kind]] of QUESTIONS.entries()) {
          const seen = await page.evaluate(async (i) => {
            await window.drawQuestion(i);
            return window.inspectQuestionScreen();
          }, index);
          const where = `${width}x${height} ${layout} ${themeId} ${kind}`;
          for (const problem of seen.problems) failures.push(`${where}: ${problem}`);
          if (seen.names.join() !== EXPECTED_PARTS[kind].join()) failures.push(`${where}: shows ${seen.names.join(', ')}`);
          if (kind === 'short') {
            if (seen.textSize !== theme.text || seen.tileSize !== theme.tile) {
              failures.push(`${where}: a short question is drawn at ${seen.textSize}/${seen.tileSize} px, not the theme's ${theme.text}/${theme.tile}`);
            }
          } else if (seen.textSize < FLOOR * theme.text - 0.01 || (seen.tileSize !== null && seen.tileSize < FLOOR * theme.tile - 0.01)) {
            failures.push(`${where}: drawn at ${seen.textSize}/${seen.tileSize} px, under the floor`);
          }
        }
      }
    }
  }
  assert.deepEqual(failures, []);
});

test('the question fits again when its room changes: a smaller window, the full-screen layout, a larger window', async () => {
  await page.setViewportSize({ width: 1920, height: 1080 });
  await dress('noggintrix-classic', false);
  await showQuestion(0);
  const textSize = () => page.evaluate(() => parseFloat(getComputedStyle(el.questionText).fontSize));
  const roomy = await textSize();

  // The window shrinks under the question: the observer steps it further down.
  await page.setViewportSize({ width: 1280, height: 720 });
  await page.waitForFunction((before) => parseFloat(getComputedStyle(el.questionText).fontSize) < before, roomy);
  const small = await textSize();
  assert.deepEqual((await page.evaluate(inspectQuestionScreen)).problems, []);

  // The full-screen layout gives back the top bar's height: the text grows into it.
  await page.keyboard.press('f');
  await page.waitForFunction((before) => parseFloat(getComputedStyle(el.questionText).fontSize) > before, small);
  assert.deepEqual((await page.evaluate(inspectQuestionScreen)).problems, []);
  await page.keyboard.press('f');
  await page.waitForFunction((before) => parseFloat(getComputedStyle(el.questionText).fontSize) === before, small);

  // Back to the large window: the size it had there.
  await page.setViewportSize({ width: 1920, height: 1080 });
  await page.waitForFunction((before) => parseFloat(getComputedStyle(el.questionText).fontSize) === before, roomy);

  // The next question starts again from the theme's size.
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.evaluate(() => el.questionText.textContent), 'Which planet has the shortest day?');
  assert.equal(await textSize(), themeSizes(1920).text);
});

test('only a question that overflows at the floor scrolls, in its own area', async () => {
  await page.setViewportSize({ width: 1280, height: 480 });
  await dress('corporate', false);
  await showQuestion(0);
  const seen = await page.evaluate(() => {
    const area = el.questionCard.querySelector('.question-body');
    return {
      textSize: parseFloat(getComputedStyle(el.questionText).fontSize),
      scrolls: el.questionScreen.hasAttribute('data-question-scroll'),
      overflowY: getComputedStyle(area).overflowY,
      hidden: area.scrollHeight > area.clientHeight,
      pageScrolls: document.querySelector('.main-content').scrollHeight > document.querySelector('.main-content').clientHeight + 1,
    };
  });
  assert.deepEqual(seen, { textSize: FLOOR * themeSizes(1280).text, scrolls: true, overflowY: 'auto', hidden: true, pageScrolls: false });

});

/**
 * Runs in the page: what is wrong with the final screen as shown. Every name must show whole
 * (wrapped, not cut; in a shared slot's window, one whole name at a time), the buttons must stand
 * inside the window, and the page must not scroll: the grid scrolls inside its card.
 */
function inspectFinalScreen() {
  const problems = [];
  const whole = (node) => node.scrollWidth <= node.clientWidth + 1 && node.scrollHeight <= node.clientHeight + 1;
  for (const slot of [el.podiumSecond, el.podiumFirst, el.podiumThird]) {
    const window_ = slot.querySelector('.podium-names');
    for (const name of slot.querySelectorAll('.podium-name')) {
      if (!whole(name)) problems.push(`podium name "${name.textContent}" is cut`);
      if (window_ && name.offsetHeight > window_.clientHeight + 1) {
        problems.push(`podium name "${name.textContent}" is taller than its slot's window`);
      }
    }
  }
  for (const name of el.leaderboardGrid.querySelectorAll('.leaderboard-name')) {
    if (!whole(name)) problems.push(`grid name "${name.textContent}" is cut`);
  }
  for (const button of el.leaderboardPanel.querySelectorAll('.slide-buttons .button')) {
    const r = button.getBoundingClientRect();
    if (r.top < 0 || r.bottom > innerHeight || r.left < 0 || r.right > innerWidth) problems.push(`"${button.textContent}" is outside the window`);
  }
  const content = document.querySelector('.main-content');
  if (content.scrollHeight > content.clientHeight + 1) problems.push('the page scrolls');
  return problems;
}

test('the final screen with twelve teams of 30-character names and the tiebreak banner: names whole, buttons in the window', async () => {
  // Distinct places on the podium, and a shared first and second place with the longest names.
  const standings = {
    distinct: LONG_TEAM_NAMES.map((name, i) => [name, [12 - i, 5]]),
    shared: LONG_TEAM_NAMES.map((name, i) => [name, [i < 2 ? 12 : 11 - Math.min(i, 4), 5]]),
  };
  const failures = [];
  for (const [width, height] of SIZES.slice(0, 2)) {
    await page.setViewportSize({ width, height });
    for (const [layout, fullScreen] of LAYOUTS) {
      for (const themeId of ['noggintrix-classic', 'classroom', 'corporate']) {
        await dress(themeId, fullScreen);
        for (const [kind, scores] of Object.entries(standings)) {
          await page.evaluate(async ([names, table]) => {
            teams = names;
            roundScores = new Map(table);
            AppRouter.navigate('final');
            Fireworks.stop();
            el.tiebreakBanner.hidden = false;
            await updateTheme();
          }, [LONG_TEAM_NAMES, scores]);
          const problems = await page.evaluate(inspectFinalScreen);
          for (const problem of problems) failures.push(`${width}x${height} ${layout} ${themeId} ${kind}: ${problem}`);
        }
      }
    }
  }
  assert.deepEqual(failures, []);
  // The shared window holds the two tied names, twice over for its loop.
  assert.equal(await page.evaluate(() => el.podiumFirst.querySelectorAll('.podium-names .podium-name').length), 4);
});

test('setup chips, the top bar and the answers keep long names and texts whole', async () => {
  const failures = [];
  for (const [width, height] of SIZES.slice(0, 2)) {
    await page.setViewportSize({ width, height });
    for (const themeId of ['noggintrix-classic', 'neon-stage']) {
      await dress(themeId, false);
      const problems = await page.evaluate(async (names) => {
        const found = [];
        const whole = (node) => node.scrollWidth <= node.clientWidth + 1 && node.scrollHeight <= node.clientHeight + 1;
        const topBar = (screen) => {
          const buttons = [...document.querySelectorAll('#topbarActions .button')].map((b) => b.getBoundingClientRect());
          if (new Set(buttons.map((r) => Math.round(r.top))).size !== 1) found.push(`${screen}: the top bar's buttons take two rows`);
          if (buttons.some((r) => r.left < 0 || r.right > innerWidth)) found.push(`${screen}: a top-bar button is outside the window`);
          const centre = document.getElementById('topbarCenterText').getBoundingClientRect();
          if (centre.right > buttons[0].left) found.push(`${screen}: the pack name runs under the buttons`);
        };

        AppRouter.navigate('setup');
        teams = names;
        renderTeamChips();
        topBar('setup');
        for (const chip of el.teamList.querySelectorAll('.team-chip')) {
          const name = chip.querySelector('.team-chip-name');
          if (!whole(name)) found.push(`chip "${name.textContent}" is cut`);
          if (chip.getBoundingClientRect().right > el.teamList.getBoundingClientRect().right + 1) found.push(`chip "${name.textContent}" leaves its card`);
        }

        for (const review of [false, true]) {
          if (review) reviewAnswers(0);
          else {
            currentRound = 0;
            showAnswers();
            revealAllAnswers();
          }
          const screen = review ? 'review' : 'answers';
          topBar(screen);
          for (const row of el.answersList.querySelectorAll('.answer-row')) {
            for (const part of row.querySelectorAll('.answer-question, .answer-value')) {
              if (!whole(part)) found.push(`${screen}: "${part.textContent.slice(0, 20)}…" is cut`);
            }
            const value = parseFloat(getComputedStyle(row.querySelector('.answer-value')).fontSize);
            if (value !== 19.2) found.push(`${screen}: an answer is drawn at ${value} px, not the theme's 19.2`);
          }
        }
        return found;
      }, LONG_TEAM_NAMES);
      for (const problem of problems) failures.push(`${width}x${height} ${themeId}: ${problem}`);
    }
  }
  assert.deepEqual(failures, []);
});
