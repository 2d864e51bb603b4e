// Injected by the host at document creation into the top frame of every page, in a script world
// of its own (the Qt WebChannel library runs before it, in the same world). Only this world holds
// the host's message channel: page scripts and frames of any origin run in the page's world,
// where the channel does not exist, so a foreign frame has nothing to post to and cannot load the
// host with forged calls. The bridge in the page's world hands calls over as DOM events on the
// document, which a frame of another origin cannot reach. The relay adds the run's token, which
// proves to the host that a call came this way.
(() => {
  'use strict';
  const origins = __ORVANE_ORIGINS__;
  if (window !== window.top || !origins.includes(window.location.origin)) return;
  const transport = typeof qt === 'object' && qt !== null ? qt.webChannelTransport : undefined;
  if (!transport || typeof QWebChannel !== 'function') return;
  const token = __ORVANE_TOKEN__;
  const maxMessage = __ORVANE_MAX_MESSAGE__;
  const head = '{"token":' + JSON.stringify(token) + ',';

  const answer = (id, text) =>
    document.dispatchEvent(new CustomEvent('orvane-ipc-answer', { detail: id + '\n' + text }));

  // Calls made before the channel is up wait for it.
  let host = null;
  const queued = [];
  new QWebChannel(transport, (channel) => {
    host = channel.objects.orvane;
    host.answered.connect((id, text) => answer(id, text));
    for (const [id, message] of queued) host.post(id, message);
    queued.length = 0;
  });

  document.addEventListener('orvane-ipc-call', (event) => {
    const detail = event.detail;
    if (typeof detail !== 'string') return;
    const cut = detail.indexOf('\n');
    if (cut <= 0 || detail.charAt(cut + 1) !== '{') return;
    // Taken: the bridge learns from this that its call reached the relay.
    event.preventDefault();
    const id = detail.slice(0, cut);
    if (detail.length - cut - 1 > maxMessage - head.length) {
      answer(id, '!ipc message is too large');
      return;
    }
    // The page's call is a JSON object: the token becomes its first member.
    const message = head + detail.slice(cut + 2);
    if (host) host.post(id, message);
    else queued.push([id, message]);
  });
})();
