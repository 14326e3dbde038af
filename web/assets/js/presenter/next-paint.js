// Runs work once a change has been painted: for what must not delay the frames that show it (the
// presenter lets go of the previous question's clip, and loads the next question's picture and
// the current question's clip, only after the question is on screen).
//
// A change is drawn in the next frame's rendering and on screen once the frame after it begins,
// so work waits for two renderings: anything run between them (reading a clip, stopping a media
// pipeline) would hold back the second. A ResizeObserver reports a newly observed element from a
// frame's rendering, and a message the window posts itself from that report is taken once the
// rendering is done. Unlike animation frames and timers, neither is held by a test's paused
// clock (and a MessageChannel would cross processes in WebKit, which can take longer than the
// frame). Work asked for while waiting restarts the count, so it too waits for its change's two
// frames. Work waits at most FALLBACK_MS, so a page that draws no frames (a hidden window) still
// gets it done.
//
// Page-wide name: NextPaint (after).

var NextPaint = (function () {
  const FALLBACK_MS = 1000;
  const MESSAGE_KEY = 'nxNextPaint';
  const FRAMES = 2;

  let waiting = [];
  let observer = null;
  let fallback = null;
  /** Counts the renderings awaited, so a report of an earlier one cannot count for a later one. */
  let awaited = 0;
  let framesLeft = 0;

  function flush() {
    if (fallback !== null) clearTimeout(fallback);
    fallback = null;
    if (observer) observer.disconnect();
    const due = waiting;
    waiting = [];
    for (const work of due) {
      try {
        work();
      } catch (err) {
        console.error('Work after the frame failed:', err);
      }
    }
  }

  /** Awaits the next rendering's report; an earlier one still on its way no longer counts. */
  function observeNext() {
    awaited += 1;
    if (typeof ResizeObserver !== 'function') return;
    if (!observer) {
      window.addEventListener('message', onMessage);
      observer = new ResizeObserver(() => window.postMessage({ [MESSAGE_KEY]: awaited }, '*'));
    }
    observer.disconnect();
    observer.observe(document.documentElement);
  }

  function onMessage(event) {
    if (event.source !== window || !event.data || event.data[MESSAGE_KEY] !== awaited || waiting.length === 0) return;
    framesLeft -= 1;
    if (framesLeft > 0) observeNext();
    else flush();
  }

  /** Runs `work` once the change made before this call has been painted; work waiting runs with it, in order. */
  function after(work) {
    waiting.push(work);
    framesLeft = FRAMES;
    if (waiting.length === 1) fallback = setTimeout(flush, FALLBACK_MS);
    observeNext();
  }

  return { after };
})();
