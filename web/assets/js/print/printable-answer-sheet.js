// The answer-sheet page (its own window): one A4 sheet per round that has questions, with a
// numbered answer line and a score box per question, and the bar with Print and Close. What it
// draws comes only from its URL: `quiz` (the title) and `rounds` (question counts, one per round).
// The URL is outside text: it is read leniently (a malformed escape stays as typed), placed only
// as text, and bounded (counts, sheets, total rows, title length) so that no URL, however made,
// keeps the window busy for long or fills its memory: the sheets that fit are drawn.
//
// Page-wide names: AnswerSheets (readRequest, render), printSheets, closePrintSheets.

/* global nxHost */

var AnswerSheets = (function () {
  const DEFAULT_TITLE = 'Trivia Quiz Pack';
  const DEFAULT_COUNTS = [10, 10, 10];
  const MAX_ROUNDS = 1000;
  const MAX_QUESTIONS = 500;
  // Far above any real quiz night, small enough to draw at once: a sheet's frame (header, team
  // card, tables, footer) costs about as much to lay out as a few dozen rows.
  const MAX_SHEETS = 100;
  const MAX_ROWS = 10000;
  // The title is repeated on every sheet, and a long unbroken one is costly to lay out.
  const MAX_TITLE = 200;
  const ONE_TABLE_MAX = 10;
  const LOGO = 'logo.png';

  /** A count as a whole number from 0 to MAX_QUESTIONS; anything that is no number reads 0. */
  function readCount(piece) {
    const text = piece.trim();
    const number = text === '' ? 0 : Number(text);
    if (!Number.isFinite(number) || number <= 0) return 0;
    return Math.min(Math.floor(number), MAX_QUESTIONS);
  }

  /** The title cut to MAX_TITLE code units (never inside a surrogate pair), marked as cut. */
  function readTitle(text) {
    if (!text) return DEFAULT_TITLE;
    if (text.length <= MAX_TITLE) return text;
    let end = MAX_TITLE;
    const last = text.charCodeAt(end - 1);
    if (last >= 0xd800 && last <= 0xdbff) end -= 1;
    return `${text.slice(0, end)}…`;
  }

  /** { title, counts } from a query string such as location.search. */
  function readRequest(search) {
    const params = new URLSearchParams(search);
    const title = readTitle(params.get('quiz'));
    const rounds = params.get('rounds');
    const counts = rounds ? rounds.split(',', MAX_ROUNDS).map(readCount) : DEFAULT_COUNTS.slice();
    return { title, counts };
  }

  function make(tag, className, text) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }

  function wordmark() {
    const mark = make('strong', 'wordmark');
    mark.append(make('span', 'wordmark-first', 'Noggin'), make('span', 'wordmark-rest', 'trix'));
    return mark;
  }

  function header(title) {
    const box = make('header', 'header');
    const logo = make('img', 'header-logo');
    logo.setAttribute('src', LOGO);
    logo.setAttribute('alt', 'Noggintrix Logo');
    const titles = make('div', 'header-titles');
    titles.append(make('h1', 'quiz-title', title), make('div', 'sheet-kind', 'Player Answer Sheet'));
    box.append(logo, titles);
    return box;
  }

  function field(label, className, content) {
    const box = make('div', `metadata-field ${className}`);
    box.append(make('div', 'metadata-label', label), content);
    return box;
  }

  function metadataCard(round, rounds) {
    const card = make('div', 'metadata-card');
    const score = make('div', 'score-total', 'PTS');
    card.append(
      field('Team / Player Name', 'field-team', make('div', 'write-line')),
      field('Round', 'field-round', make('div', 'metadata-value', `Round ${round} of ${rounds}`)),
      field('Table / ID', 'field-table', make('div', 'write-line')),
      field('Score (Host Use)', 'field-score', score),
    );
    return card;
  }

  function answerTable(first, last) {
    const table = make('table', 'answer-table');
    const head = make('thead');
    const headRow = make('tr');
    headRow.append(make('th', 'col-number', '#'), make('th', 'col-answer', `Your Answers (Q${first} - Q${last})`),
      make('th', 'col-score', 'Score'));
    head.append(headRow);
    const body = make('tbody');
    for (let n = first; n <= last; n++) {
      const row = make('tr');
      const score = make('td', 'col-score');
      score.append(make('div', 'score-box'));
      row.append(make('td', 'col-number', String(n)), make('td', 'col-answer answer-line'), score);
      body.append(row);
    }
    table.append(head, body);
    return table;
  }

  function answerTables(count) {
    const box = make('div', 'answer-tables');
    if (count <= ONE_TABLE_MAX) {
      box.append(answerTable(1, count));
      return box;
    }
    const half = Math.ceil(count / 2);
    box.classList.add('two-columns');
    box.append(answerTable(1, half), answerTable(half + 1, count));
    return box;
  }

  function footer() {
    const box = make('footer', 'footer');
    const brand = make('div', 'footer-brand', 'Powered by ');
    brand.append(wordmark());
    box.append(make('div', 'footer-note', 'Please submit this answer sheet to the host at the end of the round.'), brand);
    return box;
  }

  function sheet(title, round, rounds, count) {
    const page = make('section', 'print-page');
    page.dataset.round = String(round);
    page.append(header(title), metadataCard(round, rounds), answerTables(count), footer());
    return page;
  }

  /**
   * Draws one sheet per round with questions; an empty round keeps its number for the rest.
   * Sheets are drawn in round order until MAX_SHEETS are drawn or the next one would pass
   * MAX_ROWS in all: every sheet drawn is whole, and the first rounds are the ones a quiz starts with.
   */
  function render(container, request) {
    const rounds = request.counts.length;
    const sheets = [];
    let rows = 0;
    for (const [position, count] of request.counts.entries()) {
      if (count <= 0) continue;
      if (sheets.length === MAX_SHEETS || rows + count > MAX_ROWS) break;
      rows += count;
      sheets.push(sheet(request.title, position + 1, rounds, count));
    }
    container.replaceChildren(...sheets);
  }

  // Both buttons work without the host: a refused command falls back to the page's own print or close.
  async function askHostOrSelf(command, fallback, doing) {
    try {
      await nxHost.invoke(command);
    } catch (err) {
      console.error(`${doing} through the host failed:`, err);
      fallback();
    }
  }

  const printSheets = () => askHostOrSelf('print_pdf', () => window.print(), 'Printing');
  const closePrintSheets = () => askHostOrSelf('close_print_window', () => window.close(), 'Closing');

  function start() {
    const container = document.getElementById('printSheetsContainer');
    if (container) render(container, readRequest(location.search));
    const print = document.getElementById('printSheetsButton');
    const close = document.getElementById('closeSheetsButton');
    if (print) print.addEventListener('click', () => { printSheets(); });
    if (close) close.addEventListener('click', () => { closePrintSheets(); });
  }

  return { readRequest, render, printSheets, closePrintSheets, start };
})();

function printSheets() {
  return AnswerSheets.printSheets();
}

function closePrintSheets() {
  return AnswerSheets.closePrintSheets();
}

AnswerSheets.start();
