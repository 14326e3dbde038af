// Pack records and the table of built-in packs.
//
// BUNDLED_PACKS: pack id -> pack body, in listing order default, music, abc. The bodies are set
// whole by assets/packs/official-packs.generated.js, loaded right after this script; until then
// (or when that script is missing) each holds an empty placeholder of the right shape, so the
// listing and the presenter still work.
//
// PackRecords: the one definition of the pack records that the storage, the package install and
// the screens share: defaults, the two derived counts, and one builder per writer that puts the
// keys in the order the files and listings use.

var BUNDLED_PACKS = {
  default: placeholderBody('Noggintrix Showcase', 'noggintrix-classic'),
  music: placeholderBody('Classic Pub Trivia', 'noggintrix-classic'),
  abc: placeholderBody('Family Fun', 'neon-stage'),
};

function placeholderBody(name, theme) {
  return {
    name,
    description: '',
    author: '',
    category: '',
    difficulty: 'Easy',
    audience: 'All Ages',
    tags: [],
    coverImage: '',
    theme,
    questions: [],
  };
}

var PackRecords = (function () {
  const DEFAULT_THEME = 'noggintrix-classic';
  const DEFAULTS = Object.freeze({
    packVersion: '1.0.0',
    description: '',
    author: '',
    category: '',
    difficulty: 'Easy',
    audience: 'All Ages',
    coverImage: '',
    theme: DEFAULT_THEME,
    source: 'local',
  });
  // The sources a stored pack can carry; "bundled" belongs to the built-in table alone.
  const STORED_SOURCES = ['official', 'local'];
  // Descriptive fields shared by every summary-like record, in file order.
  const DESCRIPTIVE_KEYS = ['description', 'author', 'category', 'difficulty', 'audience'];

  /** Absent, null, false, 0 and the empty text take the default; anything else stays. */
  function orDefault(value, fallback) {
    return value === undefined || value === null || value === false || value === 0 || value === '' ? fallback : value;
  }

  function field(pack, key) {
    return key === 'tags' ? orDefault(pack.tags, []) : orDefault(pack[key], DEFAULTS[key]);
  }

  function roundOf(question) {
    const round = Number(question && typeof question === 'object' ? question.round : undefined);
    return Number.isNaN(round) || round === 0 ? 1 : round;
  }

  /** Counts as every writer computes them from a list of questions. */
  function countQuestions(questions) {
    if (!Array.isArray(questions)) return { questionCount: 0, roundCount: 1 };
    const rounds = new Set(questions.map(roundOf));
    return { questionCount: questions.length, roundCount: Math.max(1, rounds.size) };
  }

  /** Counts as a reader of a stored or built-in record takes them: its own when it has no question list. */
  function countsOfRecord(record) {
    if (Array.isArray(record.questions)) return countQuestions(record.questions);
    return {
      questionCount: orDefault(record.questionCount, 0),
      roundCount: orDefault(record.roundCount, 1),
    };
  }

  function descriptive(pack) {
    const out = {};
    for (const key of DESCRIPTIVE_KEYS) out[key] = field(pack, key);
    out.tags = field(pack, 'tags');
    out.coverImage = field(pack, 'coverImage');
    out.theme = field(pack, 'theme');
    return out;
  }

  /** quiz.json as a save writes it: no id, no source. */
  function storedQuiz(pack, counts) {
    return {
      packVersion: field(pack, 'packVersion'),
      name: pack.name,
      ...descriptive(pack),
      questionCount: counts.questionCount,
      roundCount: counts.roundCount,
      questions: pack.questions,
    };
  }

  /** manifest.json of a stored pack. */
  function storedManifest(id, pack, counts) {
    const d = descriptive(pack);
    return {
      formatVersion: 1,
      id,
      packVersion: field(pack, 'packVersion'),
      name: pack.name,
      type: 'nxquiz',
      description: d.description,
      author: d.author,
      category: d.category,
      difficulty: d.difficulty,
      audience: d.audience,
      tags: d.tags,
      coverImage: d.coverImage,
      theme: d.theme,
      questionCount: counts.questionCount,
      roundCount: counts.roundCount,
    };
  }

  /** Registry entry written by a save. */
  function savedEntry(id, pack, counts) {
    return {
      id,
      packVersion: field(pack, 'packVersion'),
      name: pack.name,
      ...descriptive(pack),
      questionCount: counts.questionCount,
      roundCount: counts.roundCount,
      source: 'local',
    };
  }

  /**
   * Registry entry rebuilt from a pack folder's quiz.json. The file's own version and official
   * mark are kept (a catalogue pack stays official); without them the entry has no version and
   * is local.
   */
  function recoveredEntry(id, quiz) {
    const counts = countsOfRecord(quiz);
    const entry = { id };
    if (orDefault(quiz.packVersion, undefined) !== undefined) entry.packVersion = quiz.packVersion;
    return Object.assign(entry, {
      name: quiz.name,
      ...descriptive(quiz),
      questionCount: counts.questionCount,
      roundCount: counts.roundCount,
      source: STORED_SOURCES.includes(quiz.source) ? quiz.source : 'local',
    });
  }

  /**
   * Registry entry written by a package install: each descriptive field from quiz.json, else the
   * manifest, else its default; the name the caller gives wins; the manifest's version or null.
   */
  function installedEntry(id, quiz, manifest, overrideName, official) {
    const pick = (key) => orDefault(quiz[key], orDefault(manifest[key], key === 'tags' ? [] : DEFAULTS[key]));
    const counts = countQuestions(quiz.questions);
    return {
      id,
      name: orDefault(overrideName, quiz.name),
      description: pick('description'),
      author: pick('author'),
      category: pick('category'),
      difficulty: pick('difficulty'),
      audience: pick('audience'),
      tags: pick('tags'),
      coverImage: pick('coverImage'),
      theme: pick('theme'),
      questionCount: counts.questionCount,
      roundCount: counts.roundCount,
      packVersion: orDefault(manifest.packVersion, null),
      source: official ? 'official' : 'local',
    };
  }

  /** Listing entry of a built-in pack; name and theme as the body has them. */
  function bundledSummary(id, body, isFavorite) {
    const counts = countsOfRecord(body);
    const d = descriptive(body);
    return {
      id,
      name: body.name,
      description: d.description,
      author: d.author,
      category: d.category,
      difficulty: d.difficulty,
      audience: d.audience,
      tags: d.tags,
      coverImage: d.coverImage,
      theme: body.theme,
      questionCount: counts.questionCount,
      roundCount: counts.roundCount,
      source: 'bundled',
      isFavorite,
    };
  }

  /** A built-in pack as loading answers it: a copy, so no caller can change the table. */
  function bundledPack(id, body) {
    return { id, ...JSON.parse(JSON.stringify(body)), source: 'bundled' };
  }

  return Object.freeze({
    DEFAULTS,
    DEFAULT_THEME,
    orDefault,
    countQuestions,
    countsOfRecord,
    storedQuiz,
    storedManifest,
    savedEntry,
    recoveredEntry,
    installedEntry,
    bundledSummary,
    bundledPack,
  });
})();
