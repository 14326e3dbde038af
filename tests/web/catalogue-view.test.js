'use strict';
// The Discover screen's pure rules: search, filters and the three orders; the card's action.

const test = require('node:test');
const assert = require('node:assert/strict');
const { hostValue } = require('./load-page-scripts');
const { loadCatalogue, pack } = require('./catalogue-fixture');

const ctx = loadCatalogue();
const { filterAndSortPacks, derivePackAction, countText } = ctx.CatalogueView;

const records = [
  pack({ packId: 'movie-night', name: 'Movie Night', description: 'Films and   stars of the nineties', category: 'Film', difficulty: 'Easy',
    audience: ['Family'], tags: ['cinema'], isFeatured: true, featuredRank: 2, publishedAt: '2026-01-10T00:00:00Z', author: 'Ada Quizmaster' }),
  pack({ packId: 'rock-anthems', name: 'Rock Anthems', description: 'Guitars and big choruses', category: 'Music', difficulty: 'Hard',
    audience: ['Adults'], tags: ['music', 'seventies'], publishedAt: '2026-02-01T00:00:00Z' }),
  pack({ packId: 'space-race', name: 'Space Race', description: 'Rockets and the moon', category: 'Science', difficulty: 'Medium',
    audience: ['Adults', 'Teens'], tags: ['space'], isFeatured: true, featuredRank: 1, publishedAt: '2025-12-01T00:00:00Z' }),
  pack({ packId: 'aardvark-facts', name: 'Aardvark Facts', description: 'Animals', category: 'Science', difficulty: 'Easy',
    audience: [], tags: [], publishedAt: '2026-02-01T00:00:00Z' }),
  pack({ packId: 'zebra-b', name: 'Zebra', description: 'Stripes', category: 'Nature', difficulty: 'Easy',
    audience: ['Family'], tags: [], publishedAt: '2025-01-01T00:00:00Z' }),
  pack({ packId: 'zebra-a', name: 'Zebra', description: 'More stripes', category: 'Nature', difficulty: 'Easy',
    audience: ['Family'], tags: [], publishedAt: '2025-01-01T00:00:00Z' }),
];

function ids(filters) {
  return hostValue(filterAndSortPacks(records, filters).map((p) => p.packId));
}

test('search and filters', () => {
  const cases = [
    [{}, 6],
    // Blanks around and between the words are folded; the description holds them once-spaced or more.
    [{ query: '  STARS   of  ' }, ['movie-night']],
    [{ query: 'films and stars' }, ['movie-night']],
    [{ query: 'seventies' }, ['rock-anthems']], // a tag
    [{ query: 'science' }, ['space-race', 'aardvark-facts']], // a category
    [{ query: 'ada quizmaster' }, []], // the author is not searched
    [{ query: 'hard' }, []], // nor the difficulty
    [{ query: 'adults' }, []], // nor the audience
    [{ category: 'Science' }, ['space-race', 'aardvark-facts']],
    [{ category: 'science' }, []], // exact, letter case counting
    [{ difficulty: 'Easy', audience: 'Family' }, ['movie-night', 'zebra-a', 'zebra-b']],
    [{ audience: 'Teens' }, ['space-race']],
    [{ audience: 'Gone' }, []], // a value the catalogue no longer offers still filters
    [{ query: 'rock', category: 'Music' }, ['rock-anthems']],
  ];
  for (const [filters, want] of cases) {
    const got = ids({ sort: 'featured', ...filters });
    if (typeof want === 'number') assert.equal(got.length, want, JSON.stringify(filters));
    else assert.deepEqual(got, want, JSON.stringify(filters));
  }
});

test('the three orders, and the given list untouched', () => {
  const before = records.map((p) => p.packId);
  // Featured by rank first, then newest first, then name, then id.
  assert.deepEqual(ids({ sort: 'featured' }), ['space-race', 'movie-night', 'aardvark-facts', 'rock-anthems', 'zebra-a', 'zebra-b']);
  assert.deepEqual(ids({ sort: 'unknown' }), ids({ sort: 'featured' }));
  // Newest first; the same time by name (the two Zebras keep their order: the sort is stable).
  assert.deepEqual(ids({ sort: 'newest' }), ['aardvark-facts', 'rock-anthems', 'movie-night', 'space-race', 'zebra-b', 'zebra-a']);
  // By name, equal names by id.
  assert.deepEqual(ids({ sort: 'az' }), ['aardvark-facts', 'movie-night', 'rock-anthems', 'space-race', 'zebra-a', 'zebra-b']);
  assert.deepEqual(records.map((p) => p.packId), before);
  assert.notEqual(filterAndSortPacks(records, {}), records);
});

test('the card action and the count', () => {
  const record = pack({ packId: 'space-race', name: 'Space <Race>' });
  assert.deepEqual(hostValue(derivePackAction(record, new Set(['space-race']))),
    { kind: 'installed', text: '✓ In Your Library', label: 'Open Space <Race> in your library' });
  assert.deepEqual(hostValue(derivePackAction(record, new Set(['Space-Race', 'other']))),
    { kind: 'owned', text: '↓ Owned · Install', label: 'Install owned pack Space <Race>' });
  assert.equal(derivePackAction(record, ['space-race']).kind, 'installed');
  assert.deepEqual([0, 1, 2, 1000].map(countText), ['0 packs', '1 pack', '2 packs', '1000 packs']);
});
