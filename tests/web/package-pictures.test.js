'use strict';
// The package install and pictures too large to decode: an entry holding one, whatever its name
// and whether a question uses it, or a cover given inline as a data: URL, is refused with the
// sentence naming it and nothing is written; pictures within the limit, and files whose header
// names no picture, install as before.

const test = require('node:test');
const assert = require('node:assert/strict');
const { startedPackageStorage, manifestOf, quizOf, entryMap } = require('./package-fixture');
const { png, jpeg, le, bytes, webp } = require('./picture-headers');
const { pngBytes, hugePngBytes } = require('../../tools/fixtures/pictures');

const HUGE = new Uint8Array(hugePngBytes());
const tooLarge = (name, w = 20000, h = 20000) =>
  `Image '${name}' exceeds the maximum picture size of 16384 pixels on a side and 50 million pixels (it is ${w} x ${h} pixels).`;

/** The default package with `media` entries as raw bytes and the quiz or manifest changed. */
function pictures(media, { quiz = quizOf(), manifest = manifestOf() } = {}) {
  const files = entryMap({ quiz, manifest, media: {} });
  for (const [name, data] of Object.entries(media)) files.set(name, new Uint8Array(data));
  return files;
}

const dataUrl = (data) => `data:image/png;base64,${Buffer.from(data).toString('base64')}`;
const percentDataUrl = (data) => `data:image/png,${[...Buffer.from(data)].map((b) => `%${b.toString(16).padStart(2, '0')}`).join('')}`;

test('a picture too large to decode refuses the install, naming it, and nothing is written', async (t) => {
  const { host, storage } = await startedPackageStorage(t);
  const before = host.snapshot();
  host.resetCalls();
  const cases = [
    ['a question picture', pictures({ 'media/pic.png': HUGE }), tooLarge('media/pic.png')],
    ['a picture no question uses', pictures({ 'media/pic.png': pngBytes(4, 4), 'media/extra/poster.png': HUGE }), tooLarge('media/extra/poster.png')],
    ['read by content, not by name', pictures({ 'media/pic.png': pngBytes(4, 4), 'media/clip.mp3': HUGE }), tooLarge('media/clip.mp3')],
    ['outside the media folder', pictures({ 'media/pic.png': pngBytes(4, 4), 'notes/scan.png': png(16385, 2) }), tooLarge('notes/scan.png', 16385, 2)],
    ['WebP', pictures({ 'media/pic.png': webp('VP8X', bytes(Buffer.alloc(4), le(9999, 3), le(9999, 3))) }), tooLarge('media/pic.png', 10000, 10000)],
    ['an inline cover in quiz.json', pictures({ 'media/pic.png': pngBytes(4, 4) }, { quiz: quizOf({ coverImage: dataUrl(HUGE) }) }),
      tooLarge('quiz.json coverImage')],
    ['an inline cover in manifest.json, percent-encoded',
      pictures({ 'media/pic.png': pngBytes(4, 4) }, { manifest: manifestOf({ coverImage: percentDataUrl(png(30000, 10)) }) }),
      tooLarge('manifest.json coverImage', 30000, 10)],
  ];
  for (const [what, files, message] of cases) {
    await assert.rejects(storage.saveNXQuizFromFiles(null, files, null, {}), { message }, what);
  }
  assert.deepEqual(host.snapshot(), before);
  assert.deepEqual(host.calls.filter((c) => /write|mkdir|rename|remove/.test(c.op)).map((c) => c.op), []);
});

test('pictures within the limit, and files with no picture header, install as before', async (t) => {
  const { host, storage } = await startedPackageStorage(t);
  const files = pictures({
    'media/pic.png': pngBytes(40, 30),
    'media/photo.jpg': jpeg(6000, 4000), // a 24-megapixel photo
    'media/edge.webp': webp('VP8X', bytes(Buffer.alloc(4), le(16383, 3), le(3050, 3))),
    'media/cut.png': HUGE.subarray(0, 20), // its header cut short: no size to judge
    'media/tune.mp3': Buffer.from('ID3 not a picture'),
  }, { quiz: quizOf({ coverImage: dataUrl(pngBytes(8, 8)) }), manifest: manifestOf({ coverImage: 'data:image/png;base64,%%%' }) });
  const id = await storage.saveNXQuizFromFiles(null, files, null, {});
  assert.equal(id, 'trivia-night');
  for (const name of ['pic.png', 'photo.jpg', 'edge.webp', 'cut.png', 'tune.mp3']) {
    assert.equal(host.fileExists(`quizzes/trivia-night/media/${name}`), true, name);
  }
});
