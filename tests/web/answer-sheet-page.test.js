'use strict';
// The answer-sheet page in Chromium over the fake host: the sheets drawn from the URL (defaults,
// gaps, one or two tables, hostile names and malformed or oversized queries, the bounds on the
// work a query can ask for), the texts of a sheet and the bar, the print view, and the two
// buttons with their fallbacks.

const test = require('node:test');
const assert = require('node:assert/strict');
const { FakeHost } = require('./fake-host');
const { launchChromium, ORIGIN } = require('./chromium');

const PAGE = `${ORIGIN}/assets/printable_answer_sheet.html`;

async function openSheets(t, query = '', { host = new FakeHost() } = {}) {
  const browser = await launchChromium(host, {
    initScripts: [{ content: `window.__fallbacks = []; window.print = () => window.__fallbacks.push('print');
      window.close = () => window.__fallbacks.push('close');` }],
  });
  t.after(async () => { await browser.close(); host.cleanup(); });
  await browser.page.goto(PAGE + query);
  return { ...browser, host };
}

/** Per sheet: its round line, title, and per table its header and question numbers. */
function sheets(page) {
  return page.evaluate(() => [...document.querySelectorAll('#printSheetsContainer > .print-page')].map((sheet) => ({
    title: sheet.querySelector('.header h1').textContent,
    round: sheet.querySelector('.metadata-card .metadata-value').textContent,
    tables: [...sheet.querySelectorAll('table.answer-table')].map((table) => [
      table.querySelector('thead th.col-answer').textContent,
      [...table.querySelectorAll('tbody td.col-number')].map((cell) => Number(cell.textContent)),
    ]),
  })));
}

function range(from, to) {
  return Array.from({ length: to - from + 1 }, (_, i) => from + i);
}

test('no query: three sheets of ten under the default title, with every text of a sheet and the bar', async (t) => {
  const { page, pageErrors } = await openSheets(t);
  const drawn = await sheets(page);
  assert.deepEqual(drawn, [1, 2, 3].map((k) => ({
    title: 'Trivia Quiz Pack',
    round: `Round ${k} of 3`,
    tables: [['Your Answers (Q1 - Q10)', range(1, 10)]],
  })));
  const texts = await page.evaluate(() => {
    const sheet = document.querySelector('.print-page');
    const text = (selector) => [...sheet.querySelectorAll(selector)].map((node) => node.textContent);
    const logo = sheet.querySelector('.header img');
    return {
      document: [document.title, document.documentElement.lang, document.characterSet],
      logo: [logo.getAttribute('src'), logo.alt, logo.complete && logo.naturalWidth > 0],
      kind: text('.sheet-kind'),
      labels: text('.metadata-label'),
      points: text('.score-total'),
      heads: [...sheet.querySelectorAll('thead th')].map((th) => th.textContent),
      footer: text('.footer > div'),
      bar: document.querySelector('.control-bar').textContent.replace(/\s+/g, ' ').trim(),
      rowsPerTable: sheet.querySelectorAll('tbody tr').length,
      scoreBoxes: sheet.querySelectorAll('tbody .score-box').length,
    };
  });
  assert.deepEqual(texts, {
    document: ['Noggintrix Player Answer Sheets', 'en', 'UTF-8'],
    logo: ['logo.png', 'Noggintrix Logo', true],
    kind: ['Player Answer Sheet'],
    labels: ['Team / Player Name', 'Round', 'Table / ID', 'Score (Host Use)'],
    points: ['PTS'],
    heads: ['#', 'Your Answers (Q1 - Q10)', 'Score'],
    footer: ['Please submit this answer sheet to the host at the end of the round.', 'Powered by Noggintrix'],
    bar: '✨ Noggintrix Answer Sheets Preview — A4 Portrait format 🖨️ Print / Save as PDF ❌ Close Preview',
    rowsPerTable: 10,
    scoreBoxes: 10,
  });
  assert.deepEqual(pageErrors, []);
});

test('rounds: gaps keep their numbers, more than ten questions split in two tables, the larger half left', async (t) => {
  const { page } = await openSheets(t, '?quiz=Pub%20Night&rounds=10,0,11,20');
  assert.deepEqual(await sheets(page), [
    { title: 'Pub Night', round: 'Round 1 of 4', tables: [['Your Answers (Q1 - Q10)', range(1, 10)]] },
    { title: 'Pub Night', round: 'Round 3 of 4', tables: [['Your Answers (Q1 - Q6)', range(1, 6)], ['Your Answers (Q7 - Q11)', range(7, 11)]] },
    { title: 'Pub Night', round: 'Round 4 of 4', tables: [['Your Answers (Q1 - Q10)', range(1, 10)], ['Your Answers (Q11 - Q20)', range(11, 20)]] },
  ]);
  // Two tables sit side by side in equal columns.
  const boxes = await page.evaluate(() => [...document.querySelectorAll('.print-page')[1].querySelectorAll('table')]
    .map((table) => { const r = table.getBoundingClientRect(); return [Math.round(r.top), Math.round(r.width)]; }));
  assert.equal(boxes[0][0], boxes[1][0]);
  assert.ok(Math.abs(boxes[0][1] - boxes[1][1]) <= 1, JSON.stringify(boxes));
});

test('hostile and malformed queries: names stay text, bad counts read 0, big ones are bounded', async (t) => {
  const markup = `<img src=x onerror="window.__pwned=1">&amp; "quotes" 'single'`;
  const cases = [
    // [query, expected title, expected [round line, question count] per sheet]
    [`?quiz=${encodeURIComponent(markup)}&rounds=2`, markup, [['Round 1 of 1', 2]]],
    ['?quiz=%E0%A4%A&rounds=abc,,3, 2 ,-4,2.7,Infinity,0x3', '\uFFFD%A', [['Round 3 of 8', 3], ['Round 4 of 8', 2], ['Round 6 of 8', 2], ['Round 8 of 8', 3]]],
    ['?quiz=&rounds=', 'Trivia Quiz Pack', [1, 2, 3].map((k) => [`Round ${k} of 3`, 10])],
    ['?quiz=%&rounds=1e9', '%', [['Round 1 of 1', 500]]],
    [`?rounds=${'0,'.repeat(5000)}1`, 'Trivia Quiz Pack', []],
    [`?rounds=${'0,'.repeat(999)}1`, 'Trivia Quiz Pack', [['Round 1000 of 1000', 1]]],
  ];
  for (const [query, title, expected] of cases) {
    const { page, pageErrors } = await openSheets(t, query);
    const drawn = await page.evaluate(() => [...document.querySelectorAll('.print-page')].map((sheet) => [
      sheet.querySelector('h1').textContent,
      sheet.querySelector('.metadata-value').textContent,
      sheet.querySelectorAll('tbody tr').length,
    ]));
    assert.deepEqual(drawn, expected.map(([round, count]) => [title, round, count]), query.slice(0, 80));
    assert.deepEqual(await page.evaluate(() => [window.__pwned, document.querySelectorAll('img').length === document.querySelectorAll('.print-page').length]),
      [undefined, true]);
    assert.deepEqual(pageErrors, []);
  }
});

test('bounded work: at most 100 sheets and 10,000 rows, whole sheets in round order, a title of at most 200 characters', async (t) => {
  const list = (n, count) => Array(n).fill(count).join(',');
  const emoji = '\u{1F600}';
  const cases = [
    // [query, expected title, sheets, rows in all, round line of the last sheet]
    [`?rounds=${list(1000, 500)}`, 'Trivia Quiz Pack', 20, 10000, 'Round 20 of 1000'],
    // The sheet that would pass the limit ends the drawing; a smaller one after it is not drawn.
    [`?rounds=${list(19, 500)},400,200,1`, 'Trivia Quiz Pack', 20, 9900, 'Round 20 of 22'],
    [`?rounds=${list(1000, 11)}`, 'Trivia Quiz Pack', 100, 1100, 'Round 100 of 1000'],
    // Empty rounds draw no sheet and count towards no limit.
    [`?rounds=${list(500, 0)},${list(500, 1)}`, 'Trivia Quiz Pack', 100, 100, 'Round 600 of 1000'],
    [`?rounds=${list(100, 100)}`, 'Trivia Quiz Pack', 100, 10000, 'Round 100 of 100'],
    [`?quiz=${'W'.repeat(100000)}&rounds=${list(1000, 1)}`, `${'W'.repeat(200)}…`, 100, 100, 'Round 100 of 1000'],
    [`?quiz=${encodeURIComponent(`a${emoji.repeat(150)}`)}&rounds=2`, `a${emoji.repeat(99)}…`, 1, 2, 'Round 1 of 1'],
    [`?quiz=${'Q'.repeat(200)}&rounds=2`, 'Q'.repeat(200), 1, 2, 'Round 1 of 1'],
  ];
  const { page, pageErrors } = await openSheets(t, '?rounds=1');
  for (const [query, title, sheetCount, rows, lastRound] of cases) {
    await page.goto(PAGE + query);
    const drawn = await page.evaluate(() => {
      const drawnSheets = [...document.querySelectorAll('.print-page')];
      return {
        titles: [...new Set(drawnSheets.map((sheet) => sheet.querySelector('h1').textContent))],
        sheets: drawnSheets.length,
        rows: document.querySelectorAll('tbody tr').length,
        lastRound: drawnSheets[drawnSheets.length - 1].querySelector('.metadata-value').textContent,
      };
    });
    assert.deepEqual(drawn, { titles: [title], sheets: sheetCount, rows, lastRound }, query.slice(0, 60));
  }
  assert.deepEqual(pageErrors, []);
});

test('print view: no bar, white sheets without frame, a page break after every sheet but the last', async (t) => {
  const { page } = await openSheets(t, '?rounds=3,4,5');
  await page.emulateMedia({ media: 'print' });
  const view = await page.evaluate(() => ({
    bar: getComputedStyle(document.querySelector('.control-bar')).display,
    body: getComputedStyle(document.body).backgroundColor,
    breaks: [...document.querySelectorAll('.print-page')].map((sheet) => {
      const style = getComputedStyle(sheet);
      return [style.breakAfter, style.borderTopStyle, style.boxShadow];
    }),
    card: getComputedStyle(document.querySelector('.metadata-card')).backgroundColor,
  }));
  assert.deepEqual(view, {
    bar: 'none',
    body: 'rgb(255, 255, 255)',
    breaks: [['page', 'none', 'none'], ['page', 'none', 'none'], ['auto', 'none', 'none']],
    card: 'rgb(249, 250, 251)',
  });
});

test('the buttons ask the host to print and to close; when it refuses, the page prints or closes itself', async (t) => {
  const host = new FakeHost();
  host.registerCommand('print_pdf', () => null);
  host.registerCommand('close_print_window', () => null);
  const { page } = await openSheets(t, '', { host });
  await page.click('text=🖨️ Print / Save as PDF');
  await page.click('text=❌ Close Preview');
  await page.waitForFunction(() => true);
  assert.deepEqual(host.callsOf('invoke').map((c) => c.args[0]), ['print_pdf', 'close_print_window']);
  assert.deepEqual(await page.evaluate(() => window.__fallbacks), []);

  host.inject('invoke', { error: 'Print preview window not found', match: 'print_pdf' });
  host.inject('invoke', { error: 'refused', match: 'close_print_window' });
  await page.evaluate(() => Promise.all([printSheets(), closePrintSheets()]));
  assert.deepEqual(await page.evaluate(() => window.__fallbacks), ['print', 'close']);
});
