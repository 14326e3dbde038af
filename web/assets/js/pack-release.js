// Release version rule of a pack: three dot-separated groups of digits with an optional
// "-" suffix (1.0.0, 1.1.0-beta.1). The Studio checks it before saving or exporting; the
// storage and the install write whatever version they are given.
var NoggintrixPackRelease = Object.freeze({
  PACK_VERSION_PATTERN: /^\d+\.\d+\.\d+(?:-[0-9A-Za-z.-]+)?$/,
  isValidPackVersion(value) {
    return typeof value === 'string' && NoggintrixPackRelease.PACK_VERSION_PATTERN.test(value.trim());
  },
});
