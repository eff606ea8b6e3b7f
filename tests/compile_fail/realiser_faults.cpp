// A realiser and the faults it can have, one per case: built with none of the
// FAULT_ macros it is sound and compiles; each macro makes one fault, and the
// build must fail with the message that tests/compile_fail/CMakeLists.txt
// expects, naming ToggleRealiser. The realiser is registered as registry.cpp
// registers the layer's own.
#include <QObject>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "ui/controls.h"
#include "ui/qt/control_handle.h"
#include "ui/qt/part.h"
#include "ui/qt/realiser.h"
#include "ui/qt/registry.h"

namespace {

// A kind with a setting, a child and a handler; every realiser declares every
// hook whatever its kind holds.
struct Toggle {
  using Role = ui::Control;

  std::string label;
  ui::Description child;
  std::function<void()> onToggle{};
#if defined(FAULT_MANY_FIELDS)
  int b = 0, c = 0, d = 0, e = 0, f = 0, g = 0;
#endif

  friend bool operator==(const Toggle& a, const Toggle& b) {
    return a.label == b.label && a.child == b.child;
  }
};

class ToggleWidget final : public QWidget {
 public:
  void setChild(ui::qt::WidgetOrLayout /*child*/) {}
};

class ToggleRealiser final : public ui::qt::Realiser<ToggleRealiser, Toggle, ToggleWidget> {
 public:
#if defined(FAULT_MISSPELT_PLACES)
  static constexpr auto place = std::tuple{ui::qt::slot(&Toggle::child, &ToggleWidget::setChild)};
#elif defined(FAULT_SLOT_MISSING)
  static constexpr std::tuple<> places{};
#elif defined(FAULT_PRIVATE_PLACES)
 private:
  static constexpr auto places = std::tuple{ui::qt::slot(&Toggle::child, &ToggleWidget::setChild)};

 public:
#else
  static constexpr auto places = std::tuple{ui::qt::slot(&Toggle::child, &ToggleWidget::setChild)};
#endif

#if defined(FAULT_MISSPELT_MAKE)
  [[nodiscard]] std::unique_ptr<ToggleWidget> mak(const ui::qt::ControlHandle& /*handle*/,
                                                  QObject& /*connections*/) const {
    return std::make_unique<ToggleWidget>();
  }
#elif defined(FAULT_WRONG_MAKE)
  [[nodiscard]] std::unique_ptr<ToggleWidget> make(const ui::qt::ControlHandle& /*handle*/) const {
    return std::make_unique<ToggleWidget>();
  }
#elif defined(FAULT_NO_MAKE)
#elif defined(FAULT_OVERLOADED_MAKE)
  [[nodiscard]] std::unique_ptr<ToggleWidget> make(const ui::qt::ControlHandle& /*handle*/,
                                                   QObject& /*connections*/) const {
    return std::make_unique<ToggleWidget>();
  }
  [[nodiscard]] std::unique_ptr<ToggleWidget> make(const ui::qt::ControlHandle& /*handle*/) const {
    return std::make_unique<ToggleWidget>();
  }
#elif defined(FAULT_PRIVATE_MAKE)
 private:
  [[nodiscard]] std::unique_ptr<ToggleWidget> make(const ui::qt::ControlHandle& /*handle*/,
                                                   QObject& /*connections*/) const {
    return std::make_unique<ToggleWidget>();
  }

 public:
#else
  [[nodiscard]] std::unique_ptr<ToggleWidget> make(const ui::qt::ControlHandle& /*handle*/,
                                                   QObject& /*connections*/) const {
    return std::make_unique<ToggleWidget>();
  }
#endif

#if defined(FAULT_MISSPELT_APPLY)
  void aply(ToggleWidget& /*widget*/, const Toggle* /*previous*/, const Toggle& /*next*/,
            const ui::qt::ControlHandle& /*handle*/) const {}
#elif defined(FAULT_TEMPLATE_APPLY)
  void apply(ToggleWidget& /*widget*/, const Toggle* /*previous*/, const auto& /*next*/,
             const ui::qt::ControlHandle& /*handle*/) const {}
#elif defined(FAULT_WRONG_APPLY)
  void apply(ToggleWidget& /*widget*/, const Toggle* /*previous*/, const Toggle& /*next*/,
             const ui::BuildContext& /*context*/) const {}
#elif defined(FAULT_NO_APPLY)
#elif defined(FAULT_PRIVATE_APPLY)
 private:
  void apply(ToggleWidget& /*widget*/, const Toggle* /*previous*/, const Toggle& /*next*/,
             const ui::qt::ControlHandle& /*handle*/) const {}
#else
  void apply(ToggleWidget& /*widget*/, const Toggle* /*previous*/, const Toggle& /*next*/,
             const ui::qt::ControlHandle& /*handle*/) const {}
#endif
};

}  // namespace

std::size_t registered() {
  static const ui::qt::Registry<ToggleRealiser> registry;
  return registry.byKind.size();
}
