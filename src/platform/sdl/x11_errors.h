// A guard against one harmless X error. On X11 this SDL sends itself a wake-up message, over a
// second connection, to one of its windows whenever an event arrives while it waits; when that
// window is destroyed just after (a dialog closing, the saver ending), the server can answer the
// message with "no such window", and the library's default handling of that answer ends the
// process with status 1. The guard ignores exactly that answer and leaves every other error to
// the default handling.
#pragma once

namespace sdlhost {

// Call before the video subsystem starts: SDL keeps the handler it finds and puts it back when it
// shuts down, which is when a late answer is most likely to be read.
void GuardAgainstStaleWakeups();

}  // namespace sdlhost
