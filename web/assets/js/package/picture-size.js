// A picture's width and height read from its header alone (PNG, JPEG, GIF, WebP: VP8, VP8L,
// VP8X), and the limit above which the page neither stores nor shows a picture: the engine
// decodes a picture whole, at four bytes a pixel, so a file of a few kilobytes holding
// 20,000 x 20,000 pixels would take gigabytes. Anything else, or a header cut short, has no size
// here and is taken as before. The host's local-file service keeps stored files to the same limit.
//
// Page-wide name: PictureSize (read, isTooLarge, refusal, check). Pure; no DOM.

var PictureSize = (function () {
  const MAX_SIDE = 16384;
  const MAX_PIXELS = 50000000; // a 24-megapixel photo passes

  function startsWith(bytes, text, at = 0) {
    if (bytes.length < at + text.length) return false;
    for (let i = 0; i < text.length; i++) {
      if (bytes[at + i] !== text.charCodeAt(i)) return false;
    }
    return true;
  }

  function bigEndian(bytes, at, n) {
    let v = 0;
    for (let i = 0; i < n; i++) v = v * 256 + bytes[at + i];
    return v;
  }

  function littleEndian(bytes, at, n) {
    let v = 0;
    for (let i = n - 1; i >= 0; i--) v = v * 256 + bytes[at + i];
    return v;
  }

  function has(bytes, at, n) {
    return at + n <= bytes.length;
  }

  function png(bytes) {
    if (!has(bytes, 0, 24) || !startsWith(bytes, 'IHDR', 12)) return null;
    return { width: bigEndian(bytes, 16, 4), height: bigEndian(bytes, 20, 4) };
  }

  function isFrameMarker(m) {
    return m >= 0xc0 && m <= 0xcf && m !== 0xc4 && m !== 0xc8 && m !== 0xcc;
  }

  /**
   * Walks the segments to the frame header, skipping stray bytes and fill bytes between markers
   * as the decoder does, so that neither can hide the frame from this walk.
   */
  function jpeg(bytes) {
    let at = 2;
    for (;;) {
      while (at < bytes.length && bytes[at] !== 0xff) at++;
      while (at < bytes.length && bytes[at] === 0xff) at++;
      if (at >= bytes.length) return null;
      const marker = bytes[at++];
      if (marker === 0x00 || marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue; // no length follows
      if (marker === 0xd8 || marker === 0xd9 || marker === 0xda) return null; // no frame before the data
      if (!has(bytes, at, 2)) return null;
      const length = bigEndian(bytes, at, 2);
      if (length < 2) return null;
      if (isFrameMarker(marker)) {
        if (!has(bytes, at, 7)) return null;
        return { width: bigEndian(bytes, at + 5, 2), height: bigEndian(bytes, at + 3, 2) };
      }
      at += length;
    }
  }

  /** The first frame may be larger than the logical screen; the decoder then enlarges the picture. */
  function gif(bytes) {
    if (!has(bytes, 0, 13)) return null;
    const size = { width: littleEndian(bytes, 6, 2), height: littleEndian(bytes, 8, 2) };
    let at = 13;
    if (bytes[10] & 0x80) at += 3 << ((bytes[10] & 7) + 1);
    for (;;) {
      const block = bytes[at++];
      if (block === 0x21) {
        at++; // the extension's label
        let n;
        while ((n = bytes[at++]) !== undefined && n !== 0) at += n;
        if (n === undefined) return size;
        continue;
      }
      if (block !== 0x2c || !has(bytes, at, 8)) return size;
      size.width = Math.max(size.width, littleEndian(bytes, at, 2) + littleEndian(bytes, at + 4, 2));
      size.height = Math.max(size.height, littleEndian(bytes, at + 2, 2) + littleEndian(bytes, at + 6, 2));
      return size;
    }
  }

  function webp(bytes) {
    if (!has(bytes, 0, 30) || !startsWith(bytes, 'WEBP', 8)) return null;
    const d = 20;
    if (startsWith(bytes, 'VP8 ', 12)) {
      if (bytes[d + 3] !== 0x9d || bytes[d + 4] !== 0x01 || bytes[d + 5] !== 0x2a) return null;
      return { width: littleEndian(bytes, d + 6, 2) & 0x3fff, height: littleEndian(bytes, d + 8, 2) & 0x3fff };
    }
    if (startsWith(bytes, 'VP8L', 12)) {
      if (bytes[d] !== 0x2f) return null;
      const bits = littleEndian(bytes, d + 1, 4);
      return { width: (bits % 0x4000) + 1, height: (Math.floor(bits / 0x4000) % 0x4000) + 1 };
    }
    if (startsWith(bytes, 'VP8X', 12)) return { width: littleEndian(bytes, d + 4, 3) + 1, height: littleEndian(bytes, d + 7, 3) + 1 };
    return null;
  }

  /**
   * `{width, height}` from the header of the picture in `bytes` (a Uint8Array holding the file,
   * or as much of its start as there is), or null when it holds no header of a known picture.
   */
  function read(bytes) {
    if (!bytes || typeof bytes.length !== 'number') return null;
    if (startsWith(bytes, '\x89PNG\r\n\x1a\n')) return png(bytes);
    if (startsWith(bytes, '\xff\xd8')) return jpeg(bytes);
    if (startsWith(bytes, 'GIF87a') || startsWith(bytes, 'GIF89a')) return gif(bytes);
    if (startsWith(bytes, 'RIFF')) return webp(bytes);
    return null;
  }

  function isTooLarge(size) {
    return Boolean(size) && (size.width > MAX_SIDE || size.height > MAX_SIDE || size.width * size.height > MAX_PIXELS);
  }

  /** The sentence that refuses the picture `name` of `size`. */
  function refusal(name, size) {
    return `Image '${name}' exceeds the maximum picture size of ${MAX_SIDE} pixels on a side and 50 million pixels`
      + ` (it is ${size.width} x ${size.height} pixels).`;
  }

  /** The refusal of the picture `name` held in `bytes`, or null when it may be stored and shown. */
  function check(name, bytes) {
    const size = read(bytes);
    return isTooLarge(size) ? refusal(name, size) : null;
  }

  return Object.freeze({ MAX_SIDE, MAX_PIXELS, read, isTooLarge, refusal, check });
})();
