// The information dialog and its staff dialog on SDL, drawn with the software drawing layer from
// the shell's templates.
#pragma once

namespace sdlhost {

// Modal; returns the dialog's result (1 for "→ EXIT" or Enter, 0 for Escape or the close box).
// Video must already be initialised.
int RunInformationDialog();

}  // namespace sdlhost
