// The saver's entry, its window procedure, the mouse rule and the shutdown.
#pragma once

#include <cstdint>
#include <string_view>

#include "gdi/gdi.h"
#include "shell/host.h"
#include "shell/messages.h"

extern void* SaverInstance;  // the module instance; only the Windows host has a use for it
extern int MouseSeen;
extern std::uint16_t LastMouseX;
extern std::uint16_t LastMouseY;

// The body of the program's entry point. commandLine is the text after the program name.
// Returns the process exit code.
int SaverMain(void* instance, std::string_view commandLine, shell::Host& host);

// Every message first reseeds the generator with the tick count. Returns 0 for every message it
// handles, the default procedure's result for the rest.
shell::LResult SaverWindowProc(gdi::Window window, shell::Message message, shell::WParam wParam,
                               shell::LParam lParam);

// Ends the saver on a move to a new position; the first move after start never does, since the
// system sends one when the window appears under the pointer.
void MouseRule(shell::LParam lParam);

// Releases the drawing objects, shows the cursor, posts the quit message. Safe to run again:
// handles are released once, the cursor is shown once, and no frame runs afterwards.
void ShutDownSaver();

namespace shell {

// True once ShutDownSaver has run: from then on paint messages run no frame.
bool SaverStopped();

// Back to the state at program start (for tests, which run many savers in one process).
void ResetSaverState();

}  // namespace shell
