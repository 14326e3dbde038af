// The media block of the studio's question rows: picking a row's picture or clip (tested by
// StudioMediaRules, a picture also by its header, shown under a working path until the save
// stores it), "Test Media", and the media test window `showMediaModal`; emptying a row's path
// field removes its picked file. It listens on the question list that studio-questions.js draws,
// for the media block only.
//
// The test window plays a clip through QuestionClip, the page's one loader of clips into
// `blob:` URLs, and lets go of it when the window closes or a newer one replaces it.
//
// Page-wide names: showMediaModal, StudioMedia (bind, workingPath, testRowMedia, closeMediaModal).

/* global creatorRows, creatorEditingId, StudioEditor, StudioDetails, StudioMediaRules, slugify, saveCreatorDraft,
   showToast, packFileUrl, QuestionClip, DialogFocus, isRepeatClick */

var StudioMedia = (function () {
  const MODAL_ID = 'mediaPreviewModal';
  const EMPTY_PATH_TEXT = 'Please select a file or enter a valid file path first.';
  const BUILT_IN_MEDIA_PREFIX = 'media/';
  const BUILT_IN_FOLDER = 'assets/packs/';
  const FALLBACK_FOLDER = 'custom-pack';
  const TEXTS = Object.freeze({
    title: 'Testing Media: ',
    playing: '🔊 Playing audio clip...',
    audioFailed: '❌ Unable to play audio: ',
    imageFailed: '❌ Unable to load image: ',
    close: 'Close Test',
  });

  // The test window shown, with what closing it must undo; null while none is open.
  let shown = null;

  function text(value) {
    return value === undefined || value === null || typeof value === 'object' ? '' : String(value);
  }

  function byId(id) {
    return document.getElementById(id);
  }

  function cardOf(node) {
    return node.closest('.creator-row-card');
  }

  function rowAt(index) {
    return Number.isInteger(index) ? creatorRows[index] : undefined;
  }

  // ---- Picking a file -----------------------------------------------------------------------

  /**
   * The path a picked file is shown under: beside the first row's media that names a folder,
   * else in a folder named after the pack. The save stores it under its own name anyway.
   */
  function workingPath(fileName) {
    for (const row of creatorRows) {
      const media = row && typeof row === 'object' ? text(row.media) : '';
      if (media.trim() !== '' && media.includes('/')) return `${media.slice(0, media.lastIndexOf('/'))}/${fileName}`;
    }
    const folder = slugify(StudioDetails.draftFields().name) || FALLBACK_FOLDER;
    return `${BUILT_IN_MEDIA_PREFIX}${folder}/${fileName}`;
  }

  function onBrowse(button) {
    const card = cardOf(button);
    const chooser = card && card.querySelector('.creator-file-input');
    if (!chooser) return;
    // Cleared first, so picking the same file again still counts as a pick.
    chooser.value = '';
    chooser.click();
  }

  async function onPicked(chooser) {
    const index = Number(chooser.dataset.index);
    const row = rowAt(index);
    const file = chooser.files && chooser.files[0];
    if (!row || !file) return;
    const check = await StudioMediaRules.checkPickedFile(file, row.type === 'music' ? 'audio' : 'image');
    // The file was read meanwhile: a newer pick or a redrawn list has taken this one's place.
    if (!chooser.isConnected || rowAt(index) !== row || !chooser.files || chooser.files[0] !== file) return;
    if (!check.valid) {
      showToast(check.error);
      chooser.value = '';
      return;
    }
    const path = workingPath(file.name);
    const url = URL.createObjectURL(file);
    StudioEditor.releaseObjectUrl(row._tempObjectUrl);
    row.media = path;
    row._tempFile = file;
    row._tempObjectUrl = url;
    const card = cardOf(chooser);
    const field = card && card.querySelector('.creator-media-path');
    if (field) field.value = path;
    saveCreatorDraft();
  }

  /**
   * An emptied path field removes the row's media: a picked file would otherwise still be shown
   * by "Test Media" and the preview, and stored by the save, under a path the user cleared.
   */
  function onPathTyped(field) {
    if (field.value.trim() !== '') return;
    const row = rowAt(Number(field.dataset.index));
    if (!row || !row._tempFile) return;
    StudioEditor.releaseObjectUrl(row._tempObjectUrl);
    delete row._tempObjectUrl;
    delete row._tempFile;
    const chooser = cardOf(field) && cardOf(field).querySelector('.creator-file-input');
    if (chooser) chooser.value = '';
  }

  // ---- Test Media ---------------------------------------------------------------------------

  /** The stored pack's own file for a typed path, or undefined when no stored pack is edited. */
  function storedFileUrl(path) {
    if (!creatorEditingId || typeof packFileUrl !== 'function') return undefined;
    try {
      return packFileUrl(creatorEditingId, path) || undefined;
    } catch (err) {
      console.error('Could not build the media file URL:', err);
      return undefined;
    }
  }

  function sourceForPath(path) {
    const stored = storedFileUrl(path);
    if (stored) return stored;
    return path.startsWith(BUILT_IN_MEDIA_PREFIX) ? BUILT_IN_FOLDER + path : path;
  }

  function testRowMedia(index, card) {
    const row = rowAt(index);
    if (!row) return;
    if (row._tempFile && row._tempObjectUrl) {
      showMediaModal(row.type, row._tempObjectUrl, row.media);
      return;
    }
    const field = card && card.querySelector('.creator-media-path');
    const path = (field ? field.value : text(row.media)).trim();
    if (path === '') {
      showToast(EMPTY_PATH_TEXT);
      return;
    }
    showMediaModal(row.type, sourceForPath(path), row.media);
  }

  // ---- The test window ----------------------------------------------------------------------

  function part(tag, className, content) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (content !== undefined) node.textContent = content;
    return node;
  }

  function failLine(line, prefix, source) {
    line.textContent = prefix + source;
    line.classList.add('media-test-error');
  }

  function pictureBlock(source, box) {
    const img = part('img', 'media-test-image');
    img.alt = 'Media test picture';
    const line = part('p', 'media-test-line');
    line.hidden = true;
    box.append(img, line);
    const fail = () => {
      img.hidden = true;
      line.hidden = false;
      failLine(line, TEXTS.imageFailed, source);
    };
    // The same rule as the question screen: the page loads nothing from outside the app.
    if (!QuestionClip.isAllowedReference(source)) {
      fail();
      return;
    }
    img.addEventListener('error', fail, { once: true });
    img.src = source;
  }

  /** The clip block; answers what closing the window must undo. */
  function clipBlock(source, box) {
    const line = part('p', 'media-test-line', TEXTS.playing);
    const player = part('audio', 'media-test-audio');
    player.controls = true;
    box.append(line, player);
    const clip = { url: null, closed: false, controller: new AbortController() };
    const fail = () => {
      if (clip.closed) return;
      failLine(line, TEXTS.audioFailed, source);
      player.hidden = true;
    };
    player.addEventListener('error', () => {
      if (player.hasAttribute('src')) fail();
    });
    QuestionClip.load(source, { signal: clip.controller.signal }).then((url) => {
      if (clip.closed) {
        QuestionClip.release(url);
        return;
      }
      clip.url = url;
      player.src = url;
      return player.play();
    }).catch(fail);
    return () => {
      clip.closed = true;
      clip.controller.abort();
      QuestionClip.retire(player, clip.url);
    };
  }

  function closeMediaModal() {
    const open = shown;
    shown = null;
    if (open) {
      open.stopClip();
      open.focus.release();
      open.overlay.remove();
    }
    // A window left by anything else goes too: there is only ever one.
    const stray = byId(MODAL_ID);
    if (stray) stray.remove();
  }

  function isSecondClick(event) {
    return typeof isRepeatClick === 'function' ? isRepeatClick(event) : event.detail > 1;
  }

  /** Opens the media test window for a row of `type` ("image" or "music"), loading `srcPath`. */
  function showMediaModal(type, srcPath, originalQMedia) {
    closeMediaModal();
    const source = text(srcPath);
    const overlay = part('div', 'modal-overlay media-test-overlay');
    overlay.id = MODAL_ID;
    overlay.setAttribute('role', 'dialog');
    overlay.setAttribute('aria-modal', 'true');
    const box = part('div', 'media-test-box');
    const title = part('h3', 'media-test-title', TEXTS.title + (text(originalQMedia) || source));
    overlay.setAttribute('aria-label', title.textContent);
    box.appendChild(title);
    const stopClip = type === 'music' ? clipBlock(source, box) : (pictureBlock(source, box), () => {});
    const close = part('button', 'button primary large media-test-close', TEXTS.close);
    close.type = 'button';
    box.appendChild(close);
    overlay.appendChild(box);
    document.body.appendChild(overlay);
    const entry = { overlay, stopClip, focus: null };
    shown = entry;
    entry.focus = DialogFocus.hold(box, { initial: close });
    const closeThis = () => {
      if (shown === entry) closeMediaModal();
    };
    close.addEventListener('click', closeThis);
    overlay.addEventListener('click', (event) => {
      // The second click of the double click that opened the window must not close it.
      if (event.target === overlay && !isSecondClick(event)) closeThis();
    });
  }

  // ---- Wiring -------------------------------------------------------------------------------

  function onListClick(event) {
    const button = event.target instanceof Element ? event.target.closest('button') : null;
    if (!button) return;
    if (button.classList.contains('creator-browse-btn')) onBrowse(button);
    else if (button.classList.contains('creator-test-btn')) testRowMedia(Number(button.dataset.index), cardOf(button));
  }

  function onListChange(event) {
    const target = event.target;
    if (target instanceof HTMLInputElement && target.classList.contains('creator-file-input')) onPicked(target);
  }

  function onListInput(event) {
    const target = event.target;
    if (target instanceof HTMLInputElement && target.classList.contains('creator-media-path')) onPathTyped(target);
  }

  function bind() {
    const list = byId('creatorQuestionList');
    if (!list) return;
    list.addEventListener('click', onListClick);
    list.addEventListener('change', onListChange);
    list.addEventListener('input', onListInput);
  }

  return Object.freeze({ bind, workingPath, testRowMedia, showMediaModal, closeMediaModal });
})();

var showMediaModal = StudioMedia.showMediaModal;

// Loaded with the page, or later (late-files.js) when the document is already in.
if (typeof document !== 'undefined') {
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', () => StudioMedia.bind());
  else if (typeof LateFiles !== 'undefined') LateFiles.afterLoad(() => StudioMedia.bind());
}
