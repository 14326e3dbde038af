// The navigation shell's router: the only way to change screens. It guards leaving the studio
// editor with unsaved edits and leaving a running presentation, shows one screen section and
// hides the rest, switches the sidebar and the top bar, starts the redraws and the theme that
// depend on the screen, and announces every completed change with the window event
// `app-navigated` (detail: the screen name). The keyboard focus then moves to the new screen's
// heading.
//
// `navigate` answers false at once when it stops to ask (the navigation then happens later, if
// the user allows it) or to wait for the late page files a screen needs (late-files.js: the studio's
// screens, Discover, the setup screen and the presentation's screens).
// `navigateAndWait` answers a promise of whether the navigation completed, for callers that must
// act only once it has really happened.
//
// DialogFocus (loaded before this file) tells whether a dialog holds the keyboard focus.
// Every collaborator from a later script (editor, theme, lists, catalogue, celebration, audio)
// is called only when it exists, so the shell works before those modules are there.

var AppRouter = (function () {
  const SCREENS = ['home', 'library', 'studioLibrary', 'discover', 'settings', 'help', 'setup', 'welcome',
    'splash', 'question', 'break', 'answers', 'final', 'scoreEntry', 'creator'];
  const ACTIVE_QUIZ_SCREENS = ['welcome', 'splash', 'question', 'break', 'answers', 'scoreEntry', 'final'];
  // Screens without the sidebar and with the top bar.
  const PRESENTATION_SCREENS = ['setup', ...ACTIVE_QUIZ_SCREENS];
  const NAVIGATED_EVENT = 'app-navigated';
  // Screens drawn by the late page files (late-files.js): a road to them waits for those files,
  // to the presenter's screens only for the presenter's group.
  const LATE_SCREENS = ['studioLibrary', 'creator', 'discover', ...PRESENTATION_SCREENS];

  const UNSAVED_QUESTION = {
    title: 'Unsaved quiz changes',
    message: 'You have unsaved quiz changes. If you leave now, those changes will be lost.',
    confirmText: 'Leave without saving',
    cancelText: 'Stay and save',
  };
  const RUNNING_QUIZ_QUESTION = {
    message: 'You have an active quiz running. Are you sure you want to exit to the main menu?',
  };

  let initialised = false;
  // Counts navigations, so one that waited for the late files yields to any asked for meanwhile.
  let navigationCount = 0;

  // Page-globals of later scripts, read by name when used: they may not exist yet (or at all),
  // and a top-level let/const of another script is reachable only as a bare name.
  /* global DialogFocus, LateFiles, showToast, isPreviewMode, CreatorUnsavedChanges, updateTheme, Fireworks, HomeService, LibraryService,
     StudioLibraryService, CatalogueService, AppearanceService, showNoggintrixConfirm, NextPaint */
  const PAGE_GLOBALS = {
    isPreviewMode: () => (typeof isPreviewMode === 'undefined' ? undefined : isPreviewMode),
    CreatorUnsavedChanges: () => (typeof CreatorUnsavedChanges === 'undefined' ? undefined : CreatorUnsavedChanges),
    updateTheme: () => (typeof updateTheme === 'undefined' ? undefined : updateTheme),
    Fireworks: () => (typeof Fireworks === 'undefined' ? undefined : Fireworks),
    HomeService: () => (typeof HomeService === 'undefined' ? undefined : HomeService),
    LibraryService: () => (typeof LibraryService === 'undefined' ? undefined : LibraryService),
    StudioLibraryService: () => (typeof StudioLibraryService === 'undefined' ? undefined : StudioLibraryService),
    CatalogueService: () => (typeof CatalogueService === 'undefined' ? undefined : CatalogueService),
    AppearanceService: () => (typeof AppearanceService === 'undefined' ? undefined : AppearanceService),
    showToast: () => (typeof showToast === 'undefined' ? undefined : showToast),
    NextPaint: () => (typeof NextPaint === 'undefined' ? undefined : NextPaint),
  };

  function pageGlobal(name) {
    try {
      return PAGE_GLOBALS[name]();
    } catch (_) {
      return undefined; // declared further on but not yet initialised
    }
  }

  function previewModeOn() {
    return pageGlobal('isPreviewMode') === true;
  }

  function editorHasChanges() {
    const changes = pageGlobal('CreatorUnsavedChanges');
    return !!(changes && typeof changes.hasChanges === 'function' && changes.hasChanges());
  }

  function discardEditorChanges() {
    const changes = pageGlobal('CreatorUnsavedChanges');
    if (changes && typeof changes.discard === 'function') changes.discard();
  }

  function callIfThere(objectName, method) {
    const target = pageGlobal(objectName);
    if (!target || typeof target[method] !== 'function') return;
    try {
      const answer = target[method]();
      if (answer && typeof answer.catch === 'function') answer.catch((err) => console.error(`${objectName}.${method} failed:`, err));
    } catch (err) {
      console.error(`${objectName}.${method} failed:`, err);
    }
  }

  function stopCelebration() {
    callIfThere('Fireworks', 'stop');
  }

  function pauseQuestionAudio() {
    const player = document.getElementById('audioPlayer');
    if (player && typeof player.pause === 'function' && !player.paused) player.pause();
  }

  /**
   * The unsaved-edits question applies when leaving the editor for another screen. A preview
   * that ends elsewhere (the logo, Home) keeps the edits in memory; the editor's open modes ask
   * before they replace them.
   */
  function leavingUnsavedEdits(from, target) {
    if (previewModeOn()) return false;
    return from === 'creator' && target !== 'creator' && editorHasChanges();
  }

  function leavingRunningQuiz(from, target) {
    if (previewModeOn() || !ACTIVE_QUIZ_SCREENS.includes(from)) return false;
    return !ACTIVE_QUIZ_SCREENS.includes(target) && target !== 'setup' && target !== 'creator';
  }

  function ask(options) {
    return Promise.resolve(showNoggintrixConfirm(options)).then((answer) => answer === true, (err) => {
      console.error('The confirmation dialog failed:', err);
      return false;
    });
  }

  function lateNeed(screenName) {
    return PRESENTATION_SCREENS.includes(screenName) ? LateFiles.PRESENTER : LateFiles.ALL;
  }

  function lateFilesMissing(screenName) {
    return LATE_SCREENS.includes(screenName) && typeof LateFiles !== 'undefined' && !LateFiles.isReady(lateNeed(screenName));
  }

  /** The navigation once the late files are in, unless another navigation was asked for meanwhile. */
  function routeAfterLateFiles(screenName, skipScroll) {
    const count = navigationCount;
    return LateFiles.load(lateNeed(screenName)).then(() => count === navigationCount && route(screenName, skipScroll), (err) => {
      console.error('The late page files could not be loaded:', err);
      const call = pageGlobal('showToast');
      if (typeof call === 'function') call(`This screen could not be opened: ${err.message}`);
      return false;
    });
  }

  /** Runs the navigation: true when it completed at once, else a promise of whether it completed. */
  function route(screenName, skipScroll) {
    if (lateFilesMissing(screenName)) return routeAfterLateFiles(screenName, skipScroll);
    const from = router.activeScreen;
    if (leavingUnsavedEdits(from, screenName)) {
      return ask(UNSAVED_QUESTION).then((leave) => {
        if (!leave) return false;
        discardEditorChanges();
        return Promise.resolve(route(screenName, skipScroll));
      });
    }
    if (leavingRunningQuiz(from, screenName)) {
      return ask(RUNNING_QUIZ_QUESTION).then((leave) => {
        if (!leave) return false;
        stopCelebration();
        pauseQuestionAudio();
        show(screenName, skipScroll);
        return true;
      });
    }
    show(screenName, skipScroll);
    return true;
  }

  function moveHelpBodyToScreen() {
    const container = document.getElementById('helpScreenContainer');
    const body = document.querySelector('.help-modal-body');
    if (container && body && body.parentElement !== container) container.appendChild(body);
  }

  function setHidden(element, hidden) {
    if (element) element.hidden = hidden;
  }

  /** Steps 3 to 17: nothing here asks or waits. */
  function show(screenName, skipScroll) {
    if (screenName === 'studioLibrary') callIfThere('StudioLibraryService', 'renderStudioLibrary');
    if (screenName === 'help') moveHelpBodyToScreen();

    for (const name of SCREENS) {
      const section = document.getElementById(`${name}Screen`);
      if (!section) continue;
      section.hidden = name !== screenName;
      section.classList.toggle('active', name === screenName);
    }

    const questionToQuestion = screenName === 'question' && router.activeScreen === 'question';
    router.activeScreen = screenName;
    document.body.setAttribute('data-active-screen', screenName);
    const resolveTheme = pageGlobal('updateTheme');
    if (typeof resolveTheme === 'function') {
      const start = () => Promise.resolve().then(resolveTheme).catch((err) => console.error('updateTheme failed:', err));
      // From one question to the next the resolution starts once the new question is painted:
      // its pack read would otherwise fall between the question's frames. It resolves the
      // situation as it is when it runs, so a later navigation is never undone by it.
      const afterPaint = questionToQuestion ? pageGlobal('NextPaint') : null;
      if (afterPaint && typeof afterPaint.after === 'function') afterPaint.after(start);
      else start();
    }

    setHidden(document.getElementById('navigation'), !(screenName === 'question' && !previewModeOn()));
    const presentation = PRESENTATION_SCREENS.includes(screenName);
    setHidden(document.querySelector('aside.sidebar'), presentation);
    setHidden(document.getElementById('topbar') || document.querySelector('header.topbar'), !presentation);
    setHidden(document.getElementById('topbarHostConsoleTitle'), screenName !== 'setup');
    setHidden(document.getElementById('topbarCurrentQuizContainer'), screenName === 'setup');

    for (const item of document.querySelectorAll('.nav-item[data-route]')) {
      item.classList.toggle('active', item.getAttribute('data-route') === screenName);
    }

    if (screenName === 'settings') callIfThere('AppearanceService', 'bindSelector');
    if (screenName === 'library') callIfThere('LibraryService', 'renderLibrary');
    if (screenName === 'home') callIfThere('HomeService', 'renderHomeLibrary');
    if (screenName === 'discover') callIfThere('CatalogueService', 'show');

    if (!skipScroll) {
      const content = document.querySelector('.main-content');
      if (content && typeof content.scrollTo === 'function') content.scrollTo({ top: 0, behavior: 'smooth' });
    }

    if (screenName === 'final') callIfThere('Fireworks', 'start');
    else stopCelebration();

    window.dispatchEvent(new CustomEvent(NAVIGATED_EVENT, { detail: screenName }));
    // After the event, so a heading that its listeners build (the final screen's) can take it.
    focusScreen(screenName);
  }

  /** The screen's first shown h1 that is not part of a control, else the section itself. */
  function screenHeading(section) {
    for (const heading of section.querySelectorAll('h1')) {
      if (!heading.closest('button, [role="button"], a[href]') && DialogFocus.canTakeFocus(heading)) return heading;
    }
    return section;
  }

  /**
   * Moves the keyboard focus to the screen's heading, without scrolling. The focus stays where it
   * is while a dialog holds it, and when it already sits on a shown control of the screen (a
   * redraw of the same screen, or a listener of the event that placed it).
   */
  function focusScreen(screenName) {
    if (DialogFocus.isHolding()) return;
    const section = document.getElementById(`${screenName}Screen`);
    if (!section || section.hidden) return;
    const active = document.activeElement;
    if (active !== section && section.contains(active) && DialogFocus.canTakeFocus(active)) return;
    const target = screenHeading(section);
    if (!target.hasAttribute('tabindex')) target.setAttribute('tabindex', '-1');
    target.focus({ preventScroll: true });
  }

  function isScreen(screenName) {
    if (SCREENS.includes(screenName)) return true;
    console.error(`Unknown screen: ${screenName}`);
    return false;
  }

  const router = {
    activeScreen: '',
    /** Puts the focus on the heading of the screen shown (where a closed dialog sends it when its opener is gone). */
    focusActiveScreen() {
      if (router.activeScreen) focusScreen(router.activeScreen);
    },
    screens: SCREENS.slice(),
    activeQuizScreens: ACTIVE_QUIZ_SCREENS.slice(),

    /** Answers false when it stopped to ask a question, otherwise nothing. */
    navigate(screenName, skipScroll = false) {
      if (!isScreen(screenName)) return undefined;
      navigationCount += 1;
      return route(screenName, skipScroll === true) === true ? undefined : false;
    },

    /** A promise of true once the navigation has completed, false when it was declined. */
    navigateAndWait(screenName, skipScroll = false) {
      if (!isScreen(screenName)) return Promise.resolve(false);
      navigationCount += 1;
      return Promise.resolve(route(screenName, skipScroll === true));
    },

    /**
     * For the editor's open modes, which replace its contents without leaving a screen: answers
     * true at once without unsaved edits; otherwise asks the unsaved-changes question and, when
     * the user leaves them, discards them first.
     */
    confirmDiscardEditorChanges() {
      if (!editorHasChanges()) return Promise.resolve(true);
      return ask(UNSAVED_QUESTION).then((leave) => {
        if (leave) discardEditorChanges();
        return leave;
      });
    },

    /** Once, at the end of loading; a second call changes nothing. */
    init() {
      window.showScreen = router.navigate;
      if (initialised) return;
      initialised = true;
      for (const item of document.querySelectorAll('.nav-item[data-route]')) {
        item.addEventListener('click', (event) => {
          event.preventDefault();
          router.navigate(item.getAttribute('data-route'));
        });
      }
    },
  };

  DialogFocus.setFallback(() => router.focusActiveScreen());

  return router;
})();
