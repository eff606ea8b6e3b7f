#pragma once

// A page whose build is whatever the test sets: `show` is its update request.

#include <functional>
#include <memory>
#include <utility>

#include "ui/build_context.h"
#include "ui/controls.h"
#include "ui/description.h"
#include "ui/state_object.h"

struct Stage {
  using Role = ui::Stateful;

  [[nodiscard]] std::unique_ptr<ui::StateObjectBase> createState() const;
  friend bool operator==(const Stage&, const Stage&) = default;
};

class StageState final : public ui::StateObject<Stage> {
 public:
  [[nodiscard]] ui::Description build(const ui::BuildContext& /*context*/) const override {
    return describe();
  }
  void show(std::function<ui::Description()> next) {
    requestUpdate([&] { describe = std::move(next); });
  }

  std::function<ui::Description()> describe = [] { return ui::TextLabel{}; };
};

inline std::unique_ptr<ui::StateObjectBase> Stage::createState() const {
  return std::make_unique<StageState>();
}
