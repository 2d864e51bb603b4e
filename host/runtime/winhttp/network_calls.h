// The calls that wait on the network. Each runs on a thread of the system's pool rather than on
// the UI thread: in asynchronous mode they return at once on Windows, but Wine's WinHTTP reads
// the next piece of a chunked body in the caller's thread and holds it until it comes.
#pragma once

#include <memory>

#include "runtime/winhttp/transfer.h"

namespace orvane::runtime::winhttp {

enum class Call { receive, query, read };

// Any thread. Runs `call` on the transfer's request unless the transfer was closed first; a
// call that fails at once, or a pool that takes no work, posts a `failed` Step. `size`: the
// bytes a read may take, at most the context's buffer.
void issue(const std::shared_ptr<Context>& context, Call call, DWORD size = 0);

}  // namespace orvane::runtime::winhttp
