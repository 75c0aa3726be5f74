// Module resets and the body-skin rule: the body's blemish removal and smoothing always follow the face's.
#pragma once

#include "app_export.h"
#include "portrait_retouch/data/pr_adjust_state.h"

// A new state with every field of the module at its default; the crop has no reset.
APP_EXPORT PrAdjustStatePtr prResetModule(const PrAdjustState& state, PrModule module);
// Sets the body degrees to the face ones in a state being built.
APP_EXPORT void prMakeBodySkinFollowFace(PrAdjustState& state);
// The state itself when the body degrees already equal the face ones, else a copy with them made equal.
APP_EXPORT PrAdjustStatePtr syncSkinBodyParamsWithFace(const PrAdjustStatePtr& state);
