// What the command line asks for. The whole line is compared, so a switch followed by a window
// handle ("/p 123", "/c:123") matches nothing and the program exits without showing anything.
#pragma once

#include <string>
#include <string_view>

namespace shell {

enum class Mode { Saver, Dialog, Exit };

Mode SelectMode(std::string_view commandLine);

// The command line as the system hands it to a windowed program: the arguments after the program
// name, joined by single spaces.
std::string JoinArguments(int argc, const char* const* argv);

}  // namespace shell
