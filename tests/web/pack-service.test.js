'use strict';
// The pack service stand-in, as the page's clients and the host's download meet it: the
// catalogue's ETag revalidation and the CORS headers a custom-scheme page needs, the download
// headers, the release answer, the fault switches (the covers' too) and the request log.

const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const https = require('node:https');
const { startPackService } = require('../../tools/pack-service/start.js');

const ORIGIN = 'noggintrix://localhost';

function get(service, path, { method = 'GET', headers = {} } = {}) {
  return new Promise((resolve, reject) => {
    const req = https.request(`${service.url}${path}`, { method, headers, ca: fs.readFileSync(service.caFile) }, (res) => {
      const chunks = [];
      res.on('data', (d) => chunks.push(d));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
}

test('the stand-in serves the three routes, faults and a log', async (t) => {
  const service = await startPackService();
  t.after(() => service.stop());

  await t.test('catalogue: records with their covers, ETag and 304, CORS for the page origin', async () => {
    const first = await get(service, '/api/v1/catalogue/packs', { headers: { Origin: ORIGIN } });
    assert.equal(first.status, 200);
    assert.equal(first.headers['access-control-allow-origin'], ORIGIN);
    assert.match(first.headers['access-control-expose-headers'], /\bETag\b/i);
    const etag = first.headers.etag;
    assert.match(etag, /^"[0-9a-f]+"$/);
    const payload = JSON.parse(first.body);
    assert.equal(payload.schemaVersion, 1);
    assert.deepEqual(payload.packs.map((p) => p.packId), ['world-capitals', 'science-starter', 'movie-night-2']);
    for (const p of payload.packs) {
      assert.deepEqual(Object.keys(p), ['packId', 'packVersion', 'name', 'description', 'author', 'category',
        'difficulty', 'audience', 'tags', 'questionCount', 'roundCount', 'coverUrl', 'etsyUrl', 'isFeatured',
        'featuredRank', 'publishedAt']);
      assert.equal(new URL(p.coverUrl).origin, service.url);
      const cover = await get(service, new URL(p.coverUrl).pathname);
      assert.equal(cover.headers['content-type'], 'image/svg+xml');
      assert.equal(p.isFeatured ? p.featuredRank > 0 : p.featuredRank === null, true);
    }
    const again = await get(service, '/api/v1/catalogue/packs', { headers: { Origin: ORIGIN, 'If-None-Match': etag } });
    assert.equal(again.status, 304);
    assert.equal(again.body.length, 0);
    const preflight = await get(service, '/api/v1/catalogue/packs', { method: 'OPTIONS', headers: {
      Origin: ORIGIN, 'Access-Control-Request-Method': 'GET', 'Access-Control-Request-Headers': 'if-none-match' } });
    assert.equal(preflight.status, 204);
    assert.equal(preflight.headers['access-control-allow-origin'], ORIGIN);
    assert.match(preflight.headers['access-control-allow-headers'], /If-None-Match/i);
  });

  await t.test('download: the body hashes to its checksum header; unknown ids are 404', async () => {
    const answer = await get(service, '/api/player/quiz-packs/science-starter/download');
    assert.equal(answer.status, 200);
    assert.equal(answer.headers['x-content-sha256'], crypto.createHash('sha256').update(answer.body).digest('hex'));
    assert.equal(answer.headers['x-pack-version'], '2.0.1');
    assert.equal(answer.body.subarray(0, 4).toString('hex'), '504b0304');
    assert.equal((await get(service, '/api/player/quiz-packs/nope/download')).status, 404);
  });

  await t.test('release: an update for an older version, none for the latest', async () => {
    const older = JSON.parse((await get(service, '/api/v1/app-releases/latest?platform=linux&arch=x86_64&edition=all&currentVersion=1.0.4')).body);
    assert.deepEqual(Object.keys(older), ['updateAvailable', 'latestVersion', 'required', 'title', 'downloadPageUrl']);
    assert.equal(older.updateAvailable, true);
    assert.equal(new URL(older.downloadPageUrl).protocol, 'https:');
    const latest = JSON.parse((await get(service, '/api/v1/app-releases/latest?currentVersion=1.1.0')).body);
    assert.equal(latest.updateAvailable, false);
  });

  await t.test('faults switch per route, unknown ones are refused, the log keeps requests in order', async () => {
    await service.control('reset', { body: {} });
    await assert.rejects(service.control('faults', { body: { download: 'no-such-fault' } }), /400/);
    assert.deepEqual(await service.control('faults'), { download: 'none', catalogue: 'none', release: 'none', cover: 'none' });
    await service.control('faults', { body: { catalogue: 'status-500', release: 'required' } });
    assert.equal((await get(service, '/api/v1/catalogue/packs')).status, 500);
    const release = JSON.parse((await get(service, '/api/v1/app-releases/latest?currentVersion=9.0.0')).body);
    assert.deepEqual([release.updateAvailable, release.required], [true, true]);
    const log = await service.control('requests');
    assert.deepEqual(log.map((r) => r.url), ['/api/v1/catalogue/packs', '/api/v1/app-releases/latest?currentVersion=9.0.0']);
    assert.deepEqual(log[1].query, [['currentVersion', '9.0.0']]);
  });

  await t.test('cover faults hit the first pack\'s cover, across origins; an endless one is counted until the client leaves', async () => {
    await service.control('reset', { body: {} });
    const path = (id) => `/covers/${id}.svg`;
    await service.control('faults', { body: { cover: 'huge' } });
    const huge = await get(service, path('world-capitals'), { headers: { Origin: ORIGIN } });
    assert.deepEqual([huge.headers['content-type'], huge.headers['access-control-allow-origin']], ['image/png', ORIGIN]);
    assert.deepEqual([huge.body.readUInt32BE(16), huge.body.readUInt32BE(20)], [20000, 20000]);
    assert.equal((await get(service, path('science-starter'))).headers['content-type'], 'image/svg+xml');

    await service.control('faults', { body: { cover: 'endless' } });
    const received = await new Promise((resolve, reject) => {
      const req = https.get(`${service.url}${path('world-capitals')}`, { ca: fs.readFileSync(service.caFile) }, (res) => {
        let length = 0;
        res.on('data', (d) => {
          length += d.length;
          if (length > 64 * 1024) req.destroy();
        });
        res.on('close', () => resolve(length));
      });
      req.on('error', (err) => (err.code === 'ECONNRESET' ? undefined : reject(err)));
    });
    assert.ok(received > 64 * 1024);
    for (;;) {
      const { open } = await service.control('covers');
      if (open === 0) break;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  });
});
