'use strict';
// The packs the stand-in publishes, built at start with the page's own package writer (the
// scripts of web/assets run in a node `vm` context), with each package's SHA-256.

const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const ROOT = path.resolve(__dirname, '..', '..');
const FFLATE = path.join(ROOT, 'node_modules', 'fflate', 'umd', 'index.js');
const ZIP_SCRIPT = path.join(ROOT, 'web', 'assets', 'js', 'package', 'package-zip.js');

// Publication data of the catalogue; the packages carry the same descriptive fields.
const PACKS = [
  {
    packId: 'world-capitals', packVersion: '1.2.0', name: 'World Capitals',
    description: 'Fifteen questions on the capital cities of the world, from Accra to Zagreb.',
    author: 'Noggintrix Studio', category: 'Geography', difficulty: 'Medium',
    audience: ['All Ages', 'Families'], tags: ['geography', 'cities'],
    isFeatured: true, featuredRank: 1, publishedAt: '2026-03-02T10:00:00.000Z', rounds: 3,
  },
  {
    packId: 'science-starter', packVersion: '2.0.1', name: 'Science Starter',
    description: 'Easy science questions for a classroom quiz: planets, plants and the human body.',
    author: 'Noggintrix Studio', category: 'Science', difficulty: 'Easy',
    audience: ['Kids'], tags: ['science', 'school'],
    isFeatured: false, featuredRank: null, publishedAt: '2026-05-18T08:30:00.000Z', rounds: 2,
  },
  {
    packId: 'movie-night-2', packVersion: '3.0.0-beta.2', name: 'Movie Night 2',
    description: 'Film quotes, famous scores and the stars behind them, in four rounds.',
    author: 'Noggintrix Studio', category: 'Entertainment', difficulty: 'Hard',
    audience: ['Adults'], tags: ['movies', 'music'],
    isFeatured: true, featuredRank: 2, publishedAt: '2026-05-18T08:30:00.000Z', rounds: 4,
  },
];

const QUESTIONS_PER_ROUND = 5;

function loadZipWriter() {
  const context = vm.createContext({ TextEncoder, TextDecoder, console });
  context.window = context;
  for (const file of [FFLATE, ZIP_SCRIPT]) {
    vm.runInContext(fs.readFileSync(file, 'utf8'), context, { filename: file });
  }
  return vm.runInContext('PackageZip', context);
}

function questionsOf(pack) {
  const questions = [];
  for (let round = 1; round <= pack.rounds; round++) {
    for (let i = 1; i <= QUESTIONS_PER_ROUND; i++) {
      questions.push({ round, type: 'text', category: pack.category,
        question: `${pack.name}: round ${round}, question ${i}?`, answer: `Answer ${round}.${i}`, media: '' });
    }
  }
  return questions;
}

function packageBytes(zip, pack, extraMedia) {
  const questions = questionsOf(pack);
  const descriptive = {
    description: pack.description, author: pack.author, category: pack.category,
    difficulty: pack.difficulty, audience: pack.audience.join(', '), tags: pack.tags,
    coverImage: '', theme: 'noggintrix-classic',
  };
  const manifest = {
    formatVersion: 1, id: pack.packId, packVersion: pack.packVersion, name: pack.name, type: 'nxquiz',
    ...descriptive, questionCount: questions.length, roundCount: pack.rounds,
  };
  const quiz = { name: pack.name, packVersion: pack.packVersion, ...descriptive, questions };
  const writer = new zip.ZipWriter({ date: new Date(pack.publishedAt) });
  const json = (value) => new TextEncoder().encode(JSON.stringify(value, null, 2));
  writer.add('manifest.json', json(manifest));
  writer.add('quiz.json', json(quiz));
  for (const [name, bytes] of extraMedia) writer.add(name, bytes);
  return Buffer.from(writer.finish());
}

/**
 * Builds every package. `bigPackMiB` > 0 adds the pack `big-pack`, its bulk one clip of random
 * bytes (so DEFLATE cannot shrink it), for the download benchmark.
 */
function buildPackages({ bigPackMiB = 0 } = {}) {
  const zip = loadZipWriter();
  const list = PACKS.map((p) => ({ ...p, questionCount: p.rounds * QUESTIONS_PER_ROUND, roundCount: p.rounds }));
  const media = new Map();
  if (bigPackMiB > 0) {
    list.push({
      packId: 'big-pack', packVersion: '1.0.0', name: 'Big Pack',
      description: 'One long clip, for the download benchmark.', author: 'Noggintrix Studio',
      category: 'Music', difficulty: 'Easy', audience: ['All Ages'], tags: ['benchmark'],
      isFeatured: false, featuredRank: null, publishedAt: '2026-01-01T00:00:00.000Z', rounds: 1,
      questionCount: QUESTIONS_PER_ROUND, roundCount: 1,
    });
    media.set('big-pack', [['media/long-clip.mp3', crypto.randomBytes(Math.round(bigPackMiB * 1024 * 1024))]]);
  }
  const packages = new Map();
  for (const pack of list) {
    const bytes = packageBytes(zip, pack, media.get(pack.packId) || []);
    const sha256 = crypto.createHash('sha256').update(bytes).digest('hex');
    packages.set(pack.packId, { pack, bytes, sha256 });
  }
  return packages;
}

module.exports = { buildPackages };
