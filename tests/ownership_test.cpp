// Who owns what in the layer, and what follows from it: the action button stays
// above the controls that a later rebuild brings into the body, a connection ends
// with the element that made it, and a painting's drawers hold it guarded.

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "stage.h"
#include "ui/build_context.h"
#include "ui/controls.h"
#include "ui/qt/tree/element_tree.h"
#include "ui/state_object.h"
#include "warnings.h"

namespace {

ui::Description page(std::size_t labels, std::function<void()> onPress) {
  ui::Column column;
  for (std::size_t i = 0; i < labels; ++i) {
    column.children.emplace_back(ui::TextLabel{.text = "label " + std::to_string(i)});
  }
  return ui::PageLayout{
      .topBar = ui::TopBar{.title = ui::TextLabel{.text = "Title"}},
      .body = ui::Centre{.child = std::move(column)},
      .actionButton = ui::ActionButton{
          .icon = ui::Icon{}, .tooltip = "Increment", .onPress = std::move(onPress)}};
}

struct Fixture {
  ui::qt::ElementTree tree{
      ui::ApplicationShell{.title = "Ownership",
                           .theme = ui::Theme::fromPrimaryFamily(ui::ColourFamily::blue()),
                           .supportedLocales = {{.language = "en", .country = "US"}},
                           .home = Stage{}}};
  StageState& stage = *Newest<StageState>::get();

  void show(const ui::Description& next) {
    stage.show([next] { return next; });
    tree.flush();
  }
};

// The topmost of the window's child widgets: the last in stacking order.
QWidget* topmost(QWidget* window) {
  QWidget* top = nullptr;
  for (QObject* child : window->children()) {
    if (auto* widget = qobject_cast<QWidget*>(child); widget != nullptr && widget->isVisible()) {
      top = widget;
    }
  }
  return top;
}

}  // namespace

class OwnershipTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { failOnQtWarnings(); }

  void actionButtonStaysAboveLaterControls() {
    Fixture f;
    f.show(page(1, [] {}));
    QWidget* window = f.tree.window();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* button = window->findChild<QAbstractButton*>();
    QCOMPARE(topmost(window), button);
    f.show(page(3, [] {}));  // two new labels join the window after the button
    QCOMPARE(window->findChildren<QLabel*>().size(), 4);
    QCOMPARE(window->findChild<QAbstractButton*>(), button);
    QCOMPARE(topmost(window), button);
  }

  // The press connection's context object belongs to the button's element: once
  // the element is gone, a click on the widget (still alive until the event loop
  // deletes it) reaches no handler and no gone element.
  void pressConnectionEndsWithItsElement() {
    Fixture f;
    int presses = 0;
    f.show(page(1, [&presses] { ++presses; }));
    QPointer<QAbstractButton> button = f.tree.window()->findChild<QAbstractButton*>();
    QVERIFY(button);
    button->click();
    QCOMPARE(presses, 1);
    f.show(ui::TextLabel{.text = "no page"});
    QVERIFY(button);  // deleted from the event loop, not yet
    button->click();
    QCOMPARE(presses, 1);
  }
};

QTEST_MAIN(OwnershipTest)
#include "ownership_test.moc"
