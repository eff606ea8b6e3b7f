#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "ui/description.h"

namespace ui {

class BuildContext;
namespace qt {
class StatefulElement;
}

namespace detail {
// Where a mounted state object sends its rebuild requests: its element.
class RebuildTarget {
 public:
  virtual void markNeedsRebuild() = 0;

 protected:
  ~RebuildTarget() = default;
};
}  // namespace detail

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
  friend class qt::StatefulElement;
  template <class D>
  friend class StateObject;

  detail::RebuildTarget* _target = nullptr;
  std::optional<Description> _description;  // set by the element before any build
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

// The state object of the stateful kind `D`.
template <class D>
class StateObject : public StateObjectBase {
 protected:
  // The description this object belongs to, as of its latest rebuild.
  [[nodiscard]] const D& description() const { return *_description->template as<D>(); }
};

inline std::unique_ptr<StateObjectBase> Description::createState() const {
  return std::unique_ptr<StateObjectBase>(_model->createState());
}

}  // namespace ui
