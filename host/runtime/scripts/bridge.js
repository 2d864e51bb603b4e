// Injected by the host at document start into the top frame of permitted pages, in the page's
// own world. It defines window.__ORVANE_IPC__, the only way the page reaches the host: calls go
// as DOM events to the relay in the host's script world, which alone holds the message channel
// (see relay.js). The host fills in the origins the script may run on (the script's own check;
// the host checks the sender again on every call).
(() => {
  'use strict';
  const origins = __ORVANE_ORIGINS__;
  if (window !== window.top || !origins.includes(window.location.origin)) return;

  // Taken now, before any page script runs, so that later replacements see nothing.
  const dispatch = EventTarget.prototype.dispatchEvent.bind(document);
  const listen = EventTarget.prototype.addEventListener.bind(document);
  const Custom = CustomEvent;
  const apply = Reflect.apply;
  const indexOf = String.prototype.indexOf;
  const slice = String.prototype.slice;
  const charAt = String.prototype.charAt;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const decodeBase64 = window.atob.bind(window);
  const later = window.setTimeout.bind(window);
  // The host refuses longer calls; refusing them here spares the copies on the way.
  const maxMessage = __ORVANE_MAX_MESSAGE__;
  // No prototype: answers and event delivery look entries up without methods the page can replace.
  const callbacks = Object.create(null);
  const waiting = Object.create(null);
  let nextCallback = 1;
  let nextCall = 1;

  listen('orvane-ipc-answer', (event) => {
    const detail = event.detail;
    if (typeof detail !== 'string') return;
    const cut = apply(indexOf, detail, ['\n']);
    const id = apply(slice, detail, [0, cut]);
    const call = waiting[id];
    if (cut <= 0 || !call) return;
    delete waiting[id];
    const text = apply(slice, detail, [cut + 2]);
    if (apply(charAt, detail, [cut + 1]) === '=') call.resolve(text);
    else call.reject(text);
  });

  // Hands a call to the relay; settles with the host's answer text.
  const post = (message) =>
    new Promise((resolve, reject) => {
      const id = String(nextCall);
      nextCall += 1;
      waiting[id] = { resolve, reject };
      const taken = !dispatch(new Custom('orvane-ipc-call', { detail: id + '\n' + message, cancelable: true }));
      if (!taken) {
        delete waiting[id];
        reject('the host did not take the call');
      }
    });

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
        message = stringify({ cmd: command, args: args === undefined ? {} : args });
      } catch (error) {
        return Promise.reject(String(error));
      }
      if (message.length > maxMessage) return Promise.reject('ipc message is too large');
      return post(message).then(decode);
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
