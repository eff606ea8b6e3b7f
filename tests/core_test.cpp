// The layer's core without Qt: descriptions, the build context, state objects
// and their update request, the start operation. Linked against the core alone,
// so a core function defined in the Qt side fails to link here.

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "ui/build_context.h"
#include "ui/controls.h"
#include "ui/description.h"
#include "ui/start.h"
#include "ui/state_object.h"

namespace {

int failures = 0;

void check(bool ok, const char* what, int line) {
  if (!ok) {
    std::fprintf(stderr, "core_test.cpp:%d: FAIL: %s\n", line, what);
    ++failures;
  }
}

#define CHECK(condition) check((condition), #condition, __LINE__)

// Only kinds become descriptions: a build that returns a number or a string by
// mistake does not convert.
static_assert(!std::is_convertible_v<int, ui::Description>);
static_assert(!std::is_convertible_v<std::string, ui::Description>);
static_assert(!std::is_convertible_v<const char*, ui::Description>);
static_assert(std::is_convertible_v<ui::TextLabel, ui::Description>);

struct Counter {
  using Role = ui::Stateful;

  std::string name;

  [[nodiscard]] std::unique_ptr<ui::StateObjectBase> createState() const;
  friend bool operator==(const Counter&, const Counter&) = default;
};

class CounterState final : public ui::StateObject<Counter> {
 public:
  [[nodiscard]] ui::Description build(const ui::BuildContext& /*context*/) const override {
    return ui::TextLabel{.text = description().name + " " + std::to_string(count)};
  }
  void add(int n) {
    requestUpdate([this, n] { count += n; });
  }
  [[nodiscard]] std::function<void()> increment() { return handler(&CounterState::addOne); }

  int count = 0;

 private:
  void addOne() { add(1); }
};

std::unique_ptr<ui::StateObjectBase> Counter::createState() const {
  return std::make_unique<CounterState>();
}

struct Target final : ui::RebuildTarget {
  void markNeedsRebuild() override { ++marks; }
  int marks = 0;
};

std::string textOf(const ui::Description& d) {
  const auto* label = d.as<ui::TextLabel>();
  return label != nullptr ? label->text : "(not a label)";
}

void descriptionsCompareByKindAndSettings() {
  const ui::Description a = ui::TextLabel{.text = "a"};
  const auto passedOn = [](ui::Description d) { return d; };
  const ui::Description copy = passedOn(a);
  CHECK(copy == a);
  CHECK(copy.as<ui::TextLabel>() == a.as<ui::TextLabel>());  // shared, not copied
  CHECK(a == ui::Description(ui::TextLabel{.text = "a"}));
  CHECK(!(a == ui::Description(ui::TextLabel{.text = "b"})));
  // GCC 16 at -O3 inlines the label's comparison into this one as well, on the
  // path that the kinds' check rules out, and warns that the centre's storage is
  // too small for a label there.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
  CHECK(!(a == ui::Description(ui::Centre{.child = ui::TextLabel{.text = "a"}})));
#pragma GCC diagnostic pop
  CHECK(a.is<ui::TextLabel>() && !a.is<ui::Centre>() && a.as<ui::Centre>() == nullptr);
  CHECK(a.role() == ui::DescriptionRole::control);
  CHECK(ui::Description(Counter{}).role() == ui::DescriptionRole::stateful);
}

void rootContextIsTheDefaultThemeShared() {
  const ui::BuildContext root = ui::BuildContext::root();
  CHECK(&root.theme() == &ui::BuildContext::root().theme());
  CHECK(root.theme() == ui::Theme::fromPrimaryFamily(ui::ColourFamily::blue()));
  const auto teal =
      std::make_shared<const ui::Theme>(ui::Theme::fromPrimaryFamily(ui::ColourFamily::teal()));
  const ui::BuildContext below = root.withTheme(teal);
  CHECK(&below.theme() == teal.get());
  CHECK(!(below == root));
}

void stateObjectRequestsReachItsTargetUntilDetached() {
  Target target;
  auto mounted = std::make_unique<ui::MountedState>(ui::Description(Counter{.name = "n"}), target);
  auto& state = static_cast<CounterState&>(mounted->object());
  state.add(2);
  state.add(3);
  CHECK(state.count == 5);
  CHECK(target.marks == 2);  // coalescing into one rebuild is the target's to do
  CHECK(textOf(mounted->build(ui::BuildContext::root())) == "n 5");
  mounted->describe(Counter{.name = "m"});
  CHECK(textOf(mounted->build(ui::BuildContext::root())) == "m 5");

  const std::function<void()> press = state.increment();
  press();
  CHECK(state.count == 6 && target.marks == 3);
  mounted->detach();
  press();
  CHECK(state.count == 6 && target.marks == 3);  // the change does not run either
  mounted.reset();
  press();  // a handler that outlives its state object does nothing
  CHECK(target.marks == 3);
}

struct RecordingStarter final : ui::Starter {
  void start(const ui::Description& root) override { roots.push_back(textOf(root)); }
  std::vector<std::string> roots;
};

// The newest starter takes the root; an older one that goes leaves it in place.
void startReachesTheInstalledStarter() {
  RecordingStarter older;
  RecordingStarter newer;
  ui::installStarter(&older);
  ui::installStarter(&newer);
  ui::uninstallStarter(&older);
  ui::start(ui::TextLabel{.text = "root"});
  ui::uninstallStarter(&newer);
  CHECK(newer.roots == std::vector<std::string>{"root"});
  CHECK(older.roots.empty());
}

}  // namespace

int main() {
  descriptionsCompareByKindAndSettings();
  rootContextIsTheDefaultThemeShared();
  stateObjectRequestsReachItsTargetUntilDetached();
  startReachesTheInstalledStarter();
  if (failures == 0) {
    std::puts("core_test: all checks passed");
  }
  return failures == 0 ? 0 : 1;
}
