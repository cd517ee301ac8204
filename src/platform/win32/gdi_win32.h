// What the drawing layer on the real GDI offers its own programs beyond gdi/gdi.h.
#pragma once

namespace gdi {

// Deletes the fonts kept for reuse (see gdi_win32.cpp); a program calls it once it has drawn its
// last frame. Fonts the game still holds are left to it.
void ReleaseKeptFonts();

}  // namespace gdi
