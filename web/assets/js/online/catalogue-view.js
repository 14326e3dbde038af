// What the Discover screen shows of the catalogue: the search and filters with the three sort
// orders (`filterAndSortPacks`), the action of a card (`derivePackAction`), the card itself, the
// empty box and the filter lists. Pure functions and element builders; the screen's state and
// its loads and installs live in assets/js/online/catalogue.js.
//
// Every value of a catalogue record goes into the page as text (textContent, setAttribute), never
// as markup; the cover URL has already been held to the pack service's own https origin by the
// catalogue client, and the cover itself comes through CatalogueCovers, within its limits.
//
// Page-wide name offered here: CatalogueView.

/* global CatalogueCovers */

var CatalogueView = (function () {
  'use strict';

  const SORTS = Object.freeze(['featured', 'newest', 'az']);
  const DEFAULT_SORT = 'featured';
  const OFFICIAL_LOGO = 'assets/logo-dark.png';
  // The same choice as the sidebar's logo, so one decoded picture serves both.
  const OFFICIAL_LOGO_SRCSET = 'assets/logo-dark@1x.png 1x, assets/logo-dark.png 2x';
  const OFFICIAL_LOGO_ALT = 'Noggintrix';

  const ACTIONS = Object.freeze({
    installed: { text: '✓ In Your Library', label: (name) => `Open ${name} in your library` },
    owned: { text: '↓ Owned · Install', label: (name) => `Install owned pack ${name}` },
  });

  // Made at the first sort, not when the script loads: a collator maps the engine's collation
  // data, which a run that never sorts the catalogue does not need.
  let collator;

  function compareText(a, b) {
    if (collator === undefined) collator = typeof Intl !== 'undefined' && Intl.Collator ? new Intl.Collator() : null;
    return collator ? collator.compare(a, b) : String(a).localeCompare(String(b));
  }

  /** Blanks at both ends dropped, inner runs of white space made one blank, lower-cased. */
  function searchForm(text) {
    return String(text === undefined || text === null ? '' : text).trim().replace(/\s+/g, ' ').toLocaleLowerCase();
  }

  // A record's search text, made once per record: a keystroke then only compares texts.
  const searchTexts = new WeakMap();

  function searchText(pack) {
    let text = searchTexts.get(pack);
    if (text === undefined) {
      text = searchForm([pack.name, pack.description, pack.category, ...(pack.tags || [])].join(' '));
      searchTexts.set(pack, text);
    }
    return text;
  }

  function publishedTime(pack) {
    const time = Date.parse(pack.publishedAt);
    return Number.isNaN(time) ? -Infinity : time;
  }

  // Orders over { pack, time }: the publication time is parsed once per record, not per comparison.
  function byNewest(a, b) {
    return b.time - a.time;
  }

  function byName(a, b) {
    return compareText(a.pack.name, b.pack.name);
  }

  function byId(a, b) {
    return compareText(a.pack.packId, b.pack.packId);
  }

  function byFeatured(a, b) {
    if (a.pack.isFeatured !== b.pack.isFeatured) return a.pack.isFeatured ? -1 : 1;
    if (a.pack.isFeatured && a.pack.featuredRank !== b.pack.featuredRank) return a.pack.featuredRank - b.pack.featuredRank;
    return byNewest(a, b) || byName(a, b) || byId(a, b);
  }

  const ORDERS = {
    newest: (a, b) => byNewest(a, b) || byName(a, b),
    az: (a, b) => byName(a, b) || byId(a, b),
    featured: byFeatured,
  };

  /**
   * The records that pass the search and the filters, in the chosen order; a new array (the sort
   * is stable and the given one is left as it is).
   * @param {object[]} packs validated catalogue records
   * @param {{query?: string, category?: string, difficulty?: string, audience?: string, sort?: string}} filters
   */
  function filterAndSortPacks(packs, filters = {}) {
    const f = filters || {};
    const query = searchForm(f.query);
    const category = f.category || '';
    const difficulty = f.difficulty || '';
    const audience = f.audience || '';
    const passing = (Array.isArray(packs) ? packs : []).filter((pack) => (query === '' || searchText(pack).includes(query))
      && (category === '' || pack.category === category)
      && (difficulty === '' || pack.difficulty === difficulty)
      && (audience === '' || (Array.isArray(pack.audience) && pack.audience.includes(audience))));
    const order = Object.prototype.hasOwnProperty.call(ORDERS, f.sort) ? ORDERS[f.sort] : ORDERS[DEFAULT_SORT];
    return passing.map((pack) => ({ pack, time: publishedTime(pack) })).sort(order).map((item) => item.pack);
  }

  /**
   * The card's action: `installed` when the pack id is among the installed ids, else `owned`.
   * @param {object} pack a catalogue record
   * @param {Set<string>|string[]} installedIds
   * @returns {{kind: string, text: string, label: string}}
   */
  function derivePackAction(pack, installedIds) {
    const ids = installedIds && typeof installedIds.has === 'function' ? installedIds : new Set(Array.isArray(installedIds) ? installedIds : []);
    const kind = ids.has(pack.packId) ? 'installed' : 'owned';
    return { kind, text: ACTIONS[kind].text, label: ACTIONS[kind].label(pack.name) };
  }

  /** The distinct values of one filter over all records, in locale order. */
  function filterValues(packs, field) {
    const values = new Set();
    for (const pack of packs) {
      const value = pack[field];
      if (Array.isArray(value)) value.forEach((item) => values.add(item));
      else if (typeof value === 'string') values.add(value);
    }
    return [...values].sort(compareText);
  }

  /** "0 packs", "1 pack", "2 packs". */
  function countText(count) {
    return `${count} pack${count === 1 ? '' : 's'}`;
  }

  // ---- elements ---------------------------------------------------------------------------

  function node(tag, className, text) {
    const element = document.createElement(tag);
    if (className) element.className = className;
    if (text !== undefined) element.textContent = text;
    return element;
  }

  /** Replaces a list's entries with "All …" and one entry per value, keeping the filter's value. */
  function fillSelect(select, allText, values, current) {
    if (!select) return;
    const entries = [node('option', '', allText)];
    entries[0].value = '';
    for (const value of values) {
      const option = node('option', '', value);
      option.value = value;
      entries.push(option);
    }
    select.replaceChildren(...entries);
    // A value no longer offered still filters; the list then shows no entry selected.
    select.value = current;
  }

  function loadingBox() {
    return node('div', 'catalogue-loading', 'Loading quiz packs…');
  }

  function emptyBox(onClear) {
    const box = node('div', 'catalogue-empty');
    box.appendChild(node('h3', '', 'No quiz packs match'));
    box.appendChild(node('p', '', 'Try clearing a filter or using a broader search.'));
    const button = node('button', 'button secondary', 'Clear filters');
    button.type = 'button';
    button.id = 'catalogueClearEmpty';
    button.addEventListener('click', () => onClear());
    box.appendChild(button);
    return box;
  }

  function coverBox(pack) {
    const box = node('div', 'poster-cover-container');
    const img = node('img', 'poster-cover-img');
    img.setAttribute('loading', 'lazy');
    img.setAttribute('decoding', 'async');
    img.setAttribute('alt', `${pack.name} cover`);
    const unavailable = () => box.classList.add('cover-unavailable');
    img.addEventListener('error', unavailable, { once: true });
    CatalogueCovers.load(pack.coverUrl).then((src) => {
      // Once shown (or refused by the engine) the picture no longer needs its blob.
      const release = () => URL.revokeObjectURL(src);
      img.addEventListener('load', release, { once: true });
      img.addEventListener('error', release, { once: true });
      img.setAttribute('src', src);
    }, unavailable);
    box.appendChild(img);
    const badges = node('div', 'poster-cover-badges');
    badges.appendChild(node('span', 'poster-badge category', `🌐 ${pack.category}`));
    badges.appendChild(node('span', 'poster-badge difficulty', `📶 ${pack.difficulty}`));
    box.appendChild(badges);
    return box;
  }

  function cardBody(pack) {
    const body = node('div', 'poster-card-body');
    const row = node('div', 'poster-title-row');
    const title = node('h3', 'poster-title', pack.name);
    title.setAttribute('title', pack.name);
    row.appendChild(title);
    const logo = node('img', 'poster-official-logo');
    logo.setAttribute('src', OFFICIAL_LOGO);
    logo.setAttribute('srcset', OFFICIAL_LOGO_SRCSET);
    logo.setAttribute('alt', OFFICIAL_LOGO_ALT);
    row.appendChild(logo);
    body.appendChild(row);
    const description = node('p', 'poster-description', pack.description);
    description.setAttribute('title', pack.description);
    body.appendChild(description);
    return body;
  }

  function metaBar(pack) {
    const bar = node('div', 'poster-meta-bar');
    bar.appendChild(node('span', 'poster-meta-count', `❓ ${pack.questionCount} Questions (${pack.roundCount} Rounds)`));
    bar.appendChild(node('span', 'poster-meta-source', pack.isFeatured ? '⭐ Featured' : 'Official'));
    return bar;
  }

  /** One card; `onAction(pack, action)` runs on its button's click. */
  function buildCard(pack, action, onAction) {
    const card = node('article', 'poster-card catalogue-card');
    card.dataset.packId = pack.packId;
    card.appendChild(coverBox(pack));
    card.appendChild(cardBody(pack));
    card.appendChild(metaBar(pack));
    const bar = node('div', 'poster-action-bar');
    const button = node('button', `catalogue-action ${action.kind}`, action.text);
    button.type = 'button';
    button.setAttribute('aria-label', action.label);
    button.addEventListener('click', () => onAction(pack, action));
    bar.appendChild(button);
    card.appendChild(bar);
    return card;
  }

  /**
   * Marks the card's install as in flight or not: the button stays enabled and says so to
   * assistive technology; the screen ignores its clicks meanwhile.
   */
  function markBusy(card, busy) {
    const button = card.querySelector('.catalogue-action');
    if (!button) return;
    if (busy) button.setAttribute('aria-busy', 'true');
    else button.removeAttribute('aria-busy');
  }

  return Object.freeze({
    SORTS, DEFAULT_SORT, filterAndSortPacks, derivePackAction, filterValues, countText,
    fillSelect, loadingBox, emptyBox, buildCard, markBusy,
  });
})();
