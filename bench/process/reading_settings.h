#pragma once

// The reading settings that a desktop session gives, and the GNOME routes they take,
// as tests/e2e/reading_settings.ini writes them down for the benchmark and the
// end-to-end tests alike.

#include <string>
#include <utility>
#include <vector>

namespace bench {

struct ReadingSettings {
  struct GSetting {
    std::string schema;
    std::string key;
    std::string value;  // GVariant text, as `gsettings set` takes it
  };

  std::string font;      // "DejaVu Serif 18"
  std::string fontFile;  // what fontconfig gives for it: "DejaVuSerif.ttf"
  std::vector<GSetting> gsettings;
  // XSETTINGS name and value, each as a line of xsettingsd's configuration.
  std::vector<std::pair<std::string, std::string>> xsettings;
  // The desktop portal's settings: bus name, object path, interface.
  std::string portalService;
  std::string portalPath;
  std::string portalInterface;
};

// Reads the file, or fails saying what is missing from it.
ReadingSettings readReadingSettings(const std::string& path);

}  // namespace bench
