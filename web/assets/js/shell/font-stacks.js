// Leaves out of the style sheets' font stacks the named families this machine does not have,
// before the page's first layout. The stacks name the usual fonts of several desktops (Georgia,
// Arial, "Segoe UI"…), and the web engine looks every listed family up again for each size and
// weight it draws: on a desktop without them that is a good part of the first drawing's time, for
// names that never draw anything. The host says which families are there (`find_font_families`);
// a family it has keeps its place, so what is drawn is the same. Without an answer nothing changes.
// A family the sheets bring themselves (`@font-face`) is never asked about and always stays.
// The body is not drawn until then (the root's `nx-starting` class): a drawing with the whole
// stacks would be thrown away by the trim, and costs about what the trim saves.
// The sheets' own faces are loaded in the same wait: while a face of a stack is not loaded, the
// engine holds its last-resort font (here DejaVu Serif, regular and bold) for every weight drawn,
// two font files mapped for nothing.
//
// Page-wide name: FontStacks (familiesOf, trimStack, whenSettled).

var FontStacks = (function () {
  // Keywords and generic names: never sent, never left out.
  const KEEP = new Set(['serif', 'sans-serif', 'monospace', 'cursive', 'fantasy', 'system-ui', 'ui-serif',
    'ui-sans-serif', 'ui-monospace', 'ui-rounded', 'emoji', 'math', 'fangsong', 'inherit', 'initial', 'unset',
    'revert', 'revert-layer']);
  const COMMAND = 'find_font_families';
  const MAX_FAMILIES = 64;
  const ANSWER_LIMIT_MS = 1000;

  /** The comma-separated entries of a stack, trimmed; a `var()` or other function stays whole. */
  function familiesOf(value) {
    const entries = [];
    let depth = 0;
    let quote = '';
    let start = 0;
    for (let i = 0; i < value.length; i++) {
      const c = value[i];
      if (quote) {
        if (c === quote) quote = '';
      } else if (c === '"' || c === "'") {
        quote = c;
      } else if (c === '(') {
        depth++;
      } else if (c === ')') {
        depth--;
      } else if (c === ',' && depth === 0) {
        entries.push(value.slice(start, i).trim());
        start = i + 1;
      }
    }
    entries.push(value.slice(start).trim());
    return entries.filter((entry) => entry !== '');
  }

  /** The family an entry names, or '' for a generic name, a keyword or a function. */
  function familyOf(entry) {
    if (entry.includes('(') || KEEP.has(entry.toLowerCase())) return '';
    return entry.replace(/^(["'])(.*)\1$/, '$2').trim();
  }

  /** `value` without the entries whose family is in `missing`; unchanged when all would go. */
  function trimStack(value, missing) {
    const entries = familiesOf(value);
    const kept = entries.filter((entry) => !missing.has(familyOf(entry)));
    return kept.length === entries.length || kept.length === 0 ? value : kept.join(', ');
  }

  // The sheets keep their font tokens (custom properties) on the root and body rules; only those
  // rules have every declaration read, which keeps the walk short before the first layout.
  const TOKEN_RULE = /^\s*(:root|body)\b/;

  function isFontToken(property) {
    return property.startsWith('--') && property.includes('font');
  }

  function isFontFace(rule) {
    return typeof CSSFontFaceRule !== 'undefined' && rule instanceof CSSFontFaceRule;
  }

  /** Calls `visit(style, property)` for every font stack of the page's own sheets and
   * `own(family)` for every family a sheet brings itself. */
  function eachStack(visit, own) {
    const walk = (rules) => {
      for (const rule of rules) {
        if (isFontFace(rule)) {
          own(familyOf(rule.style.getPropertyValue('font-family')));
          continue;
        }
        if (rule.cssRules) walk(rule.cssRules);
        const style = rule.style;
        if (!style) continue;
        if (style.getPropertyValue('font-family')) visit(style, 'font-family');
        if (!TOKEN_RULE.test(rule.selectorText || '')) continue;
        for (let i = 0; i < style.length; i++) {
          if (isFontToken(style[i])) visit(style, style[i]);
        }
      }
    };
    for (const sheet of Array.from(document.styleSheets)) {
      let rules = null;
      try {
        rules = sheet.cssRules;
      } catch (_) {
        continue;
      }
      if (rules) walk(rules);
    }
  }

  /** Every stack as [style, property] and the sheets' own families, found once: the walk is the
   * costly part of a trim. */
  function pageStacks() {
    const stacks = [];
    const own = new Set();
    eachStack((style, property) => stacks.push([style, property]), (family) => own.add(family));
    return { stacks, own };
  }

  function namedFamilies(stacks, own) {
    const names = new Set();
    for (const [style, property] of stacks) {
      for (const entry of familiesOf(style.getPropertyValue(property))) {
        const family = familyOf(entry);
        if (family !== '' && !own.has(family)) names.add(family);
      }
    }
    return Array.from(names).slice(0, MAX_FAMILIES);
  }

  function trimSheets(stacks, missing) {
    for (const [style, property] of stacks) {
      const value = style.getPropertyValue(property);
      const trimmed = trimStack(value, missing);
      if (trimmed !== value) style.setProperty(property, trimmed, style.getPropertyPriority(property));
    }
  }

  /** Loads every face the sheets bring (whatever its range); a face that fails is left to the engine. */
  function loadOwnFaces() {
    if (typeof document === 'undefined' || !document.fonts) return Promise.resolve();
    return Promise.all(Array.from(document.fonts, (face) => face.load().catch(() => {})));
  }

  let trimmed = null;

  /** Asks the host once; resolves when the stacks are trimmed, or left whole on any failure, and the
   * sheets' own faces are in. */
  function whenTrimmed() {
    if (!trimmed) {
      const ownFaces = loadOwnFaces();
      trimmed = Promise.resolve().then(async () => {
        const host = window.nxHost;
        const { stacks, own } = pageStacks();
        const families = namedFamilies(stacks, own);
        if (!host || typeof host.invoke !== 'function' || families.length === 0) return;
        const installed = await host.invoke(COMMAND, { families });
        if (!Array.isArray(installed)) return;
        // Only families asked about and not answered leave; a name past the limit stays.
        const missing = new Set(families.filter((name) => !installed.includes(name)));
        if (missing.size > 0) trimSheets(stacks, missing);
      }).catch((err) => {
        console.warn('The font stacks stay whole:', err);
      }).then(() => ownFaces);
    }
    return trimmed;
  }

  let settled = null;

  /** Resolves once the stacks are trimmed or left whole, or when a host that does not answer has
   * had its time: what the page waits for before it is drawn. */
  function whenSettled() {
    if (!settled) settled = Promise.race([whenTrimmed(), new Promise((resolve) => setTimeout(resolve, ANSWER_LIMIT_MS))]);
    return settled;
  }

  return { familiesOf, trimStack, whenSettled };
})();

// Asked at once, so the answer is in before the start-up's first layout.
if (typeof document !== 'undefined') {
  FontStacks.whenSettled().then(() => {
    if (document.documentElement) document.documentElement.classList.remove('nx-starting');
  });
}
