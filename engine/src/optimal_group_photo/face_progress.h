// How one photo's progress of the import is shared between detection and its faces, and the item each
// finished or skipped face posts. Per-face items stop at 0.99 so that only the photo's final item reaches 1.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

struct FaceProgressRange {
  double det_start = 0;
  double det_span = 0;
  double face_span = 0;
};

inline constexpr std::string_view kFacesStage = "faces";

// "已处理" d "/" n "张人脸", d right-aligned with spaces to the digit count of max(n, 1).
std::string face_progress_label(uint64_t done, uint64_t count);

// 0.99 × (det_start + det_span + face_span × done / count), the face term left out when count is 0,
// within [0, 0.99].
double face_progress_fraction(const FaceProgressRange& range, uint64_t done, uint64_t count);

// The faces of one photo as they end, one item each.
class FaceProgressTicker {
 public:
  // Posts one progress item of the photo: stage, label, fraction.
  using Poster = std::function<void(std::string_view stage, std::string_view label, double fraction)>;

  FaceProgressTicker(Poster poster, FaceProgressRange range, uint64_t face_count)
      : poster_(std::move(poster)), range_(range), face_count_(face_count) {}

  // Counts one more face and posts its item.
  void tick();
  uint32_t faces_done() const { return faces_done_.load(); }

 private:
  Poster poster_;
  FaceProgressRange range_;
  uint64_t face_count_;
  std::atomic<uint32_t> faces_done_{0};
};

}  // namespace engine
