// The C library's block copies and fills as WebAssembly's own memory.copy and memory.fill. The
// library's are byte loops here, and the drawing layer spends a sixth of a frame in them (rows of
// sprites, blackened runs). Only this file is built for bulk memory: this emscripten cannot build
// the drawing layer's thread-local scratch buffers with it, and the single-threaded page needs
// nothing else from it. With bulk memory the compiler emits the instruction for the builtins,
// never a call back into these.
#include <cstddef>

extern "C" {

void* memcpy(void* __restrict dst, const void* __restrict src, std::size_t n) {
  __builtin_memcpy(dst, src, n);
  return dst;
}

void* memmove(void* dst, const void* src, std::size_t n) {
  __builtin_memmove(dst, src, n);
  return dst;
}

void* memset(void* dst, int c, std::size_t n) {
  __builtin_memset(dst, c, n);
  return dst;
}

}  // extern "C"
