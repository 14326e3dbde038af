'use strict';
// The stand-in's answers: the three service routes the application uses, the covers, and the
// control routes (fault switches, request log) that tests and users drive. Control routes live
// outside /api/ and are never written to the request log.

const crypto = require('node:crypto');
const { hugePngBytes } = require('../fixtures/pictures');

const FAULTS = {
  download: [
    'none', 'bad-digest', 'upper-digest', 'short-digest', 'long-digest', 'prefixed-digest',
    'no-digest', 'nonascii-digest', 'first-digest-wins', 'no-version', 'empty-version',
    'long-version', 'space-version', 'max-version', 'prerelease-version',
    'status-404', 'status-410', 'status-500', 'redirect-to-http', 'redirect-to-file',
    'truncated', 'cut-short', 'empty-body', 'stall', 'slow', 'other-package',
    // and redirect-<n>: a chain of n redirects before the package
  ],
  catalogue: [
    'none', 'empty', 'invalid-record', 'duplicate-id', 'schema-text', 'packs-not-array',
    'status-500', 'not-json', 'no-etag', 'slow', 'foreign-cover', 'http-cover', 'markup',
  ],
  release: ['none', 'update', 'required', 'latest', 'status-500', 'not-json', 'markup'],
  cover: ['none', 'huge', 'endless', 'oversize'],
};

// The pace of the `endless` cover: far below the page's byte limit within its time limit.
const TRICKLE = { bytes: 16 * 1024, ms: 50 };
// The `oversize` cover: as fast as the client takes it.
const FLOOD = { bytes: 1024 * 1024, ms: 0 };

const REDIRECT_STATUSES = [302, 301, 307, 303, 308];
const MAX_REDIRECTS_FAULT = 20;

function isKnownFault(route, name) {
  if (!FAULTS[route]) return false;
  if (route === 'download') {
    const m = /^redirect-(\d+)$/.exec(name);
    if (m) return Number(m[1]) >= 1 && Number(m[1]) <= MAX_REDIRECTS_FAULT;
  }
  return FAULTS[route].includes(name);
}

function send(res, status, headers, body) {
  res.writeHead(status, headers);
  res.end(body);
}

function sendJson(res, status, value, headers = {}) {
  send(res, status, { 'Content-Type': 'application/json; charset=utf-8', ...headers }, JSON.stringify(value));
}

/** Makes the request handler for one listener (`tls` or `plain`) over the shared state. */
function createHandler(state, listener) {
  const { options } = state;

  function cors(req) {
    return {
      'Access-Control-Allow-Origin': req.headers.origin || '*',
      'Access-Control-Expose-Headers': 'ETag',
      Vary: 'Origin',
    };
  }

  function record(req, url) {
    state.log.push({
      time: new Date().toISOString(),
      listener,
      method: req.method,
      url: req.url,
      path: url.pathname,
      query: [...url.searchParams.entries()],
      headers: req.headers,
      rawHeaders: req.rawHeaders,
    });
  }

  function catalogueRecord(pkg, origin) {
    const p = pkg.pack;
    return {
      packId: p.packId, packVersion: p.packVersion, name: p.name, description: p.description,
      author: p.author, category: p.category, difficulty: p.difficulty,
      audience: [...p.audience], tags: [...p.tags], questionCount: p.questionCount, roundCount: p.roundCount,
      coverUrl: `${origin}/covers/${p.packId}.svg`,
      etsyUrl: `https://www.${options.marketplaceDomain}/listing/${p.packId}`,
      isFeatured: p.isFeatured, featuredRank: p.featuredRank, publishedAt: p.publishedAt,
    };
  }

  function cataloguePayload(fault, origin) {
    const packs = [...state.packages.values()].map((pkg) => catalogueRecord(pkg, origin));
    switch (fault) {
      case 'empty': return { schemaVersion: 1, packs: [] };
      case 'invalid-record': {
        const bad = packs.find((p) => !p.isFeatured) || packs[0];
        bad.isFeatured = false;
        delete bad.featuredRank;
        return { schemaVersion: 1, packs };
      }
      case 'duplicate-id': return { schemaVersion: 1, packs: [...packs, { ...packs[0] }] };
      case 'schema-text': return { schemaVersion: '1', packs };
      case 'packs-not-array': return { schemaVersion: 1, packs: {} };
      case 'foreign-cover': packs[0].coverUrl = `https://covers.example.org/${packs[0].packId}.svg`; break;
      case 'http-cover': packs[0].coverUrl = packs[0].coverUrl.replace(/^https:/, 'http:'); break;
      case 'markup':
        packs[0].name = '<img src=x onerror="alert(1)"> & \'Quotes\'';
        packs[0].description = '<b>not bold</b> <script>alert(2)</script>';
        break;
      default: break;
    }
    return { schemaVersion: 1, packs };
  }

  function catalogue(req, res, origin) {
    const fault = state.faults.catalogue;
    const headers = cors(req);
    if (fault === 'status-500') return sendJson(res, 500, { error: 'catalogue_failure' }, headers);
    const body = fault === 'not-json' ? '<html>Service maintenance</html>' : JSON.stringify(cataloguePayload(fault, origin));
    const etag = `"${crypto.createHash('sha256').update(body).digest('hex').slice(0, 32)}"`;
    const answer = () => {
      if (fault !== 'no-etag' && req.headers['if-none-match'] === etag) {
        return send(res, 304, { ...headers, ETag: etag, 'Cache-Control': 'no-cache' });
      }
      const out = { ...headers, 'Content-Type': 'application/json; charset=utf-8', 'Cache-Control': 'no-cache' };
      if (fault !== 'no-etag') out.ETag = etag;
      return send(res, 200, out, body);
    };
    if (fault === 'slow') return later(state, options.slowMs, answer);
    return answer();
  }

  function release(req, res, url) {
    const fault = state.faults.release;
    const headers = cors(req);
    if (fault === 'status-500') return sendJson(res, 500, { error: 'release_failure' }, headers);
    if (fault === 'not-json') return send(res, 200, { ...headers, 'Content-Type': 'text/html' }, '<html>oops</html>');
    const current = url.searchParams.get('currentVersion') || '';
    const latest = options.latestVersion;
    let updateAvailable = compareVersions(current, latest) < 0;
    if (fault === 'update' || fault === 'required' || fault === 'markup') updateAvailable = true;
    if (fault === 'latest') updateAvailable = false;
    const answer = {
      updateAvailable,
      latestVersion: latest,
      required: fault === 'required',
      title: fault === 'markup' ? '<b>Bold</b> & <i>new</i>' : 'Faster installs and new themes',
      downloadPageUrl: `https://${options.webDomain}/download/${encodeURIComponent(latest)}`,
    };
    return sendJson(res, 200, answer, headers);
  }

  function packageHeaders(pkg, fault) {
    let digest = pkg.sha256;
    let version = pkg.pack.packVersion;
    switch (fault) {
      case 'bad-digest': digest = crypto.createHash('sha256').update('other bytes').digest('hex'); break;
      case 'upper-digest': digest = digest.toUpperCase(); break;
      case 'short-digest': digest = digest.slice(1); break;
      case 'long-digest': digest += '0'; break;
      case 'prefixed-digest': digest = `0x${digest}`; break;
      case 'nonascii-digest': digest = `${digest}\u00e9`; break;
      case 'first-digest-wins': digest = ['not-a-digest', digest]; break;
      case 'empty-version': version = ''; break;
      case 'long-version': version = 'v'.repeat(41); break;
      case 'max-version': version = `1.0.0-${'a'.repeat(34)}`; break;
      case 'space-version': version = '1.0 beta'; break;
      case 'prerelease-version': version = '4.0.0-rc.1-build.7'; break;
      default: break;
    }
    const headers = { 'Content-Type': 'application/zip', 'x-content-sha256': digest, 'x-pack-version': version };
    if (fault === 'no-digest') delete headers['x-content-sha256'];
    if (fault === 'no-version') delete headers['x-pack-version'];
    return headers;
  }

  function servePackage(req, res, pkg, fault) {
    const headers = packageHeaders(pkg, fault);
    const { bytes } = pkg;
    const half = bytes.subarray(0, Math.floor(bytes.length / 2));
    switch (fault) {
      case 'truncated':
        // The length promises the whole package; the connection breaks halfway.
        res.writeHead(200, { ...headers, 'Content-Length': bytes.length });
        res.write(half, () => setTimeout(() => res.socket && res.socket.destroy(), 20));
        return;
      case 'cut-short':
        // No length at all: the body simply ends early, as far as the client can tell.
        res.writeHead(200, { ...headers, Connection: 'close' });
        res.end(half);
        return;
      case 'empty-body':
        return send(res, 200, { ...headers, 'Content-Length': 0 });
      case 'stall':
        res.writeHead(200, { ...headers, 'Content-Length': bytes.length });
        res.write(half);
        state.stalled.add(res);
        res.on('close', () => state.stalled.delete(res));
        return;
      case 'slow': {
        res.writeHead(200, { ...headers, 'Content-Length': bytes.length });
        const step = Math.ceil(bytes.length / 8);
        let at = 0;
        const next = () => {
          if (res.destroyed) return;
          const chunk = bytes.subarray(at, at + step);
          at += step;
          if (at >= bytes.length) return res.end(chunk);
          res.write(chunk);
          later(state, options.slowStepMs, next);
        };
        return next();
      }
      default:
        res.writeHead(200, { ...headers, 'Content-Length': bytes.length });
        return res.end(bytes);
    }
  }

  function download(req, res, id, origin) {
    const pkg = state.packages.get(id);
    if (!pkg) return sendJson(res, 404, { error: 'not_found' });
    const fault = state.faults.download;
    if (/^status-\d+$/.test(fault)) {
      // Valid package headers, so only the status can decide the outcome.
      return send(res, Number(fault.slice(7)), { ...packageHeaders(pkg, 'none'), 'Content-Type': 'application/json' }, '{"error":"unavailable"}');
    }
    const hops = /^redirect-(\d+)$/.exec(fault);
    if (hops) {
      const n = Number(hops[1]);
      return redirect(res, 0, n === 1 ? `${origin}/files/${id}` : `${origin}/hop/${n - 2}/${id}`);
    }
    if (fault === 'redirect-to-http') return redirect(res, 0, `${state.plainOrigin}/files/${id}`);
    if (fault === 'redirect-to-file') return redirect(res, 0, 'file:///etc/hostname');
    if (fault === 'other-package') {
      // A sound package of the wrong pack: only its manifest's id tells it apart.
      const other = [...state.packages.values()].find((p) => p.pack.packId !== id) || pkg;
      return servePackage(req, res, other, 'none');
    }
    return servePackage(req, res, pkg, fault);
  }

  function redirect(res, hop, location) {
    send(res, REDIRECT_STATUSES[hop % REDIRECT_STATUSES.length], { Location: location }, '');
  }

  /** A cover body that never ends, counted in `state.openCovers` until the client goes. */
  function endlessCover(res, headers, pace) {
    res.writeHead(200, { ...headers, 'Content-Type': 'image/png' });
    state.openCovers.add(res);
    res.on('close', () => state.openCovers.delete(res));
    const next = () => {
      if (res.destroyed) return;
      if (res.write(Buffer.alloc(pace.bytes))) later(state, pace.ms, next);
      else res.once('drain', next);
    };
    next();
  }

  function cover(req, res, id) {
    const pkg = state.packages.get(id);
    if (!pkg) return send(res, 404, { 'Content-Type': 'text/plain' }, 'no such cover');
    const headers = { ...cors(req), 'Cross-Origin-Resource-Policy': 'cross-origin', 'Cache-Control': 'no-cache' };
    // A cover fault hits the first published pack only: the other cards show what is normal.
    const fault = id === state.packages.keys().next().value ? state.faults.cover : 'none';
    if (fault === 'huge') {
      if (!state.hugeCover) state.hugeCover = hugePngBytes();
      return send(res, 200, { ...headers, 'Content-Type': 'image/png' }, state.hugeCover);
    }
    if (fault === 'endless') return endlessCover(res, headers, TRICKLE);
    if (fault === 'oversize') return endlessCover(res, headers, FLOOD);
    const hue = parseInt(pkg.sha256.slice(0, 4), 16) % 360;
    const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="600" height="400" viewBox="0 0 600 400">`
      + `<rect width="600" height="400" fill="hsl(${hue},60%,35%)"/>`
      + `<circle cx="470" cy="110" r="70" fill="hsl(${(hue + 40) % 360},70%,60%)"/>`
      + `<text x="40" y="340" font-family="sans-serif" font-size="44" fill="#fff">${escapeXml(pkg.pack.name)}</text></svg>`;
    send(res, 200, { ...headers, 'Content-Type': 'image/svg+xml' }, svg);
  }

  function control(req, res, url) {
    const route = url.pathname.slice('/control/'.length);
    if (route === 'faults' && req.method === 'GET') return sendJson(res, 200, state.faults);
    if (route === 'faults' && req.method === 'POST') {
      return readJson(req, (err, body) => {
        if (err || !body || typeof body !== 'object') return sendJson(res, 400, { error: 'a JSON object is expected' });
        for (const [key, value] of Object.entries(body)) {
          if (!isKnownFault(key, value)) return sendJson(res, 400, { error: `unknown fault ${key}=${value}` });
        }
        Object.assign(state.faults, body);
        return sendJson(res, 200, state.faults);
      });
    }
    if (route === 'requests' && req.method === 'GET') return sendJson(res, 200, state.log);
    if (route === 'requests' && req.method === 'DELETE') {
      state.log.length = 0;
      return sendJson(res, 200, state.log);
    }
    if (route === 'release-stalled' && req.method === 'POST') {
      const count = state.stalled.size;
      for (const r of state.stalled) r.socket && r.socket.destroy();
      return sendJson(res, 200, { released: count });
    }
    if (route === 'covers' && req.method === 'GET') return sendJson(res, 200, { open: state.openCovers.size });
    if (route === 'reset' && req.method === 'POST') {
      resetFaults(state);
      state.log.length = 0;
      return sendJson(res, 200, state.faults);
    }
    if (route === 'packages' && req.method === 'GET') {
      return sendJson(res, 200, [...state.packages.values()].map((p) => ({
        packId: p.pack.packId, packVersion: p.pack.packVersion, size: p.bytes.length, sha256: p.sha256,
      })));
    }
    return sendJson(res, 404, { error: 'unknown control route' });
  }

  return function handle(req, res) {
    const url = new URL(req.url, 'http://stand-in');
    const origin = { tls: state.origin, plain: state.plainOrigin, untrusted: state.untrustedOrigin }[listener];
    if (url.pathname.startsWith('/control/')) return control(req, res, url);
    record(req, url);
    if (req.method === 'OPTIONS') {
      return send(res, 204, {
        ...cors(req),
        'Access-Control-Allow-Methods': 'GET',
        'Access-Control-Allow-Headers': 'If-None-Match',
        'Access-Control-Max-Age': '600',
      });
    }
    if (req.method !== 'GET' && req.method !== 'HEAD') return sendJson(res, 405, { error: 'method_not_allowed' }, { Allow: 'GET' });
    let m;
    if (url.pathname === '/api/v1/catalogue/packs') return catalogue(req, res, origin);
    if (url.pathname === '/api/v1/app-releases/latest') return release(req, res, url);
    if ((m = /^\/api\/player\/quiz-packs\/([^/]+)\/download$/.exec(url.pathname))) return download(req, res, m[1], origin);
    if ((m = /^\/hop\/(\d+)\/([^/]+)$/.exec(url.pathname))) {
      const left = Number(m[1]);
      const hop = MAX_REDIRECTS_FAULT - left;
      return left > 0 ? redirect(res, hop, `${origin}/hop/${left - 1}/${m[2]}`) : redirect(res, hop, `${origin}/files/${m[2]}`);
    }
    if ((m = /^\/files\/([^/]+)$/.exec(url.pathname))) {
      const pkg = state.packages.get(m[1]);
      return pkg ? servePackage(req, res, pkg, 'none') : sendJson(res, 404, { error: 'not_found' });
    }
    if ((m = /^\/covers\/([^/]+)\.svg$/.exec(url.pathname))) return cover(req, res, m[1]);
    return sendJson(res, 404, { error: 'not_found' });
  };
}

function resetFaults(state) {
  state.faults.download = 'none';
  state.faults.catalogue = 'none';
  state.faults.release = 'none';
  state.faults.cover = 'none';
}

/** Runs `fn` after `ms`, unless the stand-in is shutting down. */
function later(state, ms, fn) {
  const timer = setTimeout(() => {
    state.timers.delete(timer);
    fn();
  }, ms);
  state.timers.add(timer);
}

function readJson(req, done) {
  let text = '';
  req.setEncoding('utf8');
  req.on('data', (d) => { text += d; });
  req.on('end', () => {
    try {
      done(null, JSON.parse(text || '{}'));
    } catch (e) {
      done(e);
    }
  });
}

function compareVersions(a, b) {
  const parts = (v) => String(v).split('-')[0].split('.').map((n) => Number.parseInt(n, 10) || 0);
  const x = parts(a);
  const y = parts(b);
  for (let i = 0; i < Math.max(x.length, y.length); i++) {
    const d = (x[i] || 0) - (y[i] || 0);
    if (d !== 0) return d;
  }
  return 0;
}

function escapeXml(text) {
  return String(text).replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

module.exports = { FAULTS, createHandler, isKnownFault, resetFaults };
