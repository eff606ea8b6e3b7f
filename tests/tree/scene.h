#pragma once

// What the screen should show, as plain data the test edits: a tree of nodes
// per region. Region 0 is the root, an application shell; every stateful place
// shows one region, whose content its state object owns, and changes it only
// inside its update request.
//
// Each kind of node holds its own settings and the nodes inside it, in a
// `NodeOf` of the kind's own description type; a `Node` is one of them.
// Everything else the test knows of a kind (which of its fields are nodes, what
// it stands for, how its handler is recorded, what is on screen for it) is its
// row in the table of kinds (tests/tree/kinds.h), which also defines
// `Scene::describe` and what the recorders do. A new kind is a `NodeOf` here,
// its type in `Kinds`, and its row there.

#include <QColor>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tests/check_box.h"
#include "ui/build_context.h"
#include "ui/controls.h"
#include "ui/description.h"
#include "ui/state_object.h"
#include "ui/theme.h"

namespace tree_test {

using ui::Description;

// The test's composed kind: builds from its fields and the theme in force.
struct Captioned {
  using Role = ui::Composed;

  enum class Shape : std::uint8_t { bare, underCaption, centred, captionOnly };

  std::string caption;
  Shape shape = Shape::bare;
  Description inner;

  [[nodiscard]] Description build(const ui::BuildContext& context) const {
    const ui::TextStyle style{
        .pixelSize = 18, .weight = ui::FontWeight::bold, .colour = context.theme().primary};
    switch (shape) {
      case Shape::bare:
        return inner;
      case Shape::underCaption:
        return ui::Column{.children = {ui::TextLabel{.text = caption, .style = style}, inner}};
      case Shape::centred:
        return ui::Centre{.child = inner};
      case Shape::captionOnly:
        break;
    }
    return ui::TextLabel{.text = caption, .style = style};
  }

  friend bool operator==(const Captioned&, const Captioned&) = default;
};

struct Scene;

// The test's stateful kind: its state object shows one region of the scene. Two
// of them, so that a stateful place can change kind.
template <int Variant>
struct Region {
  using Role = ui::Stateful;

  Scene* scene = nullptr;
  int id = 0;

  [[nodiscard]] std::unique_ptr<ui::StateObjectBase> createState() const;

  friend bool operator==(const Region&, const Region&) = default;
};

// ------------------------------------------------------------ the nodes ----

struct Node;

// The settings of a node of `Kind`, a description type, and the nodes inside it.
template <class Kind>
struct NodeOf;

// A node inside another, held by value: copied and moved with it.
class Child {
 public:
  // Implicit, as a node goes wherever a child does.
  Child(Node node);  // NOLINT(google-explicit-constructor)
  template <class Kind>
  Child(NodeOf<Kind> node);  // NOLINT(google-explicit-constructor)
  Child(const Child& other);
  Child(Child&& other) noexcept;
  Child& operator=(const Child& other);
  Child& operator=(Child&& other) noexcept;
  ~Child();

  [[nodiscard]] Node* get() const { return _node.get(); }
  [[nodiscard]] Node& operator*() const { return *_node; }

 private:
  std::unique_ptr<Node> _node;
};

template <>
struct NodeOf<ui::ApplicationShell> {
  std::string title;
  std::size_t theme = 0;    // a row of themes()
  std::size_t locales = 0;  // a row of localeSets()
  Child home;
};

template <>
struct NodeOf<ui::PageLayout> {
  Child topBar;
  Child body;
  std::optional<Child> actionButton{};
};

template <>
struct NodeOf<ui::TopBar> {
  Child title;
};

template <>
struct NodeOf<ui::TextLabel> {
  std::string text;
  std::size_t style = 0;  // a row of labelStyles()
};

template <>
struct NodeOf<ui::Centre> {
  Child child;
};

template <>
struct NodeOf<ui::Column> {
  std::vector<Node> children;
};

template <>
struct NodeOf<ui::EntryField> {
  std::string hint;
  bool outlined = false;
};

template <>
struct NodeOf<ui::Icon> {};

template <>
struct NodeOf<ui::ActionButton> {
  std::string tooltip;
  int handler = 0;  // its handler's tag; 0 for none
  Child icon;
};

template <>
struct NodeOf<CheckBox> {
  std::string label;
  bool checked = false;
  int handler = 0;  // its handler's tag; 0 for none
};

template <>
struct NodeOf<Captioned> {
  std::string caption;
  Captioned::Shape shape = Captioned::Shape::bare;
  Child inner;
};

template <int Variant>
struct NodeOf<Region<Variant>> {
  int region = 0;  // the region that it shows
};

template <class... Kind>
struct KindList {};

// Every kind that a node may be of, in the order of the table of kinds: its
// odds of coming up at random are counted in this order.
using Kinds = KindList<ui::ApplicationShell, ui::PageLayout, ui::TopBar, ui::TextLabel, ui::Centre,
                       ui::Column, ui::EntryField, ui::Icon, ui::ActionButton, CheckBox, Captioned,
                       Region<0>, Region<1>>;

template <class List>
struct NodeOfAny;
template <class... Kind>
struct NodeOfAny<KindList<Kind...>> {
  using type = std::variant<NodeOf<Kind>...>;
};

// A node of any kind in `Kinds`.
struct Node : NodeOfAny<Kinds>::type {
  using Base = NodeOfAny<Kinds>::type;
  using Base::Base;
};

inline Child::Child(Node node) : _node(std::make_unique<Node>(std::move(node))) {}
template <class Kind>
Child::Child(NodeOf<Kind> node) : _node(std::make_unique<Node>(std::move(node))) {}
inline Child::Child(const Child& other) : _node(std::make_unique<Node>(*other._node)) {}
inline Child::Child(Child&& other) noexcept = default;
inline Child& Child::operator=(const Child& other) {
  if (this != &other) {
    _node = std::make_unique<Node>(*other._node);
  }
  return *this;
}
inline Child& Child::operator=(Child&& other) noexcept = default;
inline Child::~Child() = default;

// ------------------------------------------------- what nodes choose from ----

// The themes that a shell puts in force, each with the colour that the design
// has the top bar and the action button's disc drawn in: the family's own shade
// that takes white text, or its 500 under dark text where none does (see
// theme_test). Written down here, not read off the theme, so that a control that
// draws in another theme than the one in force (the default's, which is blue) is
// seen, though a fresh mount would draw it so too.
struct ThemeRow {
  ui::Theme theme;
  QRgb primary;
};

inline const std::vector<ThemeRow>& themes() {
  static const std::vector<ThemeRow> all = {
      {ui::Theme::fromPrimaryFamily(ui::ColourFamily::blue()), 0x1976d2},    // blue 700
      {ui::Theme::fromPrimaryFamily(ui::ColourFamily::yellow()), 0xffeb3b},  // yellow 500
      {ui::Theme::fromPrimaryFamily(ui::ColourFamily::teal()), 0x00796b},    // teal 700
  };
  return all;
}

// The row of the theme in force.
inline const ThemeRow& themeRowOf(const ui::Theme& theme) {
  const auto row =
      std::ranges::find_if(themes(), [&](const ThemeRow& r) { return r.theme == theme; });
  if (row == themes().end()) {
    qFatal("a theme that the table of themes does not have is in force");
  }
  return *row;
}

inline const std::vector<std::vector<ui::Locale>>& localeSets() {
  static const std::vector<std::vector<ui::Locale>> all = {
      {{.language = "en", .country = "US"}},
      {{.language = "de", .country = "DE"}, {.language = "en", .country = "US"}},
      {{.language = "ar", .country = "EG"}},  // right to left
      {},
  };
  return all;
}

inline const std::vector<std::optional<ui::TextStyle>>& labelStyles() {
  static const std::vector<std::optional<ui::TextStyle>> all = {
      std::nullopt,  // the style in force where the label stands
      ui::TextStyle{.pixelSize = 12, .weight = ui::FontWeight::regular, .colour = {0x333333}},
      ui::TextStyle{.pixelSize = 20, .weight = ui::FontWeight::medium, .colour = {0x1565c0}},
      ui::TextStyle{.pixelSize = 28, .weight = ui::FontWeight::bold, .colour = {0xb00020}},
  };
  return all;
}

// ------------------------------------------------------------ the scene ----

// The handler of a control in the scene that the user presses (an action
// button): records its tag, so that a press shows which rebuild's handler it
// reached.
struct PressRecorder {
  Scene* scene;
  int tag;
  void operator()() const;
};

// The handler of a control in the scene that the user turns on and off (a
// check box): records its tag and the state asked for, and makes that the state
// of every node with its tag, as their rows find it, in an update request of the
// region that holds it; unless it refuses, as a handler with an odd tag does:
// then the state stays as it was.
struct ToggleRecorder {
  Scene* scene;
  int tag;
  const char* kind;  // the name of the kind whose handler it is, for messages
  void operator()(bool checked) const;

  [[nodiscard]] bool refuses() const { return tag % 2 != 0; }
};

// A region's state object as the test sees it, whichever of the two kinds.
class RegionState {
 public:
  RegionState(const RegionState&) = delete;
  RegionState& operator=(const RegionState&) = delete;

  [[nodiscard]] virtual int region() const = 0;
  // Edits the region's content inside the update request.
  virtual void change(const std::function<void()>& edit) = 0;
  [[nodiscard]] std::uint64_t serial() const { return _serial; }

 protected:
  explicit RegionState(Scene& scene);
  ~RegionState();

  Scene& _scene;

 private:
  std::uint64_t _serial;
};

struct Scene {
  std::map<int, Node> regions;  // by number; 0 is the root
  int lastRegion = 0;
  int lastTag = 0;
  std::vector<int> presses;                   // the tags of the press handlers that ran
  std::vector<std::pair<int, bool>> toggles;  // the toggle handlers that ran, and with what
  std::vector<RegionState*> states;           // every state object of a region now alive
  std::uint64_t statesMade = 0;
  // Set while the test steps a frame: a handler is the user's, never the rebuild's.
  bool rebuilding = false;
  QString handlerInRebuild;

  // The description that `node` stands for, as its kind's row says.
  [[nodiscard]] Description describe(const Node& node);
};

inline void PressRecorder::operator()() const {
  if (scene->rebuilding) {
    scene->handlerInRebuild = QStringLiteral("the press handler %1").arg(tag);
  }
  scene->presses.push_back(tag);
}

inline RegionState::RegionState(Scene& scene) : _scene(scene), _serial(++scene.statesMade) {
  _scene.states.push_back(this);
}

inline RegionState::~RegionState() {
  std::erase(_scene.states, this);
}

template <int Variant>
class RegionStateOf final : public ui::StateObject<Region<Variant>>, public RegionState {
 public:
  explicit RegionStateOf(Scene& scene) : RegionState(scene) {}

  [[nodiscard]] Description build(const ui::BuildContext& /*context*/) const override {
    return _scene.describe(_scene.regions.at(region()));
  }
  [[nodiscard]] int region() const override { return this->description().id; }
  void change(const std::function<void()>& edit) override { this->requestUpdate(edit); }
};

template <int Variant>
std::unique_ptr<ui::StateObjectBase> Region<Variant>::createState() const {
  return std::make_unique<RegionStateOf<Variant>>(*scene);
}

}  // namespace tree_test
