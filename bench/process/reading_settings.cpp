/*
 * Loads an INI-style file into a map of raw strings, then resolves references only when a value is
 * asked for, so a value may refer to a section further down the file. lookUp finds the raw text
 * and interpolated expands it, calling lookUp again for each reference, with a depth count that
 * ends circular chains. Problems go to fail, and the code relies on it not returning: lookUp has
 * nothing to return after it.
 */
#include "reading_settings.h"

#include <fstream>
#include <map>

#include "basics.h"

namespace bench {

namespace {

// Sections of `key = value` lines, in the file's order.
using Sections = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  // Blank text has no first character to keep, and substr would throw if given npos as its start.
  if (first == std::string::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// What `section` says for `key`, its references replaced.
std::string lookUp(const Sections& sections, const std::string& section, const std::string& key,
                   const std::string& path, int depth = 0);

// Replaces ${key} (of `section`) and ${other:key} in `value`; $$ is a dollar sign.
std::string interpolated(const Sections& sections, const std::string& section,
                         const std::string& value, const std::string& path, int depth) {
  // Depth grows by one per nested reference, so a chain of ten resolves and the eleventh fails,
  // whether or not it is really a circle.
  if (depth > 10) {
    fail(path + ": the references in [" + section + "] go round in a circle");
  }
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '$') {
      out += value[i];
      continue;
    }
    // Tested before "${", so that "$${a}" gives the literal text "${a}".
    if (value.compare(i, 2, "$$") == 0) {
      out += '$';
      ++i;
      continue;
    }
    const auto end = value.find('}', i);
    if (value.compare(i, 2, "${") != 0 || end == std::string::npos) {
      fail(std::string(path)
               .append(": a lone $ in [")
               .append(section)
               .append("] (write $$ for a dollar sign)"));
    }
    // For "${font:name}" at i = 0, end is 11, and the 9 characters from index 2 are "font:name".
    const std::string name = value.substr(i + 2, end - i - 2);
    const auto colon = name.find(':');
    // A key without a colon is sought in the section holding this value, not in the one where the
    // chain began.
    out += colon == std::string::npos
               ? lookUp(sections, section, name, path, depth + 1)
               : lookUp(sections, name.substr(0, colon), name.substr(colon + 1), path, depth + 1);
    // The loop's own step then passes the brace. Inserted text is not scanned again, so a dollar
    // sign it contains stays literal.
    i = end;
  }
  return out;
}

std::string lookUp(const Sections& sections, const std::string& section, const std::string& key,
                   const std::string& path, int depth) {
  const auto found = sections.find(section);
  if (found != sections.end()) {
    // The first entry wins where a key is repeated.
    for (const auto& [name, value] : found->second) {
      if (name == key) {
        return interpolated(sections, section, value, path, depth);
      }
    }
  }
  fail(path + ": no " + key + " in [" + section + "]");
}

Sections sectionsOf(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    fail("cannot read " + path);
  }
  Sections sections;
  std::string section;
  std::string line;
  while (std::getline(in, line)) {
    line = trimmed(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') {
      continue;
    }
    if (line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      // Creates the section even if no keys follow; a repeated header adds to the existing list.
      sections[section];
    } else if (const auto eq = line.find('='); eq != std::string::npos && !section.empty()) {
      // Splits at the first equals sign, so later ones belong to the value.
      sections[section].emplace_back(trimmed(line.substr(0, eq)), trimmed(line.substr(eq + 1)));
    } else {
      fail(std::string(path).append(": cannot read the line \"").append(line).append("\""));
    }
  }
  return sections;
}

}  // namespace

ReadingSettings readReadingSettings(const std::string& path) {
  const Sections sections = sectionsOf(path);
  const auto value = [&](const std::string& section, const std::string& key) {
    return lookUp(sections, section, key, path);
  };
  ReadingSettings settings;
  settings.font = value("font", "name");
  settings.fontFile = value("font", "file");
  static constexpr std::string_view gsettings = "gsettings ";
  for (const auto& [section, keys] : sections) {
    // "gsettings org.gnome.desktop.interface" gives the schema "org.gnome.desktop.interface".
    if (section.rfind(gsettings, 0) == 0) {
      for (const auto& entry : keys) {
        settings.gsettings.push_back(
            {section.substr(gsettings.size()), entry.first, value(section, entry.first)});
      }
    }
  }
  // This section may be absent, unlike the font and portal keys, which must exist.
  if (const auto xsettings = sections.find("xsettings"); xsettings != sections.end()) {
    for (const auto& entry : xsettings->second) {
      settings.xsettings.emplace_back(entry.first, value("xsettings", entry.first));
    }
  }
  settings.portalService = value("portal", "service");
  settings.portalPath = value("portal", "path");
  settings.portalInterface = value("portal", "interface");
  return settings;
}

}  // namespace bench
