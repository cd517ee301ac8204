// X images whose pixels live in shared memory, so that putting one sends no pixels over the
// connection. Shared by the hack's window and the saver's: both draw straight into the segment.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

namespace x11 {

// Stays where Make put it: the image refers to its segment by address.
struct SharedImage {
  XImage* image = nullptr;  // null when there is none
  XShmSegmentInfo segment{};
};

// Whether the server offers shared images in this machine's byte order (a server that wants the
// other order would need every pixel swapped, which shared memory cannot do).
bool Offered(Display* display);

// A width x height image of the visual in a fresh segment that the server has attached too. The
// segment is marked for removal at once: it goes when both sides let go, however the process ends.
// False, with nothing left behind, when the system or the server refuses (a server on another
// machine answers the attach with an error, which is caught here and never reaches the program's
// own error handler).
bool Make(Display* display, Visual* visual, int depth, int width, int height, SharedImage* out);

// Detaches both sides and frees the image. Waits for the server, which may still be reading it,
// unless wait is false: the server then lets go when it is done with the request, or when the
// connection closes.
void Drop(Display* display, SharedImage* shared, bool wait = true);

}  // namespace x11
