'use strict';
// One whole quiz night in the real application, driven as a host would: three teams typed into the
// Player List, the built-in pack in the timed mode, every question of every round moved on by
// key, every answer uncovered by Space, each round's scores typed in, the podium, the fireworks, then Play Again
// and a new Launch. Every step waits for the screen it leads to, so countdowns and timers that
// take their time are waited out rather than assumed away.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { startApp, makeDataHome } = require('./app-driver.js');

const HOME_SHOWN = "typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home'"
  + " && !!document.querySelector('#featuredGridArea .poster-card[data-id=\"default\"] .poster-play-btn')";
const KEY = { right: '\uE014', space: '\uE00D', enter: '\uE007' };
const TEAMS = ['Owls', 'Larks', 'Foxes'];
// Correct answers per round, team by team: Larks win, Owls and Foxes share second place.
const SCORES = [[6, 8, 5], [7, 7, 9], [5, 9, 6], [8, 6, 7], [4, 10, 3]];

async function press(app, key) {
  await app.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: [
    { type: 'keyDown', value: key }, { type: 'keyUp', value: key }] }] });
}

async function element(app, selector) {
  const found = await app.command('POST', '/element', { using: 'css selector', value: selector });
  return Object.values(found)[0];
}

async function click(app, selector) {
  await app.command('POST', `/element/${await element(app, selector)}/click`, {});
}

async function type(app, selector, text) {
  await app.command('POST', `/element/${await element(app, selector)}/value`, { text });
}

/** Where the run stands; a step is done once this has changed. */
const WHERE = `[AppRouter.activeScreen, currentRound, currentIndex,
  document.querySelectorAll('#answersList .answer-value.is-hidden').length].join('/')`;

async function where(app) {
  return app.eval(`return ${WHERE};`);
}

async function stepBy(app, act) {
  const before = await where(app);
  await act();
  await app.waitForPage(`${WHERE} !== ${JSON.stringify(before)}`, 30000);
}

// How many pixels of the fireworks canvas hold any paint.
const CANVAS_HAS_PAINT = `(() => { const c = document.getElementById('fireworksCanvas');
  if (!c || !c.width || !c.height) return 0;
  const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let painted = 0; for (let i = 3; i < data.length; i += 4) if (data[i]) painted++; return painted; })()`;

test('a whole quiz night on the built-in pack, by keys, with three teams', async () => {
  const dataHome = makeDataHome();
  const app = await startApp({ dataHome });
  try {
    await app.waitForPage(HOME_SHOWN);
    await app.eval(`document.querySelector('#featuredGridArea .poster-card[data-id="default"] .poster-play-btn').click();`);
    await app.waitForPage("AppRouter.activeScreen === 'setup' && questions.length === 50");

    for (const name of TEAMS) {
      await type(app, '#teamNameInput', name);
      await press(app, KEY.enter);
    }
    assert.equal(await app.eval("return document.getElementById('teamCountNote').textContent;"), '3 players registered');
    // The timed mode, with a timer long enough never to move the run on by itself.
    await click(app, 'input[name="progressionMode"][value="timer"]');
    await app.eval(`const field = document.getElementById('timerSecondsInput'); field.value = '300';
      document.getElementById('splashSecondsInput').value = '1';`);

    await click(app, '#launchQuizBtn');
    await app.waitForPage("AppRouter.activeScreen === 'welcome'");
    await click(app, '#startQuizBtn');

    const seen = { questions: [], types: new Set(), reveals: 0, rounds: 0 };
    for (let guard = 0; guard < 400; guard++) {
      const screen = await app.eval('return AppRouter.activeScreen;');
      if (screen === 'final') break;
      if (screen === 'splash') {
        await stepBy(app, () => press(app, KEY.right));
      } else if (screen === 'question') {
        const shown = await app.eval(`return [currentRound, currentIndex, roundQuestions(currentRound)[currentIndex].type,
          document.getElementById('questionText').textContent];`);
        seen.questions.push(`${shown[0] + 1}.${shown[1] + 1}`);
        seen.types.add(shown[2]);
        await stepBy(app, () => press(app, KEY.right));
      } else if (screen === 'break') {
        await stepBy(app, () => click(app, '#showAnswersBtn'));
      } else if (screen === 'answers') {
        const revealing = await app.eval("return !document.getElementById('revealNextBtn').hidden;");
        if (revealing) seen.reveals += 1;
        await stepBy(app, () => press(app, KEY.space));
      } else if (screen === 'scoreEntry') {
        const round = await app.eval('return pendingScoreRound;');
        const focused = await app.eval("return document.activeElement === document.querySelector('#scoreEntryList .score-input');");
        assert.ok(focused, `round ${round + 1}: the first score field has the focus`);
        const fields = await app.command('POST', '/elements', { using: 'css selector', value: '#scoreEntryList .score-input' });
        assert.equal(fields.length, 3);
        for (const [i, field] of fields.entries()) {
          await app.command('POST', `/element/${Object.values(field)[0]}/value`, { text: String(SCORES[round][i]) });
        }
        seen.rounds += 1;
        await stepBy(app, () => click(app, '#saveScoresBtn'));
      } else {
        throw new Error(`the run stopped on ${screen}`);
      }
    }

    assert.equal(seen.questions.length, 50);
    assert.deepEqual(seen.questions.slice(0, 2), ['1.1', '1.2']);
    assert.equal(seen.questions.at(-1), '5.10');
    assert.deepEqual([...seen.types].sort(), ['image', 'mc', 'music', 'text']);
    assert.equal(seen.reveals, 50, 'every answer uncovered one by one');
    assert.equal(seen.rounds, 5);

    const podium = await app.eval(`const names = (id) => [...document.querySelectorAll('#' + id + ' .podium-name')].map((n) => n.textContent);
      const total = (id) => { const t = document.querySelector('#' + id + ' .podium-total'); return t ? t.textContent : null; };
      return { first: [names('podiumFirst'), total('podiumFirst')], second: [names('podiumSecond'), total('podiumSecond')],
        third: document.getElementById('podiumThird').classList.contains('is-placeholder'),
        badges: [...document.querySelectorAll('#podiumFirst .round-badge')].map((b) => b.textContent),
        banner: !document.getElementById('tiebreakBanner').hidden };`);
    assert.deepEqual(podium, {
      first: [['Larks'], '40 pts'],
      second: [['Owls', 'Foxes', 'Owls', 'Foxes'], '30 pts'],
      third: true,
      badges: ['R1: 8', 'R2: 7', 'R3: 9', 'R4: 6', 'R5: 10'],
      banner: false,
    });

    // The celebration draws over the final screen and is wiped when the screen is left.
    await app.waitForPage(`${CANVAS_HAS_PAINT} > 0`);
    await click(app, '#playAgainBtn');
    await app.waitForPage("AppRouter.activeScreen === 'setup'");
    assert.equal(await app.eval(`return ${CANVAS_HAS_PAINT};`), 0);
    await click(app, '#launchQuizBtn');
    await app.waitForPage("AppRouter.activeScreen === 'welcome'");
    const after = await app.eval(`return [currentRound, currentIndex, roundScores.size, teams.join(','),
      document.getElementById('welcomeTitle').textContent];`);
    assert.deepEqual(after, [0, 0, 0, TEAMS.join(','), 'Noggintrix Showcase']);
  } finally {
    await app.close();
    fs.rmSync(dataHome, { recursive: true, force: true });
  }
});
