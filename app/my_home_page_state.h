#pragma once

// Private to the application module and its tests.

#include <cstdint>

#include "app/main.h"

namespace app {

class MyHomePageState final : public ui::StateObject<MyHomePage> {
 public:
  [[nodiscard]] ui::Description build(const ui::BuildContext& context) const override;

 private:
  friend struct MyHomePageStateTestAccess;  // lets tests start the count near its limits

  // Adds one to the count; one past the largest value is the smallest.
  void _incrementCounter();

  std::int64_t _counter = 0;
};

}  // namespace app
