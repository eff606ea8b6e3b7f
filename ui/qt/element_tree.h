#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/description.h"
#include "ui/theme.h"

class QWidget;

namespace ui::qt {

class Element;
class FrameClock;
class Platform;
class RootMount;

// The realised screen: one element per description in the tree, each control
// element with what it was realised as. Keeps state objects alive, collects the
// elements that asked for a rebuild and rebuilds them, parents first, in one
// flush posted ahead of Qt's next paint. Matches each new description to the old
// one by kind and place: same kind keeps the widget and sets only what changed.
class ElementTree {
 public:
  // `platform` takes the process-wide settings that the root describes (the
  // host); null leaves them as they are. `reading` is what the user set on the
  // desktop to read by, in force above the root.
  explicit ElementTree(const Description& root, Platform* platform = nullptr,
                       const ReadingSettings& reading = {});
  ElementTree(const ElementTree&) = delete;
  ElementTree& operator=(const ElementTree&) = delete;
  ~ElementTree();

  // The top-level widget that the root realised as.
  [[nodiscard]] QWidget* window() const;

  // Rebuilds every element that asked for it. Runs by itself before the next
  // frame; tests and benchmarks may call it to step frames by hand.
  void flush();
  [[nodiscard]] bool flushPending() const { return _flushPending; }

  [[nodiscard]] Platform* platform() const { return _platform; }

  // The user changed their reading settings: everything that draws from the theme
  // is brought up to date at once, nothing is made anew.
  void setReading(const ReadingSettings& reading);

  // Internal, for elements.
  void markDirty(Element* element);
  void forget(Element* element);
  void realised() { ++_realised; }  // a control realised anew

 private:
  Platform* _platform;
  std::unique_ptr<FrameClock> _clock;
  std::unique_ptr<RootMount> _root;
  std::vector<Element*> _dirty;
  bool _flushPending = false;
  std::uint64_t _realised = 0;
};

}  // namespace ui::qt
