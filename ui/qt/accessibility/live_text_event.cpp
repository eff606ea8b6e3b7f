// How a live value reaches a screen reader with Qt 6.8 and later: Qt's own
// announcement event, which its AT-SPI bridge sends as object:announcement with the
// text, and which screen readers speak as it comes (Orca since version 45), wherever
// the focus is, without changing any object's name or description.

#include <QAccessible>
#include <QString>
#include <QWidget>

#include "ui/qt/accessibility/live_text.h"

namespace ui::qt {

void announceLiveText(QWidget& source, const QString& text) {
  if (!QAccessible::isActive()) {
    return;
  }
  // From the window, not the label: Orca drops an event that follows another of its
  // kind from the same application within 0.1 s, unless it comes from the window or
  // the focused object, so a label's second announcement in a quick run of presses
  // would never be heard. Polite: said after what the screen reader is saying, never
  // cutting a control's own name short.
  QAccessibleAnnouncementEvent event(source.window(), text);
  event.setPoliteness(QAccessible::AnnouncementPoliteness::Polite);
  QAccessible::updateAccessibility(&event);
}

void announceNotice(QWidget& subject, const QString& text) {
  announceLiveText(subject, text);
}

}  // namespace ui::qt
