#pragma once

#include <concepts>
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

// What a description kind is, and so how the element tree treats it.
enum class DescriptionRole {
  composed,  // builds a description from constants and the build context
  stateful,  // builds through a state object that the element tree keeps alive
  control,   // realised directly as a Qt widget by ui/qt
};

// A kind whose `build` makes a description from its own fields and the context.
template <class T>
concept ComposedKind = requires(const T& kind, const BuildContext& context) {
  { kind.build(context) } -> std::convertible_to<Description>;
};

// A kind that creates a state object once, when it first appears on screen.
template <class T>
concept StatefulKind = requires(const T& kind) {
  { kind.createState() } -> std::convertible_to<std::unique_ptr<StateObjectBase>>;
};

namespace detail {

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
  [[nodiscard]] DescriptionRole role() const override {
    if constexpr (StatefulKind<T>) {
      return DescriptionRole::stateful;
    } else if constexpr (ComposedKind<T>) {
      return DescriptionRole::composed;
    } else {
      return DescriptionRole::control;
    }
  }
  [[nodiscard]] bool sameKindEquals(const DescriptionModel& other) const override {
    return data == static_cast<const Model&>(other).data;
  }
  [[nodiscard]] const void* value() const override { return &data; }
  [[nodiscard]] Description build(const BuildContext& context) const override;
  [[nodiscard]] StateObjectBase* createState() const override {
    if constexpr (StatefulKind<T>) {
      return data.createState().release();
    } else {
      return nullptr;
    }
  }

  T data;
};

}  // namespace detail

// A screen description: an immutable value naming one control (or one composed or
// stateful kind) and its settings. Copies share the same value, so passing one
// around is as cheap as a pointer. Descriptions have no identity: two are equal
// when they are of the same kind with equal settings.
class Description {
 public:
  // Implicit, so that `build` reads like the screen. The constraint leaves copies and
  // moves to the copy and move constructors, which the check cannot see through.
  template <class T>
  requires(!std::same_as<std::remove_cvref_t<T>, Description>)
      Description(T&& value)  // NOLINT(bugprone-forwarding-reference-overload)
      : _model(
            std::make_shared<const detail::Model<std::remove_cvref_t<T>>>(std::forward<T>(value))) {
  }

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
  std::shared_ptr<const detail::DescriptionModel> _model;
};

template <class T>
Description detail::Model<T>::build(const BuildContext& context) const {
  if constexpr (ComposedKind<T> && !StatefulKind<T>) {
    return data.build(context);
  } else {
    (void)context;
    std::terminate();  // the element tree asks only composed kinds to build
  }
}

}  // namespace ui
