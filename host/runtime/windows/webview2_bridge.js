// Injected by the host into every document before its own scripts
// (AddScriptToExecuteOnDocumentCreated); it returns at once outside the top frame of a permitted
// origin. It defines window.__ORVANE_IPC__, the page's way to the host: a call is posted on the
// webview's message channel as "<call id>\n<message>", the message beginning with the run's
// token, and the host answers with "<call id>\n<envelope>". WebView2 hands the host only what
// the top-level document posts, with that document's address; frames reach nothing.
(() => {
  'use strict';
  const origins = __ORVANE_ORIGINS__;
  if (window !== window.top || !origins.includes(window.location.origin)) return;
  const webview = window.chrome && window.chrome.webview;
  if (!webview) return;

  // Taken now, before any page script runs, so that later replacements see nothing.
  const postMessage = webview.postMessage.bind(webview);
  const listen = webview.addEventListener.bind(webview);
  const apply = Reflect.apply;
  const indexOf = String.prototype.indexOf;
  const slice = String.prototype.slice;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const decodeBase64 = window.atob.bind(window);
  const later = window.setTimeout.bind(window);
  const token = __ORVANE_TOKEN__;
  const maxMessage = __ORVANE_MAX_MESSAGE__;
  const head = '{"token":' + stringify(token) + ',';
  const callbacks = Object.create(null);
  const waiting = Object.create(null);
  let nextCallback = 1;
  let nextCall = 1;

  listen('message', (event) => {
    const data = event.data;
    if (typeof data !== 'string') return;
    const cut = apply(indexOf, data, ['\n']);
    const id = apply(slice, data, [0, cut]);
    const call = waiting[id];
    if (cut <= 0 || !call) return;
    delete waiting[id];
    call(apply(slice, data, [cut + 1]));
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
      if (message.length > maxMessage - head.length) return Promise.reject('ipc message is too large');
      const id = String(nextCall);
      nextCall += 1;
      return new Promise((resolve) => {
        waiting[id] = resolve;
        // The page's call is a JSON object: the token becomes its first member.
        postMessage(id + '\n' + head + apply(slice, message, [1]));
      }).then(decode);
    },
    callback(fn) {
      const id = nextCallback;
      nextCallback += 1;
      callbacks[id] = fn;
      return id;
    },
    dropCallback(id) {
      delete callbacks[id];
    },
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
