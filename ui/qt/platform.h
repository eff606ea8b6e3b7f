#pragma once

class QLocale;
class QString;

namespace ui::qt {

// Process-wide settings that a control describes but does not make: the host
// makes them (one application title, one locale, one text direction).
class Platform {
 public:
  virtual void applicationTitle(const QString& title) = 0;
  virtual void applicationLocale(const QLocale& locale) = 0;

 protected:
  ~Platform() = default;
};

}  // namespace ui::qt
