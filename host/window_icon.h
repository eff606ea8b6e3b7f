#pragma once

namespace host {

// Gives the program's windows the application's icon: the desktop's icon theme's,
// under the desktop entry's name, or else the copy built into the program. Called
// once the application exists and before the first window is shown; the icon is
// set once that window has been drawn for the first time.
void useApplicationIcon();

}  // namespace host
