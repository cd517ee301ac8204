// Opening a display without waiting for ever. XOpenDisplay reads the server's greeting with no
// time limit, so a server that takes the connection and never answers (a stopped server, a dead
// ssh forward) would hold the program there, silently and beyond the reach of its own signals.
#pragma once

#include <X11/Xlib.h>

namespace x11 {

// How long a server may take to greet us: far beyond any live server, even a busy one.
constexpr int AnswerWaitMs = 5000;

struct Opened {
  Display* display = nullptr;  // null when it could not be opened
  // The server took the connection but said nothing within the wait. The attempt is still
  // blocked in a thread of its own: the program should end soon, without Xlib's help.
  bool silent = false;
};

// XOpenDisplay(name), given up after waitMs.
Opened OpenDisplayWithin(const char* name, int waitMs = AnswerWaitMs);

}  // namespace x11
