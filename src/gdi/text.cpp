// Text output. text not yet rendered: fonts are accepted and TextOut succeeds without drawing.
#include "gdi/internal.h"

namespace gdi::sw {

bool DrawText(Dc, int, int, const char*, int) { return true; }
void ForgetFont(Obj) {}

}  // namespace gdi::sw
