#pragma once

// How many fields of a control kind hold descriptions, read off the kind at
// compile time, so that the realiser template can hold `places` to one slot for
// each. A control kind is a plain struct (an aggregate) of at most `maxFields`
// public fields; C++20 reads a struct's fields only through a structured binding
// of a fixed size, one case per size below.

#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "ui/description.h"

namespace ui::qt::fields {

inline constexpr std::size_t maxFields = 8;

template <class T>
inline constexpr bool isOptional = false;
template <class T>
inline constexpr bool isOptional<std::optional<T>> = true;

// Stands for any field in a brace initialiser; never made. An optional field is
// made by its own constructor from this, so it takes no conversion of its own.
struct AnyField {
  constexpr explicit AnyField(std::size_t /*place*/) {}
  template <class T, class = std::enable_if_t<!isOptional<T>>>
  operator T() const&&;  // NOLINT(google-explicit-constructor): declared, never defined
};

// Whether a brace initialiser of `T` takes as many fields as `Places` counts.
template <class T, class Places, class = void>
inline constexpr bool bracedWith = false;
template <class T, std::size_t... I>
inline constexpr bool
    bracedWith<T, std::index_sequence<I...>, std::void_t<decltype(T{AnyField(I)...})>> = true;

// The number of fields, the most that a brace initialiser takes, up to one past
// the limit.
template <class T, std::size_t N = maxFields + 1>
consteval std::size_t count() {
  if constexpr (N == 0) {
    return 0;
  } else if constexpr (bracedWith<T, std::make_index_sequence<N>>) {
    return N;
  } else {
    return count<T, N - 1>();
  }
}

template <class F>
inline constexpr bool holdsDescriptions =
    std::is_same_v<F, Description> || std::is_same_v<F, std::optional<Description>> ||
    std::is_same_v<F, std::vector<Description>>;

template <class... F>
using DescriptionsAmong =
    std::integral_constant<std::size_t, (std::size_t{0} + ... +
                                         (holdsDescriptions<std::remove_cvref_t<F>> ? 1 : 0))>;

// Whether the kind's fields can be read here; says why not, if not.
template <class Kind>
consteval bool readable() {
  constexpr bool fits = count<Kind>() <= maxFields;
  static_assert(fits,
                "a control kind has more fields than ui/qt/kind_fields.h reads (maxFields): "
                "add a case there, or group settings into a struct");
  return fits;
}

// Only its type is used: it is never called.
template <class T>
auto descriptionsIn(const T& t) {
  constexpr std::size_t n = count<T>();
  if constexpr (n == 0 || n > maxFields) {
    return DescriptionsAmong<>{};
  } else if constexpr (n == 1) {
    const auto& [a] = t;
    return DescriptionsAmong<decltype(a)>{};
  } else if constexpr (n == 2) {
    const auto& [a, b] = t;
    return DescriptionsAmong<decltype(a), decltype(b)>{};
  } else if constexpr (n == 3) {
    const auto& [a, b, c] = t;
    return DescriptionsAmong<decltype(a), decltype(b), decltype(c)>{};
  } else if constexpr (n == 4) {
    const auto& [a, b, c, d] = t;
    return DescriptionsAmong<decltype(a), decltype(b), decltype(c), decltype(d)>{};
  } else if constexpr (n == 5) {
    const auto& [a, b, c, d, e] = t;
    return DescriptionsAmong<decltype(a), decltype(b), decltype(c), decltype(d), decltype(e)>{};
  } else if constexpr (n == 6) {
    const auto& [a, b, c, d, e, f] = t;
    return DescriptionsAmong<decltype(a), decltype(b), decltype(c), decltype(d), decltype(e),
                             decltype(f)>{};
  } else if constexpr (n == 7) {
    const auto& [a, b, c, d, e, f, g] = t;
    return DescriptionsAmong<decltype(a), decltype(b), decltype(c), decltype(d), decltype(e),
                             decltype(f), decltype(g)>{};
  } else {
    const auto& [a, b, c, d, e, f, g, h] = t;
    return DescriptionsAmong<decltype(a), decltype(b), decltype(c), decltype(d), decltype(e),
                             decltype(f), decltype(g), decltype(h)>{};
  }
}

// Fields that hold a description, an optional one or a list of them.
template <class Kind>
inline constexpr std::size_t descriptionFields =
    decltype(descriptionsIn(std::declval<const Kind&>()))::value;

}  // namespace ui::qt::fields
