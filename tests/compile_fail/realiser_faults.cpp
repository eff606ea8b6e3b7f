// A realiser and the faults it can have, one per rule that the compiler holds a
// realiser to: built with none of the FAULT_ macros it is sound and compiles;
// each macro makes one fault, and the build must fail with the message that
// tests/compile_fail/CMakeLists.txt expects, naming ToggleRealiser. The realiser
// is registered as a program registers a kind of its own.
#include <QObject>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/build_context.h"
#include "ui/controls.h"
#include "ui/qt/tree/control_handle.h"
#include "ui/qt/tree/part.h"
#include "ui/qt/tree/realiser.h"
#include "ui/qt/tree/registry.h"
#include "ui/theme.h"

namespace {

// A kind with a setting, a child, a list of children and a handler; every
// realiser declares every hook whatever its kind holds.
struct Toggle {
  using Role = ui::Control;

  std::string label;
  ui::Description child;
  std::vector<ui::Description> more{};
  std::function<void()> onToggle{};

  friend bool operator==(const Toggle& a, const Toggle& b) {
    return a.label == b.label && a.child == b.child && a.more == b.more;
  }
};

class ToggleWidget final : public QWidget {
 public:
  void setChild(ui::qt::WidgetOrLayout /*child*/) {}
  void setLabel(ui::qt::WidgetOrLayout /*label*/) {}
  void placeMore(std::size_t /*index*/, ui::qt::WidgetOrLayout /*child*/) {}
};

#if defined(FAULT_MADE_OF_NO_WIDGET)
using Made = QObject;  // neither a widget, nor a layout, nor a painting
#else
using Made = ToggleWidget;
#endif

class ToggleRealiser final : public ui::qt::Realiser<ToggleRealiser, Toggle, Made> {
 public:
#if defined(FAULT_PLACE_OF_NO_DESCRIPTION)
  static constexpr auto places = std::tuple{ui::qt::slot(&Toggle::label, &ToggleWidget::setLabel),
                                            ui::qt::slot(&Toggle::more, &ToggleWidget::placeMore)};
#elif defined(FAULT_LIST_NOT_LAST)
  static constexpr auto places = std::tuple{ui::qt::slot(&Toggle::more, &ToggleWidget::placeMore),
                                            ui::qt::slot(&Toggle::child, &ToggleWidget::setChild)};
#else
  static constexpr auto places = std::tuple{ui::qt::slot(&Toggle::child, &ToggleWidget::setChild),
                                            ui::qt::slot(&Toggle::more, &ToggleWidget::placeMore)};
#endif

#if defined(FAULT_MAKE_WITHOUT_CONNECTIONS)
  [[nodiscard]] std::unique_ptr<Made> make(const ui::qt::ControlHandle& /*handle*/) const {
    return std::make_unique<Made>();
  }
#else
  [[nodiscard]] std::unique_ptr<Made> make(const ui::qt::ControlHandle& /*handle*/,
                                           QObject& /*connections*/) const {
    return std::make_unique<Made>();
  }
#endif

#if defined(FAULT_APPLY_NOT_CONST)
  void apply(Made& /*made*/, const Toggle* /*previous*/, const Toggle& /*next*/,
             const ui::qt::ControlHandle& /*handle*/) {}
#else
  void apply(Made& /*made*/, const Toggle* /*previous*/, const Toggle& /*next*/,
             const ui::qt::ControlHandle& /*handle*/) const {}
#endif

  // The theme in a hook of its own, and the context below left as it is: each
  // hook in one of its two forms.
#if defined(FAULT_THEME_PRIVATE)
 private:
#endif
#if defined(FAULT_THEME_MISSPELT)
  void themes(Made& /*made*/, const ui::Theme& /*theme*/) const {}
#else
  void theme(Made& /*made*/, const ui::Theme& /*theme*/) const {}
#endif

 public:
#if defined(FAULT_CONTEXT_BELOW_MISSPELT)
  static constexpr auto contextBellow = ui::qt::sameContext;
#elif defined(FAULT_CONTEXT_BELOW_NOT_CONST)
  [[nodiscard]] ui::BuildContext contextBelow(const Toggle& /*toggle*/,
                                              const ui::BuildContext& context) {
    return context;
  }
#else
  static constexpr auto contextBelow = ui::qt::sameContext;
#endif
};

}  // namespace

void registerToggle() {
  ui::qt::registerRealiser<ToggleRealiser>();
}
