// One saver per display, for both Linux savers (SDL and Wayland). The claim is an abstract Unix
// socket: the kernel drops it with the process, so a killed saver can never leave a stale claim
// behind, and nothing is written to disk.
#pragma once

#include <string>

namespace instance {

// The socket's name on X: the window class, then the display it runs on.
std::string InstanceName(const char* windowClass, const char* display);

// The same on Wayland: the window class, then the compositor's socket as the client library finds
// it (WAYLAND_DISPLAY, "wayland-0" when unset, inside XDG_RUNTIME_DIR unless it is a path).
std::string WaylandInstanceName(const char* windowClass, const char* runtimeDir,
                                const char* waylandDisplay);

class InstanceClaim {
 public:
  InstanceClaim() = default;
  InstanceClaim(const InstanceClaim&) = delete;
  InstanceClaim& operator=(const InstanceClaim&) = delete;
  ~InstanceClaim();

  // False when another process holds the name. When the claim cannot be attempted at all, the
  // saver runs: refusing to start would be worse than a second copy.
  bool Claim(const std::string& name);

 private:
  int fd_ = -1;
};

}  // namespace instance
