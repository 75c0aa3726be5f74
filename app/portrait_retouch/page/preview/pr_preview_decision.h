// Whether a preview request must be loaded: a forced one, another photo or crop, or other values.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "app_export.h"
#include "portrait_retouch/data/pr_retouch_params.h"
#include "portrait_retouch/page/pr_crop_geometry.h"
#include "portrait_retouch/page/state/pr_page_events.h"

struct PrPreviewShown {
  PrCropValues crop;
  std::optional<std::int64_t> imageId;
  std::optional<QString> path;
  std::optional<PrRetouchParams> params;
};

APP_EXPORT bool prShouldDispatchPreview(const PrPreviewShown& shown, const PrPreviewUpdateEvent& event);
