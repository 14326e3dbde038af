'use strict';
// CSV question files: the record syntax, questions from rows with their messages, and the
// display name taken from a file name.

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPageScripts, hostValue } = require('./load-page-scripts');

const ctx = loadPageScripts(['assets/js/studio/csv-questions.js']);
const parse = (text) => hostValue(ctx.parseCSV(text));
const questions = (text) => hostValue(ctx.questionsFromCSV(text));
const HEADER = 'round,type,question,answer,media';

test('record and field syntax', () => {
  const cases = [
    ['a,b\nc,d', [['a', 'b'], ['c', 'd']]],
    ['a,b\r\nc,d\rE,f\n', [['a', 'b'], ['c', 'd'], ['E', 'f']]],
    ['"Paris, France",x', [['Paris, France', 'x']]],
    ['a"b,c"d', [['ab,cd']]],
    ['"say ""hi""",2', [['say "hi"', '2']]],
    ['"line one\r\nline two",b\nnext', [['line one\r\nline two', 'b'], ['next']]],
    ['  padded  ," quoted blanks "', [['padded', 'quoted blanks']]],
    ['a\n\n,,\n  ,  \nb', [['a'], ['b']]],
    ['a,"never closed\nb,c', [['a', 'never closed\nb,c']]],
    ['x,', [['x', '']]],
    ['', []],
    ['\uFEFFround', [['round']]],
  ];
  for (const [text, records] of cases) assert.deepEqual(parse(text), records, JSON.stringify(text));
});

test('questions from rows', () => {
  assert.deepEqual(questions(`${HEADER}\n1,text,Capital of France?,Paris,`),
    [{ round: 1, type: 'text', question: 'Capital of France?', answer: 'Paris', media: '' }]);

  const [mc, other] = questions([
    '\uFEFFRound,TYPE,Category,Question,Answer,Media,OptionA,OptionB,OptionC,Extra',
    '"2.0",MC,Geo,Largest ocean?,b,,Atlantic,Pacific,Indian,x',
    '+2,text,,Yes?, yes ,media/a.png,keep,these',
  ].join('\r\n'));
  assert.deepEqual(mc, { round: 2, type: 'mc', category: 'Geo', question: 'Largest ocean?', answer: 'B', media: '', extra: 'x',
    options: { A: 'Atlantic', B: 'Pacific', C: 'Indian', D: '' } });
  assert.deepEqual(Object.keys(mc), ['round', 'type', 'category', 'question', 'answer', 'media', 'extra', 'options']);
  assert.deepEqual(other, { round: 2, type: 'text', category: '', question: 'Yes?', answer: 'yes', media: 'media/a.png',
    optiona: 'keep', optionb: 'these', optionc: '', extra: '' });

  const [wrongLetter] = questions(`${HEADER}\n1,mc,Q,Paris,`);
  assert.equal(wrongLetter.answer, 'A');
  const [short, long] = questions(`${HEADER},category\n1,text,Q,A\n1,text,Q,A,,cat,beyond,the,header`);
  assert.deepEqual([short.media, short.category, long.category, Object.keys(long).length], ['', '', 'cat', 6]);
  const [dup] = questions('round,type,question,answer,media,Note,note,__proto__\n1,text,Q,A,,first,second,p');
  assert.deepEqual([dup.note, Object.keys(dup)], ['second', ['round', 'type', 'question', 'answer', 'media', 'note', '__proto__']]);
  const raw = ctx.questionsFromCSV('round,type,question,answer,media,__proto__\n1,text,Q,A,,p')[0];
  assert.equal(Object.getPrototypeOf(raw), ctx.__run('Object.prototype'));
  assert.equal(Object.getOwnPropertyDescriptor(raw, '__proto__').value, 'p');
});

test('the first fault ends the reading with its exact message', () => {
  const cases = [
    [HEADER, 'The CSV has no question rows.'],
    ['', 'The CSV has no question rows.'],
    ['Round,TYPE,Question,Answer\n1,text,Q,A', 'Missing CSV columns: media'],
    ['round,question\n1,Q', 'Missing CSV columns: type, answer, media'],
    [`${HEADER}\n1,text,Q,A,\n\n,,,\n1,text,Q,A,\n1,quiz,Q,A,`, 'Row 4: invalid type "quiz".'],
    [`${HEADER}\n1,text,"Q\nspanning",A,\n1,TEXTY,Q,A,`, 'Row 3: invalid type "texty".'],
    [`${HEADER}\n1,text,Q,,`, 'Row 2: question and answer are required.'],
    [`${HEADER}\n1,mc,Q,,`, 'Row 2: question and answer are required.'],
    [`${HEADER}\n1,text,,A,`, 'Row 2: question and answer are required.'],
    ...['1.5', '0', 'two', '', '-1', '0x10', '1e1', 'Infinity', '1 2'].map((round) => [`${HEADER}\n${round},text,Q,A,`, 'Row 2: round must be a positive integer.']),
  ];
  for (const [text, message] of cases) assert.throws(() => ctx.questionsFromCSV(text), { message }, JSON.stringify(text));
  for (const round of ['3', '03', '3.0', '+3', '3.']) assert.equal(questions(`${HEADER}\n${round},text,Q,A,`)[0].round, 3, round);
});

test('display names from file names', () => {
  const cases = [
    ['Pub-Night-Round-Up.csv', 'Pub Night Round Up'],
    ['General-Knowledge.CSV', 'General Knowledge'],
    ['my_quiz.csv', 'my_quiz'],
    ['quiz.csv.csv', 'quiz.csv'],
    ['no-extension', 'no extension'],
  ];
  for (const [file, name] of cases) assert.equal(ctx.formatQuizName(file), name);
});

test('reading is bounded: size, columns and rows past the limits are refused with clear messages', () => {
  const extra = (n) => Array.from({ length: n }, (_, i) => `x${i}`);
  const header = (n) => [HEADER, ...extra(n - 5)].join(',');
  const rows = (n) => Array.from({ length: n }, (_, i) => `1,text,Q${i},A,`);
  const cases = [
    ['a 41 KB file of 5,000 columns and 1,000 rows', [header(5000), ...rows(1000)].join('\n'),
      'The CSV has too many columns (5000): at most 256 can be read.'],
    ['257 columns', [header(257), ...rows(1)].join('\n'), 'The CSV has too many columns (257): at most 256 can be read.'],
    ['5,001 question rows', [HEADER, ...rows(5001)].join('\n'), 'The CSV has too many question rows (5001): at most 5000 can be read.'],
    ['over 10 MiB of text', `${HEADER}\n1,text,Q,A,${' '.repeat(10 * 1024 * 1024)}`, 'The CSV file is too large: at most 10 MiB can be read.'],
  ];
  for (const [name, text, message] of cases) assert.throws(() => ctx.questionsFromCSV(text), { message }, name);

  // At the limits a file reads whole, every column a key, a "__proto__" column an ordinary one.
  const atLimit = ctx.questionsFromCSV([`${header(255)},__proto__`, ...rows(4999).map((r) => `${r}${','.repeat(251)}p`)].join('\n'));
  assert.equal(atLimit.length, 4999);
  assert.equal(Object.keys(atLimit[0]).length, 256);
  assert.equal(Object.getOwnPropertyDescriptor(atLimit[0], '__proto__').value, 'p');
  assert.equal(Object.getPrototypeOf(atLimit[0]), ctx.__run('Object.prototype'));
  // Long values are taken whole.
  const long = 'y'.repeat(100000);
  assert.equal(questions(`${HEADER}\n1,text,"${long}",${long},`)[0].question, long);
});
