// The Linux saver's entry point: the command line as the system would hand it to a windowed
// program, then the shell.
#include <SDL.h>

#include "platform/sdl/saver_host.h"
#include "shell/mode.h"
#include "shell/saver.h"

int main(int argc, char** argv) {
  sdlhost::SaverHost host;
  const int code = SaverMain(nullptr, shell::JoinArguments(argc, argv), host);
  // A screen too large to draw on is a failure to start, which the shell cannot tell apart.
  return host.RefusedScreen() ? 1 : code;
}
