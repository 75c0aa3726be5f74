/*
 * Reads the tool's settings by joining its own field specs to the shared ones, having the strict
 * reader check the record against the joined list, and picking the values by position. The shared
 * values come first and the tool's start at kToolStart, so the order of the specs and the indexes
 * must change together.
 */
#include "watermark/wm_tool_export_json.h"

#include <array>
#include <utility>

namespace engine {
namespace {

// The shared watermark keys, then the tool's sizes, angle, free position and quality.
constexpr size_t kToolStart = kWatermarkJsonFields.size();

// The range of jpgQuality matches the uint8_t it is read into.
constexpr std::array<JsonFieldSpec, 6> kToolFields{{
    {"fontSizeLogical", JsonFieldKind::Integer},
    {"imageScalePercent", JsonFieldKind::Integer},
    {"angleDeg", JsonFieldKind::Number},
    {"customNormX", JsonFieldKind::Number},
    {"customNormY", JsonFieldKind::Number},
    {"jpgQuality", JsonFieldKind::Integer, true, 0, 255},
}};

constexpr auto kToolExportFields = join_json_fields(kWatermarkJsonFields, kToolFields);

}  // namespace

std::expected<WmToolExportJson, std::string> parse_wm_tool_export_json(std::string_view text) {
  auto values = read_strict_json_record(text, kToolExportFields);
  if (!values) return std::unexpected(std::move(values.error()));
  auto& v = *values;
  // The angle and both norm values become 0 when json_number yields nothing.
  return WmToolExportJson{
      .mark = take_watermark_json_fields(std::span(v).first<kWatermarkJsonFields.size()>()),
      .font_size_logical = json_integer<int32_t>(v[kToolStart]),
      .image_scale_percent = json_integer<int32_t>(v[kToolStart + 1]),
      .angle_deg = json_number(v[kToolStart + 2]).value_or(0.0f),
      .custom_norm_x = json_number(v[kToolStart + 3]).value_or(0.0f),
      .custom_norm_y = json_number(v[kToolStart + 4]).value_or(0.0f),
      .jpg_quality = json_integer<uint8_t>(v[kToolStart + 5]),
  };
}

}  // namespace engine
