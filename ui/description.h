#pragma once

#include <concepts>
#include <cstdint>
#include <exception>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>

namespace ui {

class BuildContext;
class Description;
class StateObjectBase;

// What a description kind is, and so how the element tree treats it. Every kind
// says which it is with one of the three tags: `using Role = ui::Composed;`.
struct Composed {};  // builds a description from its own settings and the build context
struct Stateful {};  // builds through a state object that the element tree keeps alive
struct Control {};   // realised directly by ui/qt, as a widget, a layout or a painting

enum class DescriptionRole : std::uint8_t { composed, stateful, control };

namespace detail {

// A kind whose `build` makes a description from its own fields and the context.
// It returns a description itself, not something that converts to one.
template <class T>
concept HasBuild = requires(const T& kind, const BuildContext& context) {
  { kind.build(context) } -> std::same_as<Description>;
};

// A kind that creates a state object once, when it first appears on screen.
template <class T>
concept HasCreateState = requires(const T& kind) {
  { kind.createState() } -> std::convertible_to<std::unique_ptr<StateObjectBase>>;
};

template <class Tag>
concept RoleTag =
    std::same_as<Tag, Composed> || std::same_as<Tag, Stateful> || std::same_as<Tag, Control>;

template <class T>
concept DeclaresRole = requires {
  typename T::Role;
  requires RoleTag<typename T::Role>;
};

// What a description may be made from: a kind that declares its role, or a plain
// struct that forgot to (so that the check below can say what it lacks). Not a
// number, a string or any other class: those do not convert to a description.
template <class T>
concept KindShaped = DeclaresRole<T> || std::is_aggregate_v<T>;
template <class T>
concept KindCandidate = std::is_class_v<T> && KindShaped<T>;

// What the converting constructor below takes: a kind, but not a description.
template <class T>
concept ConvertsToDescription =
    !std::same_as<std::remove_cvref_t<T>, Description> && KindCandidate<std::remove_cvref_t<T>>;

// The role that `T` declares.
template <class T>
constexpr DescriptionRole roleOf() {
  if constexpr (std::same_as<typename T::Role, Composed>) {
    return DescriptionRole::composed;
  } else if constexpr (std::same_as<typename T::Role, Stateful>) {
    return DescriptionRole::stateful;
  } else {
    return DescriptionRole::control;
  }
}

// The promises a kind makes by its role, checked where a description of it is
// made. Each failure names the kind in the compiler's "required from" note.
template <class T>
consteval bool checkKind() {
  static_assert(DeclaresRole<T>,
                "a description kind must declare its role: "
                "using Role = ui::Composed, ui::Stateful or ui::Control");
  if constexpr (DeclaresRole<T>) {
    constexpr DescriptionRole role = roleOf<T>();
    static_assert(role != DescriptionRole::composed || HasBuild<T>,
                  "a composed kind needs `ui::Description build(const ui::BuildContext&) const`");
    static_assert(
        role != DescriptionRole::stateful || HasCreateState<T>,
        "a stateful kind needs `std::unique_ptr<ui::StateObjectBase> createState() const`");
    static_assert(role == DescriptionRole::composed || !HasBuild<T>,
                  "a kind has one role: only a composed kind has `build`");
    static_assert(role == DescriptionRole::stateful || !HasCreateState<T>,
                  "a kind has one role: only a stateful kind has `createState`");
  }
  static_assert(std::equality_comparable<T>,
                "a description kind needs equality over its settings (operator==)");
  return true;
}

struct DescriptionModel {
  DescriptionModel() = default;
  DescriptionModel(const DescriptionModel&) = delete;
  DescriptionModel& operator=(const DescriptionModel&) = delete;
  virtual ~DescriptionModel() = default;

  [[nodiscard]] virtual std::type_index kind() const = 0;
  [[nodiscard]] virtual DescriptionRole role() const = 0;
  // Only called with a model of the same kind.
  [[nodiscard]] virtual bool sameKindEquals(const DescriptionModel& other) const = 0;
  [[nodiscard]] virtual const void* value() const = 0;
  // Composed kinds only.
  [[nodiscard]] virtual Description build(const BuildContext& context) const = 0;
  // Stateful kinds only; the caller owns the result at once (see
  // Description::createState). A raw pointer here keeps this header free of the
  // state object's definition.
  [[nodiscard]] virtual StateObjectBase* createState() const = 0;
};

template <class T>
struct Model final : DescriptionModel {
  explicit Model(T v) : data(std::move(v)) {}

  [[nodiscard]] std::type_index kind() const override { return typeid(T); }
  [[nodiscard]] DescriptionRole role() const override { return roleOf<T>(); }
  [[nodiscard]] bool sameKindEquals(const DescriptionModel& other) const override {
    return data == static_cast<const Model&>(other).data;
  }
  [[nodiscard]] const void* value() const override { return &data; }
  [[nodiscard]] Description build(const BuildContext& context) const override;
  [[nodiscard]] StateObjectBase* createState() const override {
    if constexpr (roleOf<T>() == DescriptionRole::stateful) {
      return data.createState().release();
    } else {
      return nullptr;
    }
  }

  T data;
};

}  // namespace detail

// A screen description: an immutable value naming one control (or one composed or
// stateful kind) and its settings. Copies share the same value: a copy costs a
// pointer and an atomic reference count, never a copy of the settings.
// Descriptions have no identity: two are equal when they are of the same kind
// with equal settings.
class Description {
 public:
  // Implicit, so that `build` reads like the screen. Only kinds convert; copies and
  // moves go to the copy and move constructors.
  template <detail::ConvertsToDescription T>
  Description(T&& value)  // NOLINT(bugprone-forwarding-reference-overload)
      : _model(make<std::remove_cvref_t<T>>(std::forward<T>(value))) {}

  [[nodiscard]] std::type_index kind() const { return _model->kind(); }
  [[nodiscard]] DescriptionRole role() const { return _model->role(); }

  template <class T>
  [[nodiscard]] bool is() const {
    return kind() == typeid(T);
  }

  // The value as its own kind, or null when it is of another kind.
  template <class T>
  [[nodiscard]] const T* as() const {
    return is<T>() ? static_cast<const T*>(_model->value()) : nullptr;
  }

  // For the element tree: what a composed kind builds, and a stateful kind's new
  // state object.
  [[nodiscard]] Description build(const BuildContext& context) const {
    return _model->build(context);
  }
  [[nodiscard]] std::unique_ptr<StateObjectBase> createState() const;  // in state_object.h

  friend bool operator==(const Description& a, const Description& b) {
    return a._model == b._model || (a.kind() == b.kind() && a._model->sameKindEquals(*b._model));
  }

 private:
  template <class T, class Value>
  static std::shared_ptr<const detail::DescriptionModel> make(Value&& value) {
    static_assert(detail::checkKind<T>());
    return std::make_shared<const detail::Model<T>>(std::forward<Value>(value));
  }

  std::shared_ptr<const detail::DescriptionModel> _model;
};

template <class T>
Description detail::Model<T>::build(const BuildContext& context) const {
  if constexpr (detail::roleOf<T>() == DescriptionRole::composed) {
    return data.build(context);
  } else {
    (void)context;
    std::terminate();  // the element tree asks only composed kinds to build
  }
}

}  // namespace ui
