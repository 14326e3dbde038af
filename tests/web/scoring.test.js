'use strict';
// The results arithmetic in a vm context: leaderboard order, competition ranks and groups, round
// badges with skipped rounds, the scoring guide's bands, a score field's text, answers as shown,
// and the Player List's stored list read back (hand-edited or damaged stores included).

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPageScripts, hostValue } = require('./load-page-scripts');

const TEAMS_KEY = 'ruzidiVozez.teams';

function loadScoring(localStorage = {}, globals = {}) {
  return loadPageScripts(['assets/js/presenter/scoring.js', 'assets/js/presenter/team-list.js'], { localStorage, globals: { el: {}, ...globals } });
}

/** Scores per team as the page keeps them: a Map of lists by round position, holes for skipped rounds. */
function scoreMap(ctx, table) {
  return ctx.__run(`new Map(${JSON.stringify(Object.entries(table))}.map(([name, list]) =>
    [name, list.map((x) => (x === null ? undefined : x))]))`);
}

test('leaderboard: order, ranks, groups, the tiebreak and round badges', () => {
  const ctx = loadScoring();
  const { Scoring } = ctx;
  const cases = [
    // [label, teams, scores by team (null = skipped), expected [name, total, rank], groups by rank, tie]
    ['10, 10, 8', ['A', 'B', 'C'], { A: [5, 5], B: [4, 6], C: [8, 0] },
      [['A', 10, 1], ['B', 10, 1], ['C', 8, 3]], [[1, ['A', 'B']], [3, ['C']]], true],
    ['12, 9, 9, 7, 5 listed out of order', ['Nine', 'Five', 'Twelve', 'Seven', 'Nine too'],
      { Nine: [9], Five: [5], Twelve: [12], Seven: [7], 'Nine too': [9] },
      [['Twelve', 12, 1], ['Nine', 9, 2], ['Nine too', 9, 2], ['Seven', 7, 4], ['Five', 5, 5]],
      [[1, ['Twelve']], [2, ['Nine', 'Nine too']], [4, ['Seven']], [5, ['Five']]], false],
    ['one team', ['Solo'], { Solo: [3, null, 4] }, [['Solo', 7, 1]], [[1, ['Solo']]], false],
    ['every round skipped', ['A', 'B', 'C'], {}, [['A', 0, 1], ['B', 0, 1], ['C', 0, 1]], [[1, ['A', 'B', 'C']]], true],
    ['names that are Object members keep their scores', ['__proto__', 'constructor', 'toString'],
      { ['__proto__']: [2], constructor: [3, 3], toString: [1] },
      [['constructor', 6, 1], ['__proto__', 2, 2], ['toString', 1, 3]], [[1, ['constructor']], [2, ['__proto__']], [3, ['toString']]], false],
    ['no teams', [], {}, [], [], false],
  ];
  for (const [label, teams, table, expected, groups, tie] of cases) {
    const entries = Scoring.rankTeams(ctx.__run(JSON.stringify(teams)), scoreMap(ctx, table));
    assert.deepEqual(hostValue(entries.map((e) => [e.name, e.total, e.rank])), expected, label);
    assert.deepEqual(hostValue(Scoring.groupByRank(entries).map((g) => [g.rank, g.entries.map((e) => e.name)])), groups, label);
    assert.equal(Scoring.topIsTied(entries), tie, label);
  }

  const badges = [
    // [scores (null = skipped), badges]
    [[4, null, 6], ['R1: 4', 'R2: –', 'R3: 6']],
    [[4], ['R1: 4']],
    [[null, null, 2], ['R1: –', 'R2: –', 'R3: 2']],
    [[4, null, null], ['R1: 4']],
    [[0], ['R1: 0']],
    [[], []],
    [[null], []],
  ];
  for (const [list, expected] of badges) {
    const map = scoreMap(ctx, { T: list });
    assert.deepEqual(hostValue(Scoring.roundBadges(map.get('T'))), expected, JSON.stringify(list));
  }
  assert.deepEqual(hostValue(Scoring.roundBadges(undefined)), []);
});

test('scoring guide bands for T questions', () => {
  const { Scoring } = loadScoring();
  const show = (count) => hostValue(Scoring.scoringBands(count)).filter((b) => b.shown).map((b) => `${b.lower}–${b.upper}`);
  const cases = [
    [50, ['45–50', '38–44', '28–37', '18–27', '0–17']],
    [10, ['9–10', '8–8', '6–7', '4–5', '0–3']],
    // 0.35 × 90 falls just below 31.5
    [90, ['81–90', '68–80', '50–67', '31–49', '0–30']],
    // Below 4 questions bands whose lower bound passes their upper one are not shown.
    [2, ['2–2', '1–1', '0–0']],
    [1, ['1–1', '0–0']],
    [0, ['0–0']],
  ];
  for (const [count, expected] of cases) assert.deepEqual(show(count), expected, `T = ${count}`);
  assert.deepEqual(hostValue(Scoring.scoringBands(2)).map((b) => [b.lower, b.upper]), [[2, 2], [2, 1], [1, 1], [1, 0], [0, 0]]);
  assert.deepEqual(hostValue(Scoring.scoringBands(50)).map((b) => b.label),
    ['Trivia royalty', 'Noggintrix heroes', 'Strong showing', 'Respectable effort', 'Excellent team name']);
});

test('a score field read against the round size', () => {
  const { Scoring } = loadScoring();
  const cases = [
    // [text, max, score or null]
    ['10', 10, 10],
    ['11', 10, null],
    ['', 10, null],
    ['   ', 10, null],
    ['7.9', 10, 7],
    ['-1', 10, null],
    ['0', 10, 0],
    ['-0.5', 10, 0],
    [' 3 ', 10, 3],
    ['1e1', 10, 10],
    ['1e400', 10, null],
    ['3 points', 10, 3],
    ['abc', 10, null],
    ['0', 0, 0],
    ['1', 0, null],
    [null, 10, null],
  ];
  for (const [text, max, expected] of cases) {
    const score = Scoring.parseScore(text, max);
    assert.ok(Object.is(score, expected), `${JSON.stringify(text)} of ${max}: ${score}`);
  }
});

test('answers as the answers screen shows them', () => {
  const { Scoring } = loadScoring();
  const mc = (answer, options) => ({ type: 'mc', answer, options });
  const cases = [
    [mc('B', { A: 'Rome', B: 'Paris' }), 'B — Paris'],
    [mc('B', { A: 'Rome', B: '' }), 'B'],
    [mc('B', { A: 'Rome', B: '  ' }), 'B'],
    [mc('B', null), 'B'],
    [mc('constructor', {}), 'constructor'],
    [mc('E', { E: 'not a choice' }), 'E'],
    [{ type: 'text', answer: 'Paris', options: { A: 'x' } }, 'Paris'],
    [{ type: 'text', answer: 42 }, '42'],
    [{ type: 'text' }, ''],
    [null, ''],
  ];
  for (const [question, expected] of cases) assert.equal(Scoring.answerText(question), expected, JSON.stringify(question));
});

test('the stored Player List is read back as names the card could have made', () => {
  const cases = [
    // [stored text (undefined = absent), teams]
    [undefined, []],
    ['not json', []],
    ['{"A":1}', []],
    ['"A"', []],
    ['null', []],
    [JSON.stringify(['A', ' A ', 'a', '', '   ', 'x'.repeat(31), `  ${'y'.repeat(30)}  `, 5, null, ['B'], '__proto__', 'B']),
      ['A', 'a', 'y'.repeat(30), '__proto__', 'B']],
  ];
  for (const [stored, expected] of cases) {
    const ctx = loadScoring(stored === undefined ? {} : { [TEAMS_KEY]: stored });
    ctx.loadTeams();
    assert.deepEqual(hostValue(ctx.teams), expected, String(stored));
  }

  // A store that refuses writes leaves the list in memory and raises nothing.
  const ctx = loadScoring({}, {});
  ctx.localStorage = { getItem: () => { throw new Error('unavailable'); }, setItem: () => { throw new Error('full'); } };
  ctx.loadTeams();
  assert.deepEqual(hostValue(ctx.teams), []);
  ctx.teams = ['Kept'];
  ctx.saveTeams();
  assert.deepEqual(hostValue(ctx.teams), ['Kept']);
});

test('a team name\'s length is what a person sees: grapheme clusters, not UTF-16 units', () => {
  const { Scoring } = loadScoring();
  const unicorn = '🦄🌈 Unicorn Rainbow Sparkles 🎉'; // 29 graphemes, 32 UTF-16 units
  const family = '👨‍👩‍👧‍👦'; // one grapheme of 11 units
  const cases = [
    [unicorn, unicorn],
    [`  ${unicorn}  `, unicorn],
    [`${unicorn}!`, `${unicorn}!`],
    [`${unicorn}!!`, null],
    [family.repeat(30), family.repeat(30)],
    [family.repeat(31), null],
    ['e\u0301'.repeat(30), 'e\u0301'.repeat(30)],
    ['x'.repeat(31), null],
    ['', null],
  ];
  for (const [typed, kept] of cases) assert.equal(Scoring.cleanTeamName(typed), kept, typed);
});

test('the name field gives way where the text was put in, as a length limit would', () => {
  const { Scoring } = loadScoring();
  const x29 = 'x'.repeat(29);
  const cases = [
    // [field text, caret, fitted text, fitted caret]
    [`${x29}🎉`, 31, `${x29}🎉`, 31],
    [`${x29}🎉🎈`, 33, `${x29}🎉`, 31],
    // pasted in the middle: the end of the paste gives way, the text after the caret stays
    [`ab${'y'.repeat(40)}cd`, 42, `ab${'y'.repeat(26)}cd`, 28],
    [`🦄${'y'.repeat(30)}`, 2, 'y'.repeat(30), 0],
    ['👨‍👩‍👧‍👦'.repeat(31), 341, '👨‍👩‍👧‍👦'.repeat(30), 330],
  ];
  for (const [value, caret, fitted, fittedCaret] of cases) {
    assert.deepEqual(hostValue(Scoring.fitTeamNameField(value, caret)), { value: fitted, caret: fittedCaret }, value);
  }
});
