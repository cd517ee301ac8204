#include "platform/command_line/command_line.h"

namespace command_line {

std::optional<Option> NextOption(int argc, const char* const* argv, int& i,
                                 bool (*takesValue)(std::string_view name), std::string& error) {
  Option option;
  option.word = argv[i];
  if (option.word.size() < 2 || option.word[0] != '-') {
    error = "unexpected argument '" + std::string(option.word) + "'";
    return std::nullopt;
  }
  option.name = option.word.substr(option.word[1] == '-' ? 2 : 1);
  std::optional<std::string_view> inlineValue;
  if (const std::size_t eq = option.name.find('='); eq != std::string_view::npos) {
    inlineValue = option.name.substr(eq + 1);
    option.name = option.name.substr(0, eq);
  }
  if (!takesValue(option.name)) {
    if (inlineValue) {
      error = "option --" + std::string(option.name) + " takes no value";
      return std::nullopt;
    }
    return option;
  }
  if (inlineValue) {
    option.value = *inlineValue;
  } else if (i + 1 < argc) {
    option.value = argv[++i];
  } else {
    error = "option --" + std::string(option.name) + " needs a value";
    return std::nullopt;
  }
  return option;
}

}  // namespace command_line
