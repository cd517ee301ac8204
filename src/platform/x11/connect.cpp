#include "platform/x11/connect.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace x11 {
namespace {

struct Attempt {
  std::mutex lock;
  std::condition_variable finished;
  bool done = false;
  bool abandoned = false;
  Display* display = nullptr;
};

void Connect(std::shared_ptr<Attempt> attempt, std::string name, bool byName) {
  Display* display = XOpenDisplay(byName ? name.c_str() : nullptr);
  std::lock_guard<std::mutex> hold(attempt->lock);
  if (attempt->abandoned) {
    // Nobody waits for it any more; an answer this late is not one to build on.
    if (display != nullptr) XCloseDisplay(display);
    return;
  }
  attempt->display = display;
  attempt->done = true;
  attempt->finished.notify_one();
}

}  // namespace

Opened OpenDisplayWithin(const char* name, int waitMs) {
  auto attempt = std::make_shared<Attempt>();
  std::thread connecting(Connect, attempt, name != nullptr ? std::string(name) : std::string(),
                         name != nullptr);
  std::unique_lock<std::mutex> hold(attempt->lock);
  if (attempt->finished.wait_for(hold, std::chrono::milliseconds(waitMs),
                                 [&] { return attempt->done; })) {
    hold.unlock();
    connecting.join();
    return {attempt->display, false};
  }
  attempt->abandoned = true;
  hold.unlock();
  // Never joined: it waits on a server that may never answer.
  connecting.detach();
  return {nullptr, true};
}

}  // namespace x11
