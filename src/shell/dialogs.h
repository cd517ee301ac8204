// The two information dialogs: their templates (texts and layout in dialog units) and their
// procedures. Both hosts build their dialogs from these tables, so the texts live in one place.
#pragma once

#include "shell/messages.h"

namespace shell {

// Command ids: the default button and Enter send 1, Escape and the close box 2.
constexpr int IdOk = 1;
constexpr int IdCancel = 2;
constexpr int IdStaff = 1003;
constexpr int IdStatic = -1;

enum class ControlKind { DefaultButton, Button, Text, GroupBox, Icon };
enum class Align { Left, Center };

struct DialogControl {
  ControlKind kind;
  int id;
  const char* text;  // UTF-8; for an icon, empty
  int x, y, width, height;  // dialog units
  Align align;
  int iconId;  // icon group resource, for ControlKind::Icon
};

struct DialogTemplate {
  const char* name;     // the resource name of the template
  const char* caption;  // UTF-8
  int width, height;    // dialog units, client area
  const char* face;     // the font the template asks for
  int pointSize;
  const DialogControl* controls;
  int controlCount;
};

extern const DialogTemplate InformationDialog;  // "DIALOG2"
extern const DialogTemplate StaffDialog;        // "STAFFDIALOG"

// What a dialog procedure may ask of the platform's dialog.
class DialogHost {
 public:
  virtual ~DialogHost() = default;
  virtual void EndDialog(int result) = 0;
  // Shows the staff dialog modally, owned by the calling dialog; returns when it is closed.
  virtual void ShowStaffDialog() = 0;
};

// Both return the dialog result the system expects: true only for WmInitDialog, which lets the
// system set the focus. The whole wParam is compared, so only clicks (notification code 0) and
// the keyboard equivalents of ids 1 and 2 act.
bool InformationDialogProc(DialogHost& dialog, Message message, WParam wParam, LParam lParam);
bool StaffDialogProc(DialogHost& dialog, Message message, WParam wParam, LParam lParam);

}  // namespace shell
