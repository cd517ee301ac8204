// Hang-up, quit, interrupt and termination requests, all four as the window's close box. SDL
// catches only interrupt and termination itself, and from a handler that cannot wake its wait, so
// a request waited up to a frame; hang-up and quit killed the saver outright. Here the four are
// blocked in every thread and taken by one thread of their own, which posts the quit event; posting
// from a thread wakes SDL's event wait at once, and the thread also makes CloseSignalFd readable
// for a wait of the host's own.
#pragma once

namespace sdlhost {

// Call before the video subsystem starts, so that every thread it makes inherits the block.
void RouteCloseSignals();

// Readable once a close request has been posted (read it empty before waiting again); -1 when the
// signals are not routed.
int CloseSignalFd();

}  // namespace sdlhost
