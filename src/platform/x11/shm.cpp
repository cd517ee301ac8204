/*
 * Creates and frees X images backed by a System V shared memory segment that both this process and
 * the server map. Make builds the image header, allocates and maps the segment, then has
 * ServerAttaches find out whether the server could map it too; Drop undoes all of that. The attach
 * result travels through file-level variables and a temporary process-wide error handler, so only
 * one attach may be under way at a time.
 */
#include "platform/x11/shm.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstddef>

namespace x11 {
namespace {

bool AttachFailed = false;
unsigned long AttachRequest = 0;
XErrorHandler Previous = nullptr;

// The attach's own answer is noted; any other error goes where it would have gone.
int NoteAttachError(Display* display, XErrorEvent* error) {
  if (error->serial == AttachRequest) {
    AttachFailed = true;
    return 0;
  }
  return Previous != nullptr ? Previous(display, error) : 0;
}

// Attaches the server to the segment and waits for its answer.
bool ServerAttaches(Display* display, XShmSegmentInfo* segment) {
  // Errors from earlier requests still go to the handler they were meant for.
  XSync(display, False);
  AttachFailed = false;
  Previous = XSetErrorHandler(NoteAttachError);
  // This is the serial the attach will carry, by which NoteAttachError knows its error, so no
  // other request may be sent in between.
  AttachRequest = NextRequest(display);
  XShmAttach(display, segment);
  // Errors arrive asynchronously: this round trip must end before the old handler returns, or a
  // refusal would reach that one instead.
  XSync(display, False);
  XSetErrorHandler(Previous);
  return !AttachFailed;
}

}  // namespace

bool Offered(Display* display) {
  const bool nativeOrder = (std::endian::native == std::endian::little) ==
                           (ImageByteOrder(display) == LSBFirst);
  return nativeOrder && XShmQueryExtension(display) == True;
}

bool Make(Display* display, Visual* visual, int depth, int width, int height, SharedImage* out) {
  *out = SharedImage{};
  XImage* image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                                  &out->segment, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height));
  if (image == nullptr) return false;
  const std::size_t bytes =
      static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height);
  XShmSegmentInfo& segment = out->segment;
  segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  // shmat reports failure as -1, not null; using the same value for a failed shmget lets one test
  // cover both.
  void* at = segment.shmid >= 0 ? shmat(segment.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
  bool attached = false;
  if (at != reinterpret_cast<void*>(-1)) {
    segment.shmaddr = image->data = static_cast<char*>(at);
    segment.readOnly = False;
    attached = ServerAttaches(display, &segment);
  }
  // Marking comes after both attach attempts, because a marked segment disappears once nobody is
  // attached. On failure the mark and the shmdt below together free it.
  if (segment.shmid >= 0) shmctl(segment.shmid, IPC_RMID, nullptr);
  if (!attached) {
    if (at != reinterpret_cast<void*>(-1)) shmdt(at);
    image->data = nullptr;
    XDestroyImage(image);
    *out = SharedImage{};
    return false;
  }
  out->image = image;
  return true;
}

void Drop(Display* display, SharedImage* shared, bool wait) {
  // The reset at the end leaves image null, so a second Drop does nothing.
  if (shared->image == nullptr) return;
  XShmDetach(display, &shared->segment);
  if (wait) XSync(display, False);
  shmdt(shared->segment.shmaddr);
  shared->image->data = nullptr;
  XDestroyImage(shared->image);
  *shared = SharedImage{};
}

}  // namespace x11
