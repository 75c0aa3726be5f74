#include "face_cluster/preprocess/candidate_filters.h"

#include <algorithm>
#include <cmath>

#include "face/detection/face_box_filters.h"
#include "face/preprocess/preprocess_log.h"
#include "runtime/logging.h"
#include "runtime/saturating_cast.h"

namespace engine {
namespace {

float box_area(const FaceBox& b) { return b.width * b.height; }

void drop_small_faces(std::vector<DetectedFace>& faces, uint32_t width, uint32_t height, const std::string& path) {
  const size_t before = faces.size();
  float largest_area = 0;
  float largest_side = 0;
  for (const auto& f : faces) {
    largest_area = std::fmax(largest_area, box_area(f.box));
    largest_side = std::fmax(largest_side, face_box_long_side(f.box));
  }
  drop_faces_below_min_side(faces);
  if (before == 0) {
    log_info(kPreprocessLogModule, "检测器未检测到人脸: {} (图片尺寸: {}x{})", path, width, height);
  } else if (faces.empty()) {
    log_info(kPreprocessLogModule,
             "人脸被尺寸过滤: {} (原始检测数: {}, 过滤前最大面积: {:.0f}px² 最大边: {:.1f}px, 需长边≥{:.0f}px)", path,
             before, largest_area, largest_side, kMinFaceLongSide);
  }
}

void drop_passers_by(std::vector<DetectedFace>& faces, uint32_t width, uint32_t height, const SaliencyMap& map,
                     float threshold) {
  std::erase_if(faces, [&](const DetectedFace& f) {
    return !(saliency_at_face_centre(f.box, width, height, map) >= threshold);
  });
}

void drop_small_relative_faces(std::vector<DetectedFace>& faces, const std::string& path) {
  float largest = 0;
  for (const auto& f : faces) largest = std::fmax(largest, box_area(f.box));
  const size_t before = faces.size();
  keep_faces_with_min_area(faces, largest / 10.0f);
  if (const size_t removed = before - faces.size(); removed > 0) {
    log_info(kPreprocessLogModule, "面积差异过滤: {} (过滤了{}个小人脸,最大面积:{:.0f},阈值:{:.0f})", path, removed,
             largest, largest / 10.0f);
  }
}

DetectedFace whole_image_face(uint32_t width, uint32_t height) {
  DetectedFace face;
  face.box = {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
  face.score = 1.0f;
  return face;
}

}  // namespace

void keep_faces_with_min_area(std::vector<DetectedFace>& faces, float threshold) {
  std::erase_if(faces, [threshold](const DetectedFace& f) { return !(box_area(f.box) >= threshold); });
}

float saliency_at_face_centre(const FaceBox& box, uint32_t image_width, uint32_t image_height, const SaliencyMap& map) {
  if (image_width == 0 || image_height == 0 || map.width == 0 || map.height == 0) return 0.0f;
  const float cx = box.x + box.width * 0.5f;
  const float cy = box.y + box.height * 0.5f;
  const float fx = std::floor(cx / static_cast<float>(image_width) * static_cast<float>(map.width));
  const float fy = std::floor(cy / static_cast<float>(image_height) * static_cast<float>(map.height));
  const uint32_t column = std::min(saturate_u32(fx), map.width - 1);
  const uint32_t row = std::min(saturate_u32(fy), map.height - 1);
  const size_t index = size_t{row} * map.width + column;
  return index < map.values.size() ? map.values[index] : 0.0f;
}

size_t best_single_face(const std::vector<DetectedFace>& faces) {
  size_t best = 0;
  float best_product = 0;
  for (size_t i = 0; i < faces.size(); ++i) {
    const float product = box_area(faces[i].box) * faces[i].score;
    if (product > best_product) {
      best = i;
      best_product = product;
    }
  }
  return best;
}

std::vector<DetectedFace> filter_candidate_faces(std::vector<DetectedFace> faces, uint32_t image_width,
                                                 uint32_t image_height, const SaliencyMap* saliency,
                                                 const CandidateFilterSettings& settings, const std::string& path,
                                                 FaceBranch branch) {
  drop_small_faces(faces, image_width, image_height, path);
  if (saliency != nullptr) {
    drop_passers_by(faces, image_width, image_height, *saliency, settings.saliency_threshold);
    if (settings.enable_saliency_detection && faces.size() >= 2) drop_small_relative_faces(faces, path);
  }
  const size_t min_for_choice = branch == FaceBranch::normal ? 1 : 2;
  if (settings.single_face_per_image && faces.size() >= min_for_choice) {
    DetectedFace best = std::move(faces[best_single_face(faces)]);
    faces.clear();
    faces.push_back(std::move(best));
  }
  if (branch == FaceBranch::normal && settings.single_face_per_image && settings.use_whole_image_if_no_face &&
      faces.empty()) {
    log_info(kPreprocessLogModule, "未检测到人脸，使用整张图片: {}", path);
    faces.push_back(whole_image_face(image_width, image_height));
  }
  return faces;
}

}  // namespace engine
