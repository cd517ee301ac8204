// The web page's faces: the two it carries, subset to the game's characters (cmake/web.cmake)
// and embedded in its file system. The game's faces ask for these families by name; any other
// gets the gothic, as it would on a desktop without that face.
#include "gdi/font_files.h"

namespace gdi {
namespace sw {

bool FindFontFile(const std::string& family, FontFile& found) {
  found.path = family == "IPAMincho" ? "/fonts/ipam.ttf" : "/fonts/ipag.ttf";
  found.index = 0;
  return true;
}

}  // namespace sw
}  // namespace gdi
