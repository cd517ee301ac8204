// A picture the compositor reads from shared memory: XRGB8888 with packed rows, which is the
// software screen's own layout, so the game draws straight into it.
#pragma once

#include <wayland-client.h>

#include <cstddef>
#include <cstdint>

namespace wayland {

struct Buffer {
  wl_buffer* buffer = nullptr;
  std::uint32_t* pixels = nullptr;  // width * height, black when made
  std::size_t bytes = 0;
  int width = 0;
  int height = 0;
  bool busy = false;  // attached and not yet released by the compositor: not to be drawn into
};

// False (nothing made) when the memory cannot be had.
bool MakeBuffer(wl_shm* shm, int width, int height, Buffer& out);
void DropBuffer(Buffer& buffer);

}  // namespace wayland
