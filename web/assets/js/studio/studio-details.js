// The studio editor's Details tab: the ten details controls and what each open mode puts into
// them, the live card preview (the pack's library card as it will look), the header's title and
// counters, and the cover picture picker.
//
// The text fields give back the text they were filled with while the user has not edited them
// (`textOf`): a one-line field cannot show a stored line break, and the description's text
// area reads "\r\n" as "\n".
//
// The preview is built from the shared card pieces of home.js; every value goes in as text or
// through attributes. A stored cover is shown only through the shared cover rule, so a pack file
// cannot make the preview fetch an outside address.

/* global creatorRows, creatorEditingId, creatorSourceQuizId, creatorCoverFile, creatorCoverUrl, creatorCoverPath,
   StudioEditor, StudioFieldText, saveCreatorDraft, showToast, StudioMediaRules, getCoverArtUrl, resolveTheme, DEFAULT_THEME_ID,
   buildPosterCover, buildPosterBody, buildPosterMetaBar, posterElement, posterIconButton */

var StudioDetails = (function () {
  const FIELD_IDS = ['creatorQuizName', 'creatorAuthor', 'creatorPackId', 'creatorPackVersion', 'creatorCategory',
    'creatorDifficulty', 'creatorAudience', 'creatorThemeSelect', 'creatorDescription', 'creatorTags'];
  const DEFAULT_VERSION = '1.0.0';
  const DEFAULT_DIFFICULTY = 'Easy';
  const DEFAULT_AUDIENCE = 'All Ages';
  const DESCRIPTION_LIMIT = 500;
  const TEXT_FIELD_IDS = new Set(['creatorQuizName', 'creatorAuthor', 'creatorCategory', 'creatorDescription', 'creatorTags']);
  const PREVIEW_DEFAULTS = Object.freeze({ name: 'My Quiz Pack', category: 'General Knowledge' });

  function byId(id) {
    return document.getElementById(id);
  }

  function value(id) {
    const node = byId(id);
    return node ? node.value : '';
  }

  /** A pack value as field text: objects and lists are no text. */
  function fieldText(v) {
    if (v === undefined || v === null || typeof v === 'object') return '';
    return String(v);
  }

  // The text each text field was filled with by the last open mode.
  const filledText = new Map();

  function setValue(id, v) {
    if (TEXT_FIELD_IDS.has(id)) filledText.set(id, v);
    const node = byId(id);
    if (node) node.value = v;
  }

  /** A text field's text: what it was filled with while it still shows that, else what it holds. */
  function textOf(id) {
    const node = byId(id);
    if (!node) return '';
    return StudioFieldText.kept(node, filledText.has(id) ? filledText.get(id) : '');
  }

  function defaultThemeId() {
    return typeof DEFAULT_THEME_ID === 'string' ? DEFAULT_THEME_ID : 'noggintrix-classic';
  }

  function knownTheme(theme) {
    return typeof resolveTheme === 'function' ? resolveTheme(theme) : defaultThemeId();
  }

  function tagsText(tags) {
    if (Array.isArray(tags)) return tags.map(fieldText).join(', ');
    return fieldText(tags);
  }

  /** The controls for an open mode ("new", "edit" or "copy") of `pack`, stored as `editingId`. */
  function fill(mode, pack, editingId) {
    const p = pack && typeof pack === 'object' ? pack : {};
    const fromPack = mode !== 'new';
    // A control that kept the focus through the refill would report the new value as the
    // user's change when it loses it: it loses it now, unheard.
    const focused = document.activeElement;
    if (focused && FIELD_IDS.includes(focused.id)) {
      filling = true;
      try {
        focused.blur();
      } finally {
        filling = false;
      }
    }
    const name = fieldText(p.name);
    setValue('creatorQuizName', mode === 'new' ? '' : mode === 'copy' ? `${name}-COPY` : name);
    setValue('creatorAuthor', fromPack ? fieldText(p.author) : '');
    setValue('creatorPackId', mode === 'edit' ? fieldText(editingId) : '');
    setValue('creatorPackVersion', mode === 'edit' ? fieldText(p.packVersion) || DEFAULT_VERSION : DEFAULT_VERSION);
    setValue('creatorCategory', fromPack ? fieldText(p.category) : '');
    // A stored choice that is none of the options leaves the choice empty.
    setValue('creatorDifficulty', fromPack ? fieldText(p.difficulty) || DEFAULT_DIFFICULTY : DEFAULT_DIFFICULTY);
    setValue('creatorAudience', fromPack ? fieldText(p.audience) || DEFAULT_AUDIENCE : DEFAULT_AUDIENCE);
    setValue('creatorThemeSelect', fromPack ? knownTheme(p.theme) : defaultThemeId());
    setValue('creatorDescription', fromPack ? fieldText(p.description) : '');
    setValue('creatorTags', fromPack ? tagsText(p.tags) : '');
  }

  /** The details that the draft record holds. */
  function draftFields() {
    return {
      name: textOf('creatorQuizName').trim(),
      packVersion: value('creatorPackVersion').trim(),
      theme: value('creatorThemeSelect'),
    };
  }

  // ---- Card preview ---------------------------------------------------------------------------

  /** The cover to show: a picked picture's own preview URL, else the stored cover by the shared rule. */
  function previewCoverUrl() {
    if (!creatorCoverUrl) return null;
    if (creatorCoverFile && String(creatorCoverUrl).startsWith('blob:')) return creatorCoverUrl;
    return getCoverArtUrl({
      id: creatorEditingId || creatorSourceQuizId || '',
      name: '',
      coverImage: creatorCoverPath || '',
      resolvedCoverImage: creatorCoverUrl,
    });
  }

  // The preview is rebuilt at every keystroke; its picture element is kept while the cover stays,
  // so the picture is not fetched and decoded again each time.
  let previewImage = null;

  function coverImage(url, name) {
    if (!previewImage || previewImage.getAttribute('src') !== url) {
      previewImage = posterElement('img', 'poster-cover-img');
      previewImage.setAttribute('src', url);
    }
    previewImage.setAttribute('alt', name);
    previewImage.setAttribute('title', 'Click to change cover artwork');
    return previewImage;
  }

  function buildPreviewCover(values) {
    const box = buildPosterCover({ category: values.category, difficulty: values.difficulty });
    box.classList.add('creator-preview-cover');
    const url = previewCoverUrl();
    if (url) {
      box.classList.remove('no-cover');
      box.insertBefore(coverImage(url, values.name), box.firstChild);
    } else {
      box.classList.add('no-cover');
      box.setAttribute('title', 'Click to add cover artwork');
      const empty = posterElement('div', 'creator-preview-empty');
      empty.appendChild(posterElement('span', 'creator-preview-empty-icon', '🖼️'));
      empty.appendChild(posterElement('span', '', 'Click to select artwork'));
      box.insertBefore(empty, box.firstChild);
    }
    const badge = posterIconButton('creator-preview-badge', '📷 Change Image', 'Change Cover Image');
    badge.addEventListener('click', (event) => {
      event.stopPropagation();
      openCreatorCoverPicker();
    });
    box.appendChild(badge);
    box.addEventListener('click', () => openCreatorCoverPicker());
    return box;
  }

  function buildPreviewCard(values) {
    const card = posterElement('div', 'poster-card creator-preview-card');
    card.appendChild(buildPreviewCover(values));
    const body = buildPosterBody({ name: values.name, description: values.description }, false);
    body.classList.add('creator-preview-body');
    card.appendChild(body);
    card.appendChild(buildPosterMetaBar({ questions: creatorRows }, 'Custom'));
    const actions = posterElement('div', 'poster-action-bar');
    const play = posterIconButton('poster-play-btn creator-preview-play', 'Play Now', 'Save and play quiz');
    play.addEventListener('click', () => StudioEditor.runAction('finalizeCreatorQuiz', true));
    const change = posterIconButton('button secondary creator-preview-change', '📷 Change Cover', 'Change Cover Image');
    change.addEventListener('click', () => openCreatorCoverPicker());
    actions.appendChild(play);
    actions.appendChild(change);
    card.appendChild(actions);
    return card;
  }

  function updateCreatorCardPreview() {
    const description = value('creatorDescription');
    const values = {
      name: value('creatorQuizName').trim() || PREVIEW_DEFAULTS.name,
      description: description.trim(),
      category: value('creatorCategory').trim() || PREVIEW_DEFAULTS.category,
      difficulty: value('creatorDifficulty') || DEFAULT_DIFFICULTY,
    };
    const title = byId('creatorHeaderPackTitle');
    if (title) title.textContent = values.name;
    const counter = byId('creatorDescCounter');
    if (counter) counter.textContent = `${description.length}/${DESCRIPTION_LIMIT}`;
    const badge = byId('creatorQuestionsBadge');
    if (badge) badge.textContent = `(${creatorRows.length})`;
    const container = byId('creatorCardPreviewContainer');
    if (container) container.replaceChildren(buildPreviewCard(values));
  }

  // ---- Cover picture --------------------------------------------------------------------------

  /** Cleared first, so picking the same file again still counts as a change. */
  function openCreatorCoverPicker() {
    const input = byId('creatorCoverImageInput');
    if (!input) return;
    input.value = '';
    input.click();
  }

  async function onCoverChosen(event) {
    const input = event.target;
    const file = input.files && input.files[0];
    if (!file) return;
    const check = await StudioMediaRules.checkPickedFile(file, 'image');
    // A newer pick took this one's place while the file was read.
    if (!input.files || input.files[0] !== file) return;
    if (!check.valid) {
      showToast(check.error);
      input.value = '';
      return;
    }
    StudioEditor.setCover(file, URL.createObjectURL(file), null);
    updateCreatorCardPreview();
    saveCreatorDraft();
  }

  function removeCover() {
    StudioEditor.setCover(null, null, null);
    const input = byId('creatorCoverImageInput');
    if (input) input.value = '';
    updateCreatorCardPreview();
    saveCreatorDraft();
  }

  let filling = false;

  function onDetailsChanged() {
    if (filling) return;
    updateCreatorCardPreview();
    saveCreatorDraft();
  }

  function bind() {
    const themes = byId('creatorThemeSelect');
    if (themes && themes.options.length === 0 && typeof fillThemeSelect === 'function') fillThemeSelect(themes, false);
    for (const id of FIELD_IDS) {
      const node = byId(id);
      if (!node) continue;
      node.addEventListener('input', onDetailsChanged);
      node.addEventListener('change', onDetailsChanged);
    }
    const input = byId('creatorCoverImageInput');
    if (input) input.addEventListener('change', onCoverChosen);
    const choose = byId('creatorChooseCoverBtn');
    if (choose) choose.addEventListener('click', openCreatorCoverPicker);
    const remove = byId('creatorRemoveCoverBtn');
    if (remove) remove.addEventListener('click', removeCover);
    updateCreatorCardPreview();
  }

  return Object.freeze({ fill, draftFields, textOf, updateCreatorCardPreview, openCreatorCoverPicker, bind });
})();

var updateCreatorCardPreview = StudioDetails.updateCreatorCardPreview;
var openCreatorCoverPicker = StudioDetails.openCreatorCoverPicker;
