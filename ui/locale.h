#pragma once

// A locale as a shell names those it supports: a language, and the country whose
// variant of it is meant.

#include <string>

namespace ui {

struct Locale {
  std::string language;  // ISO 639, "en"
  std::string country;   // ISO 3166, "US"

  friend bool operator==(const Locale&, const Locale&) = default;
};

}  // namespace ui
