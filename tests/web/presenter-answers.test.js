'use strict';
// The answers screen on the real main page, Playwright's clock paused: blurred answers uncovered
// by a click, Reveal Next, Space or Reveal All (with or without the tone), the top row of
// buttons over more than four answers, Continue's labels, and the review from the final screen.

const test = require('node:test');
const assert = require('node:assert/strict');
const { openPresenter, openPack, launch, question } = require('./presenter-page');

const MARKUP = '<img src=x onerror="window.__pwned=1"><b>bold</b>';

const PACKS = {
  // round 1: four answers, round 2: five, round 3: one
  sizes: {
    name: 'Sizes',
    questions: [
      question(1, 'one', { answer: 'first' }),
      question(1, 'two', { answer: MARKUP }),
      question(1, 'capital', { type: 'mc', answer: 'B', options: { A: 'Rome', B: 'Paris', C: 'Oslo', D: 'Bern' } }),
      question(1, 'blank option', { type: 'mc', answer: 'B', options: { A: 'Rome', B: '', C: 'Oslo', D: 'Bern' } }),
      ...['a', 'b', 'c', 'd', 'e'].map((x) => question(2, `r2${x}`)),
      question(3, 'last'),
    ],
  },
  gap: { name: 'Gap', questions: [question(1, 'r1'), question(3, 'r3')] },
};

async function start(t) {
  const env = await openPresenter(t, { packs: PACKS, clock: true });
  await env.page.clock.pauseAt(Date.now() + 60000);
  await env.page.evaluate(() => {
    window.__tones = [];
    window.playTone = (...args) => { window.__tones.push(args); };
  });
  return env;
}

/** Plays round positions up to the answers of the current one (manual mode, Right key). */
async function toAnswers(page) {
  for (let guard = 0; await page.evaluate(() => activeScreen === 'question'); guard++) {
    assert.ok(guard < 50, 'the round never ended');
    await page.keyboard.press('ArrowRight');
  }
  await page.click('#showAnswersBtn');
}

/** What the answers screen shows. */
function answersState(page) {
  return page.evaluate(() => {
    const shown = (node) => !node.hidden && node.getClientRects().length > 0;
    const button = (node) => (shown(node) ? node.textContent : null);
    return {
      label: el.answersRoundLabel.textContent,
      rows: [...el.answersList.querySelectorAll('.answer-row')].map((row) => [
        row.querySelector('.answer-number').textContent,
        row.querySelector('.answer-question').textContent,
        row.querySelector('.answer-value').textContent,
        row.querySelector('.answer-value').classList.contains('is-hidden') ? 'hidden' : 'shown',
      ].join(' | ')),
      latest: [...el.answersList.querySelectorAll('.answer-row.just-revealed')].map((row) => row.dataset.index),
      top: [button(el.revealNextTopBtn), button(el.continueTopBtn), button(el.revealAllTopBtn)],
      bottom: [button(el.revealNextBtn), button(el.continueBtn), button(el.revealAllBtn)],
      tones: window.__tones.splice(0),
    };
  });
}

const REVEAL = 'Reveal Next Answer (Space) →';
const TONE = [800, 0.1, 0.05];

test('four answers: bottom buttons only; a click, Reveal Next and Space each uncover one with the tone', async (t) => {
  const { page, pageErrors } = await start(t);
  await launch(page, 'sizes');
  await toAnswers(page);
  const row = (n, q, a, state) => `${n} | ${q} | ${a} | ${state}`;
  assert.deepEqual(await answersState(page), {
    label: 'Round 1',
    rows: [row('01', 'one', 'first', 'hidden'), row('02', 'two', MARKUP, 'hidden'),
      row('03', 'capital', 'B — Paris', 'hidden'), row('04', 'blank option', 'B', 'hidden')],
    latest: [],
    top: [null, null, null],
    bottom: [REVEAL, null, 'Reveal All'],
    tones: [],
  });
  // Hidden: blurred, faded, its text invisible, "Reveal" after it.
  const look = await page.evaluate(() => {
    const value = el.answersList.querySelector('.answer-value');
    const style = getComputedStyle(value);
    const hint = value.parentElement.querySelector('.answer-reveal-hint');
    return { filter: style.filter, opacity: style.opacity, color: style.color, cursor: style.cursor,
      hint: hint.textContent, hintShown: hint.getClientRects().length > 0 };
  });
  assert.deepEqual(look, { filter: 'blur(5px)', opacity: '0.35', color: 'rgba(0, 0, 0, 0)', cursor: 'pointer', hint: 'Reveal', hintShown: true });

  // The third row first, then Reveal Next takes the first hidden one and the mark moves to it.
  await page.click('.answer-row[data-index="2"] .answer-question');
  let state = await answersState(page);
  assert.deepEqual([state.rows[2], state.latest, state.tones], [row('03', 'capital', 'B — Paris', 'shown'), ['2'], [TONE]]);
  await page.click('.answer-row[data-index="2"]');
  assert.deepEqual((await answersState(page)).tones, [], 'a shown answer plays nothing again');
  await page.click('#revealNextBtn');
  state = await answersState(page);
  assert.deepEqual([state.rows[0], state.latest, state.tones], [row('01', 'one', 'first', 'shown'), ['0'], [TONE]]);
  const hintGone = await page.evaluate(() => el.answersList.querySelector('.answer-reveal-hint').getClientRects().length);
  assert.equal(hintGone, 0);

  // A click on the blurred value itself, then Space for the last: Continue replaces Reveal Next.
  await page.click('.answer-row[data-index="1"] .answer-value');
  await page.keyboard.press(' ');
  state = await answersState(page);
  assert.deepEqual(state, {
    label: 'Round 1',
    rows: [row('01', 'one', 'first', 'shown'), row('02', 'two', MARKUP, 'shown'),
      row('03', 'capital', 'B — Paris', 'shown'), row('04', 'blank option', 'B', 'shown')],
    latest: ['3'],
    top: [null, null, null],
    bottom: [null, 'Continue to Round 2 →', 'Reveal All'],
    tones: [TONE, TONE],
  });
  assert.equal(await page.evaluate(() => document.querySelectorAll('#answersList img, #answersList b').length + (window.__pwned ? 1 : 0)), 0);
  await page.keyboard.press(' ');
  assert.deepEqual(await page.evaluate(() => [activeScreen, currentRound]), ['question', 1]);
  assert.deepEqual(pageErrors, []);
});

test('five answers: the top row mirrors the bottom one; Reveal All is silent and leaves the mark', async (t) => {
  const { page, pageErrors } = await start(t);
  await launch(page, 'sizes');
  await toAnswers(page);
  await page.click('#revealAllBtn');
  await page.keyboard.press(' ');
  await toAnswers(page);
  let state = await answersState(page);
  assert.deepEqual([state.label, state.rows.length, state.top, state.bottom],
    ['Round 2', 5, [REVEAL, null, 'Reveal All'], [REVEAL, null, 'Reveal All']]);

  await page.click('#revealNextTopBtn');
  await page.click('#revealNextTopBtn');
  state = await answersState(page);
  assert.deepEqual([state.latest, state.tones], [['1'], [TONE, TONE]]);
  await page.click('#revealAllTopBtn');
  state = await answersState(page);
  assert.deepEqual([state.rows.every((r) => r.endsWith('shown')), state.latest, state.tones], [true, ['1'], []]);
  assert.deepEqual([state.top, state.bottom],
    [[null, 'Continue to Round 3 →', 'Reveal All'], [null, 'Continue to Round 3 →', 'Reveal All']]);
  await page.click('#continueTopBtn');
  assert.deepEqual(await page.evaluate(() => [activeScreen, currentRound]), ['question', 2]);

  // The last round without teams leads to the scoring guide; a tone that fails or is missing
  // never holds up an answer.
  await page.evaluate(() => { window.playTone = () => { throw new Error('no sound'); }; });
  await toAnswers(page);
  assert.equal(await page.textContent('#continueBtn'), 'See scoring guide →');
  await page.click('#revealNextBtn');
  await page.evaluate(() => { delete window.playTone; });
  await page.evaluate(() => showAnswers());
  await page.keyboard.press('ArrowRight');
  state = await answersState(page);
  assert.deepEqual([state.rows, state.bottom], [['01 | last | answer last | shown'], [null, 'See scoring guide →', 'Reveal All']]);
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.evaluate(() => activeScreen), 'final');
  assert.deepEqual(pageErrors, []);
});

test('Continue labels: the next round with questions, the scoring guide, or the scores with teams', async (t) => {
  const { page, pageErrors } = await start(t);
  const labels = async (id) => {
    await launch(page, id);
    const seen = [];
    while (await page.evaluate(() => activeScreen !== 'final')) {
      const screen = await page.evaluate(() => activeScreen);
      if (screen === 'scoreEntry') {
        await page.click('#skipScoringBtn');
        continue;
      }
      await toAnswers(page);
      // Continue stays away, and a click on it does nothing, until every answer is out.
      const early = await page.evaluate(() => { el.continueBtn.click(); return [el.continueBtn.hidden, activeScreen]; });
      assert.deepEqual(early, [true, 'answers']);
      await page.click('#revealAllBtn');
      seen.push(await page.textContent('#continueBtn'));
      await page.click('#continueBtn');
    }
    await page.evaluate(() => playAgain());
    return seen;
  };
  assert.deepEqual(await labels('sizes'), ['Continue to Round 2 →', 'Continue to Round 3 →', 'See scoring guide →']);
  assert.deepEqual(await labels('gap'), ['Continue to Round 3 →', 'See scoring guide →']);
  await page.evaluate(() => { teams = ['Owls', 'Larks']; });
  assert.deepEqual(await labels('sizes'), ['📝 Enter Scores →', '📝 Enter Scores →', '📝 Enter Scores →']);
  assert.deepEqual(pageErrors, []);
});

test('review from the final screen: every answer shown, the chooser marks the round, Return to scores', async (t) => {
  const { page, pageErrors } = await start(t);
  await launch(page, 'sizes');
  await page.evaluate(() => AppRouter.navigate('final'));
  const chooser = () => page.evaluate(() => ({
    shown: !el.reviewRoundChooser.hidden,
    buttons: [...el.reviewRoundChooser.querySelectorAll('.review-round-btn')].map((b) =>
      `${b.textContent}${b.classList.contains('selected') ? ' *' : ''}${b.getAttribute('aria-pressed') === 'true' ? ' pressed' : ''}`),
  }));

  await page.click('#scoringGuideReviewBtn');
  let state = await answersState(page);
  assert.deepEqual([state.label, state.rows.map((r) => r.split(' | ')[3]), state.tones, state.bottom],
    ['Round 1', ['shown', 'shown', 'shown', 'shown'], [], [null, 'Return to scores', 'Reveal All']]);
  assert.deepEqual(await chooser(), { shown: true, buttons: ['Round 1 Answers * pressed', 'Round 2 Answers', 'Round 3 Answers'] });

  await page.click('.review-round-btn[data-round="2"]');
  state = await answersState(page);
  assert.deepEqual([state.label, state.rows, state.bottom], ['Round 3', ['01 | last | answer last | shown'],
    [null, 'Return to scores', 'Reveal All']]);
  assert.deepEqual((await chooser()).buttons, ['Round 1 Answers', 'Round 2 Answers', 'Round 3 Answers * pressed']);
  await page.click('.review-round-btn[data-round="1"]');
  state = await answersState(page);
  assert.deepEqual([state.label, state.rows.length, state.top], ['Round 2', 5, [null, 'Return to scores', 'Reveal All']]);

  await page.click('#continueTopBtn');
  assert.equal(await page.evaluate(() => [activeScreen, el.scoringGuideIntro.textContent].join('|')),
    'final|Scoring guide for 10 questions:');

  // A new round of answers hides the chooser again and starts with every answer covered.
  await page.evaluate(() => { currentRound = 0; showAnswers(); });
  assert.deepEqual([(await chooser()).shown, (await answersState(page)).rows.filter((r) => r.endsWith('hidden')).length], [false, 4]);

  // A pack whose first round is empty reviews its first round with questions.
  await page.evaluate(() => playAgain());
  await openPack(page, 'gap');
  await page.evaluate(async () => {
    questions = questions.map((q) => ({ ...q, round: q.round + 1 }));
    updateQuizMetadataUI();
    AppRouter.navigate('final');
  });
  await page.click('#scoringGuideReviewBtn');
  assert.deepEqual((await answersState(page)).rows, ['01 | r1 | answer r1 | shown']);
  assert.deepEqual(pageErrors, []);
});
