// The question screen's media: the category badge, the picture of a picture question (or its
// "Image Unavailable" box), and the audio block of an audio question with its player (play and
// pause, times, the 24-bar waveform, mute) on the page's audio element, which is swapped for a
// fresh one whenever a clip is dropped (QuestionClip.retire says why).
//
// Each audio question opens a clip session: its clip is loaded through QuestionClip into a
// `blob:` URL, released when the next question is drawn or the clip is cleared. Every event of
// the element, every load and every play() answer is checked against the session it belongs to,
// so nothing of an earlier question (a late load, an error, an end, a refused play) reaches the
// current one. The audio wait of the timer (assets/js/presenter/presenter-timer.js) hangs its end and
// failure hooks on the session through watchClip(). A picture is shown only from a reference
// that QuestionClip would load too, so a pack cannot make the page ask another site for it.
//
// Page-wide names: renderCategoryBadge, renderMedia, pauseQuestionClip, clearQuestionClip,
// PresenterMedia (bind, unbind, clipReference, watchClip, clearClipHooks).

/* global el, showToast, getCategoryIcon, cleanFileName, formatAudioTime, QuestionClip, PresenterPictures, NextPaint */

var PresenterMedia = (function () {
  // Bar heights in % of the bar row; they do not depend on the clip.
  const WAVE_HEIGHTS = [30, 50, 40, 70, 60, 80, 55, 90, 75, 60, 85, 40, 50, 65, 80, 50, 95, 70, 85, 60, 40, 75, 50, 30];
  const HINT_READY = 'Play the clip when your teams are ready.';
  const PLAY_LABEL = '▶';
  const PAUSE_LABEL = '⏸';
  const MUTED_LABEL = '🔇';
  const UNMUTED_LABEL = '🔊';
  const ERROR_CLASS = 'is-error';
  const DIMMED_CLASS = 'is-unavailable';
  const ACTIVE_BAR_CLASS = 'active';
  const PLAYBACK_FAILED_TEXT = 'Audio playback failed or file unavailable.';

  /** The question drawn last, and the clip session of its audio (null without one). */
  let shownQuestion = null;
  let session = null;
  /** Whether the player's listeners are on (bind), so a swapped-in player gets them too. */
  let bound = false;

  function text(value) {
    return typeof value === 'string' ? value : '';
  }

  /**
   * Where a question's picture or clip comes from: the studio's preview, the stored file, the
   * reference. A file URL is only ever the storage's, made from the pack's own media reference:
   * one written into the pack itself could name another pack's file.
   */
  function clipReference(question) {
    if (!question || typeof question !== 'object') return '';
    const made = text(question._tempObjectUrl) || text(question.resolvedMedia);
    if (made) return made;
    const own = text(question.media);
    return QuestionClip.isFileUrl(own) ? '' : own;
  }

  function audio() {
    return el.audioPlayer;
  }

  // ---- Category badge -----------------------------------------------------------------------

  function renderCategoryBadge(question) {
    const badge = el.questionCategory;
    if (!badge) return;
    const category = question && typeof question.category === 'string' ? question.category : '';
    if (category.trim() === '') {
      badge.hidden = true;
      return;
    }
    if (el.questionCategoryIcon) el.questionCategoryIcon.textContent = getCategoryIcon(category);
    if (el.questionCategoryText) el.questionCategoryText.textContent = category;
    badge.hidden = false;
  }

  // ---- Picture ------------------------------------------------------------------------------

  function unavailableBox(fileName) {
    const box = document.createElement('div');
    box.className = 'image-unavailable';
    const icon = document.createElement('span');
    icon.className = 'image-unavailable-icon';
    icon.setAttribute('aria-hidden', 'true');
    icon.textContent = '🖼️';
    const title = document.createElement('strong');
    title.className = 'image-unavailable-title';
    title.textContent = 'Image Unavailable';
    const file = document.createElement('code');
    file.className = 'image-unavailable-file';
    file.textContent = fileName;
    box.append(icon, title, file);
    return box;
  }

  function showPicture(question) {
    const area = el.questionImageArea;
    if (!area) return;
    const reference = clipReference(question);
    const fileName = cleanFileName(text(question.media) || text(question.resolvedMedia));
    area.hidden = false;
    if (!QuestionClip.isAllowedReference(reference)) {
      area.replaceChildren(unavailableBox(fileName));
      return;
    }
    const prepared = PresenterPictures.take(reference);
    if (prepared && prepared.failed) {
      area.replaceChildren(unavailableBox(fileName));
      return;
    }
    const img = prepared ? prepared.img : PresenterPictures.element(reference);
    // A failure that arrives after the next question was drawn finds its picture gone.
    img.addEventListener('error', () => {
      if (img.parentNode === area) img.replaceWith(unavailableBox(fileName));
    }, { once: true });
    area.replaceChildren(img);
  }

  /** Loads and decodes a question's picture ahead of its drawing (the question after the one shown). */
  function prepareAhead(question) {
    if (!question || typeof question !== 'object' || question.type !== 'image') return;
    const reference = clipReference(question);
    if (QuestionClip.isAllowedReference(reference)) PresenterPictures.prepare(reference);
  }

  // ---- Audio block --------------------------------------------------------------------------

  function bars() {
    return el.audioWaveform ? Array.from(el.audioWaveform.children) : [];
  }

  function drawBars(activeUpTo) {
    bars().forEach((bar, i) => bar.classList.toggle(ACTIVE_BAR_CLASS, i <= activeUpTo));
  }

  function showHint(message, isError) {
    if (el.audioHint) {
      el.audioHint.textContent = message;
      el.audioHint.classList.toggle(ERROR_CLASS, isError);
    }
    if (el.audioPlayerRow) el.audioPlayerRow.classList.toggle(DIMMED_CLASS, isError);
  }

  function resetPlayer() {
    if (el.audioPlayBtn) el.audioPlayBtn.textContent = PLAY_LABEL;
    if (el.audioCurrentTime) el.audioCurrentTime.textContent = formatAudioTime(0);
    if (el.audioDuration) el.audioDuration.textContent = formatAudioTime(0);
    drawBars(-1);
    showHint(HINT_READY, false);
  }

  /**
   * Ends the clip session: later events of its clip are ignored from now on. The clip stops, its
   * player goes and its URL is let go of at once, or with `afterPaint` once the next question has
   * been painted: stopping a media pipeline can take longer than drawing the next question.
   */
  function endSession({ afterPaint = false } = {}) {
    const player = audio();
    const ended = session;
    session = null;
    if (ended) {
      ended.onEnded = null;
      ended.onFailed = null;
      ended.controller.abort();
    }
    const url = ended ? ended.url : null;
    if (player && player.hasAttribute('src')) {
      // A clip still starting cannot be dropped at once (see QuestionClip.retire), so the next
      // clip gets a player of its own.
      replacePlayer(player);
      const retire = () => {
        player.remove();
        QuestionClip.retire(player, url);
      };
      if (afterPaint) NextPaint.after(retire);
      else retire();
    } else {
      if (player && !player.paused) player.pause();
      if (url) QuestionClip.release(url);
    }
  }

  /**
   * Puts a fresh player after `old`, keeping its mute and volume and its listeners; `old` stays
   * in the page, nameless, until it is retired (a player taken out of the page pauses at once).
   */
  function replacePlayer(old) {
    const fresh = old.cloneNode(false);
    fresh.removeAttribute('src');
    fresh.muted = old.muted;
    fresh.volume = old.volume;
    if (bound) {
      for (const [type, handler] of playerEvents) {
        old.removeEventListener(type, handler);
        fresh.addEventListener(type, handler);
      }
    }
    old.removeAttribute('id');
    old.after(fresh);
    el.audioPlayer = fresh;
  }

  function failSession(clip) {
    if (clip.failed || session !== clip) return;
    clip.failed = true;
    showHint(`⚠️ Audio Unavailable: ${clip.fileName}`, true);
    const hook = clip.onFailed;
    clip.onFailed = null;
    if (hook) hook();
  }

  function openSession(question, reference) {
    const clip = {
      fileName: cleanFileName(text(question.media) || reference),
      url: null,
      failed: false,
      controller: new AbortController(),
      onEnded: null,
      onFailed: null,
      ready: null,
    };
    session = clip;
    // Reading the clip and starting its player wait until the question is on screen.
    const drawn = new Promise((resolve) => NextPaint.after(resolve));
    clip.ready = drawn.then(() => {
      if (session !== clip) throw new Error('The question has changed.');
      return QuestionClip.load(reference, { signal: clip.controller.signal });
    }).then((url) => {
      if (session !== clip) {
        QuestionClip.release(url);
        throw new Error('The question has changed.');
      }
      clip.url = url;
      audio().src = url;
      return url;
    }, (err) => {
      failSession(clip);
      throw err;
    });
    // Whoever needs the clip awaits `ready`; a failure is already shown by failSession.
    clip.ready.catch(() => {});
  }

  function showAudio(question) {
    if (el.audioBlock) el.audioBlock.hidden = false;
    const reference = clipReference(question);
    if (!reference) {
      showHint(`⚠️ Audio File Missing: ${cleanFileName(text(question.media))}`, true);
      return;
    }
    openSession(question, reference);
  }

  /** Prepares the picture area and the audio block for a question (every question drawn). */
  function renderMedia(question) {
    endSession({ afterPaint: true });
    shownQuestion = question && typeof question === 'object' ? question : null;
    resetPlayer();
    if (el.audioBlock) el.audioBlock.hidden = true;
    if (el.questionImageArea) {
      el.questionImageArea.hidden = true;
      el.questionImageArea.replaceChildren();
    }
    const type = shownQuestion ? shownQuestion.type : '';
    if (type === 'image') showPicture(shownQuestion);
    else if (type === 'music') showAudio(shownQuestion);
    if (el.questionMedia) el.questionMedia.hidden = type !== 'image' && type !== 'music';
  }

  function pauseQuestionClip() {
    const player = audio();
    if (player && !player.paused) player.pause();
  }

  /** Home: the clip stops and its source goes. */
  function clearQuestionClip() {
    endSession();
    resetPlayer();
  }

  /** Plays the session's clip once it is loaded; answers whether play() was accepted. */
  async function playSession(clip) {
    try {
      await clip.ready;
      if (session !== clip) return false;
      await audio().play();
      return true;
    } catch (_) {
      return false;
    }
  }

  // ---- The audio wait's hooks ---------------------------------------------------------------

  /**
   * The clip of the question shown, for the audio wait: `onEnded` runs when it ends, `onFailed`
   * when it cannot load or play (each at most once, and never after the question changed).
   * Null when there is no clip or it has failed already.
   */
  function watchClip({ onEnded, onFailed }) {
    const clip = session;
    if (!clip || clip.failed) return null;
    clip.onEnded = onEnded;
    clip.onFailed = onFailed;
    return {
      play() {
        playSession(clip).then((played) => {
          if (!played && session === clip && !clip.failed) {
            const hook = clip.onFailed;
            clip.onFailed = null;
            if (hook) hook();
          }
        });
      },
    };
  }

  /** The audio wait is over or stopped: the clip no longer starts anything when it ends. */
  function clearClipHooks() {
    if (!session) return;
    session.onEnded = null;
    session.onFailed = null;
  }

  // ---- Player events ------------------------------------------------------------------------

  /** The session an element event belongs to, or null when it is an earlier question's. */
  function eventSession() {
    const clip = session;
    const player = audio();
    return clip && clip.url && player && player.src === clip.url ? clip : null;
  }

  function unavailableText() {
    const player = audio();
    const fileName = cleanFileName(text(shownQuestion && shownQuestion.media) || (player ? player.getAttribute('src') || '' : ''));
    return `Audio clip '${fileName}' is unavailable.`;
  }

  function onPlayButton() {
    const clip = session;
    const row = el.audioPlayerRow;
    if (!clip || clip.failed || (row && row.classList.contains(DIMMED_CLASS))) {
      showToast(unavailableText());
      return;
    }
    const player = audio();
    if (player.src === clip.url && !player.paused) {
      player.pause();
      return;
    }
    playSession(clip).then((played) => {
      if (played || session !== clip) return;
      showToast(clip.failed ? unavailableText() : PLAYBACK_FAILED_TEXT);
    });
  }

  function onMuteButton() {
    const player = audio();
    player.muted = !player.muted;
    if (el.audioMuteBtn) el.audioMuteBtn.textContent = player.muted ? MUTED_LABEL : UNMUTED_LABEL;
  }

  function onPlay() {
    if (eventSession() && el.audioPlayBtn) el.audioPlayBtn.textContent = PAUSE_LABEL;
  }

  function onPause() {
    if (eventSession() && el.audioPlayBtn) el.audioPlayBtn.textContent = PLAY_LABEL;
  }

  function onEnded() {
    const clip = eventSession();
    if (!clip) return;
    if (el.audioPlayBtn) el.audioPlayBtn.textContent = PLAY_LABEL;
    drawBars(-1);
    const hook = clip.onEnded;
    clip.onEnded = null;
    if (hook) hook();
  }

  function onTimeUpdate() {
    if (!eventSession()) return;
    const player = audio();
    if (el.audioCurrentTime) el.audioCurrentTime.textContent = formatAudioTime(player.currentTime);
    const duration = player.duration;
    if (Number.isFinite(duration) && duration > 0) drawBars(Math.floor((player.currentTime / duration) * WAVE_HEIGHTS.length));
  }

  function onLoadedMetadata() {
    if (eventSession() && el.audioDuration) el.audioDuration.textContent = formatAudioTime(audio().duration);
  }

  function onError() {
    const clip = eventSession();
    // An error without a media error is the abort of a source that was just replaced.
    if (clip && audio().error) failSession(clip);
  }

  function buildWaveform() {
    const row = el.audioWaveform;
    if (!row || row.children.length === WAVE_HEIGHTS.length) return;
    row.replaceChildren(...WAVE_HEIGHTS.map((height) => {
      const bar = document.createElement('span');
      bar.className = 'audio-bar';
      bar.style.height = `${height}%`;
      return bar;
    }));
  }

  const playerEvents = [
    ['play', onPlay], ['pause', onPause], ['ended', onEnded], ['timeupdate', onTimeUpdate],
    ['loadedmetadata', onLoadedMetadata], ['error', onError],
  ];
  const clicks = [['audioPlayBtn', onPlayButton], ['audioMuteBtn', onMuteButton]];

  return {
    renderCategoryBadge,
    renderMedia,
    pauseQuestionClip,
    clearQuestionClip,
    clipReference,
    prepareAhead,
    watchClip,
    clearClipHooks,
    bind() {
      buildWaveform();
      const player = audio();
      if (player) for (const [type, handler] of playerEvents) player.addEventListener(type, handler);
      for (const [id, handler] of clicks) if (el[id]) el[id].addEventListener('click', handler);
      bound = true;
    },
    unbind() {
      const player = audio();
      if (player) for (const [type, handler] of playerEvents) player.removeEventListener(type, handler);
      for (const [id, handler] of clicks) if (el[id]) el[id].removeEventListener('click', handler);
      bound = false;
    },
  };
})();

var renderCategoryBadge = PresenterMedia.renderCategoryBadge;
var renderMedia = PresenterMedia.renderMedia;
var pauseQuestionClip = PresenterMedia.pauseQuestionClip;
var clearQuestionClip = PresenterMedia.clearQuestionClip;
