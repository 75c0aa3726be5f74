// The choices of the one-click best group dialog, held while it is open and handed to the run on start.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/data/ogp_crop_scale.h"
#include "optimal_group_photo/data/ogp_image_model.h"

struct APP_EXPORT OgpOneClickOptions {
  bool presetMode = false;      // opened from a photo's menu with that photo as the base
  bool autoBase = true;         // the run picks the photo with the fewest defects
  std::int64_t defaultBaseId = 0;  // the current photo, else the first
  std::int64_t chosenBaseId = 0;
  double replaceRange = kOgpCropScaleDefault;
  double faceSharpen = 0.2;
  bool identityEnhance = true;
  double expressionFollow = 1.0;
  double eyeEnhance = 0.0;
  double lipEnhance = 0.0;
  bool allowAutoEdit = false;

  // Turning the automatic choice off names the current photo again; turning it on keeps the choice.
  void setAutoBase(bool on);
  // What the run is started with: no base while the run picks one, the range held to its bounds.
  OgpAutoBestGroupOptions runOptions() const;
};

// The options a dialog opens with; none when there is no photo.
APP_EXPORT std::optional<OgpOneClickOptions> ogpInitialOneClickOptions(const std::vector<OgpImageModel>& photos,
                                                                       std::optional<std::int64_t> currentImageId,
                                                                       std::optional<std::int64_t> presetBaseId);
