#pragma once

#include <QRegularExpression>
#include <QTest>

// Every Qt warning fails the running test, but for the offscreen platform's notes
// that it has no window manager to pass size hints to or raise a window with.
inline void failOnQtWarnings() {
  QTest::failOnWarning(QRegularExpression(
      QStringLiteral("^(?!This plugin does not support (propagateSizeHints|raise)\\(\\)$).*")));
}
