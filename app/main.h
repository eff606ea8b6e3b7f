#pragma once

#include <memory>
#include <string>

#include "ui/build_context.h"
#include "ui/description.h"
#include "ui/state_object.h"

namespace app {

// The application's entry point: hands the root of its user interface to the
// start operation and returns; the host's event loop goes on.
void main();

// The root: the application shell with its title, theme, locale and home page.
struct MyApp {
  using Role = ui::Composed;

  [[nodiscard]] ui::Description build(const ui::BuildContext& context) const;

  friend bool operator==(const MyApp&, const MyApp&) = default;
};

// The home page, titled by its creator; its state object holds the count.
struct MyHomePage {
  using Role = ui::Stateful;

  std::string title;

  [[nodiscard]] std::unique_ptr<ui::StateObjectBase> createState() const;

  friend bool operator==(const MyHomePage&, const MyHomePage&) = default;
};

}  // namespace app
