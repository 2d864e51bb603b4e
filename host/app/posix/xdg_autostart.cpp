#include "app/posix/xdg_autostart.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

namespace orvane::app {
namespace {

// One argument of an Exec line: quoted, with the characters the desktop entry format reserves
// inside quotes escaped; then every backslash doubled again, as the file's string escaping
// wants.
std::string exec_argument(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string escaped;
  for (const char c : quoted) {
    escaped += c;
    if (c == '\\') escaped += '\\';
  }
  return escaped;
}

std::string describe(const std::error_code& error) {
  return error.message();
}

}  // namespace

std::filesystem::path xdg_autostart_path(std::string_view identifier) {
  std::filesystem::path config;
  // The program sets its environment only before its first thread starts (the Qt backend's
  // flags), so reading it here races with nothing.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");  // NOLINT(concurrency-mt-unsafe)
  if (xdg != nullptr && xdg[0] == '/') {
    config = xdg;
  } else {
    const char* home = std::getenv("HOME");  // NOLINT(concurrency-mt-unsafe)
    config = std::filesystem::path(home != nullptr ? home : "") / ".config";
  }
  return config / "autostart" / (std::string(identifier) + ".desktop");
}

std::string xdg_autostart_entry(std::string_view name, const std::filesystem::path& program) {
  std::ostringstream entry;
  entry << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=" << name << "\n"
        << "Exec=" << exec_argument(program.string()) << " --hidden\n"
        << "Terminal=false\n"
        << "NoDisplay=true\n"
        << "X-GNOME-Autostart-enabled=true\n";
  return entry.str();
}

AutostartSetting xdg_autostart(std::string identifier, std::string name,
                               std::filesystem::path program) {
  AutostartSetting setting;
  setting.read = [identifier]() -> Result<bool> {
    const auto path = xdg_autostart_path(identifier);
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
      if (error) return fail("cannot read the start-at-login entry: " + describe(error));
      return false;
    }
    std::ifstream in(path);
    if (!in) return fail("cannot read the start-at-login entry");
    // An entry the desktop's own settings switched off stays off.
    for (std::string line; std::getline(in, line);) {
      if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return false;
    }
    return true;
  };
  setting.write = [identifier = std::move(identifier), name = std::move(name),
                   program = std::move(program)](bool enabled) -> Result<void> {
    const auto path = xdg_autostart_path(identifier);
    std::error_code error;
    if (!enabled) {
      std::filesystem::remove(path, error);
      if (error) return fail("cannot remove the start-at-login entry: " + describe(error));
      return success();
    }
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) return fail("cannot create " + path.parent_path().string() + ": " + describe(error));
    // Written beside it and renamed, so that a session starting meanwhile never reads half.
    auto partial = path;
    partial += ".partial";
    {
      std::ofstream out(partial, std::ios::trunc);
      out << xdg_autostart_entry(name, program);
      if (!out.flush()) return fail("cannot write " + partial.string());
    }
    std::filesystem::rename(partial, path, error);
    if (error) {
      const std::string why = describe(error);
      std::filesystem::remove(partial, error);
      return fail("cannot write " + path.string() + ": " + why);
    }
    return success();
  };
  return setting;
}

std::filesystem::path running_program_path() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path("orvane") : path;
}

}  // namespace orvane::app
