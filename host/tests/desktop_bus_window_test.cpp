// Window tests of what the program shows through the desktop's session bus: the tray as a
// StatusNotifierItem with its menu (com.canonical.dbusmenu), and the web notifications of the
// main window's page through the notification service. The program starts as it always does,
// its pages on a loopback app origin; the desktop's side is orvane_desktop_bus_double, which
// owns the service and the watcher on a private session bus and runs this test under it.
//
// The tests run in the order written inside the program's event loop; the last chooses "Quit"
// from the exported menu, and the run must then end with status 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>
#include <string>
#include <vector>

#include "app/product.h"
#include "runtime/qt/qt_runtime.h"
#include "support/host_run.h"
#include "support/loopback_server.h"
#include "support/page_driver.h"
#include "support/x11_window.h"

namespace orvane {
namespace {

using runtime::Json;
using testing::HttpExchange;
using testing::HttpReply;
using testing::LoopbackServer;
using testing::pump_until;
using testing::x11_focused;
using testing::x11_viewable;

HttpReply page(const HttpExchange& exchange) {
  return HttpReply{200,
                   "OK",
                   {{"Content-Type", "text/html; charset=utf-8"}},
                   {"<!doctype html><html><head><title>page</title></head><body>" +
                    exchange.target + "</body></html>"}};
}

struct Run {
  LoopbackServer app{page};
  LoopbackServer foreign{page};
  LoopbackServer api{[](const HttpExchange&) { return HttpReply{404, "Not Found", {}, {"{}"}}; }};
  testing::HostUnderTest host{app.origin()};
  // What the tray exported, found by the first test.
  QString tray_service;
  QString menu_path;
};

Run* run = nullptr;

testing::PageDriver& pages() {
  return run->host.pages;
}
runtime::WindowState state_of(std::string_view label) {
  return run->host.runtime.find_window(label)->state().value();
}
QWidget* native(std::string_view label) {
  return pages().window(label).native();
}

void pump(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A call on the session bus, answered while the event loop runs: the tray's objects live on
// this thread, and a blocking call to them would wait on itself.
QDBusMessage call(const QDBusMessage& message) {
  QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(message, 20000);
  pump_until([&pending] { return pending.isFinished(); }, std::chrono::seconds(25));
  pending.waitForFinished();
  return pending.reply();
}

QDBusMessage to_double(const char* method, const QVariantList& arguments = {}) {
  QDBusMessage message = QDBusMessage::createMethodCall("example.orvane.TestDouble", "/Control",
                                                        "example.orvane.TestDouble", method);
  message.setArguments(arguments);
  return call(message);
}

// What the program asked of the notification service: {"notes": [...], "closeRequests": [...]}.
Json service() {
  const QDBusMessage reply = to_double("Notifications");
  if (reply.type() != QDBusMessage::ReplyMessage) {
    ADD_FAILURE() << "the desktop double does not answer: " << reply.errorMessage().toStdString();
    return Json{{"notes", Json::array()}, {"closeRequests", Json::array()}};
  }
  return Json::parse(reply.arguments().value(0).toString().toStdString());
}

std::size_t notes() {
  return service()["notes"].size();
}

bool notes_reach(std::size_t count) {
  return pump_until([count] { return notes() >= count; });
}

struct MenuNode {
  int id = 0;
  QVariantMap properties;
  std::vector<MenuNode> children;
};

MenuNode read_node(const QDBusArgument& argument) {
  MenuNode node;
  argument.beginStructure();
  argument >> node.id >> node.properties;
  argument.beginArray();
  while (!argument.atEnd()) {
    QDBusVariant child;
    argument >> child;
    node.children.push_back(read_node(qvariant_cast<QDBusArgument>(child.variant())));
  }
  argument.endArray();
  argument.endStructure();
  return node;
}

// The tray's whole menu as a host of the desktop's tray reads it.
MenuNode menu_layout() {
  QDBusMessage get = QDBusMessage::createMethodCall(run->tray_service, run->menu_path,
                                                    "com.canonical.dbusmenu", "GetLayout");
  get << 0 << -1 << QStringList{};
  const QDBusMessage reply = call(get);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
    ADD_FAILURE() << "GetLayout: " << reply.errorMessage().toStdString();
    return {};
  }
  return read_node(qvariant_cast<QDBusArgument>(reply.arguments().at(1)));
}

// Chooses the item labelled `label` the way a desktop's tray does.
void choose_in_menu(const QString& label) {
  for (const MenuNode& item : menu_layout().children) {
    if (item.properties.value("label").toString() != label) continue;
    QDBusMessage event = QDBusMessage::createMethodCall(run->tray_service, run->menu_path,
                                                        "com.canonical.dbusmenu", "Event");
    event << item.id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0U;
    const QDBusMessage reply = call(event);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    return;
  }
  ADD_FAILURE() << "the menu has no item " << label.toStdString();
}

// --- The tray ------------------------------------------------------------------------------

TEST(Tray, RegistersItsItemWithTheDesktopsWatcher) {
  ASSERT_TRUE(pages().loaded("main", run->app.origin() + "/"));
  Json items;
  // The program registers its item without waiting for the watcher's answer.
  pump_until([&items] {
    items = Json::parse(to_double("Items").arguments().value(0).toString().toStdString(), nullptr,
                        false);
    return items.is_array() && !items.empty();
  });
  ASSERT_EQ(items.size(), 1U) << items.dump();
  run->tray_service = QString::fromStdString(items[0]["service"].get<std::string>());

  // The name it registered is this program's.
  QDBusMessage owner =
      QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus", "GetConnectionUnixProcessID");
  owner << run->tray_service;
  EXPECT_EQ(call(owner).arguments().value(0).toUInt(), static_cast<uint>(getpid()));

  QDBusMessage menu = QDBusMessage::createMethodCall(run->tray_service, "/StatusNotifierItem",
                                                     "org.freedesktop.DBus.Properties", "Get");
  menu << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Menu");
  const QDBusMessage reply = call(menu);
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  run->menu_path = qvariant_cast<QDBusVariant>(reply.arguments().value(0))
                       .variant()
                       .value<QDBusObjectPath>()
                       .path();
  EXPECT_FALSE(run->menu_path.isEmpty() || run->menu_path == "/") << "the item has no menu";
}

TEST(Tray, ExportsExactlyTheThreePlainItems) {
  ASSERT_FALSE(run->menu_path.isEmpty());
  const MenuNode root = menu_layout();
  std::vector<std::string> labels;
  for (const MenuNode& item : root.children) {
    labels.push_back(item.properties.value("label").toString().toStdString());
    SCOPED_TRACE(labels.back());
    // Enabled and shown (the properties' defaults), no separator, accelerator, toggle or
    // submenu.
    EXPECT_TRUE(item.properties.value("enabled", true).toBool());
    EXPECT_TRUE(item.properties.value("visible", true).toBool());
    EXPECT_FALSE(item.properties.contains("type"))
        << item.properties.value("type").toString().toStdString();
    EXPECT_FALSE(item.properties.contains("shortcut"));
    EXPECT_FALSE(item.properties.contains("toggle-type"));
    EXPECT_TRUE(item.children.empty());
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"Show Orvane", "Show active call", "Quit"}));
}

TEST(Tray, ShowOrvaneChosenOnTheDesktopBringsBackTheSamePageWithFocus) {
  ASSERT_FALSE(run->menu_path.isEmpty());
  ASSERT_EQ(pages().value("main", "window.__kept = 42; return window.__kept;"), 42);
  native("main")->close();
  ASSERT_TRUE(pump_until([] { return !state_of("main").visible; }));

  choose_in_menu("Show Orvane");
  EXPECT_TRUE(pump_until([] { return state_of("main").visible; }));
  EXPECT_TRUE(pump_until([] { return x11_focused(native("main")); }));
  EXPECT_EQ(pages().value("main", "return window.__kept;"), 42) << "not reloaded";
}

TEST(Tray, ShowActiveCallChosenOnTheDesktopDoesNothingWithoutACall) {
  ASSERT_FALSE(run->menu_path.isEmpty());
  choose_in_menu("Show active call");
  ASSERT_EQ(pages().value("main", "return 1;"), 1);
  EXPECT_EQ(run->host.runtime.find_window("call-control"), nullptr);
  EXPECT_TRUE(state_of("main").visible);
}

TEST(Tray, AClickOnTheIconOpensTheMenu) {
  ASSERT_FALSE(run->tray_service.isEmpty());
  QMenu* menu = run->host.runtime.tray()->contextMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_FALSE(x11_viewable(menu));
  // What a StatusNotifierItem host sends for a left click on the icon.
  QDBusMessage activate = QDBusMessage::createMethodCall(run->tray_service, "/StatusNotifierItem",
                                                         "org.kde.StatusNotifierItem", "Activate");
  activate << 10 << 10;
  const QDBusMessage reply = call(activate);
  EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  EXPECT_TRUE(pump_until([menu] { return x11_viewable(menu); }));
  menu->hide();
  EXPECT_TRUE(pump_until([menu] { return !x11_viewable(menu); }));
}

// --- Notifications ---------------------------------------------------------------------------

// Shows a notification from the main window's page as the client does, keeping it by its
// text for later checks; a click is recorded and closes it, as the client's handler does.
constexpr const char* kNotifyHelper = R"(
window.__events = window.__events || [];
window.__notes = window.__notes || {};
window.__notify = (title, body, tag) => {
  const note = new Notification(title, { body, tag });
  note.onclick = () => { window.__events.push('click:' + body); note.close(); };
  note.onclose = () => window.__events.push('close:' + body);
  window.__notes[body] = note;
};
)";

std::vector<std::string> page_events() {
  std::vector<std::string> events;
  for (const auto& event : pages().value("main", "return window.__events || [];"))
    events.push_back(event.get<std::string>());
  return events;
}

bool page_saw(const std::string& event) {
  return pump_until([&event] {
    for (const std::string& seen : page_events())
      if (seen == event) return true;
    return false;
  });
}

TEST(Notifications, TheMainWindowsPageIsGrantedAndItsNotificationReachesTheService) {
  ASSERT_EQ(pages().value("main", "return await Notification.requestPermission();"), "granted");
  ASSERT_EQ(pages().value("main", std::string(kNotifyHelper) +
                                      "__notify('Ann Lee', 'Running late', 'conversation-1');"
                                      " return true;"),
            true);
  ASSERT_TRUE(notes_reach(1));
  const Json note = service()["notes"][0];
  EXPECT_EQ(note["summary"], "Ann Lee");
  EXPECT_EQ(note["body"], "Running late");
  EXPECT_EQ(note["replacesId"], 0);
  EXPECT_EQ(note["appName"], std::string(app::product().name));
  EXPECT_EQ(note["desktopEntry"], std::string(app::product().identifier));
  EXPECT_EQ(note["actions"][0], "default") << "a click on the notification is not offered";
}

TEST(Notifications, OneTaggedPerConversationIsReplacedNotStacked) {
  ASSERT_EQ(notes(), 1U);
  const Json first = service()["notes"][0];
  pages().value("main", "__notify('Ann Lee', 'Here now', 'conversation-1'); return true;");
  ASSERT_TRUE(notes_reach(2));
  pages().value("main", "__notify('Bo Park', 'Call me', 'conversation-2'); return true;");
  ASSERT_TRUE(notes_reach(3));
  const Json state = service();
  const Json& replaced = state["notes"][1];
  EXPECT_EQ(replaced["body"], "Here now");
  EXPECT_EQ(replaced["replacesId"], first["id"]);
  EXPECT_EQ(replaced["id"], first["id"]);
  const Json& other = state["notes"][2];
  EXPECT_EQ(other["replacesId"], 0) << "another conversation's notification replaced this one";
  EXPECT_NE(other["id"], first["id"]);
  EXPECT_TRUE(state["closeRequests"].empty()) << state.dump();
}

TEST(Notifications, ATagRepeatedBeforeTheServiceAnswersStillReplaces) {
  const std::size_t before = notes();
  ASSERT_EQ(to_double("Hold", {true}).type(), QDBusMessage::ReplyMessage);
  pages().value("main",
                "__notify('Cy Ng', 'One', 'conversation-3');"
                " __notify('Cy Ng', 'Two', 'conversation-3'); return true;");
  ASSERT_TRUE(notes_reach(before + 1));
  // Whatever the program would send while the first answer is held has had time to arrive.
  pump(1500);
  EXPECT_EQ(notes(), before + 1) << "sent again before the service said which it replaces";
  ASSERT_EQ(to_double("Hold", {false}).type(), QDBusMessage::ReplyMessage);
  ASSERT_TRUE(notes_reach(before + 2));
  const Json state = service();
  const Json& first = state["notes"][before];
  const Json& second = state["notes"][before + 1];
  EXPECT_EQ(first["body"], "One");
  EXPECT_EQ(second["body"], "Two");
  EXPECT_EQ(second["replacesId"], first["id"]);
}

bool close_requested(const Json& id) {
  return pump_until([&id] {
    const Json state = service();
    for (const auto& asked : state["closeRequests"])
      if (asked == id) return true;
    return false;
  });
}

// The page closes a notification that is to replace one whose id the service has not yet
// given: for the page neither is there any more, and the service shows neither.
TEST(Notifications, OneClosedByThePageWhileWaitingToReplaceTakesBothDown) {
  const std::size_t before = notes();
  ASSERT_EQ(to_double("Hold", {true}).type(), QDBusMessage::ReplyMessage);
  pages().value("main",
                "__notify('Di Roe', 'Four', 'conversation-4');"
                " __notify('Di Roe', 'Five', 'conversation-4'); return true;");
  ASSERT_TRUE(notes_reach(before + 1));
  pages().value("main", "window.__notes['Five'].close(); return true;");
  pump(1000);
  ASSERT_EQ(to_double("Hold", {false}).type(), QDBusMessage::ReplyMessage);
  pump(1500);
  const Json state = service();
  ASSERT_EQ(state["notes"].size(), before + 1) << state.dump();
  EXPECT_EQ(state["notes"][before]["body"], "Four");
  EXPECT_TRUE(close_requested(state["notes"][before]["id"]));
}

TEST(Notifications, OneClosedByThePageIsTakenDown) {
  Json two;
  const Json state = service();
  for (const auto& note : state["notes"])
    if (note["body"] == "Two") two = note;
  ASSERT_FALSE(two.is_null());
  pages().value("main", "window.__notes['Two'].close(); return true;");
  EXPECT_TRUE(close_requested(two["id"]));
}

TEST(Notifications, ChoosingOneBringsTheHiddenMainWindowForwardAndClicksIt) {
  const Json chosen = service()["notes"][1];  // "Here now", which replaced "Running late"
  ASSERT_EQ(chosen["body"], "Here now");
  native("main")->close();
  ASSERT_TRUE(pump_until([] { return !state_of("main").visible; }));

  ASSERT_EQ(to_double("Choose", {chosen["id"].get<uint>()}).type(), QDBusMessage::ReplyMessage);
  EXPECT_TRUE(pump_until([] { return state_of("main").visible; }));
  EXPECT_TRUE(pump_until([] { return x11_focused(native("main")); }));
  EXPECT_TRUE(page_saw("click:Here now"));
  // The page's handler closed it: the service is asked to take it down.
  EXPECT_TRUE(close_requested(chosen["id"]));
  for (const std::string& event : page_events())
    EXPECT_NE(event, "click:Running late") << "the replaced notification was clicked";
}

TEST(Notifications, DismissedOnTheDesktopClosesThePagesNotification) {
  const Json state = service();
  Json dismissed;
  for (const auto& note : state["notes"])
    if (note["body"] == "Call me") dismissed = note;
  ASSERT_FALSE(dismissed.is_null());
  ASSERT_EQ(to_double("Dismiss", {dismissed["id"].get<uint>()}).type(), QDBusMessage::ReplyMessage);
  EXPECT_TRUE(page_saw("close:Call me"));
}

TEST(Notifications, AreRefusedToOtherWindowsAndOtherOriginsWithoutTouchingTheMainWindows) {
  const std::size_t before = notes();
  const std::string other_url = run->app.origin() + "/other";
  runtime::WindowSettings settings;
  settings.label = "other";
  settings.url = other_url;
  settings.title = "other";
  settings.inner_size = {400, 300};
  ASSERT_TRUE(run->host.runtime.create_window(settings).ok());
  ASSERT_TRUE(pages().loaded("other", other_url));
  constexpr const char* kAsk = R"(
    const asked = await Notification.requestPermission();
    let shown = 'refused';
    try { new Notification('Dee', { body: 'not here', tag: 'elsewhere' }); shown = 'shown'; }
    catch (e) { shown = 'refused'; }
    return [Notification.permission, asked, shown];)";
  EXPECT_EQ(pages().value("other", kAsk), Json({"denied", "denied", "refused"}));
  // A frame of the app origin inside that window is refused too.
  EXPECT_EQ(pages().value("other", R"(
    const frame = document.createElement('iframe');
    frame.src = '/frame';
    await new Promise((done) => { frame.onload = done; document.body.append(frame); });
    return await frame.contentWindow.Notification.requestPermission();)"),
            "denied");
  EXPECT_EQ(pages().value("main", "return Notification.permission;"), "granted")
      << "the main window lost its grant to another window's answer";

  // The main window showing another origin (only the host itself can load one there).
  const std::string foreign_url = run->foreign.origin() + "/";
  pages().window("main").load(foreign_url);
  ASSERT_TRUE(pages().loaded("main", foreign_url));
  EXPECT_EQ(pages().value("main", "return await Notification.requestPermission();"), "denied");
  EXPECT_EQ(pages().value("main", R"(
    new Notification('Dee', { body: 'not here', tag: 'elsewhere' });
    await new Promise((done) => setTimeout(done, 500));
    return Notification.permission;)"),
            "denied");
  pump(1000);
  EXPECT_EQ(notes(), before) << service().dump();

  const std::string home = run->app.origin() + "/";
  pages().window("main").load(home);
  ASSERT_TRUE(pages().loaded("main", home));
  EXPECT_EQ(pages().value("main", "return Notification.permission;"), "granted");
  (void)pages().window("other").hide();
}

// --- The end -------------------------------------------------------------------------------

TEST(Ending, QuitChosenOnTheDesktopEndsTheProgram) {
  ASSERT_FALSE(run->menu_path.isEmpty());
  QDBusMessage event;
  for (const MenuNode& item : menu_layout().children) {
    if (item.properties.value("label").toString() != "Quit") continue;
    event = QDBusMessage::createMethodCall(run->tray_service, run->menu_path,
                                           "com.canonical.dbusmenu", "Event");
    event << item.id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0U;
  }
  ASSERT_EQ(event.type(), QDBusMessage::MethodCallMessage) << "no Quit in the menu";
  // The program ends inside the call: its answer may never come.
  QDBusConnection::sessionBus().asyncCall(event);
  EXPECT_TRUE(pump_until([] { return run->host.runtime.exit_requested(); }));
}

}  // namespace
}  // namespace orvane

int main(int argc, char** argv) {
  using namespace orvane;
  ::testing::InitGoogleTest(&argc, argv);
  Run state;
  run = &state;
  // The tests end the run themselves, through the tray's "Quit".
  return state.host.run_tests({state.app.origin(), state.api.origin(), "voice.test"}, 2);
}
