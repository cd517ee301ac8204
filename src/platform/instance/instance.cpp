/*
 * Builds a string that identifies a display server and holds it as a bound Unix socket for the
 * life of the claim object. One of the two name functions makes the string, and Claim binds it.
 * Spellings of one server must come out identical, or two processes would bind different names and
 * both run.
 */
#include "platform/instance/instance.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace instance {

namespace {

// "unix:0", "unix/:0" and "local/:0" name the local socket, as ":0" does: one server.
void DropLocalHost(std::string& where) {
  for (const char* prefix : {"unix/", "local/", "unix"}) {
    const std::string p = prefix;
    // The colon test keeps a host that merely starts with a prefix: "unixbox:0" stays whole.
    if (where.compare(0, p.size(), p) == 0 && where.size() > p.size() && where[p.size()] == ':') {
      where.erase(0, p.size());
      return;
    }
  }
}

}  // namespace

std::string InstanceName(const char* windowClass, const char* display) {
  std::string name = windowClass;
  std::string where = display != nullptr ? display : "";
  // ":0" and ":0.0" are the same server.
  const std::size_t colon = where.rfind(':');
  const std::size_t dot = where.rfind('.');
  // A dot before the colon belongs to the host: "my.host:0.1" becomes "my.host:0".
  if (colon != std::string::npos && dot != std::string::npos && dot > colon) where.resize(dot);
  DropLocalHost(where);
  if (!where.empty()) name += "@" + where;
  return name;
}

std::string WaylandInstanceName(const char* windowClass, const char* runtimeDir,
                                const char* waylandDisplay) {
  std::string socket = waylandDisplay != nullptr && *waylandDisplay != 0 ? waylandDisplay
                                                                          : "wayland-0";
  if (socket[0] != '/') socket = std::string(runtimeDir != nullptr ? runtimeDir : "") + "/" + socket;
  return std::string(windowClass) + "@wayland:" + socket;
}

InstanceClaim::~InstanceClaim() {
  if (fd_ >= 0) close(fd_);
}

bool InstanceClaim::Claim(const std::string& name) {
  // A held claim stays as it is, even when called with another name.
  if (fd_ >= 0) return true;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return true;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A leading zero byte puts the name in the abstract namespace: no file, no cleanup.
  const std::size_t length = std::min(name.size(), sizeof(address.sun_path) - 1);
  std::memcpy(address.sun_path + 1, name.data(), length);
  // Every counted byte is part of an abstract name, so the unused tail of sun_path must stay out.
  const auto addressLength = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), addressLength) == 0) {
    fd_ = fd;
    return true;
  }
  // Saved first, as close may overwrite errno.
  const int error = errno;
  close(fd);
  return error != EADDRINUSE;
}

}  // namespace instance
