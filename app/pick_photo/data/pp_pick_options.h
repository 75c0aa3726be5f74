// The pick and watermark settings that a project's settings row and a pick preset share, with the reading
// defaults of a NULL column. Flags are kept as stored: the rules treat any value above 0 as on.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "app_export.h"
#include "pick_photo/data/pp_column_codecs.h"
#include "pick_photo/data/pp_sql.h"

class RecordRow;
class RecordRowReader;

struct APP_EXPORT PpPickOptions {
  std::int64_t pickMode = 1;
  std::int64_t statusRemark = 0;
  std::int64_t statusTags = 1;
  std::optional<QString> tags;
  std::int64_t randomOrder = 0;
  std::int64_t isPassMode = 0;
  std::int64_t recommendPinFirst = 0;
  std::optional<std::int64_t> baseSelectableCount;
  std::int64_t upsellEnabled = 0;
  std::int64_t upsellPerPhotoExtra = 0;  // cents
  // The column is NOT NULL DEFAULT 0, and the package rules count a missing value as single choice: NULL
  // reads as 0 so that every reader agrees with them.
  std::int64_t upsellPackagesAllowMulti = 0;
  std::int64_t wmEnabled = 0;
  std::int64_t wmType = 0;
  std::int64_t wmLayout = 0;
  std::int64_t wmGridIndex = 4;
  std::int64_t wmOpacity = 30;
  std::optional<QString> wmText;
  std::int64_t wmTextColor = pp_codecs::kOpaqueWhite;
  std::optional<QString> wmImageFile;

  // What a new preset starts with: the reading defaults, but no tagging.
  static PpPickOptions freshPreset();
  static PpPickOptions read(const RecordRowReader& reader, const RecordRow& row);

  // pick_mode .. upsell_packages_allow_multi, in table order.
  void appendPickColumns(PpRowValues& values) const;
  // wm_enabled .. wm_image_file, in table order.
  void appendWatermarkColumns(PpRowValues& values) const;

  bool operator==(const PpPickOptions&) const = default;
};

namespace pp_columns {
inline constexpr const char* kId = "id";
inline constexpr const char* kProjectId = "project_id";
inline constexpr const char* kName = "name";
inline constexpr const char* kSortOrder = "sort_order";
inline constexpr const char* kServicesJson = "services_json";
inline constexpr const char* kWmImageFile = "wm_image_file";
inline constexpr const char* kSelectedUpsellPackageIds = "selected_upsell_package_ids";
}  // namespace pp_columns
