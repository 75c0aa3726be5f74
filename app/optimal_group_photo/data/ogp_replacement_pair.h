// Stored face replacements (ogp_face_replacements): a target face shown as a donor face, or as itself under
// expression controls, with its blending settings.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_crop_scale.h"
#include "optimal_group_photo/data/ogp_face_model.h"

// Fusion modes: 0 smart replace, 1 direct replace, 2 expression edit of the face itself.
inline constexpr int kOgpFusionModeExpressionEdit = 2;

// The settings of one replacement, without its faces.
struct APP_EXPORT OgpReplacementWeights {
  int fusionMode = 0;
  bool replaceEyesOnly = false;
  bool identityEnhance = false;
  double expressionWeight = 1.0;
  double eyeRetargetWeight = 0.0;
  double lipRetargetWeight = 0.0;
  double faceSharpenAmount = 0.2;
  double replaceRange = kOgpCropScaleDefault;
  std::optional<QString> expressionControlsJson;

  // The mode in 0..2, the weights and the sharpening in 0..1, the range normalised.
  OgpReplacementWeights clamped() const;

  bool operator==(const OgpReplacementWeights&) const = default;
};

struct APP_EXPORT OgpReplacementPair {
  std::int64_t targetFaceId = 0;  // 0 when the row names no original target
  std::int64_t sourceFaceId = 0;
  OgpReplacementWeights weights;
  std::int64_t blendSeq = 0;
  std::optional<std::int64_t> targetBakedFaceId;
  std::optional<std::int64_t> sourceBakedFaceId;

  // The key a photo's replacements are known by: the baked target when there is one, else the target face.
  std::int64_t activeTargetKey() const { return targetBakedFaceId.value_or(targetFaceId); }

  bool operator==(const OgpReplacementPair&) const = default;
};

// A replacement captured before the project's faces are stored again, with the photos of both faces, so
// that it can be put back on the new face rows as it was.
struct APP_EXPORT OgpReplacementRemapSnapshot {
  std::int64_t targetFaceId = 0;
  std::int64_t sourceFaceId = 0;
  std::int64_t targetImageId = 0;
  std::int64_t sourceImageId = 0;
  OgpReplacementWeights weights;
  std::int64_t blendSeq = 0;
  std::optional<std::int64_t> targetBakedFaceId;

  bool operator==(const OgpReplacementRemapSnapshot&) const = default;
};

// The donor candidates offered for one target face.
struct APP_EXPORT OgpReplacementPickSections {
  std::vector<OgpFaceModel> sameClusterFaces;

  // The candidates in their order, each face id once (its first place).
  static OgpReplacementPickSections fromCandidates(const std::vector<OgpFaceModel>& candidates);
};
