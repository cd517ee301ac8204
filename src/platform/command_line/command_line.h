// The option words of the Linux hosts' command lines: "-name", "--name", "--name=value" and
// "--name value", with the same messages for the same mistakes on every host.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace command_line {

struct Option {
  std::string_view word;   // as given, for messages
  std::string_view name;   // without dashes or value
  std::string_view value;  // empty unless the option takes one
};

// The option at argv[i], moving i past a value given as the next word. Nothing, with error set,
// for a word that is not an option, a value given to an option that takes none, or a missing one.
std::optional<Option> NextOption(int argc, const char* const* argv, int& i,
                                 bool (*takesValue)(std::string_view name), std::string& error);

}  // namespace command_line
