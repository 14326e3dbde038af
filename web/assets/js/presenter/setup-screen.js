// The setup screen's controls: the game settings (progression mode and its timer box, the theme
// choice) and the two buttons, Launch Quiz and Print Sheets. The panel's pack texts are filled by
// the active pack (assets/js/presenter/active-pack.js); the Player List card belongs to the scores module.
// The settings are never stored: every run starts with the defaults of the markup.
//
// The two countdown lengths are whole seconds read when a countdown starts; an empty field, 0 or
// text gives the default, and a value outside the field's range is brought into it (a typed -20
// would otherwise end a countdown at once, and 1e9 would never end one). The markup holds the two
// as text fields and `bind` makes them number fields: a number field sets up the engine's number
// formatting (ICU, ~1.5 MB) as soon as it is parsed, and the screen is a late one.
//
// Page-wide name: SetupScreen (bind, unbind, progressionMode, timerSeconds, splashSeconds).

/* global el, AppRouter, currentQuizName, updateTheme, printDynamicAnswerSheets, whenLateScriptsReady */

var SetupScreen = (function () {
  const TIMER_MODE = 'timer';
  const MANUAL_MODE = 'manual';
  const TIMER_BOX_ACTIVE_CLASS = 'is-active';
  const TIMER_SECONDS = Object.freeze({ fallback: 30, min: 5, max: 300 });
  const SPLASH_SECONDS = Object.freeze({ fallback: 3, min: 1, max: 10 });

  function progressionInputs() {
    return el && Array.isArray(el.progressionModeInputs) ? el.progressionModeInputs : [];
  }

  /** "timer" or "manual", read when it is needed. */
  function progressionMode() {
    const checked = progressionInputs().find((input) => input.checked);
    return checked && checked.value === TIMER_MODE ? TIMER_MODE : MANUAL_MODE;
  }

  /** A length field as whole seconds within its range. */
  function readSeconds(input, { fallback, min, max }) {
    const raw = input ? String(input.value).trim() : '';
    const seconds = raw === '' ? NaN : Math.trunc(Number(raw));
    if (!Number.isFinite(seconds) || seconds === 0) return fallback;
    return Math.min(max, Math.max(min, seconds));
  }

  function timerSeconds() {
    return readSeconds(el && el.timerSecondsInput, TIMER_SECONDS);
  }

  function splashSeconds() {
    return readSeconds(el && el.splashSecondsInput, SPLASH_SECONDS);
  }

  function syncTimerBox() {
    const box = el.timerSettings;
    if (!box) return;
    const active = progressionMode() === TIMER_MODE;
    box.classList.toggle(TIMER_BOX_ACTIVE_CLASS, active);
    box.setAttribute('aria-disabled', active ? 'false' : 'true');
  }

  function launchQuiz() {
    if (el.welcomeTitle) el.welcomeTitle.textContent = currentQuizName;
    AppRouter.navigate('welcome');
  }

  // The printing is one of the late page files (late-files.js) where the page has them.
  function printingReady() {
    return typeof whenLateScriptsReady === 'function' ? whenLateScriptsReady() : Promise.resolve();
  }

  function printSheets() {
    printingReady().then(() => {
      if (typeof printDynamicAnswerSheets === 'function') return printDynamicAnswerSheets();
      return undefined;
    }).catch((err) => console.error('Printing the answer sheets failed:', err));
  }

  function onThemeChoice() {
    if (typeof updateTheme !== 'function') return;
    Promise.resolve().then(updateTheme).catch((err) => console.error('updateTheme failed:', err));
  }

  function lengthFields() {
    return el ? [el.timerSecondsInput, el.splashSecondsInput].filter(Boolean) : [];
  }

  const clicks = [
    ['launchQuizBtn', launchQuiz],
    ['printSheetsBtn', printSheets],
  ];

  return {
    progressionMode,
    timerSeconds,
    splashSeconds,
    bind() {
      for (const input of lengthFields()) input.type = 'number';
      for (const [id, handler] of clicks) if (el[id]) el[id].addEventListener('click', handler);
      for (const input of progressionInputs()) input.addEventListener('change', syncTimerBox);
      if (el.themeSelect) el.themeSelect.addEventListener('change', onThemeChoice);
      syncTimerBox();
    },
    unbind() {
      for (const [id, handler] of clicks) if (el[id]) el[id].removeEventListener('click', handler);
      for (const input of progressionInputs()) input.removeEventListener('change', syncTimerBox);
      if (el.themeSelect) el.themeSelect.removeEventListener('change', onThemeChoice);
    },
  };
})();
