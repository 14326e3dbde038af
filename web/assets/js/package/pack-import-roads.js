// The roads into the import pipeline (pack-import.js): the "📥 Import Pack" buttons of the
// Library and the studio library (`triggerImportFlow`, through the host open dialog), a file
// dropped on the window (host drag-and-drop events, with the drop overlay on the setup screen),
// and the file the program was started with (read once, after the storage has started).
//
// Page-wide names: triggerImportFlow, PackImportRoads. The Library's button is bound by home.js
// and the studio library's by its own screen; both call triggerImportFlow.

/* global importAndSelectPack, PackImport, StorageFiles, failureText, showToast, whenStorageReady, quizStorage, isPreviewMode */

var PackImportRoads = (function () {
  const BUTTON_IDS = ['libraryImportPackBtn', 'studioImportPackBtn'];
  const IDLE_LABEL = '📥 Import Pack';
  const BUSY_LABEL = '⏳ Importing...';
  const OPEN_DIALOG = Object.freeze({
    title: 'Import Noggintrix Pack or CSV',
    filters: [{ name: 'Supported Files', extensions: ['nxquiz', 'csv'] }],
  });
  const STARTUP_ENDINGS = ['.nxquiz', '.csv'];
  const FILE_URL_PREFIX = 'file://';
  const LOCAL_HOST = 'localhost';
  const DRIVE_PATH = /^\/[A-Za-z]:(\/|$)/;
  const SETUP_SCREEN = 'setup';
  const PREVIEW_DROP_TEXT = 'Exit the preview before importing a pack.';

  let flow = null;
  // Before the first navigation the page counts as being on the setup screen.
  let currentScreen = SETUP_SCREEN;
  let startup = null;

  function setButtonLabels(text) {
    for (const id of BUTTON_IDS) {
      const button = document.getElementById(id);
      if (button) button.textContent = text;
    }
  }

  /**
   * The Import Pack buttons: one open dialog, then its import. A click while a flow runs (the
   * second click of a double click, or the other button) joins it instead of opening a second
   * dialog; the buttons read "Importing" until the import has stored the pack or opened the
   * duplicate dialog.
   */
  function triggerImportFlow() {
    if (flow) return flow;
    flow = runFlow().finally(() => {
      flow = null;
    });
    return flow;
  }

  async function runFlow() {
    setButtonLabels(BUSY_LABEL);
    try {
      const path = await window.nxHost.dialog.open(OPEN_DIALOG);
      if (path) await importAndSelectPack(path);
    } catch (err) {
      if (typeof showToast === 'function') showToast(`Import failed: ${failureText(err)}`);
    } finally {
      setButtonLabels(IDLE_LABEL);
    }
  }

  // ---- Drag and drop -------------------------------------------------------------------------

  function showDropOverlay() {
    const overlay = document.getElementById('dropzoneOverlay');
    if (overlay && currentScreen === SETUP_SCREEN) overlay.hidden = false;
  }

  function previewOn() {
    return typeof isPreviewMode !== 'undefined' && isPreviewMode === true;
  }

  /**
   * A drop imports its first path on every screen; the import's own faults are shown by it.
   * Not during the studio's preview: the import would make its pack active under the question
   * list the preview has borrowed.
   */
  function onDrop(event) {
    PackImport.hideDropOverlay();
    const paths = event && event.payload && Array.isArray(event.payload.paths) ? event.payload.paths : [];
    if (paths.length === 0 || typeof paths[0] !== 'string') return;
    if (previewOn()) {
      if (typeof showToast === 'function') showToast(PREVIEW_DROP_TEXT);
      return;
    }
    importAndSelectPack(paths[0]);
  }

  function listen(name, handler) {
    try {
      Promise.resolve(window.nxHost.event.listen(name, handler)).catch((err) => {
        console.error(`Could not listen for ${name}:`, err);
      });
    } catch (err) {
      console.error(`Could not listen for ${name}:`, err);
    }
  }

  function bindDragAndDrop() {
    listen('drag-enter', showDropOverlay);
    listen('drag-leave', () => PackImport.hideDropOverlay());
    listen('drag-drop', onDrop);
  }

  // ---- Start-up file -------------------------------------------------------------------------

  /**
   * The local path a start-up entry names: the entry itself, or the path of a file URL
   * (RFC 8089, through the page's URL parser). Null for a file URL that names no local file:
   * another host, a query or fragment, a bad escape, or an escape that would add "/" or NUL.
   */
  function localPathOf(entry) {
    if (!entry.startsWith(FILE_URL_PREFIX)) return entry;
    let url;
    try {
      url = new URL(entry);
    } catch (_) {
      return null;
    }
    if (url.protocol !== 'file:' || url.search !== '' || url.hash !== '') return null;
    if (url.host !== '' && url.host.toLowerCase() !== LOCAL_HOST) return null;
    const segments = [];
    for (const segment of url.pathname.split('/')) {
      let decoded;
      try {
        decoded = decodeURIComponent(segment);
      } catch (_) {
        return null;
      }
      if (decoded.includes('/') || decoded.includes('\0')) return null;
      segments.push(decoded);
    }
    const path = segments.join('/');
    // file:///C:/Quiz/night.nxquiz names the drive path C:/Quiz/night.nxquiz.
    return DRIVE_PATH.test(path) ? path.slice(1) : path;
  }

  function isStartupCandidate(entry) {
    return typeof entry === 'string' && STARTUP_ENDINGS.some((ending) => entry.endsWith(ending));
  }

  function storageStarted() {
    return typeof whenStorageReady === 'function' ? whenStorageReady() : quizStorage.init();
  }

  /** Reads the start-up list once and imports its first pack file; answers the list as read. */
  async function importStartupFile() {
    try {
      await storageStarted();
    } catch (_) {
      return []; // nothing can be stored; the start-up reports why
    }
    let entries;
    try {
      entries = await window.nxHost.invoke('get_opened_urls');
    } catch (err) {
      console.error('Could not read the start-up files:', err);
      return [];
    }
    if (!Array.isArray(entries)) return [];
    const entry = entries.find(isStartupCandidate);
    const path = entry === undefined ? null : localPathOf(entry);
    if (path !== null) importAndSelectPack(path);
    return entries;
  }

  /** The start-up file's import, begun once per page load. Answers the list the host gave. */
  function startupFiles() {
    if (!startup) startup = importStartupFile();
    return startup;
  }

  function start() {
    bindDragAndDrop();
    startupFiles();
  }

  if (typeof window !== 'undefined') {
    window.addEventListener('app-navigated', (event) => {
      currentScreen = event.detail;
    });
    // After the last page script, which offers whenStorageReady.
    document.addEventListener('DOMContentLoaded', start);
  }

  return Object.freeze({ triggerImportFlow, startupFiles, localPathOf });
})();

var triggerImportFlow = PackImportRoads.triggerImportFlow;
