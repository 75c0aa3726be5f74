// The 106 landmark points of the faces the group-photo import keeps: added to one face from its square crop,
// or to every face of one photo's result.
#pragma once

#include <expected>
#include <string_view>
#include <vector>

#include "bridge/records/face.h"
#include "face/detection/detected_face.h"
#include "face/detection/face_context_square.h"
#include "models/registry/model_records.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr std::string_view kLandmark106NotLoaded = "106关键点模型未加载";

// The five points given to a face that has none, at fixed fractions of its box: eyes, nose tip, mouth corners.
FaceLandmark default_five_points(const FaceBox& box);

// A point of the crop's 1024 × 1024 space in photo pixels.
FacePoint crop_point_to_photo(FacePoint point, const FaceRoiCrop& crop);

// The model's 106 points of the face (given in photo pixels) found on its context crop, in photo pixels; a face
// without landmarks is aligned by the default five points. Errors: those of align_face_from_landmark106.
std::expected<std::vector<FacePoint>, EngineError> landmarks_106_in_crop(const SquareInputModel& model,
                                                                         const FaceRoiCrop& crop,
                                                                         const DetectedFace& face);

// A face without landmarks first gets the default five points. Unless it already holds exactly 106 points,
// the model then finds them on the crop (the face aligned by its five points) and they replace the face's
// list, mapped back to photo pixels. A failed model step is not reported: the list stays as it was.
void landmarks_106_for_face(const SquareInputModel& model, const FaceRoiCrop& crop, DetectedFace& face);

// Every face of the photo enriched in order from its own square crop; everything else unchanged. A result
// without faces comes back as it is, without looking for the model or opening the photo. Errors:
// "106关键点模型未加载" when landmark_106 is not loaded as its kind, and those of open_image. A face whose crop
// or model step fails keeps its points.
std::expected<bridge::ImageFaceResult, EngineError> enrich_faces_with_landmarks_106(bridge::ImageFaceResult result);

}  // namespace engine
