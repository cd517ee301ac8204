// The Linux host's mapping of SDL events onto window messages, on hand-made events.
#include "platform/sdl/events.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using sdlhost::EventMapper;
using sdlhost::WindowMessage;
using namespace shell;

// The scancode is the same whatever the symbol, so no expected message can depend on it.
SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = SDL_SCANCODE_A;
  e.key.keysym.mod = mod;
  return e;
}

// The position defaults to 0,0 for rows that compare only the message.
SDL_Event Button(Uint32 type, Uint8 button, int x = 0, int y = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event Motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// SDL reports window changes under one event type and puts the actual change in a byte-sized
// field, hence the cast.
SDL_Event Window(SDL_WindowEventID id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = static_cast<Uint8>(id);
  return e;
}

// For events where the type alone should decide the message; the wheel row sets no scroll amount.
SDL_Event Plain(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

TEST(EventMapper, EachEventBecomesItsMessage) {
  struct Case {
    const char* name;
    SDL_Event event;
    // Empty when the event should produce no message at all.
    std::optional<Message> message;
  };
  const Case cases[] = {
      {"key", Key(SDL_KEYDOWN, SDLK_a), WmKeyDown},
      {"Alt with a key", Key(SDL_KEYDOWN, SDLK_x, KMOD_LALT), WmSysKeyDown},
      {"Alt alone", Key(SDL_KEYDOWN, SDLK_RALT, KMOD_RALT), WmSysKeyDown},
      {"shifted key", Key(SDL_KEYDOWN, SDLK_a, KMOD_LSHIFT), WmKeyDown},
      {"key release", Key(SDL_KEYUP, SDLK_a), WmKeyUp},
      {"left button", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), WmLButtonDown},
      {"right button", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT), WmRButtonDown},
      {"middle button", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE), WmMButtonDown},
      {"left release", Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT), WmLButtonUp},
      {"right release", Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT), WmRButtonUp},
      {"middle release", Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE), WmMButtonUp},
      {"wheel", Plain(SDL_MOUSEWHEEL), WmMouseWheel},
      {"motion", Motion(5, 6), WmMouseMove},
      {"close box", Window(SDL_WINDOWEVENT_CLOSE), WmClose},
      {"termination request", Plain(SDL_QUIT), WmClose},
      {"exposure", Window(SDL_WINDOWEVENT_EXPOSED), std::nullopt},
      {"text input", Plain(SDL_TEXTINPUT), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A mapper remembers whether the window has had the focus, so a new one per row keeps the rows
    // independent of their order.
    EventMapper mapper;
    const std::optional<WindowMessage> m = mapper.Map(c.event);
    // Stops before the comparison below, which reads the expected message and needs it to exist
    // whenever the mapper returned one.
    ASSERT_EQ(m.has_value(), c.message.has_value());
    if (m) {
      EXPECT_EQ(m->message, *c.message);
    }
  }
}

// The two coordinates differ in each pair, so swapped halves would fail. Motion and button events
// keep their positions in separate SDL structures, so both are tried.
TEST(EventMapper, PositionsTravelInTheLowAndHighHalves) {
  EventMapper mapper;
  EXPECT_EQ(mapper.Map(Motion(1023, 767))->lParam, MakePointParam(1023, 767));
  EXPECT_EQ(mapper.Map(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 40, 2))->lParam,
            MakePointParam(40, 2));
}

// All three events must go through the same mapper in this order. The first and third are
// identical, and only the focus gain between them makes the third count. Gaining the focus sends
// no message of its own.
TEST(EventMapper, FocusLossCountsOnlyAfterTheWindowHadTheFocus) {
  EventMapper mapper;
  EXPECT_FALSE(mapper.Map(Window(SDL_WINDOWEVENT_FOCUS_LOST)));  // the start-up shuffle
  EXPECT_FALSE(mapper.Map(Window(SDL_WINDOWEVENT_FOCUS_GAINED)));
  const std::optional<WindowMessage> lost = mapper.Map(Window(SDL_WINDOWEVENT_FOCUS_LOST));
  ASSERT_TRUE(lost);
  EXPECT_EQ(lost->message, WmKillFocus);
}

}  // namespace
