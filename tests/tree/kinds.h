#pragma once

// The table of kinds: everything the test knows of each kind of node, as the
// row `Row<Kind>` of its description type: the description that a node stands
// for, the nodes inside it, how a node is made, wrapped around another and
// changed at random, what the screen must show for it, how the dump and the
// survey tell its widget from every other kind's, and what a person does to it
// between frames. The session's steps and checks reach a kind through its row
// alone (but for the root, a shell in region 0); beside its row a kind has only
// its node (`NodeOf`) and the choices that its settings draw from
// (tests/tree/scene.h). The table's order is that of `Kinds` (tests/tree/scene.h).
//
// A row has
// - `name`: what the test's messages call the kind;
// - `odds`: how often a random node is of the kind, against the others, and
//   `leafOdds`: the same for a node deep in the tree, 0 if it holds others;
// - `describe(scene, node)`: the description that a node of the kind stands for;
// - `children(node)`: the nodes inside a node of the kind, in the order in
//   which the screen places them (a region's content is in the scene, not in it);
// - `make(chance, depth)`: a new node of the kind at `depth`, its settings and
//   children at random;
// - `survey(surveyor, description, context, at, place)`: checks what is on
//   screen at the place of a description of the kind, and hands the places
//   below it back to the surveyor;
// and, if the kind has them,
// - `Realised`: the Qt class that a place of the kind holds, which
//   `Surveyor::expect` asks for, for a kind with anything on screen;
// - `dump(widget)` and `shows(widget)`, both, for a kind realised as a Qt
//   class of its own, one that no other row is realised as (a label, a line
//   edit, a button, a check box; not a plain QWidget or a layout): what its
//   realiser sets on the widget, for the dump's line, with its pixels
//   (`picture`) if it paints what it shows itself, which its settings would not
//   tell; and what a user reads of it, for the focus chain. A widget is of the
//   kind whose class is the most derived one that it is, so a check box is no
//   action button;
// - `wrap(chance, inner)`: a new node of the kind around `inner`, for a kind
//   that holds others;
// - `change(chance, own)`: changes one of a node's own settings at random and
//   says what; given the node itself as well, `change(chance, own, node)`, it
//   may put another node in its place. A kind with no settings of its own has
//   none;
// - `actOdds` and `act(chance, scene, found, error)`, both, for a kind that a
//   person works between frames: in how many steps of a hundred, and what they
//   do to the controls of the kind on screen (`found`, by path), the handler
//   that ran checked, any fault in `error`; what it did;
// - `held(widget)` and `heldByANewOne()`, both, for a control that holds what
//   a person put into it that no description holds (a field's text, caret,
//   selection and undo history), as text: a frame keeps it where the place keeps
//   its control, and a new control holds `heldByANewOne()`;
// - `stateToggledBy(node, tag)`, for a kind whose handler is a
//   `ToggleRecorder`: the node's state, which the handler with `tag` sets, if
//   the node's handler is that one; else null.

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMargins>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <array>
#include <concepts>
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "tests/check_box.h"
#include "tests/tree/dice.h"
#include "tests/tree/dump.h"
#include "tests/tree/scene.h"
#include "tests/tree/surveyor.h"
#include "ui/build_context.h"
#include "ui/controls.h"
#include "ui/description.h"

namespace tree_test {

template <class Kind>
struct Row;

// The name of a node's kind, as its row gives it.
QString nameOf(const Node& node);

// Each requires-expression's parameters fit on its first line: where they do not,
// clang-format 14 and 19 lay the expression out differently.
template <class Kind>
concept RowSurveys = requires(Surveyor& surveyor, const Kind& d, const At& at, Place& place) {
  Row<Kind>::survey(surveyor, d, std::declval<const ui::BuildContext&>(), at, place);
};

template <class Kind>
concept KindRow = requires(Scene& scene, Chance& chance, NodeOf<Kind>& node) {
  { Row<Kind>::name } -> std::convertible_to<const char*>;
  { Row<Kind>::odds } -> std::convertible_to<std::size_t>;
  { Row<Kind>::leafOdds } -> std::convertible_to<std::size_t>;
  { Row<Kind>::describe(scene, node) } -> std::same_as<Description>;
  { Row<Kind>::children(node) } -> std::same_as<std::vector<Node*>>;
  { Row<Kind>::make(chance, 0) } -> std::same_as<NodeOf<Kind>>;
  requires RowSurveys<Kind>;
};

template <class Kind>
concept Holder = requires(Chance& chance, Node inner) {
  { Row<Kind>::wrap(chance, std::move(inner)) } -> std::same_as<NodeOf<Kind>>;
};

template <class Kind, class Class>
concept RealisedAs = std::same_as<typename Row<Kind>::Realised, Class>;

template <class Kind>
concept Realises = std::derived_from<typename Row<Kind>::Realised, QObject>;

// What the dump takes of a widget of the kind's own class.
template <class Kind>
concept ShowsAWidget = requires(typename Row<Kind>::Realised& widget) {
  { Row<Kind>::dump(widget) } -> std::same_as<QString>;
  { Row<Kind>::shows(widget) } -> std::same_as<QString>;
};

// Whether a row has a part of the name, whatever its form.
template <class Kind>
concept NamesAct = std::is_pointer_v<decltype(&Row<Kind>::act)>;
template <class Kind>
concept NamesActOdds = std::is_pointer_v<decltype(&Row<Kind>::actOdds)>;
template <class Kind>
concept NamesHeld = std::is_pointer_v<decltype(&Row<Kind>::held)>;
template <class Kind>
concept NamesHeldByANewOne = std::is_pointer_v<decltype(&Row<Kind>::heldByANewOne)>;

// The places of one kind on screen, by path.
using Found = std::vector<std::pair<QString, const Place*>>;

// A kind that a person works between frames.
template <class Kind>
concept ActedOn = requires(Chance& chance, Scene& scene, const Found& found, QString& error) {
  { Row<Kind>::actOdds } -> std::convertible_to<std::size_t>;
  { Row<Kind>::act(chance, scene, found, error) } -> std::same_as<QString>;
};

// A control that holds what a person put into it.
template <class Kind>
concept HoldsInput = requires(const typename Row<Kind>::Realised& widget) {
  { Row<Kind>::held(widget) } -> std::same_as<QString>;
  { Row<Kind>::heldByANewOne() } -> std::same_as<QString>;
};

template <class Kind>
concept Toggled = requires(NodeOf<Kind>& node) {
  { Row<Kind>::stateToggledBy(node, 0) } -> std::same_as<bool*>;
};

// ------------------------------------------------ what a person does ----

inline bool insideAButton(const QWidget* widget) {
  for (const QWidget* w = widget->parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (qobject_cast<const QAbstractButton*>(w) != nullptr) {
      return true;
    }
  }
  return false;
}

// The places among `found` that a key can reach: not a disabled control inside
// a button, where the key would go on to the button around it.
inline Found keyReachable(const Found& found) {
  Found reachable;
  for (const auto& [path, place] : found) {
    const auto* widget = qobject_cast<const QWidget*>(place->object.data());
    if (widget->isEnabled() || !insideAButton(widget)) {
      reachable.emplace_back(path, place);
    }
  }
  return reachable;
}

// What an entry field holds, as a person would find it again: its text, caret,
// selection and undo history.
struct FieldState {
  QString text;
  int cursor = 0;
  int selectionStart = -1;
  QString selected;
  bool undo = false;
  bool redo = false;

  static FieldState of(const QLineEdit& field) {
    return {field.text(),         field.cursorPosition(),  field.selectionStart(),
            field.selectedText(), field.isUndoAvailable(), field.isRedoAvailable()};
  }

  [[nodiscard]] QString toString() const {
    return QStringLiteral("'%1' caret %2, selection '%3' from %4, undo %5, redo %6")
        .arg(text)
        .arg(cursor)
        .arg(selected)
        .arg(selectionStart)
        .arg(undo)
        .arg(redo);
  }
};

// A button's own settings in the dump, a check box's too, and its pixels: it
// paints itself.
inline QString buttonSettings(QAbstractButton& button) {
  return QStringLiteral(" text:'%1' checkable:%2 checked:%3")
             .arg(button.text())
             .arg(button.isCheckable())
             .arg(button.isChecked()) +
         QStringLiteral(" picture:") + picture(&button);
}

// --------------------------------------------------------------- the rows ----

template <>
struct Row<ui::ApplicationShell> {
  static constexpr const char* name = "shell";
  static constexpr std::size_t odds = 0;  // only ever the root
  static constexpr std::size_t leafOdds = 0;
  using Realised = QWidget;

  static Description describe(Scene& scene, const NodeOf<ui::ApplicationShell>& shell) {
    return ui::ApplicationShell{.title = shell.title,
                                .theme = themes().at(shell.theme).theme,
                                .supportedLocales = localeSets().at(shell.locales),
                                .home = scene.describe(*shell.home)};
  }

  static std::vector<Node*> children(NodeOf<ui::ApplicationShell>& shell) {
    return {shell.home.get()};
  }

  static NodeOf<ui::ApplicationShell> make(Chance& chance, int depth) {
    return {.title = "Tree test",
            .theme = chance.below(themes().size()),
            .locales = chance.below(localeSets().size()),
            .home = chance.node(depth)};
  }

  static QString change(Chance& chance, NodeOf<ui::ApplicationShell>& shell) {
    switch (chance.below(4)) {
      case 0:
        return chance.newText(shell.title, "title");
      case 1:
        return chance.newRow(shell.theme, themes().size(), "theme");
      case 2:
        return chance.newRow(shell.locales, localeSets().size(), "locales");
      default:
        shell.home = chance.node(1);
        return QStringLiteral("new home");
    }
  }

  static void survey(Surveyor& surveyor, const ui::ApplicationShell& shell,
                     const ui::BuildContext& context, const At& at, Place& place) {
    auto* window = surveyor.expect<ui::ApplicationShell>(at, "the shell's window");
    if (window == nullptr) {
      return;
    }
    if (!window->isWindow()) {
      surveyor.fail(at.path, QStringLiteral("the shell is no window"));
    }
    if (window->windowTitle() != QString::fromStdString(shell.title)) {
      surveyor.fail(at.path,
                    QStringLiteral("the window is titled '%1'").arg(window->windowTitle()));
    }
    surveyor.record(place, window, at);
    const auto below = context.withTheme(std::make_shared<const ui::Theme>(shell.theme));
    surveyor.visit(shell.home, below, placedAt(window->layout(), 0), false, at.below(0), at.kept);
  }
};

template <>
struct Row<ui::PageLayout> {
  static constexpr const char* name = "page";
  static constexpr std::size_t odds = 1;
  static constexpr std::size_t leafOdds = 0;
  using Realised = QLayout;

  static Description describe(Scene& scene, const NodeOf<ui::PageLayout>& node) {
    ui::PageLayout page{.topBar = scene.describe(*node.topBar), .body = scene.describe(*node.body)};
    if (node.actionButton) {
      page.actionButton = scene.describe(**node.actionButton);
    }
    return page;
  }

  static std::vector<Node*> children(NodeOf<ui::PageLayout>& page) {
    std::vector<Node*> children{page.topBar.get(), page.body.get()};
    if (page.actionButton) {
      children.push_back(page.actionButton->get());
    }
    return children;
  }

  static NodeOf<ui::PageLayout> make(Chance& chance, int depth) {
    Child topBar = chance.percent(80)
                       ? Child(NodeOf<ui::TopBar>{.title = chance.make<ui::TextLabel>(0)})
                       : Child(chance.node(depth + 1));
    Child body = chance.node(depth + 1);
    NodeOf<ui::PageLayout> page{.topBar = std::move(topBar), .body = std::move(body)};
    if (chance.percent(60)) {
      page.actionButton = chance.make<ui::ActionButton>(depth + 1);
    }
    return page;
  }

  static NodeOf<ui::PageLayout> wrap(Chance& chance, Node inner) {
    return {.topBar = NodeOf<ui::TopBar>{.title = chance.make<ui::TextLabel>(0)},
            .body = std::move(inner)};
  }

  static QString change(Chance& chance, NodeOf<ui::PageLayout>& page) {
    if (page.actionButton) {
      page.actionButton.reset();
      return QStringLiteral("no action button");
    }
    page.actionButton = chance.make<ui::ActionButton>(2);
    return QStringLiteral("an action button");
  }

  static void survey(Surveyor& surveyor, const ui::PageLayout& page,
                     const ui::BuildContext& context, const At& at, Place& place) {
    auto* layout = surveyor.expect<ui::PageLayout>(at, "a page's layout");
    if (layout == nullptr) {
      return;
    }
    surveyor.record(place, layout, at);
    // The bar, the body and the button, in the order a person reads them.
    const std::vector<QObject*> placed = placedIn(layout);
    const std::size_t parts = page.actionButton ? 3 : 2;
    if (placed.size() != parts) {
      surveyor.fail(
          at.path,
          QStringLiteral("the page places %1 things for %2 parts").arg(placed.size()).arg(parts));
      return;
    }
    surveyor.visit(page.topBar, context, placed.at(0), false, at.below(0), at.kept);
    surveyor.visit(page.body, context, placed.at(1), false, at.below(1), at.kept);
    if (page.actionButton) {
      surveyor.visit(*page.actionButton, context, placed.at(2), false, at.below(2), at.kept);
    }
  }
};

template <>
struct Row<ui::TopBar> {
  static constexpr const char* name = "top bar";
  static constexpr std::size_t odds = 1;
  static constexpr std::size_t leafOdds = 0;
  using Realised = QWidget;

  static Description describe(Scene& scene, const NodeOf<ui::TopBar>& bar) {
    return ui::TopBar{.title = scene.describe(*bar.title)};
  }

  static std::vector<Node*> children(NodeOf<ui::TopBar>& bar) { return {bar.title.get()}; }

  static NodeOf<ui::TopBar> make(Chance& chance, int depth) {
    return {.title = chance.percent(70) ? Child(chance.make<ui::TextLabel>(depth + 1))
                                        : Child(chance.node(depth + 1))};
  }

  static NodeOf<ui::TopBar> wrap(Chance& /*chance*/, Node inner) {
    return {.title = std::move(inner)};
  }

  static void survey(Surveyor& surveyor, const ui::TopBar& bar, const ui::BuildContext& context,
                     const At& at, Place& place) {
    auto* widget = surveyor.expect<ui::TopBar>(at, "a top bar");
    if (widget == nullptr) {
      return;
    }
    surveyor.expectOwnColour(at, "the bar", *widget, QPoint(2, 2),
                             themeRowOf(context.theme()).primary);
    surveyor.record(place, widget, at);
    surveyor.visit(bar.title, context, placedAt(widget->layout(), 0), false, at.below(0), at.kept);
  }
};

template <>
struct Row<ui::TextLabel> {
  static constexpr const char* name = "label";
  static constexpr std::size_t odds = 2;
  static constexpr std::size_t leafOdds = 2;
  using Realised = QLabel;

  static Description describe(Scene& /*scene*/, const NodeOf<ui::TextLabel>& label) {
    return ui::TextLabel{.text = label.text, .style = labelStyles().at(label.style)};
  }

  static std::vector<Node*> children(NodeOf<ui::TextLabel>& /*label*/) { return {}; }

  static NodeOf<ui::TextLabel> make(Chance& chance, int /*depth*/) {
    return {.text = chance.text(), .style = chance.below(labelStyles().size())};
  }

  static QString change(Chance& chance, NodeOf<ui::TextLabel>& label) {
    return chance.percent(50) ? chance.newText(label.text, "text")
                              : chance.newRow(label.style, labelStyles().size(), "style");
  }

  static void survey(Surveyor& surveyor, const ui::TextLabel& label,
                     const ui::BuildContext& /*context*/, const At& at, Place& place) {
    auto* widget = surveyor.expect<ui::TextLabel>(at, "a label");
    if (widget == nullptr) {
      return;
    }
    if (widget->text() != QString::fromStdString(label.text)) {
      surveyor.fail(at.path, QStringLiteral("the label reads '%1'").arg(widget->text()));
    }
    if (label.style) {
      surveyor.expectStyle(at, *widget, *label.style);
    }
    surveyor.record(place, widget, at);
  }

  static QString dump(QLabel& label) {
    return QStringLiteral(" text:'%1' format:%2 align:%3")
        .arg(label.text())
        .arg(label.textFormat())
        .arg(label.alignment().toInt());
  }

  static QString shows(const QLabel& label) { return QStringLiteral(" '%1'").arg(label.text()); }
};

template <>
struct Row<ui::Centre> {
  static constexpr const char* name = "centre";
  static constexpr std::size_t odds = 1;
  static constexpr std::size_t leafOdds = 0;
  using Realised = QLayout;

  static Description describe(Scene& scene, const NodeOf<ui::Centre>& centre) {
    return ui::Centre{.child = scene.describe(*centre.child)};
  }

  static std::vector<Node*> children(NodeOf<ui::Centre>& centre) { return {centre.child.get()}; }

  static NodeOf<ui::Centre> make(Chance& chance, int depth) {
    return {.child = chance.node(depth + 1)};
  }

  static NodeOf<ui::Centre> wrap(Chance& /*chance*/, Node inner) {
    return {.child = std::move(inner)};
  }

  static void survey(Surveyor& surveyor, const ui::Centre& centre, const ui::BuildContext& context,
                     const At& at, Place& place) {
    auto* layout = surveyor.expect<ui::Centre>(at, "a centre's layout");
    if (layout == nullptr) {
      return;
    }
    surveyor.record(place, layout, at);
    surveyor.visit(centre.child, context, placedAt(layout, 0), false, at.below(0), at.kept);
  }
};

template <>
struct Row<ui::Column> {
  static constexpr const char* name = "column";
  static constexpr std::size_t odds = 2;
  static constexpr std::size_t leafOdds = 0;
  using Realised = QLayout;

  static Description describe(Scene& scene, const NodeOf<ui::Column>& node) {
    ui::Column column;
    for (const Node& child : node.children) {
      column.children.push_back(scene.describe(child));
    }
    return column;
  }

  static std::vector<Node*> children(NodeOf<ui::Column>& column) {
    std::vector<Node*> children;
    children.reserve(column.children.size());
    for (Node& child : column.children) {
      children.push_back(&child);
    }
    return children;
  }

  static NodeOf<ui::Column> make(Chance& chance, int depth) {
    NodeOf<ui::Column> column;
    for (std::size_t i = chance.below(4); i > 0; --i) {
      column.children.push_back(chance.node(depth + 1));
    }
    return column;
  }

  static NodeOf<ui::Column> wrap(Chance& chance, Node inner) {
    NodeOf<ui::Column> column;
    for (std::size_t i = chance.below(3); i > 0; --i) {
      column.children.push_back(chance.node(4));
    }
    const auto at = static_cast<std::ptrdiff_t>(chance.below(column.children.size() + 1));
    column.children.insert(column.children.begin() + at, std::move(inner));
    return column;
  }

  // Children come, go, trade places and change kind.
  static QString change(Chance& chance, NodeOf<ui::Column>& column) {
    auto& children = column.children;
    const std::size_t count = children.size();
    const auto at = [&](std::size_t index) {
      return children.begin() + static_cast<std::ptrdiff_t>(index);
    };
    const auto roll = chance.below(4);
    if (roll == 0 || count == 0) {
      const std::size_t index = chance.below(count + 1);
      children.insert(at(index), chance.node(2));
      return QStringLiteral("%1 inserted at %2").arg(aKind(nameOf(children[index]))).arg(index);
    }
    const std::size_t index = chance.below(count);
    if (roll == 1) {
      children.erase(at(index));
      return QStringLiteral("child %1 removed").arg(index);
    }
    if (roll == 2) {
      const std::size_t other = chance.below(count);
      std::swap(children[index], children[other]);
      return QStringLiteral("children %1 and %2 swapped").arg(index).arg(other);
    }
    children[index] = chance.node(3);
    return QStringLiteral("child %1 now %2").arg(index).arg(aKind(nameOf(children[index])));
  }

  static void survey(Surveyor& surveyor, const ui::Column& column, const ui::BuildContext& context,
                     const At& at, Place& place) {
    auto* layout = surveyor.expect<ui::Column>(at, "a column's layout");
    if (layout == nullptr) {
      return;
    }
    const std::vector<QObject*> placed = placedIn(layout);
    if (placed.size() != column.children.size()) {
      surveyor.fail(at.path, QStringLiteral("the column places %1 things for %2 children")
                                 .arg(placed.size())
                                 .arg(column.children.size()));
      return;
    }
    surveyor.record(place, layout, at);
    for (std::size_t i = 0; i < placed.size(); ++i) {
      surveyor.visit(column.children.at(i), context, placed.at(i), false,
                     at.below(static_cast<int>(i)), at.kept);
    }
  }
};

template <>
struct Row<ui::EntryField> {
  static constexpr const char* name = "entry field";
  static constexpr std::size_t odds = 1;
  static constexpr std::size_t leafOdds = 1;
  using Realised = QLineEdit;
  static constexpr std::size_t actOdds = 60;

  static Description describe(Scene& /*scene*/, const NodeOf<ui::EntryField>& field) {
    return ui::EntryField{.decoration = {.hint = field.hint,
                                         .border = field.outlined ? ui::FieldBorder::outlined
                                                                  : ui::FieldBorder::none}};
  }

  static std::vector<Node*> children(NodeOf<ui::EntryField>& /*field*/) { return {}; }

  static NodeOf<ui::EntryField> make(Chance& chance, int /*depth*/) {
    return {.hint = chance.text(), .outlined = chance.percent(50)};
  }

  static QString change(Chance& chance, NodeOf<ui::EntryField>& field) {
    if (chance.percent(50)) {
      return chance.newText(field.hint, "hint");
    }
    field.outlined = !field.outlined;
    return field.outlined ? QStringLiteral("outlined") : QStringLiteral("no border");
  }

  static void survey(Surveyor& surveyor, const ui::EntryField& field,
                     const ui::BuildContext& /*context*/, const At& at, Place& place) {
    auto* widget = surveyor.expect<ui::EntryField>(at, "an entry field");
    if (widget == nullptr) {
      return;
    }
    if (widget->placeholderText() != QString::fromStdString(field.decoration.hint)) {
      surveyor.fail(at.path,
                    QStringLiteral("the field's hint is '%1'").arg(widget->placeholderText()));
    }
    surveyor.record(place, widget, at);
  }

  static QString dump(QLineEdit& field) {
    const QMargins margins = field.textMargins();
    return QStringLiteral(" hint:'%1' frame:%2 margins:%3,%4,%5,%6 max:%7")
               .arg(field.placeholderText())
               .arg(field.hasFrame())
               .arg(margins.left())
               .arg(margins.top())
               .arg(margins.right())
               .arg(margins.bottom())
               .arg(field.maxLength()) +
           QStringLiteral(" edges:") + edges(&field);
  }

  static QString shows(const QLineEdit& field) {
    return QStringLiteral(" hint '%1'").arg(field.placeholderText());
  }

  // Typing, deleting, moving the caret and selecting, undo and redo, into one
  // field after another.
  static QString act(Chance& chance, Scene& /*scene*/, const Found& found, QString& /*error*/) {
    if (found.empty()) {
      return QStringLiteral("no field to type into");
    }
    static const std::array<QString, 5> words = {QStringLiteral("kept"), QStringLiteral("a"),
                                                 QStringLiteral("typed text"), QStringLiteral("42"),
                                                 QStringLiteral("x y")};
    for (std::size_t n = 1 + chance.below(3); n > 0; --n) {
      auto* field =
          qobject_cast<QLineEdit*>(found.at(chance.below(found.size())).second->object.data());
      for (std::size_t keys = 1 + chance.below(4); keys > 0; --keys) {
        switch (chance.below(8)) {
          case 0:
          case 1:
          case 2:
            QTest::keyClicks(field, words.at(chance.below(words.size())));
            break;
          case 3:
            QTest::keyClick(field, Qt::Key_Backspace);
            break;
          case 4:
            QTest::keyClick(field, chance.percent(50) ? Qt::Key_Left : Qt::Key_Home,
                            chance.percent(70) ? Qt::ShiftModifier : Qt::NoModifier);
            break;
          case 5:
            QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);  // undo
            break;
          case 6:
            QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);  // redo
            break;
          default:
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            break;
        }
      }
    }
    return QStringLiteral("typed");
  }

  static QString held(const QLineEdit& field) { return FieldState::of(field).toString(); }
  static QString heldByANewOne() { return FieldState{}.toString(); }
};

template <>
struct Row<ui::Icon> {
  static constexpr const char* name = "icon";
  static constexpr std::size_t odds = 1;
  static constexpr std::size_t leafOdds = 1;
  using Realised = QWidget;  // where only widgets go

  static Description describe(Scene& /*scene*/, const NodeOf<ui::Icon>& /*icon*/) {
    return ui::Icon{};
  }

  static std::vector<Node*> children(NodeOf<ui::Icon>& /*icon*/) { return {}; }

  static NodeOf<ui::Icon> make(Chance& /*chance*/, int /*depth*/) { return {}; }

  static void survey(Surveyor& surveyor, const ui::Icon& /*icon*/,
                     const ui::BuildContext& /*context*/, const At& at, Place& place) {
    if (at.inButton) {
      if (at.realised != nullptr) {
        surveyor.fail(at.path,
                      QStringLiteral("an icon that its button draws has a widget of its own"));
      }
      return;
    }
    auto* widget = surveyor.expect<ui::Icon>(at, "an icon's own widget");
    if (widget == nullptr) {
      return;
    }
    if (!drawsItself(widget)) {
      surveyor.fail(at.path, QStringLiteral("an icon is shown as a %1").arg(kindOf(widget)));
    }
    surveyor.record(place, widget, at);
  }
};

template <>
struct Row<ui::ActionButton> {
  static constexpr const char* name = "action button";
  static constexpr std::size_t odds = 1;
  static constexpr std::size_t leafOdds = 0;
  using Realised = QAbstractButton;
  static constexpr std::size_t actOdds = 30;

  static Description describe(Scene& scene, const NodeOf<ui::ActionButton>& node) {
    ui::ActionButton button{.icon = scene.describe(*node.icon), .tooltip = node.tooltip};
    if (node.handler != 0) {
      button.onPress = PressRecorder{&scene, node.handler};
    }
    return button;
  }

  static std::vector<Node*> children(NodeOf<ui::ActionButton>& button) {
    return {button.icon.get()};
  }

  static NodeOf<ui::ActionButton> make(Chance& chance, int depth) {
    return {.tooltip = chance.text(),
            .handler = chance.percent(80) ? chance.tag() : 0,
            .icon = chance.percent(75) ? Child(NodeOf<ui::Icon>{}) : Child(chance.node(depth + 1))};
  }

  static NodeOf<ui::ActionButton> wrap(Chance& chance, Node inner) {
    return {.tooltip = chance.text(), .handler = chance.tag(), .icon = std::move(inner)};
  }

  static QString change(Chance& chance, NodeOf<ui::ActionButton>& button) {
    switch (chance.below(3)) {
      case 0:
        return chance.newText(button.tooltip, "tooltip");
      case 1:
        // A new handler with the settings otherwise equal; or none; or one again.
        button.handler = button.handler != 0 && chance.percent(25) ? 0 : chance.tag();
        return QStringLiteral("handler %1").arg(button.handler);
      default:
        button.icon = chance.percent(60) ? Child(NodeOf<ui::Icon>{}) : Child(chance.node(3));
        return QStringLiteral("icon");
    }
  }

  static void survey(Surveyor& surveyor, const ui::ActionButton& button,
                     const ui::BuildContext& context, const At& at, Place& place) {
    auto* widget = surveyor.expect<ui::ActionButton>(at, "an action button");
    if (widget == nullptr) {
      return;
    }
    // Its own setting: a button inside a disabled one is disabled with it.
    const bool enabled = widget->isEnabledTo(widget->parentWidget());
    if (widget->toolTip() != QString::fromStdString(button.tooltip) ||
        enabled != static_cast<bool>(button.onPress)) {
      surveyor.fail(at.path, QStringLiteral("the button's tooltip is '%1', enabled %2")
                                 .arg(widget->toolTip())
                                 .arg(enabled));
    }
    surveyor.expectOwnColour(at, "the disc", *widget, QPoint(widget->width() / 2, 12),
                             themeRowOf(context.theme()).primary);
    if (const auto* recorder = button.onPress.target<PressRecorder>()) {
      place.handlerTag = recorder->tag;
    }
    surveyor.record(place, widget, at);
    surveyor.visit(button.icon, context, placedAt(widget->layout(), 0), true, at.below(0), at.kept);
  }

  static QString dump(QAbstractButton& button) { return buttonSettings(button); }

  // A person reads a button by its tooltip.
  static QString shows(const QAbstractButton& button) {
    return button.toolTip().isEmpty() ? QString() : QStringLiteral(" '%1'").arg(button.toolTip());
  }

  // Return on one of them: its handler of the latest rebuild runs once, and a
  // button without one does nothing.
  static QString act(Chance& chance, Scene& scene, const Found& found, QString& error) {
    const Found buttons = keyReachable(found);
    if (buttons.empty()) {
      return QStringLiteral("no button to press");
    }
    const auto& [path, place] = buttons.at(chance.below(buttons.size()));
    scene.presses.clear();
    QTest::keyClick(qobject_cast<QWidget*>(place->object.data()), Qt::Key_Return);
    const bool enabled = qobject_cast<QWidget*>(place->object.data())->isEnabled();
    const std::vector<int> expected = enabled && place->handlerTag != 0
                                          ? std::vector<int>{place->handlerTag}
                                          : std::vector<int>{};
    if (scene.presses != expected) {
      QStringList ran;
      for (const int tag : scene.presses) {
        ran += QString::number(tag);
      }
      error = QStringLiteral("a press on the button at %1 ran handlers [%2], expected [%3]")
                  .arg(path, ran.join(u','),
                       expected.empty() ? QString() : QString::number(place->handlerTag));
    }
    return QStringLiteral("pressed the button at %1").arg(path);
  }
};

template <>
struct Row<CheckBox> {
  static constexpr const char* name = "check box";
  static constexpr std::size_t odds = 1;
  static constexpr std::size_t leafOdds = 1;
  using Realised = QCheckBox;
  static constexpr std::size_t actOdds = 30;

  static Description describe(Scene& scene, const NodeOf<CheckBox>& node) {
    CheckBox box{.label = node.label, .checked = node.checked};
    if (node.handler != 0) {
      box.onToggle = ToggleRecorder{&scene, node.handler, name};
    }
    return box;
  }

  static std::vector<Node*> children(NodeOf<CheckBox>& /*box*/) { return {}; }

  static bool* stateToggledBy(NodeOf<CheckBox>& box, int tag) {
    return box.handler == tag ? &box.checked : nullptr;
  }

  static NodeOf<CheckBox> make(Chance& chance, int /*depth*/) {
    return {.label = chance.text(),
            .checked = chance.percent(50),
            .handler = chance.percent(80) ? chance.tag() : 0};
  }

  static QString change(Chance& chance, NodeOf<CheckBox>& box) {
    switch (chance.below(3)) {
      case 0:
        return chance.newText(box.label, "label");
      case 1:
        box.checked = !box.checked;
        return box.checked ? QStringLiteral("checked") : QStringLiteral("unchecked");
      default:
        // A new handler, which may refuse; or none; or one again.
        box.handler = box.handler != 0 && chance.percent(25) ? 0 : chance.tag();
        return QStringLiteral("handler %1").arg(box.handler);
    }
  }

  static void survey(Surveyor& surveyor, const CheckBox& box, const ui::BuildContext& /*context*/,
                     const At& at, Place& place) {
    auto* widget = surveyor.expect<CheckBox>(at, "a check box");
    if (widget == nullptr) {
      return;
    }
    const bool enabled = widget->isEnabledTo(widget->parentWidget());
    if (widget->text() != QString::fromStdString(box.label) || widget->isChecked() != box.checked ||
        enabled != static_cast<bool>(box.onToggle)) {
      surveyor.fail(at.path, QStringLiteral("the check box reads '%1', checked %2, enabled %3")
                                 .arg(widget->text())
                                 .arg(widget->isChecked())
                                 .arg(enabled));
    }
    if (const auto* recorder = box.onToggle.target<ToggleRecorder>()) {
      place.handlerTag = recorder->tag;
    }
    surveyor.record(place, widget, at);
  }

  static QString dump(QCheckBox& box) { return buttonSettings(box); }
  static QString shows(const QCheckBox& box) { return QStringLiteral(" '%1'").arg(box.text()); }

  // Space on one of them, as its user toggles it: the handler of the latest
  // rebuild runs once, with the state that the box did not show, and a box
  // without one does nothing. What the box shows after the frame is the
  // survey's to check.
  static QString act(Chance& chance, Scene& scene, const Found& found, QString& error) {
    const Found boxes = keyReachable(found);
    if (boxes.empty()) {
      return QStringLiteral("no check box to toggle");
    }
    const auto& [path, place] = boxes.at(chance.below(boxes.size()));
    auto* box = qobject_cast<QCheckBox*>(place->object.data());
    const bool was = box->isChecked();
    scene.toggles.clear();
    QTest::keyClick(box, Qt::Key_Space);
    using Toggles = std::vector<std::pair<int, bool>>;
    const Toggles expected =
        box->isEnabled() && place->handlerTag != 0 ? Toggles{{place->handlerTag, !was}} : Toggles{};
    if (scene.toggles != expected) {
      QStringList ran;
      for (const auto& [tag, checked] : scene.toggles) {
        ran += QStringLiteral("%1 with %2").arg(tag).arg(checked);
      }
      error = QStringLiteral("toggling the check box at %1 ran handlers [%2], expected %3")
                  .arg(path, ran.join(u','))
                  .arg(expected.empty() ? QStringLiteral("none")
                                        : QStringLiteral("%1 with %2")
                                              .arg(expected[0].first)
                                              .arg(expected[0].second));
    }
    return QStringLiteral("toggled the check box at %1").arg(path);
  }
};

template <>
struct Row<Captioned> {
  static constexpr const char* name = "captioned";
  static constexpr std::size_t odds = 2;
  static constexpr std::size_t leafOdds = 0;

  static Description describe(Scene& scene, const NodeOf<Captioned>& node) {
    return Captioned{
        .caption = node.caption, .shape = node.shape, .inner = scene.describe(*node.inner)};
  }

  static std::vector<Node*> children(NodeOf<Captioned>& captioned) {
    return {captioned.inner.get()};
  }

  static NodeOf<Captioned> make(Chance& chance, int depth) {
    return {.caption = chance.text(), .shape = chance.shape(), .inner = chance.node(depth + 1)};
  }

  static NodeOf<Captioned> wrap(Chance& chance, Node inner) {
    return {.caption = chance.text(), .shape = chance.shape(), .inner = std::move(inner)};
  }

  static QString change(Chance& chance, NodeOf<Captioned>& captioned) {
    if (chance.percent(50)) {
      return chance.newText(captioned.caption, "caption");
    }
    captioned.shape = chance.shape();
    return QStringLiteral("shape %1").arg(static_cast<int>(captioned.shape));
  }

  // A composed kind has nothing of its own on screen: what it builds stands in
  // its place.
  static void survey(Surveyor& surveyor, const Captioned& captioned,
                     const ui::BuildContext& context, const At& at, Place& place) {
    surveyor.note(place, at);
    surveyor.visit(captioned.build(context), context, at.realised, at.inButton, at.below(0),
                   at.kept);
  }
};

// The test's two stateful kinds, alike but for their type.
template <int Variant>
struct Row<Region<Variant>> {
  static constexpr const char* name = Variant == 0 ? "region" : "other region";
  static constexpr std::size_t odds = 1;
  static constexpr std::size_t leafOdds = 0;

  static Description describe(Scene& scene, const NodeOf<Region<Variant>>& node) {
    return Region<Variant>{.scene = &scene, .id = node.region};
  }

  // Its content is the region's, in the scene.
  static std::vector<Node*> children(NodeOf<Region<Variant>>& /*node*/) { return {}; }

  static NodeOf<Region<Variant>> make(Chance& chance, int depth) {
    return {.region = chance.region(chance.node(depth + 1))};
  }

  static NodeOf<Region<Variant>> wrap(Chance& chance, Node inner) {
    return {.region = chance.region(std::move(inner))};
  }

  // The kind itself may change, or the node give its place to its content:
  // either puts another node in place of `node`, whose settings `own` are, so
  // that is the last thing done.
  static QString change(Chance& chance, NodeOf<Region<Variant>>& own, Node& node) {
    switch (chance.below(4)) {
      case 0:
        node = NodeOf<Region<1 - Variant>>{.region = own.region};
        return QStringLiteral("the other stateful kind");
      case 1:
        own.region = chance.region(chance.node(2));
        return QStringLiteral("shows new region %1").arg(own.region);
      case 2:
        node = Node(chance.scene().regions.at(own.region));
        return QStringLiteral("its content in its place");
      default:
        return QStringLiteral("nothing");
    }
  }

  static void survey(Surveyor& surveyor, const Region<Variant>& region,
                     const ui::BuildContext& context, const At& at, Place& place) {
    surveyor.showsRegion(region.id, context, at, place);
  }
};

// ------------------------------------------------ over the whole table ----

template <class... Kind>
constexpr bool everyRowWhole(KindList<Kind...> /*kinds*/) {
  return (KindRow<Kind> && ...);
}
static_assert(everyRowWhole(Kinds{}), "every row of the table of kinds has every part of a row");

template <class... Kind>
constexpr bool namesOfTheirOwn(KindList<Kind...> /*kinds*/) {
  const std::array<std::string_view, sizeof...(Kind)> names{Row<Kind>::name...};
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (names.at(i) == names.at(j)) {
        return false;
      }
    }
  }
  return true;
}
static_assert(namesOfTheirOwn(Kinds{}), "every row of the table of kinds has a name of its own");

// A part of a row that goes with others is there with all of them or not at
// all, so that a misspelt one is not left out without a word. Each check is
// made for one row at a time, so that the compiler's note names the row.
template <class Kind>
constexpr bool partsTogether() {
  static_assert(ActedOn<Kind> || !(NamesAct<Kind> || NamesActOdds<Kind>),
                "a row that a person works has both `actOdds` and `act`");
  static_assert(HoldsInput<Kind> || !(NamesHeld<Kind> || NamesHeldByANewOne<Kind>),
                "a row that holds a person's input has `Realised`, `held` and `heldByANewOne`");
  return true;
}

// A kind realised as a Qt class of its own, which no other row is realised as,
// says what the dump takes of its widget; a kind realised as a class that
// others share does not, since nothing tells its widget from theirs.
template <class Own, class Kind>
constexpr bool sameClass() {
  if constexpr (std::same_as<Own, Kind> || !Realises<Own>) {
    return false;
  } else {
    return RealisedAs<Kind, typename Row<Own>::Realised>;
  }
}
template <class Own, class... Kind>
constexpr bool showsWhereItsClassIsItsOwn(KindList<Kind...> /*kinds*/) {
  constexpr bool own = Realises<Own> && !(sameClass<Own, Kind>() || ...);
  static_assert(own == ShowsAWidget<Own>,
                "a row has `dump` and `shows` exactly when it is realised as a Qt class that no "
                "other row is realised as");
  return true;
}

template <class... Kind>
constexpr bool partsAndClassesSound(KindList<Kind...> kinds) {
  return (partsTogether<Kind>() && ...) && (showsWhereItsClassIsItsOwn<Kind>(kinds) && ...);
}
static_assert(partsAndClassesSound(Kinds{}));

// The nodes inside a node, as its kind's row gives them.
inline std::vector<Node*> childrenOf(Node& node) {
  return std::visit([]<class Kind>(NodeOf<Kind>& own) { return Row<Kind>::children(own); },
                    static_cast<Node::Base&>(node));
}

inline QString nameOf(const Node& node) {
  return std::visit(
      []<class Kind>(const NodeOf<Kind>& /*own*/) { return QLatin1String(Row<Kind>::name); },
      static_cast<const Node::Base&>(node));
}

// Changes a node at random, as its kind's row does; says what, or nothing if
// its kind has no settings of its own.
inline QString changeAtRandom(Chance& chance, Node& node) {
  return std::visit(
      [&]<class Kind>(NodeOf<Kind>& own) -> QString {
        if constexpr (requires { Row<Kind>::change(chance, own, node); }) {
          return Row<Kind>::change(chance, own, node);
        } else if constexpr (requires { Row<Kind>::change(chance, own); }) {
          return Row<Kind>::change(chance, own);
        } else {
          return {};
        }
      },
      static_cast<Node::Base&>(node));
}

inline Description Scene::describe(const Node& node) {
  return std::visit(
      [this]<class Kind>(const NodeOf<Kind>& own) { return Row<Kind>::describe(*this, own); },
      static_cast<const Node::Base&>(node));
}

// Calls `survey` with `d` as the kind in the table that it is; says whether it
// is one.
template <class Survey, class... Kind>
bool asItsKind(const Description& d, Survey&& survey, KindList<Kind...> /*kinds*/) {
  return ((d.is<Kind>() && (survey(*d.as<Kind>()), true)) || ...);
}

inline void Surveyor::visit(const Description& d, const ui::BuildContext& context,
                            QObject* realised, bool inButton, const QString& path,
                            bool parentKept) {
  if (!_error.isEmpty()) {
    return;
  }
  const Place* old = nullptr;
  if (_before != nullptr) {
    if (const auto found = _before->find(path); found != _before->end()) {
      old = &found->second;
    }
  }
  const At at{path, realised, inButton, old, parentKept && old != nullptr && old->kind == d.kind()};
  const bool found = asItsKind(
      d,
      [&]<class Kind>(const Kind& kind) {
        Place place;
        place.kind = d.kind();
        place.kindName = QLatin1String(Row<Kind>::name);
        Row<Kind>::survey(*this, kind, context, at, place);
      },
      Kinds{});
  if (!found) {
    fail(at.path, QStringLiteral("no row of the table of kinds is for this description"));
  }
}

template <class Kind>
QString dumpOf(QWidget& widget) {
  return Row<Kind>::dump(static_cast<typename Row<Kind>::Realised&>(widget));
}

template <class Kind>
QString showsOf(const QWidget& widget) {
  return Row<Kind>::shows(static_cast<const typename Row<Kind>::Realised&>(widget));
}

template <class... Kind>
std::vector<ShownKind> shownKinds(KindList<Kind...> /*kinds*/) {
  std::vector<ShownKind> shown;
  (
      [&] {
        if constexpr (ShowsAWidget<Kind>) {
          shown.push_back({.kind = typeid(Kind),
                           .name = Row<Kind>::name,
                           .qtClass = &Row<Kind>::Realised::staticMetaObject,
                           .dump = &dumpOf<Kind>,
                           .shows = &showsOf<Kind>});
        }
      }(),
      ...);
  return shown;
}

inline const ShownKind* shownKindOf(const QWidget* widget) {
  static const std::vector<ShownKind> all = shownKinds(Kinds{});
  const ShownKind* found = nullptr;
  for (const ShownKind& shown : all) {
    if (widget->metaObject()->inherits(shown.qtClass) &&
        (found == nullptr || shown.qtClass->inherits(found->qtClass))) {
      found = &shown;
    }
  }
  return found;
}

// The states in a region's content that the toggle handler with `tag` sets, as
// the rows of their nodes find them; not in the regions that it shows.
inline void toggledBy(Node& node, int tag, std::vector<bool*>& out) {
  std::visit(
      [&]<class Kind>(NodeOf<Kind>& own) {
        if constexpr (Toggled<Kind>) {
          if (bool* state = Row<Kind>::stateToggledBy(own, tag)) {
            out.push_back(state);
          }
        }
      },
      static_cast<Node::Base&>(node));
  for (Node* child : childrenOf(node)) {
    toggledBy(*child, tag, out);
  }
}

inline void ToggleRecorder::operator()(bool checked) const {
  if (scene->rebuilding) {
    scene->handlerInRebuild = QStringLiteral("the %1 handler %2").arg(QLatin1String(kind)).arg(tag);
  }
  scene->toggles.emplace_back(tag, checked);
  if (refuses()) {
    return;
  }
  for (RegionState* state : std::vector<RegionState*>(scene->states)) {
    std::vector<bool*> states;
    toggledBy(scene->regions.at(state->region()), tag, states);
    if (!states.empty()) {
      state->change([&] {
        for (bool* each : states) {
          *each = checked;
        }
      });
    }
  }
}

// The places of `Kind` in a survey that have a widget on screen, by path.
template <class Kind>
Found placesOf(const Survey& survey) {
  Found found;
  for (const auto& [path, place] : survey) {
    if (place.kind == typeid(Kind) &&
        qobject_cast<const QWidget*>(place.object.data()) != nullptr) {
      found.emplace_back(path, &place);
    }
  }
  return found;
}

// What a person does between two frames: for each kind that a person works, in
// the table's order, in as many steps as its row's odds say; what they did,
// and in `error` what went wrong.
template <class... Kind>
QStringList actByTheOdds(Chance& chance, Scene& scene, const Survey& survey, QString& error,
                         KindList<Kind...> /*kinds*/) {
  QStringList what;
  (
      [&] {
        if constexpr (ActedOn<Kind>) {
          if (chance.percent(Row<Kind>::actOdds)) {
            what += Row<Kind>::act(chance, scene, placesOf<Kind>(survey), error);
          }
        }
      }(),
      ...);
  return what;
}

// What a person put into the control at a place that no description holds, and
// what a new one holds, as its kind's row says; nothing for a kind that holds
// none, or a place whose control is gone.
struct Held {
  QString now;
  QString byANewOne;
};

template <class... Kind>
std::optional<Held> heldAt(const Place& place, KindList<Kind...> /*kinds*/) {
  std::optional<Held> held;
  (
      [&] {
        if constexpr (HoldsInput<Kind>) {
          using Widget = typename Row<Kind>::Realised;
          if (const auto* widget = qobject_cast<const Widget*>(place.object.data());
              widget != nullptr && place.kind == typeid(Kind)) {
            held = Held{Row<Kind>::held(*widget), Row<Kind>::heldByANewOne()};
          }
        }
      }(),
      ...);
  return held;
}

template <class Kind>
NodeOf<Kind> Chance::make(int depth) {
  return Row<Kind>::make(*this, depth);
}

template <class Kind>
Node makeNode(Chance& chance, int depth) {
  return chance.make<Kind>(depth);
}

// A node of a random kind, each kind as likely as its row's odds say.
template <class... Kind>
Node byTheOdds(Chance& chance, bool leaf, int depth, KindList<Kind...> /*kinds*/) {
  const std::array<std::size_t, sizeof...(Kind)> odds{
      (leaf ? Row<Kind>::leafOdds : Row<Kind>::odds)...};
  const std::array<Node (*)(Chance&, int), sizeof...(Kind)> makers{&makeNode<Kind>...};
  std::size_t total = 0;
  for (const std::size_t each : odds) {
    total += each;
  }
  std::size_t roll = chance.below(total);
  for (std::size_t row = 0; row < odds.size(); ++row) {
    if (roll < odds.at(row)) {
      return makers.at(row)(chance, depth);
    }
    roll -= odds.at(row);
  }
  return chance.make<ui::TextLabel>(depth);
}

inline Node Chance::node(int depth) {
  const bool leaf = depth >= 5 || (depth >= 2 && percent(static_cast<std::size_t>(depth) * 15));
  return byTheOdds(*this, leaf, depth, Kinds{});
}

template <class Kind>
Node wrapNode(Chance& chance, Node inner) {
  return Row<Kind>::wrap(chance, std::move(inner));
}

// The kinds that hold another, in the table's order: what a node may be wrapped in.
template <class... Kind>
std::vector<Node (*)(Chance&, Node)> holders(KindList<Kind...> /*kinds*/) {
  std::vector<Node (*)(Chance&, Node)> wraps;
  (
      [&] {
        if constexpr (Holder<Kind>) {
          wraps.push_back(&wrapNode<Kind>);
        }
      }(),
      ...);
  return wraps;
}

inline void Chance::wrap(Node& node) {
  static const std::vector<Node (*)(Chance&, Node)> wraps = holders(Kinds{});
  node = wraps.at(below(wraps.size()))(*this, std::move(node));
}

}  // namespace tree_test
