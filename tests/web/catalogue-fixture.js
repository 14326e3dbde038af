'use strict';
// Catalogue records and a scripted fetch for the catalogue tests. Not a test file.

const fs = require('node:fs');
const path = require('node:path');
const { loadPageScripts, WEB_ROOT } = require('./load-page-scripts');

const SERVICE = 'https://packs.noggintrix.test';
const MARKETPLACE = 'etsy.com';
const CATALOGUE_URL = `${SERVICE}/api/v1/catalogue/packs`;

/** The generated configuration script, as the build makes it, with these settings. */
function configScript(serverUrl = SERVICE, marketplace = MARKETPLACE) {
  const text = fs.readFileSync(path.join(WEB_ROOT, '..', 'tools', 'config.js.in'), 'utf8')
    .split('@NX_DEFAULT_SERVER_URL@').join(serverUrl)
    .split('@NX_MARKETPLACE_DOMAIN@').join(marketplace);
  return { code: text, name: 'config.js' };
}

const CATALOGUE_SCRIPTS = ['assets/js/online/catalogue-client.js', 'assets/js/online/catalogue-view.js'];

/** The catalogue scripts in a vm context after the configuration. */
function loadCatalogue(options = {}) {
  const scripts = [configScript(options.serverUrl, options.marketplace), ...CATALOGUE_SCRIPTS];
  return loadPageScripts(scripts, options);
}

/** One valid catalogue record; `overrides` replace fields (undefined deletes one). */
function pack(overrides = {}) {
  const record = {
    packId: 'pub-classics-2',
    packVersion: '1.2.0',
    name: 'Pub Classics Two',
    description: 'Forty questions for a Friday night.',
    author: 'Quiz Team',
    category: 'General Knowledge',
    difficulty: 'Medium',
    audience: ['Adults', 'Teens'],
    tags: ['pub', 'classic'],
    questionCount: 40,
    roundCount: 4,
    coverUrl: `${SERVICE}/covers/pub-classics-2.png`,
    etsyUrl: 'https://www.etsy.com/listing/123/pub-classics',
    isFeatured: false,
    featuredRank: null,
    publishedAt: '2026-03-01T10:00:00Z',
  };
  for (const [key, value] of Object.entries(overrides)) {
    if (value === undefined) delete record[key];
    else record[key] = value;
  }
  return record;
}

function catalogue(packs = [pack()]) {
  return { schemaVersion: 1, packs };
}

/**
 * A fetch that answers from a script: each answer is {status, body (object or text), etag,
 * delayMs, bodyDelayMs, error, hang, hangBody}. Requests are logged in `requests` with their
 * headers and signal.
 */
function scriptedFetch(answers) {
  const queue = Array.isArray(answers) ? [...answers] : null;
  const requests = [];
  const fetchImpl = (url, init = {}) => {
    const answer = queue ? queue.shift() : answers;
    requests.push({ url, headers: { ...(init.headers || {}) }, signal: init.signal, init });
    const aborted = () => new Promise((_, reject) => {
      if (!init.signal) return;
      if (init.signal.aborted) reject(new Error('aborted'));
      init.signal.addEventListener('abort', () => reject(new Error('aborted')));
    });
    const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
    return (async () => {
      if (answer.hang) return aborted();
      if (answer.delayMs) await Promise.race([wait(answer.delayMs), aborted()]);
      if (answer.error) throw new TypeError(answer.error);
      const text = typeof answer.body === 'string' ? answer.body : JSON.stringify(answer.body);
      const headers = new Map(answer.etag === undefined ? [] : [['etag', answer.etag]]);
      return {
        status: answer.status,
        ok: answer.status >= 200 && answer.status <= 299,
        headers: { get: (name) => (headers.has(name.toLowerCase()) ? headers.get(name.toLowerCase()) : null) },
        text: async () => {
          if (answer.hangBody) return aborted();
          if (answer.bodyDelayMs) await Promise.race([wait(answer.bodyDelayMs), aborted()]);
          return text;
        },
      };
    })();
  };
  return { fetchImpl, requests };
}

module.exports = { SERVICE, MARKETPLACE, CATALOGUE_URL, configScript, loadCatalogue, pack, catalogue, scriptedFetch, CATALOGUE_SCRIPTS };
