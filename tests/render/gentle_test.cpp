// Gentle mode changes what is drawn and nothing else: over a whole cycle the trace of every frame
// is the one without it, while the pictures differ where something alternates.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/game.h"
#include "gdi/screen.h"
#include "render/run.h"
#include "trace.h"

namespace {

struct Recorded {
  std::vector<std::size_t> traces;  // a hash of each frame's trace line
  std::vector<std::uint32_t> picture;  // the screen at pictureFrame
};

// Frame 5060 is in the first life drain, whose beam swaps red and cyan every frame.
constexpr int PictureFrame = 5060;

Recorded Record(bool gentle, int frames) {
  Script script;
  script.frames = frames;
  gdi::Window screen = gdi::CreateScreen(script.width, script.height);
  Recorded run;
  SetGentle(gentle);
  RunScripted(screen, script, [&](int frame, std::uint32_t tick) {
    run.traces.push_back(std::hash<std::string>{}(TraceLine(frame, tick)));
    if (frame == PictureFrame) {
      run.picture.resize(static_cast<std::size_t>(script.width) * script.height);
      gdi::ReadScreen(screen, run.picture.data());
    }
    return true;
  });
  SetGentle(false);
  gdi::DestroyScreen(screen);
  return run;
}

TEST(Gentle, AWholeCycleKeepsEveryFramesTraceAndChangesThePictures) {
  const Recorded normal = Record(false, 12000);
  const Recorded gentle = Record(true, 12000);
  ASSERT_EQ(normal.traces.size(), gentle.traces.size());
  for (std::size_t k = 0; k < normal.traces.size(); ++k) {
    ASSERT_EQ(normal.traces[k], gentle.traces[k]) << "the trace differs first at frame " << k;
  }
  EXPECT_NE(normal.picture, gentle.picture) << "the drain is drawn alike at frame " << PictureFrame;
}

}  // namespace
