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

// The built-in covers' 1x renders (packs/generate.js), offered by width with the drawn width of a
// card's cover: a 1x screen decodes 400 x 225 instead of 640 x 360 for the two- and three-column
// grids, a 2x screen and a wide single column still take the full file. A pack's own files are
// never given one.
const POSTER_ONE_X_COVERS = Object.freeze({
  'assets/cover_pop_culture.png': 'assets/cover_pop_culture@1x.png',
  'assets/cover_music_rewind.png': 'assets/cover_music_rewind@1x.png',
  'assets/cover_science_nature.png': 'assets/cover_science_nature@1x.png',
  'assets/cover_pub_trivia.png': 'assets/cover_pub_trivia@1x.png',
  'assets/packs/media/noggintrix-showcase/cover-noggintrix-showcase.png': 'assets/packs/covers/cover-noggintrix-showcase@1x.png',
  'assets/packs/media/classic-pub-trivia/cover-classic-pub-trivia.png': 'assets/packs/covers/cover-classic-pub-trivia@1x.png',
  'assets/packs/media/family-fun/cover-family-fun.png': 'assets/packs/covers/cover-family-fun@1x.png',
});
const POSTER_COVER_WIDTHS = { oneX: 400, full: 640 };
// A card's cover width in the poster grids (assets/css/home.css, shell.css): the window less the
// sidebar, the content padding, the column gaps and the card's border, over one, two or three
// columns; the screen is at most 1200 px wide.
const POSTER_COVER_SIZES = '(max-width: 850px) calc(100vw - 252px), (max-width: 1100px) calc(50vw - 171px), '
  + '(max-width: 1519px) calc(33.34vw - 121px), 385px';

const POSTER_MEDIA_PREFIX = 'media/';
const POSTER_ASSETS_PREFIX = 'assets/';
const POSTER_DATA_IMAGE_PREFIX = 'data:image/';
const POSTER_LOGO = 'assets/logo-dark.png';
// The same choice as the sidebar's logo, so one decoded picture serves both.
const POSTER_LOGO_SRCSET = 'assets/logo-dark@1x.png 1x, assets/logo-dark.png 2x';
const POSTER_LOGO_ALT = 'Noggintrix Trivia and Quiz Systems';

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

/** Points a card's cover picture at `url`, offering a built-in cover's 1x render by width. */
function setPosterCoverPicture(img, url) {
  const oneX = Object.prototype.hasOwnProperty.call(POSTER_ONE_X_COVERS, url) ? POSTER_ONE_X_COVERS[url] : null;
  if (oneX) {
    img.setAttribute('sizes', POSTER_COVER_SIZES);
    img.setAttribute('srcset', `${oneX} ${POSTER_COVER_WIDTHS.oneX}w, ${url} ${POSTER_COVER_WIDTHS.full}w`);
  }
  img.setAttribute('src', url);
}

/** The 16:9 cover box with its picture (or the empty gradient box) and the badges. */
function buildPosterCover(quiz) {
  const box = posterElement('div', 'poster-cover-container');
  const url = getCoverArtUrl(quiz);
  if (url) {
    const img = posterElement('img', 'poster-cover-img');
    // Off-screen covers of a large library are neither fetched nor decoded until scrolled near.
    img.setAttribute('loading', 'lazy');
    img.setAttribute('decoding', 'async');
    img.setAttribute('alt', posterText(quiz.name));
    setPosterCoverPicture(img, url);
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
    logo.setAttribute('srcset', POSTER_LOGO_SRCSET);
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
 * Shows the setup screen, then makes the pack active there; the loader reports a pack that is
 * gone and lets only the newest request change the active pack.
 */
let latestCardOpen = 0;

async function openPackFromCard(id) {
  const ticket = ++latestCardOpen;
  navigateTo('setup');
  try {
    if (typeof loadQuizPackById === 'function') await loadQuizPackById(id);
  } catch (err) {
    console.error('Failed to open quiz pack:', err);
    // A later click has its own outcome to report.
    if (ticket === latestCardOpen) posterToast(failureText(err, 'The quiz pack could not be opened.'));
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
        posterToast(failureText(err, 'The quiz pack could not be deleted.'));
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
      posterToast(failureText(err, 'The favourite could not be changed.'));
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
//
// Each grid keeps the card it drew for every pack and, on the next drawing, keeps each card whose
// pack still reads the same: with a thousand packs a redraw then costs a listing and a few new
// cards, and no kept card loses the focus. A favourite change touches only the cards of that
// pack and Home's choice of cards, from the last listing, without listing again.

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

/** Everything a card shows of its pack, as one text: equal texts draw equal cards. */
function posterSignature(pack) {
  const counts = Array.isArray(pack.questions) ? posterCountLabel(pack) : [pack.questionCount, pack.roundCount];
  return JSON.stringify([pack.id, pack.name, pack.description, pack.category, pack.difficulty, pack.source,
    pack.isFavorite === true, getCoverArtUrl(pack), counts]);
}

/** Makes the children of `parent` exactly `nodes`, in order, moving only what has to move. */
function placeChildren(parent, nodes) {
  const wanted = new Set(nodes);
  let kept = 0;
  for (const child of [...parent.childNodes]) {
    if (wanted.has(child)) kept += 1;
    else child.remove();
  }
  if (kept === 0) {
    parent.replaceChildren(...nodes);
    return;
  }
  let cursor = parent.firstChild;
  for (const node of nodes) {
    if (node === cursor) cursor = cursor.nextSibling;
    else parent.insertBefore(node, cursor);
  }
}

// A long list goes in a page at a time: a few screenfuls at once, the next page when the list is
// scrolled (or tabbed) near its end, so a thousand packs never cost a thousand cards up front.
const CARDS_PER_PAGE = 60;
// Covers of the first cards load at once; the rest wait until they are scrolled near.
const EAGER_COVERS = 30;
// How far below the visible part of the list the next page is already added.
const REVEAL_MARGIN = '0px 0px 1200px 0px';
// Focus on one of the last cards shown adds the next page, so Tab can walk the whole list.
const REVEAL_ON_FOCUS = 6;

class PosterGrid {
  constructor(gridId, onFavToggle, onDelete) {
    this.gridId = gridId;
    this.onFavToggle = onFavToggle;
    this.onDelete = onDelete;
    this.cards = new Map(); // pack id -> { pack, signature, card (null until shown) }
    this.entries = [];
    this.revealed = 0;
    this.grid = null;
    this.observer = null;
    this.watched = null;
  }

  element() {
    return document.getElementById(this.gridId);
  }

  /**
   * Shows one card per pack, in order, keeping every card whose pack reads the same; as many as
   * were shown before (at least a page), and at least up to the pack `keepId`.
   */
  show(grid, packs, keepId) {
    const next = new Map();
    this.entries = packs.map((pack) => {
      const id = posterText(pack.id);
      const signature = posterSignature(pack);
      const known = this.cards.get(id);
      const entry = { pack, signature, card: known && known.card && known.signature === signature && !next.has(id) ? known.card : null };
      if (!next.has(id)) next.set(id, entry);
      return entry;
    });
    this.cards = next;
    this.bind(grid);
    const keepAt = keepId === undefined ? -1 : packs.findIndex((pack) => posterText(pack.id) === keepId);
    this.revealed = Math.min(this.entries.length, Math.max(CARDS_PER_PAGE, this.revealed, keepAt + 1));
    this.place();
  }

  revealMore() {
    if (!this.grid || this.revealed >= this.entries.length) return;
    this.revealed = Math.min(this.entries.length, this.revealed + CARDS_PER_PAGE);
    this.place();
  }

  place() {
    const shown = this.entries.slice(0, this.revealed);
    shown.forEach((entry, index) => {
      if (entry.card) return;
      entry.card = createQuizPosterCard(entry.pack, this.onFavToggle, this.onDelete);
      if (index < EAGER_COVERS) entry.card.querySelectorAll('.poster-cover-img').forEach((img) => img.setAttribute('loading', 'eager'));
    });
    placeChildren(this.grid, shown.map((entry) => entry.card));
    this.watchEnd(shown.length < this.entries.length ? shown[shown.length - 1].card : null);
  }

  /** The next page follows when the last card shown comes near the visible part of the list. */
  watchEnd(card) {
    if (this.watched === card) return;
    if (this.observer && this.watched) this.observer.unobserve(this.watched);
    this.watched = card;
    if (!card || typeof IntersectionObserver !== 'function') return;
    if (!this.observer) {
      const scroller = document.getElementById('mainContent');
      this.observer = new IntersectionObserver((records) => {
        if (records.some((record) => record.isIntersecting && record.target === this.watched)) this.revealMore();
      }, { root: scroller && scroller.contains(this.grid) ? scroller : null, rootMargin: REVEAL_MARGIN });
    }
    this.observer.observe(card);
  }

  bind(grid) {
    if (this.grid === grid) return;
    this.grid = grid;
    if (this.observer) this.observer.disconnect();
    this.observer = null;
    this.watched = null;
    grid.addEventListener('focusin', (event) => {
      if (grid !== this.grid) return;
      const card = event.target instanceof Element ? event.target.closest('.poster-card') : null;
      const at = card ? this.entries.findIndex((entry) => entry.card === card) : -1;
      if (at >= 0 && at >= this.revealed - REVEAL_ON_FOCUS) this.revealMore();
    });
  }

  showMessage(grid, text, isError) {
    this.cards = new Map();
    this.entries = [];
    this.revealed = 0;
    this.watchEnd(null);
    grid.replaceChildren(gridMessage(text, isError));
  }

  /** Marks the pack's card (if shown) as a favourite or not, in place. */
  setFavourite(id, favourite) {
    const known = this.cards.get(id);
    if (!known) return;
    known.pack = { ...known.pack, isFavorite: favourite };
    known.signature = posterSignature(known.pack);
    const star = known.card && known.card.querySelector('.poster-fav-btn');
    if (!star) return;
    star.textContent = favourite ? '★' : '☆';
    star.classList.toggle('is-favorite', favourite);
  }
}

// The first time Home holds cards: once the pictures in view are decoded and the next frame is
// painted, a performance mark, and a line for the start-up benchmark when the host listens.
let homeDrawnMarked = false;

function markHomeDrawn(grid) {
  if (homeDrawnMarked || typeof requestAnimationFrame !== 'function') return;
  homeDrawnMarked = true;
  if (typeof performance !== 'undefined' && performance.mark) performance.mark('nx-home-cards');
  const screen = grid.closest('section') || grid;
  const inView = [...screen.querySelectorAll('img')].filter((img) => {
    const box = img.getBoundingClientRect();
    return box.width > 0 && box.bottom > 0 && box.top < window.innerHeight;
  });
  Promise.all(inView.map((img) => img.decode().catch(() => {}))).then(() => {
    if (typeof performance !== 'undefined' && performance.mark) performance.mark('nx-home-covers');
    requestAnimationFrame(() => requestAnimationFrame(() => {
      warmedCovers = [];
      if (typeof performance !== 'undefined' && performance.mark) performance.mark('nx-home-drawn');
      const handlers = window.webkit && window.webkit.messageHandlers;
      if (handlers && handlers.nxtrace) handlers.nxtrace.postMessage('home-drawn');
    }));
  });
}

// The built-in packs' covers are fetched and decoded while the storage starts, so the first
// cards find them ready; held until Home has been drawn once.
let warmedCovers = [];

function warmBuiltInCovers() {
  if (typeof BUNDLED_PACKS !== 'object' || !BUNDLED_PACKS || typeof Image !== 'function') return;
  for (const id of Object.keys(BUNDLED_PACKS)) {
    const url = getCoverArtUrl({ ...BUNDLED_PACKS[id], id });
    if (!url) continue;
    const img = new Image();
    img.decoding = 'async';
    // The same choice of file as the cards will make.
    setPosterCoverPicture(img, url);
    img.decode().catch(() => {});
    warmedCovers.push(img);
  }
}

// The last listing, shared by both grids: Home chooses its cards from it after a favourite change.
let listedPacks = [];

function rememberListing(packs) {
  listedPacks = packs;
  return packs;
}

/** Moves the focus from a card that left its grid to the star of the card now in its place. */
function keepStarFocus(grid, focused, neighbours) {
  if (!focused || focused.isConnected) return;
  const next = neighbours.find((card) => card && card.isConnected && card.parentNode === grid);
  const nextStar = next && next.querySelector('.poster-fav-btn');
  if (nextStar) nextStar.focus();
}

async function onFavouriteChanged(quiz) {
  const id = posterText(quiz.id);
  const listed = listedPacks.find((pack) => posterText(pack.id) === id);
  const favourite = !(listed ? listed.isFavorite === true : quiz.isFavorite === true);
  listedPacks = listedPacks.map((pack) => (posterText(pack.id) === id ? { ...pack, isFavorite: favourite } : pack));
  homeGrid.setFavourite(id, favourite);
  libraryGrid.setFavourite(id, favourite);
  return HomeService.drawHome();
}

async function onPackDeleted() {
  await LibraryService.renderLibrary();
  await HomeService.renderHomeLibrary();
}

const homeGrid = new PosterGrid('featuredGridArea', onFavouriteChanged, onPackDeleted);
const libraryGrid = new PosterGrid('libraryGridArea', onFavouriteChanged, onPackDeleted);

const HomeService = {
  init() {
    bindClick('heroChooseQuizBtn', () => navigateTo('library'));
    bindClick('tileStudio', () => navigateTo('studioLibrary'));
    bindClick('tileFindSomethingNew', () => navigateTo('discover'));
    return afterStorageStart(() => this.renderHomeLibrary());
  },

  async renderHomeLibrary() {
    const grid = homeGrid.element();
    if (!grid) return;
    try {
      rememberListing(await listPacks());
      this.drawHome();
    } catch (err) {
      console.error('Failed to render home library:', err);
      homeGrid.showMessage(grid, 'Error loading library.', true);
    }
  },

  /** Home's cards from the last listing: the favourites, or every pack when none is marked. */
  drawHome() {
    const grid = homeGrid.element();
    if (!grid) return;
    const favourites = listedPacks.filter((pack) => pack.isFavorite === true);
    const shown = favourites.length > 0 ? favourites : listedPacks;
    if (shown.length === 0) {
      homeGrid.showMessage(grid, 'No quizzes found in your library.', false);
      return;
    }
    const focused = document.activeElement;
    const focusedCard = focused && grid.contains(focused) ? focused.closest('.poster-card') : null;
    const neighbours = focusedCard ? [focusedCard.nextElementSibling, focusedCard.previousElementSibling] : [];
    homeGrid.show(grid, shown, focusedCard ? focusedCard.dataset.id : undefined);
    if (focusedCard) keepStarFocus(grid, focused, neighbours);
    markHomeDrawn(grid);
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
    const grid = libraryGrid.element();
    if (!grid) return;
    try {
      const packs = rememberListing(await listPacks());
      if (packs.length === 0) {
        libraryGrid.showMessage(grid, 'No installed quizzes found.', false);
        return;
      }
      libraryGrid.show(grid, packs);
    } catch (err) {
      console.error('Failed to render library:', err);
      libraryGrid.showMessage(grid, 'Error loading library content.', true);
    }
  },
};

// ---------------------------------------------------------------------------------------------
// Start of the shell at the end of loading, in this order: the router, Home, Library, the studio
// library, Discover. One failing start does not keep the others from running.

function startShell() {
  runShellStart('AppRouter', () => typeof AppRouter !== 'undefined' && AppRouter && AppRouter.init());
  runShellStart('HomeService', () => HomeService.init());
  runShellStart('LibraryService', () => LibraryService.init());
  runShellStart('StudioLibraryService', startStudioLibrary);
  runShellStart('CatalogueService', startCatalogue);
}

function startCatalogue() {
  const start = () => typeof CatalogueService !== 'undefined' && CatalogueService && CatalogueService.init();
  // Discover's scripts are late page files where the page has them, like the studio library's.
  if (typeof LateFiles !== 'undefined') return LateFiles.afterLoad(() => runShellStart('CatalogueService', start));
  return start();
}

function startStudioLibrary() {
  const start = () => typeof StudioLibraryService !== 'undefined' && StudioLibraryService && StudioLibraryService.init();
  // The studio library's script is one of the late page files where the page has them: it starts
  // once a road has brought them in, without asking for them itself.
  if (typeof LateFiles !== 'undefined') return LateFiles.afterLoad(() => runShellStart('StudioLibraryService', start));
  return start();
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

if (typeof document !== 'undefined') {
  warmBuiltInCovers();
  document.addEventListener('DOMContentLoaded', startShell);
}
