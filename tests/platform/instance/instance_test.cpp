// The claim that keeps one saver per display, and the names it is taken under on X and Wayland.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/instance/instance.h"

namespace {

using instance::InstanceClaim;
using instance::InstanceName;
using instance::WaylandInstanceName;

TEST(InstanceName, IsTheWindowClassOnItsDisplay) {
  struct Case {
    const char* display;
    const char* name;
  };
  const Case cases[] = {
      {":0", "Vexillantine00@:0"},
      {":0.0", "Vexillantine00@:0"},  // the same server as ":0"
      {":12.1", "Vexillantine00@:12"},
      {"unix:0", "Vexillantine00@:0"},  // the local socket, as ":0" names it
      {"unix:12.1", "Vexillantine00@:12"},
      {"unix/:12", "Vexillantine00@:12"},
      {"local/:12", "Vexillantine00@:12"},
      {"unixhost:4", "Vexillantine00@unixhost:4"},  // a host whose name begins so is not local
      {"localhost:10", "Vexillantine00@localhost:10"},  // a network port: maybe another server
      {"host.example:3", "Vexillantine00@host.example:3"},
      {"host.example:3.0", "Vexillantine00@host.example:3"},
      {"", "Vexillantine00"},
      {nullptr, "Vexillantine00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display != nullptr ? c.display : "(none)");
    EXPECT_EQ(InstanceName("Vexillantine00", c.display), c.name);
  }
}

TEST(InstanceClaim, OneHolderAtATimeAndNothingStaleAfterwards) {
  const std::string name = "VexillantineTest" + std::to_string(getpid());
  {
    InstanceClaim first;
    ASSERT_TRUE(first.Claim(name));
    EXPECT_TRUE(first.Claim(name));  // claiming again is no second holder
    InstanceClaim second;
    EXPECT_FALSE(second.Claim(name));
    InstanceClaim elsewhere;
    EXPECT_TRUE(elsewhere.Claim(name + "@:1"));
  }
  // The holder is gone, and with it the name: nothing on disk to clean up.
  InstanceClaim third;
  EXPECT_TRUE(third.Claim(name));
}

TEST(WaylandInstanceName, IsTheWindowClassOnTheCompositorsSocket) {
  struct Case {
    const char* runtimeDir;
    const char* display;
    const char* name;
  };
  const Case cases[] = {
      {"/run/user/1000", "wayland-1", "Vexillantine00@wayland:/run/user/1000/wayland-1"},
      {"/run/user/1000", nullptr, "Vexillantine00@wayland:/run/user/1000/wayland-0"},
      {"/run/user/1000", "", "Vexillantine00@wayland:/run/user/1000/wayland-0"},
      // A path is the socket itself, wherever the runtime directory is.
      {"/run/user/1000", "/tmp/w/wl", "Vexillantine00@wayland:/tmp/w/wl"},
      {nullptr, "/tmp/w/wl", "Vexillantine00@wayland:/tmp/w/wl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WaylandInstanceName("Vexillantine00", c.runtimeDir, c.display), c.name);
  }
}

}  // namespace
