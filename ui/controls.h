#pragma once

// The control kinds that ui/qt realises as Qt widgets. Each is a plain value with
// public fields and equality over its data; `build` functions nest them with
// designated initialisers so that the code has the shape of the screen.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/description.h"
#include "ui/theme.h"

namespace ui {

struct Locale {
  std::string language;  // ISO 639, "en"
  std::string country;   // ISO 3166, "US"

  friend bool operator==(const Locale&, const Locale&) = default;
};

// The frame around the pages: gives `title` to the platform as the application's
// title, puts `theme` in force below it, runs in the first of `supportedLocales`
// that matches the system (else the first one), and fills the window with `home`.
struct ApplicationShell {
  using Role = Control;

  std::string title;
  Theme theme;
  std::vector<Locale> supportedLocales;
  Description home;

  friend bool operator==(const ApplicationShell&, const ApplicationShell&) = default;
};

// A page: the top bar at the top, the body below it, and an optional action
// button floating over the body's bottom-right corner.
struct PageLayout {
  using Role = Control;

  Description topBar;
  Description body;
  std::optional<Description> actionButton{};

  friend bool operator==(const PageLayout&, const PageLayout&) = default;
};

// The bar across the top of a page, in the theme's primary colour.
struct TopBar {
  using Role = Control;

  Description title;

  friend bool operator==(const TopBar&, const TopBar&) = default;
};

// Plain text, never interpreted as markup. Without a style it uses the text
// style in force where it stands (the top bar sets its own). A live label shows a
// value that changes while the user works elsewhere on the page (a count): a
// screen reader announces each new text without the user having to go to it.
struct TextLabel {
  using Role = Control;

  std::string text;
  std::optional<TextStyle> style{};
  bool live = false;

  friend bool operator==(const TextLabel&, const TextLabel&) = default;
};

// Centres its child in all the space it is given.
struct Centre {
  using Role = Control;

  Description child;

  friend bool operator==(const Centre&, const Centre&) = default;
};

// Lays its children out from top to bottom in order, centred along its height
// and across its width.
struct Column {
  using Role = Control;

  std::vector<Description> children;

  friend bool operator==(const Column&, const Column&) = default;
};

enum class FieldBorder : std::uint8_t { none, outlined };

struct EntryDecoration {
  std::string hint;  // shown while the field is empty
  FieldBorder border = FieldBorder::outlined;

  friend bool operator==(const EntryDecoration&, const EntryDecoration&) = default;
};

// A one-line plain-text field. The field, not the description, owns what is typed,
// with its caret, selection and undo history; they survive every rebuild for as
// long as the field keeps its kind and place.
struct EntryField {
  using Role = Control;

  EntryDecoration decoration;

  friend bool operator==(const EntryField&, const EntryField&) = default;
};

enum class IconGlyph : std::uint8_t { add };

// One of the standard icons, drawn as a vector so it is crisp at any scale.
struct Icon {
  using Role = Control;

  IconGlyph glyph = IconGlyph::add;

  friend bool operator==(const Icon&, const Icon&) = default;
};

// A round button floating over a page, in the theme's primary colour. Calls
// `onPress` once per press (mouse, Space or Enter); enabled whenever it has one.
// Equality asks only whether a handler is set (which enables the button), not
// which one: the handler of the latest rebuild is the one a press calls.
struct ActionButton {
  using Role = Control;

  Description icon;
  std::string tooltip;  // also the button's accessible name
  std::function<void()> onPress{};

  friend bool operator==(const ActionButton& a, const ActionButton& b) {
    return a.icon == b.icon && a.tooltip == b.tooltip &&
           static_cast<bool>(a.onPress) == static_cast<bool>(b.onPress);
  }
};

}  // namespace ui
