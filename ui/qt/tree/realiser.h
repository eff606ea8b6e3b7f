#pragma once

// The typed realiser: how a control kind becomes something Qt shows. A realiser
// knows its kind and what it makes (a widget, a layout, or a painting that its
// parent draws) at compile time; the element tree sees only the untyped
// ControlRealiser face that this template gives it.

#include <QLayout>
#include <QObject>
#include <QWidget>
#include <algorithm>
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "ui/description.h"
#include "ui/probe.h"
#include "ui/qt/tree/control_handle.h"
#include "ui/qt/tree/control_realiser.h"
#include "ui/qt/tree/painting.h"
#include "ui/qt/tree/part.h"
#include "ui/qt/tree/realisation.h"
#include "ui/qt/tree/slot.h"
#include "ui/theme.h"

namespace ui::qt {

// The hooks, one concept each: a realiser's hook must be one public member
// function, callable as the skeleton below calls it, on a const realiser, and
// return what the skeleton takes. One that is missing, misspelt, private, a
// template, overloaded or of another signature is not; of `theme`, which a
// realiser may leave out, only a misspelt name goes unseen.
namespace detail {
template <class R>
using MadeBy = std::invoke_result_t<decltype(&R::make), const R&, const ControlHandle&, QObject&>;
template <class R, class Kind, class Made>
using AppliedBy = std::invoke_result_t<decltype(&R::apply), const R&, Made&, const Kind*,
                                       const Kind&, const ControlHandle&>;
}  // namespace detail

template <class R, class Made>
concept DeclaresMake = std::same_as<detail::MadeBy<R>, std::unique_ptr<Made>>;

template <class R, class Kind, class Made>
concept DeclaresApply = std::is_void_v<detail::AppliedBy<R, Kind, Made>>;

template <class R, class Kind, class Made>
concept DeclaresPlaces = detail::slotsOf<std::remove_cvref_t<decltype(R::places)>, Kind, Made>;

// Holds for the skeleton's own `theme` too, which a realiser that leaves the hook
// out inherits; one of its own hides that one, and must hold. Written out rather
// than through an alias as above: explaining a private hook through an alias
// sends GCC 12 into endless substitution.
template <class R, class Made>
concept DeclaresTheme = requires(decltype(&R::theme) hook, const R& r, Made& m, const Theme& t) {
  { std::invoke(hook, r, m, t) } -> std::same_as<void>;
};

// The skeleton that every realiser shares, given the realiser itself (`Self`),
// its kind and what it makes: a QWidget, a QLayout or a Painting subclass. `Self`
// declares these hooks, publicly:
//
//   std::unique_ptr<Made> make(const ControlHandle& handle, QObject& connections) const;
//       the new thing, without a parent; a connection from it back to the handle
//       takes `connections` as its context object, which the realisation owns, so
//       the connection ends when the realisation goes.
//   void apply(Made& made, const Kind* previous, const Kind& next,
//              const ControlHandle& handle) const;
//       maps the description onto `made`: what changed since `previous`, all of
//       it when `previous` is null (just made). The handle gives what takes the
//       process-wide settings. Empty for a kind with nothing to set.
//   static constexpr auto places = std::tuple{slot(&Kind::field, &Made::setter), ...};
//       one slot for each field of the kind that holds descriptions, a list last;
//       an empty `std::tuple<>` for a kind that holds none.
//
// and, only if it draws from the theme itself rather than through the palette
// and font that Qt hands down from the window:
//
//   void theme(Made& made, const Theme& theme) const;
//       maps the theme in force inside the control onto `made`: called once it is
//       made, and again whenever that theme changes, never for a change of
//       description. What it sets, `apply` leaves alone, and the other way round.
//
// The skeleton calls them in that order (theme, then description) and counts
// one setting applied for each call of `theme`; `whenChanged` counts those of
// `apply`. Each hook is checked by a `static_assert` when the realiser is
// registered (and when it is first used), whose message names the hook; the
// compiler's note names the realiser.
template <class Self, class KindType, class Made>
class Realiser : public ControlRealiser {
  static_assert(std::derived_from<Made, QWidget> || std::derived_from<Made, QLayout> ||
                    std::derived_from<Made, Painting>,
                "a control is realised as a widget, a layout or a painting");

 public:
  using Kind = KindType;

  static consteval bool sound() {
    static_assert(DeclaresMake<Self, Made>,
                  "the realiser lacks `make`, declared public as "
                  "`std::unique_ptr<Made> make(const ControlHandle&, QObject&) const`");
    static_assert(DeclaresApply<Self, Kind, Made>,
                  "the realiser lacks `apply`, declared public as "
                  "`void apply(Made&, const Kind*, const Kind&, const ControlHandle&) const`");
    static_assert(DeclaresPlaces<Self, Kind, Made>,
                  "the realiser lacks `places`, declared public as "
                  "`static constexpr auto places = std::tuple{slot(&Kind::field, &Made::setter), "
                  "...}`: each field holds a description, an optional one or a list, and each "
                  "setter takes a Part or a WidgetOrLayout (after the index, for a list)");
    if constexpr (DeclaresPlaces<Self, Kind, Made>) {
      static_assert(detail::listOnlyLast<Kind>(&Self::places),
                    "a list's places follow one another to the end: its slot comes last in "
                    "`places`");
    }
    static_assert(DeclaresTheme<Self, Made>,
                  "the realiser's `theme` is not declared public as "
                  "`void theme(Made&, const Theme&) const`; a realiser that draws nothing "
                  "from the theme leaves it out");
    return true;
  }

  // What a realiser that leaves the hook out has: nothing drawn from the theme.
  void theme(Made& /*made*/, const Theme& /*theme*/) const {}

  [[nodiscard]] Realisation create(const ControlHandle& handle, const Theme& worn,
                                   bool paintingGetsWidget) const final {
    static_assert(sound());
    auto connections = std::make_unique<QObject>();
    std::unique_ptr<Made> made = self().make(handle, *connections);
    wear(*made, worn);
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

  void update(const Realisation& realised, const Description& previous,
              const ControlHandle& handle) const final {
    self().apply(typed(realised), previous.as<Kind>(), *handle.description().as<Kind>(), handle);
  }

  void applyTheme(const Realisation& realised, const Theme& worn) const final {
    wear(typed(realised), worn);
  }

  [[nodiscard]] std::vector<const Description*> children(const Description& d) const final {
    std::vector<const Description*> children;
    std::apply(
        [&](const auto&... s) {
          (detail::collect(std::invoke(s.field, *d.as<Kind>()), children), ...);
        },
        Self::places);
    return children;
  }

  [[nodiscard]] bool drawsPaintings(std::size_t place) const final {
    bool draws = false;
    atSlot(place, [&](const auto& s, std::size_t /*index*/) {
      draws = detail::puts<decltype(s.put), Made, Part, isList<decltype(s)>>;
    });
    return draws;
  }

  void place(const Realisation& realised, std::size_t place, Part child) const final {
    Made& made = typed(realised);
    atSlot(place, [&](const auto& s, std::size_t index) {
      constexpr bool list = isList<decltype(s)>;
      const auto put = [&](auto what) {
        if constexpr (list) {
          std::invoke(s.put, made, index, what);
        } else {
          std::invoke(s.put, made, what);
        }
      };
      if constexpr (detail::puts<decltype(s.put), Made, Part, list>) {
        put(child);
      } else {
        put(WidgetOrLayout{child.widget, child.layout});
      }
    });
  }

 private:
  // Made only as the base of `Self`, so that `self()` is always right.
  Realiser() = default;
  friend Self;

  [[nodiscard]] const Self& self() const { return static_cast<const Self&>(*this); }

  // Whether `Self` has a `theme` of its own, hiding the one above.
  static constexpr bool themed() {
    if constexpr (DeclaresTheme<Self, Made>) {
      return !std::same_as<decltype(&Self::theme), decltype(&Realiser::theme)>;
    } else {
      return false;
    }
  }

  void wear(Made& made, const Theme& worn) const {
    if constexpr (themed()) {
      self().theme(made, worn);
      ++probe().settingsApplied;
    }
  }

  template <class S>
  static constexpr bool isList = detail::isListSlot<std::remove_cvref_t<S>, Kind>;

  // Calls `f` with the slot that holds `place`, and the place's index within the
  // slot: place n is slot n's, and a list, which comes last, has all the rest.
  template <class F>
  static void atSlot(std::size_t place, F&& f) {
    constexpr std::size_t count = std::tuple_size_v<std::remove_cvref_t<decltype(Self::places)>>;
    if constexpr (count > 0) {
      atSlot(std::min(place, count - 1), place, f, std::make_index_sequence<count>{});
    }
  }
  template <class F, std::size_t... I>
  static void atSlot(std::size_t slot, std::size_t place, F& f,
                     std::index_sequence<I...> /*slots*/) {
    ((I == slot ? f(std::get<I>(Self::places), place - I) : void()), ...);
  }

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
