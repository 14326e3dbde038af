// The setup screen's controls: the game settings (progression mode and its timer box, the theme
// choice) and the two buttons, Launch Quiz and Print Sheets. The panel's pack texts are filled by
// the active pack (assets/js/active-pack.js); the Player List card belongs to the scores module.
// The settings are never stored: every run starts with the defaults of the markup.
//
// Page-wide name: SetupScreen (bind, unbind, progressionMode).

/* global el, AppRouter, currentQuizName, updateTheme, printDynamicAnswerSheets */

var SetupScreen = (function () {
  const TIMER_MODE = 'timer';
  const MANUAL_MODE = 'manual';
  const TIMER_BOX_ACTIVE_CLASS = 'is-active';

  function progressionInputs() {
    return el && Array.isArray(el.progressionModeInputs) ? el.progressionModeInputs : [];
  }

  /** "timer" or "manual", read when it is needed. */
  function progressionMode() {
    const checked = progressionInputs().find((input) => input.checked);
    return checked && checked.value === TIMER_MODE ? TIMER_MODE : MANUAL_MODE;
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

  function printSheets() {
    if (typeof printDynamicAnswerSheets === 'function') {
      Promise.resolve().then(printDynamicAnswerSheets).catch((err) => console.error('Printing the answer sheets failed:', err));
    }
  }

  function onThemeChoice() {
    if (typeof updateTheme !== 'function') return;
    Promise.resolve().then(updateTheme).catch((err) => console.error('updateTheme failed:', err));
  }

  const clicks = [
    ['launchQuizBtn', launchQuiz],
    ['printSheetsBtn', printSheets],
  ];

  return {
    progressionMode,
    bind() {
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
