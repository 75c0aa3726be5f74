// A face of a best-group photo: one row of ogp_faces, or of ogp_baked_faces for a photo with a baked base,
// with its photo when the row was joined with it.
#pragma once

#include <QByteArray>
#include <QPointF>

#include <cstdint>
#include <optional>
#include <vector>

#include "app_export.h"
#include "data/face/face_landmarks.h"
#include "data/face/face_model.h"
#include "optimal_group_photo/data/ogp_image_model.h"

class RecordRow;

struct APP_EXPORT OgpFaceModel {
  std::int64_t id = 0;
  std::int64_t imageId = 0;
  std::optional<std::int64_t> clusterId;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  std::optional<QByteArray> feature;
  FaceLandmarks landmarks;
  std::optional<std::vector<QPointF>> landmarks106;
  std::optional<double> confidence;
  bool hasClosedEye = false;
  // None: the eyes were never checked; kOgpEyesNotLocated: checked, but the eye check found no eyes.
  std::optional<double> minEyeOpenProb;
  std::optional<double> headPitchDeg;
  std::optional<double> headYawDeg;
  std::optional<double> headRollDeg;
  std::optional<OgpImageModel> image;
  std::optional<std::int64_t> originalFaceId;  // the original face a baked face stands for
  bool isBaked = false;

  // Throws RecordError. The photo is attached when the row carries img_id (else image_id), image_path and
  // project_id; a row with original_face_id or baked_image_id is a baked face.
  static OgpFaceModel fromMap(const RecordRow& row);

  // Whether the eye check has looked at the face, whatever it found.
  bool eyesChecked() const { return minEyeOpenProb.has_value(); }
  // The least open eye's probability; none when unchecked or when no eyes were found.
  std::optional<double> eyeOpenProbability() const;

  bool operator==(const OgpFaceModel&) const = default;
};

// Stored as min_eye_open_prob for a face the eye check looked at without finding its eyes (no probability
// is below 0), so that it is not asked about again.
inline constexpr double kOgpEyesNotLocated = -1.0;

// What face `index` of an eye check's output stores as min_eye_open_prob: its probability, kOgpEyesNotLocated
// when the output covers it without one, none (unchecked) beyond the output.
APP_EXPORT std::optional<double> ogpStoredEyeOpenProbability(const std::vector<std::optional<float>>& probabilities,
                                                             std::size_t index);

// A closed-eye verdict for one stored face.
struct APP_EXPORT OgpEyeStateUpdate {
  std::int64_t faceId = 0;
  bool hasClosed = false;
  std::optional<double> minEyeOpenProb;
};

// The face as the shared face widgets show it: box, feature, five points and photo.
APP_EXPORT FaceModel ogpFaceToFcFace(const OgpFaceModel& face);
