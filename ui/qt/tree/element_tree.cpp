#include "ui/qt/tree/element_tree.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QWidget>
#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "ui/build_context.h"
#include "ui/probe.h"
#include "ui/qt/tree/control_handle.h"
#include "ui/qt/tree/control_realiser.h"
#include "ui/qt/tree/part.h"
#include "ui/qt/tree/reading_order.h"
#include "ui/qt/tree/realisation.h"
#include "ui/state_object.h"

namespace ui::qt {

namespace detail {

class Element;

// Posts the flush as an event of high priority: Qt posts its paint requests
// (QEvent::UpdateRequest) at low priority, so every rebuild lands in the frame
// that follows the input which caused it.
class FlushScheduler final : public QObject {
 public:
  explicit FlushScheduler(ElementTree& tree) : _tree(tree) {}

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

// What the elements of one tree need of it, and its public face does not show:
// the elements that wait for a rebuild, and where the process-wide settings go.
class TreeCore {
 public:
  TreeCore(ElementTree& tree, ProcessSettings* processSettings)
      : _scheduler(tree), _processSettings(processSettings) {}

  [[nodiscard]] ProcessSettings* processSettings() const { return _processSettings; }

  // `element` asked for a rebuild: it waits for the flush, which is posted once.
  void markDirty(Element& element);
  // `element` goes, and no longer waits.
  void forget(Element& element);
  // A control was realised anew: the window's reading order is walked again.
  void controlRealised() { _readingOrderStale = true; }
  // The window's reading order has just been followed.
  void readingOrderFollowed() { _readingOrderStale = false; }

  // Rebuilds every element that waits, parents first. Says whether the frame
  // realised a control, so that the reading order must be followed again.
  bool rebuild();

 private:
  FlushScheduler _scheduler;
  ProcessSettings* _processSettings;
  std::vector<Element*> _dirty;
  bool _flushPending = false;
  bool _readingOrderStale = false;
};

// One description's place in the tree. What it holds is its own: a subclass
// reads it, and changes it only through `update` and `rebind`.
class Element {
 public:
  // `paintingGetsWidget`: the place holds only widgets, so a painting there is
  // drawn by a widget of its own.
  Element(TreeCore& tree, Element* parent, Description description, BuildContext context,
          bool paintingGetsWidget)
      : _tree(tree),
        _parent(parent),
        _depth(parent == nullptr ? 0 : parent->_depth + 1),
        _paintingGetsWidget(paintingGetsWidget),
        _description(std::move(description)),
        _context(std::move(context)) {}
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;
  virtual ~Element() { _tree.forget(*this); }

  [[nodiscard]] const Description& description() const { return _description; }
  [[nodiscard]] int depth() const { return _depth; }
  [[nodiscard]] Element* parent() const { return _parent; }

  // What this subtree is realised as, for its parent to place.
  [[nodiscard]] virtual Part part() const = 0;

  // Takes a new description of the same kind, in `context`. Equal settings in an
  // equal context change nothing below; a changed context (another theme) brings
  // everything below up to date even where descriptions are equal. Says whether
  // the subtree's part changed.
  bool update(const Description& next, const BuildContext& context) {
    const bool contextChanged = !(context == _context);
    const bool descriptionChanged = !(next == _description);
    if (!contextChanged && !descriptionChanged) {
      return rebind(next);
    }
    Description previous = std::exchange(_description, next);
    if (contextChanged) {
      _context = context;
    }
    return updated(previous, descriptionChanged);
  }

  // Takes `next`, equal to the description in force: nothing to set, but the
  // newest value holds the newest handlers (which equality leaves out), for this
  // place and for the places below that it describes. Says whether the
  // subtree's part changed.
  virtual bool rebind(const Description& next) {
    _description = next;
    return false;
  }

  // Runs a pending rebuild; says whether the subtree's part changed.
  virtual bool rebuild() { return false; }

  // A child's part was replaced outside of this element's own update.
  virtual void childPartChanged(Element* child) = 0;

  // Whether the element waits in the tree's list for a rebuild.
  [[nodiscard]] bool dirty() const { return _dirty; }
  void setDirty(bool dirty) { _dirty = dirty; }

 protected:
  // The description or the context changed (`descriptionChanged`: the description did);
  // the new ones are in force. Says whether the subtree's part changed.
  virtual bool updated(const Description& previous, bool descriptionChanged) = 0;

  // Brings `slot` in line with `next`: same kind → updated in place; another kind
  // or nothing → the old subtree goes and a new one is mounted. Says whether the
  // slot's part changed.
  bool updateChild(std::unique_ptr<Element>& slot, const Description* next,
                   const BuildContext& context, bool paintingGetsWidget);

  [[nodiscard]] std::unique_ptr<Element> mount(const Description& description,
                                               const BuildContext& context,
                                               bool paintingGetsWidget);

  [[nodiscard]] TreeCore& tree() const { return _tree; }
  [[nodiscard]] const BuildContext& context() const { return _context; }
  [[nodiscard]] bool paintingGetsWidget() const { return _paintingGetsWidget; }

 private:
  TreeCore& _tree;
  Element* const _parent;
  const int _depth;
  const bool _paintingGetsWidget;
  Description _description;
  BuildContext _context;
  bool _dirty = false;
};

}  // namespace detail

using detail::Element;
using detail::TreeCore;

namespace {

Part partOf(const std::unique_ptr<Element>& element) {
  return element ? element->part() : Part{};
}

// A composed or stateful kind: builds one child, from its settings or its state.
class BuildingElement : public Element {
 public:
  using Element::Element;

  void mountChild() { rebuild(); }

  [[nodiscard]] Part part() const final { return partOf(_child); }

  bool rebuild() final {
    setDirty(false);
    ++probe().rebuilds;
    const Description next = buildNext();
    return updateChild(_child, &next, context(), paintingGetsWidget());
  }

  void childPartChanged(Element* /*child*/) final {
    if (parent() != nullptr) {
      parent()->childPartChanged(this);
    }
  }

 protected:
  [[nodiscard]] virtual Description buildNext() const = 0;

  bool updated(const Description& /*previous*/, bool /*descriptionChanged*/) override {
    return rebuild();
  }

  // The subtree goes, before anything of the subclass does.
  void dropChild() { _child.reset(); }

 private:
  std::unique_ptr<Element> _child;
};

class ComposedElement final : public BuildingElement {
 public:
  using BuildingElement::BuildingElement;

  // Built anew from the newest value, so that what it builds holds that value's
  // handlers; equal settings build an equal description, which sets nothing.
  bool rebind(const Description& next) override {
    Element::rebind(next);
    return rebuild();
  }

 private:
  [[nodiscard]] Description buildNext() const override { return description().build(context()); }
};

// Owns its state object for as long as its place keeps its kind.
class StatefulElement final : public BuildingElement, private RebuildTarget {
 public:
  StatefulElement(TreeCore& tree, Element* parent, const Description& description,
                  BuildContext context, bool paintingGetsWidget)
      : BuildingElement(tree, parent, description, std::move(context), paintingGetsWidget),
        _state(this->description(), *this) {}
  ~StatefulElement() override {
    // Requests made while the subtree goes find no element.
    _state.detach();
    dropChild();
  }

  // The state object has the newest value at once; what it builds comes from its
  // own state, and is built again when it asks, not for an equal description.
  bool rebind(const Description& next) override {
    Element::rebind(next);
    _state.describe(description());
    return false;
  }

 protected:
  bool updated(const Description& previous, bool descriptionChanged) override {
    _state.describe(description());
    return BuildingElement::updated(previous, descriptionChanged);
  }

 private:
  [[nodiscard]] Description buildNext() const override { return _state.build(context()); }
  void markNeedsRebuild() override { tree().markDirty(*this); }

  MountedState _state;
};

// Shows the widgets that `part` brings into a window now, rather than by the
// layout's queued show, so that a new control is on screen in the same frame as
// the rest of the rebuild. A widget that has no parent yet (its layout is not in
// a window yet) is left alone: shown, it would become a window of its own.
void showPlaced(Part part) {
  if (QWidget* widget = part.widget) {
    if (widget->parentWidget() != nullptr) {
      widget->show();
    }
  } else if (part.layout != nullptr) {
    for (int i = 0; i < part.layout->count(); ++i) {
      QLayoutItem* item = part.layout->itemAt(i);
      showPlaced({.widget = item->widget(), .layout = item->layout()});
    }
  }
}

// A control kind: the one thing its realiser made, and a child element per place.
class ControlElement final : public Element, public ControlHandle {
 public:
  ControlElement(TreeCore& tree, Element* parent, const Description& description,
                 const BuildContext& context, bool paintingGetsWidget)
      : Element(tree, parent, description, context, paintingGetsWidget),
        _realiser(realiserFor(description.kind())),
        _below(_realiser.innerContext(this->description(), this->context())),
        _realisation(_realiser.create(*this, _below.theme(), paintingGetsWidget)) {
    ++probe().controlsRealised;
    tree.controlRealised();
    const auto places = _realiser.children(this->description());
    _children.resize(places.size());
    for (std::size_t place = 0; place < places.size(); ++place) {
      if (places[place] != nullptr) {
        _children[place] = mount(*places[place], _below, !_realiser.drawsPaintings(place));
        putInPlace(place);
      }
    }
  }

  ~ControlElement() override {
    // Children first: each takes its own widget out of this one's layout. Then
    // the realisation goes, its connections first.
    while (!_children.empty()) {
      _children.pop_back();
    }
  }

  [[nodiscard]] Part part() const override { return _realisation.part(); }
  [[nodiscard]] const Description& description() const override { return Element::description(); }
  [[nodiscard]] ProcessSettings* processSettings() const override {
    return tree().processSettings();
  }

  // Equal settings hold equal children: the same kinds in the same places.
  bool rebind(const Description& next) override {
    Element::rebind(next);
    const auto places = _realiser.children(description());
    for (std::size_t place = 0; place < std::min(places.size(), _children.size()); ++place) {
      if (_children[place] && places[place] != nullptr &&
          _children[place]->rebind(*places[place])) {
        putInPlace(place);
      }
    }
    return false;  // the realisation itself stays
  }

  void childPartChanged(Element* child) override {
    for (std::size_t place = 0; place < _children.size(); ++place) {
      if (_children[place].get() == child) {
        putInPlace(place);
      }
    }
  }

 protected:
  // The theme first, then the description, as when it was made. The theme in
  // force inside it, not the context, decides: another reading setting with the
  // same colours and fonts applies nothing here.
  bool updated(const Description& previous, bool descriptionChanged) override {
    if (BuildContext below = _realiser.innerContext(description(), context()); !(below == _below)) {
      const bool rethemed = !(below.theme() == _below.theme());
      _below = std::move(below);  // an equal one keeps the old, so children see no change
      if (rethemed) {
        _realiser.applyTheme(_realisation, _below.theme());
      }
    }
    if (descriptionChanged) {
      _realiser.update(_realisation, previous, *this);
    }
    const auto places = _realiser.children(description());
    while (_children.size() > places.size()) {  // places that are gone, from the last
      _children.pop_back();
    }
    _children.resize(places.size());  // new places start empty
    for (std::size_t place = 0; place < places.size(); ++place) {
      if (updateChild(_children[place], places[place], _below, !_realiser.drawsPaintings(place))) {
        putInPlace(place);
      }
    }
    return false;  // the realisation itself stays
  }

 private:
  void putInPlace(std::size_t place) {
    const Part child = partOf(_children[place]);
    _realiser.place(_realisation, place, child);
    showPlaced(child);
  }

  const ControlRealiser& _realiser;
  BuildContext _below;  // the context inside it: its children's, and its theme's
  Realisation _realisation;
  std::vector<std::unique_ptr<Element>> _children;
};

}  // namespace

std::unique_ptr<Element> Element::mount(const Description& description, const BuildContext& context,
                                        bool paintingGetsWidget) {
  switch (description.role()) {
    case DescriptionRole::composed: {
      auto element =
          std::make_unique<ComposedElement>(_tree, this, description, context, paintingGetsWidget);
      element->mountChild();
      return element;
    }
    case DescriptionRole::stateful: {
      auto element =
          std::make_unique<StatefulElement>(_tree, this, description, context, paintingGetsWidget);
      element->mountChild();
      return element;
    }
    case DescriptionRole::control:
      return std::make_unique<ControlElement>(_tree, this, description, context,
                                              paintingGetsWidget);
  }
  return nullptr;
}

bool Element::updateChild(std::unique_ptr<Element>& slot, const Description* next,
                          const BuildContext& context, bool paintingGetsWidget) {
  if (next == nullptr) {
    const bool had = static_cast<bool>(slot);
    slot.reset();
    return had;
  }
  if (slot && slot->description().kind() == next->kind()) {
    // Told by the update rather than read off the part's address: a layout or a
    // painting that goes is deleted at once, and its successor may be given the
    // same address.
    return slot->update(*next, context);
  }
  if (slot) {
    ++probe().controlsReplaced;
    slot.reset();  // the old part leaves its parent before the new one comes
  }
  slot = mount(*next, context, paintingGetsWidget);
  return true;
}

namespace detail {

// Above the root description, in the context above every shell. Owns no widget:
// the root's element owns the window, which whoever made the tree shows first.
// When a rebuild replaces that window (the root's part changes), this shows the
// new one.
class RootMount final : public Element {
 public:
  RootMount(TreeCore& tree, const Description& root, const ReadingSettings& reading)
      : Element(tree, nullptr, root, BuildContext::root(reading), true),
        _child(mount(root, context(), paintingGetsWidget())) {}
  RootMount(const RootMount&) = delete;
  RootMount& operator=(const RootMount&) = delete;
  ~RootMount() override { _child.reset(); }

  // Mounts the root description again, in the context that `reading` makes: what
  // draws from the theme is brought up to date, and nothing is made anew. Given a
  // copy: `update` replaces the description in force with the one it is given.
  void remount(const ReadingSettings& reading) {
    const Description root = description();
    update(root, BuildContext::root(reading));
  }

  [[nodiscard]] Part part() const override { return partOf(_child); }

  void childPartChanged(Element* /*child*/) override {
    if (QWidget* window = part().widget) {
      window->show();
    }
  }

 protected:
  bool updated(const Description& /*previous*/, bool /*descriptionChanged*/) override {
    if (updateChild(_child, &description(), context(), paintingGetsWidget())) {
      childPartChanged(_child.get());
    }
    return false;
  }

 private:
  std::unique_ptr<Element> _child;
};

}  // namespace detail

namespace {

void followReadingOrder(QWidget* window, TreeCore& core) {
  core.readingOrderFollowed();
  if (window != nullptr) {
    detail::walkInReadingOrder(window);
  }
}

}  // namespace

namespace detail {

void TreeCore::markDirty(Element& element) {
  if (element.dirty()) {
    return;
  }
  element.setDirty(true);
  _dirty.push_back(&element);
  if (!_flushPending) {
    _flushPending = true;
    _scheduler.post();
  }
}

void TreeCore::forget(Element& element) {
  if (element.dirty()) {
    std::erase(_dirty, &element);
  }
}

bool TreeCore::rebuild() {
  _flushPending = false;
  if (_dirty.empty()) {
    return false;
  }
  ++probe().flushes;
  // Parents first: rebuilding a parent may update (or remove) a dirty child,
  // which then has nothing left to do.
  std::ranges::sort(_dirty, std::less{}, [](const Element* element) { return element->depth(); });
  while (!_dirty.empty()) {
    Element* element = _dirty.front();
    _dirty.erase(_dirty.begin());
    if (element->dirty() && element->rebuild() && element->parent() != nullptr) {
      element->parent()->childPartChanged(element);
    }
  }
  return _readingOrderStale;
}

}  // namespace detail

ElementTree::ElementTree(const Description& root, ProcessSettings* processSettings,
                         const ReadingSettings& reading)
    : _core(std::make_unique<TreeCore>(*this, processSettings)),
      _root(std::make_unique<detail::RootMount>(*_core, root, reading)) {
  followReadingOrder(window(), *_core);
}

ElementTree::~ElementTree() {
  _root.reset();
}

void ElementTree::setReading(const ReadingSettings& reading) {
  _root->remount(reading);
}

QWidget* ElementTree::window() const {
  return _root->part().widget;
}

void ElementTree::flush() {
  // A frame that only changed settings leaves every widget where it was.
  if (_core->rebuild()) {
    followReadingOrder(window(), *_core);
  }
}

}  // namespace ui::qt
