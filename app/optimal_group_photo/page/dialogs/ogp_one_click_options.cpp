/*
 * Holds the dialog's rules apart from its widgets: which base photo a fresh opening starts with,
 * what switching the automatic base does to the choice, and how the settings become the run's
 * options.
 */
#include "optimal_group_photo/page/dialogs/ogp_one_click_options.h"

#include <algorithm>

void OgpOneClickOptions::setAutoBase(bool on) {
  autoBase = on;
  // Switching off starts again from the default: with default 7 and 9 chosen, on and off again
  // gives 7.
  if (!on) chosenBaseId = defaultBaseId;
}

OgpAutoBestGroupOptions OgpOneClickOptions::runOptions() const {
  OgpAutoBestGroupOptions options;
  options.allowAutoFaceEdit = allowAutoEdit;
  // The chosen id is passed only for a manual base, since `chosenBaseId` holds a value in
  // automatic mode too.
  if (!autoBase) options.manualBaseImageId = chosenBaseId;
  options.identityEnhance = identityEnhance;
  options.expressionWeight = expressionFollow;
  options.eyeRetargetWeight = eyeEnhance;
  options.faceSharpenAmount = faceSharpen;
  options.lipRetargetWeight = lipEnhance;
  options.replaceRange = ogpClampCropScale(replaceRange);
  return options;
}

std::optional<OgpOneClickOptions> ogpInitialOneClickOptions(const std::vector<OgpImageModel>& photos,
                                                            std::optional<std::int64_t> currentImageId,
                                                            std::optional<std::int64_t> presetBaseId) {
  if (photos.empty()) return std::nullopt;
  const bool currentIsListed =
      currentImageId && std::any_of(photos.begin(), photos.end(), [&](const OgpImageModel& p) { return p.id == *currentImageId; });
  OgpOneClickOptions options;
  // A current photo outside the list falls back to the first: for photos 4 and 7 with current 9,
  // the default is 4.
  options.defaultBaseId = currentIsListed ? *currentImageId : photos.front().id;
  options.presetMode = presetBaseId.has_value();
  options.autoBase = !options.presetMode;
  options.chosenBaseId = presetBaseId.value_or(options.defaultBaseId);
  return options;
}
