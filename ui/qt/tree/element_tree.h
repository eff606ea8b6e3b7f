#pragma once

#include <memory>
#include <vector>

#include "ui/description.h"
#include "ui/theme.h"

class QWidget;

namespace ui::qt {

class Element;
class FlushScheduler;
class ProcessSettings;
class RootMount;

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

  [[nodiscard]] ProcessSettings* processSettings() const { return _processSettings; }

  // The user changed their reading settings: everything that draws from the theme
  // is brought up to date at once, nothing is made anew.
  void setReading(const ReadingSettings& reading);

  // Internal, for elements.
  void markDirty(Element* element);
  void forget(Element* element);
  // A control was realised anew: the window's reading order is walked again.
  void controlRealised() { _readingOrderStale = true; }

 private:
  void followReadingOrder();

  ProcessSettings* _processSettings;
  std::unique_ptr<FlushScheduler> _scheduler;
  std::unique_ptr<RootMount> _root;
  std::vector<Element*> _dirty;
  bool _flushPending = false;
  bool _readingOrderStale = false;
};

}  // namespace ui::qt
