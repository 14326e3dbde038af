// The page files Home does not need (the studio and its sheet, the answer-sheet printing, Discover,
// the package reading and writing, the celebration) wait in the page's <template id="nxLateFiles">,
// inert, so the first drawing of Home does not parse them.
// They load once Home is drawn, or at once when a road to a screen that needs them is taken
// first; every such road waits for `whenLateScriptsReady()`. A late file that must start once the
// others are in (as the others do at DOMContentLoaded) asks for it with `LateFiles.afterLoad`.
//
// Page-wide names: LateFiles, whenLateScriptsReady.

var LateFiles = (function () {
  const TEMPLATE_ID = 'nxLateFiles';
  let loading = null;
  let ready = false;
  // Starts of late files that need every late file in (what the document's load event does for
  // the others); they run before any road that waited goes on.
  const starts = [];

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

  function startLoad() {
    const template = document.getElementById(TEMPLATE_ID);
    const items = template && template.content ? [...template.content.querySelectorAll('script[src], link[rel="stylesheet"][href]')] : [];
    const waits = items.map((item) => {
      const { node, address } = liveCopy(item);
      const loaded = fileLoaded(node, address);
      document.head.appendChild(node);
      return loaded;
    });
    return Promise.all(waits).then(() => {
      ready = true;
      for (const start of starts.splice(0)) runStart(start);
    });
  }

  function runStart(start) {
    try {
      start();
    } catch (err) {
      console.error('A late page file could not start:', err);
    }
  }

  /** Runs `start` once every late file is in: now when they are, else right before the waiting roads go on. */
  function afterLoad(start) {
    if (isReady()) runStart(start);
    else starts.push(start);
  }

  /** Starts the load once; answers a promise that settles when every late file is in. */
  function load() {
    if (!loading) loading = startLoad();
    return loading;
  }

  /** True once every late file is in (also on a page that has none). */
  function isReady() {
    return ready || !document.getElementById(TEMPLATE_ID);
  }

  return Object.freeze({ load, isReady, afterLoad });
})();

function whenLateScriptsReady() {
  return LateFiles.load();
}
