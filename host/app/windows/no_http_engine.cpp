/*
 * Supplies a fetch engine that performs no transfer and answers each start with an error. The
 * factory binds the UI dispatcher first and receives the event sink later, when an engine is made.
 * Every start posts one task that reports the end, provided the engine still exists by then.
 */
#include "app/windows/no_http_engine.h"

#include <memory>

namespace orvane::app {
namespace {

class NoHttpEngine final : public runtime::HttpEngine {
 public:
  NoHttpEngine(runtime::HttpEvents& events, runtime::UiDispatcher dispatch)
      : events_(events), dispatch_(std::move(dispatch)), alive_(std::make_shared<bool>(true)) {}
  ~NoHttpEngine() override { *alive_ = false; }
  NoHttpEngine(const NoHttpEngine&) = delete;
  NoHttpEngine& operator=(const NoHttpEngine&) = delete;
  NoHttpEngine(NoHttpEngine&&) = delete;
  NoHttpEngine& operator=(NoHttpEngine&&) = delete;

  void start(runtime::TransferId id, runtime::HttpRequest /*request*/) override {
    // Reported on a later turn, as a real transfer would be, never from inside start().
    std::weak_ptr<bool> alive = alive_;
    // The task captures the sink's address and not this, since the engine may be destroyed before
    // the task runs.
    runtime::HttpEvents* events = &events_;
    dispatch_([alive, events, id] {
      if (auto still = alive.lock(); still && *still)
        events->on_end(id, std::string("this build of Orvane has no HTTP engine for Windows"));
    });
  }
  void cancel(runtime::TransferId /*id*/) override {}
  void set_paused(runtime::TransferId /*id*/, bool /*paused*/) override {}

 private:
  runtime::HttpEvents& events_;
  runtime::UiDispatcher dispatch_;
  // The only lasting owner of the flag: posted tasks hold weak pointers, so they find it gone
  // after destruction.
  std::shared_ptr<bool> alive_;
};

}  // namespace

runtime::HttpEngineFactory no_http_engine(runtime::UiDispatcher dispatch) {
  return [dispatch](runtime::HttpEvents& events) -> std::unique_ptr<runtime::HttpEngine> {
    return std::make_unique<NoHttpEngine>(events, dispatch);
  };
}

}  // namespace orvane::app
