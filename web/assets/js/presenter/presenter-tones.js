// The presenter's short synthesised tones: one sine tone per call through a gain that fades out,
// all on one shared AudioContext made at the first tone (a context per tone would soon hit the
// engine's limit on open contexts). A page that cannot make sound plays nothing and says nothing.
//
// `playTone` is looked up by name at every call, so a test or another module may replace it.
//
// Page-wide names: playTone, PRESENTER_TONES.

/** The tones of the countdowns and the answer reveal: [frequency Hz, seconds, volume]. */
var PRESENTER_TONES = Object.freeze({
  countdownTick: Object.freeze([600, 0.08, 0.03]),
  countdownEnd: Object.freeze([900, 0.15, 0.05]),
  countdownSkip: Object.freeze([900, 0.15, 0.08]),
  timerTick: Object.freeze([1000, 0.05, 0.08]),
  answerReveal: Object.freeze([800, 0.1, 0.05]),
});

var playTone = (function () {
  const DEFAULT_VOLUME = 0.05;
  const FADE_FLOOR = 0.001;
  const FADE_LEAD_SECONDS = 0.01;
  let context = null;
  let unavailable = false;

  function sharedContext() {
    if (context || unavailable) return context;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (typeof Context !== 'function') {
      unavailable = true;
      return null;
    }
    try {
      context = new Context();
    } catch (_) {
      unavailable = true;
    }
    return context;
  }

  /** One sine tone of `duration` seconds starting at `volume` (0.05 when not given). */
  return function playTone(frequency, duration, volume = DEFAULT_VOLUME) {
    try {
      const ctx = sharedContext();
      if (!ctx) return;
      // A context made before any user gesture may start suspended.
      if (ctx.state === 'suspended' && typeof ctx.resume === 'function') ctx.resume().catch(() => {});
      const start = ctx.currentTime;
      const oscillator = ctx.createOscillator();
      const gain = ctx.createGain();
      oscillator.type = 'sine';
      oscillator.frequency.setValueAtTime(frequency, start);
      gain.gain.setValueAtTime(volume, start);
      gain.gain.exponentialRampToValueAtTime(FADE_FLOOR, start + Math.max(duration - FADE_LEAD_SECONDS, FADE_LEAD_SECONDS));
      oscillator.connect(gain);
      gain.connect(ctx.destination);
      oscillator.onended = () => {
        oscillator.disconnect();
        gain.disconnect();
      };
      oscillator.start(start);
      oscillator.stop(start + duration);
    } catch (_) {
      // No sound output: the quiz goes on silently.
    }
  };
})();
