// The studio editor's Questions tab: one card per question row (round, category, type, question,
// answer, the multiple-choice block and the media block's controls), adding and deleting rows,
// and the field changes that write each control back into `creatorRows` at every keystroke.
//
// The list listens once, for all rows: a control says which row and field it is through
// `data-index` and `data-field`. The media block's buttons and file chooser and the row's
// preview button are handled by the media and preview module, which listens on the same list.
//
// A text holding line breaks is shown in a text area in place of its one-line field
// (studio-field-text.js), and a control the user did not edit never writes its row, so a stored
// text comes back exactly as it was.
//
// A long pack's cards are not all built before the editor paints: the first screenful is built
// at once, the rest in short slices afterwards, paused while the editor is not shown. The list
// always holds the cards of rows 0 .. n-1 in order; whatever looks a card up by its row, or moves
// the keyboard focus through the list, first finishes the build (`ensureAllRowsBuilt`).

/* global creatorRows, posterElement, AppRouter, StudioEditor, StudioFieldText, saveCreatorDraft, saveCreatorDraftSoon,
   flushCreatorDraft, updateCreatorCardPreview, blankRow */

var StudioQuestions = (function () {
  const TYPES = Object.freeze([['text', 'Text'], ['image', 'Image'], ['music', 'Audio/Music'], ['mc', 'Multiple Choice']]);
  const LETTERS = Object.freeze(['A', 'B', 'C', 'D']);
  const OPTION_FIELDS = Object.freeze({ optionA: 'A', optionB: 'B', optionC: 'C', optionD: 'D' });
  const MEDIA_TYPES = new Set(['image', 'music']);
  const ACCEPT = Object.freeze({
    image: '.jpg,.jpeg,.png,.webp,.gif,image/jpeg,image/png,image/webp,image/gif',
    audio: '.mp3,.wav,audio/mpeg,audio/wav',
  });
  const EMPTY_TEXT = 'No questions yet. Click ➕ Add Question to get started.';

  function byId(id) {
    return document.getElementById(id);
  }

  function text(value) {
    if (value === undefined || value === null || typeof value === 'object') return '';
    return String(value);
  }

  // The shared element builder of the pack cards.
  const element = posterElement;

  // A row card is cloned from a prototype built once and then filled: with hundreds of rows,
  // cloning costs a fraction of building every element (each input brings its own inner parts).
  // The multiple-choice and media blocks are added only to rows of their types, when first needed.
  const prototypes = new Map();

  function fromPrototype(name, build) {
    if (!prototypes.has(name)) prototypes.set(name, build());
    return prototypes.get(name).cloneNode(true);
  }

  /** A control that writes its row's `field`; the row's position is set when the card is filled. */
  function fieldControl(tag, field, attributes = {}) {
    const control = element(tag, `creator-field${attributes.className ? ` ${attributes.className}` : ''}`);
    control.dataset.index = '';
    control.dataset.field = field;
    for (const [name, v] of Object.entries(attributes)) {
      if (name !== 'className' && v !== undefined) control.setAttribute(name, v);
    }
    return control;
  }

  function textField(field, placeholder, className) {
    return fieldControl('input', field, { type: 'text', placeholder, className });
  }

  function choice(field, entries, className) {
    const select = fieldControl('select', field, { className });
    for (const [v, label] of entries) {
      const option = element('option', '', label);
      option.value = v;
      select.appendChild(option);
    }
    return select;
  }

  function labelled(className, caption, control) {
    const label = element('label', `creator-row-field ${className}`);
    label.appendChild(element('span', 'creator-row-label', caption));
    label.appendChild(control);
    return label;
  }

  function rowButton(className, caption, title) {
    const button = element('button', `button secondary ${className}`, caption);
    button.type = 'button';
    if (title) button.title = title;
    button.dataset.index = '';
    return button;
  }

  function baseShape() {
    const card = element('div', 'creator-row-card');
    const header = element('div', 'creator-row-header');
    header.appendChild(element('h3', 'creator-row-title'));
    const actions = element('div', 'creator-row-actions');
    actions.append(rowButton('creator-preview-btn', '👁️ Preview', 'Preview this question'),
      rowButton('creator-delete-btn', '🗑 Delete', 'Delete this question'));
    header.appendChild(actions);
    card.appendChild(header);
    const grid = element('div', 'creator-row-grid');
    grid.appendChild(labelled('creator-row-round', 'Round', fieldControl('input', 'round', { type: 'number', min: '1', max: '20', step: '1' })));
    grid.appendChild(labelled('creator-row-category', 'Category', textField('category', 'Category name…')));
    grid.appendChild(labelled('creator-row-type', 'Type', choice('type', TYPES, 'creator-type-select')));
    grid.appendChild(labelled('creator-row-wide', 'Question', textField('question', 'Enter the question text…')));
    grid.appendChild(labelled('creator-row-wide creator-regular-answer', 'Answer', textField('answer', 'Enter the correct answer…')));
    card.appendChild(grid);
    return card;
  }

  function mcShape() {
    const block = element('div', 'creator-mc-options creator-row-wide');
    const grid = element('div', 'creator-mc-grid');
    for (const letter of LETTERS) {
      const line = element('label', 'creator-mc-option');
      line.appendChild(element('span', `creator-mc-letter creator-mc-letter-${letter.toLowerCase()}`, letter));
      line.appendChild(textField(`option${letter}`, `Option ${letter} text…`));
      grid.appendChild(line);
    }
    block.appendChild(grid);
    const correct = element('label', 'creator-mc-correct');
    correct.appendChild(element('span', 'creator-row-label', '✅ Correct Answer:'));
    correct.appendChild(choice('answer', LETTERS.map((l) => [l, l]), 'creator-mc-answer'));
    block.appendChild(correct);
    return block;
  }

  /** The media block's controls; their behaviour belongs to the media module. */
  function mediaShape() {
    const block = element('div', 'creator-media-container creator-row-wide');
    const caption = element('div', 'creator-row-label', 'Media File ');
    caption.appendChild(element('span', 'creator-media-hint', '(select file or type path)'));
    block.appendChild(caption);
    const line = element('div', 'creator-media-line');
    line.appendChild(textField('media', 'e.g. media/my-pack/file.ext', 'creator-media-path'));
    const file = element('input', 'creator-file-input');
    file.type = 'file';
    file.hidden = true;
    file.dataset.index = '';
    line.append(rowButton('creator-browse-btn', 'Browse...'), file, rowButton('creator-test-btn', 'Test Media'));
    block.appendChild(line);
    return block;
  }

  function setIndex(root, index) {
    for (const node of root.querySelectorAll('[data-index]')) node.dataset.index = index;
  }

  function letterOf(answer) {
    return LETTERS.includes(answer) ? answer : '';
  }

  /** The row's multiple-choice or media block, added (filled from the row) when the card has none yet. */
  function ensureBlock(card, row, kind) {
    const selector = kind === 'mc' ? '.creator-mc-options' : '.creator-media-container';
    const present = card.querySelector(selector);
    if (present) return present;
    const block = fromPrototype(kind, kind === 'mc' ? mcShape : mediaShape);
    setIndex(block, card.dataset.index);
    if (kind === 'mc') {
      const options = row.options && typeof row.options === 'object' ? row.options : {};
      const inputs = block.querySelectorAll('.creator-mc-grid .creator-field');
      LETTERS.forEach((letter, i) => StudioFieldText.show(inputs[i], text(options[letter])));
      block.querySelector('.creator-mc-answer').value = letterOf(row.answer);
    } else {
      block.querySelector('.creator-media-path').value = text(row.media);
    }
    const grid = card.querySelector('.creator-row-grid');
    const media = kind === 'mc' ? grid.querySelector('.creator-media-container') : null;
    grid.insertBefore(block, media);
    return block;
  }

  /** Which of the row's blocks show for its type, and what its file chooser accepts. */
  function applyType(card, row) {
    const type = text(row.type);
    const mc = type === 'mc';
    const media = MEDIA_TYPES.has(type);
    if (mc) ensureBlock(card, row, 'mc');
    if (media) ensureBlock(card, row, 'media');
    card.querySelector('.creator-regular-answer').hidden = mc;
    const options = card.querySelector('.creator-mc-options');
    if (options) options.hidden = !mc;
    const block = card.querySelector('.creator-media-container');
    if (block) block.hidden = !media;
    const file = card.querySelector('.creator-file-input');
    if (file) file.setAttribute('accept', type === 'image' ? ACCEPT.image : ACCEPT.audio);
  }

  /** Gives the card and its controls the row position `index`. */
  function number(card, index) {
    const position = String(index);
    card.dataset.index = position;
    setIndex(card, position);
    card.querySelector('.creator-row-title').textContent = `Question ${index + 1}`;
  }

  function rowCard(row, index) {
    const card = fromPrototype('base', baseShape);
    number(card, index);
    const [round, category, type, question, answer] = card.querySelectorAll('.creator-field');
    round.value = text(row.round);
    StudioFieldText.show(category, text(row.category));
    type.value = text(row.type);
    StudioFieldText.show(question, text(row.question));
    StudioFieldText.show(answer, text(row.answer));
    applyType(card, row);
    return card;
  }

  // ---- Building the cards --------------------------------------------------------------------

  // More than a screenful at the smallest card height; a slice is short enough that a key or a
  // click waits at most that long while the rest is built. The first slice waits for the frame
  // that shows the editor; the next ones follow at once (a loaded machine may draw only a few
  // frames a second, too few to carry one slice each).
  const FIRST_ROWS = 16;
  const SLICE_MS = 8;
  // The rows 0 .. built-1 have their cards in the list; the frame request or timer of the next
  // slice, or 0.
  let built = 0;
  let sliceFrame = 0;
  let sliceTimer = 0;

  function stopBuilding() {
    if (sliceFrame !== 0) cancelAnimationFrame(sliceFrame);
    clearTimeout(sliceTimer);
    sliceFrame = 0;
    sliceTimer = 0;
  }

  /**
   * Appends the cards of the next rows until `enough(count)` holds or every row has one; the
   * first card replaces whatever the list showed (the empty line, an older drawing).
   */
  function appendCards(list, enough) {
    const cards = document.createDocumentFragment();
    let count = 0;
    for (; built < creatorRows.length && !enough(count); built++, count++) cards.appendChild(rowCard(creatorRows[built], built));
    if (count === built) list.replaceChildren(cards);
    else list.appendChild(cards);
  }

  function editorShown() {
    return typeof AppRouter === 'undefined' || AppRouter.activeScreen === 'creator';
  }

  function buildSlice() {
    sliceTimer = 0;
    const list = byId('creatorQuestionList');
    if (!list || !editorShown()) return;
    const start = performance.now();
    appendCards(list, (count) => count > 0 && performance.now() - start >= SLICE_MS);
    if (built < creatorRows.length) sliceTimer = setTimeout(buildSlice, 0);
  }

  function scheduleSlice() {
    if (sliceFrame !== 0 || sliceTimer !== 0 || built >= creatorRows.length || !editorShown()) return;
    sliceFrame = requestAnimationFrame(() => {
      sliceFrame = 0;
      sliceTimer = setTimeout(buildSlice, 0);
    });
  }

  /** Builds every row's card that is not built yet, at once. */
  function ensureAllRowsBuilt() {
    stopBuilding();
    const list = byId('creatorQuestionList');
    if (list && built < creatorRows.length) appendCards(list, () => false);
  }

  /** The card of row `index`, the build finished first; null when there is none. */
  function cardAt(index) {
    ensureAllRowsBuilt();
    const list = byId('creatorQuestionList');
    return list ? list.querySelector(`.creator-row-card[data-index="${index}"]`) : null;
  }

  // ---- Scrolling to a row ----------------------------------------------------------------------

  // Cards out of view are laid out at an estimated height (studio.css) and take their own as a
  // smooth scroll passes them, so a long scroll can come to rest away from its card: once it has,
  // the card is put back in the middle of the view. A scroll that never starts is given up on
  // after a while, and so is the whole watch, so a user's own scrolling is not fought for long.
  const SCROLL = Object.freeze({ restFrames: 3, startFrames: 10, maxFrames: 120, maxFixes: 5 });
  const SCROLL_AREA = 'mainContent';

  function inView(card, area) {
    const box = card.getBoundingClientRect();
    const view = area.getBoundingClientRect();
    return box.top >= view.top && (box.bottom <= view.bottom || box.height > view.height);
  }

  function centre(card, area) {
    const box = card.getBoundingClientRect();
    const view = area.getBoundingClientRect();
    area.scrollTop += box.top + box.height / 2 - (view.top + view.height / 2);
  }

  /** Scrolls smoothly to the card, centred, and makes sure it is in view once the scroll rests. */
  function scrollToCard(card) {
    if (typeof card.scrollIntoView !== 'function') return;
    card.scrollIntoView({ behavior: 'smooth', block: 'center' });
    const area = byId(SCROLL_AREA);
    if (!area || typeof requestAnimationFrame !== 'function') return;
    let last = area.scrollTop;
    let moved = false;
    let still = 0;
    let frames = 0;
    let fixes = 0;
    const watch = () => {
      if (!card.isConnected || !editorShown() || ++frames > SCROLL.maxFrames) return;
      if (area.scrollTop !== last) {
        last = area.scrollTop;
        moved = true;
        still = 0;
      } else {
        still += 1;
      }
      if (still < (moved ? SCROLL.restFrames : SCROLL.startFrames)) {
        requestAnimationFrame(watch);
        return;
      }
      if (inView(card, area) || fixes >= SCROLL.maxFixes) return;
      fixes += 1;
      centre(card, area);
      last = area.scrollTop;
      moved = true;
      still = 0;
      requestAnimationFrame(watch);
    };
    requestAnimationFrame(watch);
  }

  /** Finishes the build and scrolls to row `index`'s card; answers the card, or null. */
  function scrollToRow(index) {
    const card = cardAt(index);
    if (card) scrollToCard(card);
    return card;
  }

  function renderCreatorRows() {
    stopBuilding();
    built = 0;
    updateCreatorCardPreview();
    const list = byId('creatorQuestionList');
    if (!list) return;
    if (creatorRows.length === 0) {
      list.replaceChildren(element('div', 'creator-empty', EMPTY_TEXT));
      return;
    }
    appendCards(list, (count) => count >= FIRST_ROWS);
    scheduleSlice();
  }

  // ---- Field changes --------------------------------------------------------------------------

  /** The row's value that a control of `field` shows. */
  function heldValue(row, field) {
    if (!Object.prototype.hasOwnProperty.call(OPTION_FIELDS, field)) return row[field];
    return row.options && typeof row.options === 'object' ? row.options[OPTION_FIELDS[field]] : undefined;
  }

  /** Writes one control's value into its row; answers the row, or null for a stale control. */
  function writeField(control) {
    const index = Number(control.dataset.index);
    const field = control.dataset.field;
    const row = Number.isInteger(index) ? creatorRows[index] : undefined;
    if (!row || !field) return null;
    if (field === 'round') {
      // The number as typed; an emptied field is 0. The save's checks judge it.
      row.round = control.value === '' ? 0 : Number(control.value);
      return row;
    }
    const value = StudioFieldText.edited(control, text(heldValue(row, field)));
    if (Object.prototype.hasOwnProperty.call(OPTION_FIELDS, field)) {
      if (!row.options || typeof row.options !== 'object') row.options = StudioEditor.emptyOptions();
      row.options[OPTION_FIELDS[field]] = value;
    } else {
      row[field] = value;
    }
    return row;
  }

  /**
   * After a type change the row's controls show what the row holds: a multiple-choice row whose
   * answer is no letter takes "A"; the Answer field and the letter choice both show the answer
   * the save will store. Every other field stays as it is.
   */
  function onTypeChanged(card, row) {
    const type = text(row.type);
    if (type === 'mc' && !LETTERS.includes(row.answer)) row.answer = 'A';
    applyType(card, row);
    StudioFieldText.show(card.querySelector('.creator-regular-answer .creator-field'), text(row.answer));
    const letter = card.querySelector('.creator-mc-answer');
    if (letter) letter.value = letterOf(row.answer);
  }

  function onFieldEvent(event) {
    const control = event.target instanceof Element ? event.target.closest('.creator-field') : null;
    if (!control) return;
    const row = writeField(control);
    if (!row) return;
    const field = control.dataset.field;
    if (field === 'type') onTypeChanged(control.closest('.creator-row-card'), row);
    // The round count of the card preview follows the rounds.
    if (field === 'round') updateCreatorCardPreview();
    // Typing writes the draft a moment later; a committed change (a choice, a left field) at once.
    if (event.type === 'input') saveCreatorDraftSoon();
    else saveCreatorDraft();
  }

  /**
   * A choice or number field that shows nothing could not show the row's value (a type or letter
   * of no choice, a round that is no number); an emptied number field was written when emptied.
   */
  function showsNothing(control) {
    if (control instanceof HTMLSelectElement) return control.selectedIndex < 0;
    return control.type === 'number' && control.value === '';
  }

  /**
   * Writes the row's controls into the row again (the preview's starting point), the answer from
   * the control its type shows. A control showing nothing, or still showing what the row holds,
   * leaves its field alone: a one-line field cannot show a stored line break.
   */
  function syncCreatorRow(index) {
    const row = creatorRows[index];
    const card = row ? cardAt(index) : null;
    if (!card) return row || null;
    const write = (control) => {
      if (!control || showsNothing(control)) return;
      if (StudioFieldText.showsStored(control, text(heldValue(row, control.dataset.field)))) return;
      writeField(control);
    };
    for (const control of card.querySelectorAll('.creator-field')) {
      if (control.dataset.field !== 'answer') write(control);
    }
    write(row.type === 'mc' ? card.querySelector('.creator-mc-answer') : card.querySelector('.creator-regular-answer .creator-field'));
    return row;
  }

  /** Adds a blank row at the end; its card comes after every other row's, all built. */
  function addCreatorRow() {
    const last = creatorRows[creatorRows.length - 1];
    creatorRows.push(blankRow(last ? last.round : 1));
    updateCreatorCardPreview();
    ensureAllRowsBuilt();
    saveCreatorDraft();
    scrollToRow(creatorRows.length - 1);
  }

  /** Removes the row and its card; the cards after it take their new positions. */
  function deleteCreatorRow(index) {
    const row = creatorRows[index];
    if (!row) return;
    StudioEditor.releaseObjectUrl(row._tempObjectUrl);
    creatorRows.splice(index, 1);
    const list = byId('creatorQuestionList');
    if (!list || creatorRows.length === 0) {
      renderCreatorRows();
    } else if (index < built) {
      // A row without its card yet needs nothing here: the build takes the rows as they are now.
      list.children[index].remove();
      built -= 1;
      for (let i = index; i < built; i++) number(list.children[i], i);
      updateCreatorCardPreview();
    }
    saveCreatorDraft();
  }

  function onListClick(event) {
    const button = event.target instanceof Element ? event.target.closest('button') : null;
    if (!button) return;
    const index = Number(button.dataset.index);
    if (!Number.isInteger(index)) return;
    if (button.classList.contains('creator-delete-btn')) deleteCreatorRow(index);
    else if (button.classList.contains('creator-preview-btn')) StudioEditor.runAction('startPreviewMode', index);
  }

  /**
   * The engine may run the build's timers late (a covered window, a loaded machine): a list
   * scrolled near its last card built gets the rest at once rather than showing an early end.
   */
  function onAreaScroll(event) {
    if (built >= creatorRows.length || !editorShown()) return;
    const list = byId('creatorQuestionList');
    const area = event.currentTarget;
    if (!list || !list.lastElementChild) return;
    const view = area.getBoundingClientRect();
    if (list.lastElementChild.getBoundingClientRect().bottom < view.bottom + view.height) ensureAllRowsBuilt();
  }

  /** Tab must find every row's controls in order, in either direction. */
  function onPanelKey(event) {
    if (event.key === 'Tab' && built < creatorRows.length) ensureAllRowsBuilt();
  }

  function onNavigated(event) {
    if (event.detail === 'creator') scheduleSlice();
    else stopBuilding();
  }

  function bind() {
    const list = byId('creatorQuestionList');
    if (list) {
      list.addEventListener('input', onFieldEvent);
      list.addEventListener('change', onFieldEvent);
      list.addEventListener('click', onListClick);
      // Whatever was typed in a field is written to the draft once the field is left.
      list.addEventListener('focusout', () => flushCreatorDraft());
    }
    const panel = byId('creatorTabQuestions');
    if (panel) panel.addEventListener('keydown', onPanelKey);
    const area = byId(SCROLL_AREA);
    if (area) area.addEventListener('scroll', onAreaScroll, { passive: true });
    const add = byId('creatorAddQuestion');
    if (add) add.addEventListener('click', addCreatorRow);
    window.addEventListener('app-navigated', onNavigated);
  }

  return Object.freeze({ renderCreatorRows, ensureAllRowsBuilt, cardAt, scrollToRow, addCreatorRow, deleteCreatorRow, syncCreatorRow, bind });
})();

var renderCreatorRows = StudioQuestions.renderCreatorRows;
var addCreatorRow = StudioQuestions.addCreatorRow;
var deleteCreatorRow = StudioQuestions.deleteCreatorRow;
