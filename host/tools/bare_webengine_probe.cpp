// orvane_bare_webengine_probe: the least Qt WebEngine can cost for one page, for `make bench` to
// set beside the host. A QApplication and one QWebEngineView at the main window's size, on Qt's
// default profile and settings, with nothing of the host in it (no bridge, relay, tray, scheme or
// switches). It loads the address given, prints
//   first-paint <milliseconds since the Unix epoch>
// once, and keeps running until it is ended, so that its memory can be measured.
//   orvane_bare_webengine_probe <url>
#include <QApplication>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QWebEngineView>
#include <cmath>
#include <iostream>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: orvane_bare_webengine_probe <url>\n";
    return 2;
  }
  QApplication application(argc, argv);
  QWebEngineView view;
  view.resize(460, 760);
  view.load(QUrl(QString::fromLocal8Bit(argv[1])));
  view.show();

  bool reported = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&view, &reported, &poll] {
    view.page()->runJavaScript(
        "(() => { const paint = performance.getEntriesByName('first-contentful-paint')[0];"
        " return paint ? performance.timeOrigin + paint.startTime : null })()",
        [&reported, &poll](const QVariant& value) {
          if (reported || !value.isValid() || value.isNull()) return;
          reported = true;
          poll.stop();
          std::cout << "first-paint " << std::llround(value.toDouble()) << std::endl;
        });
  });
  poll.start(20);
  return QApplication::exec();
}
