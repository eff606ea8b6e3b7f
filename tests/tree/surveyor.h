#pragma once

// The places of the screen as the element tree should have them, from the
// description down (composed kinds built, stateful kinds shown from their
// region), each with what is on screen there. A place is a path of slot
// numbers; a composed or stateful place has one slot, 0. What each kind's place
// must show, and what it is realised as, is its row's in the table of kinds
// (tests/tree/kinds.h), which also defines `Surveyor::visit`, where a
// description finds its row.

#include <QColor>
#include <QImage>
#include <QLayout>
#include <QLayoutItem>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <typeindex>
#include <vector>

#include "tests/tree/dump.h"
#include "tests/tree/scene.h"
#include "ui/build_context.h"
#include "ui/controls.h"
#include "ui/description.h"
#include "ui/qt/tree/to_qt.h"

namespace tree_test {

template <class Kind>
struct Row;

// "a label", "an icon".
inline QString aKind(const QString& kind) {
  const bool vowel = !kind.isEmpty() && QStringLiteral("aeiou").contains(kind.front());
  return (vowel ? QStringLiteral("an ") : QStringLiteral("a ")) + kind;
}

// The things that a layout places, in its order: widgets and layouts, not the
// stretches between them.
inline std::vector<QObject*> placedIn(const QLayout* layout) {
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

inline QObject* placedAt(const QLayout* layout, std::size_t index) {
  const std::vector<QObject*> placed = placedIn(layout);
  return index < placed.size() ? placed.at(index) : nullptr;
}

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
inline constexpr const char* serialProperty = "treeTestSerial";

inline std::uint64_t serialOf(const QObject* object) {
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

  // What a place of `Kind` holds, as what its row says it is realised as
  // (`Row<Kind>::Realised`); null, and a failure, if it is something else or a
  // widget of another kind's own class, such as a check box where an action
  // button goes.
  template <class Kind>
  typename Row<Kind>::Realised* expect(const At& at, const char* what) {
    auto* typed = qobject_cast<typename Row<Kind>::Realised*>(at.realised);
    const auto* widget = qobject_cast<const QWidget*>(at.realised);
    const ShownKind* shown = widget != nullptr ? shownKindOf(widget) : nullptr;
    if (typed != nullptr && (shown == nullptr || shown->kind == typeid(Kind))) {
      return typed;
    }
    QString found = QStringLiteral("nothing");
    if (shown != nullptr) {
      found = aKind(QLatin1String(shown->name));
    } else if (at.realised != nullptr) {
      found = QString::fromLatin1(at.realised->metaObject()->className());
    }
    fail(at.path, QStringLiteral("expected %1, found %2").arg(QLatin1String(what), found));
    return nullptr;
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

}  // namespace tree_test
