// From the game's screen to a window's pixel layout: the layout of the game inside the window at
// a whole zoom, and the copy that scales and converts a rectangle of it. No X calls, so that it is
// tested on plain memory.
#pragma once

#include <cstdint>

#include "gdi/gdi.h"

namespace pixels {

// How the game sits in a window: its screen is the window's size divided by the zoom, shown
// scaled up by it and centred, the few left-over pixels black.
struct Layout {
  int zoom = 1;
  int gameWidth = 0;
  int gameHeight = 0;
  int left = 0;  // where the game screen's top-left pixel lands in the window
  int top = 0;
};

Layout LayoutFor(int windowWidth, int windowHeight, int zoom);

// A true-colour pixel layout: 2 or 4 bytes a pixel in the machine's byte order, a mask per channel.
struct PixelFormat {
  int bytesPerPixel = 4;
  std::uint32_t redMask = 0xFF0000;
  std::uint32_t greenMask = 0x00FF00;
  std::uint32_t blueMask = 0x0000FF;
  // Bits set in every pixel: a window with an alpha channel (depth 32) shows pixels with alpha 0
  // transparent under a compositing manager.
  std::uint32_t alphaMask = 0;
};

// Whether the copy can write this layout.
bool Supported(const PixelFormat& format);

// A window-sized image to draw into.
struct Image {
  std::uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes a row
  PixelFormat format;
};

// Whether the game's screen can be the image itself and draw straight into it: no zoom, the same
// size, and the screen's own pixels (0x00RRGGBB, rows packed).
bool SharesPixels(const Layout& layout, const Image& image);

// Copies the game screen's area (pixels 0x00RRGGBB, gameWidth a row) into the image, each pixel
// as a zoom x zoom block, and returns the rectangle of the image it covered (clipped to both).
gdi::Rect CopyScaled(const std::uint32_t* game, const Layout& layout, gdi::Rect area,
                     const Image& image);

// Copies width x height pixels (0x00RRGGBB, tightly packed) unscaled to (x, y) of the image, and
// returns the rectangle covered.
gdi::Rect CopyPlain(const std::uint32_t* pixels, int width, int height, int x, int y,
                    const Image& image);

// Fills the whole image with (opaque) black.
void ClearImage(const Image& image);

}  // namespace pixels
