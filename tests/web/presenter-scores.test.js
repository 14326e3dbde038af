'use strict';
// The Player List card, the score entry and the final screen on the real main page, with
// Playwright's clock paused: adding and removing teams (stored, restored, double clicks), team
// names that hold markup or name Object members, the score fields' checks, skipped rounds, the
// podium and grid for the awkward totals, the grid's own scrolling, the scoring guide, and a
// studio preview whose scores never count.

const test = require('node:test');
const assert = require('node:assert/strict');
const { openPresenter, openPack, launch, question } = require('./presenter-page');

const TEAMS_KEY = 'ruzidiVozez.teams';
const MARKUP_NAME = '<b>"Q" & co</b><img src=x>';

const PACKS = {
  // three rounds: 10, 2 and 1 questions
  night: {
    name: 'Night',
    questions: [
      ...Array.from({ length: 10 }, (_, i) => question(1, `r1 q${i + 1}`)),
      question(2, 'r2 q1'), question(2, 'r2 q2'),
      question(3, 'r3 q1'),
    ],
  },
  single: { name: 'Single', questions: [question(1, 'only')] },
};

async function start(t, options = {}) {
  const env = await openPresenter(t, { packs: PACKS, clock: true, ...options });
  await env.page.clock.pauseAt(Date.now() + 60000);
  return env;
}

/** From a question of the run to the score entry of its round. */
async function toScoreEntry(page) {
  for (let guard = 0; await page.evaluate(() => activeScreen === 'question'); guard++) {
    assert.ok(guard < 50, 'the round never ended');
    await page.keyboard.press('ArrowRight');
  }
  await page.click('#showAnswersBtn');
  await page.click('#revealAllBtn');
  await page.click('#continueBtn');
}

function chips(page) {
  return page.evaluate(() => ({
    names: [...el.teamList.querySelectorAll('.team-chip')].map((chip) => chip.querySelector('.team-chip-name').textContent),
    removes: [...el.teamList.querySelectorAll('.team-chip-remove')].map((b) => `${b.textContent} ${b.title} ${b.getAttribute('aria-label')}`),
    note: el.teamCountNote.textContent,
    removeAllDisabled: el.removeAllTeamsBtn.disabled,
    stored: localStorage.getItem('ruzidiVozez.teams'),
    teams: [...teams],
  }));
}

function finalState(page) {
  return page.evaluate(() => {
    const slot = (node) => ({
      placeholder: node.classList.contains('is-placeholder'),
      visible: getComputedStyle(node).visibility === 'visible' && node.getClientRects().length > 0,
      medal: node.querySelector('.podium-medal') ? node.querySelector('.podium-medal').textContent : null,
      names: [...node.querySelectorAll('.podium-name')].map((n) => n.textContent),
      scrolling: !!node.querySelector('.podium-names.is-shared .podium-names-track'),
      badges: [...node.querySelectorAll('.round-badge')].map((b) => b.textContent),
      total: node.querySelector('.podium-total') ? node.querySelector('.podium-total').textContent : null,
    });
    return {
      second: slot(el.podiumSecond),
      first: slot(el.podiumFirst),
      third: slot(el.podiumThird),
      grid: [...el.leaderboardGrid.querySelectorAll('.leaderboard-row')].map((row) => [
        row.querySelector('.leaderboard-rank').textContent, row.querySelector('.leaderboard-name').textContent,
        [...row.querySelectorAll('.round-badge')].map((b) => b.textContent).join(','),
        row.querySelector('.leaderboard-total').textContent].join(' | ')),
      banner: !el.tiebreakBanner.hidden,
    };
  });
}

/** Shows the final screen for `list` teams with `table` scores (name -> list, null = skipped). */
function showFinal(page, list, table) {
  return page.evaluate(({ names, entries }) => {
    teams = names;
    roundScores = new Map(entries.map(([name, scores]) => [name, scores.map((x) => (x === null ? undefined : x))]));
    AppRouter.navigate('final');
  }, { names: list, entries: Object.entries(table) });
}

test('the Player List card: add, duplicates, remove, remove all, stored and restored', async (t) => {
  const { page, pageErrors } = await start(t);
  await openPack(page, 'night');
  assert.deepEqual(await chips(page), { names: [], removes: [], note: 'No players added — scoring will be skipped',
    removeAllDisabled: true, stored: null, teams: [] });

  await page.fill('#teamNameInput', '  Owls  ');
  await page.click('#addTeamBtn');
  assert.deepEqual(await page.evaluate(() => [el.teamNameInput.value, document.activeElement === el.teamNameInput]), ['', true]);
  await page.fill('#teamNameInput', 'owls');
  await page.press('#teamNameInput', 'Enter');
  await page.fill('#teamNameInput', 'Owls');
  await page.press('#teamNameInput', 'Enter');
  assert.equal(await page.textContent('#toast'), '"Owls" is already added');
  assert.equal(await page.inputValue('#teamNameInput'), 'Owls', 'a refused name stays in the field');
  await page.fill('#teamNameInput', '   ');
  await page.click('#addTeamBtn');
  // The field takes at most 30 characters.
  await page.fill('#teamNameInput', '');
  await page.type('#teamNameInput', 'x'.repeat(35));
  await page.click('#addTeamBtn');
  const long = 'x'.repeat(30);
  assert.deepEqual(await chips(page), {
    names: ['Owls', 'owls', long],
    removes: ['× Remove Remove Owls', '× Remove Remove owls', `× Remove Remove ${long}`],
    note: '3 players registered',
    removeAllDisabled: false,
    stored: JSON.stringify(['Owls', 'owls', long]),
    teams: ['Owls', 'owls', long],
  });

  // A double click on a chip's × removes that chip only, not the one that moves into its place.
  await page.dblclick('.team-chip:nth-child(1) .team-chip-remove');
  assert.deepEqual((await chips(page)).names, ['owls', long]);
  await page.click('.team-chip:nth-child(2) .team-chip-remove');
  assert.deepEqual(await chips(page), { names: ['owls'], removes: ['× Remove Remove owls'], note: '1 player registered',
    removeAllDisabled: false, stored: '["owls"]', teams: ['owls'] });

  // Restored at the next start.
  await page.fill('#teamNameInput', MARKUP_NAME);
  await page.click('#addTeamBtn');
  await page.reload();
  await page.waitForFunction(() => typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home');
  await openPack(page, 'night');
  assert.deepEqual((await chips(page)).names, ['owls', MARKUP_NAME]);
  assert.equal(await page.evaluate(() => el.teamList.querySelectorAll('b, img').length), 0);

  await page.click('#removeAllTeamsBtn');
  assert.deepEqual(await chips(page), { names: [], removes: [], note: 'No players added — scoring will be skipped',
    removeAllDisabled: true, stored: '[]', teams: [] });
  assert.equal(await page.textContent('#toast'), 'Player list cleared.');
  assert.deepEqual(pageErrors, []);
});

test('a team name counts what a person sees: 29 graphemes of emoji and words fit, 31 are refused', async (t) => {
  const { page, pageErrors } = await start(t);
  await openPack(page, 'night');
  const unicorn = '🦄🌈 Unicorn Rainbow Sparkles 🎉'; // 29 graphemes, 32 UTF-16 units
  assert.equal(await page.getAttribute('#teamNameInput', 'maxlength'), null);
  await page.fill('#teamNameInput', unicorn);
  await page.click('#addTeamBtn');
  assert.deepEqual((await chips(page)).names, [unicorn]);

  // Typing on past the limit: the 31st grapheme does not go in.
  await page.type('#teamNameInput', `${'x'.repeat(29)}🎉🎈`);
  assert.equal(await page.inputValue('#teamNameInput'), `${'x'.repeat(29)}🎉`);
  await page.press('#teamNameInput', 'Enter');
  assert.deepEqual((await chips(page)).names, [unicorn, `${'x'.repeat(29)}🎉`]);

  // A name past the limit that reaches the check all the same is refused with the usual line.
  const tooLong = `${unicorn}!!`;
  await page.evaluate((name) => { el.teamNameInput.value = name; }, tooLong);
  await page.click('#addTeamBtn');
  assert.equal(await page.textContent('#toast'), 'A player or team name can be at most 30 characters long.');
  assert.deepEqual((await chips(page)).names, [unicorn, `${'x'.repeat(29)}🎉`]);
  assert.deepEqual(pageErrors, []);
});

test('a stored list that is damaged or hand-edited starts with the names it can hold', async (t) => {
  const { page, pageErrors } = await start(t, { storage: { [TEAMS_KEY]: JSON.stringify([' A ', 'A', '', 7, 'B', 'x'.repeat(31)]) } });
  await openPack(page, 'night');
  assert.deepEqual((await chips(page)).names, ['A', 'B']);
  await page.evaluate(() => { localStorage.setItem('ruzidiVozez.teams', '{not json'); });
  await page.reload();
  await page.waitForFunction(() => typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home');
  await openPack(page, 'night');
  assert.deepEqual((await chips(page)).names, []);
  assert.deepEqual(pageErrors, []);
});

test('score entry: the checks, focus, skipped rounds and double clicks; names as text, __proto__ included', async (t) => {
  const { page, pageErrors } = await start(t, { storage: { [TEAMS_KEY]: JSON.stringify([MARKUP_NAME, '__proto__', 'constructor']) } });
  await launch(page, 'night');
  await toScoreEntry(page);
  const entry = () => page.evaluate(() => ({
    screen: activeScreen,
    label: el.scoreEntryRoundLabel.textContent,
    subtitle: el.scoreEntrySubtitle.textContent,
    rows: [...el.scoreEntryList.querySelectorAll('.score-row')].map((row) => [
      row.querySelector('.score-team-name').textContent, row.querySelector('.score-input').getAttribute('aria-label'),
      row.querySelector('.score-input').value, row.querySelector('.score-max').textContent,
      row.querySelector('.score-input').classList.contains('is-invalid') ? 'invalid' : 'ok'].join(' | ')),
    focused: document.activeElement === el.scoreEntryList.querySelector('.score-input'),
    injected: document.querySelectorAll('#scoreEntryList b, #scoreEntryList img').length,
  }));
  assert.deepEqual(await entry(), {
    screen: 'scoreEntry',
    label: 'Round 1 Scores',
    subtitle: "Enter each team's correct answers for Round 1 (max: 10)",
    rows: [`${MARKUP_NAME} | Score for ${MARKUP_NAME} |  | / 10 | ok`, '__proto__ | Score for __proto__ |  | / 10 | ok',
      'constructor | Score for constructor |  | / 10 | ok'],
    focused: true,
    injected: 0,
  });

  const fields = '#scoreEntryList .score-input';
  const fill = async (values) => {
    for (const [i, value] of values.entries()) await page.locator(fields).nth(i).fill(value);
  };
  await fill(['10', '11', '']);
  await page.click('#saveScoresBtn');
  let seen = await entry();
  assert.deepEqual([seen.screen, seen.rows.map((r) => r.split(' | ').pop())], ['scoreEntry', ['ok', 'invalid', 'invalid']]);
  assert.equal(await page.textContent('#toast'), 'Scores must be between 0 and 10 (questions in this round)');
  assert.equal(await page.evaluate(() => roundScores.size), 0, 'nothing stored while a field is wrong');
  // Typing into a marked field takes its mark away.
  await page.locator(fields).nth(1).fill('7.9');
  seen = await entry();
  assert.deepEqual(seen.rows.map((r) => r.split(' | ').pop()), ['ok', 'ok', 'invalid']);
  await page.locator(fields).nth(2).fill('-1');
  await page.click('#saveScoresBtn');
  assert.deepEqual((await entry()).rows.map((r) => r.split(' | ').pop()), ['ok', 'ok', 'invalid']);
  await page.locator(fields).nth(2).fill('0');
  // A double click saves once and moves on by one round only.
  await page.dblclick('#saveScoresBtn');
  assert.deepEqual(await page.evaluate(() => [activeScreen, currentRound, currentIndex]), ['question', 1, 0]);

  // Round 2 skipped, round 3 scored.
  await toScoreEntry(page);
  assert.equal((await entry()).subtitle, "Enter each team's correct answers for Round 2 (max: 2)");
  await page.dblclick('#skipScoringBtn');
  assert.deepEqual(await page.evaluate(() => [activeScreen, currentRound]), ['question', 2]);
  await toScoreEntry(page);
  await fill(['1', '0', '1']);
  await page.click('#saveScoresBtn');
  assert.equal(await page.evaluate(() => activeScreen), 'final');
  assert.deepEqual(await finalState(page), {
    second: { placeholder: false, visible: true, medal: '🥈', names: ['__proto__'], scrolling: false,
      badges: ['R1: 7', 'R2: –', 'R3: 0'], total: '7 pts' },
    first: { placeholder: false, visible: true, medal: '🥇', names: [MARKUP_NAME], scrolling: false,
      badges: ['R1: 10', 'R2: –', 'R3: 1'], total: '11 pts' },
    third: { placeholder: false, visible: true, medal: '🥉', names: ['constructor'], scrolling: false,
      badges: ['R1: 0', 'R2: –', 'R3: 1'], total: '1 pts' },
    grid: [],
    banner: false,
  });
  assert.equal(await page.evaluate(() => document.querySelectorAll('#finalScreen b, #finalScreen img').length), 0);

  // Play Again empties the scores; the teams stay.
  await page.click('#playAgainBtn');
  assert.deepEqual(await page.evaluate(() => [roundScores.size, teams.length]), [0, 3]);
  assert.deepEqual(pageErrors, []);
});

test('the podium and the grid for the awkward totals', async (t) => {
  const { page, pageErrors } = await start(t);
  await openPack(page, 'night');
  const empty = { placeholder: true, visible: false, medal: null, names: [], scrolling: false, badges: [], total: null };
  const team = (medal, names, badges, total, scrolling = false) =>
    ({ placeholder: false, visible: true, medal, names, scrolling, badges, total });

  await showFinal(page, ['A', 'B', 'C'], { A: [5, 5], B: [4, 6], C: [8, 0] });
  assert.deepEqual(await finalState(page), {
    second: empty,
    // a shared rank: the names twice, so the scroll loops without a jump
    first: team('🥇', ['A', 'B', 'A', 'B'], ['R1: 5', 'R2: 5'], '10 pts', true),
    third: team('🥉', ['C'], ['R1: 8', 'R2: 0'], '8 pts'),
    grid: [],
    banner: true,
  });
  // The placeholder keeps its place: the centre slot stays in the middle.
  const places = await page.evaluate(() => [el.podiumSecond, el.podiumFirst, el.podiumThird].map((n) => {
    const box = n.getBoundingClientRect();
    return [Math.round(box.left), Math.round(box.width)];
  }));
  assert.equal(places[0][1], places[2][1], 'the placeholder is as wide as the third slot');
  assert.ok(places[0][0] < places[1][0] && places[1][0] < places[2][0]);
  const marquee = await page.evaluate(() => {
    const track = el.podiumFirst.querySelector('.podium-names-track');
    const frame = track.parentElement;
    const style = getComputedStyle(track);
    return { duration: style.animationDuration, iterations: style.animationIterationCount, oneLine:
      frame.getBoundingClientRect().height < track.getBoundingClientRect().height / 3 };
  });
  assert.deepEqual(marquee, { duration: '8s', iterations: 'infinite', oneLine: true });

  await showFinal(page, ['N9', 'N5', 'N12', 'N7', 'M9'], { N9: [9], N5: [5], N12: [12], N7: [7], M9: [9] });
  assert.deepEqual(await finalState(page), {
    second: team('🥈', ['N9', 'M9', 'N9', 'M9'], ['R1: 9'], '9 pts', true),
    first: team('🥇', ['N12'], ['R1: 12'], '12 pts'),
    third: empty,
    grid: ['#4 | N7 | R1: 7 | 7 pts', '#5 | N5 | R1: 5 | 5 pts'],
    banner: false,
  });

  await showFinal(page, ['Solo'], { Solo: [3] });
  const solo = await finalState(page);
  assert.deepEqual([solo.second.visible, solo.first, solo.third.visible, solo.banner],
    [false, team('🥇', ['Solo'], ['R1: 3'], '3 pts'), false, false]);

  // Every round skipped: all share the centre slot with 0 and no badges.
  await showFinal(page, ['A', 'B', 'C'], { A: [null, null], B: [], C: [null] });
  const skipped = await finalState(page);
  assert.deepEqual([skipped.first, skipped.second.placeholder, skipped.third.placeholder, skipped.banner],
    [team('🥇', ['A', 'B', 'C', 'A', 'B', 'C'], [], '0 pts', true), true, true, true]);
  assert.deepEqual(pageErrors, []);
});

test('the grid scrolls itself 3 s after the build, only one scroll at a time, and stops off screen', async (t) => {
  const { page, pageErrors } = await start(t);
  await openPack(page, 'night');
  const names = Array.from({ length: 24 }, (_, i) => `Team ${String(i + 1).padStart(2, '0')}`);
  const table = Object.fromEntries(names.map((name, i) => [name, [30 - i]]));
  await page.evaluate(() => {
    window.__gridTickers = [];
    const start = window.setInterval;
    window.setInterval = (fn, ms, ...rest) => {
      const id = start(fn, ms, ...rest);
      if (ms === 30) window.__gridTickers.push(id);
      return id;
    };
  });
  await showFinal(page, names, table);
  const grid = () => page.evaluate(() => ({ top: el.leaderboardGrid.scrollTop, height: el.leaderboardGrid.clientHeight,
    content: el.leaderboardGrid.scrollHeight, bar: el.leaderboardGrid.offsetWidth - el.leaderboardGrid.clientWidth }));
  const first = await grid();
  assert.ok(first.height <= 250 && first.content > first.height, JSON.stringify(first));
  assert.equal(first.bar, 0, 'no scroll bar');
  await page.clock.runFor(2990);
  assert.equal((await grid()).top, 0);

  // Built again (final, review, final): the earlier scroll is replaced, not doubled.
  await page.click('#reviewAnswersBtn');
  await page.click('#continueBtn');
  await page.clock.runFor(3000 + 30 * 20);
  const after = (await grid()).top;
  assert.ok(after >= 9 && after <= 10.5, `20 steps of half a pixel: ${after}`);

  // Down to the bottom, then back to the top.
  const bottom = first.content - first.height;
  await page.clock.runFor(30 * Math.ceil((bottom - after) * 2));
  const low = (await grid()).top;
  assert.ok(low >= bottom - 1, `at the bottom: ${low} of ${bottom}`);
  await page.clock.runFor(30);
  assert.equal((await grid()).top, 0, 'jumped back to the top');

  // Off the final screen the ticker finds the grid gone and clears itself.
  await page.evaluate(() => {
    window.__cleared = [];
    const clear = window.clearInterval;
    window.clearInterval = (id) => { window.__cleared.push(id); return clear(id); };
  });
  await page.click('#playAgainBtn');
  await page.clock.runFor(3000);
  assert.equal(await page.evaluate(() => window.__cleared.includes(window.__gridTickers.at(-1))), true);
  assert.deepEqual(pageErrors, []);
});

test('without teams: the scoring guide for the questions a run can present', async (t) => {
  const { page, pageErrors } = await start(t);
  const guide = () => page.evaluate(() => ({
    intro: el.scoringGuideIntro.textContent,
    bands: [...el.scoringBands.querySelectorAll('.scoring-band')].map((b) =>
      `${b.querySelector('.scoring-band-range').textContent} ${b.querySelector('.scoring-band-label').textContent}`),
    leaderboard: !el.leaderboardPanel.hidden,
  }));
  await openPack(page, 'night');
  await page.evaluate(() => AppRouter.navigate('final'));
  assert.deepEqual(await guide(), {
    intro: 'Scoring guide for 13 questions:',
    bands: ['12–13 Trivia royalty', '10–11 Noggintrix heroes', '7–9 Strong showing', '5–6 Respectable effort',
      '0–4 Excellent team name'],
    leaderboard: false,
  });
  await openPack(page, 'single');
  await page.evaluate(() => AppRouter.navigate('final'));
  assert.deepEqual(await guide(), { intro: 'Scoring guide for 1 question:', bands: ['1–1 Trivia royalty', '0–0 Respectable effort'],
    leaderboard: false });
  // Bands side by side, one under another on a narrow window.
  const columns = () => page.$$eval('#scoringBands .scoring-band', (bands) => new Set(bands.map((b) => b.getBoundingClientRect().top)).size);
  assert.equal(await columns(), 1);
  await page.setViewportSize({ width: 700, height: 800 });
  assert.equal(await columns(), 2);
  assert.deepEqual(pageErrors, []);
});

test('scores entered during a studio preview are not recorded', async (t) => {
  const { page, pageErrors } = await start(t, { storage: { [TEAMS_KEY]: '["Owls"]' } });
  await launch(page, 'single');
  await toScoreEntry(page);
  await page.evaluate(() => { window.isPreviewMode = true; });
  await page.locator('#scoreEntryList .score-input').fill('1');
  await page.click('#saveScoresBtn');
  assert.deepEqual(await page.evaluate(() => [activeScreen, roundScores.size]), ['final', 0]);
  await page.evaluate(() => { window.isPreviewMode = false; });
  assert.deepEqual(pageErrors, []);
});
