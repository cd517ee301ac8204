#include "platform/sdl/single_instance.h"

#include <X11/Xlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/x11/connect.h"

namespace sdlhost {

namespace {

// "unix:0", "unix/:0" and "local/:0" name the local socket, as ":0" does: one server.
void DropLocalHost(std::string& where) {
  for (const char* prefix : {"unix/", "local/", "unix"}) {
    const std::string p = prefix;
    if (where.compare(0, p.size(), p) == 0 && where.size() > p.size() && where[p.size()] == ':') {
      where.erase(0, p.size());
      return;
    }
  }
}

// The claim's connection, left for the process's end to close: closing it would wait for a server
// that may no longer answer.
Display* ClaimConnection = nullptr;

}  // namespace

std::string InstanceName(const char* windowClass, const char* display) {
  std::string name = windowClass;
  std::string where = display != nullptr ? display : "";
  // ":0" and ":0.0" are the same server.
  const std::size_t colon = where.rfind(':');
  const std::size_t dot = where.rfind('.');
  if (colon != std::string::npos && dot != std::string::npos && dot > colon) where.resize(dot);
  DropLocalHost(where);
  if (!where.empty()) name += "@" + where;
  return name;
}

InstanceClaim::~InstanceClaim() {
  if (fd_ >= 0) close(fd_);
}

bool InstanceClaim::Claim(const std::string& name) {
  if (fd_ >= 0) return true;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return true;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A leading zero byte puts the name in the abstract namespace: no file, no cleanup.
  const std::size_t length = std::min(name.size(), sizeof(address.sun_path) - 1);
  std::memcpy(address.sun_path + 1, name.data(), length);
  const auto addressLength = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), addressLength) == 0) {
    fd_ = fd;
    return true;
  }
  const int error = errno;
  close(fd);
  return error != EADDRINUSE;
}

std::optional<bool> InstanceClaim::ClaimScreen(const char* windowClass) {
  if (ClaimConnection != nullptr) return true;
  Display* display = x11::OpenDisplayWithin(nullptr).display;
  if (display == nullptr) return std::nullopt;
  const int screen = DefaultScreen(display);
  // Named as window managers name theirs ("WM_S0"): one selection for each screen.
  const std::string name = std::string(windowClass) + "_S" + std::to_string(screen);
  const Atom selection = XInternAtom(display, name.c_str(), False);
  XSetWindowAttributes none{};
  const Window owner = XCreateWindow(display, RootWindow(display, screen), -1, -1, 1, 1, 0, 0,
                                     InputOnly, CopyFromParent, 0, &none);
  // Held alone, so that two savers starting together cannot both find it free.
  XGrabServer(display);
  const bool free = XGetSelectionOwner(display, selection) == None;
  if (free) XSetSelectionOwner(display, selection, owner, CurrentTime);
  XUngrabServer(display);
  XSync(display, False);
  if (!free) {
    XCloseDisplay(display);
    return false;
  }
  ClaimConnection = display;
  return true;
}

}  // namespace sdlhost
