// The order in which photos fill a template's slots: by the numbers their layer names carry.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "bridge/records/image_tools.h"

namespace engine::psd {

// The first run of digits in the name (ASCII or full-width), none when it has none or more than nine.
std::optional<uint32_t> slot_name_number(std::string_view name);

// Numbered slots first, by their numbers, then the others; equal numbers and unnumbered slots keep the
// order they came in (top of the stack first). The indices are renumbered 0, 1, … in the new order.
void order_slots_by_name_number(std::vector<bridge::PsdTemplateSlot>& slots);

}  // namespace engine::psd
