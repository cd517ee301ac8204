// Faces found through fontconfig, its configuration loaded on the first request.
#include "gdi/font_files.h"

#include <fontconfig/fontconfig.h>

namespace gdi {
namespace sw {
namespace {

// Turns a family name into a file path and face index by fontconfig's closest match, which may be
// another family; a failed start is remembered, so later lookups return false too.
struct Fontconfig {
  bool ready = FcInit();
  ~Fontconfig() {
    if (ready) FcFini();
  }
};

}  // namespace

bool FindFontFile(const std::string& family, FontFile& found) {
  static Fontconfig fontconfig;
  if (!fontconfig.ready) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  // FcFontMatch expects both substitutions to have been applied to the pattern first.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* file = nullptr;
  bool ok = false;
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    // The string belongs to match, so it is copied out before match is destroyed.
    found.path = reinterpret_cast<const char*>(file);
    found.index = 0;
    // The 0 set above stands when the match carries no index.
    FcPatternGetInteger(match, FC_INDEX, 0, &found.index);
    ok = true;
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return ok;
}

}  // namespace sw
}  // namespace gdi
