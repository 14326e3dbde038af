// The studio editor's Questions tab: one card per question row (round, category, type, question,
// answer, the multiple-choice block and the media block's controls), adding and deleting rows,
// and the field changes that write each control back into `creatorRows` at every keystroke.
//
// The list listens once, for all rows: a control says which row and field it is through
// `data-index` and `data-field`. The media block's buttons and file chooser and the row's
// preview button are handled by the media and preview module, which listens on the same list.

/* global creatorRows, StudioEditor, saveCreatorDraft, updateCreatorCardPreview, blankRow */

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

  function element(tag, className, content) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (content !== undefined) node.textContent = content;
    return node;
  }

  /** A control of row `index` that writes the row's `field`. */
  function fieldControl(tag, index, field, attributes = {}) {
    const control = element(tag, `creator-field${attributes.className ? ` ${attributes.className}` : ''}`);
    control.dataset.index = String(index);
    control.dataset.field = field;
    for (const [name, v] of Object.entries(attributes)) {
      if (name !== 'className') control.setAttribute(name, v);
    }
    return control;
  }

  function textField(index, field, v, placeholder, className) {
    const input = fieldControl('input', index, field, { type: 'text', placeholder, className });
    input.value = text(v);
    return input;
  }

  function choice(index, field, entries, selected, className) {
    const select = fieldControl('select', index, field, { className });
    for (const [v, label] of entries) {
      const option = element('option', '', label);
      option.value = v;
      select.appendChild(option);
    }
    select.value = text(selected);
    return select;
  }

  function labelled(className, caption, control) {
    const label = element('label', `creator-row-field ${className}`);
    label.appendChild(element('span', 'creator-row-label', caption));
    label.appendChild(control);
    return label;
  }

  function mcBlock(row, index) {
    const block = element('div', 'creator-mc-options creator-row-wide');
    const grid = element('div', 'creator-mc-grid');
    const options = row.options && typeof row.options === 'object' ? row.options : {};
    for (const letter of LETTERS) {
      const line = element('label', 'creator-mc-option');
      line.appendChild(element('span', `creator-mc-letter creator-mc-letter-${letter.toLowerCase()}`, letter));
      line.appendChild(textField(index, `option${letter}`, options[letter], `Option ${letter} text…`));
      grid.appendChild(line);
    }
    block.appendChild(grid);
    const correct = element('label', 'creator-mc-correct');
    correct.appendChild(element('span', 'creator-row-label', '✅ Correct Answer:'));
    correct.appendChild(choice(index, 'answer', LETTERS.map((l) => [l, l]), row.answer, 'creator-mc-answer'));
    block.appendChild(correct);
    return block;
  }

  /** The media block's controls; their behaviour belongs to the media module. */
  function mediaBlock(row, index) {
    const block = element('div', 'creator-media-container creator-row-wide');
    const caption = element('div', 'creator-row-label', 'Media File ');
    caption.appendChild(element('span', 'creator-media-hint', '(select file or type path)'));
    block.appendChild(caption);
    const line = element('div', 'creator-media-line');
    line.appendChild(textField(index, 'media', row.media, 'e.g. media/my-pack/file.ext', 'creator-media-path'));
    const browse = element('button', 'button secondary creator-browse-btn', 'Browse...');
    browse.type = 'button';
    browse.dataset.index = String(index);
    const file = element('input', 'creator-file-input');
    file.type = 'file';
    file.hidden = true;
    file.dataset.index = String(index);
    const test = element('button', 'button secondary creator-test-btn', 'Test Media');
    test.type = 'button';
    test.dataset.index = String(index);
    line.append(browse, file, test);
    block.appendChild(line);
    return block;
  }

  /** Which of the row's blocks show for its type, and what its file chooser accepts. */
  function applyType(card, type) {
    const mc = type === 'mc';
    const answer = card.querySelector('.creator-regular-answer');
    const options = card.querySelector('.creator-mc-options');
    const media = card.querySelector('.creator-media-container');
    const file = card.querySelector('.creator-file-input');
    if (answer) answer.hidden = mc;
    if (options) options.hidden = !mc;
    if (media) media.hidden = !MEDIA_TYPES.has(type);
    if (file) file.setAttribute('accept', type === 'image' ? ACCEPT.image : ACCEPT.audio);
  }

  function rowCard(row, index) {
    const card = element('div', 'creator-row-card');
    card.dataset.index = String(index);
    const header = element('div', 'creator-row-header');
    header.appendChild(element('h3', 'creator-row-title', `Question ${index + 1}`));
    const actions = element('div', 'creator-row-actions');
    const preview = element('button', 'button secondary creator-preview-btn', '👁️ Preview');
    preview.type = 'button';
    preview.title = 'Preview this question';
    preview.dataset.index = String(index);
    const del = element('button', 'button secondary creator-delete-btn', '🗑 Delete');
    del.type = 'button';
    del.title = 'Delete this question';
    del.dataset.index = String(index);
    actions.append(preview, del);
    header.appendChild(actions);
    card.appendChild(header);

    const grid = element('div', 'creator-row-grid');
    const round = fieldControl('input', index, 'round', { type: 'number', min: '1', max: '20', step: '1' });
    round.value = text(row.round);
    grid.appendChild(labelled('creator-row-round', 'Round', round));
    grid.appendChild(labelled('creator-row-category', 'Category', textField(index, 'category', row.category, 'Category name…')));
    grid.appendChild(labelled('creator-row-type', 'Type', choice(index, 'type', TYPES, row.type, 'creator-type-select')));
    grid.appendChild(labelled('creator-row-wide', 'Question', textField(index, 'question', row.question, 'Enter the question text…')));
    grid.appendChild(labelled('creator-row-wide creator-regular-answer', 'Answer',
      textField(index, 'answer', row.answer, 'Enter the correct answer…')));
    grid.appendChild(mcBlock(row, index));
    grid.appendChild(mediaBlock(row, index));
    card.appendChild(grid);
    applyType(card, text(row.type));
    return card;
  }

  function renderCreatorRows() {
    updateCreatorCardPreview();
    const list = byId('creatorQuestionList');
    if (!list) return;
    if (creatorRows.length === 0) {
      list.replaceChildren(element('div', 'creator-empty', EMPTY_TEXT));
      return;
    }
    const cards = document.createDocumentFragment();
    creatorRows.forEach((row, index) => cards.appendChild(rowCard(row, index)));
    list.replaceChildren(cards);
  }

  /** Writes one control's value into its row; answers the row, or null for a stale control. */
  function writeField(control) {
    const index = Number(control.dataset.index);
    const field = control.dataset.field;
    const row = Number.isInteger(index) ? creatorRows[index] : undefined;
    if (!row || !field) return null;
    if (Object.prototype.hasOwnProperty.call(OPTION_FIELDS, field)) {
      if (!row.options || typeof row.options !== 'object') row.options = StudioEditor.emptyOptions();
      row.options[OPTION_FIELDS[field]] = control.value;
    } else if (field === 'round') {
      // The number as typed; an emptied field is 0. The save's checks judge it.
      row.round = control.value === '' ? 0 : Number(control.value);
    } else {
      row[field] = control.value;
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
    const regular = card.querySelector('.creator-regular-answer .creator-field');
    const letter = card.querySelector('.creator-mc-answer');
    if (regular) regular.value = text(row.answer);
    if (letter) letter.value = LETTERS.includes(row.answer) ? row.answer : '';
    applyType(card, type);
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
    saveCreatorDraft();
  }

  function addCreatorRow() {
    const last = creatorRows[creatorRows.length - 1];
    creatorRows.push(blankRow(last ? last.round : 1));
    renderCreatorRows();
    saveCreatorDraft();
    const list = byId('creatorQuestionList');
    const card = list && list.lastElementChild;
    if (card && typeof card.scrollIntoView === 'function') card.scrollIntoView({ behavior: 'smooth', block: 'center' });
  }

  function deleteCreatorRow(index) {
    const row = creatorRows[index];
    if (!row) return;
    StudioEditor.releaseObjectUrl(row._tempObjectUrl);
    creatorRows.splice(index, 1);
    renderCreatorRows();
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

  function bind() {
    const list = byId('creatorQuestionList');
    if (list) {
      list.addEventListener('input', onFieldEvent);
      list.addEventListener('change', onFieldEvent);
      list.addEventListener('click', onListClick);
    }
    const add = byId('creatorAddQuestion');
    if (add) add.addEventListener('click', addCreatorRow);
  }

  return Object.freeze({ renderCreatorRows, addCreatorRow, deleteCreatorRow, bind });
})();

var renderCreatorRows = StudioQuestions.renderCreatorRows;
var addCreatorRow = StudioQuestions.addCreatorRow;
var deleteCreatorRow = StudioQuestions.deleteCreatorRow;
