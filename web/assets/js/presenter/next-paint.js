// Runs work once the page's next frame has been drawn: for what must not delay the frame that
// shows a change (the presenter lets go of the previous question's clip, and loads the next
// question's picture and the current question's clip, only after the question is on screen).
//
// A ResizeObserver reports a newly observed element from the next frame's rendering, and a
// message the window posts itself from that report is taken once the rendering is done. Unlike
// animation frames and timers, neither is held by a test's paused clock (and a MessageChannel
// would cross processes in WebKit, which can take longer than the frame). Work waits at most
// FALLBACK_MS, so a page that draws no frames (a hidden window) still gets it done.
//
// Page-wide name: NextPaint (after).

var NextPaint = (function () {
  const FALLBACK_MS = 1000;
  const MESSAGE_KEY = 'nxNextPaint';

  let waiting = [];
  let observer = null;
  let fallback = null;
  /** Counts the frames awaited, so a report of an earlier wait cannot end a later one early. */
  let awaited = 0;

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

  function onMessage(event) {
    if (event.source !== window || !event.data || event.data[MESSAGE_KEY] !== awaited || waiting.length === 0) return;
    flush();
  }

  function awaitFrame() {
    awaited += 1;
    fallback = setTimeout(flush, FALLBACK_MS);
    if (typeof ResizeObserver !== 'function') return;
    if (!observer) {
      window.addEventListener('message', onMessage);
      observer = new ResizeObserver(() => window.postMessage({ [MESSAGE_KEY]: awaited }, '*'));
    }
    observer.observe(document.documentElement);
  }

  /** Runs `work` after the next frame; work asked for before that frame runs together, in order. */
  function after(work) {
    waiting.push(work);
    if (waiting.length === 1) awaitFrame();
  }

  return { after };
})();
