#pragma once

// Where the page puts what the watcher looks at and clicks, in the window's pixels.

namespace bench {

constexpr int topBarHeight = 56;
constexpr int buttonZone = 90;    // bottom rows where the action button floats
constexpr int buttonMargin = 16;  // from the window's right and bottom edges
constexpr int buttonSize = 56;

}  // namespace bench
