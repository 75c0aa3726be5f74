/*
 * Holds the flyout's rules as plain functions over two value sets, without widgets or stored
 * state. Opening turns the stored weights into start values, the controls then change the current
 * set, and the dirty check compares it with the committed set for one tab. A commit takes its
 * settings from the current set, and ogpCommittedAfter then builds the committed set that the next
 * dirty check uses. The last two functions work out the size of the preview square.
 */
#include "optimal_group_photo/tools/ogp_face_flyout_values.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

// A difference up to the epsilon counts as equal, so floating-point noise from a stored value does
// not make the flyout dirty.
constexpr double kWeightEpsilon = 1e-9;
constexpr double kRangeEpsilon = 1e-6;
constexpr int kBodyTopMargin = 12 + 32 + 6;  // the space below, the tab bar and its gap
// The 184 equals OgpFaceFlyout::kRightColumnWidth; change both together or the preview no longer
// fits beside the column.
constexpr int kBodySideRoom = 12 + 8 + 1 + 184;  // margins, divider and the right column

bool differs(double a, double b, double epsilon) { return std::abs(a - b) > epsilon; }

}  // namespace

OgpExpressionControls ogpParseStoredExpressionControls(const std::optional<QString>& json) {
  if (!json || json->isEmpty()) return defaultOgpExpressionControls();
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(json->toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return defaultOgpExpressionControls();
  return ogpExpressionControlsFromJson(document.object().toVariantMap()).value_or(defaultOgpExpressionControls());
}

OgpFaceFlyoutValues ogpFaceFlyoutStartValues(const std::optional<OgpReplacementWeights>& stored,
                                             std::optional<std::int64_t> recordedDonor) {
  OgpFaceFlyoutValues values;
  // Set before the early return, so a recorded donor is kept even when no weights are stored.
  values.donorFaceId = recordedDonor;
  if (!stored) return values;
  const OgpReplacementWeights w = stored->clamped();
  values.fusionMode = w.fusionMode;
  // Anything but direct shows as smart. A stored expression edit (2) gives replaceMode 0, and 0
  // against fusionMode 2 makes the replace tab dirty from the start.
  values.replaceMode = w.fusionMode == kOgpReplaceModeDirect ? kOgpReplaceModeDirect : kOgpReplaceModeSmart;
  values.expressionFollow = w.expressionWeight;
  values.eyeEnhance = w.eyeRetargetWeight;
  values.lipEnhance = w.lipRetargetWeight;
  values.faceSharpen = w.faceSharpenAmount;
  values.replaceRange = ogpNormalizeCropScale(w.replaceRange);
  values.eyesOnly = w.replaceEyesOnly;
  values.identityEnhance = w.identityEnhance;
  values.controls = ogpParseStoredExpressionControls(w.expressionControlsJson);
  return values;
}

OgpFaceFlyoutTab ogpFaceFlyoutStartTab(const OgpFaceFlyoutValues& committed) {
  return committed.fusionMode == kOgpFusionModeExpressionEdit ? OgpFaceFlyoutTab::editExpression
                                                              : OgpFaceFlyoutTab::replace;
}

bool ogpFaceFlyoutDirty(OgpFaceFlyoutTab tab, const OgpFaceFlyoutValues& current,
                        const OgpFaceFlyoutValues& committed) {
  if (tab == OgpFaceFlyoutTab::editExpression) {
    // Edits to the replace settings don't count here, except faceSharpen, which both tabs share.
    return ogpExpressionControlsDirty(current.controls, committed.controls) ||
           differs(current.faceSharpen, committed.faceSharpen, kWeightEpsilon);
  }
  // A face whose edit is an expression edit is always changed by a replace.
  if (current.replaceMode != committed.fusionMode) return true;
  return differs(current.expressionFollow, committed.expressionFollow, kWeightEpsilon) ||
         differs(current.eyeEnhance, committed.eyeEnhance, kWeightEpsilon) ||
         differs(current.lipEnhance, committed.lipEnhance, kWeightEpsilon) ||
         differs(current.faceSharpen, committed.faceSharpen, kWeightEpsilon) ||
         differs(current.replaceRange, committed.replaceRange, kRangeEpsilon) ||
         current.eyesOnly != committed.eyesOnly || current.identityEnhance != committed.identityEnhance ||
         current.donorFaceId != committed.donorFaceId;
}

void ogpSetReplaceMode(OgpFaceFlyoutValues& current, int mode) {
  if (mode == current.replaceMode) return;
  // ogpReplaceWeightsFor stores identityEnhance as false for direct mode, so a face opened from
  // such weights would otherwise enter smart mode with it off.
  if (current.replaceMode == kOgpReplaceModeDirect && mode == kOgpReplaceModeSmart) current.identityEnhance = true;
  current.replaceMode = mode;
}

OgpReplacementWeights ogpReplaceWeightsFor(const OgpFaceFlyoutValues& current) {
  OgpReplacementWeights weights;
  weights.fusionMode = current.replaceMode;
  weights.identityEnhance = current.replaceMode == kOgpReplaceModeSmart && current.identityEnhance;
  weights.expressionWeight = current.expressionFollow;
  weights.eyeRetargetWeight = current.eyeEnhance;
  weights.lipRetargetWeight = current.lipEnhance;
  weights.faceSharpenAmount = current.faceSharpen;
  weights.replaceRange = ogpClampCropScale(current.replaceRange);
  weights.replaceEyesOnly = current.eyesOnly;
  return weights;
}

// Copies over only what the tab has stored, so pending edits on the other tab stay dirty. After a
// replace commit in direct mode, fusionMode becomes 1 and matches replaceMode 1, which leaves the
// replace tab unchanged, while edited expression controls still differ from the committed ones.
OgpFaceFlyoutValues ogpCommittedAfter(OgpFaceFlyoutTab tab, const OgpFaceFlyoutValues& current,
                                      OgpFaceFlyoutValues committed) {
  if (tab == OgpFaceFlyoutTab::editExpression) {
    committed.fusionMode = kOgpFusionModeExpressionEdit;
    committed.controls = current.controls;
    committed.faceSharpen = current.faceSharpen;
    return committed;
  }
  OgpFaceFlyoutValues next = current;
  // ogpSetReplaceMode changes replaceMode alone, so the fusionMode copied from current may be
  // outdated.
  next.fusionMode = current.replaceMode;
  next.controls = committed.controls;
  return next;
}

int ogpExprPreviewSideFromBodyHeight(int height) { return std::max(height - kBodyTopMargin, 0); }

// The smaller side wins: a body of 581 by 482 leaves 581 - 205 = 376 across and 482 - 50 = 432
// down, so the square is 376.
int ogpExprPreviewSideInBody(int width, int height) {
  return std::min(ogpExprPreviewSideFromBodyHeight(height), width - kBodySideRoom);
}
