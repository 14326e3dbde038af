'use strict';
// The page's picture header reader: the width and height of PNG, JPEG, GIF and WebP (VP8, VP8L,
// VP8X) files read from their headers alone, headers cut short or odd, the limit, and the
// sentence that refuses a picture too large to decode.

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPageScripts, hostValue } = require('./load-page-scripts');
const { be, le, bytes, png, segment, frame, SOI, JFIF, SCAN, jpeg, gif, webp } = require('./picture-headers');
const { pngBytes, hugePngBytes } = require('../../tools/fixtures/pictures');

const { PictureSize } = loadPageScripts(['assets/js/package/picture-size.js']);

test('sizes read from headers, and none from headers cut short or odd', () => {
  const exif = segment(0xe1, Buffer.alloc(65533, 0x78));
  // A global colour table of 4 entries and a comment before a frame at 10,20 of 300 x 40.
  const frameBeyondScreen = gif('GIF89a', 100, 100, bytes([0x21, 0xfe, 3], 'abc', [0, 0x2c], le(10, 2), le(20, 2), le(300, 2), le(40, 2), [0]));
  frameBeyondScreen[10] = 0x81;
  const withTable = bytes(frameBeyondScreen.subarray(0, 13), Buffer.alloc(12, 0x11), frameBeyondScreen.subarray(13));
  const cases = [
    ['PNG', png(20000, 20000), [20000, 20000]],
    ['a whole PNG', hugePngBytes(), [20000, 20000]],
    ['a small whole PNG', pngBytes(40, 30), [40, 30]],
    ['PNG cut inside its header', png(20000, 20000).subarray(0, 22), null],
    ['PNG whose first chunk is not its header', png(20000, 20000, 'tEXt'), null],
    ['JPEG after its application segments', jpeg(6000, 4000), [6000, 4000]],
    ['progressive JPEG', jpeg(20000, 15000, 0xc2), [20000, 15000]],
    ['JPEG frame behind large segments', bytes(SOI, exif, exif, exif, frame(0xc0, 7, 9)), [7, 9]],
    ['JPEG with fill bytes, a stuffed zero and stray bytes before markers',
      bytes(SOI, [0xff, 0xff], JFIF, 'junk', [0xff, 0, 0xff, 0xff], frame(0xc1, 300, 200)), [300, 200]],
    ['JPEG tables and restart markers are no frame',
      bytes(SOI, segment(0xc4, 'tables'), [0xff, 0xd0], segment(0xcc, 'ac'), frame(0xc0, 5, 6)), [5, 6]],
    ['JPEG whose image data comes before any frame', bytes(SOI, JFIF, SCAN, frame(0xc0, 20000, 20000)), null],
    ['JPEG with a segment length below its own two bytes', bytes(SOI, [0xff, 0xe0], be(1, 2), frame(0xc0, 5, 6)), null],
    ['JPEG cut inside its frame header', jpeg(6000, 4000).subarray(0, 26), null],
    ['JPEG with no frame at all', bytes(SOI, JFIF), null],
    ['GIF89a', gif('GIF89a', 320, 240), [320, 240]],
    ['GIF87a', gif('GIF87a', 1, 2), [1, 2]],
    ['GIF whose first frame reaches beyond its screen', withTable, [310, 100]],
    ['GIF frame that enlarges its screen both ways', gif('GIF89a', 0, 0, bytes([0x2c], le(0, 4), le(20000, 2), le(20000, 2))), [20000, 20000]],
    ['GIF cut inside an extension keeps its screen', gif('GIF89a', 50, 60, [0x21, 0xf9, 4]), [50, 60]],
    ['GIF cut inside its screen', gif('GIF89a', 50, 60).subarray(0, 9), null],
    ['WebP lossy (scale bits ignored)', webp('VP8 ', bytes([0, 0, 0, 0x9d, 1, 0x2a], le(0xc000 + 640, 2), le(480, 2))), [640, 480]],
    ['WebP lossy with a wrong start code', webp('VP8 ', bytes([0, 0, 0, 0x9d, 1, 0x2b], le(640, 2), le(480, 2))), null],
    ['WebP lossless', webp('VP8L', bytes([0x2f], le(16383 + 9999 * 16384, 4), Buffer.alloc(5))), [16384, 10000]],
    ['WebP lossless without its signature', webp('VP8L', bytes([0x2e], le(0, 4), Buffer.alloc(5))), null],
    ['WebP extended', webp('VP8X', bytes(Buffer.alloc(4), le(19999, 3), le(19999, 3))), [20000, 20000]],
    ['WebP extended cut short', webp('VP8X', bytes(Buffer.alloc(4), le(19999, 3))), null],
    ['WebP with an unknown first chunk', webp('ICCP', Buffer.alloc(10)), null],
    ['RIFF that is not WebP', bytes('RIFF', le(30, 4), 'WAVEfmt ', Buffer.alloc(18)), null],
    ['text', Buffer.from('just some text, not a picture'), null],
    ['nothing', Buffer.alloc(0), null],
  ];
  for (const [what, data, size] of cases) {
    const read = PictureSize.read(new Uint8Array(data));
    assert.deepEqual(read && [read.width, read.height], size, what);
  }
  assert.equal(PictureSize.read(null), null);
});

test('the limit: 16,384 pixels on a side and 50 million pixels', () => {
  const cases = [
    [6000, 4000, false], // a 24-megapixel photo
    [16384, 3051, false],
    [10000, 5000, false],
    [7072, 7072, true],
    [16385, 1, true],
    [1, 16385, true],
    [0, 0, false],
  ];
  for (const [width, height, refused] of cases) {
    assert.equal(PictureSize.isTooLarge({ width, height }), refused, `${width} x ${height}`);
  }
  assert.equal(PictureSize.isTooLarge(null), false);
});

test('check: the sentence naming the picture, or nothing for one that may be shown', () => {
  assert.equal(PictureSize.check('media/huge.png', new Uint8Array(png(20000, 20000))),
    "Image 'media/huge.png' exceeds the maximum picture size of 16384 pixels on a side and 50 million pixels (it is 20000 x 20000 pixels).");
  assert.equal(PictureSize.check('photo.jpg', new Uint8Array(jpeg(6000, 4000))), null);
  assert.equal(PictureSize.check('notes.txt', new Uint8Array(Buffer.from('hello'))), null);
  assert.deepEqual(hostValue(PictureSize.read(new Uint8Array(webp('VP8X', bytes(Buffer.alloc(4), le(16384, 3), le(0, 3)))))),
    { width: 16385, height: 1 });
  assert.match(PictureSize.check('wide.webp', new Uint8Array(webp('VP8X', bytes(Buffer.alloc(4), le(16384, 3), le(0, 3))))),
    /\(it is 16385 x 1 pixels\)\.$/);
});
