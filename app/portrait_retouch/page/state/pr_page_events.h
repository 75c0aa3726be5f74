// The change notices between the retouch page, its preview and the project list, and their payloads.
#pragma once

#include <QMetaType>
#include <QString>

#include <cstdint>
#include <optional>

#include "portrait_retouch/data/pr_adjust_state.h"
#include "portrait_retouch/data/pr_retouch_params.h"
#include "portrait_retouch/page/pr_crop_geometry.h"

inline constexpr char kPrPreviewUpdate[] = "pr_preview_update";
inline constexpr char kPrParamsChangedByUser[] = "pr_params_changed_by_user";
inline constexpr char kPrProjectUpdated[] = "pr_project_updated";
inline constexpr char kPrApplyPreset[] = "pr_apply_preset";
inline constexpr char kPrPresetSaved[] = "pr_preset_saved";
inline constexpr char kPrResetAllEffects[] = "pr_reset_all_effects";
inline constexpr char kPrPhotosAppendRequest[] = "pr_photos_append_request";
inline constexpr char kPrShowOriginal[] = "pr_show_original";
inline constexpr char kPrImagesImported[] = "pr_images_imported";
inline constexpr char kPrImagesDeleted[] = "pr_images_deleted";
inline constexpr char kPrThumbnailUpdated[] = "pr_thumbnail_updated";
inline constexpr char kPrCropModeChanged[] = "pr_crop_mode_changed";
inline constexpr char kPrExportMemoryPrepare[] = "pr_export_memory_prepare";
inline constexpr char kPrExportProgress[] = "pr_export_progress";
inline constexpr char kPrHistogramUpdate[] = "pr_histogram_update";
inline constexpr char kPrOriginalHistogramUpdate[] = "pr_original_histogram_update";

// What the preview is asked to show: no path and id when the current photo is filtered out of the list.
struct PrPreviewUpdateEvent {
  std::optional<QString> path;
  std::optional<std::int64_t> imageId;
  PrRetouchParams params = PrRetouchParams::defaults();
  QString cacheDir;
  std::optional<std::int64_t> appliedPresetId;
  PrCropValues crop;
  bool colorOnly = false;
  bool skipThumb = false;
  bool force = false;
};
Q_DECLARE_METATYPE(PrPreviewUpdateEvent)

struct PrApplyPresetEvent {
  PrAdjustStatePtr state;
  std::int64_t presetId = 0;
};
Q_DECLARE_METATYPE(PrApplyPresetEvent)

// On entering: the stored crop; on leaving: the crop in force from now on.
struct PrCropModeEvent {
  bool entering = false;
  PrCropValues crop;
};
Q_DECLARE_METATYPE(PrCropModeEvent)

// How far an export has come; the last event of an export has isRunning false.
struct PrExportProgressEvent {
  double progress = 0;  // share of the photos already handed to the engine
  QString message;
  bool isRunning = true;
};
Q_DECLARE_METATYPE(PrExportProgressEvent)
