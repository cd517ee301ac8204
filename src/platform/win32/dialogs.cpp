#include "platform/win32/dialogs.h"

namespace {

constexpr WPARAM ExitButton = 1;    // "→ EXIT", or Enter
constexpr WPARAM CancelButton = 2;  // Escape, or the close box
constexpr WPARAM StaffButton = 1003;

HINSTANCE Instance;

}  // namespace

// The whole wParam is compared, so only clicks (notification code 0) and the keyboard's
// equivalents of ids 1 and 2 act.
INT_PTR CALLBACK InformationDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message != WM_COMMAND) return FALSE;
  if (wParam == ExitButton) {
    EndDialog(dialog, 1);
  } else if (wParam == CancelButton) {
    EndDialog(dialog, 0);
  } else if (wParam == StaffButton) {
    DialogBoxParamW(Instance, L"STAFFDIALOG", dialog, StaffDialogProc, 0);
  }
  return FALSE;
}

INT_PTR CALLBACK StaffDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message != WM_COMMAND) return FALSE;
  if (wParam == ExitButton) {
    EndDialog(dialog, 1);
  } else if (wParam == CancelButton) {
    EndDialog(dialog, 0);
  }
  return FALSE;
}

int ShowInformationDialogBox(HINSTANCE instance) {
  Instance = instance;
  return static_cast<int>(
      DialogBoxParamW(instance, L"DIALOG2", GetDesktopWindow(), InformationDialogProc, 0));
}
