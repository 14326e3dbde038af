// The question screen's picture element, and the next question's picture loaded and decoded ahead
// while the current question is shown. A picture met for the first time on the Right key would be
// read, decoded and laid out a second time once it arrives, all on the key's path; one prepared
// here is handed over whole (loaded, decoded, its size known), so the next question paints at
// once. At most two pictures wait ahead; the oldest goes first.
//
// Page-wide name: PresenterPictures (element, prepare, take, clear).

var PresenterPictures = (function () {
  const IMAGE_CLASS = 'question-image';
  const IMAGE_ALT = 'Question image';
  const MAX_AHEAD = 2;

  /** reference -> { img, failed }, oldest first. */
  const ahead = new Map();

  /** A question picture showing `reference`. */
  function element(reference) {
    const img = document.createElement('img');
    img.className = IMAGE_CLASS;
    img.alt = IMAGE_ALT;
    img.src = reference;
    return img;
  }

  /** Starts loading and decoding the picture of `reference`, unless it is waiting already. */
  function prepare(reference) {
    if (!reference || ahead.has(reference)) return;
    const entry = { img: element(reference), failed: false };
    entry.img.addEventListener('error', () => { entry.failed = true; }, { once: true });
    // A picture that cannot load rejects here too; its error event has said so.
    entry.img.decode().catch(() => {});
    ahead.set(reference, entry);
    while (ahead.size > MAX_AHEAD) ahead.delete(ahead.keys().next().value);
  }

  /**
   * The picture prepared for `reference`, handed over (no longer held here): `{img, failed}`,
   * `failed` once it could not load. Null when none was prepared.
   */
  function take(reference) {
    const entry = ahead.get(reference);
    if (!entry) return null;
    ahead.delete(reference);
    return entry;
  }

  function clear() {
    ahead.clear();
  }

  return { element, prepare, take, clear };
})();
