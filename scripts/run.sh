#!/usr/bin/env bash
# `make run`: opens the desktop host on its packaged web client. Without a display the host
# cannot open a window, so the same build of the web client is served on loopback instead.
set -euo pipefail
cd "$(dirname "$0")/.."

host=${BUILD:-build}/host/orvane
port=${PORT:-4173}

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  if [ ! -x "$host" ]; then
    echo "run: $host is missing; build it with make host" >&2
    exit 1
  fi
  # Chromium's sandbox, which Qt WebEngine keeps on, cannot start for root: a developer running
  # as root gets it off, with a word; members never run the program as root.
  if [ "$(id -u)" -eq 0 ] && [ -z "${QTWEBENGINE_DISABLE_SANDBOX:-}" ]; then
    echo "run: running as root, so the web engine's sandbox is off for this run" >&2
    export QTWEBENGINE_DISABLE_SANDBOX=1
  fi
  exec "$host" "$@"
fi

echo "run: no display (DISPLAY and WAYLAND_DISPLAY are both empty), so the desktop host cannot open its window."
echo "run: serving the web client on loopback instead: http://127.0.0.1:$port/  (Ctrl-C stops it)"
# The static host's rules: a client route gets the page, an unknown path the not-found page.
exec python3 - "$port" web/dist <<'EOF'
import functools, http.server, os, sys

port, root = int(sys.argv[1]), sys.argv[2]
routes = []
try:
    with open(os.path.join(root, '_redirects')) as rules:
        for line in rules:
            fields = line.split('#', 1)[0].split()
            if len(fields) >= 3 and fields[2] == '200':
                routes.append((fields[0], fields[1]))
except FileNotFoundError:
    pass

def rewrite(path):
    for pattern, target in routes:
        if path == pattern or (pattern.endswith('/*') and path.startswith(pattern[:-1])):
            return target
    return None

class Handler(http.server.SimpleHTTPRequestHandler):
    def send_head(self):
        path = self.path.split('?', 1)[0].split('#', 1)[0]
        if path != '/' and not os.path.isfile(self.translate_path(path)):
            target = rewrite(path)
            if target is None:
                return self.not_found()
            self.path = target
        return super().send_head()

    def not_found(self):
        page = os.path.join(root, '404.html')
        body = open(page, 'rb').read() if os.path.isfile(page) else b'Not found'
        self.send_response(404)
        self.send_header('Content-Type', 'text/html; charset=utf-8')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        return None

http.server.ThreadingHTTPServer(('127.0.0.1', port), functools.partial(Handler, directory=root)).serve_forever()
EOF
