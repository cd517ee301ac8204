// vexillantine-wayland: the saver for Wayland sessions. An idle daemon (swayidle) starts it, or it
// waits for idleness itself (--idle); it covers every output above every window and panel, and
// any input, the keyboard going elsewhere, or a stop signal ends it.
#include <signal.h>
#include <sys/signalfd.h>

#include <cstdio>
#include <string>

#include "game/game.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/idle.h"
#include "platform/wayland/options.h"
#include "platform/wayland/saver_host.h"
#include "shell/saver.h"

namespace {

constexpr const char* Program = "vexillantine-wayland";

// Hang-up, interrupt, quit and termination end the saver as its close box would; they arrive on a
// descriptor that the loop waits on with the compositor's, so one ends it at once. SIGCHLD too,
// for --idle, which runs the saver as a child.
int CatchStopSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGCHLD}) sigaddset(&set, s);
  if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0) return -1;
  return signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

}  // namespace

int main(int argc, char** argv) {
  const wayland::ParseResult parsed = wayland::ParseOptions(argc, argv);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "%s: %s (see --help)\n", Program, parsed.error.c_str());
    return 2;
  }
  if (parsed.options.help) {
    std::fputs(wayland::UsageText(Program).c_str(), stdout);
    return 0;
  }
  if (parsed.options.version) {
    std::printf("%s %s\n", Program, VEX_VERSION_STRING);
    return 0;
  }
  const int stopFd = CatchStopSignals();
  if (stopFd < 0) {
    std::fprintf(stderr, "%s: cannot catch the stop signals\n", Program);
    return 1;
  }
  wayland::Connection connection;
  if (!connection.Open()) {
    std::fprintf(stderr, "%s: %s\n", Program, connection.Error().c_str());
    return 1;
  }
  if (parsed.options.idleSeconds > 0) {
    std::string error;
    const int status = wayland::RunWhenIdle(connection, parsed.options.idleSeconds, stopFd,
                                            "/proc/self/exe",
                                            wayland::SaverArguments(parsed.options), error);
    if (!error.empty()) std::fprintf(stderr, "%s: %s\n", Program, error.c_str());
    return status;
  }
  SetGentle(parsed.options.gentle);
  wayland::SaverHost host(connection, stopFd);
  host.SetZoom(parsed.options.zoom);
  // The program always runs the saver: the shell's entry is given the saver's switch.
  const int code = SaverMain(nullptr, "/s", host);
  if (!host.Failure().empty()) {
    std::fprintf(stderr, "%s: %s\n", Program, host.Failure().c_str());
    return 1;
  }
  return code;
}
