// The one rule for the text of a failure shown to the user: a host rejection arrives as the text
// itself, a page error carries its message; anything else (an object without a message,
// undefined, a thrown number) shows the caller's fallback sentence rather than "undefined" or
// "[object Object]".

const FAILURE_TEXT_FALLBACK = 'Something went wrong.';

function failureText(err, fallback = FAILURE_TEXT_FALLBACK) {
  if (typeof err === 'string' && err.trim() !== '') return err;
  if (err && typeof err === 'object' && typeof err.message === 'string' && err.message.trim() !== '') return err.message;
  return fallback;
}
