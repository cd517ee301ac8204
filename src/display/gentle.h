// Gentle mode: what the game draws differently on alternate frames (colour swaps, blinks, pulses)
// is held steady or drawn at a slow beat instead, for rooms where someone sensitive to flashing
// light may look. Only drawing reads it: the records, the random draws and the trace are the same
// with it and without.
#pragma once

extern bool Gentle;

// Flips every 600 ms of the frame clock: at most two changes in any second.
bool SlowBeat();

// What a drawing that alternates frame by frame shows: `normal` as designed, `gentle` in gentle
// mode (SlowBeat() for a swap, a constant for a blink held steady).
inline bool Alternating(bool normal, bool gentle) { return Gentle ? gentle : normal; }
