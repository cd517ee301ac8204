/*
 * Waits for idle reports and runs the saver as a child process, one at a time. The idle callbacks
 * only set a flag; the loop in RunWhenIdle acts on it, then sleeps until the compositor's socket
 * or the signal descriptor has something. A child's end comes in as SIGCHLD on that descriptor,
 * and any other signal there ends the loop, which stops a saver still running.
 */
#include "platform/wayland/idle.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "ext-idle-notify-v1-client-protocol.h"

namespace wayland {
namespace {

struct IdleState {
  bool idle = false;  // an idle report not yet acted on
};

void Idled(void* data, ext_idle_notification_v1*) { static_cast<IdleState*>(data)->idle = true; }
void Resumed(void* data, ext_idle_notification_v1*) {
  static_cast<IdleState*>(data)->idle = false;
}
const ext_idle_notification_v1_listener IdleListener = {Idled, Resumed};

pid_t StartSaver(const std::string& saver, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(saver.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The stop signals were blocked for the signal descriptor; the saver takes them itself.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execv(saver.c_str(), argv.data());
  // Reached only when execv fails. _exit leaves out the exit handlers and stream flushing copied
  // from the parent.
  _exit(127);
}

void StopSaver(pid_t pid) {
  // Must stay ahead of kill: a pid of 0 would signal the whole process group, this process
  // included.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

int RunWhenIdle(Connection& connection, int seconds, int stopFd, const std::string& saver,
                const std::vector<std::string>& arguments,
                std::string& error) {
  if (connection.IdleNotifier() == nullptr || connection.Seat() == nullptr) {
    error = "this Wayland compositor does not report idleness (ext-idle-notify-v1); run the "
            "saver from an idle daemon instead, such as: swayidle -w timeout " +
            std::to_string(seconds) + " vexillantine-wayland";
    return 1;
  }
  IdleState state;
  // The protocol takes milliseconds: 300 seconds go out as 300000.
  ext_idle_notification_v1* notification = ext_idle_notifier_v1_get_idle_notification(
      connection.IdleNotifier(), static_cast<std::uint32_t>(seconds) * 1000u, connection.Seat());
  ext_idle_notification_v1_add_listener(notification, &IdleListener, &state);
  wl_display* display = connection.Display();
  pid_t running = 0;
  int status = 0;
  for (;;) {
    if (wl_display_dispatch_pending(display) < 0 || wl_display_flush(display) < 0) {
      if (errno != EAGAIN) {
        error = "the Wayland compositor closed the connection";
        status = 1;
        break;
      }
    }
    // A report that comes while a saver runs stays set and is acted on once that saver has ended,
    // unless activity clears it first.
    if (state.idle && running == 0) {
      state.idle = false;
      running = StartSaver(saver, arguments);
      if (running < 0) running = 0;
    }
    pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {stopFd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 && errno != EINTR) continue;
    if ((fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0 && wl_display_dispatch(display) < 0) {
      error = "the Wayland compositor closed the connection";
      status = 1;
      break;
    }
    if ((fds[1].revents & POLLIN) == 0) continue;
    signalfd_siginfo info{};
    if (read(stopFd, &info, sizeof info) != sizeof info) continue;
    if (info.ssi_signo != SIGCHLD) break;  // a stop request
    // The saver ended: it runs again at the next idle report, which follows the next activity.
    while (running > 0 && waitpid(running, nullptr, WNOHANG) == running) running = 0;
  }
  StopSaver(running);
  ext_idle_notification_v1_destroy(notification);
  return status;
}

}  // namespace wayland
