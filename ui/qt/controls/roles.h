#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace ui::qt {

// An accessibility factory for the layer's own widgets, where Qt's would present
// them as unnamed fillers: the shell's window is a frame named by its title, as
// screen readers announce windows, and the top bar is a tool bar; the entry field
// is Qt's line edit with its characters' boxes where they are drawn. The host
// installs it (QAccessible::installFactory), once per process.
QAccessibleInterface* accessibleInterfaceFor(const QString& className, QObject* object);

}  // namespace ui::qt
