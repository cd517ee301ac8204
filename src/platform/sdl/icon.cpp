/*
 * Turns icon files built into the program into ARGB pixels, and gives them to windows. DecodeIcon
 * picks one image from the file's directory, checks that its header, colour table, pixels and mask
 * fit in the data, and then combines them into top-down rows. Data that fails a check, or an
 * unknown id, gives an empty image, which SetWindowIcon ignores.
 */
#include "platform/sdl/icon.h"

namespace sdlhost {

// Generated from resources/icons by this folder's CMakeLists.txt.
extern const unsigned char vex_icon_126[];
extern const std::size_t vex_icon_126_size;
extern const unsigned char vex_icon_153[];
extern const std::size_t vex_icon_153_size;

namespace {

std::uint32_t U16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t U32(const std::uint8_t* p) {
  // The cast keeps a top byte of 128 or more from being shifted into the sign of an int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

IconImage DecodeIcon(const std::uint8_t* data, std::size_t size, int wanted) {
  constexpr std::size_t DirSize = 6;
  constexpr std::size_t EntrySize = 16;
  constexpr std::size_t HeaderSize = 40;
  if (data == nullptr || size < DirSize + EntrySize) return {};
  const std::uint32_t count = U16(data + 4);
  if (U16(data) != 0 || U16(data + 2) != 1 || count < 1) return {};
  // The image of the wanted size with the most colours, or else the largest.
  const std::uint8_t* entry = nullptr;
  int entrySize = 0;
  std::uint32_t entryBits = 0;
  // Stops at the first entry that does not fit in the data, whatever the count claims.
  for (std::uint32_t i = 0; i < count && DirSize + (i + 1) * EntrySize <= size; ++i) {
    const std::uint8_t* e = data + DirSize + i * EntrySize;
    // A side of 256 does not fit in a byte and is stored as 0.
    const int side = e[0] == 0 ? 256 : e[0];
    const std::uint32_t bits = U16(e + 6);
    // With 32 wanted, the entries 16, 32 in 4 bits, 32 in 8 bits and 48 are taken in turn up to
    // the 8-bit one; 48 then loses because the size already matches.
    const bool better = entry == nullptr ||
                        (side == wanted && (entrySize != wanted || bits > entryBits)) ||
                        (entrySize != wanted && side > entrySize);
    if (better) {
      entry = e;
      entrySize = side;
      entryBits = bits;
    }
  }
  if (entry == nullptr) return {};
  const std::size_t bytes = U32(entry + 8);
  const std::size_t offset = U32(entry + 12);
  // Subtracting after the first test avoids a sum that could wrap.
  if (offset > size || bytes > size - offset || bytes < HeaderSize) return {};
  const std::uint8_t* dib = data + offset;
  if (U32(dib) < HeaderSize) return {};
  const auto width = static_cast<std::int32_t>(U32(dib + 4));
  // The height counts the colour rows and the mask rows.
  const auto height = static_cast<std::int32_t>(U32(dib + 8)) / 2;
  const std::uint32_t bits = U16(dib + 14);
  if (width <= 0 || height <= 0 || width > 256 || height > 256 || U32(dib + 16) != 0) return {};
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return {};

  std::uint32_t colors = bits <= 8 ? U32(dib + 32) : 0;
  // A count of 0 stands for the full table, 16 colours at 4 bits; larger counts are cut to that.
  if (bits <= 8 && (colors == 0 || colors > (1u << bits))) colors = 1u << bits;
  const std::size_t tableAt = U32(dib);
  const std::size_t pixelsAt = tableAt + colors * 4;
  // Rows are padded to whole 4-byte words: 33 pixels at 1 bit take 8 bytes.
  const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  const std::size_t maskStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
  const std::size_t need = pixelsAt + stride * height + maskStride * height;
  if (need > bytes) return {};
  const std::uint8_t* table = dib + tableAt;
  const std::uint8_t* pixels = dib + pixelsAt;
  const std::uint8_t* mask = pixels + stride * height;

  IconImage image;
  image.width = width;
  image.height = height;
  image.argb.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    // Rows are stored bottom-up.
    const std::uint8_t* row = pixels + stride * (height - 1 - y);
    const std::uint8_t* maskRow = mask + maskStride * (height - 1 - y);
    for (int x = 0; x < width; ++x) {
      std::uint32_t rgb = 0;
      std::uint32_t alpha = 255;
      if (bits <= 8) {
        const std::size_t bit = static_cast<std::size_t>(x) * bits;
        // The leftmost pixel sits in the highest bits: at 4 bits, pixel 0 is shifted down by 4 and
        // pixel 1 by 0.
        const std::uint32_t index =
            (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        // An index past the table stays black.
        if (index < colors) {
          const std::uint8_t* q = table + index * 4;
          rgb = (q[2] << 16) | (q[1] << 8) | q[0];
        }
      } else {
        const std::uint8_t* p = row + static_cast<std::size_t>(x) * (bits / 8);
        rgb = (p[2] << 16) | (p[1] << 8) | p[0];
        if (bits == 32) alpha = p[3];
      }
      // A set mask bit makes the pixel transparent, even over an alpha of its own.
      if ((maskRow[x / 8] >> (7 - x % 8)) & 1) alpha = 0;
      image.argb[static_cast<std::size_t>(y) * width + x] = (alpha << 24) | rgb;
    }
  }
  return image;
}

IconImage LoadIcon(int id) {
  switch (id) {
    case 126:
      return DecodeIcon(vex_icon_126, vex_icon_126_size, 32);
    case 153:
      return DecodeIcon(vex_icon_153, vex_icon_153_size, 32);
    default:
      return {};
  }
}

void SetWindowIcon(SDL_Window* window, int id) {
  IconImage icon = LoadIcon(id);
  if (window == nullptr || icon.argb.empty()) return;
  // The surface borrows the icon's pixels, so icon must live until the surface is freed.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      icon.argb.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

}  // namespace sdlhost
