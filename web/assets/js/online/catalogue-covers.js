// The Discover cards' cover pictures, fetched by the page rather than by the picture element:
// within the catalogue's own time limit and at most 5 MiB, the transfer aborted at either limit,
// and the picture's pixel size read from its header before it is shown. A cover that never ends,
// is too long or holds too many pixels fails like a cover that cannot be loaded, so the card
// shows it as unavailable and no process keeps growing or decodes gigabytes.
//
// Page-wide name: CatalogueCovers (load). Uses CatalogueClient.fetchWithin and PictureSize.

/* global CatalogueClient, PictureSize */

var CatalogueCovers = (function () {
  'use strict';

  const MAX_BYTES = 5 * 1024 * 1024;

  function joined(chunks, total) {
    const bytes = new Uint8Array(total);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.byteLength;
    }
    return bytes;
  }

  function tooLong() {
    return new Error('The cover picture is larger than 5 MiB.');
  }

  /** The body's bytes and type; more than MAX_BYTES, declared or arriving, aborts the transfer. */
  async function readCapped(response, abort) {
    if (!response.ok) throw new Error(`The cover picture could not be loaded (status ${response.status}).`);
    if (Number(response.headers.get('Content-Length')) > MAX_BYTES) {
      abort();
      throw tooLong();
    }
    const type = response.headers.get('Content-Type') || '';
    if (!response.body) {
      const bytes = new Uint8Array(await response.arrayBuffer());
      if (bytes.byteLength > MAX_BYTES) throw tooLong();
      return { bytes, type };
    }
    const reader = response.body.getReader();
    const chunks = [];
    let total = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return { bytes: joined(chunks, total), type };
      total += value.byteLength;
      if (total > MAX_BYTES) {
        abort();
        reader.cancel().catch(() => {});
        throw tooLong();
      }
      chunks.push(value);
    }
  }

  /**
   * A `blob:` URL holding the cover at `url`, for the caller to release once shown; rejects when
   * the cover cannot be loaded within the limits or is too large to show.
   * @param {{fetchImpl?: Function, timeoutMs?: number}} [options]
   */
  async function load(url, options = {}) {
    const fetchImpl = typeof options.fetchImpl === 'function' ? options.fetchImpl : fetch.bind(window);
    const timeoutMs = options.timeoutMs > 0 ? options.timeoutMs : CatalogueClient.DEFAULT_TIMEOUT_MS;
    const { bytes, type } = await CatalogueClient.fetchWithin(fetchImpl, url, { method: 'GET' }, timeoutMs, readCapped);
    const refusal = PictureSize.check(url, bytes);
    if (refusal) throw new Error(refusal);
    return URL.createObjectURL(new Blob([bytes], { type }));
  }

  return Object.freeze({ MAX_BYTES, load });
})();
