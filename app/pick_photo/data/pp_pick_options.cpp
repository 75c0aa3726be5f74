/*
 * Reads the shared settings columns into PpPickOptions and appends them again as column values for
 * writing. Reading fills gaps from the struct's own initial values, and writing stores what the
 * struct then holds. A NULL wm_opacity, for example, reads as 30 and is stored as 30 when the
 * options are next saved.
 */
#include "pick_photo/data/pp_pick_options.h"

#include "data/record_row.h"

namespace {

using pp_sql::integer;

}  // namespace

PpPickOptions PpPickOptions::freshPreset() {
  PpPickOptions options;
  // Differs on purpose from the reading default: a NULL status_tags reads as 1, while a new preset
  // stores an explicit 0.
  options.statusTags = 0;
  return options;
}

PpPickOptions PpPickOptions::read(const RecordRowReader& reader, const RecordRow& row) {
  PpPickOptions o;
  // The fallback passed in is the member's current value in a newly built struct, so the
  // initialisers in the header are the one place that defines defaults. Only a missing value is
  // replaced: NULL in wm_grid_index gives 4, a stored 0 stays 0.
  const auto orDefault = [&reader](const char* key, std::int64_t fallback) {
    return reader.optionalInt(QString::fromLatin1(key)).value_or(fallback);
  };
  o.pickMode = orDefault("pick_mode", o.pickMode);
  o.statusRemark = orDefault("status_remark", o.statusRemark);
  o.statusTags = orDefault("status_tags", o.statusTags);
  o.tags = reader.optionalText(QStringLiteral("tags"));
  o.randomOrder = orDefault("random_order", o.randomOrder);
  o.isPassMode = orDefault("is_pass_mode", o.isPassMode);
  o.recommendPinFirst = orDefault("recommend_pin_first", o.recommendPinFirst);
  // Stays optional, so that no count set remains distinct from a count of 0.
  o.baseSelectableCount = reader.optionalInt(QStringLiteral("base_selectable_count"));
  o.upsellEnabled = orDefault("upsell_enabled", o.upsellEnabled);
  o.upsellPerPhotoExtra = orDefault("upsell_per_photo_extra", o.upsellPerPhotoExtra);
  o.upsellPackagesAllowMulti = orDefault("upsell_packages_allow_multi", o.upsellPackagesAllowMulti);
  o.wmEnabled = orDefault("wm_enabled", o.wmEnabled);
  o.wmType = orDefault("wm_type", o.wmType);
  o.wmLayout = orDefault("wm_layout", o.wmLayout);
  o.wmGridIndex = orDefault("wm_grid_index", o.wmGridIndex);
  o.wmOpacity = orDefault("wm_opacity", o.wmOpacity);
  o.wmText = reader.optionalText(QStringLiteral("wm_text"));
  // Read from the row as text, whatever type the column holds, because the codec expects text;
  // 4294967295 written as an integer comes back as the same number.
  o.wmTextColor = pp_codecs::decodeTextColor(pp_sql::anyAsText(row, QStringLiteral("wm_text_color")));
  o.wmImageFile = reader.optionalText(QString::fromLatin1(pp_columns::kWmImageFile));
  return o;
}

void PpPickOptions::appendPickColumns(PpRowValues& values) const {
  // Appends after whatever the caller has already put in, so the caller decides which columns come
  // first.
  values.insert(values.end(), {{"pick_mode", integer(pickMode)},
                               {"status_remark", integer(statusRemark)},
                               {"status_tags", integer(statusTags)},
                               {"tags", pp_sql::textOrNull(tags)},
                               {"random_order", integer(randomOrder)},
                               {"is_pass_mode", integer(isPassMode)},
                               {"recommend_pin_first", integer(recommendPinFirst)},
                               {"base_selectable_count", pp_sql::integerOrNull(baseSelectableCount)},
                               {"upsell_enabled", integer(upsellEnabled)},
                               {"upsell_per_photo_extra", integer(upsellPerPhotoExtra)},
                               {"upsell_packages_allow_multi", integer(upsellPackagesAllowMulti)}});
}

void PpPickOptions::appendWatermarkColumns(PpRowValues& values) const {
  // Kept apart from the pick columns so that a caller can place columns of its own between the two
  // groups.
  values.insert(values.end(), {{"wm_enabled", integer(wmEnabled)},
                               {"wm_type", integer(wmType)},
                               {"wm_layout", integer(wmLayout)},
                               {"wm_grid_index", integer(wmGridIndex)},
                               {"wm_opacity", integer(wmOpacity)},
                               {"wm_text", pp_sql::textOrNull(wmText)},
                               {"wm_text_color", integer(wmTextColor)},
                               {pp_columns::kWmImageFile, pp_sql::textOrNull(wmImageFile)}});
}
