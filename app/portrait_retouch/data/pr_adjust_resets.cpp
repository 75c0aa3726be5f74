/*
 * Puts a module's fields, or the body's two skin degrees, into line on a fresh copy of a state, so
 * states already handed out stay untouched.
 */
#include "portrait_retouch/data/pr_adjust_resets.h"

#include <stdexcept>

#include "portrait_retouch/data/pr_adjust_field_table.h"

PrAdjustStatePtr prResetModule(const PrAdjustState& state, PrModule module) {
  if (module == PrModule::Crop) throw std::invalid_argument("the crop has no module reset");
  auto next = std::make_shared<PrAdjustState>(state);
  for (const PrFieldInfo& field : prAdjustFields()) {
    if (field.module == module) prSetFieldDefault(*next, field);
  }
  return next;
}

PrAdjustStatePtr syncSkinBodyParamsWithFace(const PrAdjustStatePtr& state) {
  // Handing back the same pointer matters because panels compare identity: a copy with equal
  // values would look like an edit.
  if (state->flawRemovalBodyDegree == state->flawRemovalDegree && state->retouchBodyDegree == state->retouchDegree) {
    return state;
  }
  auto next = std::make_shared<PrAdjustState>(*state);
  prMakeBodySkinFollowFace(*next);
  return next;
}

void prMakeBodySkinFollowFace(PrAdjustState& state) {
  state.flawRemovalBodyDegree = state.flawRemovalDegree;
  state.retouchBodyDegree = state.retouchDegree;
}
