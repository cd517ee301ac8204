// The program's embedded resources. The saver reads no data files: every picture is compiled in.
#pragma once

#include <cstddef>

struct EmbeddedResource {
  int id;
  const unsigned char* data;  // a bitmap: the device-independent bitmap (no 14-byte file header)
  std::size_t size;
};

// Null when no bitmap with that id is embedded.
const EmbeddedResource* FindEmbeddedBitmap(int id);
