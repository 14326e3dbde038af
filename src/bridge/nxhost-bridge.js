// The page's one door to the host: window.nxHost. Injected at document start into built-in
// pages only; carries this run's call key. Every member answers a promise; a failure rejects
// with the host's error text itself (a string).
(function () {
  'use strict';
  if (location.protocol !== 'noggintrix:' || window.nxHost) return;

  const CALL_KEY = '__NX_CALL_KEY__';
  const CALL_URL = 'nxipc://localhost/';
  const FILE_URL = 'nxfile://localhost/';
  const POLL_MS = 50;

  let nextCallId = 1;
  let useMessageChannel = false;
  const waiting = [];
  const listeners = new Map();

  class TransportError extends Error {}

  // The message channel lives in the bridge's own script world, which no other frame can
  // reach; this page talks to it through document events that carry only text.
  const relayWaiting = new Map();
  let nextRelayId = 1;
  document.addEventListener('nxhost-relay-answer', (event) => {
    let answer;
    try { answer = JSON.parse(String(event.detail)); } catch (_) { return; }
    const waiter = relayWaiting.get(answer.id);
    if (!waiter) return;
    relayWaiting.delete(answer.id);
    if ('text' in answer) waiter.resolve(answer.text);
    else waiter.reject('the host could not be reached');
  });
  const relay = Object.freeze({
    postMessage: (text) => new Promise((resolve, reject) => {
      const id = nextRelayId++;
      relayWaiting.set(id, { resolve, reject });
      document.dispatchEvent(new CustomEvent('nxhost-relay-call', { detail: JSON.stringify({ id, message: text }) }));
    }),
  });

  function messageChannel() {
    let present = false;
    const pong = () => { present = true; };
    document.addEventListener('nxhost-relay-pong', pong);
    document.dispatchEvent(new CustomEvent('nxhost-relay-ping'));
    document.removeEventListener('nxhost-relay-pong', pong);
    return present ? relay : null;
  }

  function transportReady() {
    return typeof fetch === 'function' || messageChannel() !== null;
  }

  function whenReady() {
    if (transportReady()) return Promise.resolve();
    return new Promise((resolve) => {
      waiting.push(resolve);
      if (waiting.length === 1) setTimeout(pollTransport, POLL_MS);
    });
  }

  function pollTransport() {
    if (!transportReady()) {
      setTimeout(pollTransport, POLL_MS);
      return;
    }
    waiting.splice(0).forEach((resolve) => resolve());
  }

  // Bytes to write: one byte array, or a list of byte arrays written one after another, so that
  // a file built of many parts (a package) is never joined into one large array in the page.
  function toBytes(data) {
    if (Array.isArray(data) && data.length > 0 && data.every((part) => ArrayBuffer.isView(part))) {
      return data.map(toBytes);
    }
    if (data instanceof Uint8Array) return data;
    if (data instanceof ArrayBuffer) return new Uint8Array(data);
    if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
    if (Array.isArray(data)) return Uint8Array.from(data);
    throw 'file contents must be bytes';
  }

  async function callOverScheme(operation, args, bytes, id) {
    const headers = { 'Nx-Callback': 'ok' + id, 'Nx-Error': 'err' + id, 'Nx-Call-Key': CALL_KEY };
    let body;
    if (bytes) {
      headers['Content-Type'] = 'application/octet-stream';
      headers['Nx-Args'] = encodeURIComponent(JSON.stringify(args));
      body = bytes;
    } else {
      headers['Content-Type'] = 'application/json';
      body = JSON.stringify(args);
    }
    let response;
    try {
      response = await fetch(CALL_URL + encodeURIComponent(operation), { method: 'POST', headers, body });
    } catch (_) {
      throw new TransportError();
    }
    const outcome = response.headers.get('Nx-Outcome');
    const type = response.headers.get('Content-Type') || '';
    if (outcome === 'ok' && type.startsWith('application/octet-stream')) {
      return new Uint8Array(await response.arrayBuffer());
    }
    const value = JSON.parse(await response.text());
    if (outcome === 'ok') return value;
    throw value;
  }

  async function callOverMessages(operation, args, bytes, id) {
    const message = {
      operation, args, callback: 'ok' + id, error: 'err' + id, key: CALL_KEY,
      bytes: bytes ? Array.from(bytes) : null,
    };
    const answer = JSON.parse(await messageChannel().postMessage(JSON.stringify(message)));
    if (!answer.ok) throw answer.value;
    return answer.bytes ? Uint8Array.from(answer.bytes) : answer.value;
  }

  async function call(operation, args, bytes) {
    await whenReady();
    const id = nextCallId++;
    if (!useMessageChannel) {
      try {
        return await callOverScheme(operation, args || {}, bytes, id);
      } catch (error) {
        if (!(error instanceof TransportError) || messageChannel() === null) {
          if (error instanceof TransportError) throw 'the host could not be reached';
          throw error;
        }
        useMessageChannel = true;
      }
    }
    return callOverMessages(operation, args || {}, bytes, id);
  }

  // The fast road for the file service, when the host's web-process extension offers it on this
  // window: taken away before any page script runs. A call it cannot carry takes the old road.
  const byteRoad = (() => {
    const hook = window.__nxByteRoad;
    if (hook === undefined) return null;
    delete window.__nxByteRoad;
    return typeof hook === 'function' ? hook : null;
  })();

  function callOverByteRoad(operation, args, bytes) {
    const id = nextCallId++;
    const request = JSON.stringify({ operation, args, callback: 'ok' + id, error: 'err' + id, key: CALL_KEY });
    return new Promise((resolve, reject) => {
      const done = (outcome, payload) => {
        if (outcome === 'ok') resolve(payload instanceof Uint8Array ? payload : JSON.parse(payload));
        else if (outcome === 'error') reject(JSON.parse(payload));
        else reject(new TransportError());
      };
      try { byteRoad(request, bytes || null, done); } catch (_) { reject(new TransportError()); }
    });
  }

  function joined(bytes) {
    if (!Array.isArray(bytes)) return bytes;
    const out = new Uint8Array(bytes.reduce((sum, part) => sum + part.length, 0));
    let at = 0;
    for (const part of bytes) {
      out.set(part, at);
      at += part.length;
    }
    return out;
  }

  // Only the fast road takes a list of byte arrays as it is; the others are given them joined.
  async function fileCall(operation, args, bytes) {
    if (byteRoad) {
      try {
        return await callOverByteRoad(operation, args, bytes);
      } catch (error) {
        if (!(error instanceof TransportError)) throw error;
      }
    }
    return call(operation, args, joined(bytes));
  }

  // Files the user picked in a file field. Only these may be sent to the host as a form: the
  // engine then reads them from the disk in the host's process, far faster than it hands their
  // bytes to the page. It cannot send a file or blob made in the page that way (the host's
  // process fails on it), so the set is filled first, from the engine's own event, before any
  // page listener could swap the field's files.
  const pickedFiles = new WeakSet();
  window.addEventListener('input', (e) => {
    const field = e.target;
    if (!e.isTrusted || !(field instanceof HTMLInputElement) || field.type !== 'file' || !field.files) return;
    for (const file of field.files) pickedFiles.add(file);
  }, true);

  async function writePickedOverScheme(args, file) {
    const id = nextCallId++;
    const headers = { 'Nx-Callback': 'ok' + id, 'Nx-Error': 'err' + id, 'Nx-Call-Key': CALL_KEY,
      'Nx-Args': encodeURIComponent(JSON.stringify(args)), 'Nx-Part-Size': String(file.size) };
    const body = new FormData();
    body.append('bytes', file);
    let response;
    try {
      response = await fetch(CALL_URL + encodeURIComponent('fs.writeFile'), { method: 'POST', headers, body });
    } catch (_) {
      throw new TransportError();
    }
    const value = JSON.parse(await response.text());
    if (response.headers.get('Nx-Outcome') === 'ok') return value;
    throw value;
  }

  // A picked file's bytes go to the host without passing through the page; any other file, or a
  // page without the scheme, reads them here and takes the ordinary write.
  async function writePickedFile(path, file, options) {
    if (!(file instanceof Blob)) throw 'file contents must be a picked file';
    const args = withBase({ path }, options);
    if (pickedFiles.has(file) && !useMessageChannel) {
      await whenReady();
      try {
        return await writePickedOverScheme(args, file);
      } catch (error) {
        if (!(error instanceof TransportError)) throw error;
      }
    }
    return fileCall('fs.writeFile', args, new Uint8Array(await file.arrayBuffer()));
  }

  function withBase(args, options) {
    if (options && options.base) args.base = options.base;
    return args;
  }

  const encoder = new TextEncoder();

  const fs = Object.freeze({
    exists: (path, options) => fileCall('fs.exists', withBase({ path }, options)),
    stat: (path, options) => fileCall('fs.stat', withBase({ path }, options)),
    mkdir: (path, options) => fileCall('fs.mkdir', withBase({ path, recursive: !!(options && options.recursive) }, options)),
    readTextFile: (path, options) => fileCall('fs.readTextFile', withBase({ path }, options)),
    readFile: (path, options) => fileCall('fs.readFile', withBase({ path }, options)),
    writeTextFile: (path, contents, options) =>
      fileCall('fs.writeTextFile', withBase({ path }, options), encoder.encode(String(contents))),
    writeFile: (path, data, options) => {
      let bytes;
      try { bytes = toBytes(data); } catch (text) { return Promise.reject(text); }
      return fileCall('fs.writeFile', withBase({ path }, options), bytes);
    },
    writePickedFile,
    remove: (path, options) => fileCall('fs.remove', withBase({ path, recursive: !!(options && options.recursive) }, options)),
    rename: (oldPath, newPath, options) => {
      const args = { oldPath, newPath };
      if (options && options.base) args.base = options.base;
      if (options && 'oldBase' in options) args.oldBase = options.oldBase;
      if (options && 'newBase' in options) args.newBase = options.newBase;
      return fileCall('fs.rename', args);
    },
    copyFile: (fromPath, toPath, options) => fileCall('fs.copyFile', withBase({ fromPath, toPath }, options)),
    readDir: (path, options) => fileCall('fs.readDir', withBase({ path }, options)),
  });

  const dialog = Object.freeze({
    open: (options) => call('dialog.open', options || {}),
    save: (options) => call('dialog.save', options || {}),
    message: (text) => call('dialog.message', { message: String(text) }),
  });

  const event = Object.freeze({
    listen: async (name, handler) => {
      await call('event.listen', { event: String(name) });
      if (!listeners.has(name)) listeners.set(name, new Set());
      const entry = (payload) => handler({ event: name, payload });
      listeners.get(name).add(entry);
      return () => {
        const set = listeners.get(name);
        if (!set || !set.delete(entry)) return;
        if (set.size === 0) {
          listeners.delete(name);
          call('event.unlisten', { event: String(name) }).catch(() => {});
        }
      };
    },
  });

  const windows = Object.freeze({
    getAll: () => call('window.getAll', {}),
    show: (label) => call('window.show', { label }),
    setFocus: (label) => call('window.setFocus', { label }),
    create: (label, options) => call('window.create', Object.assign({}, options || {}, { label })),
  });

  const nxHost = {
    invoke: (command, args = {}) => call(String(command), args),
    fs,
    dialog,
    event,
    window: windows,
    convertFileSrc: (path) => FILE_URL + encodeURIComponent(String(path)),
  };
  // The host delivers its events here; not enumerable, not part of the page's surface.
  Object.defineProperty(nxHost, '__emit', {
    value: (name, payload) => {
      const set = listeners.get(name);
      if (set) [...set].forEach((entry) => { try { entry(payload); } catch (e) { console.error(e); } });
    },
  });
  Object.defineProperty(window, 'nxHost', { value: Object.freeze(nxHost), enumerable: true });
})();
