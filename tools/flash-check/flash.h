// Counts flashes in a run's frames: per 16 x 16 cell of the playfield, the transitions of the mean
// brightness or mean saturated red of the 144 x 144 square around the cell (9 x 9 cells) that are
// large enough to count, in every window of 59 frames (one second at the game's pace). A
// simplified form of the general and red flash definitions of WCAG 2.3.1:
// - brightness is relative luminance (linear sRGB, 0..1); a transition is a swing of at least
//   0.1 from the last turning point, with the darker of the two below 0.8;
// - red is, for a pixel whose linear red is at least 80 % of its linear R + G + B,
//   (R - G - B) * 320, else 0; a transition is a swing of more than 20;
// - a flash is a pair of opposing transitions; a window's count is the pairs it holds whole, its
//   transitions halved and rounded down (a transition left over pairs with one outside it, and
//   counts in the window that holds both).
// The square stands for the guidelines' area rule: a quarter of a 10-degree field, about 341 x 256
// pixels at 1024 x 768, is some 148 pixels square. It is that size wherever the cell is: at the
// playfield's edge it takes in the black screen beside it, and only the screen's own edge cuts
// it. Any change of a tenth of the mean counts, where
// the guidelines want a quarter of the field to flash, so this counts more than they would; small
// bright things moving fast (sparks, shots) still count.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "gdi/gdi.h"

namespace flash {

constexpr int CellSize = 16;
constexpr int Reach = 4;  // cells each way around a cell that its square takes in
constexpr int WindowFrames = 59;
constexpr double LuminanceStep = 0.1;
constexpr double DarkerBelow = 0.8;
constexpr double RedStep = 20.0;

enum class Kind { General, Red };

// The worst window found: its cell (the cell's top-left pixel on the screen) and the frame that
// ends it.
struct Worst {
  int flashes = 0;
  int transitions = 0;
  Kind kind = Kind::General;
  int cellX = 0;
  int cellY = 0;
  int lastFrame = 0;
};

class Meter {
 public:
  // The cells of `area` are measured; their squares take in the rest of `screen` as black, which
  // is all the game draws outside its playfield. Without a screen, the area is all of it.
  explicit Meter(gdi::Rect area, std::optional<gdi::Rect> screen = std::nullopt);
  // One frame of the screen (0x00RRGGBB, `width` pixels a row); frames are numbered in order.
  void Add(const std::uint32_t* screen, int width, int frame);
  const Worst& WorstWindow() const { return worst_; }
  // For each frame added, the worst window that ends on it (zero flashes where none does).
  const std::vector<Worst>& ByFrame() const { return byFrame_; }

 private:
  struct Channel {
    double ref = 0;
    int direction = 0;  // of the last transition: +1 up, -1 down, 0 none yet
    std::vector<int> recent;  // frames of the transitions still inside the window
  };
  struct Cell {
    Channel luminance;
    Channel red;
  };
  void Step(Channel& c, double value, Kind kind, int x, int y, int frame, bool first);

  gdi::Rect area_;
  gdi::Rect screen_;
  int columns_ = 0;
  int rows_ = 0;
  bool started_ = false;
  std::vector<Cell> cells_;
  std::vector<double> sumL_, sumR_;
  Worst worst_;
  std::vector<Worst> byFrame_;
};

}  // namespace flash
