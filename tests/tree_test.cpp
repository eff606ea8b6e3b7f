// The element tree against a fresh mount of itself. Random screen descriptions
// over every kind (composed, stateful and nested, and every control) are edited
// at random through update requests and rebuilt a frame at a time; between
// frames a person types into the entry fields, presses the action buttons and
// toggles the check boxes.
// After every frame:
// - the window holds exactly what a new element tree mounted from the same
//   description makes of it: the same widgets and layouts in the same order,
//   with every property that a realiser sets, the same geometry, and the action
//   buttons and icons drawn alike;
// - every widget, layout and state object whose place kept its kind is the one
//   that was there, and an entry field there keeps what was typed into it, its
//   caret, selection and undo history; every other place has a new one, shown
//   in the same frame; what a control takes from the theme in force is there;
// - a press calls the handler of the latest rebuild;
// - whatever left the screen is out of the window at once and deleted from the
//   event loop, and no widget is left over.
// Beside the random sessions: fixed sequences of screens that once went wrong,
// and a press after a rebuild that only swapped the handler.
//
// Every random session is reproducible from its seed, which the log and every
// failure print: CORVALE_SEED=<seed> [CORVALE_STEPS=<n>] tree_test runs that one.
// Without CORVALE_SEED two fixed seeds run and one fresh one.
//
// What the sessions stand on is in tests/tree/: the scene that they edit
// (scene.h), its dice (dice.h), the dump of a window and the fresh mount it is
// compared with (dump.h), the surveyor that checks each place (surveyor.h), and
// the table of kinds (kinds.h), where each kind has its row: what it stands for
// and holds, what is on screen for it, and what a person does to it.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "check_box.h"
#include "seeds.h"
#include "stage.h"
#include "tree/dump.h"
#include "tree/kinds.h"
#include "tree/scene.h"
#include "tree/surveyor.h"
#include "ui/build_context.h"
#include "ui/controls.h"
#include "ui/probe.h"
#include "ui/qt/tree/element_tree.h"
#include "ui/qt/tree/registry.h"
#include "warnings.h"

using namespace tree_test;

namespace {

// ----------------------------------------------------------- a session ----

// The offscreen platform notes, for each window shown, that it has no window
// manager to pass size hints to; with a fresh window every frame it would fill
// the log. Everything else goes on to the test runner's own handler.
QtMessageHandler runnersHandler = nullptr;

void quietOffscreenNotes(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
  if (message != QLatin1String("This plugin does not support propagateSizeHints()")) {
    runnersHandler(type, context, message);
  }
}

class Session {
 public:
  explicit Session(std::uint64_t seed) : _seed(seed) {
    _scene.regions.emplace(0, _chance.make<ui::ApplicationShell>(0));
  }

  // Runs `steps` steps; says what went wrong, or nothing.
  QString run(int steps) {
    runnersHandler = qInstallMessageHandler(quietOffscreenNotes);
    const auto restore = qScopeGuard([] { qInstallMessageHandler(runnersHandler); });
    const qsizetype widgetsBefore = widgetsOfOurs();
    QString error = start();
    for (int step = 1; step <= steps && error.isEmpty(); ++step) {
      remember(step, takeStep(error));
      if (error.isEmpty()) {
        error = check();
      }
      if (!error.isEmpty()) {
        return report(step, error);
      }
    }
    if (!error.isEmpty()) {
      return report(0, error);
    }
    // The tree goes: every widget, layout and state object with it.
    _tree.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!_scene.states.empty()) {
      return report(
          steps, QStringLiteral("%1 state objects outlive their tree").arg(_scene.states.size()));
    }
    for (const auto& [path, place] : _survey) {
      if (place.object) {
        return report(steps,
                      QStringLiteral("the %1 at %2 outlives its tree").arg(place.kindName, path));
      }
    }
    if (widgetsOfOurs() != widgetsBefore) {
      return report(steps, QStringLiteral("%1 widgets are left over after the tree is gone")
                               .arg(widgetsOfOurs() - widgetsBefore));
    }
    return {};
  }

 private:
  std::size_t below(std::size_t n) { return _chance.below(n); }
  bool percent(std::size_t p) { return _chance.percent(p); }

  // ------------------------------------------------------------- edits ----

  // The nodes of a region's content that belong to it (a nested region's own
  // content belongs to that region), with their paths inside it.
  static void collect(Node& node, const QString& path,
                      std::vector<std::pair<Node*, QString>>& out) {
    out.emplace_back(&node, path);
    const std::vector<Node*> children = childrenOf(node);
    for (std::size_t i = 0; i < children.size(); ++i) {
      collect(*children[i], path + QStringLiteral("/%1").arg(i), out);
    }
  }

  // One random edit of region `id`'s content; says what it did.
  QString edit(int id) {
    Node& content = _scene.regions.at(id);
    std::vector<std::pair<Node*, QString>> nodes;
    collect(content, QString(), nodes);
    auto [node, path] = nodes.at(below(nodes.size()));
    const QString where =
        QStringLiteral("region %1, %2 at '%3': ").arg(id).arg(nameOf(*node), path);
    // The screen's root stays the application shell: only its settings change.
    if (id == 0 && node == &content) {
      return where + changeAtRandom(_chance, *node);
    }
    const bool crowded = _survey.size() > 90;  // then the tree shrinks
    const auto roll = below(100);
    if (roll < 40) {
      if (QString done = changeAtRandom(_chance, *node); !done.isEmpty()) {
        return where + done;
      }
    }
    if (roll < 55 && !crowded) {
      _chance.wrap(*node);
      return where + QStringLiteral("wrapped in %1").arg(aKind(nameOf(*node)));
    }
    if (const std::vector<Node*> children = childrenOf(*node);
        (roll < 75 || crowded) && !children.empty()) {
      *node = Node(*children.at(below(children.size())));
      return where + QStringLiteral("a child in its place");
    }
    *node = _chance.node(crowded ? 4 : 1 + static_cast<int>(below(3)));
    return where + QStringLiteral("replaced by %1").arg(aKind(nameOf(*node)));
  }

  // -------------------------------------------------------------- steps ----

  QString start() {
    parkThePointer();
    _tree = std::make_unique<ui::qt::ElementTree>(Region<0>{.scene = &_scene, .id = 0});
    _tree->window()->show();
    if (!QTest::qWaitForWindowExposed(_tree->window())) {
      return QStringLiteral("the window never appeared");
    }
    return check();
  }

  // A person at the keyboard, then a frame's worth of update requests, then the frame.
  QString takeStep(QString& error) {
    QStringList what = actByTheOdds(_chance, _scene, _survey, error, Kinds{});
    // What the controls hold now is what they must still hold after the frame.
    _held.clear();
    for (const auto& [path, place] : _survey) {
      if (const std::optional<Held> held = heldAt(place, Kinds{})) {
        _held[path] = held->now;
      }
    }
    _statesBefore = _scene.statesMade;
    for (std::size_t requests = 1 + below(4); requests > 0; --requests) {
      RegionState* state = _scene.states.at(below(_scene.states.size()));
      QString done = QStringLiteral("no change in region %1").arg(state->region());
      state->change([&] {
        if (percent(90)) {
          done = edit(state->region());
        }
      });
      what += done;
    }
    _scene.rebuilding = true;
    _tree->flush();
    _scene.rebuilding = false;
    if (!_scene.handlerInRebuild.isEmpty()) {
      error = _scene.handlerInRebuild + QStringLiteral(" ran inside the rebuild");
    }
    return what.join(QStringLiteral("; "));
  }

  // ------------------------------------------------------------- checks ----

  // Right after the frame, before the event loop runs: the places, what was
  // typed, what left; then the window against a fresh mount; then, after the
  // event loop's deletions, what is left over.
  QString check() {
    Survey now;
    Surveyor surveyor(_scene, _survey.empty() ? nullptr : &_survey, _statesBefore);
    if (QString error = surveyor.run(_tree->window(), now); !error.isEmpty()) {
      return error + u'\n' + compareWithFreshMount();
    }
    if (QString error = checkHeld(now); !error.isEmpty()) {
      return error;
    }
    const std::vector<std::pair<QString, Place>> gone = goneSince(now);
    for (const auto& [path, place] : gone) {
      const auto* widget = qobject_cast<const QWidget*>(place.object.data());
      if (widget != nullptr ? _tree->window()->isAncestorOf(widget) : !place.object.isNull()) {
        return QStringLiteral("the %1 that was at %2 is still there after its place went")
            .arg(place.kindName, path);
      }
    }
    _survey = std::move(now);
    if (QString error = compareWithFreshMount(); !error.isEmpty()) {
      return error;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& [path, place] : gone) {
      if (place.object) {
        return QStringLiteral("the %1 that was at %2 was never deleted").arg(place.kindName, path);
      }
    }
    return checkLeftOver();
  }

  // What a person put into a control stays where the control stayed; a new one
  // holds nothing of it.
  [[nodiscard]] QString checkHeld(const Survey& now) const {
    for (const auto& [path, place] : now) {
      const std::optional<Held> held = heldAt(place, Kinds{});
      if (!held) {
        continue;
      }
      const auto before = _held.find(path);
      if (before != _held.end() && _survey.at(path).objectSerial == place.objectSerial) {
        if (held->now != before->second) {
          return QStringLiteral("at %1 the %2 holds %3, expected %4")
              .arg(path, place.kindName, held->now, before->second);
        }
      } else if (held->now != held->byANewOne) {
        return QStringLiteral("at %1 a new %2 holds %3").arg(path, place.kindName, held->now);
      }
    }
    return {};
  }

  // What the last survey had that `now` has not.
  [[nodiscard]] std::vector<std::pair<QString, Place>> goneSince(const Survey& now) const {
    std::vector<std::pair<QString, Place>> gone;
    for (const auto& [path, place] : _survey) {
      const auto found = now.find(path);
      if (place.object &&
          (found == now.end() || found->second.objectSerial != place.objectSerial)) {
        gone.emplace_back(path, place);
      }
    }
    return gone;
  }

  // No widget but the window's own, and as many elsewhere as before the session.
  QString checkLeftOver() {
    const qsizetype elsewhere =
        widgetsOfOurs() - (_tree->window()->findChildren<QWidget*>().size() + 1);
    if (_widgetsBefore < 0) {
      _widgetsBefore = elsewhere;
      return {};
    }
    if (elsewhere == _widgetsBefore) {
      return {};
    }
    QStringList outside;
    for (QWidget* widget : QApplication::allWidgets()) {
      if (widget != _tree->window() && !_tree->window()->isAncestorOf(widget) &&
          !isQtsDesktopWidget(widget)) {
        outside += QStringLiteral("%1 %2x%3%4")
                       .arg(kindOf(widget))
                       .arg(widget->width())
                       .arg(widget->height())
                       .arg(widget->isVisible() ? " visible" : "");
      }
    }
    return QStringLiteral("widgets outside the window: %1").arg(outside.join(QStringLiteral(", ")));
  }

  // Qt 6.4 and 6.8 make a desktop widget (window type Qt::Desktop) the first time
  // they need one for a screen, and keep it. Later Qt makes none and deprecates
  // the type, which no widget then has.
  static bool isQtsDesktopWidget(const QWidget* widget) {
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    const bool desktop = widget->windowType() == Qt::Desktop;
    QT_WARNING_POP
    return desktop;
  }

  // Every widget but Qt's desktop widgets.
  static qsizetype widgetsOfOurs() {
    const QWidgetList all = QApplication::allWidgets();
    return std::count_if(all.begin(), all.end(),
                         [](const QWidget* w) { return !isQtsDesktopWidget(w); });
  }

  QString compareWithFreshMount() {
    return differenceFromFreshMount(_tree->window(), Region<0>{.scene = &_scene, .id = 0});
  }

  // --------------------------------------------------------- reporting ----

  void remember(int step, const QString& what) { _recent.remember(step, what); }
  [[nodiscard]] QString report(int step, const QString& error) const {
    return _recent.report(step, error);
  }

  std::uint64_t _seed;
  Scene _scene;
  Chance _chance{_seed, _scene};
  std::unique_ptr<ui::qt::ElementTree> _tree;
  Survey _survey;
  std::map<QString, QString> _held;  // by path
  std::uint64_t _statesBefore = 0;
  qsizetype _widgetsBefore = -1;
  RecentSteps _recent{_seed, 8};
};

}  // namespace

// A screen in turn after another, and how a button is held: the data of the
// tests below.
using Screens = std::vector<Description>;
using AroundButton = std::function<Description(Description button)>;
Q_DECLARE_METATYPE(Screens)
Q_DECLARE_METATYPE(AroundButton)

class TreeTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { ui::qt::registerRealiser<CheckBoxRealiser>(); }
  void init() { failOnQtWarnings(); }
  void randomEditsMatchAFreshMount_data();
  void randomEditsMatchAFreshMount();
  void sequenceMatchesAFreshMount_data();
  void sequenceMatchesAFreshMount();
  void pressCallsTheLatestHandler_data();
  void pressCallsTheLatestHandler();
  void checkBoxShowsItsDescription_data();
  void checkBoxShowsItsDescription();
};

void TreeTest::randomEditsMatchAFreshMount_data() {
  addSeedRows({1ULL, 2ULL});
}

void TreeTest::randomEditsMatchAFreshMount() {
  QFETCH(quint64, seed);
  qInfo("edits with seed %llu (reproduce with CORVALE_SEED=%llu)", seed, seed);
  Session session(seed);
  const QString error = session.run(stepsOr(600));
  if (!error.isEmpty()) {
    qInfo().noquote() << error;  // in full: the failure's own message is cut short
  }
  QVERIFY2(error.isEmpty(), qPrintable(error.section(u'\n', 0, 0)));
}

namespace {

ui::TextLabel label(std::string text, std::size_t style) {
  return ui::TextLabel{.text = std::move(text), .style = labelStyles().at(style)};
}

ui::ActionButton increment() {
  return ui::ActionButton{.icon = ui::Icon{}, .tooltip = "Increment"};
}

ui::ApplicationShell shellAround(Description home) {
  return ui::ApplicationShell{.title = "Tree test",
                              .theme = themes().at(0).theme,
                              .supportedLocales = localeSets().at(0),
                              .home = std::move(home)};
}

// A shown shell whose home is a Stage, for a test to show screens in.
struct StageFixture {
  ui::qt::ElementTree tree{(parkThePointer(), shellAround(Stage{}))};
  StageState& stage = *Newest<StageState>::get();
  bool exposed = (tree.window()->show(), QTest::qWaitForWindowExposed(tree.window()));

  void show(std::function<Description()> describe) {
    stage.show(std::move(describe));
    tree.flush();
  }
};

}  // namespace

// Screens in turn that each once left the window unlike a fresh mount of the
// last one, or brought it down; random edits reach them only now and then.
void TreeTest::sequenceMatchesAFreshMount_data() {
  QTest::addColumn<Screens>("screens");
  QTest::newRow("a page without an action button") << Screens{
      ui::PageLayout{.topBar = ui::TopBar{.title = label("Title", 0)}, .body = label("Body", 0)}};
  QTest::newRow("a page with nothing of any height")
      << Screens{ui::PageLayout{.topBar = ui::Column{}, .body = ui::Column{}}};
  // Back and forth below a composed kind that stays: each new layout is made
  // right after the old one is deleted, at its address (see below).
  QTest::newRow("a layout replaced below a composed kind")
      << Screens{Captioned{.caption = "x", .inner = ui::Column{.children = {label("a", 0)}}},
                 Captioned{.caption = "y", .inner = ui::Centre{.child = label("b", 0)}},
                 Captioned{.caption = "x", .inner = ui::Column{.children = {label("a", 0)}}}};
  QTest::newRow("an empty label restyled")
      << Screens{ui::Column{.children = {label("", 1)}}, ui::Column{.children = {label("", 3)}},
                 ui::Column{.children = {label("", 0)}}};
  QTest::newRow("a label emptied") << Screens{ui::Column{.children = {label("Count", 2)}},
                                              ui::Column{.children = {label("", 2)}}};
  // Tab and the screen reader reach the new field first, as the screen shows it.
  QTest::newRow("a field brought in above an older button")
      << Screens{ui::Column{.children = {label("0", 0), increment()}},
                 ui::Column{.children = {ui::EntryField{}, increment()}}};
}

void TreeTest::sequenceMatchesAFreshMount() {
  QFETCH(Screens, screens);
  StageFixture f;
  QVERIFY(f.exposed);
  for (const Description& screen : screens) {
    f.stage.show([screen] { return screen; });
    {
      // Blocks of a layout's size held across the frame, so that the allocator
      // has none of them spare and a layout deleted in the frame is the block the
      // next one is given: its address reused, as happens now and then in a long
      // session. (Under AddressSanitizer no address is reused so soon.)
      using Block = std::array<char, sizeof(QVBoxLayout)>;
      std::vector<std::unique_ptr<Block>> held(64);
      for (auto& block : held) {
        block = std::make_unique<Block>();
      }
      f.tree.flush();
    }
    const QString difference = differenceFromFreshMount(f.tree.window(), shellAround(screen));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
  }
}

// Handlers are not part of a description's equality, so a rebuild that only
// swaps the handler changes nothing on screen; the press must still reach the
// new one, wherever the button stands.
void TreeTest::pressCallsTheLatestHandler_data() {
  QTest::addColumn<AroundButton>("around");
  QTest::newRow("on its own") << AroundButton{[](Description button) { return button; }};
  QTest::newRow("on a page") << AroundButton{[](Description button) -> Description {
    return ui::PageLayout{.topBar = ui::TopBar{.title = ui::TextLabel{.text = "Title"}},
                          .body = ui::Centre{.child = ui::TextLabel{.text = "0"}},
                          .actionButton = std::move(button)};
  }};
  QTest::newRow("in a column") << AroundButton{[](Description button) -> Description {
    return ui::Column{.children = {ui::TextLabel{.text = "0"}, std::move(button)}};
  }};
  QTest::newRow("below a composed kind") << AroundButton{[](Description button) -> Description {
    return Captioned{
        .caption = "x", .shape = Captioned::Shape::centred, .inner = std::move(button)};
  }};
}

void TreeTest::pressCallsTheLatestHandler() {
  QFETCH(AroundButton, around);
  StageFixture f;
  QVERIFY(f.exposed);
  std::vector<QString> calls;
  const auto describe = [&](const QString& name) {
    return [&calls, around, name] {
      ui::ActionButton button = increment();
      button.onPress = [&calls, name] { calls.push_back(name); };
      return around(button);
    };
  };
  QVERIFY(describe(QStringLiteral("first"))() == describe(QStringLiteral("second"))());

  f.show(describe(QStringLiteral("first")));
  QPointer<QAbstractButton> button = f.tree.window()->findChild<QAbstractButton*>();
  QVERIFY(button);
  const ui::Probe before = ui::probe();
  f.show(describe(QStringLiteral("second")));
  QCOMPARE(f.tree.window()->findChild<QAbstractButton*>(), button.data());
  QCOMPARE(ui::probe().settingsApplied - before.settingsApplied, 0U);  // nothing to set on screen

  QTest::mouseClick(button, Qt::LeftButton);
  QCOMPARE(calls, std::vector<QString>{QStringLiteral("second")});
}

// The check box is the description's: the user's click asks its handler, which
// may change the state or not, and only a rebuild changes what the box shows; a
// rebuild that sets the state is no click, and calls no handler.
void TreeTest::checkBoxShowsItsDescription_data() {
  QTest::addColumn<bool>("clicked");
  QTest::addColumn<bool>("stateFollows");
  QTest::addColumn<bool>("stateChecksItself");
  QTest::addColumn<bool>("shown");
  QTest::addColumn<std::vector<bool>>("handlerCalls");
  QTest::newRow("a click that the state follows")
      << true << true << false << true << std::vector<bool>{true};
  QTest::newRow("a click that the state refuses")
      << true << false << false << false << std::vector<bool>{true};
  QTest::newRow("the state checks it itself")
      << false << false << true << true << std::vector<bool>{};
}

void TreeTest::checkBoxShowsItsDescription() {
  QFETCH(bool, clicked);
  QFETCH(bool, stateFollows);
  QFETCH(bool, stateChecksItself);
  QFETCH(bool, shown);
  QFETCH(std::vector<bool>, handlerCalls);
  StageFixture f;
  QVERIFY(f.exposed);
  bool checked = false;
  std::vector<bool> calls;
  const auto describe = [&] {
    return ui::Column{
        .children = {CheckBox{.label = "Box", .checked = checked, .onToggle = [&](bool asked) {
                                calls.push_back(asked);
                                if (stateFollows) {
                                  f.stage.change([&] { checked = asked; });
                                }
                              }}}};
  };
  f.show(describe);
  auto* box = f.tree.window()->findChild<QCheckBox*>();
  QVERIFY(box);
  if (clicked) {
    QTest::mouseClick(box, Qt::LeftButton);
  }
  if (stateChecksItself) {
    f.stage.change([&] { checked = true; });
  }
  f.tree.flush();
  QCOMPARE(calls, handlerCalls);
  QCOMPARE(box->isChecked(), shown);
  QCOMPARE(checked, shown);
}

QTEST_MAIN(TreeTest)
#include "tree_test.moc"
