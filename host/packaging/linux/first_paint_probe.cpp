// Watches an X server from outside a program for its main window's first paint, as the window
// system sees it: the installed program is a separate process, so nothing of GTK (or whichever
// toolkit the program uses) is asked; only the X server's own properties and pixels count.
//
//   orvane_first_paint_probe CLASS TITLE RRGGBB
//
// Waits for a viewable top-level window whose WM_CLASS class is CLASS and whose name is TITLE,
// then for the X server to show the colour RRGGBB over most of it (a page's background fills
// the window once painted; an unpainted window shows the toolkit's own background). It prints
// what it saw and exits 0. It never gives up by itself: the caller bounds the wait.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

struct ImageDestroyer {
  void operator()(XImage* image) const { XDestroyImage(image); }
};
using ImagePtr = std::unique_ptr<XImage, ImageDestroyer>;

struct XFreer {
  void operator()(void* data) const {
    if (data != nullptr) XFree(data);
  }
};
template <typename T>
using XPtr = std::unique_ptr<T, XFreer>;

struct Seen {
  Window id = 0;
  std::string instance;
  int width = 0;
  int height = 0;
};

// The window's WM_CLASS as the X server holds it: {instance, class}.
std::optional<std::pair<std::string, std::string>> window_class(Display* display, Window id) {
  XClassHint hint{};
  if (XGetClassHint(display, id, &hint) == 0) return std::nullopt;
  const XPtr<char> name(hint.res_name);
  const XPtr<char> klass(hint.res_class);
  if (!name || !klass) return std::nullopt;
  return std::make_pair(std::string(name.get()), std::string(klass.get()));
}

std::string window_name(Display* display, Window id) {
  char* raw = nullptr;
  if (XFetchName(display, id, &raw) == 0) return {};
  const XPtr<char> name(raw);
  return name ? std::string(name.get()) : std::string();
}

// Top-level windows are the root's children without a window manager, their grandchildren
// with a reparenting one.
void collect_windows(Display* display, Window parent, int depth, std::vector<Window>& out) {
  Window root = 0;
  Window up = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) return;
  const XPtr<Window> owned(children);
  for (unsigned int i = 0; i < count; ++i) {
    out.push_back(children[i]);
    if (depth > 0) collect_windows(display, children[i], depth - 1, out);
  }
}

std::optional<Seen> find_window(Display* display, const std::string& klass,
                                const std::string& title) {
  std::vector<Window> windows;
  collect_windows(display, DefaultRootWindow(display), 1, windows);
  for (const Window id : windows) {
    const auto names = window_class(display, id);
    if (!names || names->second != klass || window_name(display, id) != title) continue;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, id, &attributes) == 0) continue;
    if (attributes.map_state != IsViewable) continue;
    return Seen{id, names->first, attributes.width, attributes.height};
  }
  return std::nullopt;
}

// The share of the window's pixels, in percent, that the X server shows in the colour.
int colour_share(Display* display, const Seen& window, unsigned long colour) {
  const ImagePtr image(XGetImage(display, window.id, 0, 0, static_cast<unsigned>(window.width),
                                 static_cast<unsigned>(window.height), AllPlanes, ZPixmap));
  if (!image) return 0;
  long matching = 0;
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      // A 24-bit TrueColor visual, as Xvfb's: the pixel is 0xRRGGBB already.
      if ((XGetPixel(image.get(), x, y) & 0xffffffUL) == colour) ++matching;
    }
  }
  return static_cast<int>(matching * 100 / (static_cast<long>(window.width) * window.height));
}

// Errors of a window that went away between two requests are expected here, not fatal.
int ignore_errors(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s CLASS TITLE RRGGBB\n", argv[0]);
    return 1;
  }
  const std::string klass = argv[1];
  const std::string title = argv[2];
  char* end = nullptr;
  const unsigned long colour = std::strtoul(argv[3], &end, 16);
  if (end == argv[3] || *end != '\0' || colour > 0xffffffUL) {
    std::fprintf(stderr, "not a colour: %s\n", argv[3]);
    return 1;
  }
  const DisplayPtr display(XOpenDisplay(nullptr));
  if (!display) {
    std::fprintf(stderr, "cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(ignore_errors);

  // More than half of the window: the page's background, not a stray pixel of the same colour.
  constexpr int kPaintedShare = 50;
  bool mapped = false;
  for (;;) {
    if (const auto window = find_window(display.get(), klass, title)) {
      if (!mapped) {
        std::printf("mapped: WM_CLASS \"%s\", \"%s\", title \"%s\", %dx%d\n",
                    window->instance.c_str(), klass.c_str(), title.c_str(), window->width,
                    window->height);
        std::fflush(stdout);
        mapped = true;
      }
      const int share = colour_share(display.get(), *window, colour);
      if (share > kPaintedShare) {
        std::printf("painted: %d%% of the window shows #%06lx\n", share, colour);
        return 0;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}
