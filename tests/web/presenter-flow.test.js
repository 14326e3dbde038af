'use strict';
// The presenter's state machine on the real main page, with Playwright's clock paused so nothing
// moves unless a step moves it: the transitions of a run, the question frame, when the Get Ready
// countdown is asked for, packs whose rounds start late or have gaps, Home declined and
// accepted, Play Again and the full-screen layout.

const test = require('node:test');
const assert = require('node:assert/strict');
const { openPresenter, openPack, launch, presenterState, recordCountdowns, question } = require('./presenter-page');

const MARKUP = '<img src=x onerror="window.__pwned=1"><b>bold</b>';
const RUNNING_MESSAGE = 'You have an active quiz running. Are you sure you want to exit to the main menu?';

const PACKS = {
  three: {
    name: 'Three and one',
    questions: [question(1, 'one'), question(1, 'two'), question(1, 'three'), question(2, 'four')],
  },
  late: {
    name: 'Late start',
    questions: [question(2, 'r2a'), question(2, 'r2b'), question(3, 'r3'), question(4, 'r4')],
  },
  gap: { name: 'Gap', questions: [question(1, 'r1'), question(3, 'r3'), question(3.5, 'never'), question(5, 'r5')] },
  empty: { name: 'Empty', questions: [] },
  choices: {
    name: 'Choices',
    questions: [
      question(1, MARKUP, { type: 'mc', answer: 'B', options: { A: 'Paris', B: MARKUP, C: '', D: 'Rome' } }),
      question(1, 'mc without options', { type: 'mc', options: null }),
      question(1, 'partial', { type: 'mc', options: { A: 'only A' } }),
    ],
  },
};

async function start(t, options = {}) {
  const env = await openPresenter(t, { packs: PACKS, clock: true, ...options });
  await env.page.clock.pauseAt(Date.now() + 60000);
  return env;
}

function screenTexts(page) {
  return page.evaluate(() => ({
    screen: activeScreen,
    breakTitle: el.breakTitle.textContent,
    breakMessage: el.breakMessage.textContent,
    toast: el.toast.textContent,
  }));
}

test('a run in manual mode: every transition of the table', async (t) => {
  const { page, pageErrors } = await start(t);
  await openPack(page, 'three');
  await page.click('#launchQuizBtn');
  assert.equal(await page.evaluate(() => [activeScreen, el.welcomeTitle.textContent].join('|')), 'welcome|Three and one');
  await page.click('#backToSetupBtn');
  assert.equal(await page.evaluate(() => activeScreen), 'setup');
  await page.click('#launchQuizBtn');

  const q = (round, number, count, text, next, prevDisabled) => ({
    screen: 'question', round: round - 1, index: number - 1, roundNumber: String(round), counter: `Question ${number} of ${count}`,
    text, next, prevDisabled,
  });
  const NEXT = 'Next question →';
  const FINISH = 'Finish round →';
  const steps = [
    ['Start the quiz', () => page.click('#startQuizBtn'), q(1, 1, 3, 'one', NEXT, true)],
    ['Left on question 1 does nothing', () => page.keyboard.press('ArrowLeft'), q(1, 1, 3, 'one', NEXT, true)],
    ['previousQuestion on question 1 does nothing', () => page.evaluate(() => previousQuestion()), q(1, 1, 3, 'one', NEXT, true)],
    ['Next', () => page.click('#nextQuestionBtn'), q(1, 2, 3, 'two', NEXT, false)],
    ['Right', () => page.keyboard.press('ArrowRight'), q(1, 3, 3, 'three', FINISH, false)],
    ['Left', () => page.keyboard.press('ArrowLeft'), q(1, 2, 3, 'two', NEXT, false)],
    ['Previous', () => page.click('#prevQuestionBtn'), q(1, 1, 3, 'one', NEXT, true)],
    ['Next', () => page.click('#nextQuestionBtn'), q(1, 2, 3, 'two', NEXT, false)],
    ['Next', () => page.click('#nextQuestionBtn'), q(1, 3, 3, 'three', FINISH, false)],
  ];
  for (const [label, act, expected] of steps) {
    await act();
    assert.deepEqual(await presenterState(page), expected, label);
  }

  await page.click('#nextQuestionBtn');
  assert.deepEqual(await screenTexts(page), {
    screen: 'break', breakTitle: 'Round 1 complete', breakMessage: 'Collect the answer sheets, then mark the round together.', toast: '',
  });
  // Left and Right belong to the question screen only.
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.evaluate(() => [activeScreen, currentIndex].join('|')), 'break|2');

  await page.click('#showAnswersBtn');
  assert.equal(await page.evaluate(() => [activeScreen, answerMode].join('|')), 'answers|round');
  // Space uncovers the round's three answers one by one, and only then continues.
  for (let i = 0; i < 3; i++) await page.keyboard.press(' ');
  assert.equal(await page.evaluate(() => [activeScreen, el.answersList.querySelectorAll('.answer-value.is-hidden').length].join('|')),
    'answers|0');
  await page.keyboard.press(' ');
  assert.deepEqual(await presenterState(page), q(2, 1, 1, 'four', FINISH, true), 'Continue without teams: the next round');

  await page.keyboard.press('ArrowRight');
  assert.deepEqual(await screenTexts(page), {
    screen: 'break', breakTitle: 'Round 2 complete', breakMessage: 'One last job: mark the final answers.', toast: '',
  });
  await page.click('#showAnswersBtn');
  await page.click('#revealAllBtn');
  await page.click('#continueBtn');
  const final = await page.evaluate(() => ({
    screen: activeScreen, leaderboard: !el.leaderboardPanel.hidden, guide: !el.scoringGuidePanel.hidden,
  }));
  assert.deepEqual(final, { screen: 'final', leaderboard: false, guide: true }, 'the last round without teams: the scoring guide');

  // Review from the final screen comes back to it.
  await page.click('#scoringGuideReviewBtn');
  assert.equal(await page.evaluate(() => [activeScreen, answerMode].join('|')), 'answers|review');
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.evaluate(() => activeScreen), 'final');

  // Play Again: setup, position reset, no question asked; the next Launch starts at 1/1.
  await page.evaluate(() => {
    window.teams = ['Quizzers'];
    AppRouter.navigate('final');
  });
  assert.deepEqual(await page.evaluate(() => [!el.leaderboardPanel.hidden, !el.scoringGuidePanel.hidden]), [true, false]);
  await page.click('#playAgainBtn');
  assert.deepEqual(await page.evaluate(() => ({ screen: activeScreen, round: currentRound, index: currentIndex, mode: answerMode,
    dialog: isNoggintrixDialogOpen() })), { screen: 'setup', round: 0, index: 0, mode: 'round', dialog: false });
  await page.click('#launchQuizBtn');
  await page.click('#startQuizBtn');
  assert.deepEqual(await presenterState(page), q(1, 1, 3, 'one', NEXT, true));
  assert.deepEqual(pageErrors, []);
});

test('the question frame: header, dots, text and choice tiles as text', async (t) => {
  const { page, pageErrors } = await start(t);
  await launch(page, 'choices');
  await page.click('#nextQuestionBtn');
  await page.click('#prevQuestionBtn');
  const frame = await page.evaluate(() => ({
    label: el.questionHeader.getAttribute('aria-label'),
    dots: [...el.progressDots.children].map((d) => d.className),
    progress: ['aria-valuenow', 'aria-valuemax'].map((name) => el.progressDots.getAttribute(name)),
    text: el.questionText.textContent,
    tiles: [...el.mcGrid.querySelectorAll('.mc-tile')].map((tile) => [tile.dataset.choice,
      tile.querySelector('.mc-letter').textContent, tile.querySelector('.mc-text').textContent]),
    gridShown: !el.mcGrid.hidden,
    type: el.questionScreen.dataset.questionType,
    injected: document.querySelectorAll('#questionScreen img, #questionScreen b').length + (window.__pwned ? 1 : 0),
    footerShown: !el.navigation.hidden,
  }));
  assert.deepEqual(frame, {
    label: 'Round 1, Question 1 of 3',
    dots: ['progress-dot active', 'progress-dot', 'progress-dot'],
    progress: ['1', '3'],
    text: MARKUP,
    tiles: [['A', 'A', 'Paris'], ['B', 'B', MARKUP], ['C', 'C', ''], ['D', 'D', 'Rome']],
    gridShown: true,
    type: 'mc',
    injected: 0,
    footerShown: true,
  });

  // Four tiles in two columns; one column on a narrow window.
  const columns = () => page.$$eval('#mcGrid .mc-tile', (tiles) => new Set(tiles.map((x) => x.getBoundingClientRect().left)).size);
  assert.equal(await columns(), 2);
  await page.setViewportSize({ width: 700, height: 800 });
  assert.equal(await columns(), 1);
  await page.setViewportSize({ width: 1280, height: 720 });

  const later = [
    // [label, expected tiles, grid shown, dots]
    ['mc without options: no tiles', [], false, ['progress-dot done', 'progress-dot active', 'progress-dot']],
    ['missing options read as empty', ['only A', '', '', ''], true, ['progress-dot done', 'progress-dot done', 'progress-dot active']],
  ];
  for (const [label, texts, shown, dots] of later) {
    await page.keyboard.press('ArrowRight');
    const seen = await page.evaluate(() => ({
      texts: [...el.mcGrid.querySelectorAll('.mc-text')].map((x) => x.textContent),
      shown: !el.mcGrid.hidden,
      dots: [...el.progressDots.children].map((d) => d.className),
    }));
    assert.deepEqual(seen, { texts, shown, dots }, label);
  }

  // A text question empties and hides the grid.
  await openPack(page, 'three');
  await page.evaluate(() => renderQuestionContent());
  assert.deepEqual(await page.evaluate(() => [el.mcGrid.children.length, el.mcGrid.hidden, el.questionScreen.dataset.questionType]),
    [0, true, 'text']);
  assert.deepEqual(pageErrors, []);
});

test('timer mode: Next and the timer show the Get Ready countdown, Right and Previous never do', async (t) => {
  const { page, pageErrors } = await start(t);
  await openPack(page, 'three');
  await recordCountdowns(page);
  const countdowns = () => page.evaluate(() => window.__countdowns.splice(0));

  // Manual mode never counts down.
  await page.click('#launchQuizBtn');
  await page.click('#startQuizBtn');
  await page.click('#nextQuestionBtn');
  assert.deepEqual(await countdowns(), []);
  await page.click('#returnToStartButton');
  await page.click('#confirmationModalConfirmBtn');
  await page.waitForFunction(() => activeScreen === 'home' && currentIndex === 0);

  await openPack(page, 'three');
  await page.check('input[name="progressionMode"][value="timer"]');
  await page.click('#launchQuizBtn');
  const steps = [
    ['Start: the first question of a round', () => page.click('#startQuizBtn'), ['1.1'], '1.1'],
    ['the Next button', () => page.click('#nextQuestionBtn'), ['1.2'], '1.2'],
    ['the Right key', () => page.keyboard.press('ArrowRight'), [], '1.3'],
    ['the Left key', () => page.keyboard.press('ArrowLeft'), [], '1.2'],
    ['the Previous button', () => page.click('#prevQuestionBtn'), [], '1.1'],
    ['the timer running out', () => page.evaluate(() => nextQuestion(true)), ['1.2'], '1.2'],
    ['the Right key again', () => page.keyboard.press('ArrowRight'), [], '1.3'],
    ['the timer on the last question: the break', () => page.evaluate(() => nextQuestion(true)), [], 'break'],
    ['answers', () => page.click('#showAnswersBtn'), [], 'answers'],
    ['Continue: the next round opens with it', async () => {
      await page.click('#revealAllBtn');
      await page.keyboard.press(' ');
    }, ['2.1'], '2.1'],
  ];
  for (const [label, act, expected, where] of steps) {
    await act();
    assert.deepEqual(await countdowns(), expected, label);
    const position = await page.evaluate(() => (activeScreen === 'question' ? `${currentRound + 1}.${currentIndex + 1}` : activeScreen));
    assert.equal(position, where, label);
  }
  assert.deepEqual(pageErrors, []);
});

test('round positions without questions: late starts and gaps play through to the final screen', async (t) => {
  const { page, pageErrors } = await start(t);

  /** Plays a whole run by keys and buttons; answers the rounds shown and where it ended. */
  async function playThrough(id) {
    await launch(page, id);
    const rounds = [];
    for (let guard = 0; guard < 60; guard++) {
      const screen = await page.evaluate(() => activeScreen);
      if (screen === 'question') {
        const { roundNumber, next } = await presenterState(page);
        if (!rounds.includes(roundNumber)) rounds.push(roundNumber);
        await page.keyboard.press('ArrowRight');
        if (next === 'Finish round →') assert.equal(await page.evaluate(() => activeScreen), 'break');
      } else if (screen === 'break') {
        await page.click('#showAnswersBtn');
      } else if (screen === 'answers') {
        // uncovers the next answer, or continues once all are out
        await page.keyboard.press(' ');
      } else if (screen === 'scoreEntry') {
        await page.click('#skipScoringBtn');
      } else {
        return { rounds, end: screen };
      }
    }
    return { rounds, end: 'stalled' };
  }

  const cases = [
    // [pack, teams, rounds shown, last break message]
    ['late', [], ['2', '3', '4']],
    ['gap', [], ['1', '3', '5']],
    ['late', ['A', 'B'], ['2', '3', '4']],
    ['gap', ['A'], ['1', '3', '5']],
  ];
  for (const [id, teams, rounds] of cases) {
    await page.evaluate((list) => { window.teams = list; }, teams);
    assert.deepEqual(await playThrough(id), { rounds, end: 'final' }, `${id} with ${teams.length} teams`);
    assert.deepEqual(await page.evaluate(() => [!el.leaderboardPanel.hidden, !el.scoringGuidePanel.hidden]),
      [teams.length > 0, teams.length === 0]);
    if (teams.length > 0) {
      await page.click('#playAgainBtn');
    } else {
      // The scoring guide's way out is Restart quiz, which goes home after the question.
      await page.click('#restartQuizBtn');
      await page.click('#confirmationModalConfirmBtn');
      await page.waitForFunction(() => activeScreen === 'home' && currentRound === 0);
    }
  }

  // The break before the last round that holds questions says it is the last.
  await page.evaluate(() => { window.teams = []; });
  await launch(page, 'gap');
  await page.keyboard.press('ArrowRight');
  assert.equal((await screenTexts(page)).breakMessage, 'Collect the answer sheets, then mark the round together.');
  // each round holds one answer: Space uncovers it, the next Space continues
  await page.click('#showAnswersBtn');
  await page.keyboard.press(' ');
  await page.keyboard.press(' ');
  await page.keyboard.press('ArrowRight');
  await page.click('#showAnswersBtn');
  await page.keyboard.press(' ');
  await page.keyboard.press(' ');
  await page.keyboard.press('ArrowRight');
  assert.deepEqual(await screenTexts(page), {
    screen: 'break', breakTitle: 'Round 5 complete', breakMessage: 'One last job: mark the final answers.', toast: '',
  });
  await page.evaluate(() => playAgain());

  // A pack without questions cannot start; the welcome screen stays.
  await launch(page, 'empty');
  assert.deepEqual(await screenTexts(page), { screen: 'welcome', breakTitle: 'Round 5 complete',
    breakMessage: 'One last job: mark the final answers.', toast: 'This round has no questions.' });

  // Another pack made active mid-run: the position stays, the next question comes from it, and
  // an index past the new round's end comes back to its last question.
  await page.click('#backToSetupBtn');
  await launch(page, 'three');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await page.evaluate(() => loadQuizPackById('gap'));
  await page.evaluate(() => { AppRouter.navigate('welcome'); });
  await page.click('#startQuizBtn');
  assert.deepEqual(await page.evaluate(() => [currentRound, currentIndex, el.questionText.textContent]), [0, 0, 'r1']);
  assert.deepEqual(pageErrors, []);
});

test('Home: declined keeps the question and its timer; accepted resets, and the next run starts at 1/1', async (t) => {
  const { page, pageErrors } = await start(t);
  // A stand-in question timer that ticks once a second until it is stopped.
  await page.evaluate(() => {
    window.__ticks = 0;
    window.__timer = null;
    window.__stops = [];
    window.startQuestionTiming = () => {
      clearInterval(window.__timer);
      window.__timer = setInterval(() => { window.__ticks += 1; }, 1000);
    };
    window.stopTimer = () => {
      window.__stops.push('timer');
      clearInterval(window.__timer);
      window.__timer = null;
    };
    window.stopSplashCountdown = () => window.__stops.push('countdown');
    window.clearQuestionClip = () => window.__stops.push('clip');
    window.clearRoundScores = () => window.__stops.push('scores');
  });
  await launch(page, 'three');
  await page.click('#nextQuestionBtn');
  await page.evaluate(() => { window.__stops = []; window.__ticks = 0; });

  await page.click('#returnToStartButton');
  assert.equal(await page.textContent('#confirmationModalMessage'), RUNNING_MESSAGE);
  await page.click('#confirmationModalCancelBtn');
  await page.clock.runFor(3000);
  assert.deepEqual(await page.evaluate(() => ({ screen: activeScreen, index: currentIndex, ticks: window.__ticks,
    stops: window.__stops })), { screen: 'question', index: 1, ticks: 3, stops: [] });

  // The logo asks once per click, and accepting resets everything.
  await page.click('#topbarLogoImg');
  assert.equal(await page.evaluate(() => isNoggintrixDialogOpen()), true);
  await page.click('#confirmationModalConfirmBtn');
  await page.waitForFunction(() => activeScreen === 'home' && currentIndex === 0);
  await page.clock.runFor(3000);
  assert.deepEqual(await page.evaluate(() => ({ round: currentRound, index: currentIndex, mode: answerMode, ticks: window.__ticks,
    stops: window.__stops, dialog: isNoggintrixDialogOpen() })),
  { round: 0, index: 0, mode: 'round', ticks: 3, stops: ['timer', 'countdown', 'clip', 'scores'], dialog: false });

  // From the setup screen Home goes at once.
  await openPack(page, 'three');
  await page.click('#returnToStartButton');
  assert.deepEqual(await page.evaluate(() => [activeScreen, isNoggintrixDialogOpen()]), ['home', false]);

  await launch(page, 'three');
  assert.deepEqual(await presenterState(page), {
    screen: 'question', round: 0, index: 0, roundNumber: '1', counter: 'Question 1 of 3', text: 'one', next: 'Next question →',
    prevDisabled: true,
  });
  assert.deepEqual(pageErrors, []);
});

test('the full-screen layout: button and F, kept across screens', async (t) => {
  const { page, pageErrors } = await start(t);
  await launch(page, 'three');
  const layout = () => page.evaluate(() => ({
    on: isCustomFullscreen,
    bodyClass: document.body.classList.contains('fullscreen'),
    label: el.fullscreenButton.textContent,
    topbar: getComputedStyle(el.topbar).display !== 'none',
    hints: getComputedStyle(el.keyHints).display !== 'none',
  }));
  assert.deepEqual(await layout(), { on: false, bodyClass: false, label: '⛶ Full screen', topbar: true, hints: true });
  await page.click('#fullscreenButton');
  const on = { on: true, bodyClass: true, label: '⛶ Exit full screen', topbar: false, hints: false };
  assert.deepEqual(await layout(), on);
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.evaluate(() => activeScreen), 'break');
  assert.deepEqual(await layout(), on, 'stays on across screens');
  await page.keyboard.press('F');
  assert.deepEqual(await layout(), { on: false, bodyClass: false, label: '⛶ Full screen', topbar: true, hints: true });
  assert.deepEqual(pageErrors, []);
});
