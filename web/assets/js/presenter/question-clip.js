// Loads an audio clip for the page's media player. WebKitGTK's player cannot read the app's own
// URL schemes, so a clip is fetched (a built-in page file, or a stored pack's file through its
// local-file URL) into a `blob:` URL, which the caller releases when the clip is no longer shown.
// The studio's preview URL of a picked file is a `blob:` URL already and is used as it is.
//
// Only references that stay inside the app are fetched: the page's own files, the local-file
// URLs of the host, `blob:` and `data:` URLs. A pack naming any other address (another site, a
// file path with a drive letter, another scheme) gets a refusal, as a missing file would.
//
// A player is let go of through retire(): WebKitGTK's media pipeline can hang the whole page when
// a clip's source is dropped while the clip is still starting, so such a player is only paused
// and is emptied (and its URL released) once it has read the clip's header or failed.
//
// Page-wide name: QuestionClip (isFileUrl, isAllowedReference, load, release, retire).

var QuestionClip = (function () {
  const LOAD_FAILED_TEXT = 'The audio clip could not be loaded.';
  const LOCAL_SCHEMES = ['blob:', 'data:'];
  // URLs made here; only these are revoked by release().
  const made = new Set();

  function fileUrlPrefix() {
    try {
      const host = window.nxHost;
      return host && typeof host.convertFileSrc === 'function' ? String(host.convertFileSrc('')) : '';
    } catch (_) {
      return '';
    }
  }

  function siteOf(url) {
    return `${url.protocol}//${url.host}`;
  }

  /** Whether `reference` is a local-file URL of the host. */
  function isFileUrl(reference) {
    const prefix = fileUrlPrefix();
    return Boolean(prefix) && typeof reference === 'string' && reference.startsWith(prefix);
  }

  /** Whether `reference` may be loaded by the page at all (see the header). */
  function isAllowedReference(reference) {
    if (typeof reference !== 'string' || reference === '' || reference.includes('\0')) return false;
    const lower = reference.slice(0, 5).toLowerCase();
    if (LOCAL_SCHEMES.includes(lower)) return true;
    if (isFileUrl(reference)) return true;
    let url;
    try {
      url = new URL(reference, document.baseURI);
    } catch (_) {
      return false;
    }
    return siteOf(url) === siteOf(new URL(document.baseURI));
  }

  /**
   * A `blob:` URL holding the clip of `reference`, or the reference itself when it is one already.
   * Rejects with an Error when the reference is not allowed, the file cannot be read, or `signal`
   * aborts the load.
   */
  async function load(reference, { signal } = {}) {
    if (!isAllowedReference(reference)) throw new Error(LOAD_FAILED_TEXT);
    if (reference.slice(0, 5).toLowerCase() === 'blob:') return reference;
    let blob;
    try {
      const response = await fetch(reference, { signal });
      if (!response.ok) throw new Error(`${LOAD_FAILED_TEXT} (HTTP ${response.status})`);
      blob = await response.blob();
    } catch (err) {
      if (signal && signal.aborted) throw err;
      throw err instanceof Error && err.message.startsWith(LOAD_FAILED_TEXT) ? err : new Error(LOAD_FAILED_TEXT);
    }
    if (signal && signal.aborted) throw new DOMException('The clip load was aborted.', 'AbortError');
    const url = URL.createObjectURL(blob);
    made.add(url);
    return url;
  }

  /** Lets go of a URL answered by load(); other URLs (the studio's own) are left alone. */
  function release(url) {
    if (!made.has(url)) return;
    made.delete(url);
    URL.revokeObjectURL(url);
  }

  // Players retired while still starting, held until they settle.
  const retiring = new Set();
  const SETTLED_EVENTS = ['loadedmetadata', 'error'];

  function isStarting(player) {
    return player.hasAttribute('src') && !player.error && player.readyState === player.HAVE_NOTHING
      && player.networkState !== player.NETWORK_EMPTY;
  }

  /** Stops `player` for good: pauses it, then drops its source and lets go of `url` (see the header). */
  function retire(player, url) {
    if (!player.paused) player.pause();
    const empty = () => {
      retiring.delete(player);
      if (player.hasAttribute('src')) {
        player.removeAttribute('src');
        player.load();
      }
      if (url) release(url);
    };
    if (!isStarting(player)) {
      empty();
      return;
    }
    retiring.add(player);
    const settled = () => {
      for (const type of SETTLED_EVENTS) player.removeEventListener(type, settled);
      // Out of the event's own dispatch, so the player is not emptied from inside its own callback.
      setTimeout(empty, 0);
    };
    for (const type of SETTLED_EVENTS) player.addEventListener(type, settled);
  }

  return { isFileUrl, isAllowedReference, load, release, retire, LOAD_FAILED_TEXT };
})();
