// Integrity of the built-in packs as the page receives them: the generated data script
// (run in a vm context), the media files on disk and the package files it was made from.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { unzipSync, strFromU8 } = require('fflate');
const { ROOT, WEB, loadBundledPacks, pngSize, wavFormat, zipEntries, categoryIcon } = require('./pack-fixtures');

const PACKS = [
  { id: 'default', theme: 'noggintrix-classic', folder: 'noggintrix-showcase', counts: { text: 25, mc: 12, image: 7, music: 6 } },
  { id: 'music', theme: 'noggintrix-classic', folder: 'classic-pub-trivia', counts: { text: 33, mc: 12, image: 5, music: 0 } },
  { id: 'abc', theme: 'neon-stage', folder: 'family-fun', counts: { text: 28, mc: 12, image: 6, music: 4 } },
];
const BODY_KEYS = ['name', 'description', 'author', 'category', 'difficulty', 'audience', 'tags', 'coverImage', 'theme', 'questions'];
const QUESTION_KEYS = ['round', 'type', 'category', 'question', 'answer', 'media', 'options'];
const MEDIA_NAME = /^r(\d\d)-q(\d\d)-[a-z0-9-]+\.(png|wav)$/;
const MAX_MEDIA_BYTES = 8 * 1024 * 1024;

// Every category in use, with the badge icon it is meant to earn (keyword traps such as
// "art" inside "earth" show up here).
const CATEGORY_ICONS = {
  Music: '🎵', 'Classical Music': '🎵', Songs: '🎵', 'Audio Puzzle': '🎵',
  Sport: '⚽', Tennis: '⚽', Cricket: '⚽', 'Olympic History': '⚽',
  Science: '🔬', Biology: '🔬', Chemistry: '🔬', Physics: '🔬', 'Science & Maths': '🔬', 'Science of Colour': '🔬',
  History: '📜', 'Ancient History': '📜', Empires: '📜', 'World War I': '📜', 'World War II': '📜',
  Geography: '🌍', 'Flags of the World': '🌍', 'World Landmarks': '🌍', World: '🌍',
  Film: '🎬', Television: '🎬', 'Film & Stories': '🎬',
  'Food & Drink': '🍕', Food: '🍕', Cuisine: '🍕',
  Art: '🎨', 'Art & Design': '🎨', 'Art & Literature': '🎨', 'Art & Shapes': '🎨', 'Art & Patterns': '🎨',
  Nature: '🌿', Animals: '🌿', Wildlife: '🌿', 'Animal Sounds': '🌿',
  Space: '🚀',
};

const bundled = loadBundledPacks();
const pageFile = (p) => path.join(WEB, ...p.split('/'));

test('the data script fills the three built-in packs in listing order', () => {
  assert.deepEqual(Object.keys(bundled), ['default', 'music', 'abc']);
  for (const { id } of PACKS) assert.ok(bundled[id] && typeof bundled[id] === 'object', `${id} has a body`);
});

for (const spec of PACKS) {
  const body = bundled[spec.id];
  const mediaDir = `assets/packs/media/${spec.folder}/`;

  test(`${spec.id}: pack body fields`, () => {
    assert.deepEqual(Object.keys(body), BODY_KEYS);
    for (const key of ['name', 'description', 'author', 'category', 'difficulty', 'audience']) {
      assert.equal(typeof body[key], 'string');
      assert.ok(body[key].trim(), `${key} is filled`);
    }
    assert.equal(body.theme, spec.theme);
    assert.equal(body.tags.length, 5);
    assert.ok(body.tags.every((t) => typeof t === 'string' && t.trim()));
    assert.equal(body.coverImage, `${mediaDir}cover-${spec.folder}.png`);
    const size = pngSize(fs.readFileSync(pageFile(body.coverImage)));
    assert.ok(size && Math.abs(size.width / size.height - 16 / 9) < 0.01, 'cover is a 16:9 PNG');
  });

  test(`${spec.id}: 5 rounds of 10 in round order, type counts`, () => {
    const qs = body.questions;
    assert.equal(qs.length, 50);
    qs.forEach((q, i) => assert.equal(q.round, Math.floor(i / 10) + 1, `question ${i} is in round order`));
    const counts = { text: 0, mc: 0, image: 0, music: 0 };
    for (const q of qs) counts[q.type]++;
    assert.deepEqual(counts, spec.counts);
  });

  test(`${spec.id}: every question is complete and well formed`, () => {
    const seen = new Set();
    body.questions.forEach((q, i) => {
      const where = `${spec.id} question ${i + 1}`;
      assert.deepEqual(Object.keys(q), QUESTION_KEYS, where);
      assert.deepEqual(Object.keys(q.options), ['A', 'B', 'C', 'D'], where);
      for (const key of ['category', 'question', 'answer']) assert.ok(q[key].trim(), `${where}: ${key}`);
      const norm = q.question.trim().toLowerCase();
      assert.ok(!seen.has(norm), `${where}: duplicate question text`);
      seen.add(norm);
      assert.equal(categoryIcon(q.category), CATEGORY_ICONS[q.category], `${where}: category "${q.category}"`);
      if (q.type === 'mc') {
        assert.match(q.answer, /^[ABCD]$/, where);
        const texts = Object.values(q.options).map((o) => o.trim());
        assert.ok(texts.every(Boolean), `${where}: four options`);
        assert.equal(new Set(texts.map((t) => t.toLowerCase())).size, 4, `${where}: options differ`);
      } else {
        assert.deepEqual(q.options, { A: '', B: '', C: '', D: '' }, where);
      }
    });
  });

  test(`${spec.id}: media only on picture and audio questions, named by position, on disk`, () => {
    const expected = new Set([`cover-${spec.folder}.png`]);
    body.questions.forEach((q, i) => {
      const where = `${spec.id} question ${i + 1}`;
      if (q.type !== 'image' && q.type !== 'music') {
        assert.equal(q.media, '', where);
        return;
      }
      assert.ok(q.media.startsWith(mediaDir), where);
      const name = q.media.slice(mediaDir.length);
      const m = MEDIA_NAME.exec(name);
      assert.ok(m, `${where}: ${name}`);
      assert.equal(Number(m[1]), q.round, `${where}: round in name`);
      assert.equal(Number(m[2]), (i % 10) + 1, `${where}: position in name`);
      const bytes = fs.readFileSync(pageFile(q.media));
      if (q.type === 'image') {
        assert.equal(m[3], 'png', where);
        const size = pngSize(bytes);
        assert.ok(size && size.width * 3 === size.height * 4, `${where}: 4:3 PNG`);
      } else {
        assert.equal(m[3], 'wav', where);
        const f = wavFormat(bytes);
        assert.ok(f && f.pcm && f.channels === 1 && f.bits === 16, `${where}: mono 16-bit PCM WAV`);
        assert.ok(f.seconds >= 2 && f.seconds <= 15, `${where}: ${f.seconds} s`);
      }
      expected.add(name);
    });
    const onDisk = fs.readdirSync(pageFile(mediaDir.slice(0, -1)));
    assert.deepEqual(onDisk.sort(), [...expected].sort(), 'media folder holds exactly the referenced files');
  });

  test(`${spec.id}: package file matches the install format and the page data`, () => {
    const bytes = fs.readFileSync(path.join(ROOT, 'packs', 'packages', `${spec.folder}.nxquiz`));
    const entries = zipEntries(bytes);
    assert.deepEqual(entries.slice(0, 2).map((e) => e.name), ['manifest.json', 'quiz.json']);
    for (const e of entries) {
      assert.equal(e.method, 8, `${e.name} is DEFLATE`);
      assert.ok(!e.name.endsWith('/'), `${e.name} is not a folder entry`);
    }
    const files = unzipSync(new Uint8Array(bytes));
    const manifestText = strFromU8(files['manifest.json']);
    const manifest = JSON.parse(manifestText);
    assert.equal(manifestText, JSON.stringify(manifest, null, 2), 'two-space JSON, no final line break');
    assert.deepEqual(Object.keys(manifest), ['formatVersion', 'id', 'packVersion', 'name', 'type', 'description', 'author',
      'category', 'difficulty', 'audience', 'tags', 'coverImage', 'theme', 'questionCount', 'roundCount']);
    assert.equal(manifest.formatVersion, 1);
    assert.equal(manifest.id, spec.id);
    assert.equal(manifest.type, 'nxquiz');
    assert.equal(manifest.questionCount, 50);
    assert.equal(manifest.roundCount, 5);
    const quiz = JSON.parse(strFromU8(files['quiz.json']));
    assert.equal(quiz.name, body.name);
    const toPage = (p) => (p ? `${mediaDir}${p.slice('media/'.length)}` : '');
    assert.deepEqual(quiz.questions.map((q) => ({ ...q, media: toPage(q.media) })), body.questions);
    assert.equal(toPage(quiz.coverImage), body.coverImage);
    const mediaEntries = entries.slice(2).map((e) => e.name);
    assert.ok(mediaEntries.every((n) => n.startsWith('media/')));
    for (const n of mediaEntries) {
      assert.ok(Buffer.from(files[n]).equals(fs.readFileSync(pageFile(mediaDir + n.slice(6)))), `${n} equals its page file`);
    }
  });
}

test('application pictures exist at sizes that suit their screens', () => {
  const min = {
    'logo-dark.png': [300, 90], 'logo.png': [500, 120], 'noggy_mascot.png': [250, 250], 'hero_3d_illustration.png': [600, 400],
    'bookshelf_3d.png': [250, 250], 'magnifier_3d.png': [250, 250], 'cover_music_rewind.png': [640, 360],
    'cover_pop_culture.png': [640, 360], 'cover_pub_trivia.png': [640, 360], 'cover_science_nature.png': [640, 360],
  };
  for (const [name, [w, h]] of Object.entries(min)) {
    const size = pngSize(fs.readFileSync(path.join(WEB, 'assets', name)));
    assert.ok(size, `${name} is a PNG`);
    assert.ok(size.width >= w && size.height >= h, `${name} is ${size.width}x${size.height}`);
    if (name.startsWith('cover_')) assert.ok(Math.abs(size.width / size.height - 16 / 9) < 0.01, `${name} is 16:9`);
  }
});

test('the 1x renders of Home\'s pictures keep the full picture\'s shape at under its size', () => {
  // An srcset candidate of another shape would change the layout of an image sized by one side.
  const pairs = ['logo-dark', 'noggy_mascot', 'hero_3d_illustration', 'bookshelf_3d', 'magnifier_3d',
    'cover_music_rewind', 'cover_pop_culture', 'cover_pub_trivia', 'cover_science_nature']
    .map((name) => [`${name}.png`, `${name}@1x.png`]);
  // The packs' covers have theirs outside the media folders, which hold only what the packs name.
  for (const spec of PACKS) pairs.push([`packs/media/${spec.folder}/cover-${spec.folder}.png`, `packs/covers/cover-${spec.folder}@1x.png`]);
  for (const [fullName, smallName] of pairs) {
    const full = pngSize(fs.readFileSync(path.join(WEB, 'assets', fullName)));
    const small = pngSize(fs.readFileSync(path.join(WEB, 'assets', smallName)));
    assert.ok(small && small.width < full.width, `${smallName} is ${small && small.width} wide against ${full.width}`);
    assert.equal(small.width * full.height, full.width * small.height, `${smallName} has the shape of ${fullName}`);
  }
});

test('icons: installer files and the raw 32x32 window icon', () => {
  const icons = path.join(ROOT, 'icons');
  for (const [name, px] of [['32x32.png', 32], ['128x128.png', 128], ['128x128@2x.png', 256]]) {
    assert.deepEqual(pngSize(fs.readFileSync(path.join(icons, name))), { width: px, height: px }, name);
  }
  const rgba = fs.readFileSync(path.join(icons, 'window-icon-32x32.rgba'));
  assert.equal(rgba.length, 4096);
  assert.ok(rgba.some((v, i) => i % 4 === 3 && v === 255), 'has opaque pixels');

  const ico = fs.readFileSync(path.join(icons, 'icon.ico'));
  assert.deepEqual([ico.readUInt16LE(0), ico.readUInt16LE(2)], [0, 1]);
  const sizes = [];
  for (let i = 0; i < ico.readUInt16LE(4); i++) {
    const e = 6 + i * 16;
    sizes.push(ico[e] || 256);
    assert.equal(ico.readUInt16LE(e + 6), 32, '32 bits per pixel');
    const png = ico.subarray(ico.readUInt32LE(e + 12), ico.readUInt32LE(e + 12) + ico.readUInt32LE(e + 8));
    assert.equal(pngSize(png).width, ico[e] || 256);
  }
  assert.deepEqual(sizes, [16, 24, 32, 48, 64, 256]);

  const icns = fs.readFileSync(path.join(icons, 'icon.icns'));
  assert.equal(icns.toString('ascii', 0, 4), 'icns');
  assert.equal(icns.readUInt32BE(4), icns.length);
});

test('all pictures and clips together stay under 8 MiB', () => {
  let total = 0;
  const walk = (dir) => {
    for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
      const p = path.join(dir, e.name);
      if (e.isDirectory()) walk(p);
      else if (/\.(png|wav)$/.test(e.name)) total += fs.statSync(p).size;
    }
  };
  walk(path.join(WEB, 'assets'));
  walk(path.join(ROOT, 'icons'));
  assert.ok(total < MAX_MEDIA_BYTES, `${total} bytes`);
});
