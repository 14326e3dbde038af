// Presentation themes: the registry, the two theme selects, and the resolution that decides which
// theme the page body wears (`data-theme`). The style sheet assets/css/themes.css does the rest.
//
// Precedence of `updateTheme`: the studio's one-question preview, then the default on the
// management screens, then the host's manual choice on the setup screen, then the active pack's
// own theme, then the default. Resolutions overlap (every navigation starts one); only the newest
// may apply a theme that it had to read from storage.

const THEME_REGISTRY = Object.freeze([
  Object.freeze({ id: 'noggintrix-classic', label: '💎 Noggintrix Classic' }),
  Object.freeze({ id: 'classroom', label: '🏫 Classroom (Whiteboard)' }),
  Object.freeze({ id: 'kids-party', label: '🎈 Kids Party' }),
  Object.freeze({ id: 'neon-stage', label: '⚡ Neon Stage' }),
  Object.freeze({ id: 'disco', label: '🪩 Retro Disco' }),
  Object.freeze({ id: 'corporate', label: '💼 Corporate' }),
]);

const DEFAULT_THEME_ID = 'noggintrix-classic';

const THEME_AUTO_VALUE = 'auto';
const THEME_AUTO_LABEL = '🎨 Auto (Match Pack Theme)';
const ACTIVE_PACK_KEY = 'ruzidiVozez.activePackId';
const FALLBACK_PACK_ID = 'default';

// Screens that wear the presentation theme; every other screen is a management screen.
const THEMED_SCREENS = Object.freeze(['setup', 'welcome', 'splash', 'question', 'break', 'answers', 'scoreEntry', 'final']);

let themeRequestCounter = 0;

/** `themeId` when it is a registry id (exact match), else the default theme. */
function resolveTheme(themeId) {
  return THEME_REGISTRY.some((theme) => theme.id === themeId) ? themeId : DEFAULT_THEME_ID;
}

/** Fills the setup screen's select (with "auto" first) and the editor's select (themes only). */
function initThemeSelectors() {
  fillThemeSelect(document.getElementById('themeSelect'), true);
  fillThemeSelect(document.getElementById('creatorThemeSelect'), false);
}

function fillThemeSelect(select, withAuto) {
  if (!select) return;
  select.replaceChildren();
  if (withAuto) select.appendChild(themeOption(THEME_AUTO_VALUE, THEME_AUTO_LABEL));
  for (const theme of THEME_REGISTRY) select.appendChild(themeOption(theme.id, theme.label));
  select.value = withAuto ? THEME_AUTO_VALUE : DEFAULT_THEME_ID;
}

function themeOption(value, label) {
  const option = document.createElement('option');
  option.value = value;
  option.textContent = label;
  return option;
}

/** Writes the one attribute that every theme rule keys on; only registry ids ever reach it. */
function applyTheme(theme) {
  document.body.setAttribute('data-theme', resolveTheme(theme));
}

async function updateTheme() {
  const request = ++themeRequestCounter;

  if (themePreviewModeOn()) {
    applyTheme(resolveTheme(selectValue('creatorThemeSelect') || DEFAULT_THEME_ID));
    return;
  }

  const screen = typeof AppRouter !== 'undefined' && AppRouter ? AppRouter.activeScreen : '';
  if (screen && !THEMED_SCREENS.includes(screen)) {
    applyTheme(DEFAULT_THEME_ID);
    return;
  }

  const manual = setupThemeChoice();
  if (manual !== THEME_AUTO_VALUE) {
    applyTheme(resolveTheme(manual));
    return;
  }

  let pack = null;
  try {
    pack = await quizStorage.getQuiz(activePackIdForTheme());
  } catch (err) {
    console.error('Storage failure during theme resolution:', err);
    pack = null;
  }

  // A newer resolution, or a manual choice made while reading, decides instead.
  if (request !== themeRequestCounter) return;
  if (setupThemeChoice() !== THEME_AUTO_VALUE) return;

  const packTheme = pack && typeof pack.theme === 'string' ? pack.theme : '';
  applyTheme(packTheme && packTheme !== THEME_AUTO_VALUE ? resolveTheme(packTheme) : DEFAULT_THEME_ID);
}

function themePreviewModeOn() {
  if (typeof isPreviewMode !== 'undefined') return Boolean(isPreviewMode);
  return Boolean(window.isPreviewMode);
}

function selectValue(id) {
  const select = document.getElementById(id);
  return select ? select.value : '';
}

/** The setup select's value; an empty or missing select counts as "auto". */
function setupThemeChoice() {
  return selectValue('themeSelect') || THEME_AUTO_VALUE;
}

function activePackIdForTheme() {
  try {
    return localStorage.getItem(ACTIVE_PACK_KEY) || FALLBACK_PACK_ID;
  } catch (_) {
    return FALLBACK_PACK_ID;
  }
}

window.THEME_REGISTRY = THEME_REGISTRY;
window.DEFAULT_THEME_ID = DEFAULT_THEME_ID;
