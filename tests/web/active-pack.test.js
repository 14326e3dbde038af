'use strict';
// The active pack in a vm context: round positions (roundQuestions, totalRounds, the next
// playable position) over awkward round values, and the two loaders with a stubbed storage:
// the newest request wins, a missing pack is reported and changes nothing, the stored id.
// No document: the element table is absent, so only the state and the stored key are seen here.

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPageScripts, hostValue } = require('./load-page-scripts');

const STORED_KEY = 'ruzidiVozez.activePackId';

function q(round, text = `q${round}`) {
  return { round, type: 'text', question: text, answer: 'a', media: '', options: {} };
}

/** A page with the active-pack module; `packs` maps id -> pack, Error (thrown) or a gate promise. */
function loadActivePackPage({ packs = {}, stored } = {}) {
  const reads = [];
  const toasts = [];
  const themes = [];
  const gates = new Map();
  const quizStorage = {
    async getQuiz(id) {
      reads.push(id);
      if (gates.has(id)) await gates.get(id);
      const pack = packs[id];
      if (pack instanceof Error) throw pack;
      return pack ? structuredClone(pack) : null;
    },
  };
  const ctx = loadPageScripts(['assets/js/presenter/active-pack.js'], {
    localStorage: stored === undefined ? {} : { [STORED_KEY]: stored },
    globals: {
      quizStorage,
      showToast: (text) => toasts.push(text),
      updateTheme: async () => { themes.push('resolved'); },
    },
  });
  /** Holds every read of `id` until the returned function is called. */
  function gate(id) {
    let open;
    gates.set(id, new Promise((resolve) => { open = resolve; }));
    return () => { gates.delete(id); open(); };
  }
  return { ctx, reads, toasts, themes, gate, stored: () => ctx.__storage.getItem(STORED_KEY) };
}

test('round positions: roundQuestions and totalRounds over awkward round values', () => {
  const { ctx } = loadActivePackPage();
  const cases = [
    // [label, rounds of the questions, totalRounds, question counts of positions 0..3]
    ['rounds 1 and 3: the gap is a position', [1, 3, 1], 3, [2, 0, 1, 0]],
    ['"2" as text counts with 2', ['2', 2, 1], 2, [1, 2, 0, 0]],
    ['no questions', [], 0, [0, 0, 0, 0]],
    ['2.5 makes no position', [1, 2.5], 1, [1, 0, 0, 0]],
    ['only 2.5', [2.5], 0, [0, 0, 0, 0]],
    ['"abc" makes no position', [1, 'abc'], 1, [1, 0, 0, 0]],
    ['0 and negatives make no position', [0, -1, 1], 1, [1, 0, 0, 0]],
    ['starting at 2', [2, 3, 4, 4], 4, [0, 1, 1, 2]],
    ['absurdly high round numbers are no positions', [1, 1e9, Infinity], 1, [1, 0, 0, 0]],
    ['a missing round', [undefined, null, 2], 2, [0, 1, 0, 0]],
  ];
  for (const [label, rounds, total, counts] of cases) {
    ctx.questions = rounds.map((r) => q(r));
    assert.equal(ctx.totalRounds(), total, label);
    assert.deepEqual([0, 1, 2, 3].map((r) => ctx.roundQuestions(r).length), counts, label);
  }
  // Questions that are no objects are skipped, and each call answers a new list in pack order.
  ctx.questions = [q(1, 'first'), null, 'text', 7, q(1, 'second')];
  assert.deepEqual(hostValue(ctx.roundQuestions(0).map((x) => x.question)), ['first', 'second']);
  assert.notEqual(ctx.roundQuestions(0), ctx.roundQuestions(0));
  assert.equal(ctx.totalRounds(), 1);
  ctx.questions = 'not a list';
  assert.equal(ctx.totalRounds(), 0);
  assert.equal(ctx.roundQuestions(0).length, 0);
});

test('roundQuestions without an argument reads the current round position', () => {
  const { ctx } = loadActivePackPage();
  ctx.questions = [q(1, 'one'), q(2, 'two')];
  assert.equal(ctx.roundQuestions()[0].question, 'one', 'no presenter yet: position 0');
  ctx.currentRound = 1;
  assert.equal(ctx.roundQuestions()[0].question, 'two');
});

test('the next playable position passes over positions without questions', () => {
  const { ctx } = loadActivePackPage();
  const cases = [
    // [rounds, from, expected]
    [[2, 3, 4], 0, 1],
    [[2, 3, 4], 1, 1],
    [[2, 3, 4], 3, 3],
    [[2, 3, 4], 4, -1],
    [[1, 3], 1, 2],
    [[1, 3], 3, -1],
    [[1, 2.5, 'abc', 0, 5], 1, 4],
    [[], 0, -1],
  ];
  for (const [rounds, from, expected] of cases) {
    ctx.questions = rounds.map((r) => q(r));
    assert.equal(ctx.nextPlayableRound(from), expected, `${JSON.stringify(rounds)} from ${from}`);
  }
});

test('loadQuizPackById: makes the pack active and remembers it; an empty id does nothing', async () => {
  const page = loadActivePackPage({ packs: { mine: { name: 'Mine', questions: [q(1), q(2)] }, nameless: { questions: 'x' } } });
  await page.ctx.loadQuizPackById('mine');
  assert.equal(page.ctx.currentQuizName, 'Mine');
  assert.equal(page.ctx.questions.length, 2);
  assert.equal(page.stored(), 'mine');
  assert.deepEqual(page.themes, ['resolved']);

  await page.ctx.loadQuizPackById('nameless');
  assert.equal(page.ctx.currentQuizName, 'Quiz');
  assert.deepEqual(hostValue(page.ctx.questions), []);
  assert.equal(page.stored(), 'nameless');

  for (const empty of ['', undefined, null]) await page.ctx.loadQuizPackById(empty);
  assert.deepEqual(page.reads, ['mine', 'nameless']);
  assert.deepEqual(page.toasts, []);
});

test('loadQuizPackById: an unknown pack is reported and changes nothing', async () => {
  const page = loadActivePackPage({ packs: { mine: { name: 'Mine', questions: [q(1)] } } });
  await page.ctx.loadQuizPackById('mine');
  await page.ctx.loadQuizPackById('gone');
  assert.deepEqual(page.toasts, ['Quiz pack not found.']);
  assert.equal(page.ctx.currentQuizName, 'Mine');
  assert.equal(page.ctx.questions.length, 1);
  assert.equal(page.stored(), 'mine');
});

test('loadQuizPackById: the newest request wins whichever read finishes first', async () => {
  const page = loadActivePackPage({
    packs: { slow: { name: 'Slow', questions: [q(1)] }, fast: { name: 'Fast', questions: [q(1), q(1)] }, broken: new Error('disk gone') },
  });
  const openSlow = page.gate('slow');
  const slow = page.ctx.loadQuizPackById('slow');
  await page.ctx.loadQuizPackById('fast');
  openSlow();
  await slow;
  assert.equal(page.ctx.currentQuizName, 'Fast');
  assert.equal(page.stored(), 'fast');

  // A storage failure reaches the caller, unless a newer request has been made meanwhile.
  await assert.rejects(page.ctx.loadQuizPackById('broken'), /disk gone/);
  const openBroken = page.gate('broken');
  const stale = page.ctx.loadQuizPackById('broken');
  await page.ctx.loadQuizPackById('slow');
  openBroken();
  await stale;
  assert.equal(page.ctx.currentQuizName, 'Slow');
  assert.equal(page.stored(), 'slow');

  // A missing pack of an older request is not reported over a newer one.
  const openGone = page.gate('gone');
  const gone = page.ctx.loadQuizPackById('gone');
  await page.ctx.loadQuizPackById('fast');
  openGone();
  await gone;
  assert.deepEqual(page.toasts, []);
});

test('loadActivePack: the stored pack, else the built-in default with the key left as it was', async () => {
  const packs = { default: { name: 'Showcase', questions: [q(1)] }, mine: { name: 'Mine', questions: [q(1), q(2)] } };
  const cases = [
    // [stored value, expected name, reads]
    [undefined, 'Showcase', ['default']],
    ['', 'Showcase', ['default']],
    ['mine', 'Mine', ['mine']],
    ['deleted', 'Showcase', ['deleted', 'default']],
  ];
  for (const [stored, name, reads] of cases) {
    const page = loadActivePackPage({ packs, stored });
    await page.ctx.loadActivePack();
    assert.equal(page.ctx.currentQuizName, name, String(stored));
    assert.deepEqual(page.reads, reads, String(stored));
    assert.equal(page.stored(), stored === undefined ? null : stored, 'the key is not written');
  }

  // A pack chosen while the start-up read runs stays chosen.
  const page = loadActivePackPage({ packs, stored: 'mine' });
  const openMine = page.gate('mine');
  const startup = page.ctx.loadActivePack();
  await page.ctx.loadQuizPackById('default');
  openMine();
  await startup;
  assert.equal(page.ctx.currentQuizName, 'Showcase');
  assert.equal(page.stored(), 'default');

  // A choice already reading when the start-up read begins (a start-up file's import) stays chosen too.
  const early = loadActivePackPage({ packs: { ...packs, imported: { name: 'Imported', questions: [q(1)] } }, stored: 'mine' });
  const openImported = early.gate('imported');
  const choice = early.ctx.loadQuizPackById('imported');
  const startupLoad = early.ctx.loadActivePack();
  openImported();
  await Promise.all([choice, startupLoad]);
  assert.equal(early.ctx.currentQuizName, 'Imported');
  assert.equal(early.stored(), 'imported');
});
