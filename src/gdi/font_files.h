// Where the text layer finds a face's file: fontconfig on Linux (font_files.cpp), the web page's
// own table of the fonts it carries (platform/web/font_table.cpp).
#pragma once

#include <string>

namespace gdi {
namespace sw {

struct FontFile {
  std::string path;
  int index = 0;  // the face within a collection
};

// The file that best answers a family for Japanese text; false when there is none.
bool FindFontFile(const std::string& family, FontFile& found);

}  // namespace sw
}  // namespace gdi
