/*
 * Turns a frame's changed rectangles into damage on the output, scaled or just clipped, merging
 * them when there are too many.
 */
#include "platform/wayland/damage.h"

#include <algorithm>

namespace wayland {

void ShownDamage(const std::vector<gdi::Rect>& changes, const pixels::Layout* zoomed, int width,
                 int height, std::vector<gdi::Rect>& out) {
  // Emptied first, so out must not be the same vector as changes.
  out.clear();
  gdi::Rect all{0, 0, 0, 0};
  for (const gdi::Rect& r : changes) {
    const gdi::Rect shown = zoomed != nullptr
                                ? pixels::ScaledArea(*zoomed, r, width, height)
                                : gdi::Rect{std::max(r.left, 0), std::max(r.top, 0),
                                            std::min(r.right, width), std::min(r.bottom, height)};
    if (shown.right <= shown.left || shown.bottom <= shown.top) continue;
    out.push_back(shown);
    all = pixels::Union(all, shown);
  }
  // 32 rectangles go out singly; 33 become one.
  if (out.size() > MostDamageRectangles) out.assign(1, all);
}

}  // namespace wayland
