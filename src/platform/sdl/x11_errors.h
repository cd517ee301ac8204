// A guard against harmless X errors. On X11 this SDL sends itself a wake-up message, over a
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

// The saver's own window (an X window id). Once another client destroys it, the errors that
// requests on it draw are ignored and SaverWindowGone turns true: the host closes the saver as for
// the window's destruction. NoteWindowDestroyed takes the server's destruction notice.
void WatchSaverWindow(unsigned long window);
void NoteWindowDestroyed(unsigned long window);
bool SaverWindowGone();

}  // namespace sdlhost
