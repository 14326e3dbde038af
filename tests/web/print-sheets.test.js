'use strict';
// The setup screen's Print Sheets in a vm context over the fake host: the sheet URL built from the
// active pack (gaps kept as 0, the name encoded and read back unchanged by the sheet page), no
// rounds, the window opened once and later only shown and focused, a double press, a refused
// window list and a refused creation.

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPageScripts, hostValue, consoleLines } = require('./load-page-scripts');
const { FakeHost } = require('./fake-host');

const NASTY_NAME = `Tom & Jerry's #1 "Quiz" <b>night</b> 100% + more / ünïcode ✨`;
const OPTIONS = { title: 'Noggintrix Print Sheets', width: 1000, height: 800, resizable: true };

function q(round) {
  return { round, type: 'text', question: 'q', answer: 'a', media: '', options: {} };
}

function repeat(round, n) {
  return Array.from({ length: n }, () => q(round));
}

function openPage(t, { questions = [...repeat(1, 10), ...repeat(3, 8)], name = 'Pub Night' } = {}) {
  const host = new FakeHost();
  t.after(() => host.cleanup());
  const toasts = [];
  const ctx = loadPageScripts(['assets/js/presenter/active-pack.js', 'assets/js/print/print-sheets.js'], {
    host,
    globals: { showToast: (text) => toasts.push(text) },
  });
  ctx.__run(`questions = ${JSON.stringify(questions)}; currentQuizName = ${JSON.stringify(name)};`);
  return { host, ctx, toasts };
}

// Lets the queued presses and the host's answers run: until every call has answered and a
// turn of the timers after that (the host's events come on one) starts no new call.
async function settle(host) {
  for (let seen = -1; seen !== host.calls.length;) {
    seen = host.calls.length;
    await host.settled();
    await new Promise((r) => setTimeout(r, 0));
  }
}

function windowCalls(host) {
  return host.calls.filter((c) => c.op.startsWith('window.')).map((c) => [c.op, ...c.args]);
}

test('the sheet URL: one count per round position, gaps as 0, the name read back unchanged', () => {
  const { ctx } = openPage({ after() {} });
  const table = [
    ['Pub Night', [10, 0, 8], 'assets/printable_answer_sheet.html?quiz=Pub%20Night&rounds=10,0,8'],
    ['', [3], 'assets/printable_answer_sheet.html?quiz=&rounds=3'],
    ["a&b=c#d'e(f)!~*-_.", [1, 2], "assets/printable_answer_sheet.html?quiz=a%26b%3Dc%23d'e(f)!~*-_.&rounds=1,2"],
  ];
  for (const [name, counts, url] of table) assert.equal(ctx.PrintSheets.sheetUrl(name, counts), url);

  const url = ctx.PrintSheets.sheetUrl(NASTY_NAME, [10, 0, 8]);
  const sheets = loadPageScripts(['assets/js/print/printable-answer-sheet.js'], { globals: { document: { getElementById: () => null } } });
  const request = hostValue(sheets.AnswerSheets.readRequest(url.slice(url.indexOf('?'))));
  assert.deepEqual(request, { title: NASTY_NAME, counts: [10, 0, 8] });
});

test('a press opens the window on the active pack; later presses only show and focus it', async (t) => {
  const { host, ctx, toasts } = openPage(t);
  ctx.printDynamicAnswerSheets();
  await settle(host);
  const url = 'assets/printable_answer_sheet.html?quiz=Pub%20Night&rounds=10,0,8';
  assert.deepEqual(hostValue(windowCalls(host)), [['window.getAll'], ['window.create', 'print-preview', { url, ...OPTIONS }]]);

  host.resetCalls();
  ctx.__run(`currentQuizName = 'Another Pack'; questions = [{ round: 1 }];`);
  ctx.printDynamicAnswerSheets();
  await settle(host);
  assert.deepEqual(hostValue(windowCalls(host)),
    [['window.getAll'], ['window.show', 'print-preview'], ['window.setFocus', 'print-preview']]);

  host.closeWindow('print-preview');
  host.resetCalls();
  ctx.printDynamicAnswerSheets();
  await settle(host);
  assert.deepEqual(hostValue(windowCalls(host)).at(-1),
    ['window.create', 'print-preview', { url: 'assets/printable_answer_sheet.html?quiz=Another%20Pack&rounds=1', ...OPTIONS }]);
  assert.deepEqual(toasts, []);
});

test('no rounds: the toast and no window', async (t) => {
  for (const questions of [[], [{ round: 'abc' }, { round: 0 }]]) {
    const { host, ctx, toasts } = openPage(t, { questions });
    ctx.printDynamicAnswerSheets();
    await settle(host);
    assert.deepEqual(toasts, ['No rounds found in the current quiz pack.']);
    assert.deepEqual(windowCalls(host), []);
  }
});

test('a double press opens one window and then shows and focuses it', async (t) => {
  const { host, ctx } = openPage(t);
  host.inject('window.getAll', { delayMs: 30, times: 2 });
  ctx.printDynamicAnswerSheets();
  ctx.printDynamicAnswerSheets();
  await settle(host);
  assert.deepEqual(hostValue(windowCalls(host)).map((c) => c[0]),
    ['window.getAll', 'window.create', 'window.getAll', 'window.show', 'window.setFocus']);
  assert.deepEqual(consoleLines(ctx, 'error'), []);
});

test('a refused window list creates the window directly; a refused creation is only logged', async (t) => {
  const { host, ctx } = openPage(t);
  host.inject('window.getAll', { error: 'not allowed' });
  ctx.printDynamicAnswerSheets();
  await settle(host);
  assert.deepEqual(hostValue(windowCalls(host)).map((c) => c[0]), ['window.getAll', 'window.create']);
  assert.match(consoleLines(ctx, 'error').join('\n'), /window list could not be read.*not allowed/);

  // The label is taken (as when another creation got there first): the host says so by event.
  host.inject('window.getAll', { error: 'not allowed' });
  ctx.printDynamicAnswerSheets();
  await settle(host);
  assert.match(consoleLines(ctx, 'error').at(-1), /answer-sheet window could not be opened.*already exists/);
  assert.deepEqual([...host.windows.keys()], ['main', 'print-preview']);

  // Show and focus refused: nothing else happens.
  host.inject('window.show', { error: 'gone' });
  host.inject('window.setFocus', { error: 'gone' });
  const before = consoleLines(ctx, 'error').length;
  ctx.printDynamicAnswerSheets();
  await settle(host);
  assert.equal(consoleLines(ctx, 'error').length, before);
});
