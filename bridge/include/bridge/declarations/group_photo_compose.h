// Bridge functions of the group-photo composition: the takes of the batch jobs' result slots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bridge/declaration.h"
#include "bridge/function_ids.h"

namespace bridge {

template <>
struct Declaration<FunctionId::take_optimal_group_photo_export_batch_packed_result>
    : Declared<std::vector<uint8_t>()> {};
template <>
struct Declaration<FunctionId::take_optimal_group_photo_export_batch_result> : Declared<std::string()> {};
template <>
struct Declaration<FunctionId::take_optimal_group_photo_preview_batch_result> : Declared<std::vector<uint8_t>()> {};

}  // namespace bridge
