// The --fps overlay: frames per second and the share of one processor the hack used, over the
// last second, drawn with the drawing layer's text into a small picture of its own that the host
// lays over the window's bottom-left corner.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gdi/gdi.h"

namespace hack {

// Counts frames and processor time; a new reading at most once a second.
class FpsMeter {
 public:
  // `cpuMs` is the process's processor time so far, in milliseconds.
  void Frame() { ++frames_; }
  // True when a new reading was taken at `now` (wall clock, ms).
  bool Update(std::uint32_t now, std::uint64_t cpuMs);
  double Fps() const { return fps_; }
  double LoadPercent() const { return load_; }

 private:
  bool started_ = false;
  std::uint32_t since_ = 0;
  std::uint64_t cpuSince_ = 0;
  int frames_ = 0;
  double fps_ = 0;
  double load_ = 0;
};

// The two lines the overlay shows.
std::string FpsText(double fps, double loadPercent);

// The process's processor time so far, user and system, in milliseconds.
std::uint64_t ProcessCpuMs();

class FpsOverlay {
 public:
  static constexpr int Width = 136;
  static constexpr int Height = 36;

  FpsOverlay();
  FpsOverlay(const FpsOverlay&) = delete;
  FpsOverlay& operator=(const FpsOverlay&) = delete;
  ~FpsOverlay();

  // Draws the text (lines split at '\n') and returns the picture: Width x Height pixels,
  // 0x00RRGGBB, white on black.
  const std::vector<std::uint32_t>& Render(const std::string& text);

 private:
  gdi::Window screen_ = nullptr;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace hack
