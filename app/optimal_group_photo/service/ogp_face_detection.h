// A stored face as the engine's FaceDetection.
#pragma once

#include <bridge/records/face.h>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_face_model.h"

// Box, five points (all ten coordinates required), the stored 106 points, confidence (1 when absent) and
// head pose; no parsing. Throws OgpEditStateError "人脸数据缺失" when a five-point coordinate is missing.
APP_EXPORT bridge::FaceDetection ogpFaceToDetection(const OgpFaceModel& face);
