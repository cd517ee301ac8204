/*
 * Holds the two dialogs as constant tables and answers their messages through one shared
 * procedure. A host builds a dialog from its template and passes messages to the matching public
 * procedure, which adds only whether the staff dialog may be opened. Closing and opening go back
 * through DialogHost, so no platform call is made here.
 */
#include "shell/dialogs.h"

#include <iterator>

namespace shell {

namespace {

// The face name is spelled with full-width letters; ASCII letters in their place would make a
// different name.
constexpr const char* TemplateFace = "ＭＳ Ｐゴシック";

// Each row gives kind, id, text, x, y, width, height, alignment and icon id. On Windows the order
// of controls in a template is also the tab order.
constexpr DialogControl InformationControls[] = {
    {ControlKind::DefaultButton, IdOk, "→ EXIT", 135, 34, 52, 17, Align::Center, 0},
    {ControlKind::Text, IdStatic, "このスクリーンセーバーには特に設定する項目はありません。", 4, 5,
     179, 8, Align::Left, 0},
    {ControlKind::Text, IdStatic, "キーかマウスで終了", 50, 19, 78, 8, Align::Left, 0},
    {ControlKind::Button, IdStaff, "Staff", 99, 38, 31, 13, Align::Center, 0},
    {ControlKind::Text, IdStatic, "全自動シューティング", 2, 40, 88, 8, Align::Left, 0},
};

constexpr DialogControl StaffControls[] = {
    {ControlKind::DefaultButton, IdOk, "→ EXIT", 100, 99, 61, 17, Align::Center, 0},
    {ControlKind::GroupBox, IdStatic, "Staff", 1, 0, 60, 116, Align::Left, 0},
    {ControlKind::Text, IdStatic, "MainProgram", 12, 19, 38, 8, Align::Center, 0},
    {ControlKind::Text, IdStatic, "Kite", 20, 31, 24, 8, Align::Center, 0},
    {ControlKind::Text, IdStatic, "SubProgram", 14, 48, 38, 8, Align::Center, 0},
    {ControlKind::Text, IdStatic, "Wren", 16, 60, 31, 8, Align::Center, 0},
    {ControlKind::Text, IdStatic, "Graphic", 20, 83, 22, 8, Align::Center, 0},
    {ControlKind::Text, IdStatic, "Lark", 16, 95, 31, 8, Align::Center, 0},
    {ControlKind::GroupBox, IdStatic, "Special thanks", 63, 0, 99, 98, Align::Left, 0},
    {ControlKind::Text, IdStatic, "Vexillantine 試作版", 71, 36, 83, 8, Align::Center, 0},
    {ControlKind::Text, IdStatic, "制作スタッフ", 91, 47, 46, 8, Align::Center, 0},
    {ControlKind::Icon, IdStatic, "", 136, 65, 18, 21, Align::Left, 153},
    {ControlKind::Text, IdStatic, "監修 Vex Team", 95, 85, 65, 8, Align::Center, 0},
};

// The staff dialog passes hasStaff as false, so a staff command reaching it cannot open a second
// copy on top of itself.
bool CommonDialogProc(DialogHost& dialog, Message message, WParam wParam, bool hasStaff) {
  if (message == WmInitDialog) return true;
  if (message != WmCommand) return false;
  switch (wParam) {
    case IdOk:
      // The result tells the two ways out apart: 1 for the default button, 0 for cancelling.
      dialog.EndDialog(1);
      break;
    case IdCancel:
      dialog.EndDialog(0);
      break;
    case IdStaff:
      if (hasStaff) dialog.ShowStaffDialog();
      break;
    default:
      break;
  }
  // Commands acted on above also end here with false, as do ids that match no case.
  return false;
}

}  // namespace

// The version macro must expand to a string literal, since it is joined to the caption at compile
// time. The template only points at its controls, which are static and so outlive any dialog; the
// count follows the array when rows are added.
const DialogTemplate InformationDialog = {
    "DIALOG2", "Vexillantine Ver_" VEX_VERSION_STRING, 187, 51, TemplateFace, 9,
    InformationControls, static_cast<int>(std::size(InformationControls))};

const DialogTemplate StaffDialog = {
    "STAFFDIALOG", "Vexillantine スタッフ", 162, 117, TemplateFace, 9,
    StaffControls, static_cast<int>(std::size(StaffControls))};

bool InformationDialogProc(DialogHost& dialog, Message message, WParam wParam, LParam) {
  return CommonDialogProc(dialog, message, wParam, true);
}

bool StaffDialogProc(DialogHost& dialog, Message message, WParam wParam, LParam) {
  return CommonDialogProc(dialog, message, wParam, false);
}

}  // namespace shell
