#include "app/main.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <string>

#include "app/my_home_page_state.h"
#include "ui/controls.h"
#include "ui/start.h"
#include "ui/theme.h"

namespace app {

namespace {

// Digits only, "-" for negatives, no grouping: never through a locale.
std::string decimal(std::int64_t value) {
  std::array<char, 20> digits{};  // "-9223372036854775808" is the longest
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  return {digits.data(), result.ptr};
}

}  // namespace

void main() {
  ui::start(MyApp{});
}

ui::Description MyApp::build(const ui::BuildContext& /*context*/) const {
  return ui::ApplicationShell{
      .title = "Corvale Demo",
      .theme = ui::Theme::fromPrimaryFamily(ui::ColourFamily::blue()),
      .supportedLocales = {ui::Locale{.language = "en", .country = "US"}},
      .home = MyHomePage{.title = "Corvale Demo Home Page"},
  };
}

std::unique_ptr<ui::StateObjectBase> MyHomePage::createState() const {
  return std::make_unique<MyHomePageState>();
}

// The description is laid out like the page it describes; the formatter would
// flatten that shape, so it is kept by hand.
// clang-format off
ui::Description MyHomePageState::build(const ui::BuildContext& context) const {
  return ui::PageLayout{
      .topBar = ui::TopBar{.title = ui::TextLabel{.text = description().title}},
      .body = ui::Centre{.child = ui::Column{.children = {
          ui::TextLabel{.text = "You have pushed the button this many times:"},
          ui::TextLabel{.text = decimal(_counter),
                        .style = context.theme().text.mediumHeadline,
                        .live = true},
          ui::EntryField{.decoration = {.hint = "Enter text",
                                        .border = ui::FieldBorder::outlined}},
      }}},
      .actionButton = ui::ActionButton{
          .icon = ui::Icon{.glyph = ui::IconGlyph::add},
          .tooltip = "Increment",
          .onPress = handler(&MyHomePageState::_incrementCounter),
      },
  };
}
// clang-format on

void MyHomePageState::_incrementCounter() {
  requestUpdate([this] {
    // Unsigned arithmetic wraps by definition; converting back is modular in C++20.
    _counter = static_cast<std::int64_t>(static_cast<std::uint64_t>(_counter) + 1U);
  });
}

}  // namespace app
