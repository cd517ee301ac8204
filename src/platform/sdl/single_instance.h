// One saver per display. The claim is an abstract Unix socket: the kernel drops it with the process,
// so a killed saver can never leave a stale claim behind, and nothing is written to disk.
#pragma once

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

 private:
  int fd_ = -1;
};

}  // namespace sdlhost
