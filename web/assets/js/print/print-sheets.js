// The setup screen's "Print Sheets": opens the answer-sheet window on the sheet page, whose URL
// carries all it needs (the pack's display name and the question count of every round). While
// that window is open, a press shows and focuses it and leaves its sheets as they were.
//
// Page-wide names: printDynamicAnswerSheets, PrintSheets (sheetUrl).

/* global nxHost, showToast, totalRounds, roundQuestions, currentQuizName */

var PrintSheets = (function () {
  const WINDOW_LABEL = 'print-preview';
  const SHEET_PAGE = 'assets/printable_answer_sheet.html';
  const WINDOW_OPTIONS = { title: 'Noggintrix Print Sheets', width: 1000, height: 800, resizable: true };
  const NO_ROUNDS_TEXT = 'No rounds found in the current quiz pack.';

  // Presses run one after another: a double click must see the window the first one asked for,
  // or the second would ask again and only meet the label taken.
  let queue = Promise.resolve();
  let errorListener = null;

  /** The sheet page's URL for a display name and one question count per round position. */
  function sheetUrl(name, counts) {
    return `${SHEET_PAGE}?quiz=${encodeURIComponent(String(name))}&rounds=${counts.join(',')}`;
  }

  function roundCounts() {
    const rounds = totalRounds();
    const counts = [];
    for (let r = 0; r < rounds; r++) counts.push(roundQuestions(r).length);
    return counts;
  }

  function listenForCreationErrors() {
    if (errorListener) return;
    errorListener = Promise.resolve()
      .then(() => nxHost.event.listen('window-error', (event) => {
        const payload = event && event.payload;
        if (payload && payload.label === WINDOW_LABEL) console.error('The answer-sheet window could not be opened:', payload.error);
      }))
      .catch((err) => {
        errorListener = null;
        console.error('Window errors cannot be followed:', err);
      });
  }

  function createWindow(url) {
    listenForCreationErrors();
    return Promise.resolve()
      .then(() => nxHost.window.create(WINDOW_LABEL, { url, ...WINDOW_OPTIONS }))
      .catch((err) => console.error('The answer-sheet window could not be opened:', err));
  }

  function ignore() {}

  async function openOrFocus(url) {
    let windows;
    try {
      windows = await nxHost.window.getAll();
    } catch (err) {
      console.error('The window list could not be read:', err);
      await createWindow(url);
      return;
    }
    const open = Array.isArray(windows) && windows.some((w) => w && w.label === WINDOW_LABEL);
    if (!open) {
      await createWindow(url);
      return;
    }
    Promise.resolve().then(() => nxHost.window.show(WINDOW_LABEL)).catch(ignore);
    Promise.resolve().then(() => nxHost.window.setFocus(WINDOW_LABEL)).catch(ignore);
  }

  function printDynamicAnswerSheets() {
    const counts = roundCounts();
    if (counts.length === 0) {
      showToast(NO_ROUNDS_TEXT);
      return;
    }
    const url = sheetUrl(currentQuizName, counts);
    queue = queue.then(() => openOrFocus(url)).catch((err) => console.error('The answer sheets could not be opened:', err));
  }

  return { sheetUrl, printDynamicAnswerSheets };
})();

function printDynamicAnswerSheets() {
  PrintSheets.printDynamicAnswerSheets();
}
