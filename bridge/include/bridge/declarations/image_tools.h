// Bridge functions of image files and the small photo tools: crops, thumbnails, RAW, EXIF, compression,
// watermark and its system fonts, PSD jigsaw, long jigsaw and PDF export.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bridge/declaration.h"
#include "bridge/function_ids.h"
#include "bridge/records/cluster.h"
#include "bridge/records/image_tools.h"

namespace bridge {

// Ties each function id named below to one C++ function type by specializing Declaration and
// inheriting from Declared; there are no bodies here. Parameter names are not part of a function
// type, so only the types and their order reach the template. Pictures come in by path or as
// bytes, and results go to an output path or back in the reply. The two exports with a StreamOf
// parameter reply with no value, and the long jigsaw's bytes are fetched by a separate take.
template <>
struct Declaration<FunctionId::crop_image_region_to_jpeg>
    : Declared<GprCropRegionJpegResult(std::string path, float x, float y, float width, float height,
                                       std::string output_path, uint8_t quality)> {};
// The crop ratio travels as two integers, so 2:3 arrives exactly as 2 and 3 instead of as a
// rounded fraction.
template <>
struct Declaration<FunctionId::generate_center_crop_thumbnail>
    : Declared<std::vector<uint8_t>(std::string path, uint32_t aspect_width, uint32_t aspect_height, uint32_t max_side,
                                    uint8_t quality)> {};
template <>
struct Declaration<FunctionId::decode_camera_raw_preview_jpeg>
    : Declared<std::vector<uint8_t>(std::string path, uint32_t long_side_limit, uint8_t quality,
                                    uint32_t preview_color_space)> {};
template <>
struct Declaration<FunctionId::extract_camera_raw_embedded_jpeg> : Declared<std::vector<uint8_t>(std::string path)> {};
template <>
struct Declaration<FunctionId::ogp_convert_raw_to_jpeg>
    : Declared<ImageDimensions(std::string raw_path, std::string output_path, uint8_t quality)> {};
template <>
struct Declaration<FunctionId::get_image_dimensions> : Declared<ImageDimensions(std::string path)> {};
// No verdict travels in the reply value: a caller can learn of incomplete data only from an error
// reply.
template <>
struct Declaration<FunctionId::check_image_data_complete> : Declared<void(std::string path)> {};
// Each dimension is optional on its own, and an absent one stays distinct from a present 0.
template <>
struct Declaration<FunctionId::copy_exif_to_jpeg_from_source>
    : Declared<void(std::string source, std::string target, std::optional<uint32_t> width,
                    std::optional<uint32_t> height)> {};
// The reply does not tell a link from a copy. Hard-linked names share one file's data, so a caller
// must not edit the target in place when the source has to stay as it was.
template <>
struct Declaration<FunctionId::create_hard_link_or_copy> : Declared<void(std::string source, std::string target)> {};
template <>
struct Declaration<FunctionId::resize_image>
    : Declared<std::vector<uint8_t>(std::string path, uint32_t max_side, uint8_t quality)> {};
// The pixel list says nothing of its dimensions, so width and height travel beside it. Here
// quality is a uint32_t, not the uint8_t of the functions above, and the app must encode it as
// such.
template <>
struct Declaration<FunctionId::inpaint_save_preview_rgba>
    : Declared<std::string(std::vector<uint8_t> rgba, uint32_t width, uint32_t height, std::string output_path,
                           uint32_t quality)> {};
template <>
struct Declaration<FunctionId::parse_psd_template> : Declared<PsdTemplateParseResult(std::string path)> {};
// The template is named by path again: nothing from the parse_psd_template reply is passed in.
template <>
struct Declaration<FunctionId::export_psd_jigsaw_png>
    : Declared<std::vector<uint8_t>(std::string template_path, std::vector<PsdJigsawPhotoItem> photos, uint32_t width,
                                    uint32_t height)> {};
template <>
struct Declaration<FunctionId::export_images_to_pdf_with_progress>
    : Declared<void(std::vector<std::string> image_paths, std::string output, ImageToPdfParams params,
                    StreamOf<ClusterProgress> progress)> {};
template <>
struct Declaration<FunctionId::export_long_jigsaw_jpeg_with_progress>
    : Declared<void(std::vector<LongJigsawExportItem> items, uint32_t mode, float border, float spacing, float shadow,
                    uint32_t background, std::optional<uint32_t> target_base, uint8_t quality, bool subsample,
                    StreamOf<ClusterProgress> progress)> {};
// The export above has no output path, so its picture leaves through this reply. There is no job
// argument either, so the caller must keep each take paired with its own export.
template <>
struct Declaration<FunctionId::take_long_jigsaw_export_result> : Declared<std::vector<uint8_t>()> {};
template <>
struct Declaration<FunctionId::compress_tool_image>
    : Declared<BatchCompressResult(std::string input_path, std::string output_dir, uint32_t max_side, uint32_t min_side,
                                   uint8_t quality, uint64_t target_bytes)> {};
// The watermark is JSON inside a string, so a changed key leaves this signature as it is and the
// compiler cannot notice a mismatch. No watermark_json differs from a present empty string.
template <>
struct Declaration<FunctionId::resize_pick_thumb_with_watermark_json>
    : Declared<std::vector<uint8_t>(std::string path, uint32_t max_edge, uint8_t quality,
                                    std::optional<std::string> watermark_json)> {};
template <>
struct Declaration<FunctionId::list_system_font_families> : Declared<std::vector<std::string>()> {};
// The optional keeps "no font bytes" apart from an empty list.
template <>
struct Declaration<FunctionId::load_system_font_bytes>
    : Declared<std::optional<std::vector<uint8_t>>(std::string family, uint32_t weight)> {};
template <>
struct Declaration<FunctionId::export_watermark_tool_image>
    : Declared<void(std::string input_path, std::string output_path, std::string settings_json)> {};

}  // namespace bridge
