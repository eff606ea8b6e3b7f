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

#include "ui/build_context.h"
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

// What a realiser declares as its `theme` where the control takes the theme from
// the palette and font that Qt hands down from the window, and as its
// `contextBelow` where it puts nothing of its own in force below it.
struct PaletteServes {};
inline constexpr PaletteServes paletteServes{};
struct SameContext {};
inline constexpr SameContext sameContext{};

// The hooks, one concept each: a realiser's hook must be one public member,
// usable as the skeleton below uses it, on a const realiser, and give what the
// skeleton takes. One that is missing, misspelt, private, a template, overloaded
// or of another signature is not.
namespace detail {
template <class R>
using MadeBy = std::invoke_result_t<decltype(&R::make), const R&, const ControlHandle&, QObject&>;
template <class R, class Kind, class Made>
using AppliedBy = std::invoke_result_t<decltype(&R::apply), const R&, Made&, const Kind*,
                                       const Kind&, const ControlHandle&>;
template <class R, class Made>
using ThemedBy = std::invoke_result_t<decltype(&R::theme), const R&, Made&, const Theme&>;
template <class R, class Kind>
using ContextBelowBy =
    std::invoke_result_t<decltype(&R::contextBelow), const R&, const Kind&, const BuildContext&>;

// `static constexpr auto hook = marker;`
template <class Hook, class Marker>
concept IsMarker = std::same_as<std::remove_cvref_t<Hook>, Marker>;

template <class R, class Made>
concept DeclaresMake = std::same_as<MadeBy<R>, std::unique_ptr<Made>>;

template <class R, class Kind, class Made>
concept DeclaresApply = std::is_void_v<AppliedBy<R, Kind, Made>>;

template <class R, class Kind, class Made>
concept DeclaresPlaces = slotsOf<std::remove_cvref_t<decltype(R::places)>, Kind, Made>;

template <class R>
concept LeavesThemeToPalette = IsMarker<decltype(R::theme), PaletteServes>;
template <class R, class Made>
concept DeclaresTheme = std::is_void_v<ThemedBy<R, Made>> || LeavesThemeToPalette<R>;

template <class R>
concept KeepsContext = IsMarker<decltype(R::contextBelow), SameContext>;
template <class R, class Kind>
concept DeclaresContextBelow =
    std::same_as<ContextBelowBy<R, Kind>, BuildContext> || KeepsContext<R>;
}  // namespace detail

// The realiser's contract: the skeleton that every realiser shares, given the
// realiser itself (`Self`), its kind and what it makes (a QWidget, a QLayout or a
// Painting subclass that its parent draws). `Self` declares these five hooks,
// publicly, whatever its kind holds, and maps its kind onto what it makes and
// nothing else:
//
//   std::unique_ptr<Made> make(const ControlHandle& handle, QObject& connections) const;
//       the new thing, without a parent; a connection from it back to the handle
//       takes `connections` as its context object, which the realisation owns, so
//       the connection ends when the realisation goes.
//   void apply(Made& made, const Kind* previous, const Kind& next,
//              const ControlHandle& handle) const;
//       maps the description onto `made`, each field through `whenChanged`: what
//       changed since `previous`, all of it when `previous` is null (just made).
//       The handle gives what takes the process-wide settings. An empty one-liner
//       for a kind with nothing to set.
//   static constexpr auto places = std::tuple{slot(&Kind::field, &Made::setter), ...};
//       one slot for each field of the kind that holds descriptions, a list last;
//       an empty `std::tuple<>` for a kind that holds none (slot.h).
//   void theme(Made& made, const Theme& theme) const;
//       maps the theme in force inside the control onto `made`, for a control that
//       draws from the theme itself: called once it is made, and again whenever
//       that theme changes, never for a change of description. What it sets,
//       `apply` leaves alone, and the other way round. The theme reaches a
//       realiser here alone. `static constexpr auto theme = paletteServes;` for a
//       control that takes the palette and font that Qt hands down from the window.
//   BuildContext contextBelow(const Kind& kind, const BuildContext& context) const;
//       the context in force inside the control, for its children and its own
//       `theme`, from the one it stands in (the shell puts its own theme in force
//       there); a context equal to the one it had keeps everything below as it
//       was. `static constexpr auto contextBelow = sameContext;` for a control that
//       puts nothing in force below it.
//
// The skeleton works out the context below, makes, themes, then applies the
// description; it counts one setting applied for each call of a `theme` of the
// realiser's own, and `whenChanged` counts those of `apply`, so a realiser counts
// nothing itself. `sound()` checks each hook against its form, with a
// `static_assert` whose message names the hook, where the realiser is registered
// (and first used); the compiler's note names the realiser.
template <class Self, class KindType, class Made>
class Realiser : public ControlRealiser {
  static_assert(std::derived_from<Made, QWidget> || std::derived_from<Made, QLayout> ||
                    std::derived_from<Made, Painting>,
                "a control is realised as a widget, a layout or a painting");

 public:
  using Kind = KindType;

  static consteval bool sound() {
    static_assert(detail::DeclaresMake<Self, Made>,
                  "the realiser lacks `make`, declared public as "
                  "`std::unique_ptr<Made> make(const ControlHandle&, QObject&) const`");
    static_assert(detail::DeclaresApply<Self, Kind, Made>,
                  "the realiser lacks `apply`, declared public as "
                  "`void apply(Made&, const Kind*, const Kind&, const ControlHandle&) const`");
    static_assert(detail::DeclaresPlaces<Self, Kind, Made>,
                  "the realiser lacks `places`, declared public as "
                  "`static constexpr auto places = std::tuple{slot(&Kind::field, &Made::setter), "
                  "...}`: each field holds a description, an optional one or a list, and each "
                  "setter takes a Part or a WidgetOrLayout (after the index, for a list)");
    if constexpr (detail::DeclaresPlaces<Self, Kind, Made>) {
      static_assert(detail::listOnlyLast<Kind>(&Self::places),
                    "a list's places follow one another to the end: its slot comes last in "
                    "`places`");
    }
    static_assert(detail::DeclaresTheme<Self, Made>,
                  "the realiser lacks `theme`, declared public as "
                  "`void theme(Made&, const Theme&) const`, or as "
                  "`static constexpr auto theme = paletteServes` where Qt's palette and font "
                  "serve");
    static_assert(detail::DeclaresContextBelow<Self, Kind>,
                  "the realiser lacks `contextBelow`, declared public as "
                  "`BuildContext contextBelow(const Kind&, const BuildContext&) const`, or as "
                  "`static constexpr auto contextBelow = sameContext` where it puts nothing "
                  "in force below it");
    return true;
  }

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

  [[nodiscard]] BuildContext innerContext(const Description& d,
                                          const BuildContext& context) const final {
    if constexpr (detail::KeepsContext<Self>) {
      return context;
    } else {
      return self().contextBelow(*d.as<Kind>(), context);
    }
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

  void wear(Made& made, const Theme& worn) const {
    if constexpr (!detail::LeavesThemeToPalette<Self>) {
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
