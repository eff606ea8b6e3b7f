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
#include "ui/qt/member_of.h"
#include "ui/qt/painting.h"
#include "ui/qt/part.h"
#include "ui/qt/realisation.h"
#include "ui/qt/slot.h"

namespace ui::qt {

// The hooks' types, as member functions of a realiser.
template <class Made>
using MakeHook = std::unique_ptr<Made>(const ControlHandle& handle, QObject& connections) const;
template <class Kind, class Made>
using ApplyHook = void(Made& made, const Kind* previous, const Kind& next,
                       const ControlHandle& handle) const;

// The three hooks, one concept each. A hook that is missing, private, a template,
// overloaded or of another signature has no address of the one type asked for,
// and fails its concept.
template <class R, class Made>
concept DeclaresMake = std::same_as<decltype(&R::make), MemberOf<R, MakeHook<Made>>>;

template <class R, class Kind, class Made>
concept DeclaresApply = std::same_as<decltype(&R::apply), MemberOf<R, ApplyHook<Kind, Made>>>;

template <class R, class Kind, class Made>
concept DeclaresPlaces = slotsOf<std::remove_cvref_t<decltype(R::places)>, Kind, Made>;

// The skeleton that every realiser shares, given the realiser itself (`Self`),
// its kind and what it makes: a QWidget, a QLayout or a Painting subclass. `Self`
// declares all three hooks, publicly and exactly so:
//
//   std::unique_ptr<Made> make(const ControlHandle& handle, QObject& connections) const;
//       the new thing, without a parent; a connection from it back to the handle
//       takes `connections` as its context object, which the realisation owns, so
//       the connection ends when the realisation goes.
//   void apply(Made& made, const Kind* previous, const Kind& next,
//              const ControlHandle& handle) const;
//       sets what changed, and all of it when `previous` is null; the handle gives
//       the build context and the platform. Empty for a kind with nothing to set.
//   static constexpr auto places = std::tuple{slot(&Kind::member, &Made::setter), ...};
//       one slot for each field of the kind that holds descriptions; an empty
//       `std::tuple<>` for a kind that holds none.
//
// Each is checked by a `static_assert` when the realiser is registered (and when
// it is first used), whose message names the hook; the compiler's note names the
// realiser.
template <class Self, class KindType, class Made>
class Realiser : public ControlRealiser {
  static_assert(std::derived_from<Made, QWidget> || std::derived_from<Made, QLayout> ||
                    std::derived_from<Made, Painting>,
                "a control is realised as a widget, a layout or a painting");

 public:
  using Kind = KindType;

  static consteval bool sound() {
    static_assert(DeclaresMake<Self, Made>,
                  "the realiser lacks `make`, declared public and exactly as "
                  "`std::unique_ptr<Made> make(const ControlHandle&, QObject&) const`");
    static_assert(DeclaresApply<Self, Kind, Made>,
                  "the realiser lacks `apply`, declared public and exactly as "
                  "`void apply(Made&, const Kind*, const Kind&, const ControlHandle&) const`");
    static_assert(DeclaresPlaces<Self, Kind, Made>,
                  "the realiser lacks `places`, declared public as "
                  "`static constexpr auto places = std::tuple{slot(&Kind::member, &Made::setter), "
                  "...}`");
    static_assert(std::is_aggregate_v<Kind>,
                  "a control kind is a plain struct (an aggregate) of public fields");
    constexpr bool readable = std::is_aggregate_v<Kind> && fields::readable<Kind>();
    if constexpr (DeclaresPlaces<Self, Kind, Made> && readable) {
      static_assert(std::tuple_size_v<std::remove_cvref_t<decltype(Self::places)>> ==
                        fields::descriptionFields<Kind>,
                    "the realiser's `places` needs one slot for each field of its kind that "
                    "holds descriptions");
    }
    return true;
  }

  [[nodiscard]] Realisation create(const ControlHandle& handle,
                                   bool paintingGetsWidget) const final {
    static_assert(sound());
    auto connections = std::make_unique<QObject>();
    std::unique_ptr<Made> made = self().make(handle, *connections);
    self().apply(*made, nullptr, *handle.description().as<Kind>(), handle);
    if constexpr (std::derived_from<Made, Painting>) {
      return {std::move(connections), std::unique_ptr<Painting>(std::move(made)),
              paintingGetsWidget};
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

}  // namespace ui::qt
