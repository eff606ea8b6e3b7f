#pragma once

// The window that a start put on screen, found as a person finds it: the one
// window of the application that is shown (tool tips and menus are windows of
// other types). Null where none is, or more than one.

#include <QApplication>
#include <QWidget>

inline QWidget* shownWindow() {
  QWidget* shown = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->windowType() == Qt::Window && widget->isVisible()) {
      if (shown != nullptr) {
        return nullptr;
      }
      shown = widget;
    }
  }
  return shown;
}
