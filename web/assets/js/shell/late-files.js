// The page files Home does not need wait in the page's inert templates, so the first drawing of
// Home does not parse them, and they are parsed only when a road needs them: a road to a screen
// (or an import, an export, a print) asks for its group with `whenLateScriptsReady(need)` and
// goes on once it is in.
// Two groups, in page order: `presenter` (<template id="nxLatePresenter">: the presenter's
// screens, their sheets and the celebration) and the rest (<template id="nxLateFiles">: the
// studio, the printing, Discover, the package reading and writing), which needs the presenter
// (the studio's preview drives it); the need `all` asks for both.
// A late file that must start once its group is in (as the first load's files do at
// DOMContentLoaded) asks for it with `LateFiles.afterLoad`.
//
// Page-wide names: LateFiles, whenLateScriptsReady.

var LateFiles = (function () {
  const PRESENTER = 'presenter';
  const ALL = 'all';
  // Group -> its template, in page order; a need is the groups up to and including its own.
  const GROUPS = [
    { name: PRESENTER, template: 'nxLatePresenter' },
    { name: 'rest', template: 'nxLateFiles' },
  ];
  const loading = new Map();
  const ready = new Set();
  // Starts of late files waiting for their need (what the document's load event does for the
  // first load's files); they run before any road that waited for that need goes on.
  const starts = [];

  function groupsOf(need) {
    return need === PRESENTER ? GROUPS.slice(0, 1) : GROUPS;
  }

  function fileLoaded(node, address) {
    return new Promise((resolve, reject) => {
      node.addEventListener('load', () => resolve(), { once: true });
      node.addEventListener('error', () => reject(new Error(`The page file ${address} could not be loaded.`)), { once: true });
    });
  }

  /** A live copy of one inert element; scripts keep their order (not async), sheets load alongside. */
  function liveCopy(item) {
    if (item.localName === 'script') {
      const script = document.createElement('script');
      script.async = false;
      script.src = item.getAttribute('src');
      return { node: script, address: item.getAttribute('src') };
    }
    const link = document.createElement('link');
    link.rel = 'stylesheet';
    link.href = item.getAttribute('href');
    return { node: link, address: item.getAttribute('href') };
  }

  // Scripts added without async run in the order they were added, also across groups.
  function startGroup(group) {
    const template = document.getElementById(group.template);
    const items = template && template.content ? [...template.content.querySelectorAll('script[src], link[rel="stylesheet"][href]')] : [];
    const waits = items.map((item) => {
      const { node, address } = liveCopy(item);
      const loaded = fileLoaded(node, address);
      document.head.appendChild(node);
      return loaded;
    });
    return Promise.all(waits).then(() => {
      ready.add(group.name);
      runDueStarts();
    });
  }

  function runStart(start) {
    try {
      start();
    } catch (err) {
      console.error('A late page file could not start:', err);
    }
  }

  function runDueStarts() {
    for (const entry of starts.slice()) {
      if (!isReady(entry.need)) continue;
      starts.splice(starts.indexOf(entry), 1);
      runStart(entry.start);
    }
  }

  /** Runs `start` once the need's files are in: now when they are, else right before the roads waiting for them go on. */
  function afterLoad(start, need = ALL) {
    if (isReady(need)) runStart(start);
    else starts.push({ start, need });
  }

  /** Starts the need's groups once each; answers a promise that settles when they are all in. */
  function load(need = ALL) {
    const waits = groupsOf(need).map((group) => {
      if (!loading.has(group.name)) loading.set(group.name, startGroup(group));
      return loading.get(group.name);
    });
    return Promise.all(waits).then(() => runDueStarts());
  }

  /** True once the need's files are in (also for a group the page does not have). */
  function isReady(need = ALL) {
    return groupsOf(need).every((group) => ready.has(group.name) || !document.getElementById(group.template));
  }

  return Object.freeze({ load, isReady, afterLoad, PRESENTER, ALL });
})();

/** A promise that settles once the late files of `need` (LateFiles.PRESENTER, or every one by default) are in. */
function whenLateScriptsReady(need) {
  return LateFiles.load(need);
}
