/*
 * Turns frames of pixels into flash counts. Add sums linear brightness and saturated red into
 * cells, averages them over the square around each cell and hands both means to Step, which
 * follows turning points per cell and channel and keeps the worst window, overall and per frame.
 * The counts rest on that carried state, so frames must come in rising order; the first only sets
 * the references.
 */
#include "flash.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace flash {
namespace {

// sRGB channel values to linear light.
const std::array<float, 256>& Linear() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) {
      const double c = i / 255.0;
      t[i] = static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return t;
  }();
  return table;
}

}  // namespace

Meter::Meter(gdi::Rect area, std::optional<gdi::Rect> screen)
    : area_(area), screen_(screen.value_or(area)) {
  // Rounded up so that a partial last cell is still measured: 400 pixels give 25 columns, 410 give
  // 26. An empty or inverted area gives none.
  columns_ = std::max(0, (area.right - area.left + CellSize - 1) / CellSize);
  rows_ = std::max(0, (area.bottom - area.top + CellSize - 1) / CellSize);
  const std::size_t n = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
  cells_.resize(n);
  sumL_.resize(n);
  sumR_.resize(n);
}

void Meter::Add(const std::uint32_t* screen, int width, int frame) {
  const std::array<float, 256>& lin = Linear();
  // Step writes to the last entry, so this one must exist before any cell is stepped.
  byFrame_.push_back(Worst{0, 0, Kind::General, 0, 0, frame});
  std::fill(sumL_.begin(), sumL_.end(), 0.0);
  std::fill(sumR_.begin(), sumR_.end(), 0.0);
  for (int y = area_.top; y < area_.bottom; ++y) {
    const std::uint32_t* row = screen + static_cast<std::ptrdiff_t>(y) * width;
    const std::size_t cellRow = static_cast<std::size_t>((y - area_.top) / CellSize) * columns_;
    for (int x = area_.left; x < area_.right; ++x) {
      const std::uint32_t p = row[x];
      if (p == 0) continue;
      const float r = lin[(p >> 16) & 255u], g = lin[(p >> 8) & 255u], b = lin[p & 255u];
      const std::size_t cell = cellRow + static_cast<std::size_t>((x - area_.left) / CellSize);
      sumL_[cell] += 0.2126f * r + 0.7152f * g + 0.0722f * b;
      if (r >= 0.8f * (r + g + b)) sumR_[cell] += std::max(0.0f, r - g - b) * 320.0f;
    }
  }
  constexpr int R = Reach;
  for (int cy = 0; cy < rows_; ++cy) {
    for (int cx = 0; cx < columns_; ++cx) {
      double l = 0, red = 0;
      const int x0 = std::max(0, cx - R), x1 = std::min(columns_ - 1, cx + R);
      const int y0 = std::max(0, cy - R), y1 = std::min(rows_ - 1, cy + R);
      for (int yy = y0; yy <= y1; ++yy)
        for (int xx = x0; xx <= x1; ++xx) {
          l += sumL_[static_cast<std::size_t>(yy) * columns_ + xx];
          red += sumR_[static_cast<std::size_t>(yy) * columns_ + xx];
        }
      // Inside the screen the divisor stays 144 a side even where fewer cells were summed, so the
      // missing ones count as black. For a cell at x = 0, w is only 80.
      const int x = area_.left + cx * CellSize, y = area_.top + cy * CellSize;
      // The whole square, but for what lies off the screen.
      const int w = std::min(x + (R + 1) * CellSize, screen_.right) -
                    std::max(x - R * CellSize, screen_.left);
      const int h = std::min(y + (R + 1) * CellSize, screen_.bottom) -
                    std::max(y - R * CellSize, screen_.top);
      const std::size_t i = static_cast<std::size_t>(cy) * columns_ + cx;
      const double pixels = static_cast<double>(w) * h;
      Step(cells_[i].luminance, l / pixels, Kind::General, x, y, frame, !started_);
      Step(cells_[i].red, red / pixels, Kind::Red, x, y, frame, !started_);
    }
  }
  started_ = true;
}

void Meter::Step(Channel& c, double value, Kind kind, int x, int y, int frame, bool first) {
  if (first) {
    c.ref = value;
    return;
  }
  // Past the last turning point in the direction of the last transition: still the same one.
  if ((c.direction > 0 && value > c.ref) || (c.direction < 0 && value < c.ref)) {
    // A ramp is one transition: after a counted rise to 0.35, a value of 0.5 only moves the
    // reference, and the fall is measured from 0.5.
    c.ref = value;
    return;
  }
  const double swing = value - c.ref;
  const bool counts = kind == Kind::General
                          ? std::abs(swing) >= LuminanceStep && std::min(value, c.ref) < DarkerBelow
                          : std::abs(swing) > RedStep;
  // A swing too small to count leaves the reference alone, so a slow drift adds up until it does.
  if (!counts) return;
  c.direction = swing > 0 ? 1 : -1;
  c.ref = value;
  c.recent.push_back(frame);
  // At frame 100 this drops 41 and earlier and keeps 42 to 100. The frame just pushed always
  // stays.
  const auto stale = std::find_if(c.recent.begin(), c.recent.end(),
                                  [&](int f) { return f > frame - WindowFrames; });
  c.recent.erase(c.recent.begin(), stale);
  const int transitions = static_cast<int>(c.recent.size());
  const int flashes = transitions / 2;
  const Worst here{flashes, transitions, kind, x, y, frame};
  const auto worse = [](const Worst& a, const Worst& b) {
    return a.flashes > b.flashes || (a.flashes == b.flashes && a.transitions > b.transitions);
  };
  if (worse(here, worst_)) worst_ = here;
  // Only a counted transition gets here, so a frame without one keeps its zero entry.
  if (worse(here, byFrame_.back())) byFrame_.back() = here;
}

}  // namespace flash
