/*
 * Chooses an object's accessible interface by trying casts to the layer's widgets in turn,
 * whatever class name is passed.
 */
#include "ui/qt/controls/roles.h"

#include <QAccessibleWidget>
#include <QString>

#include "ui/qt/accessibility/entry_field_accessible.h"
#include "ui/qt/controls/application_shell.h"
#include "ui/qt/controls/entry_field.h"
#include "ui/qt/controls/top_bar.h"

namespace ui::qt {

QAccessibleInterface* accessibleInterfaceFor(const QString& /*className*/, QObject* object) {
  if (auto* window = qobject_cast<ShellWindow*>(object)) {
    return new QAccessibleWidget(window, QAccessible::Window);
  }
  if (auto* bar = qobject_cast<TopBarWidget*>(object)) {
    return new QAccessibleWidget(bar, QAccessible::ToolBar);
  }
  if (auto* field = qobject_cast<EntryFieldWidget*>(object)) {
    return accessibleEntryField(field);
  }
  // Null lets Qt go on to its other factories, so the remaining widgets keep the interfaces those
  // give.
  return nullptr;
}

}  // namespace ui::qt
