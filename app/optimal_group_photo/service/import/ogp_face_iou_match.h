// Links the faces found on a baked base to the photo's original faces by box overlap.
#pragma once

#include <bridge/records/face.h>

#include <cstdint>
#include <map>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_face_model.h"

struct APP_EXPORT OgpDetectedFaceMapping {
  std::map<std::size_t, std::int64_t> clusterIdByIndex;
  std::map<std::size_t, std::int64_t> faceIdByIndex;
};

// Overlap of two boxes (x, y, width, height): intersection over union, 0 without a positive intersection.
APP_EXPORT double ogpBoxIou(double ax, double ay, double aw, double ah, double bx, double by, double bw, double bh);
// In detection order each detection takes the unused original it overlaps most (the first on ties), when
// that overlap is at least 0.5.
APP_EXPORT OgpDetectedFaceMapping ogpMapDetectedFacesToOriginal(const std::vector<bridge::FaceDetection>& detections,
                                                                const std::vector<OgpFaceModel>& originals);
