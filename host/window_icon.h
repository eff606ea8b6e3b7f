#pragma once

namespace host {

// Gives every window of the program the application's icon: the desktop's icon
// theme's, under the desktop entry's name, or else the copy built into the program.
// Called once the application exists and before the first window is shown.
void useApplicationIcon();

}  // namespace host
