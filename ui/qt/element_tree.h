#pragma once

#include <memory>
#include <typeindex>
#include <vector>

#include "ui/description.h"

class QObject;
class QWidget;

namespace ui {
class StateObjectBase;
}

namespace ui::qt {

class Element;
class FrameClock;

// The realised screen: one element per description in the tree, each control
// element with its Qt widget. Keeps state objects alive, collects the elements
// that asked for a rebuild and rebuilds them, parents first, in one flush posted
// ahead of Qt's next paint. Matches each new description to the old one by kind
// and place: same kind keeps the widget and sets only what changed.
class ElementTree {
 public:
  explicit ElementTree(const Description& root);
  ElementTree(const ElementTree&) = delete;
  ElementTree& operator=(const ElementTree&) = delete;
  ~ElementTree();

  // The top-level widget that the root realised as.
  [[nodiscard]] QWidget* window() const;

  // Rebuilds every element that asked for it. Runs by itself before the next
  // frame; tests and benchmarks may call it to step frames by hand.
  void flush();
  [[nodiscard]] bool flushPending() const { return _flushPending; }

  // The state object of the first stateful description of `kind`, depth first.
  [[nodiscard]] StateObjectBase* findState(std::type_index kind) const;

  // Internal, for elements.
  void markDirty(Element* element);
  void forget(Element* element);
  [[nodiscard]] bool tearingDown() const { return _tearingDown; }

 private:
  std::unique_ptr<FrameClock> _clock;
  std::unique_ptr<Element> _root;
  std::vector<Element*> _dirty;
  bool _flushPending = false;
  bool _tearingDown = false;
};

}  // namespace ui::qt
