// Home and Library screens and the pack card they share with the studio library and Discover:
// the cover rule `getCoverArtUrl`, the count label, the card builder `createQuizPosterCard`, the
// delete dialog `confirmDelete`, `HomeService`, `LibraryService`, and the start of the shell at
// the end of loading (router first, then every screen's first drawing).
//
// Every value from a pack goes into the card as text or through setAttribute/dataset, never as
// markup. A cover reference can only ever name a picture inside the pack's own folder, a built-in
// page file or an inline data picture: a package cannot make a card fetch anything else.

const POSTER_ART_RULES = Object.freeze([
  { art: 'assets/cover_pop_culture.png', name: ['pop culture'], id: ['pop'] },
  { art: 'assets/cover_music_rewind.png', name: ['music'], id: ['music'] },
  { art: 'assets/cover_science_nature.png', name: ['science', 'nature'], id: ['science'] },
  { art: 'assets/cover_pub_trivia.png', name: ['pub', 'trivia'], id: ['pub', 'general'] },
]);

const POSTER_MEDIA_PREFIX = 'media/';
const POSTER_ASSETS_PREFIX = 'assets/';
const POSTER_DATA_IMAGE_PREFIX = 'data:image/';
const POSTER_LOGO = 'assets/logo-dark.png';
const POSTER_LOGO_ALT = 'Noggintrix Trivia and Quiz Systems';
const PACK_NOT_FOUND_TEXT = 'Quiz pack not found.';

// Meta-bar label, official logo and delete tooltip by `source`; unknown sources read as official.
const POSTER_SOURCES = Object.freeze({
  local: { label: 'Custom', logo: false, deleteTitle: 'Delete Pack', deletable: true },
  official: { label: 'Official', logo: true, deleteTitle: 'Remove from Library', deletable: true },
  bundled: { label: 'Built-in', logo: true, deleteTitle: '', deletable: false },
});

function posterSource(source) {
  return Object.prototype.hasOwnProperty.call(POSTER_SOURCES, source) ? POSTER_SOURCES[source] : POSTER_SOURCES.official;
}

function posterText(value) {
  return value === undefined || value === null ? '' : String(value);
}

function posterFailureText(err) {
  if (typeof err === 'string') return err;
  if (err && typeof err.message === 'string') return err.message;
  return String(err);
}

function posterToast(text) {
  if (typeof showToast === 'function') showToast(text);
}

// ---------------------------------------------------------------------------------------------
// Count label and cover picture

/** "50 Questions (5 Rounds)", "1 Question (1 Round)", "12 Questions" or "N/A Questions". */
function posterCountLabel(quiz) {
  let questionCount;
  let roundCount;
  if (Array.isArray(quiz.questions)) {
    const counts = PackRecords.countQuestions(quiz.questions);
    questionCount = counts.questionCount;
    roundCount = counts.roundCount;
  } else {
    if (quiz.questionCount !== undefined && quiz.questionCount !== null) questionCount = quiz.questionCount;
    if (quiz.roundCount !== undefined && quiz.roundCount !== null && quiz.roundCount !== 0) roundCount = quiz.roundCount;
  }
  if (questionCount === undefined) return 'N/A Questions';
  let label = `${questionCount} Question${Number(questionCount) === 1 ? '' : 's'}`;
  if (roundCount !== undefined) label += ` (${roundCount} Round${Number(roundCount) === 1 ? '' : 's'})`;
  return label;
}

function hasParentSegment(path) {
  return path.split(/[/\\]/).some((segment) => segment === '..');
}

/** "media/…" inside the pack folder: no "..", no "\", no NUL, something after the prefix. */
function isPackMediaReference(ref) {
  return ref.startsWith(POSTER_MEDIA_PREFIX) && ref.length > POSTER_MEDIA_PREFIX.length
    && !ref.includes('\\') && !ref.includes('\0') && !hasParentSegment(ref);
}

/** A built-in page file below assets/. */
function isBuiltInAssetReference(ref) {
  return ref.startsWith(POSTER_ASSETS_PREFIX) && !ref.includes('\\') && !ref.includes('\0') && !hasParentSegment(ref);
}

function isDataImageReference(ref) {
  return ref.slice(0, POSTER_DATA_IMAGE_PREFIX.length).toLowerCase() === POSTER_DATA_IMAGE_PREFIX;
}

function posterPackId(quiz) {
  const id = quiz.id;
  return typeof StorageFiles !== 'undefined' && StorageFiles.isValidPackId(id) ? id : null;
}

/** The storage's file URL of quizzes/<id>/<ref>, or undefined while the data folder is unknown. */
function posterPackFileUrl(id, ref) {
  if (typeof packFileUrl !== 'function') return undefined;
  try {
    return packFileUrl(id, ref);
  } catch (_) {
    return undefined;
  }
}

function keywordCoverArt(quiz) {
  const name = posterText(quiz.name).toLowerCase();
  const id = posterText(quiz.id).toLowerCase();
  const rule = POSTER_ART_RULES.find((r) => r.name.some((word) => name.includes(word)) || r.id.some((word) => id.includes(word)));
  return rule ? rule.art : null;
}

/**
 * The cover picture to show for `quiz` (which carries `id`), or null. A reference outside the
 * accepted kinds falls back to the keyword art, as a pack without a cover does.
 */
function getCoverArtUrl(quiz) {
  if (!quiz) return null;
  const resolved = posterText(quiz.resolvedCoverImage);
  const cover = posterText(quiz.coverImage);
  const ref = resolved || cover;
  if (!ref) return keywordCoverArt(quiz);

  if (isPackMediaReference(ref)) {
    const id = posterPackId(quiz);
    if (!id) return keywordCoverArt(quiz);
    return posterPackFileUrl(id, ref) || ref;
  }
  if (isBuiltInAssetReference(ref) || isDataImageReference(ref)) return ref;

  // The storage's own file URL, as it resolves this pack's stored cover.
  const id = posterPackId(quiz);
  if (resolved && id && isPackMediaReference(cover)) {
    const own = posterPackFileUrl(id, cover);
    if (own && own === resolved) return resolved;
  }
  return keywordCoverArt(quiz);
}

// ---------------------------------------------------------------------------------------------
// Card pieces, shared by the Home/Library card and the studio library's card

function posterElement(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

/** The 16:9 cover box with its picture (or the empty gradient box) and the badges. */
function buildPosterCover(quiz) {
  const box = posterElement('div', 'poster-cover-container');
  const url = getCoverArtUrl(quiz);
  if (url) {
    const img = posterElement('img', 'poster-cover-img');
    img.setAttribute('alt', posterText(quiz.name));
    img.setAttribute('src', url);
    box.appendChild(img);
  } else {
    box.classList.add('no-cover');
  }
  const category = posterText(quiz.category);
  const difficulty = posterText(quiz.difficulty);
  if (category || difficulty) {
    const badges = posterElement('div', 'poster-cover-badges');
    if (category) badges.appendChild(posterElement('span', 'poster-badge category', `🌐 ${category}`));
    if (difficulty) badges.appendChild(posterElement('span', 'poster-badge difficulty', `📶 ${difficulty}`));
    box.appendChild(badges);
  }
  return box;
}

/** Title row (name, optional logo) and the description. */
function buildPosterBody(quiz, withLogo) {
  const body = posterElement('div', 'poster-card-body');
  const row = posterElement('div', 'poster-title-row');
  const name = posterText(quiz.name);
  const title = posterElement('h3', 'poster-title', name || 'Untitled Quiz');
  title.setAttribute('title', name);
  row.appendChild(title);
  if (withLogo) {
    const logo = posterElement('img', 'poster-official-logo');
    logo.setAttribute('src', POSTER_LOGO);
    logo.setAttribute('alt', POSTER_LOGO_ALT);
    row.appendChild(logo);
  }
  body.appendChild(row);
  const description = posterText(quiz.description) || 'No description provided.';
  const paragraph = posterElement('p', 'poster-description', description);
  paragraph.setAttribute('title', description);
  body.appendChild(paragraph);
  return body;
}

function buildPosterMetaBar(quiz, sourceLabel) {
  const bar = posterElement('div', 'poster-meta-bar');
  bar.appendChild(posterElement('span', 'poster-meta-count', `❓ ${posterCountLabel(quiz)}`));
  bar.appendChild(posterElement('span', 'poster-meta-source', `👥 ${sourceLabel}`));
  return bar;
}

function posterIconButton(className, text, title, id) {
  const button = posterElement('button', className, text);
  button.type = 'button';
  button.setAttribute('title', title);
  if (id !== undefined) button.dataset.id = posterText(id);
  return button;
}

// ---------------------------------------------------------------------------------------------
// The Home and Library card

/**
 * Loads the pack and shows the setup screen only when it loaded; otherwise says so. A missing
 * pack would otherwise leave the setup screen showing whichever pack was active before.
 */
let latestCardOpen = 0;

async function openPackFromCard(id) {
  // Only the last card clicked may load and navigate, whichever read finishes first.
  const ticket = ++latestCardOpen;
  try {
    const pack = await quizStorage.getQuiz(id);
    if (ticket !== latestCardOpen) return;
    if (!pack) {
      posterToast(PACK_NOT_FOUND_TEXT);
      return;
    }
    if (typeof loadQuizPackById === 'function') await loadQuizPackById(id);
    if (ticket !== latestCardOpen) return;
    navigateTo('setup');
  } catch (err) {
    console.error('Failed to open quiz pack:', err);
    posterToast(posterFailureText(err));
  }
}

/** One pack card; `onFavToggle` after a favourite change, `onDelete` after a deletion (no button without it). */
function createQuizPosterCard(quiz, onFavToggle, onDelete) {
  const source = posterSource(quiz.source);
  const id = posterText(quiz.id);
  const card = posterElement('div', 'poster-card');
  card.dataset.id = id;

  card.appendChild(buildPosterCover(quiz));
  card.appendChild(buildPosterBody(quiz, source.logo));
  card.appendChild(buildPosterMetaBar(quiz, source.label));

  const actions = posterElement('div', 'poster-action-bar');
  const play = posterIconButton('poster-play-btn', '▶ Play Now', 'Play Quiz');
  actions.appendChild(play);
  const group = posterElement('div', 'poster-action-group');
  if (source.deletable && typeof onDelete === 'function') {
    const del = posterIconButton('poster-delete-btn', '🗑️', source.deleteTitle, id);
    del.addEventListener('click', async (event) => {
      event.stopPropagation();
      if (!(await confirmDelete(posterText(quiz.name)))) return;
      try {
        await quizStorage.deleteQuiz(id);
      } catch (err) {
        console.error('Failed to delete quiz pack:', err);
        posterToast(posterFailureText(err));
        return;
      }
      await onDelete(quiz);
    });
    group.appendChild(del);
  }
  const favorite = quiz.isFavorite === true;
  const fav = posterIconButton(`poster-fav-btn${favorite ? ' is-favorite' : ''}`, favorite ? '★' : '☆', 'Toggle Favorite', id);
  fav.addEventListener('click', async (event) => {
    event.stopPropagation();
    try {
      await quizStorage.toggleFavorite(id);
    } catch (err) {
      console.error('Failed to toggle favourite:', err);
      posterToast(posterFailureText(err));
      return;
    }
    if (typeof onFavToggle === 'function') await onFavToggle(quiz);
  });
  group.appendChild(fav);
  actions.appendChild(group);
  card.appendChild(actions);

  play.addEventListener('click', (event) => {
    event.stopPropagation();
    openPackFromCard(id);
  });
  card.addEventListener('click', (event) => {
    if (event.target instanceof Element && event.target.closest('button')) return;
    openPackFromCard(id);
  });
  return card;
}

// ---------------------------------------------------------------------------------------------
// The delete dialog

let pendingDeleteAnswer = null;

/** Asks whether to delete the named pack; only its two buttons answer. */
function confirmDelete(quizName) {
  const overlay = document.getElementById('deleteModalOverlay');
  const nameSlot = document.getElementById('deletePackName');
  const confirmBtn = document.getElementById('deleteConfirmBtn');
  const cancelBtn = document.getElementById('deleteCancelBtn');
  if (!overlay || !confirmBtn || !cancelBtn) return Promise.resolve(false);
  if (pendingDeleteAnswer) pendingDeleteAnswer(false);

  return new Promise((resolve) => {
    let focusHold = null;
    const answer = (value) => {
      confirmBtn.removeEventListener('click', onConfirm);
      cancelBtn.removeEventListener('click', onCancel);
      pendingDeleteAnswer = null;
      overlay.hidden = true;
      overlay.setAttribute('aria-hidden', 'true');
      if (focusHold) focusHold.release();
      resolve(value);
    };
    const onConfirm = () => answer(true);
    const onCancel = () => answer(false);
    pendingDeleteAnswer = answer;
    if (nameSlot) nameSlot.textContent = posterText(quizName);
    confirmBtn.addEventListener('click', onConfirm);
    cancelBtn.addEventListener('click', onCancel);
    overlay.hidden = false;
    overlay.setAttribute('aria-hidden', 'false');
    // Cancel is the safe answer for the keyboard.
    if (typeof DialogFocus !== 'undefined') focusHold = DialogFocus.hold(overlay, { initial: cancelBtn });
  });
}

// ---------------------------------------------------------------------------------------------
// Home and Library

function gridMessage(text, isError) {
  return posterElement('p', `poster-grid-message${isError ? ' is-error' : ''}`, text);
}

/** A click handler; elements that act as buttons without being one answer Enter and Space too. */
function bindClick(id, handler) {
  const node = document.getElementById(id);
  if (!node) return;
  node.addEventListener('click', handler);
  if (node.tagName === 'BUTTON' || node.getAttribute('role') !== 'button') return;
  node.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    event.preventDefault();
    handler(event);
  });
}

function navigateTo(screen) {
  if (typeof AppRouter !== 'undefined' && AppRouter) AppRouter.navigate(screen);
}

/**
 * Runs `draw` once the storage has started, so a first drawing never lists (and so never writes
 * library.json) while the one-time migration still moves packs. A failed start is reported by
 * the page's start-up; the lists then show what can still be listed.
 */
async function afterStorageStart(draw) {
  try {
    if (typeof whenStorageReady === 'function') await whenStorageReady();
  } catch (_) {
    // reported by the start-up
  }
  return draw();
}

async function listPacks() {
  return Object.values(await quizStorage.listQuizzes());
}

const HomeService = {
  init() {
    bindClick('heroChooseQuizBtn', () => navigateTo('library'));
    bindClick('tileStudio', () => navigateTo('studioLibrary'));
    bindClick('tileFindSomethingNew', () => navigateTo('discover'));
    return afterStorageStart(() => this.renderHomeLibrary());
  },

  async renderHomeLibrary() {
    const grid = document.getElementById('featuredGridArea');
    if (!grid) return;
    try {
      const packs = await listPacks();
      const favourites = packs.filter((pack) => pack.isFavorite === true);
      const shown = favourites.length > 0 ? favourites : packs;
      if (shown.length === 0) {
        grid.replaceChildren(gridMessage('No quizzes found in your library.', false));
        return;
      }
      const onFavToggle = () => {
        HomeService.renderHomeLibrary();
        LibraryService.renderLibrary();
      };
      const onDelete = async () => {
        await LibraryService.renderLibrary();
        await HomeService.renderHomeLibrary();
      };
      grid.replaceChildren(...shown.map((pack) => createQuizPosterCard(pack, onFavToggle, onDelete)));
    } catch (err) {
      console.error('Failed to render home library:', err);
      grid.replaceChildren(gridMessage('Error loading library.', true));
    }
  },
};

const LibraryService = {
  init() {
    bindClick('libraryImportPackBtn', () => {
      if (typeof triggerImportFlow === 'function') triggerImportFlow();
    });
    return afterStorageStart(() => this.renderLibrary());
  },

  async renderLibrary() {
    const grid = document.getElementById('libraryGridArea');
    if (!grid) return;
    try {
      const packs = await listPacks();
      if (packs.length === 0) {
        grid.replaceChildren(gridMessage('No installed quizzes found.', false));
        return;
      }
      const redraw = () => {
        LibraryService.renderLibrary();
        HomeService.renderHomeLibrary();
      };
      grid.replaceChildren(...packs.map((pack) => createQuizPosterCard(pack, redraw, redraw)));
    } catch (err) {
      console.error('Failed to render library:', err);
      grid.replaceChildren(gridMessage('Error loading library content.', true));
    }
  },
};

// The studio library screen is built with the studio; until then it draws nothing.
const StudioLibraryService = {
  init() {},
  async renderStudioLibrary() {},
};

// ---------------------------------------------------------------------------------------------
// Start of the shell at the end of loading, in this order: the router, Home, Library, the studio
// library, Discover. One failing start does not keep the others from running.

function startShell() {
  runShellStart('AppRouter', () => typeof AppRouter !== 'undefined' && AppRouter && AppRouter.init());
  runShellStart('HomeService', () => HomeService.init());
  runShellStart('LibraryService', () => LibraryService.init());
  runShellStart('StudioLibraryService', () => StudioLibraryService.init());
  runShellStart('CatalogueService', () => typeof CatalogueService !== 'undefined' && CatalogueService && CatalogueService.init());
}

function runShellStart(name, start) {
  try {
    const result = start();
    if (result && typeof result.catch === 'function') result.catch((err) => console.error(`${name} start failed:`, err));
  } catch (err) {
    console.error(`${name} start failed:`, err);
  }
}

window.HomeService = HomeService;
window.LibraryService = LibraryService;
window.StudioLibraryService = StudioLibraryService;

if (typeof document !== 'undefined') document.addEventListener('DOMContentLoaded', startShell);
