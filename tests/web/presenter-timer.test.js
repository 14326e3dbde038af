'use strict';
// The timed mode on the real main page, with Playwright's clock paused so only the test moves
// time: the Get Ready countdown (numbers, ticks, pause, skip), the question timer (tones at 3, 2
// and 1, the advance at 0, "+10s", pause), and the lengths read from their fields. `playTone`
// is replaced by a recorder, so every tone and every timer start can be counted.

const test = require('node:test');
const assert = require('node:assert/strict');
const { openPresenter, openPack, question } = require('./presenter-page');

const TICK = [600, 0.08, 0.03];
const COUNTDOWN_END = [900, 0.15, 0.05];
const SKIP = [900, 0.15, 0.08];
const TIMER_TICK = [1000, 0.05, 0.08];
const RING = 282.74;

const PACKS = {
  timed: {
    name: 'Timed',
    questions: [question(1, 'one'), question(1, 'two'), question(1, 'three'), question(2, 'four')],
  },
};

async function start(t) {
  const env = await openPresenter(t, { packs: PACKS, clock: true });
  await env.page.clock.pauseAt(Date.now() + 60000);
  await env.page.evaluate(() => {
    window.__tones = [];
    window.playTone = (...args) => window.__tones.push(args);
  });
  return env;
}

/** Opens the pack in timer mode with the two lengths typed as given. */
async function timedRun(page, { seconds = '30', splash = '3' } = {}) {
  await openPack(page, 'timed');
  await page.check('input[name="progressionMode"][value="timer"]');
  await page.fill('#timerSecondsInput', seconds);
  await page.fill('#splashSecondsInput', splash);
  await page.click('#launchQuizBtn');
}

function tones(page) {
  return page.evaluate(() => window.__tones.splice(0));
}

function timerView(page) {
  return page.evaluate(() => ({
    screen: activeScreen,
    position: `${currentRound + 1}.${currentIndex + 1}`,
    shown: !el.timerCluster.hidden,
    text: el.timerText.textContent,
    left: timeLeft,
    full: timerSeconds,
    offset: Number(el.timerRingProgress.style.strokeDashoffset),
    pause: el.timerPauseBtn.textContent,
    ...PresenterTimer.state(),
  }));
}

function splashView(page) {
  return page.evaluate(() => ({
    screen: activeScreen,
    label: el.splashRoundLabel.textContent,
    title: el.splashQuestionTitle.textContent,
    count: el.splashCount.textContent,
    paused: el.splashCount.classList.contains('is-paused'),
  }));
}

test('a 30 s timer: ticks at 3, 2 and 1, the next countdown at 0; an emptied field is 30 again', async (t) => {
  const { page, pageErrors } = await start(t);
  await timedRun(page);
  await page.click('#startQuizBtn');
  assert.deepEqual(await splashView(page), { screen: 'splash', label: 'Round 1', title: 'Question 1', count: '3', paused: false });
  await page.clock.runFor(3000);
  assert.deepEqual(await tones(page), [TICK, TICK, TICK, COUNTDOWN_END], 'three numbers, a tick each, then the end tone');

  const fresh = await timerView(page);
  assert.deepEqual(fresh, { screen: 'question', position: '1.1', shown: true, text: '30', left: 30, full: 30, offset: 0, pause: '⏸',
    timer: true, wait: false, waiting: false });
  await page.clock.runFor(26000);
  assert.deepEqual([(await timerView(page)).text, await tones(page)], ['4', []], 'no tone above 3');
  const seen = [];
  for (let i = 0; i < 3; i++) {
    await page.clock.runFor(1000);
    const view = await timerView(page);
    seen.push([view.text, view.offset.toFixed(1), await tones(page)]);
  }
  assert.deepEqual(seen, [
    ['3', (RING * (27 / 30)).toFixed(1), [TIMER_TICK]],
    ['2', (RING * (28 / 30)).toFixed(1), [TIMER_TICK]],
    ['1', (RING * (29 / 30)).toFixed(1), [TIMER_TICK]],
  ]);
  await page.clock.runFor(1000);
  assert.deepEqual(await splashView(page), { screen: 'splash', label: 'Round 1', title: 'Question 2', count: '3', paused: false });
  assert.deepEqual(await tones(page), [TICK], 'no tone at 0, only the next countdown');
  assert.deepEqual((await timerView(page)).timer, false, 'the timer stopped with the advance');

  // The field is read when the next timer starts: emptied, it is 30 again.
  await page.evaluate(() => { el.timerSecondsInput.value = ''; });
  await page.clock.runFor(3000);
  assert.deepEqual((await timerView(page)).text, '30');
  // The last question's timer leads to the break.
  await page.keyboard.press('ArrowRight');
  await page.clock.runFor(30000);
  assert.deepEqual(await page.evaluate(() => [activeScreen, el.breakTitle.textContent, PresenterTimer.state().timer]),
    ['break', 'Round 1 complete', false]);
  assert.deepEqual(pageErrors, []);
});

test('"+10s": 25 of 30 gives 35 against 35, 12 of 30 gives 22 against 30; only while a timer runs', async (t) => {
  const { page, pageErrors } = await start(t);
  await timedRun(page);
  await page.click('#startQuizBtn');
  await page.clock.runFor(3000 + 5000);
  assert.equal((await timerView(page)).text, '25');
  await page.click('#timerAddBtn');
  let view = await timerView(page);
  assert.deepEqual([view.text, view.left, view.full, view.offset], ['35', 35, 35, 0]);
  await page.clock.runFor(1000);
  view = await timerView(page);
  assert.deepEqual([view.text, view.full, view.offset.toFixed(1)], ['34', 35, (RING / 35).toFixed(1)]);

  // The next question starts from its field again, and +10s there stays inside 30.
  await page.keyboard.press('ArrowRight');
  await page.clock.runFor(18000);
  assert.equal((await timerView(page)).text, '12');
  await page.click('#timerAddBtn');
  view = await timerView(page);
  assert.deepEqual([view.text, view.full, view.offset.toFixed(1)], ['22', 30, (RING * (8 / 30)).toFixed(1)]);

  // Paused, it still adds.
  await page.click('#timerPauseBtn');
  await page.click('#timerAddBtn');
  await page.clock.runFor(3000);
  assert.deepEqual([(await timerView(page)).text, (await timerView(page)).full], ['32', 32]);

  // Without a timer (the break, manual mode) neither button nor key does anything.
  await page.evaluate(() => { currentIndex = 2; nextQuestion(false); });
  assert.equal(await page.evaluate(() => activeScreen), 'break');
  const before = await page.evaluate(() => [timeLeft, timerSeconds, timerPaused]);
  await page.evaluate(() => { addTimerSeconds(); toggleTimer(); });
  assert.deepEqual(await page.evaluate(() => [timeLeft, timerSeconds, timerPaused]), before);
  await page.evaluate(() => { document.querySelector('input[name="progressionMode"][value="manual"]').checked = true; });
  await page.evaluate(() => { AppRouter.navigate('setup'); currentRound = 0; currentIndex = 0; renderQuestion(true); });
  assert.deepEqual(await page.evaluate(() => [activeScreen, el.timerCluster.hidden, PresenterTimer.state().timer]), ['question', true, false]);
  await page.evaluate(() => { addTimerSeconds(); toggleTimer(); });
  assert.deepEqual(await page.evaluate(() => [timeLeft, timerSeconds, timerPaused]), before);
  assert.deepEqual(pageErrors, []);
});

test('pause holds the number; P, Space and the button resume; one ticker at any time', async (t) => {
  const { page, pageErrors } = await start(t);
  await timedRun(page, { seconds: '10' });
  await page.click('#startQuizBtn');
  await page.clock.runFor(3000 + 3000);
  assert.equal((await timerView(page)).text, '7');
  const holds = [
    ['the button', () => page.click('#timerPauseBtn'), () => page.click('#timerPauseBtn')],
    ['P', () => page.keyboard.press('p'), () => page.keyboard.press('P')],
    ['Space', () => page.keyboard.press(' '), () => page.keyboard.press(' ')],
  ];
  let left = 7;
  for (const [label, pause, resume] of holds) {
    await pause();
    assert.deepEqual([(await timerView(page)).pause, await page.evaluate(() => timerPaused)], ['▶', true], label);
    await page.clock.runFor(5000);
    assert.equal((await timerView(page)).text, String(left), `${label}: the number holds`);
    await resume();
    assert.equal((await timerView(page)).pause, '⏸', label);
    await page.clock.runFor(1000);
    left -= 1;
    assert.equal((await timerView(page)).text, String(left), `${label}: counting again`);
  }
  assert.deepEqual(await tones(page), [TICK, TICK, TICK, COUNTDOWN_END], 'no timer tick above 3');

  // Starting again and again leaves one timer: it still takes one second per step.
  await page.evaluate(() => { startTimer(); startTimer(); startQuestionTiming(roundQuestions()[0]); });
  await page.clock.runFor(4000);
  assert.equal((await timerView(page)).text, '6');
  assert.deepEqual(pageErrors, []);
});

test('Get Ready 5 counts 5 to 1; P and a click pause it; Right skips it with the louder tone', async (t) => {
  const { page, pageErrors } = await start(t);
  await timedRun(page, { splash: '5' });
  await page.click('#startQuizBtn');
  const numbers = [(await splashView(page)).count];
  for (let i = 0; i < 4; i++) {
    await page.clock.runFor(1000);
    numbers.push((await splashView(page)).count);
  }
  assert.deepEqual(numbers, ['5', '4', '3', '2', '1']);
  assert.deepEqual(await tones(page), [TICK, TICK, TICK, TICK, TICK]);
  await page.clock.runFor(1000);
  assert.equal((await timerView(page)).screen, 'question');
  assert.deepEqual(await tones(page), [COUNTDOWN_END]);

  // The Next button counts down again; pausing holds the number.
  await page.click('#nextQuestionBtn');
  assert.deepEqual(await splashView(page), { screen: 'splash', label: 'Round 1', title: 'Question 2', count: '5', paused: false });
  assert.equal((await timerView(page)).timer, false, 'no question timer under the countdown');
  await page.keyboard.press('p');
  await page.clock.runFor(4000);
  assert.deepEqual([(await splashView(page)).count, (await splashView(page)).paused], ['5', true]);
  await page.click('#splashScreen');
  await page.clock.runFor(1000);
  assert.deepEqual([(await splashView(page)).count, (await splashView(page)).paused], ['4', false]);
  await page.click('#splashScreen');
  await page.click('#splashScreen');
  await page.clock.runFor(1000);
  assert.equal((await splashView(page)).count, '3');
  await tones(page);

  await page.keyboard.press('ArrowRight');
  const skipped = await timerView(page);
  assert.deepEqual([skipped.screen, skipped.position, skipped.text], ['question', '1.2', '30']);
  assert.deepEqual(await tones(page), [SKIP]);
  await page.clock.runFor(5000);
  assert.deepEqual([(await timerView(page)).text, await tones(page)], ['25', []], 'the stopped countdown never fires again');
  // Skip and pause do nothing once the countdown has ended.
  await page.evaluate(() => { skipSplash(); toggleSplashPause(); });
  assert.deepEqual([await tones(page), (await splashView(page)).paused, (await timerView(page)).screen], [[], false, 'question']);

  // Space skips too; a one-second countdown ends after one second.
  await page.evaluate(() => { el.splashSecondsInput.value = '1'; });
  await page.click('#nextQuestionBtn');
  assert.equal((await splashView(page)).count, '1');
  await page.clock.runFor(1000);
  assert.deepEqual([(await timerView(page)).position, await tones(page)], ['1.3', [TICK, COUNTDOWN_END]]);
  assert.deepEqual(pageErrors, []);
});

test('Play Again and Home stop the countdown and the timer', async (t) => {
  const { page, pageErrors } = await start(t);
  await timedRun(page);
  await page.click('#startQuizBtn');
  await page.click('#returnToStartButton');
  await page.click('#confirmationModalCancelBtn');
  await page.clock.runFor(3000);
  assert.equal((await timerView(page)).screen, 'question', 'declined: the countdown went on');
  await page.click('#returnToStartButton');
  await page.click('#confirmationModalConfirmBtn');
  await page.waitForFunction(() => activeScreen === 'home');
  await tones(page);
  await page.clock.runFor(40000);
  assert.deepEqual([await page.evaluate(() => activeScreen), (await timerView(page)).timer, await tones(page)], ['home', false, []]);

  await timedRun(page);
  await page.click('#startQuizBtn');
  await page.evaluate(() => playAgain());
  await tones(page);
  await page.clock.runFor(40000);
  assert.deepEqual([await page.evaluate(() => activeScreen), await tones(page)], ['setup', []]);
  assert.deepEqual(pageErrors, []);
});
