/*
 * Runs two modal dialogs whose messages go straight to the shell's dialog procedures. A host
 * object made for each message carries the shell's requests back to USER32, including the one that
 * opens the staff dialog over the information dialog.
 */
#include "platform/win32/dialogs.h"

#include "shell/dialogs.h"

namespace {

// Set before the first dialog opens: ShowStaffDialog needs it to find its template, and takes no
// argument that could carry it.
HINSTANCE Instance;

INT_PTR CALLBACK StaffProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// One per open dialog, made for the length of a single message: the procedures keep no state.
class Win32Dialog final : public shell::DialogHost {
 public:
  explicit Win32Dialog(HWND dialog) : dialog_(dialog) {}
  // The leading :: reaches the USER32 function that this method's own name hides.
  void EndDialog(int result) override { ::EndDialog(dialog_, result); }
  void ShowStaffDialog() override {
    DialogBoxParamW(Instance, L"STAFFDIALOG", dialog_, StaffProc, 0);
  }

 private:
  HWND dialog_;
};

INT_PTR CALLBACK InformationProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  Win32Dialog host(dialog);
  return shell::InformationDialogProc(host, message, static_cast<shell::WParam>(wParam),
                                      static_cast<shell::LParam>(lParam))
             ? TRUE
             : FALSE;
}

INT_PTR CALLBACK StaffProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  Win32Dialog host(dialog);
  return shell::StaffDialogProc(host, message, static_cast<shell::WParam>(wParam),
                                static_cast<shell::LParam>(lParam))
             ? TRUE
             : FALSE;
}

}  // namespace

int ShowInformationDialogBox(HINSTANCE instance) {
  Instance = instance;
  return static_cast<int>(
      DialogBoxParamW(instance, L"DIALOG2", GetDesktopWindow(), InformationProc, 0));
}
