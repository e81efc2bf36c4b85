#pragma once
// The one window position that all shader dialogs share, kept in the file "Preferences" of the
// library's "Resources" folder: the left, a carriage return, the top, a carriage return, each as
// decimal text. The stored position is the dialog's screen position less the window frame.

#include <cstdint>

namespace vaporel {

// Writes the position of a dialog at (left, top) on the screen; on a platform the host does not
// name as 1 or 2 the file is written empty.
void SaveDialogPosition(int32_t left, int32_t top);
// The stored position; (-1, -1), the host's default place, when there is none: no file, a file that
// ends early, or a line that is not a number.
void LoadDialogPosition(int32_t* left, int32_t* top);

}  // namespace vaporel
