#pragma once
// The program's start: collect thesis files, assemble the shell, build the built-in
// configuration, open "main" and run the event loop.
#include <webkit2/webkit2.h>

#include "framework/app.hpp"

namespace scriptor {

// Never returns: the process ends with the event loop's exit status.
[[noreturn]] void run(int argc, char** argv);

// Creates "main" from the first window record, with the microphone rule installed.
Status setup_handler(framework::App& app);

// Audio-only capture is granted (dictation, rehearsal); everything else is left to the
// web view's own handling.
framework::PermissionAnswer on_permission_request(WebKitWebView* view, framework::PermissionKind kind);

}  // namespace scriptor
