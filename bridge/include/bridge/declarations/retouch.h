// Bridge functions of the portrait retouch engine: preview sessions, their disk cache, the export and the
// tone equalizer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bridge/declaration.h"
#include "bridge/function_ids.h"
#include "bridge/records/retouch.h"

namespace bridge {

template <>
struct Declaration<FunctionId::solve_tone_equalizer_curve>
    : Declared<std::optional<std::vector<float>>(float shadows, float highlights)> {};

template <>
struct Declaration<FunctionId::cleanup_disk_cache> : Declared<void(std::string folder, uint64_t size_limit_bytes)> {};
// Replies with the first preview as packed RGBA: u32 width, u32 height, then the rows.
template <>
struct Declaration<FunctionId::init_preview_session>
    : Declared<std::vector<uint8_t>(std::string photo_path, int64_t image_id, uint32_t max_side, bool color_only)> {};
template <>
struct Declaration<FunctionId::release_all_preview_sessions> : Declared<void()> {};
template <>
struct Declaration<FunctionId::release_preview_session> : Declared<void(int64_t image_id)> {};
// Replies with what the page tells about the persons the body sliders leave alone; empty when none is.
template <>
struct Declaration<FunctionId::preview_body_notice> : Declared<std::string(int64_t image_id)> {};
// Replies with the written path.
template <>
struct Declaration<FunctionId::retouch_portrait_image> : Declared<std::string(RetouchPortraitImageArgs args)> {};
// Replies with the thumbnail's path.
template <>
struct Declaration<FunctionId::save_preview_thumbnail>
    : Declared<std::string(int64_t image_id, std::string folder, uint32_t thumb_max_side, std::string name_tag)> {};
// Replies with the new preview as packed RGBA.
template <>
struct Declaration<FunctionId::update_preview> : Declared<std::vector<uint8_t>(UpdatePreviewArgs args)> {};

}  // namespace bridge
