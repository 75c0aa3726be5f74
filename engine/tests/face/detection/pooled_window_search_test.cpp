// The windowed search of a large photo run side by side on a pool of single-thread detector sessions: the
// faces of the one-session scan, in its order, whatever the pool's size; the progress counted one window at a
// time; and a session that fails gives its error and no faces, wherever it sits in the pool.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "face/detection/contract_detector.h"
#include "face/detection/detection_window_plan.h"
#include "face/detection/detector_session_pool.h"
#include "face/detection/face_detection.h"
#include "face/detection/large_photo_windows.h"
#include "face/detection/painted_photo.h"
#include "models/model_runtime_fixture.h"
#include "models/onnx_runtime/session_builder.h"
#include "models/onnx_runtime/session_slot.h"

namespace engine::testing {
namespace {

constexpr std::string_view kSearchLog = "vexilo_ai_native::face_cluster::pooled_search_test";
constexpr float kSmallestKeptFace = 48.0f;
constexpr float kSearchThreshold = 0.5f;

struct SearchPhoto {
  const char* name;
  Rgb8Image image;
};

// Blocks the contract detector answers as faces: small ones that only windows see (some in the overlaps of
// several windows, one under the windows' stricter threshold), and a large one the whole-photo pass finds.
std::vector<SearchPhoto> search_photos() {
  Rgb8Image small_faces = black(8000, 5333);
  paint_white(small_faces, 1664, 1664, 60, 60);
  paint_white(small_faces, 7900, 5233, 60, 60);
  paint_white(small_faces, 100, 100, 60, 60);
  paint_white(small_faces, 4300, 2900, 60, 60);
  paint_grey(small_faces, 3500, 500, 60, 60, 210);
  // The large one's boxes from the whole pass are dropped by the second look at them (the contract detector's
  // boxes keep one size in its input, so a closer look boxes the block's cells, not the block); the photo is as
  // large as the first so that the windows' boxes of the small ones stay below what the whole pass judges.
  Rgb8Image large_and_small = black(8000, 5333);
  paint_white(large_and_small, 1500, 1200, 700, 700);
  paint_white(large_and_small, 300, 4000, 60, 60);
  paint_white(large_and_small, 6500, 400, 60, 60);
  paint_white(large_and_small, 3000, 3500, 60, 60);
  std::vector<SearchPhoto> photos;
  photos.push_back({"small faces", std::move(small_faces)});
  photos.push_back({"a large face and small ones", std::move(large_and_small)});
  return photos;
}

WindowGrid grid_for(const SlotModel& detector, const Rgb8Image& photo) {
  const DetectionWindowPlan plan = plan_detection_windows(photo.width, photo.height,
                                                          detector_min_face_px(detector, kSearchLog), kSmallestKeptFace);
  EXPECT_TRUE(plan.windowed());
  return plan.grid;
}

uint64_t window_count(const Rgb8Image& photo, const WindowGrid& grid) {
  return uint64_t{sliding_window_starts(photo.width, grid).size()} * sliding_window_starts(photo.height, grid).size();
}

class PooledWindowSearch : public ModelRuntimeTest {};

TEST_F(PooledWindowSearch, GivesTheFacesOfTheScanInItsOrderAndCountsEachWindowOnce) {
  const auto detector = load_contract_detector("face_detection_min_face_16.onnx");
  for (const SearchPhoto& photo : search_photos()) {
    const WindowGrid grid = grid_for(*detector, photo.image);
    const uint64_t windows = window_count(photo.image, grid);
    const auto scan = detect_in_photo_windows(*detector, photo.image, kSearchThreshold, kSearchLog, {}, grid);
    ASSERT_TRUE(scan) << photo.name << ": " << scan.error().text();
    ASSERT_GE(scan->size(), 3u) << photo.name;
    for (const uint32_t sessions : {2u, 3u, 7u}) {
      const DetectorSessionPool pool = open_detector_session_pool(sessions, kSearchLog);
      ASSERT_EQ(pool.size(), sessions);
      std::vector<std::pair<uint64_t, uint64_t>> progress;
      const auto found = detect_in_photo_windows(*detector, photo.image, kSearchThreshold, kSearchLog,
                                                 [&](uint64_t done, uint64_t total) { progress.emplace_back(done, total); },
                                                 grid, pool);
      ASSERT_TRUE(found) << photo.name << ", " << sessions << " sessions: " << found.error().text();
      EXPECT_EQ(*found, *scan) << photo.name << ", " << sessions << " sessions";
      ASSERT_EQ(progress.size(), windows) << photo.name << ", " << sessions << " sessions";
      for (uint64_t k = 0; k < windows; ++k) {
        EXPECT_EQ(progress[k], std::pair(k + 1, windows)) << photo.name << ", " << sessions << " sessions, call " << k;
      }
    }
  }
}

TEST_F(PooledWindowSearch, ASessionThatFailsGivesItsErrorAndNoFacesWhereverItSits) {
  const auto detector = load_contract_detector("face_detection_min_face_16.onnx");
  auto broken_session = create_model_session(kFaceDetectionModelId, test_model("face_detection_short_rows.onnx"), 1);
  ASSERT_TRUE(broken_session) << broken_session.error().text();
  const auto broken = std::make_shared<SlotModel>(SlotModel{make_session_slot(std::move(*broken_session))});
  const SearchPhoto photo = std::move(search_photos().front());
  const WindowGrid grid = grid_for(*detector, photo.image);
  const uint64_t windows = window_count(photo.image, grid);
  for (const size_t at : {size_t{0}, size_t{1}, size_t{2}}) {
    DetectorSessionPool pool = open_detector_session_pool(2, kSearchLog);
    ASSERT_EQ(pool.size(), 2u);
    pool.insert(pool.begin() + static_cast<std::ptrdiff_t>(at), broken);
    uint64_t reported = 0;
    const auto found = detect_in_photo_windows(*detector, photo.image, kSearchThreshold, kSearchLog,
                                               [&](uint64_t done, uint64_t) { reported = done; }, grid, pool);
    ASSERT_FALSE(found) << "broken session at " << at;
    const std::string text = found.error().text();
    EXPECT_NE(text.find("AI_ENGINE_INFERENCE_FAILED"), std::string::npos) << text;
    EXPECT_NE(text.find("输出格式错误"), std::string::npos) << text;
    EXPECT_LT(reported, windows) << "broken session at " << at << ": its windows are never done";
  }
}

}  // namespace
}  // namespace engine::testing
