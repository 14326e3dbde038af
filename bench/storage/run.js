'use strict';
// Times quizStorage.listQuizzes and getQuiz over 10, 100 and 1,000 stored packs in a real
// temp folder, through the fake host bridge (node fs underneath), with the page's storage
// scripts loaded in a vm context. Run from the repository root: node bench/storage/run.js

const { performance } = require('node:perf_hooks');
const { makeStorage } = require('../../tests/web/storage-fixture');

const SIZES = [10, 100, 1000];
const RUNS = 15;
const QUESTIONS_PER_PACK = 50;

function packFile(i) {
  const questions = [];
  for (let n = 0; n < QUESTIONS_PER_PACK; n++) {
    questions.push({ round: 1 + Math.floor(n / 10), type: 'text', category: 'General', question: `Pack ${i} question ${n}?`,
      answer: 'Answer', media: '', options: { A: '', B: '', C: '', D: '' } });
  }
  return { packVersion: '1.0.0', name: `Pack ${i}`, description: 'A benchmark pack', author: 'Bench', category: 'Mixed',
    difficulty: 'Easy', audience: 'All Ages', tags: ['a', 'b'], coverImage: 'media/cover_x.png', theme: 'noggintrix-classic',
    questionCount: QUESTIONS_PER_PACK, roundCount: 5, questions };
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function time(fn) {
  const samples = [];
  for (let i = 0; i < RUNS; i++) {
    const start = performance.now();
    await fn();
    samples.push(performance.now() - start);
  }
  return median(samples);
}

async function measure(size) {
  const { host, storage } = makeStorage();
  try {
    const registry = {};
    for (let i = 0; i < size; i++) {
      const id = `pack-${String(i).padStart(4, '0')}`;
      const quiz = packFile(i);
      host.writeText(`quizzes/${id}/quiz.json`, JSON.stringify(quiz, null, 2));
      const { questions, ...summary } = quiz;
      registry[id] = { id, ...summary, source: 'local' };
    }
    host.writeText('library.json', JSON.stringify(registry));
    await storage.init();
    await storage.listQuizzes();
    const middle = `pack-${String(Math.floor(size / 2)).padStart(4, '0')}`;
    const list = await time(() => storage.listQuizzes());
    const get = await time(() => storage.getQuiz(middle));
    return { size, list, get, bytes: host.readText('library.json').length };
  } finally {
    host.cleanup();
  }
}

(async () => {
  console.log(`node ${process.version}, median of ${RUNS} runs, ${QUESTIONS_PER_PACK} questions per pack`);
  console.log('packs | library.json bytes | listQuizzes ms | per pack µs | getQuiz ms');
  for (const size of SIZES) {
    const r = await measure(size);
    console.log(`${String(r.size).padStart(5)} | ${String(r.bytes).padStart(18)} | ${r.list.toFixed(2).padStart(14)} | ${(r.list * 1000 / r.size).toFixed(1).padStart(11)} | ${r.get.toFixed(2).padStart(10)}`);
  }
})();
