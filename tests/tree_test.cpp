// The element tree against a fresh mount of itself. Random screen descriptions
// over every kind (composed, stateful and nested, and every control) are edited
// at random through update requests and rebuilt a frame at a time; between
// frames a person types into the entry fields and presses the action buttons.
// After every frame:
// - the window holds exactly what a new element tree mounted from the same
//   description makes of it: the same widgets and layouts in the same order,
//   with every property that a realiser sets, the same geometry, and the action
//   buttons and icons drawn alike;
// - every widget, layout and state object whose place kept its kind is the one
//   that was there, and an entry field there keeps what was typed into it, its
//   caret, selection and undo history; every other place has a new one, shown
//   in the same frame; what a control takes from the theme in force is there;
// - a press calls the handler of the latest rebuild;
// - whatever left the screen is out of the window at once and deleted from the
//   event loop, and no widget is left over.
// Beside the random sessions: fixed sequences of screens that once went wrong,
// and a press after a rebuild that only swapped the handler.
//
// Every random session is reproducible from its seed, which the log and every
// failure print: CORVALE_SEED=<seed> [CORVALE_STEPS=<n>] tree_test runs that one.
// Without CORVALE_SEED two fixed seeds run and one fresh one.

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "check_box.h"
#include "seeds.h"
#include "stage.h"
#include "ui/build_context.h"
#include "ui/controls.h"
#include "ui/probe.h"
#include "ui/qt/tree/element_tree.h"
#include "ui/qt/tree/registry.h"
#include "ui/qt/tree/to_qt.h"
#include "ui/state_object.h"
#include "warnings.h"

namespace {

using ui::Description;

// ------------------------------------------------------------ the scene ----
//
// What the screen should show, as plain data the test edits: a tree of nodes
// per region. Region 0 is the root, an application shell; every stateful place
// shows one region, whose content its state object owns, and changes it only
// inside its update request. Everything the test knows of a kind of node (the
// description it stands for, how one is made, wrapped around another and
// changed at random, and what the screen shows for it) is the kind's row in
// the table of kinds further down; a new kind is a new row there.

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

// A node's settings, each used by the kinds that have it.
struct Node {
  std::string_view kind = "label";  // the name of the kind's row
  std::string title{};              // shell
  std::string text{};               // label
  std::string hint{};               // entry field
  std::string tooltip{};            // action button
  std::string caption{};            // captioned
  std::string label{};              // check box
  std::size_t theme = 0;            // shell: a row of themes()
  std::size_t locales = 0;          // shell: a row of localeSets()
  std::size_t style = 0;            // label: a row of labelStyles()
  bool outlined = false;            // entry field
  Captioned::Shape shape = Captioned::Shape::bare;
  bool checked = false;  // check box
  int region = 0;        // region: the region that it shows
  int handler = 0;       // action button, check box: its handler's tag; 0 for none
  std::vector<Node> children{};
};

QString nameOf(std::string_view kind) {
  return QString::fromUtf8(kind.data(), static_cast<qsizetype>(kind.size()));
}

// "a label", "an icon".
QString aKind(const QString& kind) {
  const bool vowel = !kind.isEmpty() && QStringLiteral("aeiou").contains(kind.front());
  return (vowel ? QStringLiteral("an ") : QStringLiteral("a ")) + kind;
}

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

const std::vector<ThemeRow>& themes() {
  static const std::vector<ThemeRow> all = {
      {ui::Theme::fromPrimaryFamily(ui::ColourFamily::blue()), 0x1976d2},    // blue 700
      {ui::Theme::fromPrimaryFamily(ui::ColourFamily::yellow()), 0xffeb3b},  // yellow 500
      {ui::Theme::fromPrimaryFamily(ui::ColourFamily::teal()), 0x00796b},    // teal 700
  };
  return all;
}

// The row of the theme in force.
const ThemeRow& themeRowOf(const ui::Theme& theme) {
  const auto row =
      std::ranges::find_if(themes(), [&](const ThemeRow& r) { return r.theme == theme; });
  if (row == themes().end()) {
    qFatal("a theme that the table of themes does not have is in force");
  }
  return *row;
}

const std::vector<std::vector<ui::Locale>>& localeSets() {
  static const std::vector<std::vector<ui::Locale>> all = {
      {{.language = "en", .country = "US"}},
      {{.language = "de", .country = "DE"}, {.language = "en", .country = "US"}},
      {{.language = "ar", .country = "EG"}},  // right to left
      {},
  };
  return all;
}

const std::vector<std::optional<ui::TextStyle>>& labelStyles() {
  static const std::vector<std::optional<ui::TextStyle>> all = {
      std::nullopt,  // the style in force where the label stands
      ui::TextStyle{.pixelSize = 12, .weight = ui::FontWeight::regular, .colour = {0x333333}},
      ui::TextStyle{.pixelSize = 20, .weight = ui::FontWeight::medium, .colour = {0x1565c0}},
      ui::TextStyle{.pixelSize = 28, .weight = ui::FontWeight::bold, .colour = {0xb00020}},
  };
  return all;
}

const std::vector<std::string>& texts() {
  static const std::vector<std::string> all = {"",
                                               "0",
                                               "7",
                                               "Count",
                                               "Corvale Demo Home Page",
                                               "You have pushed the button this many times:",
                                               "Grüße, Ωμέγα",
                                               "שלום",
                                               "Enter text",
                                               "Increment"};
  return all;
}

// The press handler of an action button in the scene: records its tag, so that
// a press shows which rebuild's handler it reached.
struct Scene;
struct PressRecorder {
  Scene* scene;
  int tag;
  void operator()() const;
};

// The handler of a check box in the scene: records its tag and the state asked
// for, and makes that the state of every check box with its tag, in an update
// request of the region that holds it; unless it refuses, as a handler with an
// odd tag does: then the state stays as it was.
struct ToggleRecorder {
  Scene* scene;
  int tag;
  void operator()(bool checked) const;

  [[nodiscard]] bool refuses() const { return tag % 2 != 0; }
};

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
  std::vector<std::pair<int, bool>> toggles;  // the check box handlers that ran, and with what
  std::vector<RegionState*> states;           // every state object of a region now alive
  std::uint64_t statesMade = 0;
  // Set while the test steps a frame: a handler is the user's, never the rebuild's.
  bool rebuilding = false;
  QString handlerInRebuild;

  // The description that `node` stands for, as its kind's row says.
  [[nodiscard]] Description describe(const Node& node);
};

void PressRecorder::operator()() const {
  if (scene->rebuilding) {
    scene->handlerInRebuild = QStringLiteral("the press handler %1").arg(tag);
  }
  scene->presses.push_back(tag);
}

RegionState::RegionState(Scene& scene) : _scene(scene), _serial(++scene.statesMade) {
  _scene.states.push_back(this);
}

RegionState::~RegionState() {
  std::erase(_scene.states, this);
}

// The check boxes with `tag` in a region's content, not in the regions that it shows.
void withTag(Node& node, int tag, std::vector<Node*>& out) {
  if (node.kind == std::string_view("check box") && node.handler == tag) {
    out.push_back(&node);
  }
  for (Node& child : node.children) {
    withTag(child, tag, out);
  }
}

void ToggleRecorder::operator()(bool checked) const {
  if (scene->rebuilding) {
    scene->handlerInRebuild = QStringLiteral("the check box handler %1").arg(tag);
  }
  scene->toggles.emplace_back(tag, checked);
  if (refuses()) {
    return;
  }
  for (RegionState* state : std::vector<RegionState*>(scene->states)) {
    std::vector<Node*> boxes;
    withTag(scene->regions.at(state->region()), tag, boxes);
    if (!boxes.empty()) {
      state->change([&] {
        for (Node* box : boxes) {
          box->checked = checked;
        }
      });
    }
  }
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

// ------------------------------------------------- the canonical dump ----
//
// The widget tree under a window as text: every widget and layout in layout
// order, with what the realisers set and where it ended up. Two windows that
// show the same thing give the same text.

QString colour(const QColor& c) {
  return c.name(QColor::HexArgb);
}

// What a widget draws itself, without the widgets inside it (whose own state,
// such as typed text, a fresh mount does not have), as a hash of its pixels.
QString picture(QWidget* widget) {
  QImage image(widget->size(), QImage::Format_ARGB32);
  if (image.isNull()) {
    return QStringLiteral("none");  // no room to be drawn in
  }
  image.fill(Qt::transparent);
  widget->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  return QString::number(
      qHashBits(image.constBits(), static_cast<std::size_t>(image.sizeInBytes())), 16);
}

// The pixels down a field's left and right edges, where it draws its border and
// never its text (which keeps a margin from them), however little height it has.
QString edges(QWidget* widget) {
  const QImage image = widget->grab().toImage();
  if (image.isNull()) {
    return QStringLiteral(" none");  // no room to be drawn in
  }
  QString text;
  for (const int x : {0, 1, image.width() - 2, image.width() - 1}) {
    for (const int y : {0, image.height() / 2, image.height() - 1}) {
      text += u' ' + colour(image.pixelColor(x, y));
    }
  }
  return text;
}

// What a user sees a widget as: the Qt class it is, as its accessible role and
// its behaviour show it (a line edit, a button, a label), else its own class.
QString kindOf(const QWidget* widget) {
  if (widget->isWindow()) {
    return QStringLiteral("window");
  }
  if (qobject_cast<const QLineEdit*>(widget) != nullptr) {
    return QStringLiteral("QLineEdit");
  }
  if (qobject_cast<const QCheckBox*>(widget) != nullptr) {
    return QStringLiteral("QCheckBox");
  }
  if (qobject_cast<const QAbstractButton*>(widget) != nullptr) {
    return QStringLiteral("QAbstractButton");
  }
  if (qobject_cast<const QLabel*>(widget) != nullptr) {
    return QStringLiteral("QLabel");
  }
  return QString::fromLatin1(widget->metaObject()->className());
}

// A widget that draws what it shows itself, rather than through Qt's own
// controls or widgets inside it: a button, or a widget with no layout that is no
// label and no line edit (an icon where only widgets go).
bool drawsItself(const QWidget* widget) {
  if (qobject_cast<const QAbstractButton*>(widget) != nullptr) {
    return true;
  }
  return widget->layout() == nullptr && !widget->isWindow() &&
         qobject_cast<const QLabel*>(widget) == nullptr &&
         qobject_cast<const QLineEdit*>(widget) == nullptr;
}

// The things that a layout places, in its order: widgets and layouts, not the
// stretches between them.
std::vector<QObject*> placedIn(const QLayout* layout) {
  std::vector<QObject*> placed;
  for (int i = 0; layout != nullptr && i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item == nullptr || item->spacerItem() != nullptr) {
      continue;
    }
    if (QWidget* widget = item->widget()) {
      placed.push_back(widget);
    } else if (QLayout* inner = item->layout()) {
      placed.push_back(inner);
    }
  }
  return placed;
}

QObject* placedAt(const QLayout* layout, std::size_t index) {
  const std::vector<QObject*> placed = placedIn(layout);
  return index < placed.size() ? placed.at(index) : nullptr;
}

QString rect(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

class Dump {
 public:
  explicit Dump(QWidget* window) : _window(window) {
    widget(window, 0);
    focusChain();
    line(0, QStringLiteral("accessible tree:"));
    for (const QString& text : accessible(QAccessible::queryAccessibleInterface(window), 1)) {
      _lines.append(text);
    }
  }

  [[nodiscard]] const QStringList& lines() const { return _lines; }

 private:
  void line(int depth, const QString& text) {
    _lines.append(QString(static_cast<qsizetype>(depth) * 2, u' ') + text);
  }

  void widget(QWidget* w, int depth) {
    const QFont font = w->font();
    const QPalette colours = w->palette();
    QString text = kindOf(w);
    text += QStringLiteral(" at %1").arg(
        rect(w == _window ? QRect(QPoint(), w->size())
                          : QRect(w->mapTo(_window, QPoint(0, 0)), w->size())));
    text += w->isVisible() ? QStringLiteral(" visible") : QStringLiteral(" hidden");
    text += w->isEnabled() ? QStringLiteral(" enabled") : QStringLiteral(" disabled");
    text += QStringLiteral(" %1 %2").arg(w->layoutDirection() == Qt::RightToLeft ? "rtl" : "ltr",
                                         w->locale().name());
    text += QStringLiteral(" font %1px/%2 %3 own:%4")
                .arg(font.pixelSize())
                .arg(font.weight())
                .arg(font.family())
                .arg(w->testAttribute(Qt::WA_SetFont));
    text += QStringLiteral(" colours own:%1").arg(w->testAttribute(Qt::WA_SetPalette));
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      for (const auto role :
           {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
            QPalette::Button, QPalette::ButtonText, QPalette::Highlight, QPalette::HighlightedText,
            QPalette::PlaceholderText}) {
        text += u' ' + colour(colours.color(group, role));
      }
    }
    text += QStringLiteral(" fill:%1 focus:%2 tip:'%3' name:'%4'")
                .arg(w->autoFillBackground())
                .arg(w->focusPolicy())
                .arg(w->toolTip(), w->accessibleName());
    if (w == _window) {
      text += QStringLiteral(" title:'%1'").arg(w->windowTitle());
    }
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
      text += QStringLiteral(" text:'%1' format:%2 align:%3")
                  .arg(label->text())
                  .arg(label->textFormat())
                  .arg(label->alignment());
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
      text += QStringLiteral(" text:'%1' checkable:%2 checked:%3")
                  .arg(button->text())
                  .arg(button->isCheckable())
                  .arg(button->isChecked());
    }
    if (const auto* field = qobject_cast<const QLineEdit*>(w)) {
      const QMargins margins = field->textMargins();
      text += QStringLiteral(" hint:'%1' frame:%2 margins:%3,%4,%5,%6 max:%7")
                  .arg(field->placeholderText())
                  .arg(field->hasFrame())
                  .arg(margins.left())
                  .arg(margins.top())
                  .arg(margins.right())
                  .arg(margins.bottom())
                  .arg(field->maxLength());
      text += QStringLiteral(" edges:") + edges(w);
    }
    if (drawsItself(w)) {
      text += QStringLiteral(" picture:") + picture(w);
    }
    line(depth, text);
    // An empty layout shows nothing: the action button keeps the one it made for
    // a content widget after that widget has gone.
    if (QLayout* own = w->layout(); own != nullptr && own->count() > 0) {
      layout(own, depth + 1);
    }
    for (QObject* child : w->children()) {
      auto* childWidget = qobject_cast<QWidget*>(child);
      if (childWidget != nullptr && !childWidget->isWindow() && !_placed.contains(childWidget)) {
        line(depth + 1, QStringLiteral("outside any layout:"));
        widget(childWidget, depth + 2);
      }
    }
  }

  // What a widget shows a user, in one line: its kind, its text and where it is.
  [[nodiscard]] QString shows(const QWidget* w) const {
    QString text = kindOf(w);
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
      text += QStringLiteral(" '%1'").arg(label->text());
    } else if (const auto* box = qobject_cast<const QCheckBox*>(w)) {
      text += QStringLiteral(" '%1'").arg(box->text());
    } else if (const auto* field = qobject_cast<const QLineEdit*>(w)) {
      text += QStringLiteral(" hint '%1'").arg(field->placeholderText());
    } else if (!w->toolTip().isEmpty()) {
      text += QStringLiteral(" '%1'").arg(w->toolTip());
    }
    return text + QStringLiteral(" at ") + rect(QRect(w->mapTo(_window, QPoint(0, 0)), w->size()));
  }

  // The widgets that Tab reaches, in the order it reaches them: the screen's
  // from the top, after any rebuild as in a fresh mount.
  void focusChain() {
    line(0, QStringLiteral("focus chain:"));
    for (QWidget* w = _window->nextInFocusChain(); w != nullptr && w != _window;
         w = w->nextInFocusChain()) {
      if (w->isVisibleTo(_window) && w->isEnabled() &&
          (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
        _lines += QStringLiteral("  ") + shows(w);
      }
    }
  }

  // What a screen reader is given: each object's role, name and state, and its
  // children in the order it reads them, as lines.
  [[nodiscard]] static QStringList accessible(QAccessibleInterface* object, int depth) {
    if (object == nullptr || !object->isValid()) {
      return {};
    }
    QStringList lines{QString(static_cast<qsizetype>(depth) * 2, u' ') +
                      QStringLiteral("role %1 name '%2' focusable %3 disabled %4")
                          .arg(object->role())
                          .arg(object->text(QAccessible::Name))
                          .arg(object->state().focusable)
                          .arg(object->state().disabled)};
    for (int i = 0; i < object->childCount(); ++i) {
      lines += accessible(object->child(i), depth + 1);
    }
    return lines;
  }

  void layout(QLayout* l, int depth) {
    const QMargins margins = l->contentsMargins();
    line(depth, QStringLiteral("%1 margins %2,%3,%4,%5 spacing %6")
                    .arg(QString::fromLatin1(l->metaObject()->className()))
                    .arg(margins.left())
                    .arg(margins.top())
                    .arg(margins.right())
                    .arg(margins.bottom())
                    .arg(l->spacing()));
    auto* box = qobject_cast<QBoxLayout*>(l);
    for (int i = 0; i < l->count(); ++i) {
      QLayoutItem* item = l->itemAt(i);
      if (item == nullptr) {
        line(depth + 1, QStringLiteral("(empty)"));
        continue;
      }
      if (box != nullptr || item->alignment() != Qt::Alignment()) {
        line(depth + 1, QStringLiteral("item stretch %1 align %2")
                            .arg(box != nullptr ? box->stretch(i) : 0)
                            .arg(item->alignment()));
      }
      if (QWidget* w = item->widget()) {
        _placed.insert(w);
        widget(w, depth + 1);
      } else if (QLayout* inner = item->layout()) {
        layout(inner, depth + 1);
      } else if (item->spacerItem() != nullptr) {
        line(depth + 1, QStringLiteral("stretch"));
      }
    }
  }

  QWidget* _window;
  QStringList _lines;
  QSet<QWidget*> _placed;
};

// Where two dumps first part, with a few lines around it.
QString difference(const QStringList& got, const QStringList& want) {
  qsizetype at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) {
    ++at;
  }
  if (at == got.size() && at == want.size()) {
    return {};
  }
  QString text = QStringLiteral("the window differs from a fresh mount at line %1").arg(at + 1);
  if (at < got.size() && at < want.size()) {
    const QStringList a = got[at].split(u' ');
    const QStringList b = want[at].split(u' ');
    qsizetype word = 0;
    while (word < a.size() && word < b.size() && a[word] == b[word]) {
      ++word;
    }
    text += QStringLiteral(", word %1: '%2' on screen, '%3' in a fresh mount")
                .arg(word)
                .arg(a.value(word), b.value(word));
  }
  text += u'\n';
  const auto excerpt = [&](const QStringList& lines, const QString& title) {
    text += title + u'\n';
    for (qsizetype i = std::max<qsizetype>(0, at - 3); i < std::min(lines.size(), at + 4); ++i) {
      text += (i == at ? QStringLiteral("> ") : QStringLiteral("  ")) + lines[i] + u'\n';
    }
  };
  excerpt(got, QStringLiteral("on screen:"));
  excerpt(want, QStringLiteral("fresh mount:"));
  return text;
}

// Lets every layout take its new size. A widget's change of size reaches the
// layout around it as a request posted to that layout's widget, one widget
// further out each time; a tree nests widgets only so deep.
void settle() {
  for (int level = 0; level < 32; ++level) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  }
  QCoreApplication::processEvents();
}

// Before any window shows: a widget shown under the pointer is drawn hovered,
// and the offscreen platform's pointer starts inside every window.
void parkThePointer() {
  QCursor::setPos(-10000, -10000);
}

// How `window` differs from a new element tree's window for `root`; nothing if
// it does not.
QString differenceFromFreshMount(QWidget* window, const Description& root) {
  ui::qt::ElementTree fresh(root);
  fresh.window()->show();
  // Both laid out, then at one size: a window keeps the minimum size of its
  // last layout pass until the next.
  settle();
  for (QWidget* w : {window, fresh.window()}) {
    w->resize(480, 640);
  }
  settle();
  return difference(Dump(window).lines(), Dump(fresh.window()).lines());
}

// ------------------------------------------------------------ the survey ----
//
// The places of the screen as the element tree should have them, from the
// description down (composed kinds built, stateful kinds shown from their
// region), each with what is on screen there. A place is a path of slot
// numbers; a composed or stateful place has one slot, 0.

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
  friend bool operator==(const FieldState&, const FieldState&) = default;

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

struct Place {
  std::type_index kind = typeid(void);
  QString kindName;
  // What a control is realised as; null for a painting that its button draws.
  QPointer<QObject> object;
  std::uint64_t objectSerial = 0;
  std::uint64_t stateSerial = 0;  // a stateful place's state object
  int handlerTag = 0;             // the handler that a press or a click runs; 0 for none
};

using Survey = std::map<QString, Place>;

// Each widget and layout is numbered the first time a survey sees it, so that a
// new object at the address of a deleted one never passes for it.
constexpr const char* serialProperty = "treeTestSerial";

std::uint64_t serialOf(const QObject* object) {
  return object->property(serialProperty).toULongLong();
}

// A place as the survey reaches it: what is realised there, and whether the
// place and every place above it kept its kind since the last survey.
struct At {
  QString path;
  QObject* realised;
  bool inButton;  // drawn by an action button, if it is a painting
  const Place* old;
  bool kept;

  [[nodiscard]] QString below(int slot) const { return path + QStringLiteral("/%1").arg(slot); }
  [[nodiscard]] QString oldKind() const {
    return old != nullptr ? aKind(old->kindName) : QStringLiteral("nothing");
  }
};

// Walks the places from the root down. Each kind's row checks its own place
// with the checks below and hands the places under it back to `visit`.
class Surveyor {
 public:
  Surveyor(Scene& scene, const Survey* before, std::uint64_t statesBefore)
      : _scene(scene), _before(before), _statesBefore(statesBefore) {}

  // Says what is wrong, or nothing.
  QString run(QWidget* window, Survey& out) {
    _out = &out;
    visit(Region<0>{.scene = &_scene, .id = 0}, ui::BuildContext::root(), window, false,
          QStringLiteral("r"), true);
    if (_error.isEmpty() && _scene.states.size() != _regionsSeen) {
      fail(QStringLiteral("root"), QStringLiteral("%1 state objects alive for %2 stateful places")
                                       .arg(_scene.states.size())
                                       .arg(_regionsSeen));
    }
    return _error;
  }

  // The place at `path`, where `realised` is what stands for it on screen.
  void visit(const Description& d, const ui::BuildContext& context, QObject* realised,
             bool inButton, const QString& path, bool parentKept);

  void fail(const QString& path, const QString& what) {
    if (_error.isEmpty()) {
      _error = QStringLiteral("at %1: %2").arg(path, what);
    }
  }

  template <class Widget>
  Widget* expect(const At& at, const char* what) {
    auto* typed = qobject_cast<Widget*>(at.realised);
    if (typed == nullptr) {
      fail(at.path, QStringLiteral("expected %1, found %2")
                        .arg(QLatin1String(what),
                             at.realised != nullptr
                                 ? QString::fromLatin1(at.realised->metaObject()->className())
                                 : QStringLiteral("nothing")));
    }
    return typed;
  }

  // What a widget draws at `point` itself, without the widgets inside it: the
  // colour that the design gives it in the theme in force. The same fault in a
  // fresh mount would hide it from the comparison between the two.
  void expectOwnColour(const At& at, const char* what, QWidget& widget, QPoint point, QRgb want) {
    if (!widget.rect().contains(point)) {
      return;  // no room to be drawn in
    }
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const QColor got = image.pixelColor(point);
    if (got != QColor(want)) {
      fail(at.path, QStringLiteral("%1 is drawn in %2, expected %3")
                        .arg(QLatin1String(what), colour(got), colour(QColor(want))));
    }
  }

  // A text style as the description gives it; the same fault in a fresh mount
  // would hide it from the comparison between the two.
  void expectColour(const At& at, const char* what, const QColor& got, ui::Colour want) {
    if (got != ui::qt::toQColor(want)) {
      fail(at.path, QStringLiteral("%1 is %2, expected %3")
                        .arg(QLatin1String(what), colour(got), colour(ui::qt::toQColor(want))));
    }
  }

  void expectStyle(const At& at, const QWidget& widget, const ui::TextStyle& style) {
    if (widget.font().pixelSize() != style.pixelSize ||
        widget.font().weight() != static_cast<int>(style.weight)) {
      fail(at.path, QStringLiteral("the text is %1 px of weight %2, expected %3 px of weight %4")
                        .arg(widget.font().pixelSize())
                        .arg(widget.font().weight())
                        .arg(style.pixelSize)
                        .arg(static_cast<int>(style.weight)));
    }
    expectColour(at, "the text", widget.palette().color(QPalette::WindowText), style.colour);
  }

  // Notes what is at the place, and checks that it is the object that was there
  // if the place kept its kind, and a new one if not.
  void record(Place& place, QObject* object, const At& at) {
    if (const auto* widget = qobject_cast<const QWidget*>(object);
        widget != nullptr && !widget->isVisible()) {
      fail(at.path,
           QStringLiteral("the %1 is not shown in the frame that brought it").arg(place.kindName));
    }
    place.object = object;
    place.objectSerial = serialOf(object);
    if (at.kept && (place.objectSerial == 0 || place.objectSerial != at.old->objectSerial)) {
      fail(at.path,
           QStringLiteral("the %1 was replaced by a new one, though its place kept its kind")
               .arg(place.kindName));
    } else if (!at.kept && place.objectSerial != 0) {
      fail(at.path, QStringLiteral("%1 came in place of %2 but kept the old object")
                        .arg(aKind(place.kindName), at.oldKind()));
    }
    if (place.objectSerial == 0) {
      place.objectSerial = ++_serials;
      object->setProperty(serialProperty, QVariant::fromValue(place.objectSerial));
    }
    (*_out)[at.path] = place;
  }

  // Notes a place that has nothing of its own on screen: a composed kind's.
  void note(const Place& place, const At& at) { (*_out)[at.path] = place; }

  // A stateful place that shows region `id`: one state object shows it, the
  // one that was there if the place kept its kind, a new one if not; then the
  // region's content, in the same spot.
  void showsRegion(int id, const ui::BuildContext& context, const At& at, Place& place) {
    ++_regionsSeen;
    std::vector<const RegionState*> showing;
    std::ranges::copy_if(_scene.states, std::back_inserter(showing),
                         [id](const RegionState* state) { return state->region() == id; });
    if (showing.size() != 1) {
      fail(at.path, QStringLiteral("%1 state objects show region %2").arg(showing.size()).arg(id));
      return;
    }
    place.stateSerial = showing.front()->serial();
    if (at.kept && place.stateSerial != at.old->stateSerial) {
      fail(at.path,
           QStringLiteral("the state object was replaced, though its place kept its kind"));
    } else if (!at.kept && place.stateSerial <= _statesBefore) {
      fail(at.path, QStringLiteral("%1 came in place of %2 but kept the old state object")
                        .arg(aKind(place.kindName), at.oldKind()));
    }
    note(place, at);
    visit(_scene.describe(_scene.regions.at(id)), context, at.realised, at.inButton, at.below(0),
          at.kept);
  }

 private:
  Scene& _scene;
  const Survey* _before;
  std::uint64_t _statesBefore;
  Survey* _out = nullptr;
  std::size_t _regionsSeen = 0;
  QString _error;
  static inline std::uint64_t _serials = 0;
};

// ------------------------------------------------------------ randomness ----

// The session's dice, as the table's rows use them to make and change nodes.
class Chance {
 public:
  Chance(std::uint64_t seed, Scene& scene) : _random(seed), _scene(scene) {}

  std::size_t below(std::size_t n) { return static_cast<std::size_t>(_random() % n); }
  bool percent(std::size_t p) { return below(100) < p; }
  std::string text() { return texts().at(below(texts().size())); }
  int tag() { return ++_scene.lastTag; }  // a new handler's
  Captioned::Shape shape() { return static_cast<Captioned::Shape>(below(4)); }
  [[nodiscard]] const Scene& scene() const { return _scene; }

  // A new region that shows `content`; its number.
  int region(Node content) {
    const int id = ++_scene.lastRegion;
    _scene.regions[id] = std::move(content);
    return id;
  }

  // A node of a random kind at `depth`, drawn by the odds of the table's rows;
  // the deeper, the likelier a leaf.
  Node node(int depth);
  // A node of the named kind at `depth`.
  Node make(std::string_view kind, int depth);
  // Puts `node` inside a new node of a random kind that holds one.
  void wrap(Node& node);

  QString newText(std::string& field, const char* what) {
    field = text();
    return QLatin1String(what);
  }

  QString newRow(std::size_t& field, std::size_t rows, const char* what) {
    field = below(rows);
    return QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(field);
  }

 private:
  std::mt19937_64 _random;
  Scene& _scene;
};

// ------------------------------------------------------- the table of kinds ----

// A hook that every row gives: it has no empty value, so a row that leaves one
// out, or gives null, does not compile.
template <class Signature>
class Hook;

template <class Result, class... Arguments>
class Hook<Result(Arguments...)> {
 public:
  // From a function or a lambda that captures nothing.
  template <class Function>
  constexpr Hook(Function function)  // NOLINT(google-explicit-constructor): rows name their hooks
      : _call(function) {}
  Hook(std::nullptr_t) = delete;

  Result operator()(Arguments... arguments) const {
    return _call(std::forward<Arguments>(arguments)...);
  }

 private:
  Result (*_call)(Arguments...);
};

// Everything the test knows of one kind of node.
struct KindRow {
  const char* name;
  std::size_t odds;      // how often a random node is of this kind, against the others
  std::size_t leafOdds;  // the same for a node deep in the tree; 0 if it holds others
  // Whether a description is of the kind.
  Hook<bool(const Description& d)> is;
  // The description that a node of the kind stands for.
  Hook<Description(Scene& scene, const Node& node)> describe;
  // A new node of the kind at `depth`, its settings and children at random.
  Hook<Node(Chance& chance, int depth)> make;
  // A new node of the kind around `inner`; null for a kind that holds nothing.
  Node (*wrap)(Chance& chance, Node inner);
  // Changes one of the node's own settings at random; says what, or nothing if
  // the kind has none.
  Hook<QString(Chance& chance, Node& node)> change;
  // Checks what is on screen at the place of a description of the kind, and
  // hands the places below it to the surveyor.
  Hook<void(Surveyor& surveyor, const Description& d, const ui::BuildContext& context, const At& at,
            Place& place)>
      survey;
};

template <class Kind>
bool isA(const Description& d) {
  return d.is<Kind>();
}

template <class Kind>
const Kind& as(const Description& d) {
  return *d.as<Kind>();
}

QString nothingOfItsOwn(Chance& /*chance*/, Node& /*node*/) {
  return {};
}

QString changeButton(Chance& chance, Node& node) {
  switch (chance.below(3)) {
    case 0:
      return chance.newText(node.tooltip, "tooltip");
    case 1:
      // A new handler with the settings otherwise equal; or none; or one again.
      node.handler = node.handler != 0 && chance.percent(25) ? 0 : chance.tag();
      return QStringLiteral("handler %1").arg(node.handler);
    default:
      node.children.at(0) = chance.percent(60) ? Node{.kind = "icon"} : chance.node(3);
      return QStringLiteral("icon");
  }
}

// Children come, go, trade places and change kind.
QString changeColumn(Chance& chance, Node& node) {
  auto& children = node.children;
  const std::size_t count = children.size();
  const auto at = [&](std::size_t index) {
    return children.begin() + static_cast<std::ptrdiff_t>(index);
  };
  const auto roll = chance.below(4);
  if (roll == 0 || count == 0) {
    const std::size_t index = chance.below(count + 1);
    children.insert(at(index), chance.node(2));
    return QStringLiteral("%1 inserted at %2").arg(aKind(nameOf(children[index].kind))).arg(index);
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
  return QStringLiteral("child %1 now %2").arg(index).arg(aKind(nameOf(children[index].kind)));
}

// The test's two stateful kinds, alike but for their type.
template <int Variant>
constexpr KindRow regionRow() {
  return {
      .name = Variant == 0 ? "region" : "other region",
      .odds = 1,
      .leafOdds = 0,
      .is = isA<Region<Variant>>,
      .describe = [](Scene& scene, const Node& node) -> Description {
        return Region<Variant>{.scene = &scene, .id = node.region};
      },
      .make =
          [](Chance& chance, int depth) {
            return Node{.kind = Variant == 0 ? "region" : "other region",
                        .region = chance.region(chance.node(depth + 1))};
          },
      .wrap =
          [](Chance& chance, Node inner) {
            return Node{.kind = Variant == 0 ? "region" : "other region",
                        .region = chance.region(std::move(inner))};
          },
      .change = [](Chance& chance, Node& node) -> QString {
        switch (chance.below(4)) {
          case 0:
            node.kind = Variant == 0 ? "other region" : "region";
            return QStringLiteral("the other stateful kind");
          case 1:
            node.region = chance.region(chance.node(2));
            return QStringLiteral("shows new region %1").arg(node.region);
          case 2:
            node = Node(chance.scene().regions.at(node.region));
            return QStringLiteral("its content in its place");
          default:
            return QStringLiteral("nothing");
        }
      },
      .survey =
          [](Surveyor& surveyor, const Description& d, const ui::BuildContext& context,
             const At& at,
             Place& place) { surveyor.showsRegion(as<Region<Variant>>(d).id, context, at, place); },
  };
}

constexpr std::array kinds = {
    KindRow{
        .name = "shell",
        .odds = 0,  // only ever the root
        .leafOdds = 0,
        .is = isA<ui::ApplicationShell>,
        .describe = [](Scene& scene, const Node& node) -> Description {
          return ui::ApplicationShell{.title = node.title,
                                      .theme = themes().at(node.theme).theme,
                                      .supportedLocales = localeSets().at(node.locales),
                                      .home = scene.describe(node.children.at(0))};
        },
        .make =
            [](Chance& chance, int depth) {
              return Node{.kind = "shell",
                          .title = "Tree test",
                          .theme = chance.below(themes().size()),
                          .locales = chance.below(localeSets().size()),
                          .children = {chance.node(depth)}};
            },
        .wrap = nullptr,
        .change = [](Chance& chance, Node& node) -> QString {
          switch (chance.below(4)) {
            case 0:
              return chance.newText(node.title, "title");
            case 1:
              return chance.newRow(node.theme, themes().size(), "theme");
            case 2:
              return chance.newRow(node.locales, localeSets().size(), "locales");
            default:
              node.children.at(0) = chance.node(1);
              return QStringLiteral("new home");
          }
        },
        .survey =
            [](Surveyor& surveyor, const Description& d, const ui::BuildContext& context,
               const At& at, Place& place) {
              const auto& shell = as<ui::ApplicationShell>(d);
              auto* window = surveyor.expect<QWidget>(at, "the shell's window");
              if (window == nullptr) {
                return;
              }
              if (!window->isWindow()) {
                surveyor.fail(at.path, QStringLiteral("the shell is no window"));
              }
              if (window->windowTitle() != QString::fromStdString(shell.title)) {
                surveyor.fail(
                    at.path,
                    QStringLiteral("the window is titled '%1'").arg(window->windowTitle()));
              }
              surveyor.record(place, window, at);
              const auto below = context.withTheme(std::make_shared<const ui::Theme>(shell.theme));
              surveyor.visit(shell.home, below, placedAt(window->layout(), 0), false, at.below(0),
                             at.kept);
            },
    },
    KindRow{
        .name = "page",
        .odds = 1,
        .leafOdds = 0,
        .is = isA<ui::PageLayout>,
        .describe = [](Scene& scene, const Node& node) -> Description {
          ui::PageLayout page{.topBar = scene.describe(node.children.at(0)),
                              .body = scene.describe(node.children.at(1))};
          if (node.children.size() > 2) {
            page.actionButton = scene.describe(node.children.at(2));
          }
          return page;
        },
        .make =
            [](Chance& chance, int depth) {
              Node page{.kind = "page"};
              page.children.push_back(
                  chance.percent(80)
                      ? Node{.kind = "top bar", .children = {chance.make("label", 0)}}
                      : chance.node(depth + 1));
              page.children.push_back(chance.node(depth + 1));
              if (chance.percent(60)) {
                page.children.push_back(chance.make("action button", depth + 1));
              }
              return page;
            },
        .wrap =
            [](Chance& chance, Node inner) {
              return Node{
                  .kind = "page",
                  .children = {Node{.kind = "top bar", .children = {chance.make("label", 0)}},
                               std::move(inner)}};
            },
        .change = [](Chance& chance, Node& node) -> QString {
          if (node.children.size() > 2) {
            node.children.pop_back();
            return QStringLiteral("no action button");
          }
          node.children.push_back(chance.make("action button", 2));
          return QStringLiteral("an action button");
        },
        .survey =
            [](Surveyor& surveyor, const Description& d, const ui::BuildContext& context,
               const At& at, Place& place) {
              const auto& page = as<ui::PageLayout>(d);
              auto* layout = surveyor.expect<QLayout>(at, "a page's layout");
              if (layout == nullptr) {
                return;
              }
              surveyor.record(place, layout, at);
              // The bar, the body and the button, in the order a person reads them.
              const std::vector<QObject*> placed = placedIn(layout);
              const std::size_t parts = page.actionButton ? 3 : 2;
              if (placed.size() != parts) {
                surveyor.fail(at.path, QStringLiteral("the page places %1 things for %2 parts")
                                           .arg(placed.size())
                                           .arg(parts));
                return;
              }
              surveyor.visit(page.topBar, context, placed.at(0), false, at.below(0), at.kept);
              surveyor.visit(page.body, context, placed.at(1), false, at.below(1), at.kept);
              if (page.actionButton) {
                surveyor.visit(*page.actionButton, context, placed.at(2), false, at.below(2),
                               at.kept);
              }
            },
    },
    KindRow{
        .name = "top bar",
        .odds = 1,
        .leafOdds = 0,
        .is = isA<ui::TopBar>,
        .describe = [](Scene& scene, const Node& node) -> Description {
          return ui::TopBar{.title = scene.describe(node.children.at(0))};
        },
        .make =
            [](Chance& chance, int depth) {
              return Node{.kind = "top bar",
                          .children = {chance.percent(70) ? chance.make("label", depth + 1)
                                                          : chance.node(depth + 1)}};
            },
        .wrap = [](Chance& /*chance*/,
                   Node inner) { return Node{.kind = "top bar", .children = {std::move(inner)}}; },
        .change = nothingOfItsOwn,
        .survey =
            [](Surveyor& surveyor, const Description& d, const ui::BuildContext& context,
               const At& at, Place& place) {
              auto* widget = surveyor.expect<QWidget>(at, "a top bar");
              if (widget == nullptr) {
                return;
              }
              surveyor.expectOwnColour(at, "the bar", *widget, QPoint(2, 2),
                                       themeRowOf(context.theme()).primary);
              surveyor.record(place, widget, at);
              surveyor.visit(as<ui::TopBar>(d).title, context, placedAt(widget->layout(), 0), false,
                             at.below(0), at.kept);
            },
    },
    KindRow{
        .name = "label",
        .odds = 2,
        .leafOdds = 2,
        .is = isA<ui::TextLabel>,
        .describe = [](Scene& /*scene*/, const Node& node) -> Description {
          return ui::TextLabel{.text = node.text, .style = labelStyles().at(node.style)};
        },
        .make =
            [](Chance& chance, int /*depth*/) {
              return Node{.kind = "label",
                          .text = chance.text(),
                          .style = chance.below(labelStyles().size())};
            },
        .wrap = nullptr,
        .change = [](Chance& chance, Node& node) -> QString {
          return chance.percent(50) ? chance.newText(node.text, "text")
                                    : chance.newRow(node.style, labelStyles().size(), "style");
        },
        .survey =
            [](Surveyor& surveyor, const Description& d, const ui::BuildContext& /*context*/,
               const At& at, Place& place) {
              const auto& label = as<ui::TextLabel>(d);
              auto* widget = surveyor.expect<QLabel>(at, "a label");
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
            },
    },
    KindRow{
        .name = "centre",
        .odds = 1,
        .leafOdds = 0,
        .is = isA<ui::Centre>,
        .describe = [](Scene& scene, const Node& node) -> Description {
          return ui::Centre{.child = scene.describe(node.children.at(0))};
        },
        .make =
            [](Chance& chance, int depth) {
              return Node{.kind = "centre", .children = {chance.node(depth + 1)}};
            },
        .wrap = [](Chance& /*chance*/,
                   Node inner) { return Node{.kind = "centre", .children = {std::move(inner)}}; },
        .change = nothingOfItsOwn,
        .survey =
            [](Surveyor& surveyor, const Description& d, const ui::BuildContext& context,
               const At& at, Place& place) {
              auto* layout = surveyor.expect<QLayout>(at, "a centre's layout");
              if (layout == nullptr) {
                return;
              }
              surveyor.record(place, layout, at);
              surveyor.visit(as<ui::Centre>(d).child, context, placedAt(layout, 0), false,
                             at.below(0), at.kept);
            },
    },
    KindRow{
        .name = "column",
        .odds = 2,
        .leafOdds = 0,
        .is = isA<ui::Column>,
        .describe = [](Scene& scene, const Node& node) -> Description {
          ui::Column column;
          for (const Node& child : node.children) {
            column.children.push_back(scene.describe(child));
          }
          return column;
        },
        .make =
            [](Chance& chance, int depth) {
              Node column{.kind = "column"};
              for (std::size_t i = chance.below(4); i > 0; --i) {
                column.children.push_back(chance.node(depth + 1));
              }
              return column;
            },
        .wrap =
            [](Chance& chance, Node inner) {
              Node column{.kind = "column"};
              for (std::size_t i = chance.below(3); i > 0; --i) {
                column.children.push_back(chance.node(4));
              }
              const auto at = static_cast<std::ptrdiff_t>(chance.below(column.children.size() + 1));
              column.children.insert(column.children.begin() + at, std::move(inner));
              return column;
            },
        .change = changeColumn,
        .survey =
            [](Surveyor& surveyor, const Description& d, const ui::BuildContext& context,
               const At& at, Place& place) {
              const auto& column = as<ui::Column>(d);
              auto* layout = surveyor.expect<QLayout>(at, "a column's layout");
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
            },
    },
    KindRow{
        .name = "entry field",
        .odds = 1,
        .leafOdds = 1,
        .is = isA<ui::EntryField>,
        .describe = [](Scene& /*scene*/, const Node& node) -> Description {
          return ui::EntryField{.decoration = {.hint = node.hint,
                                               .border = node.outlined ? ui::FieldBorder::outlined
                                                                       : ui::FieldBorder::none}};
        },
        .make =
            [](Chance& chance, int /*depth*/) {
              return Node{
                  .kind = "entry field", .hint = chance.text(), .outlined = chance.percent(50)};
            },
        .wrap = nullptr,
        .change = [](Chance& chance, Node& node) -> QString {
          if (chance.percent(50)) {
            return chance.newText(node.hint, "hint");
          }
          node.outlined = !node.outlined;
          return node.outlined ? QStringLiteral("outlined") : QStringLiteral("no border");
        },
        .survey =
            [](Surveyor& surveyor, const Description& d, const ui::BuildContext& /*context*/,
               const At& at, Place& place) {
              auto* widget = surveyor.expect<QLineEdit>(at, "an entry field");
              if (widget == nullptr) {
                return;
              }
              if (widget->placeholderText() !=
                  QString::fromStdString(as<ui::EntryField>(d).decoration.hint)) {
                surveyor.fail(
                    at.path,
                    QStringLiteral("the field's hint is '%1'").arg(widget->placeholderText()));
              }
              surveyor.record(place, widget, at);
            },
    },
    KindRow{
        .name = "icon",
        .odds = 1,
        .leafOdds = 1,
        .is = isA<ui::Icon>,
        .describe = [](Scene& /*scene*/, const Node& /*node*/) -> Description {
          return ui::Icon{};
        },
        .make = [](Chance& /*chance*/, int /*depth*/) { return Node{.kind = "icon"}; },
        .wrap = nullptr,
        .change = nothingOfItsOwn,
        .survey =
            [](Surveyor& surveyor, const Description& /*d*/, const ui::BuildContext& /*context*/,
               const At& at, Place& place) {
              if (at.inButton) {
                if (at.realised != nullptr) {
                  surveyor.fail(
                      at.path,
                      QStringLiteral("an icon that its button draws has a widget of its own"));
                }
                return;
              }
              auto* widget = surveyor.expect<QWidget>(at, "an icon's own widget");
              if (widget == nullptr) {
                return;
              }
              if (!drawsItself(widget)) {
                surveyor.fail(at.path,
                              QStringLiteral("an icon is shown as a %1").arg(kindOf(widget)));
              }
              surveyor.record(place, widget, at);
            },
    },
    KindRow{
        .name = "action button",
        .odds = 1,
        .leafOdds = 0,
        .is = isA<ui::ActionButton>,
        .describe = [](Scene& scene, const Node& node) -> Description {
          ui::ActionButton button{.icon = scene.describe(node.children.at(0)),
                                  .tooltip = node.tooltip};
          if (node.handler != 0) {
            button.onPress = PressRecorder{&scene, node.handler};
          }
          return button;
        },
        .make =
            [](Chance& chance, int depth) {
              return Node{
                  .kind = "action button",
                  .tooltip = chance.text(),
                  .handler = chance.percent(80) ? chance.tag() : 0,
                  .children = {chance.percent(75) ? Node{.kind = "icon"} : chance.node(depth + 1)}};
            },
        .wrap =
            [](Chance& chance, Node inner) {
              return Node{.kind = "action button",
                          .tooltip = chance.text(),
                          .handler = chance.tag(),
                          .children = {std::move(inner)}};
            },
        .change = changeButton,
        .survey =
            [](Surveyor& surveyor, const Description& d, const ui::BuildContext& context,
               const At& at, Place& place) {
              const auto& button = as<ui::ActionButton>(d);
              auto* widget = surveyor.expect<QAbstractButton>(at, "an action button");
              if (widget == nullptr) {
                return;
              }
              if (qobject_cast<QCheckBox*>(widget) != nullptr) {
                surveyor.fail(at.path,
                              QStringLiteral("expected an action button, found a check box"));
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
              surveyor.visit(button.icon, context, placedAt(widget->layout(), 0), true, at.below(0),
                             at.kept);
            },
    },
    KindRow{
        .name = "check box",
        .odds = 1,
        .leafOdds = 1,
        .is = isA<CheckBox>,
        .describe = [](Scene& scene, const Node& node) -> Description {
          CheckBox box{.label = node.label, .checked = node.checked};
          if (node.handler != 0) {
            box.onToggle = ToggleRecorder{&scene, node.handler};
          }
          return box;
        },
        .make =
            [](Chance& chance, int /*depth*/) {
              return Node{.kind = "check box",
                          .label = chance.text(),
                          .checked = chance.percent(50),
                          .handler = chance.percent(80) ? chance.tag() : 0};
            },
        .wrap = nullptr,
        .change = [](Chance& chance, Node& node) -> QString {
          switch (chance.below(3)) {
            case 0:
              return chance.newText(node.label, "label");
            case 1:
              node.checked = !node.checked;
              return node.checked ? QStringLiteral("checked") : QStringLiteral("unchecked");
            default:
              // A new handler, which may refuse; or none; or one again.
              node.handler = node.handler != 0 && chance.percent(25) ? 0 : chance.tag();
              return QStringLiteral("handler %1").arg(node.handler);
          }
        },
        .survey =
            [](Surveyor& surveyor, const Description& d, const ui::BuildContext& /*context*/,
               const At& at, Place& place) {
              const auto& box = as<CheckBox>(d);
              auto* widget = surveyor.expect<QCheckBox>(at, "a check box");
              if (widget == nullptr) {
                return;
              }
              const bool enabled = widget->isEnabledTo(widget->parentWidget());
              if (widget->text() != QString::fromStdString(box.label) ||
                  widget->isChecked() != box.checked ||
                  enabled != static_cast<bool>(box.onToggle)) {
                surveyor.fail(at.path,
                              QStringLiteral("the check box reads '%1', checked %2, enabled %3")
                                  .arg(widget->text())
                                  .arg(widget->isChecked())
                                  .arg(enabled));
              }
              if (const auto* recorder = box.onToggle.target<ToggleRecorder>()) {
                place.handlerTag = recorder->tag;
              }
              surveyor.record(place, widget, at);
            },
    },
    KindRow{
        .name = "captioned",
        .odds = 2,
        .leafOdds = 0,
        .is = isA<Captioned>,
        .describe = [](Scene& scene, const Node& node) -> Description {
          return Captioned{.caption = node.caption,
                           .shape = node.shape,
                           .inner = scene.describe(node.children.at(0))};
        },
        .make =
            [](Chance& chance, int depth) {
              return Node{.kind = "captioned",
                          .caption = chance.text(),
                          .shape = chance.shape(),
                          .children = {chance.node(depth + 1)}};
            },
        .wrap =
            [](Chance& chance, Node inner) {
              return Node{.kind = "captioned",
                          .caption = chance.text(),
                          .shape = chance.shape(),
                          .children = {std::move(inner)}};
            },
        .change = [](Chance& chance, Node& node) -> QString {
          if (chance.percent(50)) {
            return chance.newText(node.caption, "caption");
          }
          node.shape = chance.shape();
          return QStringLiteral("shape %1").arg(static_cast<int>(node.shape));
        },
        // A composed kind has nothing of its own on screen: what it builds stands
        // in its place.
        .survey =
            [](Surveyor& surveyor, const Description& d, const ui::BuildContext& context,
               const At& at, Place& place) {
              surveyor.note(place, at);
              surveyor.visit(d.build(context), context, at.realised, at.inButton, at.below(0),
                             at.kept);
            },
    },
    regionRow<0>(),
    regionRow<1>(),
};

constexpr bool namesOfTheirOwn() {
  for (const KindRow& row : kinds) {
    for (const KindRow& other : kinds) {
      if (&other != &row && std::string_view(other.name) == row.name) {
        return false;
      }
    }
  }
  return true;
}
static_assert(namesOfTheirOwn(), "every row of the table of kinds has a name of its own");

const KindRow& rowOf(std::string_view kind) {
  const auto* row =
      std::ranges::find_if(kinds, [kind](const KindRow& r) { return r.name == kind; });
  if (row == kinds.end()) {
    qFatal("the table of kinds has no row named '%s'", qPrintable(nameOf(kind)));
  }
  return *row;
}

Description Scene::describe(const Node& node) {
  return rowOf(node.kind).describe(*this, node);
}

void Surveyor::visit(const Description& d, const ui::BuildContext& context, QObject* realised,
                     bool inButton, const QString& path, bool parentKept) {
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
  const auto* row = std::ranges::find_if(kinds, [&d](const KindRow& r) { return r.is(d); });
  if (row == kinds.end()) {
    fail(at.path, QStringLiteral("no row of the table of kinds is for this description"));
    return;
  }
  Place place;
  place.kind = d.kind();
  place.kindName = QLatin1String(row->name);
  row->survey(*this, d, context, at, place);
}

Node Chance::node(int depth) {
  const bool leaf = depth >= 5 || (depth >= 2 && percent(static_cast<std::size_t>(depth) * 15));
  std::size_t total = 0;
  for (const KindRow& row : kinds) {
    total += leaf ? row.leafOdds : row.odds;
  }
  std::size_t roll = below(total);
  for (const KindRow& row : kinds) {
    const std::size_t odds = leaf ? row.leafOdds : row.odds;
    if (roll < odds) {
      return row.make(*this, depth);
    }
    roll -= odds;
  }
  return make("label", depth);
}

Node Chance::make(std::string_view kind, int depth) {
  return rowOf(kind).make(*this, depth);
}

void Chance::wrap(Node& node) {
  std::vector<const KindRow*> holders;
  for (const KindRow& row : kinds) {
    if (row.wrap != nullptr) {
      holders.push_back(&row);
    }
  }
  node = holders.at(below(holders.size()))->wrap(*this, std::move(node));
}

// ----------------------------------------------------------- a session ----

bool insideAButton(const QWidget* widget) {
  for (const QWidget* w = widget->parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (qobject_cast<const QAbstractButton*>(w) != nullptr) {
      return true;
    }
  }
  return false;
}

// The offscreen platform notes, for each window shown, that it has no window
// manager to pass size hints to; with a fresh window every frame it would fill
// the log. Everything else goes on to the test runner's own handler.
QtMessageHandler runnersHandler = nullptr;

void quietOffscreenNotes(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
  if (message != QLatin1String("This plugin does not support propagateSizeHints()")) {
    runnersHandler(type, context, message);
  }
}

class Session {
 public:
  explicit Session(std::uint64_t seed) : _seed(seed) {
    _scene.regions[0] = _chance.make("shell", 0);
  }

  // Runs `steps` steps; says what went wrong, or nothing.
  QString run(int steps) {
    runnersHandler = qInstallMessageHandler(quietOffscreenNotes);
    const auto restore = qScopeGuard([] { qInstallMessageHandler(runnersHandler); });
    const qsizetype widgetsBefore = widgetsOfOurs();
    QString error = start();
    for (int step = 1; step <= steps && error.isEmpty(); ++step) {
      remember(step, takeStep(error));
      if (error.isEmpty()) {
        error = check();
      }
      if (!error.isEmpty()) {
        return report(step, error);
      }
    }
    if (!error.isEmpty()) {
      return report(0, error);
    }
    // The tree goes: every widget, layout and state object with it.
    _tree.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!_scene.states.empty()) {
      return report(
          steps, QStringLiteral("%1 state objects outlive their tree").arg(_scene.states.size()));
    }
    for (const auto& [path, place] : _survey) {
      if (place.object) {
        return report(steps,
                      QStringLiteral("the %1 at %2 outlives its tree").arg(place.kindName, path));
      }
    }
    if (widgetsOfOurs() != widgetsBefore) {
      return report(steps, QStringLiteral("%1 widgets are left over after the tree is gone")
                               .arg(widgetsOfOurs() - widgetsBefore));
    }
    return {};
  }

 private:
  std::size_t below(std::size_t n) { return _chance.below(n); }
  bool percent(std::size_t p) { return _chance.percent(p); }

  // ------------------------------------------------------------- edits ----

  // The nodes of a region's content that belong to it (a nested region's own
  // content belongs to that region), with their paths inside it.
  static void collect(Node& node, const QString& path,
                      std::vector<std::pair<Node*, QString>>& out) {
    out.emplace_back(&node, path);
    for (std::size_t i = 0; i < node.children.size(); ++i) {
      collect(node.children[i], path + QStringLiteral("/%1").arg(i), out);
    }
  }

  // One random edit of region `id`'s content; says what it did.
  QString edit(int id) {
    Node& content = _scene.regions.at(id);
    std::vector<std::pair<Node*, QString>> nodes;
    collect(content, QString(), nodes);
    auto [node, path] = nodes.at(below(nodes.size()));
    const KindRow& row = rowOf(node->kind);
    const QString where =
        QStringLiteral("region %1, %2 at '%3': ").arg(id).arg(nameOf(node->kind), path);
    // The screen's root stays the application shell: only its settings change.
    if (id == 0 && node == &content) {
      return where + row.change(_chance, *node);
    }
    const bool crowded = _survey.size() > 90;  // then the tree shrinks
    const auto roll = below(100);
    if (roll < 40) {
      if (QString done = row.change(_chance, *node); !done.isEmpty()) {
        return where + done;
      }
    }
    if (roll < 55 && !crowded) {
      _chance.wrap(*node);
      return where + QStringLiteral("wrapped in %1").arg(aKind(nameOf(node->kind)));
    }
    if ((roll < 75 || crowded) && !node->children.empty()) {
      *node = Node(node->children.at(below(node->children.size())));
      return where + QStringLiteral("a child in its place");
    }
    *node = _chance.node(crowded ? 4 : 1 + static_cast<int>(below(3)));
    return where + QStringLiteral("replaced by %1").arg(aKind(nameOf(node->kind)));
  }

  // -------------------------------------------------------------- steps ----

  QString start() {
    parkThePointer();
    _tree = std::make_unique<ui::qt::ElementTree>(Region<0>{.scene = &_scene, .id = 0});
    _tree->window()->show();
    if (!QTest::qWaitForWindowExposed(_tree->window())) {
      return QStringLiteral("the window never appeared");
    }
    return check();
  }

  // A person at the keyboard, then a frame's worth of update requests, then the frame.
  QString takeStep(QString& error) {
    QStringList what;
    if (percent(60)) {
      what += typeIntoFields();
    }
    if (percent(30)) {
      what += pressButton(error);
    }
    if (percent(30)) {
      what += toggleCheckBox(error);
    }
    // What the fields hold now is what they must still hold after the frame.
    _typed.clear();
    for (const auto& [path, place] : _survey) {
      if (const auto* field = qobject_cast<const QLineEdit*>(place.object.data())) {
        _typed[path] = FieldState::of(*field);
      }
    }
    _statesBefore = _scene.statesMade;
    for (std::size_t requests = 1 + below(4); requests > 0; --requests) {
      RegionState* state = _scene.states.at(below(_scene.states.size()));
      QString done = QStringLiteral("no change in region %1").arg(state->region());
      state->change([&] {
        if (percent(90)) {
          done = edit(state->region());
        }
      });
      what += done;
    }
    _scene.rebuilding = true;
    _tree->flush();
    _scene.rebuilding = false;
    if (!_scene.handlerInRebuild.isEmpty()) {
      error = _scene.handlerInRebuild + QStringLiteral(" ran inside the rebuild");
    }
    return what.join(QStringLiteral("; "));
  }

  QString typeIntoFields() {
    std::vector<QLineEdit*> fields;
    for (const auto& [path, place] : _survey) {
      if (auto* field = qobject_cast<QLineEdit*>(place.object.data())) {
        fields.push_back(field);
      }
    }
    if (fields.empty()) {
      return QStringLiteral("no field to type into");
    }
    static const std::array<QString, 5> words = {QStringLiteral("kept"), QStringLiteral("a"),
                                                 QStringLiteral("typed text"), QStringLiteral("42"),
                                                 QStringLiteral("x y")};
    for (std::size_t n = 1 + below(3); n > 0; --n) {
      QLineEdit* field = fields.at(below(fields.size()));
      for (std::size_t keys = 1 + below(4); keys > 0; --keys) {
        switch (below(8)) {
          case 0:
          case 1:
          case 2:
            QTest::keyClicks(field, words.at(below(words.size())));
            break;
          case 3:
            QTest::keyClick(field, Qt::Key_Backspace);
            break;
          case 4:
            QTest::keyClick(field, percent(50) ? Qt::Key_Left : Qt::Key_Home,
                            percent(70) ? Qt::ShiftModifier : Qt::NoModifier);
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

  // Return on a random action button: its handler of the latest rebuild runs once,
  // and a button without one does nothing.
  QString pressButton(QString& error) {
    // Not a disabled button inside another: the key would go on to the one around it.
    const std::vector<std::pair<QString, const Place*>> buttons = reachable("action button");
    if (buttons.empty()) {
      return QStringLiteral("no button to press");
    }
    const auto& [path, place] = buttons.at(below(buttons.size()));
    _scene.presses.clear();
    QTest::keyClick(qobject_cast<QWidget*>(place->object.data()), Qt::Key_Return);
    const bool enabled = qobject_cast<QWidget*>(place->object.data())->isEnabled();
    const std::vector<int> expected = enabled && place->handlerTag != 0
                                          ? std::vector<int>{place->handlerTag}
                                          : std::vector<int>{};
    if (_scene.presses != expected) {
      QStringList ran;
      for (const int tag : _scene.presses) {
        ran += QString::number(tag);
      }
      error = QStringLiteral("a press on the button at %1 ran handlers [%2], expected [%3]")
                  .arg(path, ran.join(u','),
                       expected.empty() ? QString() : QString::number(place->handlerTag));
    }
    return QStringLiteral("pressed the button at %1").arg(path);
  }

  // Space on a random check box, as its user toggles it: the handler of the latest
  // rebuild runs once, with the state that the box did not show, and a box without
  // one does nothing. What the box shows after the frame is the survey's to check.
  QString toggleCheckBox(QString& error) {
    const std::vector<std::pair<QString, const Place*>> boxes = reachable("check box");
    if (boxes.empty()) {
      return QStringLiteral("no check box to toggle");
    }
    const auto& [path, place] = boxes.at(below(boxes.size()));
    auto* box = qobject_cast<QCheckBox*>(place->object.data());
    const bool was = box->isChecked();
    _scene.toggles.clear();
    QTest::keyClick(box, Qt::Key_Space);
    using Toggles = std::vector<std::pair<int, bool>>;
    const Toggles expected =
        box->isEnabled() && place->handlerTag != 0 ? Toggles{{place->handlerTag, !was}} : Toggles{};
    if (_scene.toggles != expected) {
      QStringList ran;
      for (const auto& [tag, checked] : _scene.toggles) {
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

  // The places of a kind that a key can reach: not a disabled control inside a
  // button, where the key would go on to the button around it.
  [[nodiscard]] std::vector<std::pair<QString, const Place*>> reachable(const char* kind) const {
    std::vector<std::pair<QString, const Place*>> found;
    for (const auto& [path, place] : _survey) {
      const auto* widget = qobject_cast<const QWidget*>(place.object.data());
      if (place.kindName == QLatin1String(kind) && widget != nullptr &&
          (widget->isEnabled() || !insideAButton(widget))) {
        found.emplace_back(path, &place);
      }
    }
    return found;
  }

  // ------------------------------------------------------------- checks ----

  // Right after the frame, before the event loop runs: the places, what was
  // typed, what left; then the window against a fresh mount; then, after the
  // event loop's deletions, what is left over.
  QString check() {
    Survey now;
    Surveyor surveyor(_scene, _survey.empty() ? nullptr : &_survey, _statesBefore);
    if (QString error = surveyor.run(_tree->window(), now); !error.isEmpty()) {
      return error + u'\n' + compareWithFreshMount();
    }
    if (QString error = checkTyped(now); !error.isEmpty()) {
      return error;
    }
    const std::vector<std::pair<QString, Place>> gone = goneSince(now);
    for (const auto& [path, place] : gone) {
      const auto* widget = qobject_cast<const QWidget*>(place.object.data());
      if (widget != nullptr ? _tree->window()->isAncestorOf(widget) : !place.object.isNull()) {
        return QStringLiteral("the %1 that was at %2 is still there after its place went")
            .arg(place.kindName, path);
      }
    }
    _survey = std::move(now);
    if (QString error = compareWithFreshMount(); !error.isEmpty()) {
      return error;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& [path, place] : gone) {
      if (place.object) {
        return QStringLiteral("the %1 that was at %2 was never deleted").arg(place.kindName, path);
      }
    }
    return checkLeftOver();
  }

  // What was typed stays where the field stayed; a new field starts empty.
  [[nodiscard]] QString checkTyped(const Survey& now) const {
    for (const auto& [path, place] : now) {
      const auto* field = qobject_cast<const QLineEdit*>(place.object.data());
      if (field == nullptr) {
        continue;
      }
      const FieldState state = FieldState::of(*field);
      const auto typed = _typed.find(path);
      if (typed != _typed.end() && _survey.at(path).objectSerial == place.objectSerial) {
        if (state != typed->second) {
          return QStringLiteral("at %1 the field holds %2, expected %3")
              .arg(path, state.toString(), typed->second.toString());
        }
      } else if (!state.text.isEmpty() || state.undo || state.redo) {
        return QStringLiteral("at %1 a new field holds %2").arg(path, state.toString());
      }
    }
    return {};
  }

  // What the last survey had that `now` has not.
  [[nodiscard]] std::vector<std::pair<QString, Place>> goneSince(const Survey& now) const {
    std::vector<std::pair<QString, Place>> gone;
    for (const auto& [path, place] : _survey) {
      const auto found = now.find(path);
      if (place.object &&
          (found == now.end() || found->second.objectSerial != place.objectSerial)) {
        gone.emplace_back(path, place);
      }
    }
    return gone;
  }

  // No widget but the window's own, and as many elsewhere as before the session.
  QString checkLeftOver() {
    const qsizetype elsewhere =
        widgetsOfOurs() - (_tree->window()->findChildren<QWidget*>().size() + 1);
    if (_widgetsBefore < 0) {
      _widgetsBefore = elsewhere;
      return {};
    }
    if (elsewhere == _widgetsBefore) {
      return {};
    }
    QStringList outside;
    for (QWidget* widget : QApplication::allWidgets()) {
      if (widget != _tree->window() && !_tree->window()->isAncestorOf(widget) &&
          widget->windowType() != Qt::Desktop) {
        outside += QStringLiteral("%1 %2x%3%4")
                       .arg(kindOf(widget))
                       .arg(widget->width())
                       .arg(widget->height())
                       .arg(widget->isVisible() ? " visible" : "");
      }
    }
    return QStringLiteral("widgets outside the window: %1").arg(outside.join(QStringLiteral(", ")));
  }

  // Every widget but Qt's desktop widgets, which it makes the first time it
  // needs one for a screen and keeps.
  static qsizetype widgetsOfOurs() {
    const QWidgetList all = QApplication::allWidgets();
    return std::count_if(all.begin(), all.end(),
                         [](const QWidget* w) { return w->windowType() != Qt::Desktop; });
  }

  QString compareWithFreshMount() {
    return differenceFromFreshMount(_tree->window(), Region<0>{.scene = &_scene, .id = 0});
  }

  // --------------------------------------------------------- reporting ----

  void remember(int step, const QString& what) { _recent.remember(step, what); }
  [[nodiscard]] QString report(int step, const QString& error) const {
    return _recent.report(step, error);
  }

  std::uint64_t _seed;
  Scene _scene;
  Chance _chance{_seed, _scene};
  std::unique_ptr<ui::qt::ElementTree> _tree;
  Survey _survey;
  std::map<QString, FieldState> _typed;
  std::uint64_t _statesBefore = 0;
  qsizetype _widgetsBefore = -1;
  RecentSteps _recent{_seed, 8};
};

}  // namespace

// A screen in turn after another, and how a button is held: the data of the
// tests below.
using Screens = std::vector<Description>;
using AroundButton = std::function<Description(Description button)>;
Q_DECLARE_METATYPE(Screens)
Q_DECLARE_METATYPE(AroundButton)

class TreeTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { ui::qt::registerRealiser<CheckBoxRealiser>(); }
  void init() { failOnQtWarnings(); }
  void randomEditsMatchAFreshMount_data();
  void randomEditsMatchAFreshMount();
  void sequenceMatchesAFreshMount_data();
  void sequenceMatchesAFreshMount();
  void pressCallsTheLatestHandler_data();
  void pressCallsTheLatestHandler();
  void checkBoxShowsItsDescription_data();
  void checkBoxShowsItsDescription();
};

void TreeTest::randomEditsMatchAFreshMount_data() {
  addSeedRows({1ULL, 2ULL});
}

void TreeTest::randomEditsMatchAFreshMount() {
  QFETCH(quint64, seed);
  qInfo("edits with seed %llu (reproduce with CORVALE_SEED=%llu)", seed, seed);
  Session session(seed);
  const QString error = session.run(stepsOr(600));
  if (!error.isEmpty()) {
    qInfo().noquote() << error;  // in full: the failure's own message is cut short
  }
  QVERIFY2(error.isEmpty(), qPrintable(error.section(u'\n', 0, 0)));
}

namespace {

ui::TextLabel label(std::string text, std::size_t style) {
  return ui::TextLabel{.text = std::move(text), .style = labelStyles().at(style)};
}

ui::ActionButton increment() {
  return ui::ActionButton{.icon = ui::Icon{}, .tooltip = "Increment"};
}

ui::ApplicationShell shellAround(Description home) {
  return ui::ApplicationShell{.title = "Tree test",
                              .theme = themes().at(0).theme,
                              .supportedLocales = localeSets().at(0),
                              .home = std::move(home)};
}

// A shown shell whose home is a Stage, for a test to show screens in.
struct StageFixture {
  ui::qt::ElementTree tree{(parkThePointer(), shellAround(Stage{}))};
  StageState& stage = *Newest<StageState>::get();
  bool exposed = (tree.window()->show(), QTest::qWaitForWindowExposed(tree.window()));

  void show(std::function<Description()> describe) {
    stage.show(std::move(describe));
    tree.flush();
  }
};

}  // namespace

// Screens in turn that each once left the window unlike a fresh mount of the
// last one, or brought it down; random edits reach them only now and then.
void TreeTest::sequenceMatchesAFreshMount_data() {
  QTest::addColumn<Screens>("screens");
  QTest::newRow("a page without an action button") << Screens{
      ui::PageLayout{.topBar = ui::TopBar{.title = label("Title", 0)}, .body = label("Body", 0)}};
  QTest::newRow("a page with nothing of any height")
      << Screens{ui::PageLayout{.topBar = ui::Column{}, .body = ui::Column{}}};
  // Back and forth below a composed kind that stays: each new layout is made
  // right after the old one is deleted, at its address (see below).
  QTest::newRow("a layout replaced below a composed kind")
      << Screens{Captioned{.caption = "x", .inner = ui::Column{.children = {label("a", 0)}}},
                 Captioned{.caption = "y", .inner = ui::Centre{.child = label("b", 0)}},
                 Captioned{.caption = "x", .inner = ui::Column{.children = {label("a", 0)}}}};
  QTest::newRow("an empty label restyled")
      << Screens{ui::Column{.children = {label("", 1)}}, ui::Column{.children = {label("", 3)}},
                 ui::Column{.children = {label("", 0)}}};
  QTest::newRow("a label emptied") << Screens{ui::Column{.children = {label("Count", 2)}},
                                              ui::Column{.children = {label("", 2)}}};
  // Tab and the screen reader reach the new field first, as the screen shows it.
  QTest::newRow("a field brought in above an older button")
      << Screens{ui::Column{.children = {label("0", 0), increment()}},
                 ui::Column{.children = {ui::EntryField{}, increment()}}};
}

void TreeTest::sequenceMatchesAFreshMount() {
  QFETCH(Screens, screens);
  StageFixture f;
  QVERIFY(f.exposed);
  for (const Description& screen : screens) {
    f.stage.show([screen] { return screen; });
    {
      // Blocks of a layout's size held across the frame, so that the allocator
      // has none of them spare and a layout deleted in the frame is the block the
      // next one is given: its address reused, as happens now and then in a long
      // session. (Under AddressSanitizer no address is reused so soon.)
      using Block = std::array<char, sizeof(QVBoxLayout)>;
      std::vector<std::unique_ptr<Block>> held(64);
      for (auto& block : held) {
        block = std::make_unique<Block>();
      }
      f.tree.flush();
    }
    const QString difference = differenceFromFreshMount(f.tree.window(), shellAround(screen));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
  }
}

// Handlers are not part of a description's equality, so a rebuild that only
// swaps the handler changes nothing on screen; the press must still reach the
// new one, wherever the button stands.
void TreeTest::pressCallsTheLatestHandler_data() {
  QTest::addColumn<AroundButton>("around");
  QTest::newRow("on its own") << AroundButton{[](Description button) { return button; }};
  QTest::newRow("on a page") << AroundButton{[](Description button) -> Description {
    return ui::PageLayout{.topBar = ui::TopBar{.title = ui::TextLabel{.text = "Title"}},
                          .body = ui::Centre{.child = ui::TextLabel{.text = "0"}},
                          .actionButton = std::move(button)};
  }};
  QTest::newRow("in a column") << AroundButton{[](Description button) -> Description {
    return ui::Column{.children = {ui::TextLabel{.text = "0"}, std::move(button)}};
  }};
  QTest::newRow("below a composed kind") << AroundButton{[](Description button) -> Description {
    return Captioned{
        .caption = "x", .shape = Captioned::Shape::centred, .inner = std::move(button)};
  }};
}

void TreeTest::pressCallsTheLatestHandler() {
  QFETCH(AroundButton, around);
  StageFixture f;
  QVERIFY(f.exposed);
  std::vector<QString> calls;
  const auto describe = [&](const QString& name) {
    return [&calls, around, name] {
      ui::ActionButton button = increment();
      button.onPress = [&calls, name] { calls.push_back(name); };
      return around(button);
    };
  };
  QVERIFY(describe(QStringLiteral("first"))() == describe(QStringLiteral("second"))());

  f.show(describe(QStringLiteral("first")));
  QPointer<QAbstractButton> button = f.tree.window()->findChild<QAbstractButton*>();
  QVERIFY(button);
  const ui::Probe before = ui::probe();
  f.show(describe(QStringLiteral("second")));
  QCOMPARE(f.tree.window()->findChild<QAbstractButton*>(), button.data());
  QCOMPARE(ui::probe().settingsApplied - before.settingsApplied, 0U);  // nothing to set on screen

  QTest::mouseClick(button, Qt::LeftButton);
  QCOMPARE(calls, std::vector<QString>{QStringLiteral("second")});
}

// The check box is the description's: the user's click asks its handler, which
// may change the state or not, and only a rebuild changes what the box shows; a
// rebuild that sets the state is no click, and calls no handler.
void TreeTest::checkBoxShowsItsDescription_data() {
  QTest::addColumn<bool>("clicked");
  QTest::addColumn<bool>("stateFollows");
  QTest::addColumn<bool>("stateChecksItself");
  QTest::addColumn<bool>("shown");
  QTest::addColumn<std::vector<bool>>("handlerCalls");
  QTest::newRow("a click that the state follows")
      << true << true << false << true << std::vector<bool>{true};
  QTest::newRow("a click that the state refuses")
      << true << false << false << false << std::vector<bool>{true};
  QTest::newRow("the state checks it itself")
      << false << false << true << true << std::vector<bool>{};
}

void TreeTest::checkBoxShowsItsDescription() {
  QFETCH(bool, clicked);
  QFETCH(bool, stateFollows);
  QFETCH(bool, stateChecksItself);
  QFETCH(bool, shown);
  QFETCH(std::vector<bool>, handlerCalls);
  StageFixture f;
  QVERIFY(f.exposed);
  bool checked = false;
  std::vector<bool> calls;
  const auto describe = [&] {
    return ui::Column{
        .children = {CheckBox{.label = "Box", .checked = checked, .onToggle = [&](bool asked) {
                                calls.push_back(asked);
                                if (stateFollows) {
                                  f.stage.change([&] { checked = asked; });
                                }
                              }}}};
  };
  f.show(describe);
  auto* box = f.tree.window()->findChild<QCheckBox*>();
  QVERIFY(box);
  if (clicked) {
    QTest::mouseClick(box, Qt::LeftButton);
  }
  if (stateChecksItself) {
    f.stage.change([&] { checked = true; });
  }
  f.tree.flush();
  QCOMPARE(calls, handlerCalls);
  QCOMPARE(box->isChecked(), shown);
  QCOMPARE(checked, shown);
}

QTEST_MAIN(TreeTest)
#include "tree_test.moc"
