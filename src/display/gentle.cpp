#include "display/gentle.h"

#include "game/frame.h"

bool Gentle = false;

// The beat comes from the frame's own tick, so the frames stay a pure function of their ticks.
bool SlowBeat() { return (LastFrameTick / 600u) % 2u != 0; }
