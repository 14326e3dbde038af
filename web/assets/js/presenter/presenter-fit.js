// Fits the question screen into the room the window leaves it between the top bar and the fixed
// footer. The style sheet lets the card shrink to that room and clips its question area (the
// badge, the text and the picture or audio block); this picks the largest text size at which
// that area holds everything: --question-fit on the screen, 1 (the theme's own sizes) when the
// question fits as drawn, else one of a few steps down to a floor of 0.6, still readable from the
// back of a room. Only a question that overflows at the floor gets a scrolling area
// (data-question-scroll).
//
// It measures once per question drawn: one layout when the question fits as drawn, else a walk
// over the steps from the size its overflow suggests (usually two more layouts, so the next
// question still paints at once); and again only when the room changes: a resized window, the
// full-screen layout, or a picture that loads into a stacked layout.
//
// Page-wide names: PresenterFit (bind, unbind, fitQuestion).

/* global el */

var PresenterFit = (function () {
  const FIT_PROPERTY = '--question-fit';
  const SCROLL_ATTRIBUTE = 'data-question-scroll';
  // Below the theme's size, largest first; the last is the floor.
  const STEPS = [0.95, 0.9, 0.85, 0.8, 0.75, 0.7, 0.65, 0.6];
  // Sub-pixel layout can leave a box a fraction short of its content.
  const TOLERANCE_PX = 1;

  let observer = null;
  /** The screen's size when it was last fitted, so only a real change of room fits again. */
  let fittedWidth = -1;
  let fittedHeight = -1;
  let awaitedPicture = null;

  function questionBody() {
    return el.questionCard ? el.questionCard.querySelector('.question-body') : null;
  }

  function overflows(box) {
    return !!box && box.scrollHeight > box.clientHeight + TOLERANCE_PX;
  }

  function fits(body) {
    return !overflows(body) && !overflows(el.questionCard);
  }

  function apply(screen, scale) {
    if (scale === 1) screen.style.removeProperty(FIT_PROPERTY);
    else screen.style.setProperty(FIT_PROPERTY, String(scale));
  }

  function fitsAt(screen, body, step) {
    apply(screen, STEPS[step]);
    return fits(body);
  }

  /**
   * The step to try first for a question that overflows as drawn: text takes room with the square
   * of its size (smaller letters, and more of them on each line), so the room over the content's
   * height, square-rooted, is about the size that fits.
   */
  function likelyStep(body) {
    const ratio = Math.sqrt(body.clientHeight / Math.max(body.scrollHeight, 1));
    const step = STEPS.findIndex((scale) => scale <= ratio);
    return step < 0 ? STEPS.length - 1 : step;
  }

  /**
   * The first step at which the question fits, or -1 when even the floor is too large. It walks
   * from the likely step, up while the larger size still fits, else down until one fits: two
   * layouts when the guess is right.
   */
  function largestFittingStep(screen, body) {
    let step = likelyStep(body);
    if (fitsAt(screen, body, step)) {
      while (step > 0 && fitsAt(screen, body, step - 1)) step -= 1;
      return step;
    }
    while (++step < STEPS.length) {
      if (fitsAt(screen, body, step)) return step;
    }
    return -1;
  }

  /** A picture still loading changes a stacked layout's room once it arrives (one wait per picture). */
  function refitWhenPictureLoads() {
    const picture = el.questionImageArea ? el.questionImageArea.querySelector('img') : null;
    if (!picture || picture.complete || picture === awaitedPicture) return;
    awaitedPicture = picture;
    picture.addEventListener('load', () => {
      if (awaitedPicture === picture) awaitedPicture = null;
      if (picture.isConnected && picture.closest('.question-body') === questionBody()) fitQuestion();
    }, { once: true });
  }

  /** Fits the question shown; nothing when the question screen is not displayed. */
  function fitQuestion() {
    const screen = el.questionScreen;
    const body = questionBody();
    if (!screen || !body || screen.hidden) return;
    screen.removeAttribute(SCROLL_ATTRIBUTE);
    apply(screen, 1);
    const fitsAsDrawn = fits(body);
    fittedWidth = screen.clientWidth;
    fittedHeight = screen.clientHeight;
    if (!fitsAsDrawn) {
      const step = largestFittingStep(screen, body);
      if (step < 0) {
        apply(screen, STEPS[STEPS.length - 1]);
        screen.setAttribute(SCROLL_ATTRIBUTE, '');
      } else {
        apply(screen, STEPS[step]);
      }
    }
    refitWhenPictureLoads();
  }

  /** The observer's turn comes after layout, so reading the size here costs nothing. */
  function onResize() {
    const screen = el.questionScreen;
    if (!screen || screen.hidden) return;
    if (screen.clientWidth === fittedWidth && screen.clientHeight === fittedHeight) return;
    fitQuestion();
  }

  function bind() {
    if (observer || typeof ResizeObserver !== 'function' || !el.questionScreen) return;
    observer = new ResizeObserver(onResize);
    observer.observe(el.questionScreen);
  }

  function unbind() {
    if (observer) observer.disconnect();
    observer = null;
  }

  return { bind, unbind, fitQuestion };
})();
