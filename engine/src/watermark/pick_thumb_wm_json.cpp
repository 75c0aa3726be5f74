/*
 * Parses the thumbnail watermark settings from JSON by joining three field tables into one list
 * and reading the values back by position. The order of the joined tables and the indices in the
 * parser must therefore change together.
 */
#include "watermark/pick_thumb_wm_json.h"

#include <array>
#include <utility>

namespace engine {
namespace {

// enabled, the shared watermark keys, then the four size settings.
constexpr size_t kMarkStart = 1;
// Of the twelve keys one comes before the shared ones and four after, so the seven shared keys
// fill indices 1 to 7 and the sizes start at 8.
constexpr size_t kSizeStart = kMarkStart + kWatermarkJsonFields.size();

constexpr std::array<JsonFieldSpec, 1> kEnabledField{{{"enabled", JsonFieldKind::Boolean}}};

// The order here must match the kSizeStart offsets below; swapping two entries would still compile
// but exchange their values.
constexpr std::array<JsonFieldSpec, 4> kSizeFields{{
    {"wmThumbGridShortSideFrac", JsonFieldKind::NumberOrNull, false},
    {"wmThumbTiledShortSideFrac", JsonFieldKind::NumberOrNull, false},
    {"wmThumbGridUnitCap", JsonFieldKind::NumberOrNull, false},
    {"wmThumbTiledUnitCap", JsonFieldKind::NumberOrNull, false},
}};

constexpr auto kPickThumbFields = join_json_fields(join_json_fields(kEnabledField, kWatermarkJsonFields), kSizeFields);

}  // namespace

std::expected<PickThumbWmJson, std::string> parse_pick_thumb_wm_json(std::string_view text) {
  auto values = read_strict_json_record(text, kPickThumbFields);
  if (!values) return std::unexpected(std::move(values.error()));
  auto& v = *values;
  return PickThumbWmJson{
      .enabled = json_flag(v[0]),
      .mark = take_watermark_json_fields(std::span(v).subspan<kMarkStart, kWatermarkJsonFields.size()>()),
      .wm_thumb_grid_short_side_frac = json_number(v[kSizeStart]),
      .wm_thumb_tiled_short_side_frac = json_number(v[kSizeStart + 1]),
      .wm_thumb_grid_unit_cap = json_number(v[kSizeStart + 2]),
      .wm_thumb_tiled_unit_cap = json_number(v[kSizeStart + 3]),
  };
}

}  // namespace engine
