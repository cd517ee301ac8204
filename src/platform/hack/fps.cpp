/*
 * Measures frame rate and processor load over intervals of at least a second and draws them as
 * white text into a pixel buffer. ProcessCpuMs supplies the processor time to FpsMeter::Update;
 * its results pass through FpsText to FpsOverlay::Render. The first Update only sets the baseline.
 */
#include "platform/hack/fps.h"

#include <time.h>

#include <cstdio>

#include "gdi/screen.h"

namespace hack {

bool FpsMeter::Update(std::uint32_t now, std::uint64_t cpuMs) {
  if (!started_) {
    started_ = true;
    since_ = now;
    cpuSince_ = cpuMs;
    frames_ = 0;
    return false;
  }
  // Unsigned subtraction stays right when the millisecond clock wraps past 2^32.
  const std::uint32_t elapsed = now - since_;
  if (elapsed < 1000) return false;
  // Dividing by the real elapsed time keeps late calls accurate: 30 frames in 1200 ms give 25.0.
  fps_ = frames_ * 1000.0 / elapsed;
  // Several busy threads can push this above 100.
  load_ = static_cast<double>(cpuMs - cpuSince_) * 100.0 / elapsed;
  since_ = now;
  cpuSince_ = cpuMs;
  frames_ = 0;
  return true;
}

std::string FpsText(double fps, double loadPercent) {
  char text[64];
  std::snprintf(text, sizeof text, "FPS: %.1f\nLoad: %.1f%%", fps, loadPercent);
  return text;
}

std::uint64_t ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<std::uint64_t>(t.tv_sec) * 1000u +
         static_cast<std::uint64_t>(t.tv_nsec) / 1000000u;
}

FpsOverlay::FpsOverlay()
    : screen_(gdi::CreateScreen(Width, Height)),
      pixels_(static_cast<std::size_t>(Width) * Height, 0) {}

FpsOverlay::~FpsOverlay() { gdi::DestroyScreen(screen_); }

// The reference is to a member that the next call overwrites.
const std::vector<std::uint32_t>& FpsOverlay::Render(const std::string& text) {
  if (screen_ == nullptr) return pixels_;
  gdi::Dc dc = gdi::GetDC(screen_);
  const gdi::Rect all = {0, 0, Width, Height};
  gdi::FillRect(dc, &all, gdi::GetStockObject(gdi::BlackBrush));
  gdi::Obj font = gdi::CreateFont(15, 0, 0, 0, gdi::FwMedium, false, false, false,
                                  gdi::ShiftJisCharset, gdi::OutTtPrecis, gdi::ClipTtAlways,
                                  gdi::ProofQuality, gdi::FixedPitch | gdi::FfModern, "MSGOTHIC");
  gdi::Obj previous = gdi::SelectObject(dc, font);
  gdi::SetBkMode(dc, gdi::Transparent);
  gdi::SetTextColor(dc, gdi::Rgb(255, 255, 255));
  int y = 2;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    gdi::TextOut(dc, 4, y, text.data() + start, static_cast<int>(end - start));
    y += 16;
    // After the last line this exceeds text.size(), ending the loop.
    start = end + 1;
  }
  // The font must be deselected before it is deleted.
  if (previous != nullptr) gdi::SelectObject(dc, previous);
  gdi::DeleteObject(font);
  gdi::ReleaseDC(screen_, dc);
  gdi::ReadScreen(screen_, pixels_.data());
  return pixels_;
}

}  // namespace hack
