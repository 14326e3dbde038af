// Keyboard focus for the page's dialogs. A dialog that opens calls `DialogFocus.hold` with its
// box: the focus goes to its safe control, Tab and Shift+Tab cycle through its controls only,
// and the release given back puts the focus where it was before the dialog opened (or, when that
// control is gone or hidden meanwhile, where the registered fallback puts it).
//
// Dialogs stack (the confirmation opens above the help modal): only the top one holds Tab, and
// closing it hands the focus back into the one below. While any dialog holds the focus, a held
// Enter or Space cannot repeat into it, so the key that opened a dialog never answers it.

var DialogFocus = (function () {
  const TABBABLE = 'a[href], area[href], button, input, select, textarea, summary, iframe, '
    + 'audio[controls], video[controls], [contenteditable]:not([contenteditable="false"]), [tabindex]';

  // Open dialogs, lowest first: { container, opener }.
  const held = [];
  let fallback = null;
  let listening = false;

  /** Whether the element is on the page, shown, enabled and can be focused. */
  function canTakeFocus(node) {
    if (!node || !node.isConnected || typeof node.focus !== 'function') return false;
    if (node === document.body || node === document.documentElement) return false;
    if (node.disabled || node.closest('[hidden], [inert]')) return false;
    if (node.getClientRects().length === 0) return false;
    return getComputedStyle(node).visibility !== 'hidden';
  }

  /** The controls of `container` that Tab reaches, in document order. */
  function tabbables(container) {
    return Array.from(container.querySelectorAll(TABBABLE)).filter((node) => node.tabIndex >= 0 && canTakeFocus(node));
  }

  function focusQuietly(node) {
    node.focus({ preventScroll: true });
  }

  /**
   * Forgets dialogs that were hidden or removed without releasing the focus, so one forgotten
   * release cannot leave Tab dead on the whole page.
   */
  function forgetClosed() {
    for (let i = held.length - 1; i >= 0; i--) {
      const container = held[i].container;
      if (!container.isConnected || container.closest('[hidden]')) held.splice(i, 1);
    }
    if (held.length === 0) listen(false);
  }

  function top() {
    forgetClosed();
    return held[held.length - 1] || null;
  }

  function cycle(entry, backwards) {
    const items = tabbables(entry.container);
    if (items.length === 0) {
      // Nothing to reach: the focus stays where it is rather than leaving the dialog.
      return;
    }
    const index = items.indexOf(document.activeElement);
    let next;
    if (index === -1) next = backwards ? items[items.length - 1] : items[0];
    else next = items[(index + (backwards ? items.length - 1 : 1)) % items.length];
    focusQuietly(next);
  }

  function onKeydown(event) {
    const entry = top();
    if (!entry) return;
    if (event.key === 'Tab' && !event.altKey && !event.ctrlKey && !event.metaKey) {
      event.preventDefault();
      cycle(entry, event.shiftKey);
      return;
    }
    if (event.repeat && (event.key === 'Enter' || event.key === ' ')) {
      const target = event.target instanceof Element ? event.target : null;
      if (target && target.closest('button, [role="button"], a[href]')) event.preventDefault();
    }
  }

  function listen(on) {
    if (on === listening) return;
    listening = on;
    // Captured, so the dialog sees Tab before anything under it.
    if (on) document.addEventListener('keydown', onKeydown, true);
    else document.removeEventListener('keydown', onKeydown, true);
  }

  function giveBack(opener) {
    if (canTakeFocus(opener)) {
      focusQuietly(opener);
      return;
    }
    if (typeof fallback !== 'function') return;
    try {
      fallback();
    } catch (err) {
      console.error('Could not move the focus after a dialog closed:', err);
    }
  }

  function release(entry) {
    const index = held.indexOf(entry);
    if (index === -1) return;
    held.splice(index, 1);
    // A dialog opened from inside this one now returns to where this one came from.
    for (const above of held.slice(index)) {
      if (above.opener && entry.container.contains(above.opener)) above.opener = entry.opener;
    }
    if (held.length === 0) listen(false);
    if (index < held.length) return; // a dialog above still holds the focus
    const below = top();
    if (!below) {
      giveBack(entry.opener);
    } else if (entry.opener && below.container.contains(entry.opener) && canTakeFocus(entry.opener)) {
      focusQuietly(entry.opener);
    } else {
      cycle(below, false);
    }
  }

  return {
    /**
     * Puts the focus into `container` (on `initial`, else its first control) and keeps Tab
     * inside until the answered `release()` is called. Releasing twice does nothing.
     * @param {Element} container
     * @param {{initial?: Element}} [options]
     */
    hold(container, options = {}) {
      const entry = { container, opener: document.activeElement };
      held.push(entry);
      listen(true);
      const initial = options.initial;
      if (canTakeFocus(initial) && container.contains(initial)) focusQuietly(initial);
      else cycle(entry, false);
      let released = false;
      return {
        release() {
          if (released) return;
          released = true;
          release(entry);
        },
      };
    },

    /** True while at least one dialog holds the focus. */
    isHolding() {
      return top() !== null;
    },

    /** Where the focus goes when a dialog closes and its opener can no longer take it. */
    setFallback(fn) {
      fallback = typeof fn === 'function' ? fn : null;
    },

    canTakeFocus,
  };
})();
