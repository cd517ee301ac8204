/*
 * Makes and frees pixel buffers in memory shared with the Wayland compositor. MakeBuffer fills a
 * Buffer and ties the compositor's release event to its busy flag, which this code only ever
 * clears; DropBuffer undoes it all.
 */
#include "platform/wayland/buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <climits>

namespace wayland {
namespace {

void Released(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
const wl_buffer_listener BufferListener = {Released};

}  // namespace

bool MakeBuffer(wl_shm* shm, int width, int height, Buffer& out) {
  // Dividing avoids overflow in the check itself and keeps the byte count within an int: 16384 x
  // 32768 is refused, as 536870911 / 32768 gives 16383.
  if (width <= 0 || height <= 0 || width > INT_MAX / 4 / height) return false;
  const int stride = width * 4;
  const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
  const int fd = memfd_create("vexillantine", MFD_CLOEXEC);
  if (fd < 0) return false;
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    close(fd);
    return false;
  }
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
  out.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the memory; the pool and the descriptor are no longer needed.
  wl_shm_pool_destroy(pool);
  close(fd);
  out.pixels = static_cast<std::uint32_t*>(memory);
  out.bytes = bytes;
  out.width = width;
  out.height = height;
  out.busy = false;
  // The listener keeps the address of out, so the Buffer must not move while its wl_buffer exists.
  wl_buffer_add_listener(out.buffer, &BufferListener, &out);
  return true;
}

void DropBuffer(Buffer& buffer) {
  if (buffer.buffer != nullptr) wl_buffer_destroy(buffer.buffer);
  if (buffer.pixels != nullptr) munmap(buffer.pixels, buffer.bytes);
  // Cleared fields make a second drop harmless.
  buffer = Buffer{};
}

}  // namespace wayland
