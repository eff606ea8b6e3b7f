#pragma once

#include <memory>

#include "ui/description.h"
#include "ui/theme.h"

class QWidget;

namespace ui::qt {

class ProcessSettings;

namespace detail {
class RootMount;
class TreeCore;
}  // namespace detail

// The realised screen: one element per description in the tree, each control
// element with what it was realised as. Keeps state objects alive, collects the
// elements that asked for a rebuild and rebuilds them, parents first, in one
// flush posted ahead of Qt's next paint. Matches each new description to the old
// one by kind and place: same kind keeps the widget and sets only what changed.
class ElementTree {
 public:
  // `processSettings` takes the process-wide settings that the root describes
  // (the host); null leaves them as they are. `reading` is what the user set on
  // the desktop to read by, in force above the root.
  explicit ElementTree(const Description& root, ProcessSettings* processSettings = nullptr,
                       const ReadingSettings& reading = {});
  ElementTree(const ElementTree&) = delete;
  ElementTree& operator=(const ElementTree&) = delete;
  ~ElementTree();

  // The top-level widget that the root realised as.
  [[nodiscard]] QWidget* window() const;

  // Rebuilds every element that asked for it. Runs by itself before the next
  // frame; a test or a benchmark that runs no event loop calls it to step from
  // one frame to the next.
  void flush();

  // The user changed their reading settings: everything that draws from the theme
  // is brought up to date at once, nothing is made anew.
  void setReading(const ReadingSettings& reading);

 private:
  // What the elements share (element_tree.cpp): the list of those that asked
  // for a rebuild, and where the process-wide settings go.
  std::unique_ptr<detail::TreeCore> _core;
  std::unique_ptr<detail::RootMount> _root;
};

}  // namespace ui::qt
