/*
 * Connects to the compositor, binds its globals as the registry announces them, and keeps one
 * overlay surface per output. Open comes first and fills in the globals and outputs, but nothing
 * is covered until CoverOutputs hands over a listener. From then on events arrive through the
 * static callbacks of ConnectionEvents, which update the focus and output state and pass reports
 * to that listener. A surface starts without a picture and gets a buffer only after its first
 * configure has been acknowledged.
 */
#include "platform/wayland/connection.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "ext-idle-notify-v1-client-protocol.h"
#include "platform/wayland/input.h"
// The generated header names a parameter "namespace", a word C++ keeps for itself.
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

namespace wayland {

// The protocol callbacks, friends of the connection so that they reach its private parts. Every
// event of the bound versions has one: the client library calls whatever the listener holds.
struct ConnectionEvents {
  static Connection* Of(void* data) { return static_cast<Connection*>(data); }

  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version) {
    Connection* c = Of(data);
    // Binds at the lower of the version offered and the one handled here: a seat offered at 8 is
    // bound at 5, one offered at 3 stays at 3. Asking for more than was offered is a protocol
    // error.
    const auto bind = [&](const wl_interface* type, std::uint32_t most) {
      return wl_registry_bind(registry, name, type, std::min(version, most));
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
      c->compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
      c->shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
      c->layerShell_ = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 3));
    } else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
      c->idleNotifier_ =
          static_cast<ext_idle_notifier_v1*>(bind(&ext_idle_notifier_v1_interface, 1));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && c->seat_ == nullptr) {
      // The first seat: the one a single user's session has.
      c->seatVersion_ = std::min(version, 5u);
      c->seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
      wl_seat_add_listener(c->seat_, &SeatListener, c);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
      c->AddOutput(name, version);
    }
  }
  static void GlobalRemove(void* data, wl_registry*, std::uint32_t name) {
    Of(data)->RemoveOutput(name);
  }
  static constexpr wl_registry_listener RegistryListener = {Global, GlobalRemove};

  static void Capabilities(void* data, wl_seat*, std::uint32_t capabilities) {
    Of(data)->SeatCapabilities(capabilities);
  }
  static constexpr wl_seat_listener SeatListener = {Capabilities, [](void*, auto...) {}};

  static void LayerConfigure(void* data, zwlr_layer_surface_v1*, std::uint32_t serial,
                             std::uint32_t width, std::uint32_t height) {
    // This listener was given the Output, not the connection, which is reached through its owner.
    Output* o = static_cast<Output*>(data);
    o->owner->Configured(*o, serial, static_cast<int>(width), static_cast<int>(height));
  }
  static void LayerClosed(void* data, zwlr_layer_surface_v1*) {
    Output* o = static_cast<Output*>(data);
    o->owner->Uncover(*o);
    // Keeps Cover from making a new surface here; the entry itself stays in outputs_ until its
    // global is removed.
    o->closed = true;
    if (o->owner->listener_ != nullptr) o->owner->listener_->OutputsChanged();
  }
  static constexpr zwlr_layer_surface_v1_listener LayerListener = {LayerConfigure, LayerClosed};

  // The descriptor belongs to the client once the event arrives, so each keymap sent would leak
  // one if it were not closed.
  static void KeyboardKeymap(void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) {
    close(fd);  // keys are never read as text
  }
  static void KeyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface,
                            wl_array*) {
    Of(data)->keyboardFocus_ = surface;
  }
  // A leave that names another surface than the remembered one keeps the focus as it is, but the
  // listener is told either way.
  static void KeyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface) {
    Connection* c = Of(data);
    if (c->keyboardFocus_ == surface) c->keyboardFocus_ = nullptr;
    if (c->listener_ != nullptr) c->listener_->KeyboardLeft(surface);
  }
  // Only presses count, so letting go of a key held since before the saver came up is not input.
  static void KeyboardKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t,
                          std::uint32_t state) {
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED) Of(data)->Send(shell::WmKeyDown);
  }
  static constexpr wl_keyboard_listener KeyboardListener = {
      KeyboardKeymap, KeyboardEnter, KeyboardLeave, KeyboardKey, [](void*, auto...) {},
      [](void*, auto...) {}};

  static void PointerEnter(void* data, wl_pointer* pointer, std::uint32_t serial,
                           wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    // Set before the report goes out, so that a listener asking for PointerFocus while it handles
    // the report gets this surface.
    Of(data)->pointerFocus_ = surface;
    // No cursor over any of our surfaces.
    wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
    // The pointer's first report, as the window system sends one when a window appears under it.
    Of(data)->Send(shell::WmMouseMove, PointerParam(x, y));
  }
  // Coordinates are 24.8 fixed point: an x of 2700 is a little over 10.5 and goes out as pixel 10.
  static void PointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    Of(data)->Send(shell::WmMouseMove, PointerParam(x, y));
  }
  static void PointerButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t,
                            std::uint32_t button, std::uint32_t state) {
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) Of(data)->Send(ButtonMessage(button));
  }
  static void PointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface* surface) {
    Connection* c = Of(data);
    if (c->pointerFocus_ == surface) c->pointerFocus_ = nullptr;
    if (c->listener_ != nullptr) c->listener_->PointerLeft();
  }
  static constexpr wl_pointer_listener PointerListener = {
      PointerEnter,          PointerLeave,          PointerMotion,         PointerButton,
      [](void*, auto...) {}, [](void*, auto...) {}, [](void*, auto...) {}, [](void*, auto...) {},
      [](void*, auto...) {}, [](void*, auto...) {}};

  static void TouchDown(void* data, wl_touch*, std::uint32_t, std::uint32_t, wl_surface*,
                        std::int32_t, wl_fixed_t, wl_fixed_t) {
    Of(data)->Send(shell::WmLButtonDown);  // a touch is a press
  }
  static constexpr wl_touch_listener TouchListener = {
      TouchDown,
      [](void*, auto...) {},
      [](void*, auto...) {},
      [](void*, auto...) {},
      [](void*, auto...) {},
      [](void*, auto...) {},
      [](void*, auto...) {}};
};

// Objects go before what they were made from: surfaces, then the seat's devices, then the globals,
// and the connection last. The flush sends the destroy requests still queued before the socket
// closes.
Connection::~Connection() {
  if (display_ == nullptr) return;
  for (auto& o : outputs_) {
    Uncover(*o);
    if (o->output != nullptr) wl_output_destroy(o->output);
  }
  if (keyboard_ != nullptr) wl_keyboard_destroy(keyboard_);
  if (pointer_ != nullptr) wl_pointer_destroy(pointer_);
  if (touch_ != nullptr) wl_touch_destroy(touch_);
  if (seat_ != nullptr) wl_seat_destroy(seat_);
  if (idleNotifier_ != nullptr) ext_idle_notifier_v1_destroy(idleNotifier_);
  if (layerShell_ != nullptr) zwlr_layer_shell_v1_destroy(layerShell_);
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  wl_display_flush(display_);
  wl_display_disconnect(display_);
}

bool Connection::Open() {
  display_ = wl_display_connect(nullptr);
  if (display_ == nullptr) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    error_ = std::string("no Wayland compositor to connect to (WAYLAND_DISPLAY is ") +
             (name != nullptr ? std::string("'") + name + "'" : std::string("not set")) + ")";
    return false;
  }
  // Stored before the first round trip, because AddOutput binds through registry_ from inside the
  // callbacks. When a later step fails, the destructor cleans up what was made.
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &ConnectionEvents::RegistryListener, this);
  // The globals, then what binding them brought (the seat's capabilities).
  if (!Roundtrip() || !Roundtrip()) {
    error_ = "the Wayland compositor closed the connection";
    return false;
  }
  if (layerShell_ == nullptr) {
    error_ = "this Wayland compositor has no layer-shell (zwlr_layer_shell_v1), which a screen "
             "saver needs to cover the screen";
    return false;
  }
  if (compositor_ == nullptr || shm_ == nullptr) {
    error_ = "this Wayland compositor offers no shared-memory surfaces";
    return false;
  }
  return true;
}

// Callbacks run inside this call, so outputs can come or go, and the listener be called, before it
// returns.
bool Connection::Roundtrip() { return wl_display_roundtrip(display_) >= 0; }

void Connection::CoverOutputs(Listener* listener) {
  // A set listener is also the sign that covering has begun: AddOutput covers a newly announced
  // output only then.
  listener_ = listener;
  for (auto& o : outputs_) Cover(*o);
}

void Connection::AddOutput(std::uint32_t name, std::uint32_t version) {
  // On the heap because its address is given to the layer listener and kept in gameOutput_, so it
  // must not move when outputs_ grows.
  auto o = std::make_unique<Output>();
  o->owner = this;
  o->name = name;
  o->output = static_cast<wl_output*>(
      wl_registry_bind(registry_, name, &wl_output_interface, std::min(version, 1u)));
  outputs_.push_back(std::move(o));
  if (listener_ != nullptr) Cover(*outputs_.back());
}

void Connection::RemoveOutput(std::uint32_t name) {
  const auto it = std::find_if(outputs_.begin(), outputs_.end(),
                               [&](const auto& o) { return o->name == name; });
  // Removals of other kinds of globals arrive here too and match no output.
  if (it == outputs_.end()) return;
  Output* gone = it->get();
  Uncover(*gone);
  if (gone->output != nullptr) wl_output_destroy(gone->output);
  if (gameOutput_ == gone) gameOutput_ = nullptr;
  // Kept until the listener has looked, so that it can tell the game's output went.
  gone->output = nullptr;
  gone->closed = true;
  if (listener_ != nullptr) listener_->OutputsChanged();
  // Looked up again by address, because outputs_ may have changed while the listener ran and left
  // the earlier iterator invalid.
  outputs_.erase(std::find_if(outputs_.begin(), outputs_.end(),
                              [&](const auto& o) { return o.get() == gone; }));
}

void Connection::Cover(Output& o) {
  if (o.surface != nullptr || o.closed) return;
  o.surface = wl_compositor_create_surface(compositor_);
  o.layer = zwlr_layer_shell_v1_get_layer_surface(layerShell_, o.surface, o.output,
                                                  ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY,
                                                  "vexillantine");
  zwlr_layer_surface_v1_add_listener(o.layer, &ConnectionEvents::LayerListener, &o);
  zwlr_layer_surface_v1_set_anchor(o.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
  // 0 by 0 leaves the size to the compositor, which the protocol allows only when opposite edges
  // are anchored, as all four are here.
  zwlr_layer_surface_v1_set_size(o.layer, 0, 0);
  // Over panels too, never moved aside by their exclusive zones.
  zwlr_layer_surface_v1_set_exclusive_zone(o.layer, -1);
  SetExclusive(o, false);
  // This commit carries no buffer on purpose: it asks for the first configure, and attaching a
  // picture before that is a protocol error.
  wl_surface_commit(o.surface);
}

// Also works on an output that was never covered. Pointers to the output and its surface are
// forgotten along with the objects, so that none dangles, and the layer object is destroyed before
// its wl_surface, as the protocol requires.
void Connection::Uncover(Output& o) {
  if (gameOutput_ == &o) gameOutput_ = nullptr;
  if (o.layer != nullptr) zwlr_layer_surface_v1_destroy(o.layer);
  if (o.surface != nullptr) {
    if (keyboardFocus_ == o.surface) keyboardFocus_ = nullptr;
    if (pointerFocus_ == o.surface) pointerFocus_ = nullptr;
    wl_surface_destroy(o.surface);
  }
  o.layer = nullptr;
  o.surface = nullptr;
  o.configured = false;
  o.exclusive = false;
  DropBuffer(o.black);
}

// Can come many times for one surface. The acknowledgement must precede the commit that answers
// it; ShowBlack makes that commit here, while the game's output waits for the game's next frame. A
// width or height of 0 means the compositor chose none, so the output counts as unconfigured and
// Primary skips it.
void Connection::Configured(Output& o, std::uint32_t serial, int width, int height) {
  zwlr_layer_surface_v1_ack_configure(o.layer, serial);
  o.width = width;
  o.height = height;
  o.configured = width > 0 && height > 0;
  if (&o != gameOutput_) ShowBlack(o);
  if (listener_ != nullptr) listener_->OutputsChanged();
}

// The buffer is made once per size and attached again after that. Nothing here draws into it
// later, so it may be attached while the compositor still holds it. If making it fails, nothing is
// committed.
void Connection::ShowBlack(Output& o) {
  if (!o.configured) return;
  if (o.black.width != o.width || o.black.height != o.height) {
    DropBuffer(o.black);
    if (!MakeBuffer(shm_, o.width, o.height, o.black)) return;
  }
  wl_surface_attach(o.surface, o.black.buffer, 0, 0);
  wl_surface_damage(o.surface, 0, 0, o.width, o.height);
  wl_surface_commit(o.surface);
}

// 1 asks for the keyboard exclusively, 0 for no keyboard at all. The change is pending until the
// surface's next commit, which is left to the caller.
void Connection::SetExclusive(Output& o, bool exclusive) {
  o.exclusive = exclusive;
  zwlr_layer_surface_v1_set_keyboard_interactivity(o.layer, exclusive ? 1 : 0);
}

void Connection::SetGameOutput(Output* output) {
  if (gameOutput_ == output) return;
  Output* previous = gameOutput_;
  gameOutput_ = output;
  // The old output gives up the keyboard, and the commit in ShowBlack puts that into effect while
  // black replaces the game's last picture.
  if (previous != nullptr && previous->surface != nullptr) {
    SetExclusive(*previous, false);
    ShowBlack(*previous);
  }
  if (output != nullptr && output->surface != nullptr) {
    // Committed with the game's first frame.
    SetExclusive(*output, true);
  }
}

// Goes by the order of announcement. The pointer is good only until that output is removed.
Output* Connection::Primary() {
  for (auto& o : outputs_) {
    if (o->configured && !o->closed && o->surface != nullptr) return o.get();
  }
  return nullptr;
}

bool Connection::Covers(wl_surface* surface) const {
  // Null is turned away first, because an output not yet covered has a null surface and would
  // match it.
  return surface != nullptr &&
         std::any_of(outputs_.begin(), outputs_.end(),
                     [&](const auto& o) { return o->surface == surface && !o->closed; });
}

// The mask holds all that the seat has now, not what changed: 3 is pointer (1) plus keyboard (2),
// so a touch object from before would be dropped. A device still present keeps its object.
void Connection::SeatCapabilities(std::uint32_t capabilities) {
  // A device that goes away takes its object along; one that comes back gets a new one.
  const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  const bool touch = (capabilities & WL_SEAT_CAPABILITY_TOUCH) != 0;
  // The release requests exist from version 3 on; with an older seat the object can only be
  // destroyed on the client's side.
  const bool release = seatVersion_ >= 3;
  if (keyboard && keyboard_ == nullptr) {
    keyboard_ = wl_seat_get_keyboard(seat_);
    wl_keyboard_add_listener(keyboard_, &ConnectionEvents::KeyboardListener, this);
  } else if (!keyboard && keyboard_ != nullptr) {
    release ? wl_keyboard_release(keyboard_) : wl_keyboard_destroy(keyboard_);
    keyboard_ = nullptr;
    keyboardFocus_ = nullptr;
  }
  if (pointer && pointer_ == nullptr) {
    pointer_ = wl_seat_get_pointer(seat_);
    wl_pointer_add_listener(pointer_, &ConnectionEvents::PointerListener, this);
  } else if (!pointer && pointer_ != nullptr) {
    release ? wl_pointer_release(pointer_) : wl_pointer_destroy(pointer_);
    pointer_ = nullptr;
    pointerFocus_ = nullptr;
  }
  if (touch && touch_ == nullptr) {
    touch_ = wl_seat_get_touch(seat_);
    wl_touch_add_listener(touch_, &ConnectionEvents::TouchListener, this);
  } else if (!touch && touch_ != nullptr) {
    release ? wl_touch_release(touch_) : wl_touch_destroy(touch_);
    touch_ = nullptr;
  }
}

void Connection::Send(shell::Message message, shell::LParam lParam) {
  if (listener_ != nullptr) listener_->Input(message, lParam);
}

}  // namespace wayland
