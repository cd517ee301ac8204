// wayland-fake: a stand-in compositor for what the tests' sway cannot do: take
// an output away, touch the screen, and report idleness. It offers what the
// saver binds (a compositor, shared memory, layer-shell, one seat with a touch
// screen, the idle notifier, the outputs given on the command line) and shows
// nothing: it answers each commit at once, as sway does, and reports on
// standard output what was committed. Commands on standard input, one a line:
//   touch             a touch down on the surface of the first output
//   remove N          output N goes (its layer surfaces are closed, its global
//   removed) add WxH           a new output, last mode N WxH        output N
//   takes another size (its layer surfaces are configured anew) idle | resume
//   every idle notification fires, or is told of activity
// Reports: "ready SOCKET", "client", "configure N WxH", "commit N WxH LIT" (the
// lit pixels of the committed buffer), "gone" when a client disconnects.
#include <unistd.h>
#include <wayland-server.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ext-idle-notify-v1-server-protocol.h"
// The generated header names a parameter "namespace", a word C++ keeps for
// itself.
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-server-protocol.h"
#undef namespace

namespace {

// Stays in the list for the whole run, also after it is removed: a null global then marks it as
// gone, and FirstOutput and OutputNumbered pass over it.
struct Output {
  int number = 0;  // as the commands name it: its place among the outputs ever made
  int width = 0, height = 0;
  wl_global* global = nullptr;
  // One entry for each bind still alive, so that a new mode can be told to them all.
  std::vector<wl_resource*> resources;
};

// The state of one wl_surface, deleted by SurfaceDestroyed along with its resource. Attach and
// damage requests only gather here until Commit applies them. The frame callbacks and the layer
// surface point back at it through their user data, and those pointers must be cleared before it
// is deleted.
struct Surface {
  wl_resource* resource = nullptr;
  wl_resource* pending = nullptr;  // the buffer attached, to be committed
  // Set by an attach even of a null buffer, so that Commit can tell a surface being emptied from a
  // commit that brings no new buffer.
  bool attached = false;
  wl_resource* shown = nullptr;  // the buffer committed last, not yet released
  std::vector<wl_resource*> callbacks;
  wl_resource* layer = nullptr;
  Output* output = nullptr;
  // Set once the first commit as a layer surface has been answered with a size; until then the
  // mode command sends the surface nothing.
  bool configured = false;
  // What the output shows: each commit's buffer copied in where it is damaged only, as a
  // compositor that keeps its picture does.
  std::vector<std::uint32_t> picture;
  int pictureWidth = 0, pictureHeight = 0;
  std::vector<std::array<int, 4>> damage;  // x, y, width, height, since the last commit
};

wl_display* display = nullptr;
std::vector<std::unique_ptr<Output>> outputs;
std::vector<Surface*> surfaces;
std::vector<wl_resource*> touches;
std::vector<wl_resource*> notifications;
// Shared by the configure and touch events, each taking the next number.
std::uint32_t serial = 0;
int nextOutput = 0;

// Flushed line by line, because standard output to a pipe is buffered in blocks and a test waiting
// for the line would not see it yet.
void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::string Size(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// Drops the first match and keeps the order of the rest; an item that is not listed changes
// nothing.
template <typename T>
void Forget(std::vector<T>& list, T item) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (*it == item) {
      list.erase(it);
      return;
    }
  }
}

// The oldest output not yet removed, or null when none is left: with outputs 0 and 1, removing 0
// makes 1 the first.
Output* FirstOutput() {
  for (auto& o : outputs) {
    if (o->global != nullptr) return o.get();
  }
  return nullptr;
}

// Offers the surface its output's whole size. Without a layer surface or an output it sends
// nothing and reports nothing, so a "configure" line means that an event was sent.
void Configure(Surface* s) {
  if (s->layer == nullptr || s->output == nullptr) return;
  zwlr_layer_surface_v1_send_configure(s->layer, ++serial,
                                       static_cast<std::uint32_t>(s->output->width),
                                       static_cast<std::uint32_t>(s->output->height));
  Say("configure " + std::to_string(s->output->number) + " " +
      Size(s->output->width, s->output->height));
}

// Copies the buffer into the surface's picture where damaged (all of it when the size is new)
// and counts its lit pixels, and the picture's pixels that differ from it: those the damage
// missed.
void Show(Surface* s, wl_resource* buffer, int* width, int* height, long* lit, long* stale) {
  *lit = *stale = -1;
  // Null for a buffer that is not shared memory. Both counts then stay -1 and the size stays as
  // the caller set it, so Commit reports 0x0 -1 -1.
  wl_shm_buffer* shm = wl_shm_buffer_get(buffer);
  if (shm == nullptr) return;
  const int w = *width = wl_shm_buffer_get_width(shm);
  const int h = *height = wl_shm_buffer_get_height(shm);
  const int stride = wl_shm_buffer_get_stride(shm);
  // A picture of another size cannot be carried over. It starts black and is damaged as a whole,
  // so the copy below fills it and a resize counts no stale pixels, whatever damage the client
  // sent.
  if (w != s->pictureWidth || h != s->pictureHeight) {
    s->picture.assign(static_cast<std::size_t>(w) * h, 0);
    s->pictureWidth = w;
    s->pictureHeight = h;
    s->damage.push_back({0, 0, w, h});
  }
  // Until the matching end call, libwayland catches the fault that comes of reading a pool whose
  // file the client has shrunk, so the pixels are read only between the two.
  wl_shm_buffer_begin_access(shm);
  const auto* data = static_cast<const std::uint8_t*>(wl_shm_buffer_get_data(shm));
  // The stride is in bytes and may be more than w * 4, so a row is found by bytes before the cast
  // to pixels.
  const auto row = [&](int y) {
    return reinterpret_cast<const std::uint32_t*>(data + static_cast<long>(y) * stride);
  };
  for (const auto& d : s->damage) {
    // Damage may reach past the buffer and is cut to it: in a buffer 100 wide, {90, 0, 20, 5}
    // copies columns 90 to 99. A rectangle wholly outside gives an empty range and copies nothing.
    const int x0 = std::max(d[0], 0), y0 = std::max(d[1], 0);
    const int x1 = std::min(d[0] + d[2], w), y1 = std::min(d[1] + d[3], h);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) s->picture[static_cast<std::size_t>(y) * w + x] = row(y)[x];
    }
  }
  *lit = *stale = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The top byte is left out, as it holds no colour. If a client lights the pixel in column 7
      // but damages columns 0 to 4 only, that pixel counts once as lit and once as stale, since
      // the picture still has it black.
      const std::uint32_t p = row(y)[x] & 0xFFFFFFu;
      *lit += p != 0;
      *stale += p != (s->picture[static_cast<std::size_t>(y) * w + x] & 0xFFFFFFu);
    }
  }
  wl_shm_buffer_end_access(shm);
}

// Turns what the requests have gathered into what is shown. For a layer surface the first commit
// is only a question about the size, so pixels are looked at from the second one on.
void Commit(Surface* s) {
  if (s->layer != nullptr && !s->configured) {
    // The first commit asks for the size.
    s->configured = true;
    // Returning here leaves the rest of the state alone: a buffer or damage already sent waits for
    // the next commit.
    Configure(s);
    return;
  }
  if (s->attached) {
    s->attached = false;
    // The old buffer goes back to the client when another one, or none, takes its place. The same
    // buffer committed again is still the one shown, so it must not be released.
    if (s->shown != nullptr && s->shown != s->pending) wl_buffer_send_release(s->shown);
    s->shown = s->pending;
    // Null after a null attach, or when the client destroyed the attached buffer before
    // committing; there is then nothing to copy or report.
    if (s->shown != nullptr) {
      int w = 0, h = 0;
      long lit = 0, stale = 0;
      Show(s, s->shown, &w, &h, &lit, &stale);
      // The number is -1 for a surface that has no output, for example because its output was
      // removed.
      Say("commit " + std::to_string(s->output != nullptr ? s->output->number : -1) + " " +
          Size(w, h) + " " + std::to_string(lit) + " " + std::to_string(stale));
    }
  }
  s->damage.clear();
  // Shown at once, as an idle headless output is.
  for (wl_resource* c : s->callbacks) {
    wl_callback_send_done(c, 0);
    wl_resource_destroy(c);
  }
  s->callbacks.clear();
}

// A buffer destroyed is no longer shown nor to be released.
void BufferGone(wl_listener* listener, void* data) {
  auto* buffer = static_cast<wl_resource*>(data);
  // Every surface is looked at, since one buffer can be attached to several. Without this, a later
  // commit would send a release to a freed resource.
  for (Surface* s : surfaces) {
    if (s->pending == buffer) s->pending = nullptr;
    if (s->shown == buffer) s->shown = nullptr;
  }
  // The listener is linked into the buffer's own list, so it must be taken out before it is freed.
  wl_list_remove(&listener->link);
  delete listener;
}

void Watch(wl_resource* buffer) {
  // Clients attach the same few buffers again and again. Looking for BufferGone among the
  // listeners keeps it to one for each buffer, which BufferGone itself frees.
  if (buffer == nullptr || wl_resource_get_destroy_listener(buffer, BufferGone) != nullptr) return;
  auto* gone = new wl_listener;
  gone->notify = BufferGone;
  wl_resource_add_destroy_listener(buffer, gone);
}

void Damage(wl_client*, wl_resource* r, std::int32_t x, std::int32_t y, std::int32_t w,
            std::int32_t h) {
  static_cast<Surface*>(wl_resource_get_user_data(r))->damage.push_back({x, y, w, h});
}

// libwayland calls these by position, so they must keep the protocol's order: destroy, attach,
// damage, frame, opaque region, input region, commit, transform, scale, buffer damage. The last
// came with version 4, the version main offers; a higher one there would need more entries here.
// The lambdas taking auto... fit the arguments of whichever request they stand for and ignore it.
const struct wl_surface_interface SurfaceImpl = {
    [](wl_client*, wl_resource* r) { wl_resource_destroy(r); },
    [](wl_client*, wl_resource* r, wl_resource* buffer, std::int32_t, std::int32_t) {
      auto* s = static_cast<Surface*>(wl_resource_get_user_data(r));
      // From here on the buffer's end clears both pending and, after a commit, shown.
      Watch(buffer);
      s->pending = buffer;
      s->attached = true;
    },
    Damage,
    [](wl_client* client, wl_resource* r, std::uint32_t id) {
      auto* s = static_cast<Surface*>(wl_resource_get_user_data(r));
      wl_resource* c = wl_resource_create(client, &wl_callback_interface, 1, id);
      wl_resource_set_implementation(c, nullptr, s, [](wl_resource* c) {
        auto* s = static_cast<Surface*>(wl_resource_get_user_data(c));
        // Null when the surface went first, as SurfaceDestroyed sets it; there is then no list to
        // leave.
        if (s != nullptr) Forget(s->callbacks, c);
      });
      s->callbacks.push_back(c);
    },
    [](wl_client*, wl_resource*, auto...) {},
    [](wl_client*, wl_resource*, auto...) {},
    [](wl_client*, wl_resource* r) { Commit(static_cast<Surface*>(wl_resource_get_user_data(r))); },
    [](wl_client*, wl_resource*, auto...) {},
    [](wl_client*, wl_resource*, auto...) {},
    Damage,  // in buffer coordinates, the same here: no scale, no transform
    [](wl_client*, wl_resource*, auto...) {},
};

void SurfaceDestroyed(wl_resource* r) {
  auto* s = static_cast<Surface*>(wl_resource_get_user_data(r));
  // When a client disconnects, its resources are not destroyed in an order this code chooses, so
  // callbacks and the layer surface may outlast the surface. Null user data keeps their
  // destructors from reaching into the deleted Surface.
  for (wl_resource* c : s->callbacks) wl_resource_set_user_data(c, nullptr);
  if (s->layer != nullptr) wl_resource_set_user_data(s->layer, nullptr);
  Forget(surfaces, s);
  delete s;
}

const struct wl_compositor_interface CompositorImpl = {
    [](wl_client* client, wl_resource* r, std::uint32_t id) {
      // Belongs to its resource: SurfaceDestroyed deletes it after a destroy request or when the
      // client disconnects.
      auto* s = new Surface;
      s->resource =
          wl_resource_create(client, &wl_surface_interface, wl_resource_get_version(r), id);
      wl_resource_set_implementation(s->resource, &SurfaceImpl, s, SurfaceDestroyed);
      surfaces.push_back(s);
    },
    [](wl_client* client, wl_resource* r, std::uint32_t id) {
      // What a region holds is ignored, but the object has to exist, because the client goes on to
      // send it requests.
      static const struct wl_region_interface RegionImpl = {
          [](wl_client*, wl_resource* r) { wl_resource_destroy(r); },
          [](wl_client*, wl_resource*, auto...) {}, [](wl_client*, wl_resource*, auto...) {}};
      wl_resource* region = wl_resource_create(client, &wl_region_interface, 1, id);
      wl_resource_set_implementation(region, &RegionImpl, nullptr, nullptr);
      (void)r;
    },
};

// Size, anchor, margins and the rest are ignored, so a surface gets its output's whole size
// whatever it asks for, and acknowledged configures are not checked. Only destroy, the eighth by
// position, does anything.
const struct zwlr_layer_surface_v1_interface LayerImpl = {
    [](wl_client*, wl_resource*, auto...) {},
    [](wl_client*, wl_resource*, auto...) {},
    [](wl_client*, wl_resource*, auto...) {},
    [](wl_client*, wl_resource*, auto...) {},
    [](wl_client*, wl_resource*, auto...) {},
    [](wl_client*, wl_resource*, auto...) {},
    [](wl_client*, wl_resource*, auto...) {},
    [](wl_client*, wl_resource* r) { wl_resource_destroy(r); },
    [](wl_client*, wl_resource*, auto...) {},
};

const struct zwlr_layer_shell_v1_interface LayerShellImpl = {
    [](wl_client* client, wl_resource* r, std::uint32_t id, wl_resource* surface,
       wl_resource* output, std::uint32_t, const char*) {
      auto* s = static_cast<Surface*>(wl_resource_get_user_data(surface));
      s->layer = wl_resource_create(client, &zwlr_layer_surface_v1_interface,
                                    wl_resource_get_version(r), id);
      // The layer surface can also go before its surface, which then must not send events to it;
      // hence the pointer is cleared from this side too.
      wl_resource_set_implementation(s->layer, &LayerImpl, s, [](wl_resource* layer) {
        auto* s = static_cast<Surface*>(wl_resource_get_user_data(layer));
        if (s != nullptr) s->layer = nullptr;
      });
      // A client that names no output leaves the choice to the compositor, which here takes the
      // first one left. The output is settled now, but its size is read only when Configure runs.
      s->output = output != nullptr ? static_cast<Output*>(wl_resource_get_user_data(output))
                                    : FirstOutput();
    },
    [](wl_client*, wl_resource* r) { wl_resource_destroy(r); },
};

const struct wl_touch_interface TouchImpl = {
    [](wl_client*, wl_resource* r) { wl_resource_destroy(r); }};

const struct wl_seat_interface SeatImpl = {
    [](wl_client*, wl_resource*, auto...) {},  // a pointer: none to report
    [](wl_client*, wl_resource*, auto...) {},  // a keyboard: none
    [](wl_client* client, wl_resource* r, std::uint32_t id) {
      wl_resource* t =
          wl_resource_create(client, &wl_touch_interface, wl_resource_get_version(r), id);
      wl_resource_set_implementation(t, &TouchImpl, nullptr,
                                     [](wl_resource* t) { Forget(touches, t); });
      // The list holds the touch objects of all clients; the touch command picks out those of the
      // surface's own client.
      touches.push_back(t);
    },
    [](wl_client*, wl_resource* r) { wl_resource_destroy(r); },
};

const struct ext_idle_notification_v1_interface NotificationImpl = {
    [](wl_client*, wl_resource* r) { wl_resource_destroy(r); }};

const struct ext_idle_notifier_v1_interface NotifierImpl = {
    [](wl_client*, wl_resource* r) { wl_resource_destroy(r); },
    [](wl_client* client, wl_resource*, std::uint32_t id, std::uint32_t, wl_resource*) {
      // The timeout asked for is dropped: a notification fires on the idle command alone, so a
      // test need not wait for real idleness.
      wl_resource* n = wl_resource_create(client, &ext_idle_notification_v1_interface, 1, id);
      wl_resource_set_implementation(n, &NotificationImpl, nullptr,
                                     [](wl_resource* n) { Forget(notifications, n); });
      notifications.push_back(n);
    },
};

void OutputDestroyed(wl_resource* r) {
  auto* o = static_cast<Output*>(wl_resource_get_user_data(r));
  if (o != nullptr) Forget(o->resources, r);
}

// Runs each time a client binds the output and describes it at once, with the size it has now: a
// client binding after a mode command sees the new one.
void BindOutput(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
  auto* o = static_cast<Output*>(data);
  wl_resource* r = wl_resource_create(client, &wl_output_interface, static_cast<int>(version), id);
  static const struct wl_output_interface OutputImpl = {
      [](wl_client*, wl_resource* r) { wl_resource_destroy(r); }};
  wl_resource_set_implementation(r, &OutputImpl, o, OutputDestroyed);
  o->resources.push_back(r);
  wl_output_send_geometry(r, 0, 0, 300, 200, WL_OUTPUT_SUBPIXEL_UNKNOWN, "fake", "fake",
                          WL_OUTPUT_TRANSFORM_NORMAL);
  wl_output_send_mode(r, WL_OUTPUT_MODE_CURRENT, o->width, o->height, 60000);
  // The done event exists from version 2 of wl_output; a client bound at version 1 would not know
  // it.
  if (version >= 2) wl_output_send_done(r);
}

void AddOutput(int width, int height) {
  auto o = std::make_unique<Output>();
  // Numbers are not used twice: with 0 and 1 made, removing 0 and adding another gives 2.
  o->number = nextOutput++;
  o->width = width;
  o->height = height;
  // The global keeps this bare pointer for BindOutput. It stays good as the list grows, because
  // the vector moves the unique_ptrs and not the Outputs they hold.
  o->global = wl_global_create(display, &wl_output_interface, 2, o.get(), BindOutput);
  outputs.push_back(std::move(o));
}

Output* OutputNumbered(int n) {
  for (auto& o : outputs) {
    if (o->number == n && o->global != nullptr) return o.get();
  }
  return nullptr;
}

// Expects an output that still has its global, as OutputNumbered returns; a second removal would
// destroy the global twice.
void RemoveOutput(Output* o) {
  for (Surface* s : surfaces) {
    if (s->output != o) continue;
    if (s->layer != nullptr) zwlr_layer_surface_v1_send_closed(s->layer);
    // Later commits of this surface are reported under -1, and later mode commands pass it by.
    s->output = nullptr;
  }
  wl_global_destroy(o->global);
  o->global = nullptr;
  // Clients may keep their wl_output objects after the global is gone. With null user data, a
  // layer surface asked for on one gets no output, and OutputDestroyed has no list to search.
  for (wl_resource* r : o->resources) wl_resource_set_user_data(r, nullptr);
  o->resources.clear();
}

// Carries out one line and answers it with "ok", also when the number names no output. The events
// are queued for the clients and sent from the event loop, so "ok" does not mean that a client has
// read them.
void Command(const std::string& line) {
  int n = 0, w = 0, h = 0;
  if (line == "touch") {
    Output* first = FirstOutput();
    for (Surface* s : surfaces) {
      if (s->output != first || s->layer == nullptr) continue;
      for (wl_resource* t : touches) {
        // An event can name only objects of the client it is sent to, so the touch objects of
        // other clients are left out.
        if (wl_resource_get_client(t) != wl_resource_get_client(s->resource)) continue;
        // Finger 0 goes down at 10, 10 on the surface, and no lifting follows. The frame event
        // closes the group, which tells the client that the touch is complete.
        wl_touch_send_down(t, ++serial, 0, s->resource, 0, wl_fixed_from_int(10),
                           wl_fixed_from_int(10));
        wl_touch_send_frame(t);
      }
    }
  } else if (std::sscanf(line.c_str(), "remove %d", &n) == 1) {
    if (Output* o = OutputNumbered(n)) RemoveOutput(o);
  } else if (std::sscanf(line.c_str(), "add %dx%d", &w, &h) == 2) {
    AddOutput(w, h);
  } else if (std::sscanf(line.c_str(), "mode %d %dx%d", &n, &w, &h) == 3) {
    if (Output* o = OutputNumbered(n)) {
      o->width = w;
      o->height = h;
      for (wl_resource* r : o->resources) {
        wl_output_send_mode(r, WL_OUTPUT_MODE_CURRENT, w, h, 60000);
        if (wl_resource_get_version(r) >= 2) wl_output_send_done(r);
      }
      // Surfaces that have not committed yet are left out: their first commit will be answered
      // with the new size anyway.
      for (Surface* s : surfaces) {
        if (s->output == o && s->configured) Configure(s);
      }
    }
  } else if (line == "idle" || line == "resume") {
    for (wl_resource* r : notifications) {
      line == "idle" ? ext_idle_notification_v1_send_idled(r)
                     : ext_idle_notification_v1_send_resumed(r);
    }
  } else {
    Say("unknown command: " + line);
    return;
  }
  Say("ok");
}

std::string input;

int ReadCommands(int fd, std::uint32_t, void*) {
  char chunk[256];
  const ssize_t n = read(fd, chunk, sizeof chunk);
  // The end of standard input, or a failed read, ends the run: wl_display_run returns and main
  // clears up. A test stops the program by closing the pipe.
  if (n <= 0) {
    wl_display_terminate(display);
    return 0;
  }
  input.append(chunk, static_cast<std::size_t>(n));
  // A read can end in the middle of a line or bring several. After "tou" nothing runs; when
  // "ch\nidle\n" follows, touch and then idle run, and input is empty again.
  for (std::size_t end; (end = input.find('\n')) != std::string::npos;) {
    Command(input.substr(0, end));
    input.erase(0, end + 1);
  }
  return 0;
}

void ClientGone(wl_listener* listener, void*) {
  Say("gone");
  // Each client has a listener of its own, made in ClientCreated; it is unlinked first because
  // freeing it would leave the client's list pointing at it.
  wl_list_remove(&listener->link);
  delete listener;
}

void ClientCreated(wl_listener*, void* data) {
  auto* gone = new wl_listener;
  gone->notify = ClientGone;
  wl_client_add_destroy_listener(static_cast<wl_client*>(data), gone);
  Say("client");
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before everything else, as AddOutput and ReadCommands use this display.
  display = wl_display_create();
  wl_display_init_shm(display);
  wl_global_create(display, &wl_compositor_interface, 4, nullptr,
                   [](wl_client* c, void*, std::uint32_t v, std::uint32_t id) {
                     wl_resource* r =
                         wl_resource_create(c, &wl_compositor_interface, static_cast<int>(v), id);
                     wl_resource_set_implementation(r, &CompositorImpl, nullptr, nullptr);
                   });
  wl_global_create(display, &zwlr_layer_shell_v1_interface, 3, nullptr,
                   [](wl_client* c, void*, std::uint32_t v, std::uint32_t id) {
                     wl_resource* r = wl_resource_create(c, &zwlr_layer_shell_v1_interface,
                                                         static_cast<int>(v), id);
                     wl_resource_set_implementation(r, &LayerShellImpl, nullptr, nullptr);
                   });
  wl_global_create(display, &wl_seat_interface, 5, nullptr,
                   [](wl_client* c, void*, std::uint32_t v, std::uint32_t id) {
                     wl_resource* r =
                         wl_resource_create(c, &wl_seat_interface, static_cast<int>(v), id);
                     wl_resource_set_implementation(r, &SeatImpl, nullptr, nullptr);
                     wl_seat_send_capabilities(r, WL_SEAT_CAPABILITY_TOUCH);
                   });
  wl_global_create(display, &ext_idle_notifier_v1_interface, 1, nullptr,
                   [](wl_client* c, void*, std::uint32_t v, std::uint32_t id) {
                     wl_resource* r = wl_resource_create(c, &ext_idle_notifier_v1_interface,
                                                         static_cast<int>(v), id);
                     wl_resource_set_implementation(r, &NotifierImpl, nullptr, nullptr);
                   });
  // Arguments of the form WxH become outputs 0, 1 and so on; others are skipped and take no
  // number. They are made before the socket exists, so the first client finds them all when it
  // lists the globals.
  for (int i = 1; i < argc; ++i) {
    int w = 0, h = 0;
    if (std::sscanf(argv[i], "%dx%d", &w, &h) == 2) AddOutput(w, h);
  }
  wl_listener created{};
  created.notify = ClientCreated;
  wl_display_add_client_created_listener(display, &created);
  const char* socket = wl_display_add_socket_auto(display);
  if (socket == nullptr) {
    std::fprintf(stderr, "wayland-fake: no socket\n");
    return 1;
  }
  wl_event_loop_add_fd(wl_display_get_event_loop(display), 0, WL_EVENT_READABLE, ReadCommands,
                       nullptr);
  // Said only when the socket is there and standard input is being watched, so a test can wait for
  // this line before it starts a client or sends a command.
  Say(std::string("ready ") + socket);
  wl_display_run(display);
  // wl_display_destroy does not end the clients, so they go first. Their destructors run here and
  // still use the lists above, and a client that was still connected is reported as "gone".
  wl_display_destroy_clients(display);
  wl_display_destroy(display);
  return 0;
}
