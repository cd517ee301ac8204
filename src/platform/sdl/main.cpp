// The Linux saver's entry point: the command line as the system would hand it to a windowed
// program, then the shell.
#include <SDL.h>

#include "platform/sdl/saver_host.h"
#include "shell/mode.h"
#include "shell/saver.h"

int main(int argc, char** argv) {
  sdlhost::SaverHost host;
  return SaverMain(nullptr, shell::JoinArguments(argc, argv), host);
}
