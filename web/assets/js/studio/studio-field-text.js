// How a studio editor control shows a stored text and what it gives back. A one-line field
// drops line breaks from what it shows and a text area turns "\r\n" into "\n", so reading a
// control back would change a stored text the user never touched. Here a control that still
// shows what it was given gives back the stored text itself; a text with line breaks is shown
// in a text area, where it can be read and edited with them; and an edit keeps the line-break
// style ("\r\n", "\r" or "\n") of the text it replaces.

var StudioFieldText = (function () {
  const LINE_BREAK = /\r\n?|\n/;
  const MAX_ROWS = 8;

  function hasLineBreak(text) {
    return LINE_BREAK.test(text);
  }

  /** What `control` shows for `text`, as its value reads. */
  function shownForm(control, text) {
    if (control instanceof HTMLTextAreaElement) return text.replace(/\r\n?/g, '\n');
    if (control instanceof HTMLInputElement) return text.replace(/[\r\n]/g, '');
    return text;
  }

  /** Whether the control still shows `stored`, as it would when given it. */
  function showsStored(control, stored) {
    return control.value === shownForm(control, stored);
  }

  /** The control's text, its line breaks written as the first one of `stored` is. */
  function edited(control, stored) {
    const style = LINE_BREAK.exec(stored);
    const text = control.value;
    return style && style[0] !== '\n' ? text.replace(/\n/g, style[0]) : text;
  }

  /** What the control gives back for a field that held `stored`. */
  function kept(control, stored) {
    return showsStored(control, stored) ? stored : edited(control, stored);
  }

  /**
   * Puts `text` into a one-line field; a text with line breaks goes into a text area of as many
   * rows (up to a few) that takes the field's place and attributes. Answers the control that
   * shows the text.
   */
  function show(control, text) {
    if (!(control instanceof HTMLInputElement) || !hasLineBreak(text)) {
      control.value = text;
      return control;
    }
    const area = document.createElement('textarea');
    for (const { name, value } of control.attributes) if (name !== 'type' && name !== 'value') area.setAttribute(name, value);
    area.rows = Math.min(text.split(LINE_BREAK).length, MAX_ROWS);
    area.value = text;
    control.replaceWith(area);
    return area;
  }

  return Object.freeze({ showsStored, edited, kept, show });
})();
