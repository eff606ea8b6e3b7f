#include "ui/qt/element_tree.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cstddef>
#include <utility>

#include "ui/build_context.h"
#include "ui/probe.h"
#include "ui/qt/realiser.h"
#include "ui/state_object.h"

namespace ui {

Probe& probe() {
  static Probe counters;
  return counters;
}

const Theme& BuildContext::defaultTheme() {
  static const Theme theme = Theme::fromPrimaryFamily(ColourFamily::blue());
  return theme;
}

namespace qt {

// Posts the flush as an event of high priority: Qt posts its paint requests
// (QEvent::UpdateRequest) at low priority, so every rebuild lands in the frame
// that follows the input which caused it.
class FrameClock final : public QObject {
 public:
  explicit FrameClock(ElementTree& tree) : _tree(tree) {}

  void post() {
    QCoreApplication::postEvent(this, new QEvent(flushEvent()), Qt::HighEventPriority);
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == flushEvent()) {
      _tree.flush();
      return true;
    }
    return QObject::event(event);
  }

 private:
  static QEvent::Type flushEvent() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }

  ElementTree& _tree;
};

// One description's place in the tree.
class Element {
 public:
  Element(ElementTree& tree, Element* parent, Description description, BuildContext context)
      : _tree(tree),
        _parent(parent),
        _depth(parent == nullptr ? 0 : parent->_depth + 1),
        _description(std::move(description)),
        _context(context) {}
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;
  virtual ~Element() { _tree.forget(this); }

  [[nodiscard]] const Description& description() const { return _description; }
  [[nodiscard]] int depth() const { return _depth; }
  [[nodiscard]] Element* parent() const { return _parent; }

  // The widget this subtree realises as.
  [[nodiscard]] virtual QWidget* widget() const = 0;

  // Takes a new description of the same kind. With `force` (the theme in force
  // changed), everything below is brought up to date even if the description is
  // equal to the old one.
  void update(const Description& next, bool force) {
    if (!force && next == _description) {
      // Equal settings: nothing to do, but keep the newest value so that handlers
      // come from the latest rebuild.
      _description = next;
      return;
    }
    Description previous = std::exchange(_description, next);
    updated(previous, force);
  }

  // Runs a pending rebuild; says whether the subtree's widget changed.
  virtual bool rebuild() { return false; }

  // A child's widget was replaced outside of this element's own update.
  virtual void childWidgetReplaced(Element* child) = 0;

  virtual void collectStates(std::type_index /*kind*/, std::vector<StateObjectBase*>& /*out*/) {}

  bool dirty = false;

 protected:
  virtual void updated(const Description& previous, bool force) = 0;

  // Brings `slot` in line with `next`: same kind → updated in place; another kind
  // or nothing → the old subtree goes and a new one is mounted. Says whether the
  // slot's widget changed.
  bool updateChild(std::unique_ptr<Element>& slot, const Description* next,
                   const BuildContext& context, bool force);

  [[nodiscard]] std::unique_ptr<Element> mount(const Description& description,
                                               const BuildContext& context);

  ElementTree& _tree;
  Element* _parent;
  int _depth;
  Description _description;
  BuildContext _context;
};

namespace {

QWidget* widgetOf(const std::unique_ptr<Element>& element) {
  return element ? element->widget() : nullptr;
}

// A composed kind: builds one child from its own settings.
class ComposedElement final : public Element {
 public:
  using Element::Element;

  void mountChild() { rebuild(); }

  [[nodiscard]] QWidget* widget() const override { return widgetOf(_child); }

  bool rebuild() override {
    dirty = false;
    ++probe().rebuilds;
    const Description next = _description.build(_context);
    return updateChild(_child, &next, _context, std::exchange(_forceNext, false));
  }

  void childWidgetReplaced(Element* /*child*/) override {
    if (_parent != nullptr) {
      _parent->childWidgetReplaced(this);
    }
  }

  void collectStates(std::type_index kind, std::vector<StateObjectBase*>& out) override {
    if (_child) {
      _child->collectStates(kind, out);
    }
  }

 protected:
  void updated(const Description& /*previous*/, bool force) override {
    _forceNext = force;
    rebuild();
  }

 private:
  std::unique_ptr<Element> _child;
  bool _forceNext = false;
};

}  // namespace

// A stateful kind: owns its state object for as long as it keeps its place.
class StatefulElement final : public Element, private detail::RebuildTarget {
 public:
  StatefulElement(ElementTree& tree, Element* parent, const Description& description,
                  BuildContext context)
      : Element(tree, parent, description, context), _state(description.createState()) {
    _state->_target = this;
    _state->_description = _description;
  }
  ~StatefulElement() override {
    _state->_target = nullptr;
    _child.reset();
  }

  void mountChild() { rebuild(); }

  [[nodiscard]] QWidget* widget() const override { return widgetOf(_child); }
  [[nodiscard]] StateObjectBase* state() const { return _state.get(); }

  bool rebuild() override {
    dirty = false;
    ++probe().rebuilds;
    const Description next = _state->build(_context);
    return updateChild(_child, &next, _context, std::exchange(_forceNext, false));
  }

  void childWidgetReplaced(Element* /*child*/) override {
    if (_parent != nullptr) {
      _parent->childWidgetReplaced(this);
    }
  }

  void collectStates(std::type_index kind, std::vector<StateObjectBase*>& out) override {
    if (_description.kind() == kind) {
      out.push_back(_state.get());
    }
    if (_child) {
      _child->collectStates(kind, out);
    }
  }

 protected:
  void updated(const Description& /*previous*/, bool force) override {
    _state->_description = _description;
    _forceNext = force;
    rebuild();
  }

 private:
  void markNeedsRebuild() override { _tree.markDirty(this); }

  std::unique_ptr<StateObjectBase> _state;
  std::unique_ptr<Element> _child;
  bool _forceNext = false;
};

namespace {

// A control kind, realised as one Qt widget with a child element per slot.
class ControlElement final : public Element, public ControlHandle {
 public:
  ControlElement(ElementTree& tree, Element* parent, const Description& description,
                 BuildContext context)
      : Element(tree, parent, description, context),
        _realiser(realiserFor(description.kind())),
        _widget(_realiser.create(*this, context)) {
    ++probe().widgetsCreated;
    const BuildContext below = childContext();
    const auto descriptions = _realiser.children(_description);
    _children.resize(descriptions.size());
    for (std::size_t slot = 0; slot < descriptions.size(); ++slot) {
      if (descriptions[slot] != nullptr) {
        _children[slot] = mount(*descriptions[slot], below);
        place(slot);
      }
    }
  }

  ~ControlElement() override {
    if (_tree.tearingDown()) {
      _children.clear();
      return;  // the window takes every widget below it along
    }
    _children.clear();
    if (_widget) {
      _realiser.release(_widget);
      // Out of the parent's layout now, deleted once control returns to the
      // event loop: the widget may be in the middle of delivering an event.
      _widget->hide();
      _widget->setParent(nullptr);
      _widget->deleteLater();
    }
  }

  [[nodiscard]] QWidget* widget() const override { return _widget; }
  [[nodiscard]] const Description& description() const override { return Element::description(); }

  void childWidgetReplaced(Element* child) override {
    for (std::size_t slot = 0; slot < _children.size(); ++slot) {
      if (_children[slot].get() == child) {
        place(slot);
      }
    }
  }

  void collectStates(std::type_index kind, std::vector<StateObjectBase*>& out) override {
    for (auto& child : _children) {
      if (child) {
        child->collectStates(kind, out);
      }
    }
  }

 protected:
  void updated(const Description& previous, bool force) override {
    _realiser.update(_widget, force ? nullptr : &previous, _description, _context);
    bool forceChildren = force;
    if (const Theme* theme = _realiser.themeForChildren(_description)) {
      if (!(*theme == *_ownTheme)) {
        *_ownTheme = *theme;  // in place: children's contexts point at it
        forceChildren = true;
      }
    }
    const BuildContext below = childContext();
    const auto descriptions = _realiser.children(_description);
    _children.resize(descriptions.size());  // trailing children go, new slots start empty
    for (std::size_t slot = 0; slot < descriptions.size(); ++slot) {
      if (updateChild(_children[slot], descriptions[slot], below, forceChildren)) {
        place(slot);
      }
    }
  }

 private:
  void place(std::size_t slot) {
    QWidget* child = widgetOf(_children[slot]);
    _realiser.place(_widget, slot, child);
    if (child != nullptr) {
      // Shown now rather than by the layout's queued show, so that a replaced
      // control is on screen in the same frame as the rest of the rebuild.
      child->show();
    }
  }

  BuildContext childContext() {
    if (const Theme* theme = _realiser.themeForChildren(_description)) {
      if (!_ownTheme) {
        _ownTheme = std::make_unique<Theme>(*theme);
      }
      return BuildContext(*_ownTheme);
    }
    return _context;
  }

  const ControlRealiser& _realiser;
  QPointer<QWidget> _widget;
  std::unique_ptr<Theme> _ownTheme;
  std::vector<std::unique_ptr<Element>> _children;
};

}  // namespace

std::unique_ptr<Element> Element::mount(const Description& description,
                                        const BuildContext& context) {
  switch (description.role()) {
    case DescriptionRole::composed: {
      auto element = std::make_unique<ComposedElement>(_tree, this, description, context);
      element->mountChild();
      return element;
    }
    case DescriptionRole::stateful: {
      auto element = std::make_unique<StatefulElement>(_tree, this, description, context);
      element->mountChild();
      return element;
    }
    case DescriptionRole::control:
      return std::make_unique<ControlElement>(_tree, this, description, context);
  }
  return nullptr;
}

bool Element::updateChild(std::unique_ptr<Element>& slot, const Description* next,
                          const BuildContext& context, bool force) {
  if (next == nullptr) {
    const bool had = static_cast<bool>(slot);
    slot.reset();
    return had;
  }
  if (slot && slot->description().kind() == next->kind()) {
    QWidget* before = slot->widget();
    slot->update(*next, force);
    return slot->widget() != before;
  }
  if (slot) {
    ++probe().widgetsReplaced;
    slot.reset();  // the old widget leaves its parent's layout before the new one comes
  }
  slot = mount(*next, context);
  return true;
}

// Above the root description: owns the top-level widget, which no Qt parent does.
class RootMount final : public Element {
 public:
  RootMount(ElementTree& tree, const Description& root)
      : Element(tree, nullptr, root, BuildContext(BuildContext::defaultTheme())) {
    _depth = -1;
    _child = mount(root, _context);
    _window.reset(widget());
  }
  ~RootMount() override { _child.reset(); }

  [[nodiscard]] QWidget* widget() const override { return widgetOf(_child); }

  void childWidgetReplaced(Element* /*child*/) override {
    // The old window's element has already scheduled it for deletion.
    (void)_window.release();
    _window.reset(widget());
    if (_window) {
      _window->show();
    }
  }
  void collectStates(std::type_index kind, std::vector<StateObjectBase*>& out) override {
    if (_child) {
      _child->collectStates(kind, out);
    }
  }

 protected:
  void updated(const Description& /*previous*/, bool /*force*/) override {}

 private:
  std::unique_ptr<QWidget> _window;
  std::unique_ptr<Element> _child;
};

ElementTree::ElementTree(const Description& root) : _clock(std::make_unique<FrameClock>(*this)) {
  _root = std::make_unique<RootMount>(*this, root);
}

ElementTree::~ElementTree() {
  _tearingDown = true;
  _root.reset();
}

QWidget* ElementTree::window() const {
  return _root->widget();
}

void ElementTree::markDirty(Element* element) {
  if (element->dirty) {
    return;
  }
  element->dirty = true;
  _dirty.push_back(element);
  if (!_flushPending) {
    _flushPending = true;
    _clock->post();
  }
}

void ElementTree::forget(Element* element) {
  if (element->dirty) {
    std::erase(_dirty, element);
  }
}

void ElementTree::flush() {
  _flushPending = false;
  if (_dirty.empty()) {
    return;
  }
  ++probe().flushes;
  // Parents first: rebuilding a parent may update (or remove) a dirty child,
  // which then has nothing left to do.
  std::sort(_dirty.begin(), _dirty.end(),
            [](const Element* a, const Element* b) { return a->depth() < b->depth(); });
  while (!_dirty.empty()) {
    Element* element = _dirty.front();
    _dirty.erase(_dirty.begin());
    if (element->dirty && element->rebuild() && element->parent() != nullptr) {
      element->parent()->childWidgetReplaced(element);
    }
  }
}

StateObjectBase* ElementTree::findState(std::type_index kind) const {
  std::vector<StateObjectBase*> found;
  _root->collectStates(kind, found);
  return found.empty() ? nullptr : found.front();
}

}  // namespace qt
}  // namespace ui
