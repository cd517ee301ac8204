// The web build decodes the game's Shift-JIS with its C library's plain Shift-JIS, having no
// Windows code page 932. Every string the game can draw (tools/web/game_strings.py, from its
// sources) must decode to the same characters both ways.
#include <gtest/gtest.h>
#include <iconv.h>

#include <fstream>
#include <string>
#include <vector>

#ifndef VEX_GAME_STRINGS
#error "VEX_GAME_STRINGS must name the extracted strings"
#endif

namespace {

std::vector<std::string> GameStrings() {
  std::vector<std::string> out;
  std::ifstream in(VEX_GAME_STRINGS);
  std::string hex;
  while (std::getline(in, hex)) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
      bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    out.push_back(bytes);
  }
  return out;
}

// The string as UTF-32 code points through iconv's `from`; empty when it does not decode.
std::u32string Decode(const char* from, const std::string& s) {
  iconv_t cd = iconv_open("UTF-32LE", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return U"";
  std::string in = s;
  std::u32string out(s.size(), U'\0');
  char* inp = in.data();
  char* outp = reinterpret_cast<char*>(out.data());
  std::size_t inLeft = in.size(), outLeft = out.size() * sizeof(char32_t);
  const bool ok = iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (!ok || inLeft != 0) return U"";
  out.resize(out.size() - outLeft / sizeof(char32_t));
  return out;
}

TEST(GameStrings, DecodeTheSameAsCodePage932AndAsShiftJis) {
  const std::vector<std::string> strings = GameStrings();
  // The extraction found the boss names' brackets, so it read the sources.
  bool sawBracket = false;
  for (const std::string& s : strings) {
    SCOPED_TRACE(s);
    const std::u32string cp932 = Decode("CP932", s), sjis = Decode("SJIS", s);
    ASSERT_FALSE(cp932.empty()) << "a game string that code page 932 does not decode";
    EXPECT_EQ(cp932, sjis);
    sawBracket = sawBracket || cp932.find(U'\u300E') != std::u32string::npos;
  }
  EXPECT_TRUE(sawBracket) << "no boss name among the extracted strings";
}

}  // namespace
