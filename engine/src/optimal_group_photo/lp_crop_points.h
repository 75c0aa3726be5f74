// The crop points of a face for re-animation: the landmark model's 203 points when the pack can refine
// the face, else its 106 landmarks; held in a process-wide LRU cache of 48 entries keyed by photo file,
// face and image size.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"
#include "live_portrait/lp_lru_cache.h"
#include "runtime/engine_error.h"
#include "runtime/file_mtime_key.h"

namespace engine {

inline constexpr size_t kLpLandmarkCacheCapacity = 48;

struct LpCropPoints {
  std::optional<std::vector<FacePoint>> points_203;  // present when the landmark model refined the face
  std::vector<FacePoint> points_106;

  // The 203 points when refined, else the 106.
  std::span<const FacePoint> crop_points() const { return points_203 ? *points_203 : points_106; }
};

// "x,y,w,h,score" (one decimal, the score three), then "|x,y" per landmark point, then ",x,y" per 106 point.
std::string lp_landmark_cache_key(const DetectedFace& face);
// "(size, nanoseconds)".
std::string lp_file_stamp_text(const FileKey& key);
// "path|stamp|face key|WxH".
std::string lp_crop_points_cache_key(const std::string& path, const DetectedFace& face, const Rgb8Image& image);

// Without the cache. Errors only from the 106 landmarks; the refinement degrades to them with a log line.
std::expected<LpCropPoints, EngineError> lp_landmark_crop_points(const DetectedFace& face, std::string_view label,
                                                                 const Rgb8Image& image);
// Through the cache; a poisoned cache lock skips the cache.
std::expected<LpCropPoints, EngineError> cached_lp_landmarks(const std::string& path, const DetectedFace& face,
                                                             const Rgb8Image& image, std::string_view label);

LpLruCache<std::string, LpCropPoints>& lp_landmark_cache();
void clear_lp_landmark_cache();

}  // namespace engine
