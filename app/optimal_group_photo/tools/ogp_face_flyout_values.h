// The working values of a face's flyout: what the face has now (the committed copy) and what the controls
// show (the current copy), the rules that compare them, and the settings a commit hands to the controller.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_replacement_pair.h"
#include "optimal_group_photo/service/ogp_expression_controls.h"

enum class OgpFaceFlyoutTab { replace = 0, editExpression = 1 };

inline constexpr int kOgpReplaceModeSmart = 0;
inline constexpr int kOgpReplaceModeDirect = 1;

struct APP_EXPORT OgpFaceFlyoutValues {
  int fusionMode = 0;   // what the face has: 0 smart, 1 direct, 2 expression edit (the committed copy's)
  int replaceMode = 0;  // what the controls show: 0 "智能替换", 1 "直接替换" (the current copy's)
  double expressionFollow = 1;
  double eyeEnhance = 0;
  double lipEnhance = 0;
  double faceSharpen = 0.2;  // shared by both tabs
  double replaceRange = kOgpCropScaleDefault;
  bool eyesOnly = false;
  bool identityEnhance = true;
  std::optional<std::int64_t> donorFaceId;
  OgpExpressionControls controls = defaultOgpExpressionControls();
};

// The stored expression controls, or the defaults when there are none or they cannot be read.
APP_EXPORT OgpExpressionControls ogpParseStoredExpressionControls(const std::optional<QString>& json);
// Both copies at opening: the stored settings clamped into their ranges, else the defaults.
APP_EXPORT OgpFaceFlyoutValues ogpFaceFlyoutStartValues(const std::optional<OgpReplacementWeights>& stored,
                                                        std::optional<std::int64_t> recordedDonor);
APP_EXPORT OgpFaceFlyoutTab ogpFaceFlyoutStartTab(const OgpFaceFlyoutValues& committed);
// Whether "确定" has something to store on the tab (the donor's presence is checked apart).
APP_EXPORT bool ogpFaceFlyoutDirty(OgpFaceFlyoutTab tab, const OgpFaceFlyoutValues& current,
                                   const OgpFaceFlyoutValues& committed);
// Chooses the replace mode; back to smart mode switches identity enhancement on again.
APP_EXPORT void ogpSetReplaceMode(OgpFaceFlyoutValues& current, int mode);
// The settings a replace commit stores.
APP_EXPORT OgpReplacementWeights ogpReplaceWeightsFor(const OgpFaceFlyoutValues& current);
// The committed copy after a successful commit on the tab.
APP_EXPORT OgpFaceFlyoutValues ogpCommittedAfter(OgpFaceFlyoutTab tab, const OgpFaceFlyoutValues& current,
                                                 OgpFaceFlyoutValues committed);

// The expression preview's square: the body's height less the tab bar and its gaps, and no wider than the
// room left beside the slider column.
APP_EXPORT int ogpExprPreviewSideFromBodyHeight(int height);
APP_EXPORT int ogpExprPreviewSideInBody(int width, int height);
