'use strict';
// Discover's cover loader over a scripted fetch: a cover within its limits becomes a blob: URL of
// its own bytes and type; one that never ends is given up at the time limit, one too long at
// 5 MiB (declared or arriving), and both transfers are aborted, not left running; a failing
// status and a picture too large to decode are refused.

const test = require('node:test');
const assert = require('node:assert/strict');
const { resolveObjectURL } = require('node:buffer');
const { loadPageScripts } = require('./load-page-scripts');
const { SERVICE, configScript } = require('./catalogue-fixture');
const { pngBytes, hugePngBytes } = require('../../tools/fixtures/pictures');

const MIB = 1024 * 1024;
const COVER = `${SERVICE}/covers/pub-classics-2.svg`;
const SVG = '<svg xmlns="http://www.w3.org/2000/svg" width="6" height="4"/>';

const { CatalogueCovers } = loadPageScripts([configScript(), 'assets/js/online/catalogue-client.js', 'assets/js/package/picture-size.js',
  'assets/js/online/catalogue-covers.js'], { globals: { Blob } });

/**
 * A fetch answering one cover: `chunks()` yields the body's pieces (a promise of each, or null at
 * the end), as slowly as it likes; the transfer records whether it was aborted or cancelled and
 * how many bytes it handed out.
 */
function coverFetch({ status = 200, headers = { 'Content-Type': 'image/png' }, chunk }) {
  const transfer = { aborted: false, cancelled: false, sent: 0, requests: [] };
  transfer.fetch = async (url, init) => {
    transfer.requests.push({ url, method: init.method });
    const body = new ReadableStream({
      start(controller) {
        init.signal.addEventListener('abort', () => {
          transfer.aborted = true;
          controller.error(new DOMException('The operation was aborted.', 'AbortError'));
        });
      },
      async pull(controller) {
        const piece = await chunk(transfer.sent);
        if (piece === null) return controller.close();
        transfer.sent += piece.byteLength;
        return controller.enqueue(piece);
      },
      cancel() {
        transfer.cancelled = true;
      },
    }, { highWaterMark: 0 });
    return new Response(body, { status, headers });
  };
  return transfer;
}

/** The pieces of `bytes`, 64 KiB at a time. */
const whole = (bytes) => async (sent) => (sent >= bytes.length ? null : new Uint8Array(bytes.subarray(sent, sent + 64 * 1024)));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

test('a cover within its limits: a blob: URL holding its bytes and type', async () => {
  for (const [what, bytes, type] of [
    ['a PNG', pngBytes(40, 30), 'image/png'],
    ['an SVG, which has no header to read', Buffer.from(SVG), 'image/svg+xml'],
    ['exactly 5 MiB', Buffer.alloc(5 * MIB, 7), 'image/jpeg'],
  ]) {
    const transfer = coverFetch({ headers: { 'Content-Type': type, 'Content-Length': String(bytes.length) }, chunk: whole(bytes) });
    const url = await CatalogueCovers.load(COVER, { fetchImpl: transfer.fetch });
    assert.match(url, /^blob:/, what);
    const blob = resolveObjectURL(url);
    assert.equal(blob.type, type, what);
    assert.ok(Buffer.from(await blob.arrayBuffer()).equals(bytes), what);
    assert.deepEqual(transfer.requests, [{ url: COVER, method: 'GET' }], what);
    assert.equal(transfer.aborted, false, what);
    URL.revokeObjectURL(url);
  }
});

test('a cover that never ends is given up at the time limit, and its transfer aborted', async () => {
  const transfer = coverFetch({ chunk: async () => { await sleep(5); return new Uint8Array(1024); } });
  await assert.rejects(CatalogueCovers.load(COVER, { fetchImpl: transfer.fetch, timeoutMs: 200 }));
  assert.equal(transfer.aborted, true);
  assert.ok(transfer.sent < 5 * MIB);
});

test('a cover longer than 5 MiB is refused and its transfer aborted, declared or arriving', async () => {
  // Arriving: an endless body as fast as it is read.
  const flood = coverFetch({ chunk: async () => new Uint8Array(MIB) });
  await assert.rejects(CatalogueCovers.load(COVER, { fetchImpl: flood.fetch }), { message: 'The cover picture is larger than 5 MiB.' });
  assert.equal(flood.aborted, true);
  assert.ok(flood.sent <= 6 * MIB, `${flood.sent} bytes were read`);
  // Declared: refused before any of the body is read.
  const declared = coverFetch({ headers: { 'Content-Length': String(5 * MIB + 1) }, chunk: async () => new Uint8Array(MIB) });
  await assert.rejects(CatalogueCovers.load(COVER, { fetchImpl: declared.fetch }), { message: 'The cover picture is larger than 5 MiB.' });
  assert.equal(declared.aborted, true);
  assert.equal(declared.sent, 0);
});

test('a failing status and a picture too large to decode are refused', async () => {
  const missing = coverFetch({ status: 404, chunk: whole(Buffer.from('no such cover')) });
  await assert.rejects(CatalogueCovers.load(COVER, { fetchImpl: missing.fetch }), { message: 'The cover picture could not be loaded (status 404).' });
  const huge = coverFetch({ chunk: whole(hugePngBytes()) });
  await assert.rejects(CatalogueCovers.load(COVER, { fetchImpl: huge.fetch }),
    { message: `Image '${COVER}' exceeds the maximum picture size of 16384 pixels on a side and 50 million pixels (it is 20000 x 20000 pixels).` });
});
