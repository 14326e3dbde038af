// The .nxquiz pack package: what a package holds and what makes one valid. A package is a ZIP
// archive of manifest.json, quiz.json and media/...; in memory it is an entry map, a `Map` from
// entry path to bytes in archive order (never a plain object, so a path such as "__proto__" or
// "2024" stays an ordinary entry in its place). A path ending in "/" is a folder entry.
//
// First of the package scripts (then package-zip.js, package-read.js, package-install.js,
// package-export.js), all loaded before assets/storage.js, which adds `PackageDriverMethods` to
// its driver. Needs assets/packs.js, assets/js/storage/storage-files.js and assets/js/package/picture-size.js.

var PackageFormat = (function () {
  const MANIFEST = 'manifest.json';
  const QUIZ = 'quiz.json';
  const MAX_ENTRIES = 500;
  const MAX_BYTES = 52428800; // one entry, and all entries together (50 MiB)
  const MEDIA_EXTENSIONS = new Set(['jpg', 'jpeg', 'png', 'webp', 'mp3', 'wav']);
  const QUESTION_TYPES = new Set(['text', 'mc', 'image', 'music']);
  // Keys that only exist while the page runs; no package or stored file keeps them. Only these
  // go: other keys, such as a CSV column "_temperature", are the pack's own.
  const PACK_RUNTIME_KEYS = ['resolvedCoverImage', '_copyMediaFromQuizId', '_tempCoverFile'];
  const QUESTION_RUNTIME_KEYS = ['resolvedMedia', '_tempFile', '_tempObjectUrl'];

  const MESSAGES = Object.freeze({
    missingJsonEntries: 'Invalid .nxquiz package: Missing manifest.json or quiz.json',
    manifestMalformed: 'Invalid package: manifest.json is malformed.',
    manifestName: 'Invalid manifest: missing name.',
    manifestFormatVersion: 'Invalid manifest: unsupported formatVersion.',
    manifestType: "Invalid manifest: type must be 'nxquiz'.",
    manifestId: 'Invalid manifest: missing id.',
    manifestIdCharacters: 'Invalid manifest: illegal characters in ID.',
    quizMissing: 'Invalid package: missing quiz.json.',
    quizMalformed: 'Invalid package: quiz.json is malformed.',
    quizRoot: 'Invalid quiz.json: root must be an object.',
    quizName: 'Invalid quiz.json: missing or empty name.',
    quizQuestions: 'Invalid quiz.json: questions must be an array.',
    questionStructure: 'Invalid question structure.',
    questionRound: 'Invalid question round number.',
    questionType: (type) => `Invalid question type: ${type}`,
    mediaPath: (media) => `Invalid media path in question: ${media}`,
    mediaMissing: (media) => `Missing required media file: ${media}`,
    entryPath: (path) => `Security Error: Invalid path in package - ${path}`,
    entryFormat: (path) => `Security Error: Unsupported media format - ${path}`,
    entryTooLarge: (path) => `Security Error: File too large - ${path}`,
    tooManyEntries: `Package exceeds file limit (${MAX_ENTRIES}).`,
    tooManyBytes: 'Package exceeds size limit (50MB).',
  });

  function fail(message) {
    throw new Error(message);
  }

  function isPlainObject(value) {
    return value !== null && typeof value === 'object' && !Array.isArray(value);
  }

  function isBlank(value) {
    return typeof value !== 'string' || value.trim() === '';
  }

  function isFolderEntry(path, bytes) {
    return path.endsWith('/') && byteLength(bytes) === 0;
  }

  function byteLength(bytes) {
    return bytes && typeof bytes.byteLength === 'number' ? bytes.byteLength : 0;
  }

  /**
   * An entry may not climb out of the pack folder, be absolute, or use "\" (any letter case);
   * nor hold a "." or empty segment, which the file system would fold onto another entry
   * ("./quiz.json" onto the tested quiz.json). A folder entry's closing "/" is its own.
   */
  function isSafeEntryPath(path) {
    if (path.includes('..') || path.startsWith('/') || path.includes('\\')) return false;
    const segments = (path.endsWith('/') ? path.slice(0, -1) : path).split('/');
    return !segments.some((segment) => segment === '' || segment === '.');
  }

  /** A value as text for a message, whatever it is (an object whose toString is not callable included). */
  function shown(value) {
    try {
      return String(value);
    } catch (_) {
      return Object.prototype.toString.call(value);
    }
  }

  /** A question's media names a file below media/: "media/<name>", nothing that climbs out. */
  function isPackageMediaPath(media) {
    return typeof media === 'string' && media.startsWith(StorageFiles.MEDIA_PREFIX)
      && media.length > StorageFiles.MEDIA_PREFIX.length && !media.includes('..') && !media.endsWith('/');
  }

  function isMediaEntry(path) {
    return path.toLowerCase().startsWith(StorageFiles.MEDIA_PREFIX);
  }

  /** The text after the last "." of the lower-cased path, or the whole path without one. */
  function extensionOf(path) {
    const lower = path.toLowerCase();
    const dot = lower.lastIndexOf('.');
    return dot === -1 ? lower : lower.slice(dot + 1);
  }

  /** A package's id, trimmed, must be one folder name. */
  function isSafePackageId(id) {
    return !id.includes('/') && !id.includes('\\') && !id.includes('..') && !id.endsWith('.');
  }

  /** JSON entries are UTF-8: a leading byte-order mark is skipped, bad bytes become U+FFFD. */
  function decodeText(bytes) {
    return new TextDecoder('utf-8').decode(bytes);
  }

  /** JSON nested too deeply to be written again (the engine's stack) is refused like malformed JSON. */
  function isWritable(value) {
    try {
      JSON.stringify(value);
      return true;
    } catch (_) {
      return false;
    }
  }

  /** The parsed entry, or `undefined` when it is missing or not JSON. */
  function parseJsonEntry(files, name) {
    if (!files.has(name)) return undefined;
    try {
      return JSON.parse(decodeText(files.get(name)));
    } catch (_) {
      return undefined;
    }
  }

  function stripRuntimeKeys(record, keys) {
    for (const key of keys) delete record[key];
  }

  /** Removes the page's run-time keys from a pack and its questions, in place. */
  function stripPackRuntimeKeys(pack) {
    stripRuntimeKeys(pack, PACK_RUNTIME_KEYS);
    if (!Array.isArray(pack.questions)) return pack;
    for (const q of pack.questions) {
      if (isPlainObject(q)) stripRuntimeKeys(q, QUESTION_RUNTIME_KEYS);
    }
    return pack;
  }

  /** Paths, media formats and the size limits, in map order; the counts after the last entry. */
  function checkEntries(files) {
    let count = 0;
    let total = 0;
    for (const [path, bytes] of files) {
      if (!isSafeEntryPath(path.toLowerCase())) fail(MESSAGES.entryPath(path));
      if (isFolderEntry(path, bytes)) continue;
      if (isMediaEntry(path) && !MEDIA_EXTENSIONS.has(extensionOf(path))) fail(MESSAGES.entryFormat(path));
      const size = byteLength(bytes);
      count += 1;
      total += size;
      if (size > MAX_BYTES) fail(MESSAGES.entryTooLarge(path));
      // Read by content, whatever the name: the engine decodes a picture it is given as one.
      const picture = PictureSize.check(path, bytes);
      if (picture) fail(picture);
    }
    if (count > MAX_ENTRIES) fail(MESSAGES.tooManyEntries);
    if (total > MAX_BYTES) fail(MESSAGES.tooManyBytes);
  }

  function checkQuestion(q, files) {
    if (q === null || typeof q !== 'object') fail(MESSAGES.questionStructure);
    if (typeof q.round !== 'number' || !(q.round > 0)) fail(MESSAGES.questionRound);
    if (!QUESTION_TYPES.has(q.type)) fail(MESSAGES.questionType(shown(q.type)));
    delete q.resolvedMedia;
    const media = q.media;
    if (media === undefined || media === null || media === '') return;
    if (!isPackageMediaPath(media)) fail(MESSAGES.mediaPath(shown(media)));
    if (!files.has(media)) fail(MESSAGES.mediaMissing(media));
  }

  /** quiz.json parsed and tested; `resolvedMedia` is removed from its questions. */
  function checkQuiz(files) {
    if (!files.has(QUIZ)) fail(MESSAGES.quizMissing);
    const quiz = parseJsonEntry(files, QUIZ);
    if (quiz === undefined) fail(MESSAGES.quizMalformed);
    if (!isPlainObject(quiz)) fail(MESSAGES.quizRoot);
    if (isBlank(quiz.name)) fail(MESSAGES.quizName);
    if (!Array.isArray(quiz.questions)) fail(MESSAGES.quizQuestions);
    for (const q of quiz.questions) checkQuestion(q, files);
    if (!isWritable(quiz)) fail(MESSAGES.quizMalformed);
    return quiz;
  }

  function checkManifest(files) {
    const manifest = parseJsonEntry(files, MANIFEST);
    if (manifest === undefined) fail(MESSAGES.manifestMalformed);
    if (!isPlainObject(manifest) || !Number.isInteger(manifest.formatVersion)) fail(MESSAGES.manifestFormatVersion);
    if (manifest.type !== 'nxquiz') fail(MESSAGES.manifestType);
    if (isBlank(manifest.name)) fail(MESSAGES.manifestName);
    if (isBlank(manifest.id)) fail(MESSAGES.manifestId);
    if (!isSafePackageId(manifest.id.trim())) fail(MESSAGES.manifestIdCharacters);
    if (!isWritable(manifest)) fail(MESSAGES.manifestMalformed);
    return manifest;
  }

  /** The bytes of a data: URL (base64 or percent-encoded), or null for any other value. */
  function dataUrlBytes(value) {
    if (typeof value !== 'string' || value.slice(0, 5).toLowerCase() !== 'data:') return null;
    const comma = value.indexOf(',');
    if (comma < 0) return null;
    const body = value.slice(comma + 1);
    let text;
    if (/;base64$/i.test(value.slice(0, comma))) {
      try {
        text = atob(body.replace(/[\t\n\f\r ]/g, ''));
      } catch (_) {
        return null;
      }
    } else {
      text = body.replace(/%([0-9a-f]{2})/gi, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
    }
    return Uint8Array.from(text, (c) => c.charCodeAt(0) & 0xff);
  }

  /** A cover given inline as a data: URL is shown as it stands, so it is held to the picture limit too. */
  function checkInlineCovers(quiz, manifest) {
    for (const [file, record] of [[QUIZ, quiz], [MANIFEST, manifest]]) {
      const refusal = PictureSize.check(`${file} coverImage`, dataUrlBytes(record.coverImage));
      if (refusal) fail(refusal);
    }
  }

  /**
   * Every test of an install, in order: entries, quiz.json, manifest.json, inline covers. Answers
   * the parsed quiz (run-time keys removed) and manifest; the first failing test raises its message.
   */
  function checkPackage(files) {
    checkEntries(files);
    const quiz = stripPackRuntimeKeys(checkQuiz(files));
    const manifest = checkManifest(files);
    checkInlineCovers(quiz, manifest);
    return { quiz, manifest, id: manifest.id.trim() };
  }

  return Object.freeze({
    MANIFEST,
    QUIZ,
    MAX_ENTRIES,
    MAX_BYTES,
    MEDIA_EXTENSIONS,
    MESSAGES,
    isPlainObject,
    isFolderEntry,
    decodeText,
    parseJsonEntry,
    stripPackRuntimeKeys,
    checkEntries,
    checkPackage,
  });
})();

/** Members that assets/storage.js adds to its driver: the package scripts fill it in. */
var PackageDriverMethods = {};
