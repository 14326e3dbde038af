// Release version rule of a pack: three dot-separated groups of digits with an optional
// "-" suffix (1.0.0, 1.1.0-beta.1). The Studio checks it before saving or exporting; the
// storage and the install write whatever version they are given.
var NoggintrixPackRelease = (function () {
  // The rule itself stays private: RegExp.prototype.compile swaps a frozen expression's pattern
  // before it fails, so every read of PACK_VERSION_PATTERN gets a frozen copy of its own.
  const RULE = /^\d+\.\d+\.\d+(?:-[0-9A-Za-z.-]+)?$/;
  return Object.freeze({
    get PACK_VERSION_PATTERN() {
      return Object.freeze(new RegExp(RULE));
    },
    isValidPackVersion(value) {
      return typeof value === 'string' && RULE.test(value.trim());
    },
  });
})();
