#pragma once

// The random session's dice: one seeded generator, from which the table of
// kinds (tests/tree/kinds.h) makes and changes nodes, and which it completes
// with the draws that need the whole table (`node`, `make`, `wrap`). The same
// seed draws the same session.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/tree/scene.h"

namespace tree_test {

inline const std::vector<std::string>& texts() {
  static const std::vector<std::string> all = {"",
                                               "0",
                                               "7",
                                               "Count",
                                               "Corvale Demo Home Page",
                                               "You have pushed the button this many times:",
                                               "Grüße, Ωμέγα",
                                               "שלום",
                                               "Enter text",
                                               "Increment"};
  return all;
}

// The session's dice, as the table's rows use them to make and change nodes.
class Chance {
 public:
  Chance(std::uint64_t seed, Scene& scene) : _random(seed), _scene(scene) {}

  std::size_t below(std::size_t n) { return static_cast<std::size_t>(_random() % n); }
  bool percent(std::size_t p) { return below(100) < p; }
  std::string text() { return texts().at(below(texts().size())); }
  int tag() { return ++_scene.lastTag; }  // a new handler's
  Captioned::Shape shape() { return static_cast<Captioned::Shape>(below(4)); }
  [[nodiscard]] const Scene& scene() const { return _scene; }

  // A new region that shows `content`; its number.
  int region(Node content) {
    const int id = ++_scene.lastRegion;
    _scene.regions.emplace(id, std::move(content));
    return id;
  }

  // A node of a random kind at `depth`, drawn by the odds of the table's rows;
  // the deeper, the likelier a leaf.
  Node node(int depth);
  // A node of `Kind` at `depth`.
  template <class Kind>
  NodeOf<Kind> make(int depth);
  // Puts `node` inside a new node of a random kind that holds one.
  void wrap(Node& node);

  QString newText(std::string& field, const char* what) {
    field = text();
    return QLatin1String(what);
  }

  QString newRow(std::size_t& field, std::size_t rows, const char* what) {
    field = below(rows);
    return QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(field);
  }

 private:
  std::mt19937_64 _random;
  Scene& _scene;
};

}  // namespace tree_test
