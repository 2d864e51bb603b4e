#include "runtime/winhttp/network_calls.h"

namespace orvane::runtime::winhttp {
namespace {

struct Work {
  std::shared_ptr<Context> context;
  Call call;
  DWORD size = 0;
};

DWORD WINAPI run_work(void* data) {
  const std::unique_ptr<Work> work(static_cast<Work*>(data));
  Context& context = *work->context;
  HINTERNET request = nullptr;
  {
    const std::lock_guard lock(context.mutex);
    if (context.closed) return 0;
    ++context.calls;
    request = context.request;
  }
  BOOL done = FALSE;
  switch (work->call) {
    case Call::receive: done = WinHttpReceiveResponse(request, nullptr); break;
    case Call::query: done = WinHttpQueryDataAvailable(request, nullptr); break;
    case Call::read:
      done = WinHttpReadData(request, context.buffer.data(), work->size, nullptr);
      break;
  }
  const DWORD error = done ? ERROR_SUCCESS : GetLastError();
  bool closed = false;
  {
    const std::lock_guard lock(context.mutex);
    --context.calls;
    closed = context.closed;
  }
  if (closed) {
    context.close();
  } else if (!done) {
    context.post(Step(Step::Kind::failed, error));
  }
  return 0;
}

}  // namespace

void issue(const std::shared_ptr<Context>& context, Call call, DWORD size) {
  auto work = std::make_unique<Work>(Work{context, call, size});
  if (QueueUserWorkItem(&run_work, work.get(), WT_EXECUTELONGFUNCTION)) {
    work.release();  // NOLINT: run_work owns it now
  } else {
    context->post(Step(Step::Kind::failed, GetLastError()));
  }
}

}  // namespace orvane::runtime::winhttp
