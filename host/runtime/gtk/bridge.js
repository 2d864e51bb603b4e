// Injected by the host at document start into the top frame of permitted pages. It defines
// window.__ORVANE_IPC__, the only way the page reaches the host. The host fills in the token,
// which proves to it that a call came through this script, and the origins the script may
// run on (the script's own check; the host checks the sender again on every call).
(() => {
  'use strict';
  const origins = __ORVANE_ORIGINS__;
  if (window !== window.top || !origins.includes(window.location.origin)) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.orvane;
  if (!channel) return;

  // Taken now, before any page script runs, so that later replacements see nothing.
  const post = channel.postMessage.bind(channel);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const decodeBase64 = window.atob.bind(window);
  const later = window.setTimeout.bind(window);
  const token = __ORVANE_TOKEN__;
  // The host refuses longer calls; refusing them here spares it the copy.
  const maxMessage = __ORVANE_MAX_MESSAGE__;
  // No prototype: event delivery looks callbacks up without methods the page can replace.
  const callbacks = Object.create(null);
  let nextCallback = 1;

  const decode = (text) => {
    const envelope = parse(text);
    if ('err' in envelope) throw envelope.err;
    if ('bytes' in envelope) {
      const raw = decodeBase64(envelope.bytes);
      const bytes = new Uint8Array(raw.length);
      for (let i = 0; i < raw.length; i += 1) bytes[i] = raw.charCodeAt(i);
      return bytes;
    }
    return envelope.ok;
  };

  const ipc = {
    // Calls a host command; resolves with its value, rejects with its error text.
    invoke(command, args) {
      let message;
      try {
        message = stringify({ token, cmd: command, args: args === undefined ? {} : args });
      } catch (error) {
        return Promise.reject(String(error));
      }
      if (message.length > maxMessage) return Promise.reject('ipc message is too large');
      return post(message).then(decode, (error) => {
        throw (error && error.message) || String(error);
      });
    },
    // Keeps a function for the host to call back (event delivery); answers its id.
    callback(fn) {
      const id = nextCallback;
      nextCallback += 1;
      callbacks[id] = fn;
      return id;
    },
    dropCallback(id) {
      delete callbacks[id];
    },
    // Called by the host with an event's payload for the listed callbacks (a plain array the
    // host wrote, walked by index: no iterator the page could replace).
    __deliver(ids, payload) {
      for (let i = 0; i < ids.length; i += 1) {
        const fn = callbacks[ids[i]];
        if (typeof fn !== 'function') continue;
        try {
          fn(payload);
        } catch (error) {
          later(() => {
            throw error;
          });
        }
      }
    },
  };
  Object.defineProperty(window, '__ORVANE_IPC__', {
    value: Object.freeze(ipc),
    writable: false,
    enumerable: false,
    configurable: false,
  });
})();
