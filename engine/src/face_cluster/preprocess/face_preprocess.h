// The per-image step of the face jobs: one photo in, at most one PreparedImage out on the job's channel.
// It decodes the photo, hashes it, optionally maps its saliency, detects the faces (by windows on very
// large elongated photos), filters them, aligns each one, passes it through the quality gate and turns it
// into the recognition input. The embedding itself is left to the job's single consumer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "face/detection/detected_face.h"
#include "face/detection/detector_session_pool.h"
#include "models/registry/model_records.h"
#include "models/session_runner.h"

namespace engine {

class DecodeMemoryGate;
struct PipelineTiming;
struct DetectionProgress;

// The members of a detection that travel with a kept face; parsing data and head pose are not carried.
struct KeptFace {
  FaceBox box;
  float confidence = 0;  // detector score; 1.0 for the whole-photo face
  std::optional<FaceLandmark> landmarks;
};

struct PreparedFace {
  KeptFace face;
  ModelInputTensor input;  // [1, 3, 112, 112], ready for run_face_recognition
};

// One photo's outcome. No faces and no error is a normal result (nothing found or all filtered out).
struct PreparedImage {
  std::string image_path;  // exactly as the job passed it
  std::vector<PreparedFace> faces;
  std::optional<std::vector<uint64_t>> phash;  // four words; absent when the photo could not be decoded
  std::optional<std::string> error;            // "加载图片失败: {}" or "检测失败: {}"
};

// The FaceDetection the consumer reports for a kept face (parsing and head pose empty).
DetectedFace detection_of(const KeptFace& face);

// Sends one prepared photo to the job's consumer: blocks while the channel is full and drops the record
// silently when the receiving side is gone.
using PreparedImageSender = std::function<void(PreparedImage&&)>;

// What the job passes to every call: read-only, shared by all calls of the job; the job keeps every handle
// alive until the last call has returned. Optional settings are resolved by the job beforehand.
struct FacePreprocessSettings {
  uint64_t task_id = 0;
  bool enable_saliency_detection = false;
  float saliency_threshold = 0.5f;
  float face_quality_threshold = 0.3f;  // 0 or less switches the quality check off
  float face_detect_score_threshold = 0.5f;
  bool single_face_per_image = false;
  bool use_whole_image_if_no_face = false;
  std::shared_ptr<SlotModel> face_detector;
  // Single-thread sessions of the detector for the windows of a large photo and the second look at each of its
  // faces, side by side, opened by the first photo that needs them; null or empty: those passes run one after
  // another on face_detector.
  std::shared_ptr<LazyDetectorSessionPool> second_look_detectors;
  std::shared_ptr<SlotModel> face_quality;
  std::shared_ptr<SlotModel> saliency;  // null when the saliency model is not loaded
  std::shared_ptr<DecodeMemoryGate> memory_gate;
  PreparedImageSender send;
};

// The clustering job's extras: its detection progress (sink, gate, both unit counters, n) and its timing.
struct ClusteringPreprocessLinks {
  std::shared_ptr<DetectionProgress> progress;
  std::shared_ptr<PipelineTiming> timing;
};

// Neither returns an error. A cancelled task sends nothing; every other call sends exactly one record.
// The clustering form adds the photo's 1000 detection units, posts progress and fills the timing.
void preprocess_image_for_clustering(const FacePreprocessSettings& settings, const ClusteringPreprocessLinks& links,
                                     const std::string& image_path);
// The target-person form: no progress, no timing; a failure inside the large-photo branch becomes the
// photo's error ("检测失败: 大图预处理异常: {}") and the faces kept before it stay.
void preprocess_image_for_target_persons(const FacePreprocessSettings& settings, const std::string& image_path);

}  // namespace engine
