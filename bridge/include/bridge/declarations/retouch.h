// Bridge functions of the portrait retouch engine.
#pragma once

#include <optional>
#include <vector>

#include "bridge/declaration.h"
#include "bridge/function_ids.h"

namespace bridge {

template <>
struct Declaration<FunctionId::solve_tone_equalizer_curve>
    : Declared<std::optional<std::vector<float>>(float shadows, float highlights)> {};

}  // namespace bridge
