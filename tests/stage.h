#pragma once

// A page whose build is whatever the test sets, and how a test reaches the state
// objects of its own stateful kinds: each records itself as it is made.

#include <functional>
#include <memory>
#include <utility>

#include "ui/build_context.h"
#include "ui/controls.h"
#include "ui/description.h"
#include "ui/state_object.h"

// Makes a test's state object of class `State` reachable while it exists: a
// member of it, given the object. Newest<State>::get() is the newest one made, and
// null once it has gone. The state objects of one kind are made one at a time in
// these tests, so the newest is the one on screen.
template <class State>
class Newest {
 public:
  explicit Newest(State& state) : _state(&state) { _newest = &state; }
  Newest(const Newest&) = delete;
  Newest& operator=(const Newest&) = delete;
  ~Newest() {
    if (_newest == _state) {
      _newest = nullptr;
    }
  }

  [[nodiscard]] static State* get() { return _newest; }

 private:
  State* _state;
  static inline State* _newest = nullptr;
};

struct Stage {
  using Role = ui::Stateful;

  [[nodiscard]] std::unique_ptr<ui::StateObjectBase> createState() const;
  friend bool operator==(const Stage&, const Stage&) = default;
};

// `show` and `change` are its update requests; `bump` a press handler that adds
// one to `value` in an update request of its own. `builds` counts its builds.
class StageState final : public ui::StateObject<Stage> {
 public:
  [[nodiscard]] ui::Description build(const ui::BuildContext& /*context*/) const override {
    ++builds;
    return describe();
  }
  void show(std::function<ui::Description()> next) {
    requestUpdate([&] { describe = std::move(next); });
  }
  void change(const std::function<void()>& step) { requestUpdate(step); }
  [[nodiscard]] std::function<void()> bump() { return handler(&StageState::increment); }

  std::function<ui::Description()> describe = [] { return ui::TextLabel{.text = "start"}; };
  int value = 0;
  mutable int builds = 0;

 private:
  void increment() {
    requestUpdate([this] { ++value; });
  }

  Newest<StageState> _reachable{*this};
};

inline std::unique_ptr<ui::StateObjectBase> Stage::createState() const {
  return std::make_unique<StageState>();
}
