#pragma once

// The widget tree under a window as text, and a window against a new element
// tree mounted from the same description: every widget and layout in layout
// order, with what the realisers set and where it ended up, then the focus
// chain and what a screen reader is given. Two windows that show the same
// thing give the same text.
//
// What a widget of a kind's own Qt class shows (a label's text, a button's
// state) is that kind's row's to say, in the table of kinds
// (tests/tree/kinds.h), which defines `shownKindOf`; the dump knows no kind.

#include <QAccessible>
#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QImage>
#include <QMetaObject>
#include <QSet>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <cstddef>
#include <typeindex>

#include "ui/description.h"
#include "ui/qt/tree/element_tree.h"

namespace tree_test {

inline QString colour(const QColor& c) {
  return c.name(QColor::HexArgb);
}

// What a widget draws itself, without the widgets inside it (whose own state,
// such as typed text, a fresh mount does not have), as a hash of its pixels.
inline QString picture(QWidget* widget) {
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
// never its text (which keeps a margin from them), however little height it has:
// the outer 4 px each side, which take in the outline (2 px inside the edge) as
// well as the focus indicator over it.
inline QString edges(QWidget* widget) {
  const QImage image = widget->grab().toImage();
  if (image.isNull()) {
    return QStringLiteral(" none");  // no room to be drawn in
  }
  QString text;
  const int w = image.width();
  for (const int x : {0, 1, 2, 3, w - 4, w - 3, w - 2, w - 1}) {
    for (const int y : {0, image.height() / 2, image.height() - 1}) {
      text += u' ' + colour(image.pixelColor(x, y));
    }
  }
  return text;
}

// What the table of kinds says of a widget of a Qt class of a kind's own (a
// label, a line edit, a button, a check box): the row of the most derived such
// class that the widget is, so that a check box is never taken for the button
// that it also is.
struct ShownKind {
  std::type_index kind;
  const char* name;                         // the row's name
  const QMetaObject* qtClass;               // what the kind is realised as
  QString (*dump)(QWidget& widget);         // what its realiser set on it, for the dump's line
  QString (*shows)(const QWidget& widget);  // what a user reads of it, for the focus chain
};

// The row whose class `widget` is, of the most derived class; null if it is of
// no kind's own class.
const ShownKind* shownKindOf(const QWidget* widget);

// What a user sees a widget as: the Qt class of its kind's own, else its own class.
inline QString kindOf(const QWidget* widget) {
  if (widget->isWindow()) {
    return QStringLiteral("window");
  }
  if (const ShownKind* shown = shownKindOf(widget)) {
    return QString::fromLatin1(shown->qtClass->className());
  }
  return QString::fromLatin1(widget->metaObject()->className());
}

// A widget of no kind's own class that draws what it shows itself, rather than
// through widgets inside it: one with no layout that is no window (an icon where
// only widgets go). Of a kind's own class, its row's dump says whether it does.
inline bool drawsItself(const QWidget* widget) {
  return widget->layout() == nullptr && !widget->isWindow();
}

// A rectangle as the dump writes it.
inline QString rect(const QRect& r) {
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
    if (const ShownKind* shown = shownKindOf(w)) {
      text += shown->dump(*w);
    } else if (drawsItself(w)) {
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

  // What a widget shows a user, in one line: its kind, what its row says a
  // user reads of it (else its tooltip) and where it is.
  [[nodiscard]] QString shows(const QWidget* w) const {
    QString text = kindOf(w);
    if (const ShownKind* shown = shownKindOf(w)) {
      text += shown->shows(*w);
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
                            .arg(item->alignment().toInt()));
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
inline QString difference(const QStringList& got, const QStringList& want) {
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
inline void settle() {
  for (int level = 0; level < 32; ++level) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  }
  QCoreApplication::processEvents();
}

// Before any window shows: a widget shown under the pointer is drawn hovered,
// and the offscreen platform's pointer starts inside every window.
inline void parkThePointer() {
  QCursor::setPos(-10000, -10000);
}

// How `window` differs from a new element tree's window for `root`; nothing if
// it does not.
inline QString differenceFromFreshMount(QWidget* window, const ui::Description& root) {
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

}  // namespace tree_test
