#pragma once

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "ui/description.h"

namespace ui {

class BuildContext;

// Where a mounted state object sends its rebuild requests: whatever keeps it on
// screen (the element tree's element for its place).
class RebuildTarget {
 public:
  virtual void markNeedsRebuild() = 0;

 protected:
  ~RebuildTarget() = default;
};

// The long-lived half of a stateful description: created once when the description
// first appears, kept across every rebuild while its place on screen stays of the
// same kind, and destroyed with that place. Its `build` describes the screen for
// the present state; state changes only inside `requestUpdate`.
class StateObjectBase {
 public:
  StateObjectBase() = default;
  StateObjectBase(const StateObjectBase&) = delete;
  StateObjectBase& operator=(const StateObjectBase&) = delete;
  virtual ~StateObjectBase() = default;

  [[nodiscard]] virtual Description build(const BuildContext& context) const = 0;

 protected:
  // The update request: runs `change` at once and has this object rebuilt before
  // the next frame. Many requests before a frame lead to one rebuild. Once the
  // object's place is gone from the screen it does nothing.
  template <std::invocable Change>
  void requestUpdate(Change&& change) {
    if (_target == nullptr) {
      return;
    }
    std::invoke(std::forward<Change>(change));
    _target->markNeedsRebuild();
  }

  // A handler for a description (a press handler, say) that calls `method` on this
  // object, and does nothing if it is called after the object is gone: a copy of a
  // description may outlive the page it came from.
  template <class Self>
  [[nodiscard]] std::function<void()> handler(void (Self::*method)()) const {
    // The object itself is never const: the element tree owns it mutably and
    // `build` is const only to keep building free of state changes.
    auto* self = static_cast<Self*>(const_cast<StateObjectBase*>(this));  // NOLINT
    return [alive = std::weak_ptr<const bool>(_alive), self, method] {
      if (!alive.expired()) {
        (self->*method)();
      }
    };
  }

 private:
  friend class MountedState;
  template <class D>
  friend class StateObject;

  RebuildTarget* _target = nullptr;
  std::optional<Description> _description;  // set by the element before any build
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

// The state object of the stateful kind `D`.
template <class D>
class StateObject : public StateObjectBase {
 protected:
  // The description this object belongs to, as of its latest rebuild.
  [[nodiscard]] const D& description() const {
    if (!_description) {
      std::terminate();  // the element sets it before the first build: never here
    }
    return *_description->template as<D>();
  }
};

// A state object on screen, as whatever keeps it there holds it: made from its
// stateful description, it sends its update requests to `target` and sees the
// description in force. Once this goes (or `detach` is called) its requests do
// nothing, and handlers made by its `handler` do nothing once this goes.
class MountedState {
 public:
  MountedState(const Description& description, RebuildTarget& target);
  MountedState(const MountedState&) = delete;
  MountedState& operator=(const MountedState&) = delete;
  ~MountedState();

  // Hands the state object the newest value of its description.
  void describe(const Description& description);
  // From now on the state object's update requests do nothing.
  void detach();

  [[nodiscard]] Description build(const BuildContext& context) const;
  [[nodiscard]] StateObjectBase& object() const { return *_state; }

 private:
  std::unique_ptr<StateObjectBase> _state;
};

inline std::unique_ptr<StateObjectBase> Description::createState() const {
  return std::unique_ptr<StateObjectBase>(_model->createState());
}

}  // namespace ui
