// The plain Qt program that the benchmarks hold the application against.

#include <QApplication>
#include <QLocale>
#include <QStyleFactory>

#include "window.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setApplicationDisplayName(QStringLiteral("Corvale Demo"));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  baseline::Window window;
  window.show();
  return QApplication::exec();
}
