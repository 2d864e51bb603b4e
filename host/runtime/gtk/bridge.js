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
  const token = __ORVANE_TOKEN__;
  const callbacks = new Map();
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
      return post(message).then(decode, (error) => {
        throw (error && error.message) || String(error);
      });
    },
    // Keeps a function for the host to call back (event delivery); answers its id.
    callback(fn) {
      const id = nextCallback;
      nextCallback += 1;
      callbacks.set(id, fn);
      return id;
    },
    dropCallback(id) {
      callbacks.delete(id);
    },
    // Called by the host with an event's payload for the listed callbacks.
    __deliver(ids, payload) {
      for (const id of ids) {
        const fn = callbacks.get(id);
        if (!fn) continue;
        try {
          fn(payload);
        } catch (error) {
          setTimeout(() => {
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
