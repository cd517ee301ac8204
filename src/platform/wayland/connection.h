// The connection to the compositor: the globals the saver needs, an overlay layer surface on every
// output (followed as outputs come and go), and the seat's keyboard, pointer and touch, whose
// reports go to a listener as the shell's window messages.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/wayland/buffer.h"
#include "shell/messages.h"

struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct ext_idle_notifier_v1;

namespace wayland {

class Connection;

// One output and the surface that covers it.
struct Output {
  Connection* owner = nullptr;
  std::uint32_t name = 0;  // the global's name: the smallest is the first output
  wl_output* output = nullptr;
  wl_surface* surface = nullptr;
  zwlr_layer_surface_v1* layer = nullptr;
  int width = 0;  // as last configured, in surface coordinates
  int height = 0;
  bool configured = false;
  bool closed = false;     // the compositor took the surface away
  bool exclusive = false;  // takes the keyboard: only the first output's surface
  Buffer black;            // what a surface without the game shows
};

class Listener {
 public:
  virtual ~Listener() = default;
  // A key, a button, a touch or a pointer report, as a window message.
  virtual void Input(shell::Message message, shell::LParam lParam) = 0;
  // The keyboard left the surface that had it.
  virtual void KeyboardLeft(wl_surface* surface) = 0;
  // The pointer left one of our surfaces.
  virtual void PointerLeft() = 0;
  // An output's surface was configured (again), or one went away.
  virtual void OutputsChanged() = 0;
};

class Connection {
 public:
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Connects and reads the globals. False with Error() set when there is no compositor, or it
  // lacks what the saver needs (layer-shell, shared memory).
  bool Open();
  const std::string& Error() const { return error_; }

  wl_display* Display() const { return display_; }
  wl_shm* Shm() const { return shm_; }
  wl_compositor* Compositor() const { return compositor_; }
  wl_seat* Seat() const { return seat_; }
  ext_idle_notifier_v1* IdleNotifier() const { return idleNotifier_; }
  bool HasOutputs() const { return !outputs_.empty(); }

  // From now on every output gets a layer surface; reports go to the listener.
  void CoverOutputs(Listener* listener);
  // The first output whose surface is configured, or null.
  Output* Primary();
  // Is it one of ours, still there?
  bool Covers(wl_surface* surface) const;
  // Whether the seat has a keyboard now.
  bool HasKeyboard() const { return keyboard_ != nullptr; }
  // Which surface has the keyboard (null: none of ours).
  wl_surface* KeyboardFocus() const { return keyboardFocus_; }
  bool HasPointer() const { return pointer_ != nullptr; }
  // Which of our surfaces the pointer is over (null: none).
  wl_surface* PointerFocus() const { return pointerFocus_; }

  // The output the game is shown on (null: none yet). Every other configured output shows black;
  // only the game's output takes the keyboard.
  void SetGameOutput(Output* output);

  // Sends the requests, waits for the answers, and handles them.
  bool Roundtrip();

 private:
  friend struct ConnectionEvents;
  void AddOutput(std::uint32_t name, std::uint32_t version);
  void RemoveOutput(std::uint32_t name);
  void Cover(Output& output);
  void Uncover(Output& output);
  void Configured(Output& output, std::uint32_t serial, int width, int height);
  void ShowBlack(Output& output);
  void SetExclusive(Output& output, bool exclusive);
  void SeatCapabilities(std::uint32_t capabilities);
  void Send(shell::Message message, shell::LParam lParam = 0);

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  zwlr_layer_shell_v1* layerShell_ = nullptr;
  ext_idle_notifier_v1* idleNotifier_ = nullptr;
  wl_seat* seat_ = nullptr;
  std::uint32_t seatVersion_ = 0;
  wl_keyboard* keyboard_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  wl_touch* touch_ = nullptr;
  wl_surface* keyboardFocus_ = nullptr;
  wl_surface* pointerFocus_ = nullptr;
  Output* gameOutput_ = nullptr;
  std::vector<std::unique_ptr<Output>> outputs_;  // in the order the compositor announced them
  Listener* listener_ = nullptr;
  std::string error_;
};

}  // namespace wayland
