// The generator is the only author of the pack media, packages, data script, pictures and
// icons: regenerating into a fresh folder must give the committed files byte for byte.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { ROOT } = require('./pack-fixtures');

const GENERATED = [
  'packs/packages',
  'web/assets/packs',
  'icons',
  ...['logo-dark', 'logo', 'noggy_mascot', 'hero_3d_illustration', 'bookshelf_3d', 'magnifier_3d',
    'cover_music_rewind', 'cover_pop_culture', 'cover_pub_trivia', 'cover_science_nature',
    'logo-dark@1x', 'noggy_mascot@1x', 'hero_3d_illustration@1x', 'bookshelf_3d@1x', 'magnifier_3d@1x',
    'cover_music_rewind@1x', 'cover_pop_culture@1x', 'cover_pub_trivia@1x', 'cover_science_nature@1x'].map((n) => `web/assets/${n}.png`),
];

function listFiles(base, rel) {
  const full = path.join(base, rel);
  if (!fs.existsSync(full)) return [];
  if (fs.statSync(full).isFile()) return [rel];
  return fs.readdirSync(full).flatMap((name) => listFiles(base, path.posix.join(rel, name)));
}

test('regenerating gives the committed files byte for byte', (t) => {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-packs-'));
  t.after(() => fs.rmSync(out, { recursive: true, force: true }));
  execFileSync(process.execPath, [path.join(ROOT, 'packs', 'generate.js'), '--out', out], { stdio: 'pipe' });

  const produced = GENERATED.flatMap((rel) => listFiles(out, rel)).sort();
  const committed = GENERATED.flatMap((rel) => listFiles(ROOT, rel)).sort();
  assert.deepEqual(committed, produced, 'the same set of files');
  const differing = produced.filter((rel) => !fs.readFileSync(path.join(out, rel)).equals(fs.readFileSync(path.join(ROOT, rel))));
  assert.deepEqual(differing, [], 'regenerate with `node packs/generate.js` and commit the result');
});
