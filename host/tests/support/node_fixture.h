// A Node script that a window test starts beside the host (servers, doubles) and talks to one
// JSON line at a time over the script's standard input and output. Lines the script writes for
// the test start with "@fixture "; other output is passed on to standard error.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/result.h"
#include "runtime/runtime.h"

namespace orvane::testing {

class NodeFixture {
 public:
  NodeFixture() = default;
  NodeFixture(const NodeFixture&) = delete;
  NodeFixture& operator=(const NodeFixture&) = delete;
  // Closes the script's input, which ends it, and waits for it.
  ~NodeFixture();

  // Starts `node script arguments...` and waits (blocking, before any event loop runs) for its
  // first line, which it answers.
  Result<runtime::Json> start(const std::string& node, const std::vector<std::string>& arguments,
                              std::chrono::milliseconds wait);

  // Sends `{"id", "op", ...fields}` and runs the Qt event loop until the answer comes: its
  // value, or the script's error.
  Result<runtime::Json> ask(const std::string& op, runtime::Json fields = runtime::Json::object(),
                            std::chrono::milliseconds wait = std::chrono::minutes(3));

 private:
  // One line for the test when one has arrived (reading what is there without blocking when
  // `block` is false).
  Result<runtime::Json> next_line(bool block, bool* got);

  pid_t pid_ = -1;
  int to_script_ = -1;
  int from_script_ = -1;
  std::string pending_;
  std::vector<runtime::Json> lines_;
  int next_id_ = 1;
};

}  // namespace orvane::testing
