// The studio's rules for picked files and folder names: `validateMediaFile` tests a picked
// picture or audio file by its name and size, `checkPickedFile` adds a picture's pixel size read
// from its header (assets/js/package/picture-size.js), and `slugify` gives a text's folder-name form.
// The cover picker and the rows' media blocks call them.

/* global PictureSize */

var StudioMediaRules = (function () {
  const MIB = 1024 * 1024;
  const KINDS = Object.freeze({
    image: Object.freeze({
      extensions: ['jpg', 'jpeg', 'png', 'webp', 'gif'],
      maxBytes: 5 * MIB,
      format: (ext) => `Unsupported image format '${ext}'. Allowed formats: JPG, PNG, WEBP, GIF.`,
      size: (name, mb) => `Image '${name}' exceeds maximum 5MB size limit (file is ${mb}MB).`,
    }),
    audio: Object.freeze({
      extensions: ['mp3', 'wav'],
      maxBytes: 10 * MIB,
      format: (ext) => `Unsupported audio format '${ext}'. Allowed formats: MP3, WAV.`,
      size: (name, mb) => `Audio '${name}' exceeds maximum 10MB size limit (file is ${mb}MB).`,
    }),
  });

  /** ".jpg" for "a.b.JPG", "unknown" for a name without a dot. */
  function extensionOf(name) {
    const at = name.lastIndexOf('.');
    return at < 0 ? 'unknown' : name.slice(at).toLowerCase();
  }

  /** { valid: true } or { valid: false, error } for a picked file of `expectedType` "image" or "audio". */
  function validateMediaFile(file, expectedType) {
    const kind = KINDS[expectedType === 'audio' ? 'audio' : 'image'];
    const name = file && typeof file.name === 'string' ? file.name : '';
    const size = file && Number.isFinite(file.size) ? file.size : 0;
    const ext = extensionOf(name);
    if (!kind.extensions.includes(ext.slice(1))) return { valid: false, error: kind.format(ext) };
    if (size > kind.maxBytes) return { valid: false, error: kind.size(name, (size / MIB).toFixed(1)) };
    return { valid: true };
  }

  /**
   * `validateMediaFile`, then for a picture its width and height from the file's header: one too
   * large to decode is refused as a file too large is. Answers the same kind of record, later.
   */
  async function checkPickedFile(file, expectedType) {
    const check = validateMediaFile(file, expectedType);
    if (!check.valid || expectedType === 'audio' || typeof file.arrayBuffer !== 'function') return check;
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer()); // at most the 5 MiB just tested
    } catch (_) {
      return check; // unreadable now: the save reports it as it always has
    }
    const refusal = PictureSize.check(file.name, bytes);
    return refusal ? { valid: false, error: refusal } : check;
  }

  /** Lower case, blanks to "-", only a-z 0-9 _ -, no doubled "-"; leading and trailing "-" stay. */
  function slugify(text) {
    return String(text === undefined || text === null ? '' : text)
      .toLowerCase()
      .trim()
      .replace(/\s+/g, '-')
      .replace(/[^a-z0-9_-]/g, '')
      .replace(/-{2,}/g, '-');
  }

  return Object.freeze({
    IMAGE_MAX_BYTES: KINDS.image.maxBytes, AUDIO_MAX_BYTES: KINDS.audio.maxBytes, validateMediaFile, checkPickedFile, slugify,
  });
})();

var validateMediaFile = StudioMediaRules.validateMediaFile;
var slugify = StudioMediaRules.slugify;
