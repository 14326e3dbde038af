// "📥 Load CSV to Edit" in the studio editor: replaces the editor's question rows (and the pack
// name) with the questions of a CSV file chosen through the page's own file chooser. The file
// format and its messages are csv-questions.js's; this file decides what reaches the editor.

/* global creatorRows, CsvQuestions, questionsFromCSV, formatQuizName, showNoggintrixConfirm, StudioEditor,
   renderCreatorRows, saveCreatorDraft, setCreatorStatus, normalizeMediaPath, failureText */

var StudioCsv = (function () {
  const REPLACE_QUESTION = Object.freeze({
    title: 'Replace all questions?',
    message: 'Loading this CSV will replace all current quiz questions. This cannot be undone unless you cancel and save or export your current quiz first.',
    confirmText: 'Replace questions',
    cancelText: 'Keep current questions',
  });
  const MESSAGES = Object.freeze({
    cancelled: 'CSV import cancelled — your questions were not changed.',
    unreadable: '❌ Could not read the file.',
    faulty: 'The CSV file could not be read.',
  });
  const DEFAULT_CATEGORY = 'General Knowledge';
  // The reader refuses more than MAX_CHARS characters; a UTF-8 file holds at most one character
  // per byte and at least one per three (outside the BMP two per four), so a larger file is
  // refused by its size before any of it is read into memory.
  const MAX_BYTES = () => CsvQuestions.MAX_CHARS * 3 + 3;

  // Only the newest chosen file may replace the rows.
  let loadGeneration = 0;

  function blank(value) {
    if (value === undefined || value === null || typeof value === 'object') return true;
    return String(value).trim() === '';
  }

  function rowsHoldContent() {
    return creatorRows.some((row) => row && !(blank(row.question) && blank(row.answer) && blank(row.media)));
  }

  /** UTF-8, or UTF-16 when the bytes begin with its byte-order mark; the mark itself is dropped. */
  function decodeText(buffer) {
    const bytes = new Uint8Array(buffer);
    let encoding = 'utf-8';
    if (bytes[0] === 0xff && bytes[1] === 0xfe) encoding = 'utf-16le';
    else if (bytes[0] === 0xfe && bytes[1] === 0xff) encoding = 'utf-16be';
    return new TextDecoder(encoding).decode(bytes);
  }

  /** Exactly the editor's fields; further columns of the file do not reach the editor. */
  function rowFromCsvQuestion(q) {
    const options = q.type === 'mc' && q.options ? { ...q.options } : StudioEditor.emptyOptions();
    return {
      round: q.round,
      type: q.type,
      category: typeof q.category === 'string' && q.category !== '' ? q.category : DEFAULT_CATEGORY,
      question: q.question,
      answer: q.answer,
      media: normalizeMediaPath(q.media),
      options: { A: options.A, B: options.B, C: options.C, D: options.D },
    };
  }

  /** The questions of the file, or null after showing why there are none. */
  async function readQuestions(file) {
    if (file.size > MAX_BYTES()) {
      setCreatorStatus(`❌ The CSV file is too large: at most ${Math.round(CsvQuestions.MAX_CHARS / 1048576)} MiB can be read.`);
      return null;
    }
    let textOfFile;
    try {
      textOfFile = decodeText(await file.arrayBuffer());
    } catch (err) {
      console.error('Could not read the CSV file:', err);
      setCreatorStatus(MESSAGES.unreadable);
      return null;
    }
    try {
      return questionsFromCSV(textOfFile);
    } catch (err) {
      setCreatorStatus(`❌ ${failureText(err, MESSAGES.faulty)}`);
      return null;
    }
  }

  async function importCSVToEditor(event) {
    const input = event && event.target;
    const file = input && input.files && input.files[0];
    if (!file) return false;
    // Emptied at once, so choosing the same file again loads it again.
    input.value = '';
    const generation = ++loadGeneration;
    const opened = StudioEditor.openGeneration();
    if (rowsHoldContent() && !(await showNoggintrixConfirm(REPLACE_QUESTION))) {
      if (generation === loadGeneration) setCreatorStatus(MESSAGES.cancelled);
      return false;
    }
    const questions = await readQuestions(file);
    // A later file, or another pack opened meanwhile, wins over this one.
    if (!questions || generation !== loadGeneration || opened !== StudioEditor.openGeneration()) return false;
    StudioEditor.clearCreatorTempUrls();
    creatorRows = questions.map(rowFromCsvQuestion);
    const name = document.getElementById('creatorQuizName');
    if (name) name.value = formatQuizName(file.name);
    renderCreatorRows();
    saveCreatorDraft();
    setCreatorStatus(`✅ Loaded ${creatorRows.length} questions from "${file.name}"`);
    return true;
  }

  function bind() {
    const input = document.getElementById('creatorImportCSV');
    if (input) input.addEventListener('change', importCSVToEditor);
    // The label stands for a button: the keyboard opens the chooser too.
    const label = input && input.closest('label');
    if (label) {
      label.addEventListener('keydown', (event) => {
        if (event.key !== 'Enter' && event.key !== ' ') return;
        event.preventDefault();
        input.click();
      });
    }
  }

  return Object.freeze({ rowFromCsvQuestion, rowsHoldContent, importCSVToEditor, bind });
})();

var importCSVToEditor = StudioCsv.importCSVToEditor;
