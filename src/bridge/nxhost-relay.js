// Runs in the bridge's own script world, in the top frame of built-in pages only: the one place
// where the host's message channel can be reached. It relays text between the page's nxHost
// and the host through document events; frames of other origins can reach neither.
(function () {
  'use strict';
  if (location.protocol !== 'noggintrix:') return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.nxipc;
  if (!channel) return;

  document.addEventListener('nxhost-relay-ping', () => {
    document.dispatchEvent(new CustomEvent('nxhost-relay-pong'));
  });
  document.addEventListener('nxhost-relay-call', (event) => {
    let request;
    try {
      request = JSON.parse(String(event.detail));
    } catch (_) {
      return;
    }
    const answer = (outcome) => document.dispatchEvent(new CustomEvent('nxhost-relay-answer', {
      detail: JSON.stringify(Object.assign({ id: request.id }, outcome)),
    }));
    channel.postMessage(String(request.message)).then(
      (text) => answer({ text: String(text) }),
      (error) => answer({ failure: String((error && error.message) || error) }));
  });
})();
