// --idle: stays in the background on its own connection, and whenever the compositor reports the
// session idle for the given time (ext-idle-notify-v1), runs the saver as a process of its own, so
// that every run starts from the program's own start state.
#pragma once

#include <string>
#include <vector>

#include "platform/wayland/connection.h"

namespace wayland {

// Runs until a stop signal arrives on stopFd (which also reports SIGCHLD), and returns the exit
// status: 0 when stopped, 1 with `error` set when the compositor cannot report idleness or the
// connection is lost. `saver` is the program to run, with the arguments given.
int RunWhenIdle(Connection& connection, int seconds, int stopFd, const std::string& saver,
                const std::vector<std::string>& arguments,
                std::string& error);

}  // namespace wayland
