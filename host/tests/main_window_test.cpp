// The main window in the X server: its size, title and unread count, its smallest size, closing
// to the tray, the page's pixels, and no GL driver in the program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QSystemTrayIcon>
#include <QWidget>
#include <fstream>
#include <string>
#include <vector>

#include "support/window_host.h"
#include "support/x11_window.h"

namespace orvane {
namespace {

using runtime::Json;
using testing::host;
using testing::pages;
using testing::pump_until;
using testing::state_of;
using testing::x11_centre_colour;

// The size is read from the host and again inside the page. Both giving 460 by 760 shows that the
// page fills the window's whole inner area.
TEST(MainWindow, OpensAt460By760WithTheTitleOrvaneOnTheAppOrigin) {
  ASSERT_TRUE(pages().loaded("main", host->app->origin() + "/"));
  const runtime::WindowState state = state_of("main");
  EXPECT_EQ(state.title, "Orvane");
  EXPECT_EQ(state.inner_size, (runtime::Size{460, 760}));
  EXPECT_TRUE(state.visible);
  EXPECT_TRUE(state.resizable);
  EXPECT_EQ(pages().value("main", "return [window.innerWidth, window.innerHeight];"),
            Json::array({460, 760}));
  EXPECT_EQ(pages().value("main", "return typeof window.__ORVANE_IPC__;"), "object");
}

TEST(MainWindow, ShowsTheUnreadCountInItsTitleAndOnTheTray) {
  QWidget* main = pages().window("main").native();
  host->runtime.show_unread("(3) Orvane", "Orvane: 3 unread", true);
  // The title is read back from the X server and not from the widget, so it needs polling until
  // the change has arrived there.
  EXPECT_TRUE(pump_until([main] { return testing::x11_title(main) == "(3) Orvane"; }))
      << testing::x11_title(main);
  // Whether an icon exists already depends on the desktop the test runs under, so one is made if
  // needed. The count is then reported again, so the checks below do not depend on what a new icon
  // takes over.
  if (host->runtime.tray() == nullptr) {
    runtime::TraySettings tray;
    tray.id = "orvane-tray";
    ASSERT_TRUE(host->runtime.create_tray(tray, nullptr).ok());
    host->runtime.show_unread("(3) Orvane", "Orvane: 3 unread", true);
  }
  EXPECT_EQ(host->runtime.tray()->toolTip().toStdString(), "Orvane: 3 unread");
  // Must be taken while the count is still shown; it is compared with the plain icon at the end.
  const QImage marked = host->runtime.tray()->icon().pixmap(64, 64).toImage();

  host->runtime.show_unread("Orvane", "Orvane", false);
  EXPECT_TRUE(pump_until([main] { return testing::x11_title(main) == "Orvane"; }));
  EXPECT_EQ(host->runtime.tray()->toolTip().toStdString(), "Orvane");
  // The dot is the only difference between the two icons.
  EXPECT_NE(host->runtime.tray()->icon().pixmap(64, 64).toImage(), marked);
}

// Asks for less than the minimum in both directions and expects each to stop at its own limit, so
// 200 by 200 ends as 360 by 560.
TEST(MainWindow, CannotBeMadeSmallerThan360By560) {
  QWidget* window = pages().window("main").native();
  window->resize(200, 200);
  // The page learns its new size some time after the widget does, so the test waits for the width
  // and then checks both sides.
  ASSERT_TRUE(
      pump_until([] { return pages().holds("main", "return window.innerWidth === 360;"); }));
  EXPECT_EQ(pages().value("main", "return [window.innerWidth, window.innerHeight];"),
            Json::array({360, 560}));
  EXPECT_EQ(state_of("main").inner_size, (runtime::Size{360, 560}));

  // The window is shared with other tests, so its usual size is restored and has to reach the page
  // before this test ends.
  window->resize(460, 760);
  ASSERT_TRUE(
      pump_until([] { return pages().holds("main", "return window.innerHeight === 760;"); }));
}

TEST(MainWindow, HidesOnACloseRequestAndKeepsItsPageWhileTheProcessRuns) {
  // A value on the page's window object is lost on a reload, so finding 42 again at the end proves
  // that the same document lived through the hiding.
  ASSERT_EQ(pages().value("main", "window.__kept = 42; return window.__kept;"), 42);
  pages().window("main").native()->close();
  ASSERT_TRUE(pump_until([] { return !state_of("main").visible; }));
  // Closing must do no more than hide: the window can still be found by its label, and no exit has
  // been asked for.
  EXPECT_NE(host->runtime.find_window("main"), nullptr);
  EXPECT_FALSE(host->runtime.exit_requested());

  ASSERT_TRUE(host->runtime.find_window("main")->show().ok());
  ASSERT_TRUE(pump_until([] { return state_of("main").visible; }));
  EXPECT_EQ(pages().value("main", "return window.__kept;"), 42);  // the same page, not reloaded
}

TEST(MainWindow, ReachesTheXServerWithThePageAndStartsNoGlDriverInTheProgram) {
  ASSERT_TRUE(pages().loaded("main", host->app->origin() + "/"));
  QWidget* window = pages().window("main").native();
  // The colour is chosen to be easy to compare: 18, 52 and 86 are 0x12, 0x34 and 0x56, so the
  // centre pixel must read 0x123456. Reading it from the X server proves that the page's drawing
  // got that far.
  pages().value("main", "document.documentElement.style.background = 'rgb(18, 52, 86)';");
  EXPECT_TRUE(pump_until([window] { return x11_centre_colour(window) == 0x123456; }))
      << "the X server shows " << std::hex << x11_centre_colour(window);
  // Removes the inline colour again, since the page stays open for other tests.
  pages().value("main", "document.documentElement.style.background = '';");

  // The engine draws in software here; a GL driver in the program would only cost memory and
  // start-up (a software rasteriser and LLVM).
  std::ifstream maps("/proc/self/maps");
  std::vector<std::string> drivers;
  // Each line describes one mapped region and ends with the file's path, which is cut out after
  // the last space. A library has several regions and can be listed more than once. The file
  // covers this process alone, not any child process.
  for (std::string line; std::getline(maps, line);) {
    if (line.find("/dri/") != std::string::npos || line.find("libLLVM") != std::string::npos ||
        line.find("libEGL_mesa") != std::string::npos)
      drivers.push_back(line.substr(line.rfind(' ') + 1));
  }
  EXPECT_THAT(drivers, ::testing::IsEmpty());
}

}  // namespace
}  // namespace orvane
