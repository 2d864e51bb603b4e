// The XDG autostart entry, written into a configuration folder of the test's own.
#include "app/posix/xdg_autostart.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace orvane::app {
namespace {

using ::testing::HasSubstr;

// Points XDG_CONFIG_HOME at a folder named after the running test, so the entries land there and
// not in the user's own configuration. The variable belongs to the whole process, so the
// destructor has to put it back.
class XdgAutostartTest : public ::testing::Test {
 protected:
  XdgAutostartTest() {
    root_ =
        std::filesystem::temp_directory_path() /
        ("orvane-autostart-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The name can recur, since the seed is 0 unless tests are shuffled; what an aborted run left
    // behind must go first.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    if (old != nullptr) saved_ = old;
    // "config" itself is not created: writing an entry has to make it, and a test can put a file
    // in its place.
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
  }
  ~XdgAutostartTest() override {
    if (saved_) {
      // An empty saved value is set again as empty; only a variable that was absent is unset.
      setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    std::filesystem::remove_all(root_);
  }
  // Gives an empty string when the file cannot be opened.
  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path root_;
  std::optional<std::string> saved_;
};

TEST_F(XdgAutostartTest, WritesAnEntryThatStartsTheProgramHiddenAndRemovesIt) {
  const auto setting = xdg_autostart("example.orvane.desktop", "Orvane", "/opt/My \"Apps\"/orvane");
  // ".desktop" is appended even to an id that already ends in it.
  const auto path = root_ / "config/autostart/example.orvane.desktop.desktop";
  EXPECT_EQ(xdg_autostart_path("example.orvane.desktop"), path);
  // A missing file reads as off, not as an error.
  EXPECT_EQ(setting.read().value(), false);

  ASSERT_TRUE(setting.write(true).ok());
  EXPECT_EQ(setting.read().value(), true);
  const std::string entry = read(path);
  EXPECT_THAT(entry, HasSubstr("[Desktop Entry]\nType=Application\nName=Orvane\n"));
  // Quoted for the Exec line, then its backslashes doubled for the file's own escaping.
  EXPECT_THAT(entry, HasSubstr("Exec=\"/opt/My \\\\\"Apps\\\\\"/orvane\" --hidden\n"));
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".partial"));

  ASSERT_TRUE(setting.write(false).ok());
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(setting.read().value(), false);
  EXPECT_TRUE(setting.write(false).ok());  // already off
}

TEST_F(XdgAutostartTest, AnEntryTheDesktopSwitchedOffReadsAsOff) {
  const auto setting = xdg_autostart("id", "Orvane", "/usr/bin/orvane");
  ASSERT_TRUE(setting.write(true).ok());
  // The temporary stream closes at the end of this statement, so the line is on disk before the
  // read below.
  std::ofstream(root_ / "config/autostart/id.desktop", std::ios::app) << "Hidden=true\n";
  EXPECT_EQ(setting.read().value(), false);
}

TEST_F(XdgAutostartTest, SaysWhyWhenTheFolderCannotBeMade) {
  std::ofstream(root_ / "config") << "a file where the folder should be";
  const auto setting = xdg_autostart("id", "Orvane", "/usr/bin/orvane");
  auto written = setting.write(true);
  ASSERT_FALSE(written.ok());
  EXPECT_THAT(written.error().message, HasSubstr("cannot create"));
}

}  // namespace
}  // namespace orvane::app
