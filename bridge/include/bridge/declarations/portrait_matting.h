// Bridge functions of portrait matting: previews, the file export, ID-photo tiles and print sheets, the
// warm-up and the release of the model.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bridge/declaration.h"
#include "bridge/function_ids.h"
#include "bridge/records/matting.h"

namespace bridge {

// Gives the matting functions their bridge signatures. The picture comes either as a path or as
// raw RGBA bytes with their width and height, and the RGBA forms have no edge_adjust. Functions
// that take an output path reply with a string, while previews and tiles reply with bytes.
// Background, placement and crop recur, but their order differs between functions, so an argument
// list cannot be carried over from one to another.
template <>
struct Declaration<FunctionId::portrait_matting_composite_preview_from_rgba>
    : Declared<std::vector<uint8_t>(std::vector<uint8_t> rgba, uint32_t width, uint32_t height,
                                    MattingBackground background, SubjectPlacement placement)> {};
// An absent edge_adjust is distinct from 0. The dpi may be left out here, while the sheet and the
// tiles require it.
template <>
struct Declaration<FunctionId::portrait_matting_image>
    : Declared<std::string(std::string input_path, std::string output_path, uint32_t jpeg_quality,
                           MattingBackground background, std::optional<float> edge_adjust,
                           SubjectPlacement placement, CropRect crop, std::optional<uint32_t> dpi)> {};
// The cell positions travel as two separate lists whose lengths the types do not tie together.
// They are signed, unlike the sizes, so a negative position can be expressed. Paper and photo
// sizes are four neighbours of one type: swapping two of them still compiles.
template <>
struct Declaration<FunctionId::portrait_matting_layout_export>
    : Declared<std::string(std::string input_path, std::string output_path, uint32_t jpeg_quality,
                           std::optional<float> edge_adjust, SubjectPlacement placement, CropRect crop,
                           MattingBackground background, uint32_t paper_width, uint32_t paper_height,
                           uint32_t photo_width, uint32_t photo_height, bool photo_rotated,
                           std::vector<int32_t> cell_xs, std::vector<int32_t> cell_ys, bool crop_lines,
                           uint32_t dpi)> {};
// Takes neither placement nor crop, so this preview cannot reflect the ones given to
// portrait_matting_image.
template <>
struct Declaration<FunctionId::portrait_matting_preview>
    : Declared<std::vector<uint8_t>(std::string input_path, uint32_t jpeg_quality, std::optional<uint32_t> max_side,
                                    MattingBackground background, std::optional<float> edge_adjust)> {};
// From placement to dpi the parameters match those of the RGBA form below; a change to one usually
// belongs in both.
template <>
struct Declaration<FunctionId::portrait_matting_render_id_photo_tile_jpeg>
    : Declared<std::vector<uint8_t>(std::string input_path, uint32_t jpeg_quality, std::optional<float> edge_adjust,
                                    SubjectPlacement placement, CropRect crop, MattingBackground background,
                                    uint32_t tile_width, uint32_t tile_height, uint32_t dpi)> {};
// The first width and height describe the incoming pixels, tile_width and tile_height the tile.
// All are uint32_t, so the types do not catch a mix-up.
template <>
struct Declaration<FunctionId::portrait_matting_render_id_photo_tile_jpeg_from_rgba>
    : Declared<std::vector<uint8_t>(std::vector<uint8_t> rgba, uint32_t width, uint32_t height, uint32_t jpeg_quality,
                                    SubjectPlacement placement, CropRect crop, MattingBackground background,
                                    uint32_t tile_width, uint32_t tile_height, uint32_t dpi)> {};
template <>
struct Declaration<FunctionId::release_portrait_matting> : Declared<std::string()> {};
template <>
struct Declaration<FunctionId::warmup_portrait_matting> : Declared<void()> {};

}  // namespace bridge
