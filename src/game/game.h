// The game's one door. Every driver (the saver's shell, the renderer, the tests, the benchmarks)
// starts, paints and stops the game through these calls alone, so the order that makes the game a
// pure function of its ticks is written once, here.
#pragma once

#include <cstdint>

#include "gdi/gdi.h"

// Program start: every pool and game-wide word back to its start value, the playfield the whole
// screen (centred), and the last frame taken to have started at `tick`.
void StartProgram(int screenWidth, int screenHeight, std::uint32_t tick);

// Gentle mode (off until set): what alternates frame by frame is drawn steady or at a slow beat.
// A setting of the host's, kept across StartProgram; it changes no record, draw or trace.
void SetGentle(bool on);

// Window creation at `tick`: the generator seeded with it, the display set up for `window`, then
// the pools seeded (streaks, backdrop, director, round 0's boss, placeholders, player, panel).
// With seedPools false the pools stay empty (for tests that build their own small world).
void CreateGame(gdi::Window window, std::uint32_t tick, bool seedPools = true);

// Any other window message at `tick`: the generator reseeded with it, as every message does.
void ReseedGame(std::uint32_t tick);

// One paint message at `tick`: the generator reseeded with it, then, when more than 16 ms have
// passed since the last frame started, a frame that starts at `tick`. Returns true when a frame
// ran. Does nothing once the game has stopped.
bool PaintGame(std::uint32_t tick);

// Milliseconds from `now` until a paint would run a frame; 0 when one is due.
std::uint32_t MsUntilNextFrame(std::uint32_t now);

// The playfield's rectangle on the screen: what a host must show after each frame.
gdi::Rect GamePlayfield();

// The window's destruction: every drawing object released. Safe to call twice.
void StopGame();
bool GameStopped();

// Pacing as a pure function: a frame is due when more than 16 ms have passed, counted as an
// unsigned 32-bit difference so that a wrapped tick count still paces right.
constexpr bool FrameDue(std::uint32_t now, std::uint32_t last) { return now - last > 16u; }
constexpr std::uint32_t MsUntilFrameDue(std::uint32_t now, std::uint32_t last) {
  return FrameDue(now, last) ? 0u : 17u - (now - last);
}
// Milliseconds from now until tick on the same wrapping clock; 0 once it has come. For a host
// that holds a frame drawn ahead for its tick.
constexpr std::uint32_t MsUntil(std::uint32_t tick, std::uint32_t now) {
  return static_cast<std::int32_t>(tick - now) > 0 ? tick - now : 0u;
}
