#pragma once

// What a control kind holds, read off its fields at compile time, so that the
// realiser template can tell a realiser that leaves a hook out from one whose
// kind needs it. A control kind is a plain struct (an aggregate) of at most eight
// public fields.

#include <cstddef>
#include <functional>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "ui/description.h"

namespace ui::qt::fields {

// Stands for any field in a brace initialiser; never made.
struct AnyField {
  constexpr explicit AnyField(std::size_t /*place*/) {}
  template <class T>
  operator T() const&&;  // NOLINT(google-explicit-constructor): declared, never defined
};

template <class T, std::size_t... I>
constexpr bool bracedWith(std::index_sequence<I...> /*places*/) {
  return requires {
    // as many fields as places
    T{AnyField(I)...};
  };
}

// The number of fields: the most that a brace initialiser takes.
template <class T, std::size_t N = 8>
consteval std::size_t count() {
  if constexpr (N == 0) {
    return 0;
  } else if constexpr (bracedWith<T>(std::make_index_sequence<N>{})) {
    return N;
  } else {
    return count<T, N - 1>();
  }
}

template <class... F>
struct Types {};

// The fields' declared types; only its type is used, it is never called.
template <class T>
auto typesOf(T& t) {
  constexpr std::size_t n = count<T>();
  if constexpr (n == 0) {
    return Types<>{};
  } else if constexpr (n == 1) {
    auto& [a] = t;
    return Types<decltype(a)>{};
  } else if constexpr (n == 2) {
    auto& [a, b] = t;
    return Types<decltype(a), decltype(b)>{};
  } else if constexpr (n == 3) {
    auto& [a, b, c] = t;
    return Types<decltype(a), decltype(b), decltype(c)>{};
  } else if constexpr (n == 4) {
    auto& [a, b, c, d] = t;
    return Types<decltype(a), decltype(b), decltype(c), decltype(d)>{};
  } else if constexpr (n == 5) {
    auto& [a, b, c, d, e] = t;
    return Types<decltype(a), decltype(b), decltype(c), decltype(d), decltype(e)>{};
  } else if constexpr (n == 6) {
    auto& [a, b, c, d, e, f] = t;
    return Types<decltype(a), decltype(b), decltype(c), decltype(d), decltype(e), decltype(f)>{};
  } else if constexpr (n == 7) {
    auto& [a, b, c, d, e, f, g] = t;
    return Types<decltype(a), decltype(b), decltype(c), decltype(d), decltype(e), decltype(f),
                 decltype(g)>{};
  } else {
    auto& [a, b, c, d, e, f, g, h] = t;
    return Types<decltype(a), decltype(b), decltype(c), decltype(d), decltype(e), decltype(f),
                 decltype(g), decltype(h)>{};
  }
}

template <class F>
inline constexpr bool holdsDescriptions =
    std::is_same_v<F, Description> || std::is_same_v<F, std::optional<Description>> ||
    std::is_same_v<F, std::vector<Description>>;

template <class F>
struct IsHandler : std::false_type {};
template <class Signature>
struct IsHandler<std::function<Signature>> : std::true_type {};

template <class List>
struct Tally;
template <class... F>
struct Tally<Types<F...>> {
  static constexpr std::size_t all = sizeof...(F);
  static constexpr std::size_t descriptions =
      (std::size_t{0} + ... + (holdsDescriptions<std::remove_cvref_t<F>> ? 1 : 0));
  static constexpr std::size_t handlers =
      (std::size_t{0} + ... + (IsHandler<std::remove_cvref_t<F>>::value ? 1 : 0));
};

template <class Kind>
using TallyOf = Tally<decltype(typesOf(std::declval<Kind&>()))>;

// Fields that hold a description, an optional one or a list of them.
template <class Kind>
inline constexpr std::size_t descriptionFields = TallyOf<Kind>::descriptions;
// Fields that hold anything else: the kind's settings.
template <class Kind>
inline constexpr std::size_t settingFields = TallyOf<Kind>::all - TallyOf<Kind>::descriptions;
// Settings that are handlers (std::function).
template <class Kind>
inline constexpr std::size_t handlerFields = TallyOf<Kind>::handlers;

}  // namespace ui::qt::fields
