#pragma once

// The typed realiser: how a control kind becomes something Qt shows. A realiser
// knows its kind and what it makes (a widget, a layout, or a painting that its
// parent draws) at compile time; the element tree sees only the untyped
// ControlRealiser face that this template gives it.

#include <QLayout>
#include <QObject>
#include <QWidget>
#include <concepts>
#include <cstddef>
#include <memory>
#include <tuple>
#include <type_traits>

#include "ui/description.h"
#include "ui/qt/control_handle.h"
#include "ui/qt/control_realiser.h"
#include "ui/qt/kind_fields.h"
#include "ui/qt/painting.h"
#include "ui/qt/part.h"
#include "ui/qt/realisation.h"
#include "ui/qt/slot.h"

namespace ui::qt {

namespace detail {

// Whether the template can name a realiser's hook from outside it: false for a
// private one, and for a template or an overload set, whose address has no type.
// (Each requirement has a comment of its own line: clang-format 14 and 19 lay out
// a requires-expression of one line differently.)
template <class R>
concept SeesMake = requires {
  // named from outside
  &R::make;
};
template <class R>
concept SeesApply = requires {
  // named from outside
  &R::apply;
};
template <class R>
concept SeesPlaces = requires {
  // named from outside
  R::places;
};

}  // namespace detail

// The skeleton that every realiser shares, given the realiser itself (`Self`),
// its kind and what it makes: a QWidget, a QLayout or a Painting subclass. `Self`
// declares, publicly and exactly so:
//
//   std::unique_ptr<Made> make(const ControlHandle& handle, QObject& connections) const;
//       the new thing, without a parent; a connection from it back to the handle
//       takes `connections` as its context object, which the realisation owns, so
//       the connection ends when the realisation goes. Without it: `Made` made by
//       its default constructor.
//   void apply(Made& made, const Kind* previous, const Kind& next,
//              const ControlHandle& handle) const;
//       sets what changed, and all of it when `previous` is null; the handle gives
//       the build context and the platform. Without it: nothing to set.
//   static constexpr auto places = std::tuple{slot(&Kind::member, &Made::setter), ...};
//       one slot for each field of the kind that holds descriptions.
//
// What the compiler holds a realiser to (each with a message, and the compiler's
// note names the realiser): a hook that is there must be one the template can see
// and call as above (not private, not a template, not another signature); a kind
// that holds descriptions needs `places` with a slot for each; a kind with
// settings, or one realised as a widget, needs `apply`; a kind with a handler
// needs `make`, to connect it. So a misspelt hook is a missing one, and fails.
template <class Self, class KindType, class Made>
class Realiser : public ControlRealiser {
  static_assert(std::derived_from<Made, QWidget> || std::derived_from<Made, QLayout> ||
                    std::derived_from<Made, Painting>,
                "a control is realised as a widget, a layout or a painting");

 public:
  using Kind = KindType;
  using RealisedKind = KindType;

  // What a realiser that declares no hook of a name gets; its own hides these,
  // which is how the checks below tell the two apart. (`create` does what this
  // `make` does without calling it, and makes no context object then.)
  [[nodiscard]] std::unique_ptr<Made> make(const ControlHandle& /*handle*/,
                                           QObject& /*connections*/) const {
    return std::make_unique<Made>();
  }
  void apply(Made& /*made*/, const Kind* /*previous*/, const Kind& /*next*/,
             const ControlHandle& /*handle*/) const {}
  static constexpr std::tuple<> places{};

  // Holds `Self` to the promises above. Called where a realiser is registered, and
  // again by the first use of the realiser.
  static consteval bool sound() {
    using Make = std::unique_ptr<Made> (Self::*)(const ControlHandle&, QObject&) const;
    using Apply = void (Self::*)(Made&, const Kind*, const Kind&, const ControlHandle&) const;
    static_assert(std::is_aggregate_v<Kind>,
                  "a control kind is a plain struct (an aggregate) of public fields");
    constexpr bool seesMake = detail::SeesMake<Self>;
    constexpr bool seesApply = detail::SeesApply<Self>;
    constexpr bool seesPlaces = detail::SeesPlaces<Self>;
    static_assert(seesMake,
                  "a realiser's `make` must be public and neither a template nor overloaded");
    static_assert(seesApply,
                  "a realiser's `apply` must be public and neither a template nor overloaded");
    static_assert(seesPlaces, "a realiser's `places` must be public");
    if constexpr (seesMake && seesApply && seesPlaces) {
      constexpr bool ownMake = !std::same_as<decltype(&Self::make), decltype(&Realiser::make)>;
      constexpr bool ownApply = !std::same_as<decltype(&Self::apply), decltype(&Realiser::apply)>;
      static_assert(!ownMake || std::same_as<decltype(&Self::make), Make>,
                    "a realiser's `make` has another signature than "
                    "`std::unique_ptr<Made> make(const ControlHandle&, QObject&) const`");
      static_assert(!ownApply || std::same_as<decltype(&Self::apply), Apply>,
                    "a realiser's `apply` has another signature than "
                    "`void apply(Made&, const Kind*, const Kind&, const ControlHandle&) const`");
      static_assert(ownMake || std::default_initializable<Made>,
                    "what the realiser makes has no default constructor: it needs `make`");
      static_assert(ownMake || fields::handlerFields<Kind> == 0,
                    "the kind has a handler: its realiser needs `make`, which connects it "
                    "(is `make` misspelt?)");
      static_assert(
          ownApply || (fields::settingFields<Kind> == 0 && !std::derived_from<Made, QWidget>),
          "the kind has settings, or is realised as a widget: its realiser needs "
          "`apply` (is `apply` misspelt?)");
      static_assert(std::tuple_size_v<std::remove_cvref_t<decltype(Self::places)>> ==
                        fields::descriptionFields<Kind>,
                    "a realiser's `places` has one slot for each field of its kind that holds "
                    "descriptions (is `places` misspelt?)");
    }
    return true;
  }

  [[nodiscard]] Realisation create(const ControlHandle& handle, bool alone) const final {
    static_assert(sound());
    // The connections' context object only for a realiser that makes its own
    // thing, and so may connect it: no QObject more than needed at start.
    std::unique_ptr<QObject> connections;
    std::unique_ptr<Made> made;
    if constexpr (!std::same_as<decltype(&Self::make), decltype(&Realiser::make)>) {
      connections = std::make_unique<QObject>();
      made = self().make(handle, *connections);
    } else {
      made = std::make_unique<Made>();
    }
    self().apply(*made, nullptr, *handle.description().as<Kind>(), handle);
    if constexpr (std::derived_from<Made, Painting>) {
      return {std::move(connections), std::unique_ptr<Painting>(std::move(made)), alone};
    } else if constexpr (std::derived_from<Made, QWidget>) {
      return {std::move(connections), std::unique_ptr<QWidget>(std::move(made))};
    } else {
      return {std::move(connections), std::unique_ptr<QLayout>(std::move(made))};
    }
  }

  void update(const Realisation& realised, const Description* previous,
              const ControlHandle& handle) const final {
    self().apply(typed(realised), previous == nullptr ? nullptr : previous->as<Kind>(),
                 *handle.description().as<Kind>(), handle);
  }

  [[nodiscard]] std::vector<const Description*> children(const Description& d) const final {
    std::vector<const Description*> children;
    std::apply([&](const auto&... s) { (detail::collect(*d.as<Kind>(), s, children), ...); },
               Self::places);
    return children;
  }

  [[nodiscard]] bool drawsPaintings(std::size_t place) const final {
    bool draws = false;
    std::size_t first = 0;
    std::apply(
        [&](const auto&... s) {
          (void)(false || ... || detail::paintingsAt(s, first, place, draws));
        },
        Self::places);
    return draws;
  }

  void place(const Realisation& realised, std::size_t place, Part child) const final {
    Made& made = typed(realised);
    std::size_t first = 0;
    std::apply(
        [&](const auto&... s) {
          (void)(false || ... || detail::put(made, s, first, place, child));
        },
        Self::places);
  }

 private:
  // Made only as the base of `Self`, so that `self()` is always right.
  Realiser() = default;
  friend Self;

  [[nodiscard]] const Self& self() const { return static_cast<const Self&>(*this); }

  static Made& typed(const Realisation& realised) {
    const Part part = realised.part();
    if constexpr (std::derived_from<Made, Painting>) {
      return static_cast<Made&>(*part.painting);
    } else if constexpr (std::derived_from<Made, QWidget>) {
      return static_cast<Made&>(*part.widget);
    } else {
      return static_cast<Made&>(*part.layout);
    }
  }
};

// The kind that a typed realiser realises.
template <class R>
using KindOf = typename R::RealisedKind;

}  // namespace ui::qt
