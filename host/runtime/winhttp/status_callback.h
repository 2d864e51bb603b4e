// WinHTTP's status callback, on WinHTTP's threads: it only copies what it was given into a Step
// for the UI thread, except for two things it keeps itself (see on_status).
#pragma once

#include "runtime/winhttp/transfer.h"

namespace orvane::runtime::winhttp {

// Installed on the session. The request's context value is its Context; the session's and the
// connections' own notices carry none and are ignored. SECURE_FAILURE's flags are kept for the
// REQUEST_ERROR that follows; HANDLE_CLOSING lets go of WinHTTP's hold on the Context and
// counts it closed for the engine's end.
void CALLBACK on_status(HINTERNET handle, DWORD_PTR value, DWORD status, LPVOID info, DWORD length);

}  // namespace orvane::runtime::winhttp
