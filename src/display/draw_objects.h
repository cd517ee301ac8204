// Drawing objects that live for one behaviour call.
#pragma once

#include "gdi/gdi.h"

// A pen, brush or font selected into the surface on construction; on destruction the previous
// object is put back and this one deleted.
class ScopedObject {
 public:
  ScopedObject(gdi::Dc dc, gdi::Obj obj) : dc_(dc), obj_(obj), previous_(gdi::SelectObject(dc, obj)) {}
  ~ScopedObject() {
    if (previous_ != nullptr) gdi::SelectObject(dc_, previous_);
    if (obj_ != nullptr) gdi::DeleteObject(obj_);
  }
  ScopedObject(const ScopedObject&) = delete;
  ScopedObject& operator=(const ScopedObject&) = delete;

 private:
  gdi::Dc dc_;
  gdi::Obj obj_;
  gdi::Obj previous_;
};

// The game's fixed-pitch text face at the given size; escapement in tenths of a degree.
inline gdi::Obj CreateGothicFont(int height, int width, int escapement = 0) {
  return gdi::CreateFont(height, width, escapement, 0, gdi::FwMedium, false, false, false,
                         gdi::ShiftJisCharset, gdi::OutTtPrecis, gdi::ClipTtAlways,
                         gdi::ProofQuality, gdi::FixedPitch | gdi::FfModern, "MSGOTHIC");
}
