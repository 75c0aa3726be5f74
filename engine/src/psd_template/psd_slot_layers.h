// Which layers make up a photo slot, and which layers are slots.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace engine::psd {

// A layer whose name contains "照片" anywhere is a photo slot.
bool is_slot_layer_name(std::string_view name);

// The layers (top-most-first indices) flattened for the slot layer i, given which layers are clipping
// bases: from b, the largest index in 1 … i that is a base (0 when none is), down to i, then on through
// the layers after i that are not bases.
std::vector<size_t> slot_layer_set(const std::vector<bool>& clipping_base, size_t i);

// The layers drawn over a slot's photo: those above the top-most layer of its set that belong to no slot's
// set (`in_slot_sets`, one flag per layer).
std::vector<size_t> layers_over_slot(const std::vector<size_t>& slot_set, const std::vector<bool>& in_slot_sets);

}  // namespace engine::psd
