// CSV question files: the text of a spreadsheet export (a header row, then one row per
// question) read into quiz questions, and the display name taken from a file name. The system
// only reads CSV files; the import pipeline and the studio's "Load CSV to Edit" call these.
//
//   parseCSV(text)          -> [[value, ...], ...]  (values trimmed, blank records dropped)
//   questionsFromCSV(text)  -> [QuizQuestion, ...]  or an error with the first fault
//   formatQuizName(name)    -> "General-Knowledge.CSV" becomes "General Knowledge"

var CsvQuestions = (function () {
  const REQUIRED_COLUMNS = ['round', 'type', 'question', 'answer', 'media'];
  const TYPES = new Set(['text', 'image', 'music', 'mc']);
  const OPTION_COLUMNS = [['A', 'optiona'], ['B', 'optionb'], ['C', 'optionc'], ['D', 'optiond']];
  const ANSWER_LETTERS = new Set(['A', 'B', 'C', 'D']);
  const PLAIN_DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)$/;
  const BOM = '\uFEFF';
  // Generous bounds: every column becomes a key of every question, so a file of thousands of
  // columns would take seconds and gigabytes. Within them reading stays linear.
  const MAX_CHARS = 10 * 1024 * 1024;
  const MAX_COLUMNS = 256;
  const MAX_QUESTIONS = 5000;
  const LIMIT_MESSAGES = Object.freeze({
    size: 'The CSV file is too large: at most 10 MiB can be read.',
    columns: (n) => `The CSV has too many columns (${n}): at most ${MAX_COLUMNS} can be read.`,
    rows: (n) => `The CSV has too many question rows (${n}): at most ${MAX_QUESTIONS} can be read.`,
  });

  // Runs of characters that need no decision, taken in one step each.
  const PLAIN_RUN = /[^",\r\n]+/y;
  const QUOTED_RUN = /[^"]+/y;

  /** Commas separate values; quotes open and close stretches anywhere; CR, LF or CRLF end a record. */
  function parseCSV(text) {
    const records = [];
    let record = [];
    let value = '';
    let quoted = false;
    const endValue = () => {
      record.push(value.trim());
      value = '';
    };
    const endRecord = () => {
      endValue();
      if (record.some((v) => v !== '')) records.push(record);
      record = [];
    };
    for (let i = 0; i < text.length; i++) {
      const run = quoted ? QUOTED_RUN : PLAIN_RUN;
      run.lastIndex = i;
      if (run.test(text)) {
        value += text.slice(i, run.lastIndex);
        i = run.lastIndex - 1;
        continue;
      }
      const c = text[i];
      if (quoted) {
        if (text[i + 1] === '"') {
          value += '"';
          i++;
        } else quoted = false;
      } else if (c === '"') quoted = true;
      else if (c === ',') endValue();
      else if (c === '\n') endRecord();
      else {
        endRecord();
        if (text[i + 1] === '\n') i++;
      }
    }
    endRecord();
    return records;
  }

  /** A plain decimal number ("3", "03", "3.0", "+3"); the empty text is 0; anything else is not a number. */
  function decimalValue(text) {
    if (text === '') return 0;
    return PLAIN_DECIMAL.test(text) ? Number(text) : NaN;
  }

  /** target[key] = value, also for a column named "__proto__", which stays an ordinary key. */
  function setKey(target, key, value) {
    if (key === '__proto__') Object.defineProperty(target, key, { value, writable: true, enumerable: true, configurable: true });
    else target[key] = value;
  }

  function questionFromRow(header, row, n) {
    const q = {};
    for (let i = 0; i < header.length; i++) setKey(q, header[i], i < row.length ? row[i] : '');
    const round = decimalValue(q.round);
    if (!Number.isInteger(round) || round < 1) throw new Error(`Row ${n}: round must be a positive integer.`);
    q.round = round;
    q.type = q.type.toLowerCase();
    if (!TYPES.has(q.type)) throw new Error(`Row ${n}: invalid type "${q.type}".`);
    if (q.question === '' || q.answer === '') throw new Error(`Row ${n}: question and answer are required.`);
    if (q.type !== 'mc') return q;
    const options = {};
    for (const [letter, column] of OPTION_COLUMNS) {
      options[letter] = Object.prototype.hasOwnProperty.call(q, column) ? q[column] : '';
      delete q[column];
    }
    const answer = q.answer.toUpperCase();
    q.answer = ANSWER_LETTERS.has(answer) ? answer : 'A';
    q.options = options;
    return q;
  }

  /** The questions of a CSV file in file order; the first fault raises its message and nothing is answered. */
  function questionsFromCSV(text) {
    if (text.length > MAX_CHARS) throw new Error(LIMIT_MESSAGES.size);
    const records = parseCSV(text.startsWith(BOM) ? text.slice(1) : text);
    if (records.length < 2) throw new Error('The CSV has no question rows.');
    if (records[0].length > MAX_COLUMNS) throw new Error(LIMIT_MESSAGES.columns(records[0].length));
    if (records.length - 1 > MAX_QUESTIONS) throw new Error(LIMIT_MESSAGES.rows(records.length - 1));
    const header = records[0].map((name) => name.trim().toLowerCase());
    const missing = REQUIRED_COLUMNS.filter((column) => !header.includes(column));
    if (missing.length) throw new Error(`Missing CSV columns: ${missing.join(', ')}`);
    return records.slice(1).map((row, i) => questionFromRow(header, row, i + 2));
  }

  /** A display name from a file name: one trailing ".csv" (any case) cut, every "-" a space. */
  function formatQuizName(name) {
    const text = String(name);
    const base = text.toLowerCase().endsWith('.csv') ? text.slice(0, -4) : text;
    return base.split('-').join(' ');
  }

  return Object.freeze({ MAX_CHARS, MAX_COLUMNS, MAX_QUESTIONS, LIMIT_MESSAGES, parseCSV, questionsFromCSV, formatQuizName });
})();

var parseCSV = CsvQuestions.parseCSV;
var questionsFromCSV = CsvQuestions.questionsFromCSV;
var formatQuizName = CsvQuestions.formatQuizName;
