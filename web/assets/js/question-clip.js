// Loads an audio clip for the page's media player. WebKitGTK's player cannot read the app's own
// URL schemes, so a clip is fetched (a built-in page file, or a stored pack's file through its
// local-file URL) into a `blob:` URL, which the caller releases when the clip is no longer shown.
// The studio's preview URL of a picked file is a `blob:` URL already and is used as it is.
//
// Only references that stay inside the app are fetched: the page's own files, the local-file
// URLs of the host, `blob:` and `data:` URLs. A pack naming any other address (another site, a
// file path with a drive letter, another scheme) gets a refusal, as a missing file would.
//
// Page-wide name: QuestionClip (isAllowedReference, load, release).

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

  /** Whether `reference` may be loaded by the page at all (see the header). */
  function isAllowedReference(reference) {
    if (typeof reference !== 'string' || reference === '' || reference.includes('\0')) return false;
    const lower = reference.slice(0, 5).toLowerCase();
    if (LOCAL_SCHEMES.includes(lower)) return true;
    const prefix = fileUrlPrefix();
    if (prefix && reference.startsWith(prefix)) return true;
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

  return { isAllowedReference, load, release, LOAD_FAILED_TEXT };
})();
