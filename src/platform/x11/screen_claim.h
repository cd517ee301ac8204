// One saver per screen of an X server, held by the server itself: a selection owned for the
// screen DISPLAY names, so that every spelling of the server (a local socket, TCP to this machine
// under any of its names) meets the same claim. The server lets go of it with the claim's
// connection, so a killed saver leaves no stale claim behind, and nothing is written to disk.
#pragma once

#include <optional>

namespace x11 {

// True once this process holds the claim for DISPLAY's screen, false when another client holds
// it, nothing when the server cannot be asked (the caller falls back to a claim of its own).
std::optional<bool> ClaimScreen(const char* windowClass);

}  // namespace x11
