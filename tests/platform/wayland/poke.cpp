// wayland-poke: what the end-to-end tests do to a compositor that a person would do, read as one
// command a line from standard input, each answered "ok" once the compositor has it:
//   move DX DY     the virtual pointer moves by DX, DY
//   press BUTTON   the virtual pointer presses and releases an evdev button code (272: left)
//   cover N        an overlay surface that takes the keyboard, as another program's would, on the
//                  output the compositor announced Nth (from 0)
//   uncover        it goes again
// One virtual pointer for the whole run, so that the seat's pointer does not come and go with
// each command.
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
// The layer shell header has a parameter called namespace, which is a keyword in C++. The macro
// renames it for that one include and has to be undone before the anonymous namespace below opens.
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

namespace {

// These stay null until Global sees the matching interface announced, so code that uses an
// optional one has to check it first.
wl_compositor* Compositor;
wl_shm* Shm;
wl_seat* Seat;
zwlr_virtual_pointer_manager_v1* PointerManager;
zwlr_layer_shell_v1* LayerShell;
std::vector<wl_output*> Outputs;

// Runs once for each global while main waits in its first round trip. Everything is bound at
// version 1, so only requests and events of that version may be used. The first seat is kept and
// later ones are ignored, while outputs are collected in the order they arrive, which is the
// numbering "cover" uses.
void Global(void*, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t) {
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    Compositor = static_cast<wl_compositor*>(
        wl_registry_bind(registry, name, &wl_compositor_interface, 1));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    Shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && Seat == nullptr) {
    Seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    PointerManager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
    Outputs.push_back(
        static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1)));
  } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
    LayerShell = static_cast<zwlr_layer_shell_v1*>(
        wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1));
  }
}
// Removals are ignored, so an output's index keeps its meaning for the whole run.
const wl_registry_listener RegistryListener = {Global, [](void*, auto...) {}};

// Milliseconds cut to the 32 bits the protocol carries; the value wraps after about 49.7 days.
std::uint32_t Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::uint32_t>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

// A small grey overlay surface with exclusive keyboard interactivity.
struct Cover {
  wl_surface* surface = nullptr;
  zwlr_layer_surface_v1* layer = nullptr;
  wl_buffer* buffer = nullptr;
  bool configured = false;
};

// The acknowledgement has to go out before the commit that attaches a buffer. The data pointer is
// the Cover given to add_listener, so that object must not move while its layer surface exists.
void Configure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t,
               std::uint32_t) {
  zwlr_layer_surface_v1_ack_configure(layer, serial);
  static_cast<Cover*>(data)->configured = true;
}
const zwlr_layer_surface_v1_listener LayerListener = {Configure, [](void*, auto...) {}};

// Makes a shared-memory buffer of four bytes a pixel: 64 by 64 has a stride of 256 and takes 16384
// bytes. Filling every byte with 0x80 gives equal red, green and blue, hence grey; XRGB ignores
// the fourth byte.
wl_buffer* GreyBuffer(int width, int height) {
  const int stride = width * 4;
  const int bytes = stride * height;
  const int fd = memfd_create("poke", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, bytes) != 0) return nullptr;
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  std::memset(memory, 0x80, bytes);
  munmap(memory, bytes);
  wl_shm_pool* pool = wl_shm_create_pool(Shm, fd, bytes);
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride,
                                                WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the memory alive on the compositor's side, so the pool and the descriptor can
  // go as soon as it is made.
  wl_shm_pool_destroy(pool);
  close(fd);
  return buffer;
}

// Refuses when there is no layer shell, when a cover is already up, or when the output index is
// out of range. Checking first means a refusal creates nothing.
bool Show(wl_display* display, Cover& cover, std::size_t output) {
  if (LayerShell == nullptr || cover.surface != nullptr || output >= Outputs.size()) return false;
  cover.surface = wl_compositor_create_surface(Compositor);
  cover.layer = zwlr_layer_shell_v1_get_layer_surface(LayerShell, cover.surface, Outputs[output],
                                                      ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY,
                                                      "wayland-poke");
  zwlr_layer_surface_v1_add_listener(cover.layer, &LayerListener, &cover);
  zwlr_layer_surface_v1_set_size(cover.layer, 64, 64);
  zwlr_layer_surface_v1_set_keyboard_interactivity(cover.layer, 1);
  // This commit has no buffer on purpose: it asks for the first configure event, and attaching a
  // buffer before that event is a protocol error.
  wl_surface_commit(cover.surface);
  // Dispatch blocks until events arrive and runs Configure from inside; a negative result means
  // the connection is lost.
  while (!cover.configured) {
    if (wl_display_dispatch(display) < 0) return false;
  }
  cover.buffer = GreyBuffer(64, 64);
  wl_surface_attach(cover.surface, cover.buffer, 0, 0);
  wl_surface_commit(cover.surface);
  return true;
}

// The layer surface goes before the wl_surface it gives a role to. Resetting the whole struct also
// clears configured, so the next Show waits for its own configure event. With no cover up this
// does nothing.
void Hide(Cover& cover) {
  if (cover.layer != nullptr) zwlr_layer_surface_v1_destroy(cover.layer);
  if (cover.surface != nullptr) wl_surface_destroy(cover.surface);
  if (cover.buffer != nullptr) wl_buffer_destroy(cover.buffer);
  cover = Cover{};
}

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "wayland-poke: no compositor\n");
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &RegistryListener, nullptr);
  // The globals have all been announced by the time this returns, so the check below can trust a
  // null pointer to mean "not offered".
  wl_display_roundtrip(display);
  if (PointerManager == nullptr || Compositor == nullptr || Shm == nullptr) {
    std::fprintf(stderr, "wayland-poke: the compositor has no virtual pointer\n");
    return 1;
  }
  // The seat may be null here; the compositor then picks one.
  zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(PointerManager, Seat);
  wl_display_roundtrip(display);
  // std::endl flushes, which a program waiting at the other end of a pipe depends on; the answers
  // below do the same.
  std::cout << "ready" << std::endl;
  Cover cover;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    bool ok = true;
    if (command == "move") {
      double dx = 0, dy = 0;
      words >> dx >> dy;
      zwlr_virtual_pointer_v1_motion(pointer, Now(), wl_fixed_from_double(dx),
                                     wl_fixed_from_double(dy));
      zwlr_virtual_pointer_v1_frame(pointer);
    } else if (command == "press") {
      std::uint32_t button = BTN_LEFT;
      // With no number on the line nothing is written and the left button stands.
      words >> button;
      zwlr_virtual_pointer_v1_button(pointer, Now(), button, WL_POINTER_BUTTON_STATE_PRESSED);
      // A frame closes each half, so the press and the release arrive as two separate events.
      zwlr_virtual_pointer_v1_frame(pointer);
      zwlr_virtual_pointer_v1_button(pointer, Now(), button, WL_POINTER_BUTTON_STATE_RELEASED);
      zwlr_virtual_pointer_v1_frame(pointer);
    } else if (command == "cover") {
      std::size_t output = 0;
      words >> output;
      ok = Show(display, cover, output);
    } else if (command == "uncover") {
      Hide(cover);
    } else {
      ok = false;
    }
    // The round trip stands before the && so that it runs even after a refused command. Its return
    // means the compositor has handled the requests, which is what "ok" promises.
    ok = wl_display_roundtrip(display) >= 0 && ok;
    std::cout << (ok ? "ok" : "failed") << std::endl;
  }
  Hide(cover);
  zwlr_virtual_pointer_v1_destroy(pointer);
  // Waits until the compositor has handled the destroy requests before the connection closes.
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
