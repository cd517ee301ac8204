// The information dialog and its staff dialog: the "DIALOG2" and "STAFFDIALOG" templates of the
// resources, run by the shell's dialog procedures.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// Modal, owned by the desktop; returns the dialog's result.
int ShowInformationDialogBox(HINSTANCE instance);
