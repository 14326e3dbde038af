// Links that ask for a new window open in the system's browser, mail or phone handler instead.
(function () {
  'use strict';
  if (!window.nxHost) return;
  const EXTERNAL = ['http://', 'https://', 'mailto:', 'tel:'];

  function onClick(event) {
    const link = event.target instanceof Element ? event.target.closest('a') : null;
    if (!link) return;
    const href = link.href || '';
    if (!href || link.target !== '_blank' || !EXTERNAL.some((prefix) => href.startsWith(prefix))) return;
    event.preventDefault();
    window.nxHost.invoke('opener.openUrl', { url: href }).catch((error) => console.error('link failed:', error));
  }

  function listen() { document.body.addEventListener('click', onClick); }
  if (document.readyState === 'interactive' || document.readyState === 'complete') listen();
  else document.addEventListener('DOMContentLoaded', listen);
})();
