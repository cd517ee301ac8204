// The information dialog and its staff dialog, built from the "DIALOG2" and "STAFFDIALOG" templates.
#pragma once

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

INT_PTR CALLBACK InformationDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK StaffDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Modal, owned by the desktop; returns the dialog's result.
int ShowInformationDialogBox(HINSTANCE instance);
