// The catalogue client: fetches the published pack catalogue from the pack service, checks every
// record strictly (one bad record refuses the whole answer), keeps the last good answer in the
// page's key-value store and falls back to it when the service cannot be reached or answers
// badly. `load()` never raises: every outcome is a result the Discover screen shows.
//
// Page-wide name offered here: CatalogueClient (assets/js/online/catalogue.js publishes its members on
// NoggintrixCatalogue). Reads NX_SERVER_URL, NX_BUILT_IN_SERVER_URL and NX_MARKETPLACE_DOMAIN
// from the generated configuration (assets/js/shell/config.js, loaded before this file).

var CatalogueClient = (function () {
  'use strict';

  const CACHE_KEY = 'noggintrix.catalogue.v1';
  const CATALOGUE_PATH = '/api/v1/catalogue/packs';
  const DEFAULT_TIMEOUT_MS = 8000;
  const INVALID = 'catalogue_invalid_response';
  const UNAVAILABLE = 'catalogue_unavailable';
  const OFFLINE = 'catalogue_offline';
  const PACK_ID_PATTERN = /^[a-z0-9]+(?:-[a-z0-9]+)*$/;
  const TEXT_LIMITS = [['packVersion', 80], ['name', 160], ['description', 2000], ['author', 120],
    ['category', 80], ['difficulty', 40]];
  const LIST_ITEM_LIMIT = 80;

  /* global NX_SERVER_URL, NX_BUILT_IN_SERVER_URL, NX_MARKETPLACE_DOMAIN */
  function configText(read) {
    try {
      const value = read();
      return typeof value === 'string' ? value : '';
    } catch (_) {
      return ''; // not configured in this page
    }
  }

  function builtInServerUrl() {
    return configText(() => NX_BUILT_IN_SERVER_URL);
  }

  function marketplaceDomain() {
    return configText(() => NX_MARKETPLACE_DOMAIN).toLowerCase();
  }

  function invalid() {
    return new Error(INVALID);
  }

  function isRecord(value) {
    return value !== null && typeof value === 'object' && !Array.isArray(value);
  }

  /** Text that still holds a character without its outer blanks, at most `limit` UTF-16 units long. */
  function isNonBlankText(value, limit) {
    return typeof value === 'string' && value.trim() !== '' && value.length <= limit;
  }

  function isPositiveInteger(value) {
    return typeof value === 'number' && Number.isInteger(value) && value > 0;
  }

  function isTextList(value) {
    return Array.isArray(value) && value.every((item) => isNonBlankText(item, LIST_ITEM_LIMIT));
  }

  /** The parsed absolute URL, or null. Only text is parsed: a list would turn into its text. */
  function absoluteUrl(value) {
    if (typeof value !== 'string') return null;
    try {
      return new URL(value);
    } catch (_) {
      return null;
    }
  }

  /** True for an https URL whose host is the marketplace's domain or one of its subdomains. */
  function isApprovedEtsyUrl(value) {
    const url = absoluteUrl(value);
    const domain = marketplaceDomain();
    if (!url || url.protocol !== 'https:' || domain === '') return false;
    // `host` keeps a port that is not the default: a shop link has none.
    return url.host === domain || url.host.endsWith(`.${domain}`);
  }

  function originOf(baseUrl) {
    const base = absoluteUrl(baseUrl);
    return base ? base.origin : null;
  }

  /** The normalised record, or an error "catalogue_invalid_response". */
  function validatePack(record, baseUrl) {
    if (!isRecord(record)) throw invalid();
    const cover = absoluteUrl(record.coverUrl);
    if (!cover) throw invalid();
    if (typeof record.packId !== 'string' || !PACK_ID_PATTERN.test(record.packId)) throw invalid();
    for (const [field, limit] of TEXT_LIMITS) {
      if (!isNonBlankText(record[field], limit)) throw invalid();
    }
    if (!isTextList(record.audience) || !isTextList(record.tags)) throw invalid();
    if (!isPositiveInteger(record.questionCount) || !isPositiveInteger(record.roundCount)) throw invalid();
    // Cover pictures come only from the service itself, over https.
    const serviceOrigin = originOf(baseUrl);
    if (cover.protocol !== 'https:' || serviceOrigin === null || cover.origin !== serviceOrigin) throw invalid();
    if (!isApprovedEtsyUrl(record.etsyUrl)) throw invalid();
    if (typeof record.isFeatured !== 'boolean') throw invalid();
    if (record.isFeatured ? !isPositiveInteger(record.featuredRank) : record.featuredRank !== null) throw invalid();
    if (typeof record.publishedAt !== 'string' || Number.isNaN(Date.parse(record.publishedAt))) throw invalid();
    return {
      packId: record.packId,
      packVersion: record.packVersion,
      name: record.name,
      description: record.description,
      author: record.author,
      category: record.category,
      difficulty: record.difficulty,
      audience: record.audience.slice(),
      tags: record.tags.slice(),
      questionCount: record.questionCount,
      roundCount: record.roundCount,
      coverUrl: cover.href,
      etsyUrl: new URL(record.etsyUrl).href,
      isFeatured: record.isFeatured,
      featuredRank: record.featuredRank,
      publishedAt: record.publishedAt,
    };
  }

  /** The validated answer { schemaVersion: 1, packs }, all or nothing. */
  function validatePayload(answer, baseUrl) {
    if (!isRecord(answer) || answer.schemaVersion !== 1 || !Array.isArray(answer.packs)) throw invalid();
    const packs = answer.packs.map((record) => validatePack(record, baseUrl));
    const ids = new Set(packs.map((pack) => pack.packId));
    if (ids.size !== packs.length) throw invalid();
    return { schemaVersion: 1, packs };
  }

  function defaultStorage() {
    try {
      return typeof localStorage === 'undefined' ? null : localStorage;
    } catch (_) {
      return null; // a store the page may not open
    }
  }

  function defaultFetch() {
    return typeof fetch === 'function' ? fetch.bind(typeof window === 'undefined' ? undefined : window) : null;
  }

  /** The given base, else the page's setting, else the built-in one; one trailing "/" dropped. */
  function chooseServerUrl(given) {
    const candidates = [given, configText(() => NX_SERVER_URL), builtInServerUrl()];
    const url = candidates.find((value) => typeof value === 'string' && value !== '') || '';
    return url.endsWith('/') ? url.slice(0, -1) : url;
  }

  function chooseTimeout(given) {
    return typeof given === 'number' && Number.isFinite(given) && given > 0 ? given : DEFAULT_TIMEOUT_MS;
  }

  /** The usable cache record for this base, or null; an unusable one is left where it is. */
  function readCache(storage, baseUrl) {
    let record;
    try {
      const text = storage ? storage.getItem(CACHE_KEY) : null;
      if (typeof text !== 'string') return null;
      record = JSON.parse(text);
    } catch (_) {
      return null;
    }
    if (!isRecord(record) || typeof record.etag !== 'string' || typeof record.fetchedAt !== 'string') return null;
    try {
      return { etag: record.etag, fetchedAt: record.fetchedAt, payload: validatePayload(record.payload, baseUrl) };
    } catch (_) {
      return null;
    }
  }

  function writeCache(storage, record) {
    try {
      if (storage) storage.setItem(CACHE_KEY, JSON.stringify(record));
    } catch (_) {
      // a full or refused store keeps the catalogue just shown; the next load tries again
    }
  }

  class Failure extends Error {
    constructor(code) {
      super(code);
      this.code = code;
    }
  }

  function ready(source, packs, fetchedAt) {
    return { status: 'ready', source, packs, fetchedAt, isStale: false };
  }

  /** The catalogue answer's status, ETag and body text (none for 304 or a failing status). */
  async function readCatalogueAnswer(response) {
    const status = Number(response.status);
    if (status === 304 || status < 200 || status > 299) return { status, etag: '', text: null };
    const etag = response.headers && typeof response.headers.get === 'function' ? response.headers.get('ETag') : null;
    return { status, etag: typeof etag === 'string' ? etag : '', text: await response.text() };
  }

  /**
   * Sends the request and reads the answer with `read(response, abort)`, both within `timeoutMs`:
   * the abort signal stops the transfer (at the limit, or when `read` calls `abort`), and the
   * race keeps a fetch that ignores its signal from holding its caller.
   */
  function fetchWithin(fetchImpl, url, init, timeoutMs, read = readCatalogueAnswer) {
    const controller = typeof AbortController === 'function' ? new AbortController() : null;
    const abort = () => {
      if (controller) controller.abort();
    };
    let timer = null;
    const expired = new Promise((_, reject) => {
      timer = setTimeout(() => {
        abort();
        reject(new Failure(UNAVAILABLE));
      }, timeoutMs);
    });
    const exchange = (async () => {
      const response = await fetchImpl(url, { ...init, signal: controller ? controller.signal : undefined });
      return read(response, abort);
    })();
    exchange.catch(() => {}); // settled by the race; a late failure must not go unhandled
    return Promise.race([exchange, expired]).finally(() => clearTimeout(timer));
  }

  /**
   * @param {{fetchImpl?: Function, storage?: Storage, serverUrl?: string, timeoutMs?: number}} [options]
   * @returns {{serverUrl: string, load: () => Promise<object>}}
   */
  function createCatalogueClient(options = {}) {
    const opts = isRecord(options) ? options : {};
    const fetchImpl = typeof opts.fetchImpl === 'function' ? opts.fetchImpl : defaultFetch();
    const storage = opts.storage === undefined ? defaultStorage() : opts.storage;
    const serverUrl = chooseServerUrl(opts.serverUrl);
    const timeoutMs = chooseTimeout(opts.timeoutMs);

    async function fetchCatalogue(cached) {
      if (!absoluteUrl(serverUrl) || typeof fetchImpl !== 'function') throw new Failure(UNAVAILABLE);
      const headers = {};
      if (cached && cached.etag !== '') headers['If-None-Match'] = cached.etag;
      let answer;
      try {
        // The page's own record is the cache: the browser's must not answer in its place.
        answer = await fetchWithin(fetchImpl, serverUrl + CATALOGUE_PATH, { method: 'GET', headers, cache: 'no-store' }, timeoutMs);
      } catch (_) {
        throw new Failure(UNAVAILABLE);
      }
      if (answer.status === 304 && cached) return ready('cache', cached.payload.packs, cached.fetchedAt);
      if (answer.text === null) throw new Failure(UNAVAILABLE);
      let body;
      try {
        body = JSON.parse(answer.text);
      } catch (_) {
        throw new Failure(UNAVAILABLE);
      }
      let payload;
      try {
        payload = validatePayload(body, serverUrl);
      } catch (_) {
        throw new Failure(INVALID);
      }
      const fetchedAt = new Date().toISOString();
      writeCache(storage, { etag: answer.etag, fetchedAt, payload });
      return ready('network', payload.packs, fetchedAt);
    }

    async function load() {
      const cached = readCache(storage, serverUrl);
      try {
        return await fetchCatalogue(cached);
      } catch (err) {
        if (cached) {
          return { status: 'offline', source: 'cache', packs: cached.payload.packs, fetchedAt: cached.fetchedAt, isStale: true, errorCode: OFFLINE };
        }
        const code = err instanceof Failure && err.code === INVALID ? INVALID : UNAVAILABLE;
        return { status: 'error', source: null, packs: [], fetchedAt: null, isStale: false, errorCode: code };
      }
    }

    return { serverUrl, load };
  }

  return Object.freeze({
    CACHE_KEY, DEFAULT_TIMEOUT_MS, createCatalogueClient, validatePayload, validatePack, isApprovedEtsyUrl, fetchWithin,
  });
})();
