#pragma once

class QLocale;
class QString;

namespace ui::qt {

// The settings that belong to the whole process, which a control describes but
// does not make: the host makes them (one application title, one locale and its
// text direction).
class ProcessSettings {
 public:
  virtual void setApplicationTitle(const QString& title) = 0;
  virtual void setApplicationLocale(const QLocale& locale) = 0;

 protected:
  ~ProcessSettings() = default;
};

}  // namespace ui::qt
