// What the haloed figure's three files share: the body lookup, the arms' pictures and the way a
// part breaks off into a drifting wreck.
#pragma once

#include <cstdint>

#include "actors/records.h"

// Where each arm hangs from the body's centre; the body regrows a lost arm at the same spot.
constexpr int BladeAttachX = -50;
constexpr int BladeAttachY = 40;
constexpr int ClawAttachX = 45;
constexpr int ClawAttachY = 30;

// Frames of an arm's wreck and of its blinking regrowth.
constexpr std::uint16_t ArmWreckFrames = 20;
constexpr std::uint16_t RegrowFrames = 20;

// The body: the first actor running HaloBoss; null once it has died.
Actor* FindBody();

// The upright blade, 60 x 160 centred on (x, y). Its mask is one column narrower than the
// drawing (the sheet is 120 wide), so the blade's rightmost column shows what lies beneath.
void DrawBlade(int x, int y);

// The claw arm, 60 x 120 centred on (x, y): the upper arm over an open or a closed hand.
void DrawClaw(int x, int y, bool closed);

// A part turns into its wreck: frames left in counter0, the new behaviour, and a drift of half
// its last step (a part at rest on an axis drifts off at 1 pixel per frame).
void BreakOff(Actor& a, ActorBehavior wreck, std::uint16_t frames);
