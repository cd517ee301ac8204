// One saver per screen. On X the server itself keeps the claim: a selection owned for the screen
// DISPLAY names, so that every spelling of the server (a local socket, TCP to this machine under
// any of its names) meets the same claim. The server lets go of it with the claim's connection.
// Where the server cannot be asked, the claim is an abstract Unix socket named for the display:
// the kernel drops it with the process. Either way a killed saver leaves no stale claim behind,
// and nothing is written to disk.
#pragma once

#include <optional>
#include <string>

namespace sdlhost {

// The socket's name: the window class, then the display it runs on.
std::string InstanceName(const char* windowClass, const char* display);

class InstanceClaim {
 public:
  InstanceClaim() = default;
  InstanceClaim(const InstanceClaim&) = delete;
  InstanceClaim& operator=(const InstanceClaim&) = delete;
  ~InstanceClaim();

  // False when another process holds the name. When the claim cannot be attempted at all, the
  // saver runs: refusing to start would be worse than a second copy.
  bool Claim(const std::string& name);
  // The claim for the screen that DISPLAY names, on its server. Nothing when the server cannot
  // be asked.
  std::optional<bool> ClaimScreen(const char* windowClass);

 private:
  int fd_ = -1;
};

}  // namespace sdlhost
