'use strict';
// The setup screen and the active pack on the real main page: the first run's default pack, what
// a loaded pack fills in (texts, badges and their defaults, cover, source line, round preview,
// welcome text, review chooser), values as text, the theme choice going back to auto, cards that
// show the setup screen first, an unknown pack, the newest click winning, and the game settings.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { openPresenter, openPack, question } = require('./presenter-page');

const MARKUP = '<img src=x onerror="window.__pwned=1">&amp;<b>x</b>';
const COVER_PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');

const PACKS = {
  gap: { name: 'Gap Night', description: 'Rounds 1 and 3', category: 'Films', difficulty: 'Easy', audience: 'Kids', theme: 'disco',
    questions: [question(1, 'a'), question(1, 'b'), question(3, 'c')] },
  plain: { name: '', description: '', category: '', difficulty: '', audience: '', questions: [question(1, 'only')] },
  empty: { name: 'Empty', questions: [] },
  hostile: { name: MARKUP, description: MARKUP, category: MARKUP, difficulty: MARKUP, audience: MARKUP, questions: [question(1, 'q')] },
  covered: { name: 'Covered', coverImage: 'media/cover.png', theme: 'kids-party', questions: [question(1, 'q')] },
  slow: { name: 'Slow One', theme: 'corporate', questions: [question(1, 'q')] },
};

function panel(page) {
  return page.evaluate(() => ({
    topbar: el.currentQuizName.textContent,
    title: el.setupQuizTitle.textContent,
    description: el.setupQuizDescription.textContent,
    badges: ['setupCategoryBadge', 'setupDifficultyBadge', 'setupAudienceBadge', 'setupQuestionCountBadge'].map((id) => el[id].textContent),
    source: el.setupSourceLine.textContent,
  }));
}

function derived(page) {
  return page.evaluate(() => {
    const cells = (box) => [...box.querySelectorAll('.round-preview-cell')].map((cell) => [cell.querySelector('strong').textContent,
      cell.querySelector('span').textContent]);
    return {
      setup: cells(el.setupRoundPreview),
      welcome: cells(el.welcomeRoundPreview),
      description: el.welcomeDescription.textContent,
      review: [...el.reviewRoundChooser.querySelectorAll('button')].map((b) => [b.textContent, b.dataset.round]),
    };
  });
}

test('first run: the built-in default pack is active', async (t) => {
  const { page, pageErrors } = await openPresenter(t);
  const rounds = [1, 2, 3, 4, 5];
  assert.deepEqual(await derived(page), {
    setup: rounds.map((r) => ['10', `Round ${r}`]),
    welcome: rounds.map((r) => ['10', `Round ${r}`]),
    description: 'Grab your answer sheets and form your teams! Get ready for 50 questions across 5 rounds. '
      + 'Answers will stay hidden until the end of each round.',
    review: rounds.map((r) => [`Round ${r} Answers`, String(r - 1)]),
  });
  assert.equal(await page.evaluate(() => [currentQuizName, el.currentQuizName.textContent, localStorage.getItem('ruzidiVozez.activePackId')]
    .join('|')), 'Noggintrix Showcase|Noggintrix Showcase|');

  await openPack(page, 'default');
  const shown = await panel(page);
  assert.equal(shown.title, 'Noggintrix Showcase');
  assert.equal(shown.badges[3], '❓ 50 Qs');
  assert.equal(shown.source, 'Noggintrix Showcase loaded — 50 questions across 5 rounds');
  await page.waitForFunction(() => el.setupCoverImage.complete && el.setupCoverImage.naturalWidth > 0);
  assert.deepEqual(await page.evaluate(() => [el.setupCoverImage.hidden, el.setupCoverPlaceholder.hidden]), [false, true]);
  assert.equal(await page.evaluate(() => localStorage.getItem('ruzidiVozez.activePackId')), 'default');
  assert.deepEqual(pageErrors, []);
});

test('what a loaded pack fills in', async (t) => {
  const { page, host, pageErrors } = await openPresenter(t, { packs: PACKS });
  fs.mkdirSync(host.abs('quizzes/covered/media'), { recursive: true });
  fs.writeFileSync(host.abs('quizzes/covered/media/cover.png'), COVER_PNG);

  const cases = [
    ['gap', {
      topbar: 'Gap Night', title: 'Gap Night', description: 'Rounds 1 and 3',
      badges: ['🌐 Films', '📶 Easy', '👥 Kids', '❓ 3 Qs'], source: 'Gap Night loaded — 3 questions across 3 rounds',
    }, {
      setup: [['2', 'Round 1'], ['0', 'Round 2'], ['1', 'Round 3']],
      welcome: [['2', 'Round 1'], ['0', 'Round 2'], ['1', 'Round 3']],
      description: 'Grab your answer sheets and form your teams! Get ready for 3 questions across 3 rounds. '
        + 'Answers will stay hidden until the end of each round.',
      review: [['Round 1 Answers', '0'], ['Round 2 Answers', '1'], ['Round 3 Answers', '2']],
    }],
    ['plain', {
      topbar: 'Quiz', title: 'Quiz', description: '',
      badges: ['🌐 General', '📶 Medium', '👥 General', '❓ 1 Qs'], source: 'Quiz loaded — 1 question across 1 round',
    }, {
      setup: [['1', 'Round 1']],
      welcome: [['1', 'Round 1']],
      description: 'Grab your answer sheets and form your teams! Get ready for 1 question across 1 round. '
        + 'Answers will stay hidden until the end of each round.',
      review: [['Round 1 Answers', '0']],
    }],
    ['empty', {
      topbar: 'Empty', title: 'Empty', description: '',
      badges: ['🌐 History', '📶 Hard', '👥 Adults', '❓ 0 Qs'], source: 'Empty loaded — 0 questions across 1 round',
    }, {
      setup: [], welcome: [],
      description: 'Grab your answer sheets and form your teams! Get ready for 0 questions across 0 rounds. '
        + 'Answers will stay hidden until the end of each round.',
      review: [],
    }],
    ['hostile', {
      topbar: MARKUP, title: MARKUP, description: MARKUP,
      badges: [`🌐 ${MARKUP}`, `📶 ${MARKUP}`, `👥 ${MARKUP}`, '❓ 1 Qs'], source: `${MARKUP} loaded — 1 question across 1 round`,
    }, null],
  ];
  for (const [id, expectedPanel, expectedDerived] of cases) {
    await openPack(page, id);
    assert.deepEqual(await panel(page), expectedPanel, id);
    if (expectedDerived) assert.deepEqual(await derived(page), expectedDerived, id);
  }
  assert.deepEqual(await page.evaluate(() => [document.querySelectorAll('#setupScreen img:not(#setupCoverImage), #setupScreen b,'
    + ' #topbar b').length, window.__pwned === undefined]), [0, true]);

  // Covers: the pack's own picture through the file URL, else the placeholder.
  await openPack(page, 'covered');
  await page.waitForFunction(() => el.setupCoverImage.complete && el.setupCoverImage.naturalWidth === 1);
  const cover = await page.evaluate(() => [el.setupCoverImage.hidden, el.setupCoverPlaceholder.hidden, el.setupCoverImage.getAttribute('src')]);
  assert.deepEqual(cover.slice(0, 2), [false, true]);
  assert.match(cover[2], /quizzes%2Fcovered%2Fmedia%2Fcover\.png$/);
  const box = await page.evaluate(() => { const r = el.setupCover.getBoundingClientRect(); return [r.width, r.height]; });
  assert.deepEqual(box, [250, 145]);
  await openPack(page, 'empty');
  assert.deepEqual(await page.evaluate(() => [el.setupCoverImage.hidden, el.setupCoverImage.hasAttribute('src'),
    el.setupCoverPlaceholder.hidden]), [true, false, false]);

  // A chosen theme goes back to auto when a pack is made active, and the pack's own theme applies.
  await openPack(page, 'gap');
  await page.selectOption('#themeSelect', 'neon-stage');
  await page.waitForFunction(() => document.body.dataset.theme === 'neon-stage');
  await openPack(page, 'covered');
  assert.deepEqual(await page.evaluate(() => [el.themeSelect.value, document.body.dataset.theme]), ['auto', 'kids-party']);
  assert.deepEqual(pageErrors, []);
});

test('cards: the setup screen first, then the pack; unknown packs and the newest click', async (t) => {
  const { page, host, pageErrors } = await openPresenter(t, { packs: PACKS });
  await openPack(page, 'gap');
  await page.evaluate(() => AppRouter.navigate('library'));
  await page.waitForSelector('#libraryGridArea .poster-card[data-id="slow"]');

  // A slow read: the setup screen shows at once with the pack before, then the new one.
  host.inject('fs.readTextFile', { delayMs: 500, match: 'quizzes/slow/quiz.json' });
  await page.click('#libraryGridArea .poster-card[data-id="slow"] .poster-title');
  assert.deepEqual(await page.evaluate(() => [activeScreen, el.setupQuizTitle.textContent]), ['setup', 'Gap Night']);
  await page.waitForFunction(() => el.setupQuizTitle.textContent === 'Slow One');
  await page.waitForFunction(() => document.body.dataset.theme === 'corporate');

  // Two clicks: the later wins even when the earlier read finishes last.
  await page.evaluate(() => AppRouter.navigate('library'));
  host.inject('fs.readTextFile', { delayMs: 500, match: 'quizzes/slow/quiz.json' });
  await page.click('#libraryGridArea .poster-card[data-id="slow"] .poster-play-btn');
  await page.evaluate(() => AppRouter.navigate('library'));
  await page.click('#libraryGridArea .poster-card[data-id="gap"] .poster-play-btn');
  await page.waitForFunction(() => el.setupQuizTitle.textContent === 'Gap Night');
  await page.evaluate(() => loadQuizPackById('empty')); // waits for every read before it to settle
  await page.evaluate(() => loadQuizPackById('gap'));
  assert.deepEqual(await page.evaluate(() => [currentQuizName, localStorage.getItem('ruzidiVozez.activePackId'),
    document.body.dataset.theme]), ['Gap Night', 'gap', 'disco']);

  // A pack that is gone: the toast, and the setup screen as it was.
  await page.evaluate(() => AppRouter.navigate('library'));
  fs.rmSync(host.abs('quizzes/slow'), { recursive: true });
  const before = await panel(page);
  await page.click('#libraryGridArea .poster-card[data-id="slow"] .poster-play-btn');
  await page.waitForFunction(() => el.toast.textContent === 'Quiz pack not found.');
  assert.deepEqual(await panel(page), before);
  assert.deepEqual(await page.evaluate(() => [activeScreen, localStorage.getItem('ruzidiVozez.activePackId')]), ['setup', 'gap']);
  assert.deepEqual(pageErrors, []);
});

test('game settings and the two buttons', async (t) => {
  const { page, pageErrors } = await openPresenter(t, { packs: PACKS });
  await openPack(page, 'gap');
  const timerBox = () => page.evaluate(() => {
    const style = getComputedStyle(el.timerSettings);
    const r = el.timerSettings.getBoundingClientRect();
    return { opacity: style.opacity, pointer: style.pointerEvents, border: style.borderTopColor, place: [r.x, r.y, r.width, r.height],
      next: el.themeSelect.getBoundingClientRect().y };
  });
  const manual = await timerBox();
  assert.deepEqual([manual.opacity, manual.pointer], ['0.35', 'none']);
  await page.check('input[name="progressionMode"][value="timer"]');
  // The box fades in: wait for the end of its transition.
  await page.waitForFunction(() => getComputedStyle(el.timerSettings).opacity === '1'
    && getComputedStyle(el.timerSettings).borderTopColor === 'rgb(59, 130, 246)');
  const timer = await timerBox();
  assert.deepEqual([timer.pointer, timer.border], ['auto', 'rgb(59, 130, 246)']);
  assert.deepEqual([timer.place, timer.next], [manual.place, manual.next], 'choosing a mode never moves the layout');
  const lengths = () => page.evaluate(() => [el.timerSecondsInput.value, el.splashSecondsInput.value]);
  assert.deepEqual(await lengths(), ['30', '3']);
  // Number fields: the arrow keys step them, never past their limits.
  await page.focus('#timerSecondsInput');
  await page.keyboard.press('ArrowUp');
  await page.fill('#splashSecondsInput', '10');
  await page.keyboard.press('ArrowUp');
  assert.deepEqual(await lengths(), ['31', '10']);
  await page.fill('#timerSecondsInput', '45');
  assert.deepEqual(await page.evaluate(() => [SetupScreen.timerSeconds(), SetupScreen.splashSeconds()]), [45, 10]);
  await page.check('input[name="progressionMode"][value="manual"]');
  assert.equal((await timerBox()).pointer, 'none');

  await page.evaluate(() => {
    window.__prints = 0;
    window.printDynamicAnswerSheets = () => { window.__prints += 1; };
  });
  await page.click('#printSheetsBtn');
  assert.deepEqual(await page.evaluate(() => [activeScreen, window.__prints]), ['setup', 1]);
  await page.click('#launchQuizBtn');
  assert.deepEqual(await page.evaluate(() => [activeScreen, el.welcomeTitle.textContent]), ['welcome', 'Gap Night']);
  assert.deepEqual(pageErrors, []);
});
