// One transfer of the WinHTTP engine: what its UI-thread side, WinHTTP's callback and the pool
// threads that make its network calls share, and the states it goes through.
//
// A transfer is one request of the fetch bridge (one TransferId); a redirect is a new transfer
// that the bridge starts. Exactly one WinHTTP call runs on its request at a time, and each state
// is the call it waits on, so the state is where the chain is rather than a field:
//
//   refused    start() could not hand the request to WinHTTP (no session, an address WinHTTP
//              cannot read, a handle or option refused, WinHttpSendRequest failed). The Transfer
//              has no Context; a `refused` Step is posted -> ended with its text.
//   sending    WinHttpSendRequest runs, the body read from Context::body.
//              SENDREQUEST_COMPLETE (`sent`) -> receiving, WinHttpReceiveResponse issued.
//   receiving  WinHttpReceiveResponse runs. HEADERS_AVAILABLE (`head`) -> the head is read on
//              the UI thread from what WinHTTP holds and handed to on_head -> querying (or
//              ended, when the head cannot be read).
//   querying   WinHttpQueryDataAvailable runs. DATA_AVAILABLE (`available`) with 0 bytes ->
//              ended; with n -> reading, WinHttpReadData issued for at most kReadSize.
//   reading    WinHttpReadData runs into Context::buffer. READ_COMPLETE (`read`) with no bytes
//              -> ended; with bytes -> on_data, then querying.
//   held       the bridge paused the transfer: read_more() found `paused` and set `waiting`
//              instead of querying. set_paused(false) -> querying. Only between reads: a call
//              already running finishes first and its Step is taken as usual.
//   ended      finish(): the Transfer is erased (its handles closed) and on_end tells the bridge,
//              with nothing on success and the transport's text on failure.
//
// From any running state, REQUEST_ERROR, a call that fails at once, or a pool that takes no
// work (`failed`) -> ended with the transport's text (and the certificate check's findings for
// a secure failure). From any state, cancel() or the engine's end erases the Transfer: its
// Context closes the handles, WinHTTP cancels what is pending on them and ends with
// HANDLE_CLOSING; a Step still on its way finds no Transfer and is dropped, so the bridge hears
// nothing more of a cancelled transfer.
//
// Who owns what: the engine's map owns each Transfer on the UI thread; the Transfer and WinHTTP
// share the Context (WinHTTP's hold is the Context's reference to itself, let go at the
// request's HANDLE_CLOSING, always its last callback), and a call on a pool thread holds it too
// while it runs. The replies waiting for a page (a send's head, a body read) are the bridge's,
// never the engine's: the engine's only pending results are the Steps queued for the UI thread,
// each owned by its queued task and dropped there when its transfer or the engine is gone.
#pragma once

// clang-format off: winhttp.h needs the types of windows.h first.
#include <windows.h>
#include <winhttp.h>
// clang-format on

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/winhttp/winhttp_engine.h"

namespace orvane::runtime {

// One thing that happened to a transfer, carried from WinHTTP's thread to the UI thread.
struct WinHttpEngine::Step {
  enum class Kind { sent, head, available, read, failed, refused };
  explicit Step(Kind kind, DWORD count = 0, DWORD secure_flags = 0)
      : kind(kind), count(count), secure_flags(secure_flags) {}
  Kind kind;
  DWORD count = 0;  // available: bytes ready to read; failed: the error code
  DWORD secure_flags = 0;
  Bytes data;        // read: the bytes read; none at the end of the body
  std::string text;  // refused: why
};

// What the engine shares with WinHTTP's threads. It outlives the engine while handles close.
struct WinHttpEngine::Shared {
  UiDispatcher dispatch;
  WinHttpEngine* engine = nullptr;  // read and written on the UI thread only
  std::mutex mutex;
  std::condition_variable closed;
  std::size_t open_contexts = 0;  // guarded by mutex
};

// One transfer's WinHTTP handles and what WinHTTP's callbacks see. Its own reference to itself
// stands for WinHTTP's hold on it, from the request's creation to the request's HANDLE_CLOSING
// callback, always its last.
struct WinHttpEngine::Context {
  std::shared_ptr<Shared> shared;
  TransferId id = 0;
  Bytes body;                          // read by WinHTTP while it sends
  std::vector<std::uint8_t> buffer;    // written by WinHTTP while it reads
  std::atomic<DWORD> secure_flags{0};  // from the SECURE_FAILURE callback
  std::shared_ptr<Context> held_by_winhttp;

  std::mutex mutex;
  HINTERNET connection = nullptr;  // guarded by mutex
  HINTERNET request = nullptr;     // guarded by mutex
  bool closed = false;             // guarded by mutex: no further call may start
  int calls = 0;                   // guarded by mutex: calls running on the handles

  // Any thread. Hands the step to the engine on the UI thread, unless the engine is gone.
  void post(Step step) const;

  // Any thread. Closes the handles, which cancels what is pending on them, unless a call is
  // running on them: then that call's end closes them, so that no call can reach a handle
  // value that was closed and given to another transfer meanwhile.
  void close();
};

// One transfer on the UI thread.
struct WinHttpEngine::Transfer {
  std::shared_ptr<Context> context;  // null for a transfer refused before it reached WinHTTP
  bool paused = false;
  bool waiting = false;  // a read is due, held back while paused

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  Transfer(Transfer&&) = delete;
  Transfer& operator=(Transfer&&) = delete;
  ~Transfer() {
    if (context) context->close();
  }
};

namespace winhttp {

using Context = WinHttpEngine::Context;
using Step = WinHttpEngine::Step;

constexpr DWORD kReadSize = DWORD{64} << 10U;

template <class Value>
bool set_option(HINTERNET handle, DWORD option, Value value) {
  return WinHttpSetOption(handle, option, &value, sizeof value) != FALSE;
}

}  // namespace winhttp
}  // namespace orvane::runtime
