/*
 * Creates a state object, then feeds it its target and descriptions.
 */
#include "ui/state_object.h"

#include "ui/build_context.h"

namespace ui {

MountedState::MountedState(const Description& description, RebuildTarget& target)
    : _state(description.createState()) {
  // Set only after `createState` returns, so a state object's constructor can neither request
  // updates nor read its description.
  _state->_target = &target;
  _state->_description = description;
}

MountedState::~MountedState() {
  detach();
}

void MountedState::describe(const Description& description) {
  _state->_description = description;
}

void MountedState::detach() {
  _state->_target = nullptr;
}

Description MountedState::build(const BuildContext& context) const {
  return _state->build(context);
}

}  // namespace ui
