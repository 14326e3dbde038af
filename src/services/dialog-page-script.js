// The page's alert shows a native message box and returns at once: the page never waits on it.
(function () {
  'use strict';
  if (!window.nxHost) return;
  window.alert = function (message) {
    const text = arguments.length === 0 ? '' : String(message);
    window.nxHost.dialog.message(text).catch((error) => console.error('alert failed:', error));
  };
})();
