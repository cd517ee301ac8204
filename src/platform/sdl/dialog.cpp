/*
 * Draws and runs modal dialogs from the shell's templates inside borderless SDL windows, with
 * their own caption, close box and buttons. Run opens the window, sends the procedure its init
 * message and then feeds SDL events to Handle, which turns keys and clicks into commands for that
 * procedure. The procedure can answer through EndDialog, which ends the loop, or ShowStaffDialog,
 * which runs a second dialog nested inside the first. Open measures the font before it sizes the
 * window, and Layout must have filled the control list before anything is painted or hit.
 */
#include "platform/sdl/dialog.h"

#include <SDL.h>
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "gdi/screen.h"
#include "gdi/software.h"
#include "platform/sdl/icon.h"
#include "platform/sdl/present.h"
#include "shell/dialogs.h"

namespace sdlhost {
namespace {

using shell::ControlKind;
using shell::DialogControl;
using shell::DialogTemplate;
using DialogProc = bool (*)(shell::DialogHost&, shell::Message, shell::WParam, shell::LParam);

// The template's face is the platform's Japanese proportional gothic; this is its counterpart here.
constexpr const char* DialogFace = "IPAPGothic";
// A point is 1/72 inch, so 9 * 96 / 72 = 12.
constexpr int FontPixels = 12;  // 9 points at 96 dots per inch
constexpr int CaptionHeight = 24;
// Drawn inside the window on all four sides, so the window is two borders wider than its client
// area.
constexpr int Border = 1;
constexpr int ClassIconId = 126;

constexpr gdi::ColorRef FaceColor = gdi::Rgb(240, 240, 240);
constexpr gdi::ColorRef TextColor = gdi::Rgb(0, 0, 0);
constexpr gdi::ColorRef FrameColor = gdi::Rgb(100, 100, 100);
constexpr gdi::ColorRef CaptionColor = gdi::Rgb(0, 84, 153);
constexpr gdi::ColorRef CaptionTextColor = gdi::Rgb(255, 255, 255);
constexpr gdi::ColorRef CloseHotColor = gdi::Rgb(232, 17, 35);
constexpr gdi::ColorRef ButtonColor = gdi::Rgb(225, 225, 225);
// Hot means under the pointer; down means held by the mouse with the pointer still over it.
constexpr gdi::ColorRef ButtonHotColor = gdi::Rgb(229, 241, 251);
constexpr gdi::ColorRef ButtonDownColor = gdi::Rgb(204, 228, 247);
constexpr gdi::ColorRef ButtonEdgeColor = gdi::Rgb(173, 173, 173);
constexpr gdi::ColorRef FocusEdgeColor = gdi::Rgb(0, 120, 215);
constexpr gdi::ColorRef GroupLineColor = gdi::Rgb(200, 200, 200);

// Set when the system asks the program to end (an interrupt): every open dialog closes with 0.
bool QuitRequested = false;

// The drawing layer takes Shift-JIS bytes; the templates are UTF-8.
std::string ToShiftJis(const char* utf8) {
  std::string in = utf8;
  iconv_t cd = iconv_open("CP932", "UTF-8");
  // Without a converter the text goes on as UTF-8 bytes.
  if (cd == reinterpret_cast<iconv_t>(-1)) return in;
  // A CP932 character takes at most two bytes and a UTF-8 one at least one, so twice the input
  // always has room.
  std::string out(in.size() * 2 + 4, '\0');
  char* src = in.data();
  std::size_t srcLeft = in.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  while (srcLeft > 0) {
    // On failure iconv leaves src and srcLeft at the character it could not convert, and what came
    // before it is already in out. A three-byte character without a counterpart takes three
    // rounds, as its two continuation bytes fail in turn.
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1)) break;
    // A character without a Shift-JIS form: skip its first byte and carry on.
    ++src;
    --srcLeft;
  }
  iconv_close(cd);
  // dstLeft is the unused tail of the buffer, so this cuts the string to the bytes written.
  out.resize(out.size() - dstLeft);
  return out;
}

// Makes a new font on each call; the caller deletes it once it is no longer selected.
gdi::Obj DialogFont() {
  return gdi::CreateFont(-FontPixels, 0, 0, 0, 400, false, false, false, gdi::ShiftJisCharset,
                         gdi::OutTtPrecis, gdi::ClipTtAlways, gdi::ProofQuality,
                         gdi::VariablePitch, DialogFace);
}

void Fill(gdi::Dc dc, int left, int top, int right, int bottom, gdi::ColorRef color) {
  gdi::Obj brush = gdi::CreateSolidBrush(color);
  const gdi::Rect r = {left, top, right, bottom};
  gdi::FillRect(dc, &r, brush);
  gdi::DeleteObject(brush);
}

// The four strips lie inside the rectangle, so a thicker frame grows inwards and never touches its
// neighbours.
void Frame(gdi::Dc dc, const SDL_Rect& r, int width, gdi::ColorRef color) {
  Fill(dc, r.x, r.y, r.x + r.w, r.y + width, color);
  Fill(dc, r.x, r.y + r.h - width, r.x + r.w, r.y + r.h, color);
  Fill(dc, r.x, r.y, r.x + width, r.y + r.h, color);
  Fill(dc, r.x + r.w - width, r.y, r.x + r.w, r.y + r.h, color);
}

// The right and bottom edges are outside, so of two rectangles that touch, just one claims a point
// on their common edge.
bool Inside(const SDL_Rect& r, int x, int y) {
  return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

// Text width in pixels, measured from what the drawing layer really draws, so that centring
// matches the glyphs on screen whatever font was found.
int MeasureText(gdi::Dc reference, gdi::Obj font, const std::string& sjis) {
  const int length = static_cast<int>(sjis.size());
  // One full character height per byte and one to spare, so the text is not cut off at the right.
  const int width = length * FontPixels + FontPixels;
  const int height = FontPixels * 2;
  gdi::Dc dc = gdi::CreateCompatibleDC(reference);
  gdi::Obj bitmap = gdi::CreateCompatibleBitmap(reference, width, height);
  gdi::Obj oldBitmap = gdi::SelectObject(dc, bitmap);
  gdi::Obj oldFont = gdi::SelectObject(dc, font);
  gdi::SetBkMode(dc, gdi::Transparent);
  // White text on a bitmap that starts out black: any non-zero pixel below counts as part of a
  // glyph.
  gdi::SetTextColor(dc, gdi::Rgb(255, 255, 255));
  gdi::TextOut(dc, 0, 0, sjis.data(), length);
  int w = 0;
  int h = 0;
  int right = 0;
  if (const std::uint32_t* pixels = gdi::SurfacePixels(dc, &w, &h)) {
    for (int y = 0; y < h; ++y) {
      // Starting at the rightmost column found so far skips pixels that could not widen the
      // result.
      for (int x = right; x < w; ++x) {
        if ((pixels[y * w + x] & 0xFFFFFF) != 0) right = x + 1;
      }
    }
  }
  // The old objects go back first, because a bitmap should not be deleted while a context still
  // has it selected.
  gdi::SelectObject(dc, oldFont);
  gdi::SelectObject(dc, oldBitmap);
  gdi::DeleteObject(bitmap);
  gdi::DeleteDC(dc);
  // Nothing drawn (no font at all): the nominal width of a half-width cell per byte.
  return right > 0 ? right : length * FontPixels / 2;
}

// One modal dialog, from opening to result. It keeps a reference to its template, which must
// outlive it, and it cannot be copied because it owns its window and SDL holds its address for the
// hit test.
class Dialog final : public shell::DialogHost {
 public:
  Dialog(const DialogTemplate& t, DialogProc proc, SDL_Window* owner)
      : template_(t), proc_(proc), owner_(owner) {}
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;
  ~Dialog() override { Close(); }

  int Run();

  // Only notes the result. The window stays alive until the procedure has returned and Run's loop
  // sees the flag, so Handle can finish its work on the dialog.
  void EndDialog(int result) override {
    ended_ = true;
    result_ = result;
  }

  // Runs the inner dialog's own event loop on this call's stack, so the outer dialog handles
  // nothing until the inner one has closed.
  void ShowStaffDialog() override {
    Dialog staff(shell::StaffDialog, shell::StaffDialogProc, window_);
    staff.Run();
    // The keyboard focus went with the staff dialog's window; take it back.
    TakeFocus();
    Paint();
  }

 private:
  // A control turned into pixels once by Layout, so that painting needs no conversion or
  // measuring. The control pointer leads into the template.
  struct Placed {
    const DialogControl* control;
    SDL_Rect rect;  // window pixels
    std::string text;  // Shift-JIS
    int textWidth;
  };

  bool Open();
  void Close();
  void Layout();
  void Paint();
  void DrawControl(gdi::Dc dc, std::size_t index);
  void Handle(const SDL_Event& event);
  // The procedure may call back into EndDialog or ShowStaffDialog before this returns.
  void Command(int id) { proc_(*this, shell::WmCommand, static_cast<shell::WParam>(id), 0); }
  void MoveFocus(int step);
  void TakeFocus();
  int ControlAt(int x, int y) const;
  // Static because SDL takes a plain function; the dialog itself comes back through the last
  // argument.
  static SDL_HitTestResult HitTest(SDL_Window* window, const SDL_Point* point, void* self);

  const DialogTemplate& template_;
  DialogProc proc_;
  // Not owned; null for a dialog that stands on its own.
  SDL_Window* owner_;
  SDL_Window* window_ = nullptr;
  // The off-screen picture, the same size as the window.
  gdi::Window screen_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int unitX_ = 6;  // dialog base units: a quarter of this per horizontal unit
  int unitY_ = 12;  // an eighth of this per vertical unit
  SDL_Rect caption_{};
  SDL_Rect closeBox_{};
  std::string captionText_;
  int captionWidth_ = 0;
  // In template order and unchanged after Layout, so that the three indices below stay valid. In
  // each of them -1 means none.
  std::vector<Placed> controls_;
  int focus_ = -1;  // index into controls_ of the focused button
  int pressed_ = -1;  // the button held down by the mouse; -2 for the close box
  int hot_ = -1;  // the button under the pointer; -2 for the close box
  IconImage icon_;
  bool ended_ = false;
  int result_ = 0;
};

bool Dialog::Open() {
  // Base units from the font, the way the platform derives them: the average width of the Latin
  // letters and the font's height.
  {
    // The window's size depends on the font, so a small throwaway screen supplies the context to
    // measure with.
    gdi::Window probe = gdi::CreateScreen(16, 16);
    gdi::Dc dc = gdi::GetDC(probe);
    gdi::Obj font = DialogFont();
    const int letters = MeasureText(dc, font, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The string has 52 letters, so dividing by 26 gives twice the average; adding one and halving
    // rounds it. A width of 312 gives 12 and then 6, and 338 gives 13 and then 7. The lower limit
    // keeps the dialog from shrinking to no width.
    unitX_ = std::max(1, (letters / 26 + 1) / 2);
    unitY_ = FontPixels;
    captionText_ = ToShiftJis(template_.caption);
    captionWidth_ = MeasureText(dc, font, captionText_);
    gdi::DeleteObject(font);
    gdi::ReleaseDC(probe, dc);
    gdi::DestroyScreen(probe);
  }
  // Multiplying before dividing keeps the fraction: 7 units at a base of 6 make 42 / 4 = 10
  // pixels, where 6 / 4 first would make 7.
  const int clientWidth = template_.width * unitX_ / 4;
  const int clientHeight = template_.height * unitY_ / 8;
  width_ = clientWidth + 2 * Border;
  height_ = clientHeight + CaptionHeight + 2 * Border;
  caption_ = {Border, Border, width_ - 2 * Border, CaptionHeight};
  // The close box covers the right end of the caption, so hit tests on the caption have to leave
  // it out.
  closeBox_ = {width_ - Border - 40, Border, 40, CaptionHeight};

  // Created hidden, so that nothing shows before the controls are laid out and the procedure has
  // had its init message.
  window_ = SDL_CreateWindow(template_.caption, SDL_WINDOWPOS_CENTERED_DISPLAY(0),
                             SDL_WINDOWPOS_CENTERED_DISPLAY(0), width_, height_,
                             SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
  if (window_ == nullptr) return false;
  screen_ = gdi::CreateScreen(width_, height_);
  SDL_SetWindowHitTest(window_, HitTest, this);
  SetWindowIcon(window_, ClassIconId);
  if (owner_ != nullptr) SDL_SetWindowModalFor(window_, owner_);
  // Needs the base units and the screen made above.
  Layout();
  return true;
}

// Runs at the end of Run and again from the destructor; clearing both handles makes the second
// call do nothing. It also copes with an Open that stopped before the screen was made.
void Dialog::Close() {
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (screen_ != nullptr) gdi::DestroyScreen(screen_);
  window_ = nullptr;
  screen_ = nullptr;
}

void Dialog::Layout() {
  gdi::Dc dc = gdi::GetDC(screen_);
  gdi::Obj font = DialogFont();
  const int originX = Border;
  const int originY = Border + CaptionHeight;
  for (int i = 0; i < template_.controlCount; ++i) {
    const DialogControl& c = template_.controls[i];
    // Template positions count from the client area, which begins below the caption and inside the
    // border.
    Placed p{&c,
             {originX + c.x * unitX_ / 4, originY + c.y * unitY_ / 8, c.width * unitX_ / 4,
              c.height * unitY_ / 8},
             ToShiftJis(c.text), 0};
    p.textWidth = p.text.empty() ? 0 : MeasureText(dc, font, p.text);
    // There is one picture per dialog, so the last icon control in the template decides it.
    if (c.kind == ControlKind::Icon) icon_ = LoadIcon(c.iconId);
    controls_.push_back(std::move(p));
  }
  gdi::DeleteObject(font);
  gdi::ReleaseDC(screen_, dc);
}

// Relies on Paint having selected the font, the transparent background and the text colour.
void Dialog::DrawControl(gdi::Dc dc, std::size_t index) {
  const Placed& p = controls_[index];
  const SDL_Rect& r = p.rect;
  const int length = static_cast<int>(p.text.size());
  const int i = static_cast<int>(index);
  switch (p.control->kind) {
    case ControlKind::DefaultButton:
    case ControlKind::Button: {
      // A held button springs back up when the pointer leaves it, which shows that letting go
      // there will not press it.
      const bool down = pressed_ == i && hot_ == i;
      Fill(dc, r.x, r.y, r.x + r.w, r.y + r.h,
           down ? ButtonDownColor : hot_ == i ? ButtonHotColor : ButtonColor);
      // The focused button is the default one: Enter presses it.
      if (focus_ == i) {
        Frame(dc, r, 2, FocusEdgeColor);
      } else {
        Frame(dc, r, 1, hot_ == i ? FocusEdgeColor : ButtonEdgeColor);
      }
      // Centres by the measured width: 50 pixels of text in an 80 pixel button start 15 pixels in.
      gdi::TextOut(dc, r.x + (r.w - p.textWidth) / 2, r.y + (r.h - unitY_) / 2, p.text.data(),
                   length);
      break;
    }
    case ControlKind::Text: {
      // Any alignment other than centred starts at the left edge.
      const int x = p.control->align == shell::Align::Center ? r.x + (r.w - p.textWidth) / 2 : r.x;
      gdi::TextOut(dc, x, r.y, p.text.data(), length);
      break;
    }
    case ControlKind::GroupBox: {
      // The frame runs through the middle of the label's line; the label interrupts it.
      const SDL_Rect box = {r.x, r.y + unitY_ / 2, r.w, r.h - unitY_ / 2};
      Frame(dc, box, 1, GroupLineColor);
      const int labelX = r.x + unitX_ + 2;
      // Wipes the line behind the label with two pixels to spare on each side, so it must come
      // after the frame and before the text.
      Fill(dc, labelX - 2, r.y, labelX + p.textWidth + 2, r.y + unitY_, FaceColor);
      gdi::TextOut(dc, labelX, r.y, p.text.data(), length);
      break;
    }
    // Drawn at the picture's own size from the control's top left corner; the control's width and
    // height play no part.
    case ControlKind::Icon:
      // Soft edges are blended over what lies beneath, as the system draws icons.
      for (int y = 0; y < icon_.height; ++y) {
        for (int x = 0; x < icon_.width; ++x) {
          const std::uint32_t argb = icon_.argb[static_cast<std::size_t>(y) * icon_.width + x];
          const std::uint32_t alpha = argb >> 24;
          if (alpha == 0) continue;
          const std::uint32_t under = gdi::GetPixelRgb(dc, r.x + x, r.y + y);
          // All ones is taken to mean that there is no pixel to blend with.
          if (under == 0xFFFFFFFFu) continue;
          std::uint32_t out = 0;
          for (int shift = 0; shift < 24; shift += 8) {
            const std::uint32_t top = (argb >> shift) & 255;
            const std::uint32_t bottom = (under >> shift) & 255;
            // Adding 127 rounds to the nearest value: 200 over 240 at alpha 128 is (25600 + 30480
            // + 127) / 255 = 220, where plain division would give 219.
            out |= ((top * alpha + bottom * (255 - alpha) + 127) / 255) << shift;
          }
          gdi::SetPixelRgb(dc, r.x + x, r.y + y, out);
        }
      }
      break;
  }
}

// Redraws everything from the current state, back to front, so a caller only changes hot_,
// pressed_ or focus_ and calls this.
void Dialog::Paint() {
  if (screen_ == nullptr) return;
  gdi::Dc dc = gdi::GetDC(screen_);
  Fill(dc, 0, 0, width_, height_, FaceColor);
  Frame(dc, {0, 0, width_, height_}, Border, FrameColor);
  Fill(dc, caption_.x, caption_.y, caption_.x + caption_.w, caption_.y + caption_.h, CaptionColor);
  if (hot_ == -2) {
    Fill(dc, closeBox_.x, closeBox_.y, closeBox_.x + closeBox_.w, closeBox_.y + closeBox_.h,
         CloseHotColor);
  }
  // The close box's cross, drawn with a pen so that it needs no glyph.
  gdi::Obj pen = gdi::CreatePen(gdi::PsSolid, 1, CaptionTextColor);
  gdi::Obj oldPen = gdi::SelectObject(dc, pen);
  const int cx = closeBox_.x + closeBox_.w / 2;
  const int cy = closeBox_.y + closeBox_.h / 2;
  // A GDI line leaves out its end point, so aiming at 6 makes both strokes run from -5 to 5 around
  // the centre.
  gdi::MoveToEx(dc, cx - 5, cy - 5, nullptr);
  gdi::LineTo(dc, cx + 6, cy + 6);
  gdi::MoveToEx(dc, cx + 5, cy - 5, nullptr);
  gdi::LineTo(dc, cx - 6, cy + 6);
  gdi::SelectObject(dc, oldPen);
  gdi::DeleteObject(pen);

  gdi::Obj font = DialogFont();
  gdi::Obj oldFont = gdi::SelectObject(dc, font);
  gdi::SetBkMode(dc, gdi::Transparent);
  gdi::SetTextColor(dc, CaptionTextColor);
  gdi::TextOut(dc, caption_.x + 8, caption_.y + (caption_.h - unitY_) / 2, captionText_.data(),
               static_cast<int>(captionText_.size()));
  // The caption is done; the controls share the font but use the dark text colour.
  gdi::SetTextColor(dc, TextColor);
  for (std::size_t i = 0; i < controls_.size(); ++i) DrawControl(dc, i);
  gdi::SelectObject(dc, oldFont);
  gdi::DeleteObject(font);
  gdi::ReleaseDC(screen_, dc);

  PresentPixels(window_, gdi::ScreenPixels(screen_), width_, height_, nullptr);
}

// Gives the index of the button at a point, -2 for the close box and -1 for anything else. Texts,
// group boxes and icons never answer, so a group box does not hide the buttons inside it.
int Dialog::ControlAt(int x, int y) const {
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    const ControlKind kind = controls_[i].control->kind;
    if ((kind == ControlKind::Button || kind == ControlKind::DefaultButton) &&
        Inside(controls_[i].rect, x, y)) {
      return static_cast<int>(i);
    }
  }
  if (Inside(closeBox_, x, y)) return -2;
  return -1;
}

// Steps through the controls in template order, round the ends, to the next button. The last step
// comes back to the starting control, so a lone button keeps the focus, and with no button at all
// nothing changes.
void Dialog::MoveFocus(int step) {
  const int n = static_cast<int>(controls_.size());
  for (int k = 1; k <= n; ++k) {
    // C++ remainders can be negative, hence the second round: with 5 controls, stepping back from
    // 0 gives -1, then 4. From -1, a step forward gives 0, the first control.
    const int i = ((focus_ + step * k) % n + n) % n;
    const ControlKind kind = controls_[i].control->kind;
    if (kind == ControlKind::Button || kind == ControlKind::DefaultButton) {
      focus_ = i;
      return;
    }
  }
}

void Dialog::TakeFocus() {
  SDL_RaiseWindow(window_);
  SDL_SetWindowInputFocus(window_);
}

// A draggable point lets the system move the window, as there is no real title bar. The close box
// is left out so that its clicks still reach Handle.
SDL_HitTestResult Dialog::HitTest(SDL_Window*, const SDL_Point* point, void* self) {
  const auto* dialog = static_cast<const Dialog*>(self);
  if (Inside(dialog->caption_, point->x, point->y) && !Inside(dialog->closeBox_, point->x, point->y)) {
    return SDL_HITTEST_DRAGGABLE;
  }
  return SDL_HITTEST_NORMAL;
}

void Dialog::Handle(const SDL_Event& event) {
  const Uint32 id = SDL_GetWindowID(window_);
  switch (event.type) {
    case SDL_QUIT:
      // The flag outlasts this dialog, so when a nested one closes, its owner's loop finds the
      // flag and closes too.
      QuitRequested = true;
      Command(shell::IdCancel);
      return;
    case SDL_WINDOWEVENT:
      if (event.window.windowID != id) return;
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) Command(shell::IdCancel);
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED) Paint();
      // No motion event reports a pointer that is outside the window, so the highlight is cleared
      // here.
      if (event.window.event == SDL_WINDOWEVENT_LEAVE && hot_ != -1) {
        hot_ = -1;
        Paint();
      }
      return;
    case SDL_KEYDOWN:
      // Keys belong to the innermost dialog whichever of our windows the system gave them to: a
      // key can arrive before the focus has been reported, and a modal owner takes no input.
      switch (event.key.keysym.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_SPACE:
          // With no button focused, the key counts as OK.
          Command(focus_ >= 0 ? controls_[focus_].control->id : shell::IdOk);
          break;
        case SDLK_ESCAPE:
          Command(shell::IdCancel);
          break;
        case SDLK_TAB:
          MoveFocus((event.key.keysym.mod & KMOD_SHIFT) != 0 ? -1 : 1);
          Paint();
          break;
        case SDLK_LEFT:
        case SDLK_UP:
          MoveFocus(-1);
          Paint();
          break;
        case SDLK_RIGHT:
        case SDLK_DOWN:
          MoveFocus(1);
          Paint();
          break;
        default:
          break;
      }
      return;
    case SDL_MOUSEMOTION: {
      if (event.motion.windowID != id) return;
      const int hot = ControlAt(event.motion.x, event.motion.y);
      // Repaints only when the pointer crosses into another target, not on every movement.
      if (hot != hot_) {
        hot_ = hot;
        Paint();
      }
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.windowID != id || event.button.button != SDL_BUTTON_LEFT) return;
      pressed_ = ControlAt(event.button.x, event.button.y);
      hot_ = pressed_;
      // A press on the close box or on empty space leaves the focus where it was.
      if (pressed_ >= 0) focus_ = pressed_;
      Paint();
      return;
    case SDL_MOUSEBUTTONUP: {
      if (event.button.button != SDL_BUTTON_LEFT || pressed_ == -1) return;
      // A release over another window counts as -1, which cannot match since pressed_ is not -1
      // here.
      const int released = event.button.windowID == id ? ControlAt(event.button.x, event.button.y)
                                                       : -1;
      const int pressed = pressed_;
      // Cleared before the command runs, because the command may open a nested dialog and return
      // much later.
      pressed_ = -1;
      Paint();
      // A button acts when it is released over itself, as a real push button does.
      if (released == pressed) Command(pressed == -2 ? shell::IdCancel : controls_[pressed].control->id);
      return;
    }
    default:
      return;
  }
}

int Dialog::Run() {
  if (!Open()) {
    Close();
    return 0;
  }
  // Answering true lets the system focus the first button in template order.
  focus_ = -1;
  // The focus starts at -1, so one step forward lands on the first button.
  if (proc_(*this, shell::WmInitDialog, 0, 0)) MoveFocus(1);
  SDL_ShowWindow(window_);
  TakeFocus();
  Paint();
  SDL_Event event;
  while (!ended_) {
    if (QuitRequested) {
      // The procedure still gets its cancel, but the loop ends whatever it answers.
      Command(shell::IdCancel);
      break;
    }
    // Zero means that waiting failed; the dialog then ends with the result it has, 0 unless one
    // was set.
    if (SDL_WaitEvent(&event) == 0) break;
    Handle(event);
  }
  Close();
  return result_;
}

}  // namespace

int RunInformationDialog() {
  // Forgets an interrupt from an earlier run, which would otherwise close the new dialog at once.
  QuitRequested = false;
  Dialog dialog(shell::InformationDialog, shell::InformationDialogProc, nullptr);
  return dialog.Run();
}

}  // namespace sdlhost
