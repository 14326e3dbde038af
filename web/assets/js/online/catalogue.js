// The Discover screen's controller `CatalogueService`: loads the catalogue once per run (and on
// Refresh), keeps the filters, draws the cards and installs a catalogue pack into the library.
//
// Install road: the host downloads and verifies the package (`download_owned_pack`), the import
// pipeline stores it as a catalogue pack (`importAndSelectPack` with `official`), once the import
// has stored a pack the record's own id is marked with the record's version, the listing must
// then hold that id, and the downloaded file is removed whatever happened.
//
// Page-wide names offered here: NoggintrixCatalogue (the client's and the view's functions and
// createExploreService) and CatalogueService. Uses CatalogueClient and CatalogueView (loaded just
// before), and at run time quizStorage, importAndSelectPack, AppRouter and nxHost.

/* global CatalogueClient, CatalogueView, quizStorage, importAndSelectPack, AppRouter, nxHost, StorageFiles,
   placeChildren, whenStorageReady */

var NoggintrixCatalogue = (function () {
  'use strict';

  const TEXT = Object.freeze({
    refreshing: 'Loading the latest quiz packs…',
    offline: 'Showing the last available catalogue while you are offline.',
    error: 'The quiz catalogue is temporarily unavailable.',
    notInstalled: 'The downloaded pack could not be installed.',
    installFailed: 'The quiz pack could not be installed.',
    downloading: (name) => `Downloading and verifying ${name}…`,
    installed: (name) => `${name} is now installed in My Library.`,
    // The duplicate dialog is open: its answer, not this screen, decides what happens.
    awaitingChoice: (name) => `${name} is already in your library: choose what to do with it in the dialog.`,
  });

  const CARDS_PER_PAGE = 24;
  // How far below the visible part of the list the next page is already added.
  const REVEAL_MARGIN = '0px 0px 1200px 0px';
  // Focus on one of the last cards shown adds the next page, so Tab can walk the whole list.
  const REVEAL_ON_FOCUS = 6;
  const STATUS_BY_RESULT = Object.freeze({ ready: '', offline: TEXT.offline, error: TEXT.error });
  const FILTER_LISTS = Object.freeze([
    ['category', 'catalogueCategory', 'All categories'],
    ['difficulty', 'catalogueDifficulty', 'All difficulties'],
    ['audience', 'catalogueAudience', 'All audiences'],
  ]);

  function pageGlobal(read) {
    try {
      return read();
    } catch (_) {
      return undefined; // not loaded in this page
    }
  }

  function failureText(err, fallback) {
    const pageRule = pageGlobal(() => window.failureText);
    if (typeof pageRule === 'function') return pageRule(err, fallback);
    if (typeof err === 'string' && err.trim() !== '') return err;
    return err && typeof err.message === 'string' && err.message.trim() !== '' ? err.message : fallback;
  }

  /** What the screen needs of the rest of the page; tests pass their own. */
  function pageDependencies() {
    return {
      createClient: (options) => CatalogueClient.createCatalogueClient(options),
      // After the storage has started: a listing during the one-time migration could write
      // library.json under it. A failed start is reported by the page's start-up.
      listPacks: async () => {
        const ready = pageGlobal(() => whenStorageReady);
        if (typeof ready === 'function') await Promise.resolve(ready()).catch(() => {});
        const storage = pageGlobal(() => quizStorage);
        return storage ? storage.listQuizzes() : {};
      },
      markOfficialPack: (id, version) => quizStorage.markOfficialPack(id, version),
      importPack: (path, options) => {
        const run = pageGlobal(() => importAndSelectPack);
        return typeof run === 'function' ? run(path, options) : Promise.resolve({ outcome: 'failed' });
      },
      download: (packId) => nxHost.invoke('download_owned_pack', { packId }),
      removeFile: (path) => nxHost.fs.remove(path),
      navigate: (screen) => {
        const router = pageGlobal(() => AppRouter);
        if (router) router.navigate(screen);
      },
      element: (id) => document.getElementById(id),
    };
  }

  /**
   * The Discover screen's controller.
   * @param {object} [deps] replacements for pageDependencies() members
   */
  function createExploreService(deps = {}) {
    const page = { ...pageDependencies(), ...deps };
    const state = {
      packs: [],
      installedIds: new Set(),
      loaded: false,
      filters: { query: '', category: '', difficulty: '', audience: '', sort: CatalogueView.DEFAULT_SORT },
    };
    let latestLoad = 0;
    let loading = null;
    let loadsRunning = 0;
    // Pack ids with an install in flight: a second click on the card waits for the first.
    const installing = new Set();
    // The card drawn for each record, kept while its record and action stay the same.
    let cards = new WeakMap();

    const el = (id) => page.element(id);

    function setStatus(text) {
      const status = el('catalogueStatus');
      if (status) status.textContent = text;
    }

    async function installedIdsNow() {
      return new Set(Object.keys((await page.listPacks()) || {}));
    }

    function fillFilterLists() {
      for (const [field, id, allText] of FILTER_LISTS) {
        CatalogueView.fillSelect(el(id), allText, CatalogueView.filterValues(state.packs, field), state.filters[field]);
      }
    }

    function cardFor(pack) {
      const action = CatalogueView.derivePackAction(pack, state.installedIds);
      const known = cards.get(pack);
      const card = known && known.kind === action.kind ? known.card : CatalogueView.buildCard(pack, action, onAction);
      cards.set(pack, { kind: action.kind, card });
      CatalogueView.markBusy(card, installing.has(pack.packId));
      return card;
    }

    /** Makes the grid's children exactly `nodes`, moving only what must move, so focus stays put. */
    function placeCards(grid, nodes) {
      const place = pageGlobal(() => placeChildren);
      if (typeof place === 'function') place(grid, nodes);
      else grid.replaceChildren(...nodes);
    }

    function focusedPackId(grid) {
      const active = document.activeElement;
      const card = active && grid.contains(active) && active.closest ? active.closest('.catalogue-card') : null;
      return card ? card.dataset.packId : null;
    }

    // A long catalogue goes in a page at a time: the next page is added when the last card shown
    // comes near the visible part of the list, or when the keyboard focus reaches one of the
    // last cards, so a thousand records never cost a thousand cards up front.
    let shownPacks = [];
    let revealed = 0;
    let observer = null;
    let watched = null;
    let boundGrid = null;

    function watchEnd(grid, card) {
      if (watched === card) return;
      if (observer && watched) observer.unobserve(watched);
      watched = card;
      if (!card || typeof IntersectionObserver !== 'function') return;
      if (!observer) {
        const scroller = el('mainContent');
        observer = new IntersectionObserver((entries) => {
          if (entries.some((entry) => entry.isIntersecting && entry.target === watched)) revealMore();
        }, { root: scroller && scroller.contains(grid) ? scroller : null, rootMargin: REVEAL_MARGIN });
      }
      observer.observe(card);
    }

    function bindGrid(grid) {
      if (boundGrid === grid) return;
      boundGrid = grid;
      grid.addEventListener('focusin', (event) => {
        const card = event.target instanceof Element ? event.target.closest('.catalogue-card') : null;
        const at = card ? shownPacks.findIndex((pack) => pack.packId === card.dataset.packId) : -1;
        if (at >= 0 && at >= revealed - REVEAL_ON_FOCUS) revealMore();
      });
    }

    function placeRevealed(grid, focused) {
      const nodes = shownPacks.slice(0, revealed).map(cardFor);
      placeCards(grid, nodes);
      watchEnd(grid, revealed < shownPacks.length ? nodes[nodes.length - 1] : null);
      // A card redrawn with its new action takes the focus its old button had.
      if (focused !== null && !grid.contains(document.activeElement)) {
        const card = nodes.find((node) => node.dataset.packId === focused);
        const button = card && card.querySelector('.catalogue-action');
        if (button) button.focus();
      }
    }

    function revealMore() {
      const grid = el('catalogueGridArea');
      if (!grid || revealed >= shownPacks.length) return;
      revealed = Math.min(shownPacks.length, revealed + CARDS_PER_PAGE);
      placeRevealed(grid, null);
    }

    /** Draws the count and the cards; `fromTop` starts again at the first page (a new list). */
    function render({ fromTop = false } = {}) {
      const grid = el('catalogueGridArea');
      shownPacks = CatalogueView.filterAndSortPacks(state.packs, state.filters);
      const count = el('catalogueResultCount');
      if (count) count.textContent = CatalogueView.countText(shownPacks.length);
      if (!grid) return;
      bindGrid(grid);
      if (shownPacks.length === 0) {
        revealed = 0;
        watchEnd(grid, null);
        grid.replaceChildren(CatalogueView.emptyBox(clear));
        return;
      }
      const focused = focusedPackId(grid);
      const focusedAt = focused === null ? -1 : shownPacks.findIndex((pack) => pack.packId === focused);
      revealed = Math.min(shownPacks.length, Math.max(CARDS_PER_PAGE, fromTop ? 0 : revealed, focusedAt + 1));
      placeRevealed(grid, focused);
    }

    function clear() {
      state.filters = { query: '', category: '', difficulty: '', audience: '', sort: CatalogueView.DEFAULT_SORT };
      const search = el('catalogueSearch');
      if (search) search.value = '';
      for (const [, id] of FILTER_LISTS) {
        const select = el(id);
        if (select) select.value = '';
      }
      const sort = el('catalogueSort');
      if (sort) sort.value = CatalogueView.DEFAULT_SORT;
      render({ fromTop: true });
    }

    /**
     * One catalogue load. Loads may overlap (a Refresh during the first visit's load); only the
     * one started last changes the screen, so an older, slower answer never replaces a newer one.
     */
    function loadCatalogue() {
      const ticket = ++latestLoad;
      loadsRunning += 1;
      const run = (async () => {
        const result = await page.createClient({}).load();
        // Listed after the answer, so an install that ended meanwhile shows on the cards.
        let ids = null;
        try {
          ids = await installedIdsNow();
        } catch (err) {
          console.error('Discover: the pack list could not be read:', err);
        }
        if (ticket !== latestLoad) return;
        state.packs = Array.isArray(result.packs) ? result.packs : [];
        if (ids) state.installedIds = ids;
        state.loaded = true;
        cards = new WeakMap();
        fillFilterLists();
        setStatus(STATUS_BY_RESULT[result.status] ?? TEXT.error);
        render({ fromTop: true });
      })();
      loading = run;
      run.finally(() => {
        loadsRunning -= 1;
        if (loading === run) loading = null;
      }).catch(() => {});
      return run;
    }

    async function show() {
      if (!state.loaded && !loading) return loadCatalogue();
      // Later visits only refresh the installed marks; a load under way draws when it ends.
      try {
        state.installedIds = await installedIdsNow();
      } catch (err) {
        console.error('Discover: the pack list could not be read:', err);
        return undefined;
      }
      if (state.loaded) redraw();
      return undefined;
    }

    /**
     * Draws again unless the newest load is under way: its loading box stays, and it draws when
     * it ends (an older load still running draws nothing).
     */
    function redraw() {
      if (loading === null) render();
    }

    function refresh() {
      setStatus(TEXT.refreshing);
      const grid = el('catalogueGridArea');
      if (grid) grid.replaceChildren(CatalogueView.loadingBox());
      return loadCatalogue();
    }

    function onAction(pack, action) {
      if (action.kind === 'installed') {
        page.navigate('library');
        return undefined;
      }
      return install(pack);
    }

    async function removeDownloaded(path) {
      try {
        await page.removeFile(path);
      } catch (err) {
        console.error('Discover: the downloaded package could not be removed:', err);
      }
    }

    async function install(pack) {
      if (installing.has(pack.packId)) return;
      installing.add(pack.packId);
      redraw();
      setStatus(TEXT.downloading(pack.name));
      let path = null;
      try {
        const answer = await page.download(pack.packId);
        if (typeof answer !== 'string' || answer === '') throw new Error(TEXT.notInstalled);
        path = answer;
        const imported = await page.importPack(path, { official: true });
        const outcome = imported && typeof imported === 'object' ? imported.outcome : undefined;
        if (outcome === 'pending') {
          setStatus(TEXT.awaitingChoice(pack.name));
          return;
        }
        if (outcome !== 'stored') throw new Error(TEXT.notInstalled);
        // The record's id, never the stored one: a package naming another pack is stored under
        // that pack's id and keeps the marks its own install gave it.
        await page.markOfficialPack(pack.packId, pack.packVersion);
        const ids = await installedIdsNow();
        if (!ids.has(pack.packId)) throw new Error(TEXT.notInstalled);
        state.installedIds = ids;
        setStatus(TEXT.installed(pack.name));
      } catch (err) {
        setStatus(failureText(err, TEXT.installFailed));
      } finally {
        if (path !== null) await removeDownloaded(path);
        installing.delete(pack.packId);
        redraw();
      }
    }

    function bindFilter(id, field, type) {
      const control = el(id);
      if (!control) return;
      control.addEventListener(type, () => {
        state.filters[field] = control.value;
        render({ fromTop: true });
      });
    }

    let initialised = false;

    return {
      init() {
        if (initialised) return;
        initialised = true;
        bindFilter('catalogueSearch', 'query', 'input');
        for (const [field, id] of FILTER_LISTS) bindFilter(id, field, 'change');
        bindFilter('catalogueSort', 'sort', 'change');
        const clearButton = el('catalogueClearFilters');
        if (clearButton) clearButton.addEventListener('click', clear);
        const retry = el('catalogueRetry');
        if (retry) retry.addEventListener('click', () => { refresh(); });
      },
      show,
      refresh,
      install,
      get state() {
        return state;
      },
      /** How many catalogue loads have not ended yet. */
      get loadsRunning() {
        return loadsRunning;
      },
    };
  }

  return Object.freeze({
    CACHE_KEY: CatalogueClient.CACHE_KEY,
    createCatalogueClient: CatalogueClient.createCatalogueClient,
    validatePayload: CatalogueClient.validatePayload,
    validatePack: CatalogueClient.validatePack,
    isApprovedEtsyUrl: CatalogueClient.isApprovedEtsyUrl,
    filterAndSortPacks: CatalogueView.filterAndSortPacks,
    derivePackAction: CatalogueView.derivePackAction,
    createExploreService,
  });
})();

var CatalogueService = NoggintrixCatalogue.createExploreService();
