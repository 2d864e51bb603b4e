/*
 * Starts a child process with pipes on its standard input and output and exchanges JSON lines with
 * it. start() blocks until the ready line arrives, and only then is ask() useful. Both read
 * through next_line(), which cuts the output into lines and queues the marked ones in lines_.
 * ask() writes a numbered request and picks the answer with the same number from that queue while
 * the event loop keeps running.
 */
#include "support/node_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <optional>

#include "support/event_loop.h"

extern char** environ;

namespace orvane::testing {
namespace {

constexpr std::string_view kMarker = "@fixture ";

}  // namespace

NodeFixture::~NodeFixture() {
  if (to_script_ >= 0) close(to_script_);
  if (pid_ > 0) {
    // The script stops its servers and ends once its input closes; one that hangs is ended.
    int status = 0;
    // Polls up to 100 times, 100 ms apart, so the script has about ten seconds to end by itself. A
    // successful waitpid has reaped it, and pid_ is cleared so that the kill below cannot hit a
    // reused process id.
    for (int tries = 0; tries < 100; ++tries) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      usleep(100'000);
    }
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
  if (from_script_ >= 0) close(from_script_);
}

Result<runtime::Json> NodeFixture::start(const std::string& node,
                                         const std::vector<std::string>& arguments,
                                         std::chrono::milliseconds wait) {
  int input[2];
  int output[2];
  // Close-on-exec keeps the host's pipe ends out of the child; dup2 clears the flag on the two
  // copies it needs. If the child inherited the write end of its own input, it would never see
  // that input close.
  if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
    return fail("cannot make the script's pipes");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  std::vector<std::string> words{node};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers are taken only once words is complete, because growing the vector could move the
  // strings they point into.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // posix_spawn does not search PATH, so node has to be a path to the executable.
  const int spawned = posix_spawn(&pid_, node.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The child's ends are closed here; while this process held output[1] open, reading would never
  // report the end of the script's output.
  close(input[0]);
  close(output[1]);
  to_script_ = input[1];
  from_script_ = output[0];
  if (spawned != 0) {
    pid_ = -1;
    return fail("cannot start " + node);
  }
  // Writing to a script that ended must fail the request, not end the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);

  // A fixed deadline, so other output from the script does not extend the wait.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (lines_.empty()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return fail("the script did not say it was ready");
    pollfd readable{from_script_, POLLIN, 0};
    if (poll(&readable, 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
      return fail("cannot wait for the script");
    bool got = false;
    if (auto read = next_line(false, &got); !read) return read.error();
  }
  runtime::Json first = lines_.front();
  lines_.erase(lines_.begin());
  if (!first.contains("ready")) return fail("the script's first line is not its ready line");
  return first["ready"];
}

// Reads once per turn, up to 8192 bytes, which may hold several lines or part of one. Complete
// lines go to lines_ and the rest waits in pending_ for the next read. The returned JSON is always
// null: callers look at got and lines_, and an error means that the pipe ended or failed.
Result<runtime::Json> NodeFixture::next_line(bool block, bool* got) {
  *got = false;
  for (;;) {
    pollfd readable{from_script_, POLLIN, 0};
    const int ready = poll(&readable, 1, block ? -1 : 0);
    if (ready <= 0) return runtime::Json(nullptr);
    char buffer[8192];
    const ssize_t count = read(from_script_, buffer, sizeof buffer);
    if (count == 0) return fail("the script ended");
    if (count < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return fail("cannot read from the script");
    }
    pending_.append(buffer, static_cast<std::size_t>(count));
    for (auto end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
      const std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (!line.starts_with(kMarker)) {
        std::cerr << line << "\n";
        continue;
      }
      // Parsing without exceptions turns malformed JSON into a discarded value, which ask() passes
      // over because it is not an object.
      lines_.push_back(runtime::Json::parse(line.substr(kMarker.size()), nullptr, false));
      *got = true;
    }
    if (*got || !block) return runtime::Json(nullptr);
  }
}

Result<runtime::Json> NodeFixture::ask(const std::string& op, runtime::Json fields,
                                       std::chrono::milliseconds wait) {
  const int id = next_id_++;
  // Set after the caller's fields, so id and op replace any of the same name.
  fields["id"] = id;
  fields["op"] = op;
  const std::string line = fields.dump() + "\n";
  // A pipe may take only part of a long line, so writing goes on from where the last write
  // stopped.
  for (std::size_t written = 0; written < line.size();) {
    const ssize_t count = write(to_script_, line.data() + written, line.size() - written);
    if (count < 0) {
      if (errno == EINTR) continue;
      return fail("cannot write to the script");
    }
    written += static_cast<std::size_t>(count);
  }
  std::optional<runtime::Json> answer;
  std::optional<Error> broken;
  pump_until(
      [&] {
        bool got = false;
        if (auto read = next_line(false, &got); !read) {
          // Returning true ends the wait at once; the error is carried out in broken and told
          // apart from an answer below.
          broken = read.error();
          return true;
        }
        // Lines with another id stay queued, so a late answer to an earlier request that timed out
        // is not taken for this one.
        for (auto it = lines_.begin(); it != lines_.end(); ++it) {
          if (it->is_object() && it->value("id", -1) == id) {
            answer = std::move(*it);
            lines_.erase(it);
            return true;
          }
        }
        return false;
      },
      wait);
  if (broken) return *broken;
  if (!answer) return fail("the script did not answer " + op + " in time");
  if (answer->contains("error")) return fail(op + ": " + (*answer)["error"].get<std::string>());
  return (*answer)["value"];
}

}  // namespace orvane::testing
