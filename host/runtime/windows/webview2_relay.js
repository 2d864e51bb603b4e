// Injected by the host into every document before its own scripts, after the page-world bridge
// (runtime/scripts/bridge.js); it returns at once outside the top frame of a permitted origin.
// It takes the bridge's calls (DOM events on the document, which a frame of another origin cannot
// reach) and posts each on the webview's message channel as "<call id>\n<message>", the run's
// token added as the message's first member; the host answers "<call id>\n<envelope>".
// WebView2 hands the host only what the top-level document posts, with that document's address:
// frames have a channel of their own, to which the host never listens.
(() => {
  'use strict';
  const origins = __ORVANE_ORIGINS__;
  if (window !== window.top || !origins.includes(window.location.origin)) return;
  const webview = window.chrome && window.chrome.webview;
  if (!webview) return;
  // Taken now, before any page script runs, so that later replacements see nothing.
  const post = webview.postMessage.bind(webview);
  const listen = webview.addEventListener.bind(webview);
  const dispatch = EventTarget.prototype.dispatchEvent.bind(document);
  const Custom = CustomEvent;
  const apply = Reflect.apply;
  const indexOf = String.prototype.indexOf;
  const slice = String.prototype.slice;
  const charAt = String.prototype.charAt;
  const token = __ORVANE_TOKEN__;
  const maxMessage = __ORVANE_MAX_MESSAGE__;
  const head = '{"token":' + JSON.stringify(token) + ',';

  const answer = (id, text) => dispatch(new Custom('orvane-ipc-answer', { detail: id + '\n' + text }));

  listen('message', (event) => {
    const data = event.data;
    if (typeof data !== 'string') return;
    const cut = apply(indexOf, data, ['\n']);
    if (cut <= 0) return;
    answer(apply(slice, data, [0, cut]), '=' + apply(slice, data, [cut + 1]));
  });

  document.addEventListener('orvane-ipc-call', (event) => {
    const detail = event.detail;
    if (typeof detail !== 'string') return;
    const cut = apply(indexOf, detail, ['\n']);
    if (cut <= 0 || apply(charAt, detail, [cut + 1]) !== '{') return;
    // Taken: the bridge learns from this that its call reached the relay.
    event.preventDefault();
    const id = apply(slice, detail, [0, cut]);
    if (detail.length - cut - 1 > maxMessage - head.length) {
      answer(id, '!ipc message is too large');
      return;
    }
    // The page's call is a JSON object: the token becomes its first member.
    post(id + '\n' + head + apply(slice, detail, [cut + 2]));
  });
})();
