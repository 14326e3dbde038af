// Appearance of the management screens: "system", "dark" or "light", kept under app_appearance.
// The effective mode ("dark" or "light") is the root element's data-appearance, which the shell
// style sheet turns into its colour tokens. While "system" is saved the page follows the
// prefers-color-scheme query (the host keeps it in step with the desktop's preference).
// Runs at load, before the first screen is drawn, so the first drawing already has its colours.

var AppearanceService = (function () {
  const STORAGE_KEY = 'app_appearance';
  const MODES = ['system', 'dark', 'light'];
  const DARK_QUERY = '(prefers-color-scheme: dark)';
  const SELECT_ID = 'settingsAppearanceSelect';

  let darkQuery = null;
  let boundSelect = null;

  function validMode(mode) {
    return MODES.includes(mode) ? mode : 'system';
  }

  function systemPrefersDark() {
    if (!darkQuery && typeof window.matchMedia === 'function') darkQuery = window.matchMedia(DARK_QUERY);
    return !!(darkQuery && darkQuery.matches);
  }

  /** The stored mode; nothing stored, an empty text or an unknown value count as "system". */
  function getSavedAppearance() {
    try {
      return validMode(localStorage.getItem(STORAGE_KEY));
    } catch (_) {
      return 'system';
    }
  }

  function applyAppearance(mode) {
    let effective = validMode(mode);
    if (effective === 'system') effective = systemPrefersDark() ? 'dark' : 'light';
    const root = document.documentElement;
    if (root.getAttribute('data-appearance') !== effective) root.setAttribute('data-appearance', effective);
  }

  function showInSelect(mode) {
    const select = document.getElementById(SELECT_ID);
    if (select) select.value = validMode(mode);
  }

  function setAppearance(mode) {
    const chosen = validMode(mode);
    try {
      localStorage.setItem(STORAGE_KEY, chosen);
    } catch (err) {
      console.error('Could not store the appearance:', err);
    }
    applyAppearance(chosen);
    showInSelect(chosen);
  }

  function onSelectChange(event) {
    setAppearance(event.target.value);
  }

  /** Shows the saved mode in the Settings select and binds it once, however often it is called. */
  function bindSelector() {
    const select = document.getElementById(SELECT_ID);
    if (!select) return;
    select.value = getSavedAppearance();
    if (boundSelect === select) return;
    if (boundSelect) boundSelect.removeEventListener('change', onSelectChange);
    select.addEventListener('change', onSelectChange);
    boundSelect = select;
  }

  function onSystemChange() {
    if (getSavedAppearance() === 'system') applyAppearance('system');
  }

  function init() {
    applyAppearance(getSavedAppearance());
    systemPrefersDark();
    if (darkQuery) {
      if (typeof darkQuery.addEventListener === 'function') darkQuery.addEventListener('change', onSystemChange);
      else if (typeof darkQuery.addListener === 'function') darkQuery.addListener(onSystemChange);
    }
    bindSelector();
  }

  return { getSavedAppearance, setAppearance, applyAppearance, bindSelector, init };
})();

AppearanceService.init();
