// The arithmetic of a quiz night's results, free of the page: team names as the Player List keeps
// them (their length counted in what a person sees: grapheme clusters, so an emoji is one), a score as typed into a field, the leaderboard's order, ranks and round badges, the
// scoring guide's bands, and an answer as the answers screen shows it. Loaded by the page before
// the presenter modules that draw these; node tests load it alone.
//
// Scores are always handed in as a Map from team name to a list by round position (an empty place
// is a round whose scoring was skipped), so a team called "__proto__" or "constructor" is a team
// like any other.
//
// Page-wide name: Scoring.

var Scoring = (function () {
  const MAX_TEAM_NAME_LENGTH = 30;
  const SKIPPED_ROUND_MARK = '–';
  const CHOICE_SEPARATOR = ' — ';
  const CHOICE_LETTERS = ['A', 'B', 'C', 'D'];
  const BANDS = Object.freeze([
    Object.freeze({ fraction: 0.90, label: 'Trivia royalty' }),
    Object.freeze({ fraction: 0.75, label: 'Noggintrix heroes' }),
    Object.freeze({ fraction: 0.55, label: 'Strong showing' }),
    Object.freeze({ fraction: 0.35, label: 'Respectable effort' }),
    Object.freeze({ fraction: 0, label: 'Excellent team name' }),
  ]);
  // A plain decimal as a number field hands it over: its whole part is the score ("7.9" is 7,
  // "1e1" is 10). Anything else falls back to its leading digits.
  const DECIMAL_TEXT = /^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i;

  function text(value) {
    return value === undefined || value === null ? '' : String(value);
  }

  function isScore(value) {
    return Number.isInteger(value) && value >= 0;
  }

  // ---- Team names ----------------------------------------------------------------------------

  // Made at the first name counted: a segmenter maps the engine's text-breaking data, which a
  // start with no teams does not need.
  let graphemes = null;

  function graphemesOf(value) {
    if (!graphemes) graphemes = new Intl.Segmenter('en', { granularity: 'grapheme' });
    return Array.from(graphemes.segment(value), (part) => part.segment);
  }

  /** The name with surrounding white space removed, or null when it is empty or too long. */
  function cleanTeamName(value) {
    if (typeof value !== 'string') return null;
    const name = value.trim();
    if (name.length === 0 || graphemesOf(name).length > MAX_TEAM_NAME_LENGTH) return null;
    return name;
  }

  /**
   * A name field's text held to the limit after an edit, as a length limit of the field would:
   * what was just put in before the caret gives way. Answers { value, caret }, unchanged when
   * within the limit.
   */
  function fitTeamNameField(value, caret) {
    const parts = graphemesOf(value);
    const over = parts.length - MAX_TEAM_NAME_LENGTH;
    if (over <= 0) return { value, caret };
    let before = 0;
    for (let length = 0; before < parts.length && length + parts[before].length <= caret; before++) {
      length += parts[before].length;
    }
    const from = Math.max(0, before - over);
    parts.splice(from, over);
    return { value: parts.join(''), caret: parts.slice(0, from).join('').length };
  }

  /** A stored list as the Player List may hold it: names only, trimmed, each once, in order. */
  function cleanTeamList(value) {
    if (!Array.isArray(value)) return [];
    const names = [];
    for (const item of value) {
      const name = cleanTeamName(item);
      if (name !== null && !names.includes(name)) names.push(name);
    }
    return names;
  }

  // ---- Scores --------------------------------------------------------------------------------

  /** A field's text as a score from 0 to max, or null when it is no such score. */
  function parseScore(value, max) {
    const input = text(value).trim();
    if (input === '') return null;
    const number = DECIMAL_TEXT.test(input) ? Math.trunc(Number(input)) : parseInt(input, 10);
    if (!Number.isFinite(number) || number < 0 || number > max) return null;
    return number === 0 ? 0 : number; // no -0 from "-0.5"
  }

  function scoreListOf(scores, name) {
    const list = scores instanceof Map ? scores.get(name) : undefined;
    return Array.isArray(list) ? list : [];
  }

  function totalOf(list) {
    let total = 0;
    for (const score of list) if (isScore(score)) total += score;
    return total;
  }

  /**
   * The leaderboard: every team with its total and score list, highest total first (equal totals
   * keep the list's order), each with its competition rank (10, 10, 8 rank 1, 1, 3).
   */
  function rankTeams(teamNames, scores) {
    const entries = (Array.isArray(teamNames) ? teamNames : []).map((name, order) => {
      const list = scoreListOf(scores, name);
      return { name, total: totalOf(list), scores: Array.from(list), order };
    });
    entries.sort((a, b) => b.total - a.total || a.order - b.order);
    entries.forEach((entry, i) => {
      entry.rank = i > 0 && entries[i - 1].total === entry.total ? entries[i - 1].rank : i + 1;
      delete entry.order;
    });
    return entries;
  }

  /** One group per rank, in order, holding its entries. */
  function groupByRank(entries) {
    const groups = [];
    for (const entry of entries) {
      const last = groups[groups.length - 1];
      if (last && last.rank === entry.rank) last.entries.push(entry);
      else groups.push({ rank: entry.rank, total: entry.total, entries: [entry] });
    }
    return groups;
  }

  /** True when more than one team holds the highest total. */
  function topIsTied(entries) {
    return entries.length > 1 && entries[1].total === entries[0].total;
  }

  /** "R1: 7", "R2: –" … up to the last round the team has a score for. */
  function roundBadges(list) {
    const source = Array.isArray(list) ? list : [];
    let last = -1;
    for (let r = 0; r < source.length; r++) if (isScore(source[r])) last = r;
    const badges = [];
    for (let r = 0; r <= last; r++) badges.push(`R${r + 1}: ${isScore(source[r]) ? source[r] : SKIPPED_ROUND_MARK}`);
    return badges;
  }

  // ---- Scoring guide -------------------------------------------------------------------------

  /**
   * The five bands for `count` questions, best first: lower bound f × count rounded (halves up),
   * upper bound the band above's lower bound minus 1. Below 4 questions some bands come out with
   * their lower bound above their upper one; `shown` is false for those.
   */
  function scoringBands(count) {
    const total = Number.isInteger(count) && count > 0 ? count : 0;
    const bands = [];
    for (const { fraction, label } of BANDS) {
      const lower = Math.round(fraction * total);
      const upper = bands.length === 0 ? total : bands[bands.length - 1].lower - 1;
      bands.push({ lower, upper, label, shown: lower <= upper });
    }
    return bands;
  }

  // ---- Answers -------------------------------------------------------------------------------

  /** "B — Paris" for a choice question whose answer names a filled option, else the answer as stored. */
  function answerText(question) {
    if (!question || typeof question !== 'object') return '';
    const answer = text(question.answer);
    const options = question.options;
    if (question.type === 'mc' && options && typeof options === 'object' && CHOICE_LETTERS.includes(answer)
        && Object.prototype.hasOwnProperty.call(options, answer)) {
      const option = text(options[answer]);
      if (option.trim() !== '') return `${answer}${CHOICE_SEPARATOR}${option}`;
    }
    return answer;
  }

  return Object.freeze({
    MAX_TEAM_NAME_LENGTH,
    cleanTeamName,
    fitTeamNameField,
    cleanTeamList,
    parseScore,
    rankTeams,
    groupByRank,
    topIsTied,
    roundBadges,
    scoringBands,
    answerText,
  });
})();
