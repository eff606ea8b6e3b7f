// The declarative layer on its own: matching by kind and place, update requests,
// and what happens when a page goes away.

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "stage.h"
#include "ui/build_context.h"
#include "ui/controls.h"
#include "ui/probe.h"
#include "ui/qt/tree/element_tree.h"
#include "ui/state_object.h"
#include "warnings.h"

namespace {

// A stateful kind whose setting comes from the page above it; each build adds
// the setting it saw to `log`.
struct Inner {
  using Role = ui::Stateful;
  int setting = 0;
  std::vector<int>* log = nullptr;

  [[nodiscard]] std::unique_ptr<ui::StateObjectBase> createState() const;
  friend bool operator==(const Inner&, const Inner&) = default;
};

class InnerState final : public ui::StateObject<Inner> {
 public:
  [[nodiscard]] ui::Description build(const ui::BuildContext& /*context*/) const override {
    description().log->push_back(description().setting);
    return ui::TextLabel{.text = std::to_string(description().setting)};
  }
  void change() {
    requestUpdate([] {});
  }

 private:
  Newest<InnerState> _reachable{*this};
};

std::unique_ptr<ui::StateObjectBase> Inner::createState() const {
  return std::make_unique<InnerState>();
}

// A stateful kind whose button calls the handler that the page above hands it
// (left out of equality, as the action button's is).
struct Relay {
  using Role = ui::Stateful;
  std::function<void()> onPress;

  [[nodiscard]] std::unique_ptr<ui::StateObjectBase> createState() const;
  friend bool operator==(const Relay& /*a*/, const Relay& /*b*/) { return true; }
};

class RelayState final : public ui::StateObject<Relay> {
 public:
  [[nodiscard]] ui::Description build(const ui::BuildContext& /*context*/) const override {
    return ui::ActionButton{
        .icon = ui::Icon{}, .tooltip = "Relay", .onPress = description().onPress};
  }
  void change() {
    requestUpdate([] {});
  }

 private:
  Newest<RelayState> _reachable{*this};
};

std::unique_ptr<ui::StateObjectBase> Relay::createState() const {
  return std::make_unique<RelayState>();
}

// Counts the events of a type registered at run time (QEvent::User and above)
// that reach any object while it exists: on this page, the only such event is
// the element tree's flush.
class PostedByTheLayer final : public QObject {
 public:
  PostedByTheLayer() { QCoreApplication::instance()->installEventFilter(this); }
  PostedByTheLayer(const PostedByTheLayer&) = delete;
  PostedByTheLayer& operator=(const PostedByTheLayer&) = delete;
  ~PostedByTheLayer() override { QCoreApplication::instance()->removeEventFilter(this); }

  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() >= QEvent::User && event->type() <= QEvent::MaxUser) {
      ++count;
    }
    return QObject::eventFilter(watched, event);
  }
};

// A family unlike the default theme's blue, so that a control which falls back to
// the default instead of the shell's theme shows it.
ui::ColourFamily testFamily() {
  ui::ColourFamily family = ui::ColourFamily::blue();
  for (ui::Colour& shade : family.shades) {
    shade.rgb =
        (shade.rgb & 0x00ff00U) | ((shade.rgb & 0xff0000U) >> 16U) | ((shade.rgb & 0xffU) << 16U);
  }
  return family;  // the blues with red and blue swapped
}

ui::Description shell(ui::Description home) {
  return ui::ApplicationShell{.title = "Layer test",
                              .theme = ui::Theme::fromPrimaryFamily(testFamily()),
                              .supportedLocales = {{.language = "en", .country = "US"}},
                              .home = std::move(home)};
}

// A fixture does not stop the test binary: where the window never appears,
// `error` says so and the test in progress fails at its
// `QVERIFY2(f, qPrintable(f.error))`.
struct Fixture {
  ui::qt::ElementTree tree{shell(Stage{})};
  StageState& state = *Newest<StageState>::get();
  QString error;

  Fixture() {
    tree.window()->show();
    if (!QTest::qWaitForWindowExposed(tree.window())) {
      error = QStringLiteral("the window never appeared");
    }
  }

  explicit operator bool() const { return error.isEmpty(); }

  void show(std::function<ui::Description()> describe) {
    state.change([&] { state.describe = std::move(describe); });
    tree.flush();
  }
};

}  // namespace

class LayerTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { failOnQtWarnings(); }
  void sameKindKeepsWidgetAndSetsOnlyWhatChanged();
  void otherKindReplacesWidget();
  void equalDescriptionsSetNothing();
  void columnGrowsAndShrinksByPlace();
  void entryFieldKeepsItsStateWhenSiblingsChange();
  void requestsBeforeAFrameRebuildOnce();
  void requestAfterPageIsGoneDoesNothing();
  void parentsRebuildBeforeTheirChildren();
  void goneButtonNeverCallsAHandler();
  void stateObjectBuildsWithTheNewestHandlers();
  void themeIsInForceBelowTheShell();
  void themeSwappedAtRunTimeRepaintsWithoutReplacing();
  void equalThemeKeepsTheContextBelow();
  void onlyAFrameThatRealisesWalksTheReadingOrder();
  void controlKindWithoutRealiserStopsWithItsName();
};

void LayerTest::sameKindKeepsWidgetAndSetsOnlyWhatChanged() {
  Fixture f;
  QVERIFY2(f, qPrintable(f.error));
  f.show([] { return ui::TextLabel{.text = "one"}; });
  QPointer<QLabel> label = f.tree.window()->findChild<QLabel*>();
  QVERIFY(label);
  const ui::Probe before = ui::probe();
  f.show([] { return ui::TextLabel{.text = "two"}; });
  QCOMPARE(f.tree.window()->findChild<QLabel*>(), label.data());
  QCOMPARE(label->text(), QStringLiteral("two"));
  QCOMPARE(ui::probe().settingsApplied - before.settingsApplied, 1U);
  QCOMPARE(ui::probe().controlsRealised - before.controlsRealised, 0U);
}

void LayerTest::otherKindReplacesWidget() {
  Fixture f;
  QVERIFY2(f, qPrintable(f.error));
  f.show([] { return ui::TextLabel{.text = "label"}; });
  QPointer<QLabel> label = f.tree.window()->findChild<QLabel*>();
  const ui::Probe before = ui::probe();
  f.show([] { return ui::EntryField{.decoration = {.hint = "field"}}; });
  auto* field = f.tree.window()->findChild<QLineEdit*>();
  QVERIFY(field);
  QCOMPARE(field->placeholderText(), QStringLiteral("field"));
  QVERIFY(field->isVisibleTo(f.tree.window()));
  QCOMPARE(ui::probe().controlsReplaced - before.controlsReplaced, 1U);
  QVERIFY(f.tree.window()->findChild<QLabel*>() == nullptr);  // out of the window at once
  QVERIFY(QTest::qWaitFor([&] { return label.isNull(); }));   // and deleted soon after
}

void LayerTest::equalDescriptionsSetNothing() {
  Fixture f;
  QVERIFY2(f, qPrintable(f.error));
  std::vector<int> built;
  const auto page = [&] {
    return ui::Column{.children = {ui::TextLabel{.text = "a"}, ui::EntryField{},
                                   Inner{.setting = 1, .log = &built}}};
  };
  f.show(page);
  built.clear();
  const ui::Probe before = ui::probe();
  f.state.change([] {});
  f.tree.flush();
  // The page alone is built: the state object below, described as before, is not.
  QCOMPARE(ui::probe().rebuilds - before.rebuilds, 1U);
  QVERIFY(built.empty());
  QCOMPARE(ui::probe().settingsApplied - before.settingsApplied, 0U);
  QCOMPARE(ui::probe().controlsRealised - before.controlsRealised, 0U);
}

void LayerTest::columnGrowsAndShrinksByPlace() {
  Fixture f;
  QVERIFY2(f, qPrintable(f.error));
  auto column = [](const std::vector<ui::Description>& children) {
    return [children] { return ui::Column{.children = children}; };
  };
  f.show(column({ui::TextLabel{.text = "a"}}));
  QPointer<QLabel> first = f.tree.window()->findChild<QLabel*>();
  f.show(column({ui::TextLabel{.text = "a"}, ui::TextLabel{.text = "b"}, ui::EntryField{}}));
  QList<QLabel*> labels = f.tree.window()->findChildren<QLabel*>();
  QCOMPARE(labels.size(), 2);
  QVERIFY(labels.contains(first.data()));  // the first place kept its widget
  auto y = [&](QWidget* w) { return w->mapTo(f.tree.window(), QPoint(0, 0)).y(); };
  f.tree.window()->adjustSize();
  QCoreApplication::processEvents();
  QLabel* second = labels.at(0) == first ? labels.at(1) : labels.at(0);
  QVERIFY(y(first) < y(second));
  QVERIFY(y(second) < y(f.tree.window()->findChild<QLineEdit*>()));
  f.show(column({ui::TextLabel{.text = "z"}}));
  QCOMPARE(f.tree.window()->findChildren<QLabel*>().size(), 1);
  QVERIFY(f.tree.window()->findChild<QLineEdit*>() == nullptr);
  QCOMPARE(first->text(), QStringLiteral("z"));
}

void LayerTest::entryFieldKeepsItsStateWhenSiblingsChange() {
  Fixture f;
  QVERIFY2(f, qPrintable(f.error));
  f.show([] { return ui::Column{.children = {ui::TextLabel{.text = "a"}, ui::EntryField{}}}; });
  auto* field = f.tree.window()->findChild<QLineEdit*>();
  QTest::keyClicks(field, QStringLiteral("kept"));
  field->setSelection(1, 2);
  f.show([] { return ui::Column{.children = {ui::TextLabel{.text = "b"}, ui::EntryField{}}}; });
  QCOMPARE(f.tree.window()->findChild<QLineEdit*>(), field);
  QCOMPARE(field->text(), QStringLiteral("kept"));
  QCOMPARE(field->selectedText(), QStringLiteral("ep"));
  // Another kind in the field's place is a new field: the old text goes with it.
  f.show([] {
    return ui::Column{
        .children = {ui::TextLabel{.text = "b"}, ui::TextLabel{.text = "c"}, ui::EntryField{}}};
  });
  QVERIFY(f.tree.window()->findChild<QLineEdit*>()->text().isEmpty());
}

void LayerTest::requestsBeforeAFrameRebuildOnce() {
  Fixture f;
  QVERIFY2(f, qPrintable(f.error));
  std::vector<int> built;
  f.show([&] { return Inner{.setting = 1, .log = &built}; });
  auto& inner = *Newest<InnerState>::get();
  QCoreApplication::processEvents();  // what the fixture's own steps posted
  const int builds = f.state.builds;
  built.clear();
  const PostedByTheLayer posted;
  // Two elements ask, ten times each, before the frame.
  for (int i = 0; i < 10; ++i) {
    f.state.change([&] { ++f.state.value; });
    inner.change();
  }
  QCOMPARE(f.state.value, 10);  // each change ran at once
  QCOMPARE(f.state.builds, builds);
  QCoreApplication::processEvents();  // the flush posted ahead of the next frame
  QCOMPARE(f.state.builds, builds + 1);
  QCOMPARE(built, std::vector<int>{1});
  QCOMPARE(posted.count, 1);  // one flush event for the frame, not one per element
}

void LayerTest::requestAfterPageIsGoneDoesNothing() {
  std::function<void()> press;
  {
    Fixture f;
    QVERIFY2(f, qPrintable(f.error));
    press = f.state.bump();
    press();
    QCOMPARE(f.state.value, 1);
    f.state.change([&] {});  // a rebuild is pending as the tree goes
  }
  press();                            // the page is gone: nothing happens, nothing crashes
  QCoreApplication::processEvents();  // nor when the pending flush would have run
}

void LayerTest::parentsRebuildBeforeTheirChildren() {
  Fixture f;
  QVERIFY2(f, qPrintable(f.error));
  std::vector<int> built;
  int setting = 1;
  f.show([&] { return Inner{.setting = setting, .log = &built}; });
  auto& inner = *Newest<InnerState>::get();
  // The child asks first, then the page above it, whose rebuild gives the child a
  // new setting: the child is built once, with that setting.
  built.clear();
  inner.change();
  f.state.change([&] { setting = 2; });
  const ui::Probe before = ui::probe();
  f.tree.flush();
  QCOMPARE(built, std::vector<int>{2});
  QCOMPARE(ui::probe().rebuilds - before.rebuilds, 2U);
  QCOMPARE(f.tree.window()->findChild<QLabel*>()->text(), QStringLiteral("2"));
  // A child that asks in the frame in which the page above takes it away is not
  // built at all.
  built.clear();
  inner.change();
  f.state.change([&] { f.state.describe = [] { return ui::TextLabel{.text = "gone"}; }; });
  f.tree.flush();
  QVERIFY(built.empty());
  QVERIFY(Newest<InnerState>::get() == nullptr);
  QCOMPARE(f.tree.window()->findChild<QLabel*>()->text(), QStringLiteral("gone"));
}

void LayerTest::goneButtonNeverCallsAHandler() {
  Fixture f;
  QVERIFY2(f, qPrintable(f.error));
  int oldPresses = 0;
  int newPresses = 0;
  const auto button = [](std::function<void()> onPress) {
    return ui::ActionButton{.icon = ui::Icon{}, .tooltip = "Go", .onPress = std::move(onPress)};
  };
  f.show([&] { return ui::Column{.children = {button([&] { ++oldPresses; })}}; });
  QPointer<QAbstractButton> old = f.tree.window()->findChild<QAbstractButton*>();
  QTest::keyClick(old, Qt::Key_Return);
  QCOMPARE(oldPresses, 1);
  // Another kind takes the button's place, and a new button the next place.
  f.show([&] {
    return ui::Column{
        .children = {ui::TextLabel{.text = "in its place"}, button([&] { ++newPresses; })}};
  });
  QVERIFY(old);  // out of the window, its deletion still queued
  QVERIFY(f.tree.window()->findChild<QAbstractButton*>() != old);
  // A key that was on its way to the old button, and a click it emits itself
  // before it goes, press nothing: the old handler is gone with its element.
  QTest::keyClick(old, Qt::Key_Return);
  old->click();
  QCOMPARE(oldPresses, 1);
  QCOMPARE(newPresses, 0);
  QVERIFY(QTest::qWaitFor([&] { return old.isNull(); }));
  QTest::keyClick(f.tree.window()->findChild<QAbstractButton*>(), Qt::Key_Return);
  QCOMPARE(newPresses, 1);
}

// An equal description of a stateful kind rebuilds nothing, but its state object
// has the newest value at once: its next build of its own hands on the newest
// handler.
void LayerTest::stateObjectBuildsWithTheNewestHandlers() {
  Fixture f;
  QVERIFY2(f, qPrintable(f.error));
  int first = 0;
  int second = 0;
  f.show([&] { return Relay{.onPress = [&] { ++first; }}; });
  f.show([&] { return Relay{.onPress = [&] { ++second; }}; });
  Newest<RelayState>::get()->change();
  f.tree.flush();
  QTest::keyClick(f.tree.window()->findChild<QAbstractButton*>(), Qt::Key_Return);
  QCOMPARE(first, 0);
  QCOMPARE(second, 1);
}

void LayerTest::themeIsInForceBelowTheShell() {
  Fixture f;
  QVERIFY2(f, qPrintable(f.error));
  ui::Colour seen;
  struct ThemeProbe {
    using Role [[maybe_unused]] = ui::Composed;  // read through the template
    ui::Colour* out;
    [[nodiscard]] ui::Description build(const ui::BuildContext& context) const {
      *out = context.theme().primary;
      return ui::TextLabel{.text = "x"};
    }
    bool operator==(const ThemeProbe&) const { return false; }
  };
  f.show([&] { return ThemeProbe{&seen}; });
  QCOMPARE(seen.rgb, testFamily().shade(500).rgb);  // the shell's theme, not the default
}

namespace {

// A root whose shell's theme comes from a family that the test can change.
struct ThemedRoot {
  using Role = ui::Stateful;
  [[nodiscard]] std::unique_ptr<ui::StateObjectBase> createState() const;
  friend bool operator==(const ThemedRoot&, const ThemedRoot&) = default;
};

class ThemedRootState final : public ui::StateObject<ThemedRoot> {
 public:
  [[nodiscard]] ui::Description build(const ui::BuildContext& /*context*/) const override {
    return ui::ApplicationShell{
        .title = title,
        .theme = ui::Theme::fromPrimaryFamily(family),
        .supportedLocales = {{.language = "en", .country = "US"}},
        .home = ui::PageLayout{
            .topBar = ui::TopBar{.title = ui::TextLabel{.text = "Bar"}},
            .body = ui::Centre{.child = ui::Column{.children = {ui::TextLabel{.text = "Body"},
                                                                ui::EntryField{}}}},
            .actionButton =
                ui::ActionButton{.icon = ui::Icon{}, .tooltip = "Go", .onPress = [] {}}}};
  }
  void use(const ui::ColourFamily& next) {
    requestUpdate([&] { family = next; });
  }
  void retitle(const std::string& next) {
    requestUpdate([&] { title = next; });
  }

  ui::ColourFamily family = ui::ColourFamily::blue();
  std::string title = "Themes";

 private:
  Newest<ThemedRootState> _reachable{*this};
};

std::unique_ptr<ui::StateObjectBase> ThemedRoot::createState() const {
  return std::make_unique<ThemedRootState>();
}

QColor centreColour(QWidget* widget) {
  return widget->grab().toImage().pixelColor(widget->width() / 2, widget->height() / 4);
}

}  // namespace

void LayerTest::themeSwappedAtRunTimeRepaintsWithoutReplacing() {
  ui::qt::ElementTree tree{ThemedRoot{}};
  QWidget* window = tree.window();
  window->show();
  window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window));
  auto* field = window->findChild<QLineEdit*>();
  auto* button = window->findChild<QAbstractButton*>();
  QWidget* bar = window->findChildren<QLabel*>().constFirst()->parentWidget();
  field->setFocus();
  QTest::keyClicks(field, QStringLiteral("typed"));
  QTest::keyClick(field, Qt::Key_Left);
  const QList<QWidget*> before = window->findChildren<QWidget*>();
  QList<QPointer<QWidget>> kept(before.begin(), before.end());
  const ui::Probe counted = ui::probe();

  Newest<ThemedRootState>::get()->use(ui::ColourFamily::teal());
  tree.flush();

  // The theme, once for each control that draws from it (the shell, the bar, the
  // field and the button), and nothing of any description, which is as it was.
  QCOMPARE(ui::probe().settingsApplied - counted.settingsApplied, 4U);

  // The colours that the design gives teal: the bar and the disc in its 700, the
  // focused field's border in its darkest shade, 900.
  QCOMPARE(bar->palette().color(QPalette::Window), QColor(0x00796b));
  QCOMPARE(centreColour(button), QColor(0x00796b));
  QCOMPARE(field->grab().toImage().pixelColor(0, field->height() / 2), QColor(0x004d40));
  QCOMPARE(field->text(), QStringLiteral("typed"));
  QCOMPARE(field->cursorPosition(), 4);
  QVERIFY(field->hasFocus());
  for (const QPointer<QWidget>& widget : kept) {
    QVERIFY2(widget, "a widget was replaced for a new theme");
  }
  QCOMPARE(window->findChildren<QWidget*>().size(), before.size());
}

// A shell rebuilt with a theme equal to the one in force (a new value, not the
// same object) keeps the context below it: nothing below is set again.
void LayerTest::equalThemeKeepsTheContextBelow() {
  ui::qt::ElementTree tree{ThemedRoot{}};
  auto& root = *Newest<ThemedRootState>::get();
  root.use(ui::ColourFamily::teal());  // not the default theme, so the shell makes its own
  tree.flush();
  const ui::Probe before = ui::probe();
  root.retitle("Retitled");
  tree.flush();
  QCOMPARE(tree.window()->windowTitle(), QStringLiteral("Retitled"));
  QCOMPARE(ui::probe().settingsApplied - before.settingsApplied, 1U);  // the title alone
  QCOMPARE(ui::probe().controlsRealised - before.controlsRealised, 0U);
}

// The focus chain and the screen reader's order follow the layouts after a frame
// that realised a control; a frame that only changed settings (a press) leaves
// every widget where it was and walks nothing.
void LayerTest::onlyAFrameThatRealisesWalksTheReadingOrder() {
  Fixture f;
  QVERIFY2(f, qPrintable(f.error));
  const auto column = [](std::string text, int fields) {
    return [text = std::move(text), fields] {
      ui::Column c{.children = {ui::TextLabel{.text = text}}};
      for (int i = 0; i < fields; ++i) {
        c.children.emplace_back(ui::EntryField{});
      }
      return c;
    };
  };
  f.show(column("a", 1));
  const std::uint64_t walks = ui::probe().readingOrderWalks;
  f.show(column("b", 1));
  QCOMPARE(ui::probe().readingOrderWalks - walks, 0U);
  f.show(column("b", 2));
  QCOMPARE(ui::probe().readingOrderWalks - walks, 1U);
}

namespace {

// A control kind that nothing realises.
struct Gauge {
  using Role = ui::Control;
  int level = 0;
  friend bool operator==(const Gauge&, const Gauge&) = default;
};

}  // namespace

// A programming error, found at the first mount: the program stops and names the
// kind, rather than showing a screen with a hole in it.
void LayerTest::controlKindWithoutRealiserStopsWithItsName() {
  const ChildEnd end = runInChild([] {
    qInstallMessageHandler(nullptr);  // Qt's own, as the program has it
    const ui::qt::ElementTree tree{shell(ui::Column{.children = {Gauge{}}})};
  });
  QVERIFY2(end.killedBy(SIGABRT), qPrintable(end.describe()));
  QVERIFY2(end.said.contains(QLatin1String("the control kind (anonymous namespace)::Gauge has no "
                                           "realiser")),
           qPrintable(end.describe()));
}

QTEST_MAIN(LayerTest)
#include "layer_test.moc"
