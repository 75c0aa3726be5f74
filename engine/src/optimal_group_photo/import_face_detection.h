// The detection part of an import photo's face pipeline: the photo as 8-bit RGB, its faces found on the
// whole photo or window by window, and the faces too small to analyse left out. Progress goes out as the
// photo's "faces" items, kept moving by tickers while the long single steps run.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"
#include "models/registry/model_records.h"
#include "optimal_group_photo/import_face_pipeline.h"
#include "optimal_group_photo/large_photo_detection.h"

namespace engine {

inline constexpr std::string_view kSortingDetectionsLabel = "正在整理检测结果";

struct ImportFaceDetection {
  std::shared_ptr<const Rgb8Image> photo;  // the photo as 8-bit RGB, for the per-face stages
  std::vector<DetectedFace> faces;         // in face-index order, none below 48 pixels
  ImportDetectionChoice choice;
};

// ("faces", label, det_start + det_span × clamp(fraction, 0, 1)): a fraction of the detection's share.
void report_detection_progress(const ImportFacePipelineInput& input, std::string_view label, double fraction);

// The photo's faces of at least 48 pixels; the detector's error text otherwise.
std::expected<ImportFaceDetection, std::string> detect_import_faces(const ImportFacePipelineInput& input,
                                                                    const SlotModel& detector);

}  // namespace engine
