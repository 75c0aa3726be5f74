// Which photos are searched in windows and why: the detector's stated smallest face against the smallest face
// a tool keeps, the entry read from the model, the plan's log line, and a windowed search of a photo that the
// small-face rule alone sends to windows, merged and mapped back into photo pixels.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "face/detection/contract_detector.h"
#include "face/detection/detection_window_plan.h"
#include "face/detection/face_detection.h"
#include "face/detection/large_photo_windows.h"
#include "face/detection/painted_photo.h"
#include "face/detection/whole_pass_confirmation.h"
#include "models/model_runtime_fixture.h"
#include "models/registry/loaded_models.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

constexpr std::string_view kPlanTestLog = "vexilo_ai_native::face_cluster::plan_test";
constexpr float kKeptFace = 48.0f;

TEST(ParseMinFacePx, AcceptsOnlyAPositiveFiniteNumber) {
  const struct {
    const char* value;
    std::optional<float> parsed;
    const char* error;
  } cases[] = {
      {"16", 16.0f, ""},
      {"12.5", 12.5f, ""},
      {"0", std::nullopt, "min_face_px 必须大于 0: \"0\""},
      {"-3", std::nullopt, "min_face_px 必须大于 0: \"-3\""},
      {"inf", std::nullopt, "min_face_px 必须大于 0: \"inf\""},
      {"small", std::nullopt, "min_face_px 不是数字: \"small\""},
      {"16px", std::nullopt, "min_face_px 不是数字: \"16px\""},
      {"", std::nullopt, "min_face_px 不是数字: \"\""},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_min_face_px(c.value);
    if (c.parsed) {
      ASSERT_TRUE(parsed) << c.value << ": " << parsed.error();
      EXPECT_FLOAT_EQ(*parsed, *c.parsed) << c.value;
    } else {
      ASSERT_FALSE(parsed) << c.value;
      EXPECT_EQ(parsed.error(), c.error) << c.value;
    }
  }
}

TEST(PlanDetectionWindows, WindowsWhereTheSmallestKeptFaceFallsBelowTheDetectorsSmallest) {
  const struct {
    uint32_t width, height;
    std::optional<float> min_face_px;
    float smallest_face;
    WindowReason reason;
    uint64_t windows;
    WindowGrid grid;
  } cases[] = {
      // Without an entry only the elongated very large photos take windows.
      {6000, 4000, std::nullopt, kKeptFace, WindowReason::none, 0, {}},
      {8000, 5333, std::nullopt, kKeptFace, WindowReason::none, 0, {}},
      {12000, 3000, std::nullopt, kKeptFace, WindowReason::elongated_large_photo, 16, {2048, 1536}},
      {3000, 12000, std::nullopt, kKeptFace, WindowReason::elongated_large_photo, 16, {2048, 1536}},
      // 48 px at 640 / 1920 is exactly 16: not below.
      {1920, 1280, 16.0f, kKeptFace, WindowReason::none, 0, {}},
      // Windows of 48 × 640 / 16 = 1920 pixels, overlapping by a quarter.
      {2048, 1365, 16.0f, kKeptFace, WindowReason::small_faces, 2, {1920, 1440}},
      {2049, 1366, 16.0f, kKeptFace, WindowReason::small_faces, 2, {1920, 1440}},
      {6000, 4000, 16.0f, kKeptFace, WindowReason::small_faces, 12, {1920, 1440}},
      {4000, 6000, 16.0f, kKeptFace, WindowReason::small_faces, 12, {1920, 1440}},
      {8000, 5333, 16.0f, kKeptFace, WindowReason::small_faces, 24, {1920, 1440}},
      // Windows of 1536 pixels: the 1920 photo no longer fits one.
      {6000, 4000, 20.0f, kKeptFace, WindowReason::small_faces, 20, {1536, 1152}},
      {1920, 1280, 20.0f, kKeptFace, WindowReason::small_faces, 2, {1536, 1152}},
      {1536, 1024, 20.0f, kKeptFace, WindowReason::none, 0, {}},
      // Never smaller than the detector's input, never larger than 2048.
      {6000, 4000, 100.0f, kKeptFace, WindowReason::small_faces, 104, {640, 480}},
      {6000, 4000, 10.0f, 30.0f, WindowReason::small_faces, 12, {1920, 1440}},
      {6000, 4000, 6.0f, kKeptFace, WindowReason::small_faces, 12, {2048, 1536}},
      // A detector that finds faces of 4 px sees the 48 px faces of 6000 px photos (5.12 px) whole.
      {6000, 4000, 4.0f, kKeptFace, WindowReason::none, 0, {}},
      // A tool keeping only large faces needs no windows.
      {6000, 4000, 16.0f, 200.0f, WindowReason::none, 0, {}},
      // The elongated rule comes first, with its own windows.
      {12000, 3000, 16.0f, kKeptFace, WindowReason::elongated_large_photo, 16, {2048, 1536}},
  };
  for (const auto& c : cases) {
    const DetectionWindowPlan plan = plan_detection_windows(c.width, c.height, c.min_face_px, c.smallest_face);
    const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + " entry " +
                             (c.min_face_px ? std::to_string(*c.min_face_px) : "none");
    EXPECT_EQ(plan.reason, c.reason) << name;
    EXPECT_EQ(plan.windows, c.windows) << name;
    EXPECT_EQ(plan.grid, c.grid) << name << ": " << plan.grid.side << "/" << plan.grid.step;
    EXPECT_EQ(plan.windowed(), c.reason != WindowReason::none) << name;
    EXPECT_FLOAT_EQ(plan.smallest_face_in_pass,
                    c.smallest_face * 640.0f / static_cast<float>(std::max(c.width, c.height)))
        << name;
  }
}

TEST(DescribeWindowPlan, NamesTheWindowCountAndTheReason) {
  const struct {
    uint32_t width, height;
    std::optional<float> min_face_px;
    std::string line;
  } cases[] = {
      {6000, 4000, 16.0f,
       "分块检测: 原图 6000x4000, 共 12 块 (窗口 1920, 步长 1440), 原因: 最小人脸 48px 整图检测时约 5.1px, 低于检测器最小人脸 16.0px"},
      {12000, 3000, std::nullopt, "分块检测: 原图 12000x3000, 共 16 块, 原因: 超大长图 (长边超过 6000 且长宽比超过 16:9)"},
      {1920, 1280, 16.0f, "整图检测: 原图 1920x1280, 共 0 块, 最小人脸 48px 整图检测时约 16.0px"},
      {6000, 4000, std::nullopt, "整图检测: 原图 6000x4000, 共 0 块, 最小人脸 48px 整图检测时约 5.1px"},
  };
  for (const auto& c : cases) {
    const DetectionWindowPlan plan = plan_detection_windows(c.width, c.height, c.min_face_px, kKeptFace);
    EXPECT_EQ(describe_window_plan(plan, c.width, c.height, c.min_face_px), c.line);
  }
}

class DetectorWindowPlanTest : public ModelRuntimeTest {};

TEST_F(DetectorWindowPlanTest, TheEntryIsReadFromTheModelAndAMalformedOneCountsAsNone) {
  const struct {
    const char* file;
    std::optional<float> min_face_px;
    const char* warning;
  } cases[] = {
      {"face_detection.onnx", std::nullopt, nullptr},
      {"face_detection_min_face_16.onnx", 16.0f, nullptr},
      {"face_detection_min_face_bad.onnx", std::nullopt, "检测模型元数据无效, 按未声明最小人脸处理: min_face_px 不是数字: \"small\""},
  };
  for (const auto& c : cases) {
    remove_loaded_model("face_detection");
    const auto model = load_contract_detector(c.file);
    LogCapture log;
    EXPECT_EQ(detector_min_face_px(*model, kPlanTestLog), c.min_face_px) << c.file;
    EXPECT_EQ(contains(log, "检测模型元数据"), c.warning != nullptr) << c.file;
    if (c.warning) {
      EXPECT_EQ(log.lines_containing(c.warning).size(), 1u) << c.file;
    }

    LogCapture plan_log;
    const DetectionWindowPlan plan = plan_and_log_detection_windows(6000, 4000, *model, kKeptFace, kPlanTestLog);
    EXPECT_EQ(plan.windowed(), c.min_face_px.has_value()) << c.file;
    EXPECT_EQ(plan_log.lines_containing(describe_window_plan(plan, 6000, 4000, c.min_face_px)).size(), 1u) << c.file;
  }
}

TEST_F(DetectorWindowPlanTest, ASmallFacePhotoIsSearchedInWindowsMergedAndMappedBack) {
  const auto model = load_contract_detector("face_detection_min_face_16.onnx");
  Rgb8Image photo = black(8000, 5333);
  // 20 × 20 pixels once a 1920-pixel window is letterboxed: one face per block and window. The whole-photo pass
  // sees them at 4.8 pixels and finds none; the windows' boxes (240 pixels as the contract detector draws them)
  // are below the 300 pixels from which the whole pass judges faces.
  paint_white(photo, 1664, 1664, 60, 60);  // in the overlap of four windows
  paint_white(photo, 7900, 5233, 60, 60);  // only in the last window, origin (6080, 3413)
  paint_white(photo, 100, 100, 60, 60);    // only in the first
  paint_grey(photo, 3500, 500, 60, 60, 210);  // scores 0.65: above 0.5, not the 0.73 a window's face needs
  const DetectionWindowPlan plan = plan_detection_windows(8000, 5333, detector_min_face_px(*model, kPlanTestLog), 48);
  ASSERT_TRUE(plan.windowed());
  ASSERT_EQ(plan.grid, (WindowGrid{1920, 1440}));

  uint64_t windows_done = 0;
  uint64_t windows_total = 0;
  LogCapture search_log;
  auto found = detect_in_photo_windows(*model, photo, 0.5f, kPlanTestLog, [&](uint64_t done, uint64_t total) {
    windows_done = done;
    windows_total = total;
  }, plan.grid);
  ASSERT_TRUE(found) << found.error().text();
  EXPECT_EQ(windows_done, plan.windows);
  EXPECT_EQ(windows_total, plan.windows);
  EXPECT_GE(found->size(), 6u) << "the overlap block is seen by every window that holds it";
  EXPECT_EQ(search_log.lines_containing("[large_face_diag] window_screen whole_pass=0 confirmed=0 left_to_whole_pass=0 "
                                        "unsure=1 cut_by_window_edge=0 dropped_with_whole_pass=0 "
                                        "(largest_window_face=300 window_threshold=0.731)")
                .size(),
            1u);
  LogCapture log;
  const auto faces = merge_window_faces(std::move(*found), 8000, 5333, kPlanTestLog);
  ASSERT_EQ(faces.size(), 3u);
  for (const auto& [x, y] : {std::pair{1694.0f, 1694.0f}, {7930.0f, 5263.0f}, {130.0f, 130.0f}}) {
    const auto on = std::ranges::count_if(faces, [&](const DetectedFace& f) { return contains_point(f.box, x, y); });
    EXPECT_EQ(on, 1) << "one face on the block at " << x << "," << y;
  }
  EXPECT_EQ(log.lines_containing("超大图分块检测完成: 合并后 3 张人脸").size(), 1u);
}

// A face large enough for the whole-photo pass is judged by that pass alone: the windows, which see it cut by
// their edges and in pieces, add no box to what the pass finds.
TEST_F(DetectorWindowPlanTest, AFaceTheWholePassSeesGetsNoBoxFromTheWindows) {
  const auto model = load_contract_detector("face_detection_min_face_16.onnx");
  Rgb8Image photo = black(4000, 3000);
  paint_white(photo, 1500, 1200, 700, 700);  // across the edges of windows at x 0, 1440 and 2080, y 0 and 1080
  const DetectionWindowPlan plan = plan_detection_windows(4000, 3000, detector_min_face_px(*model, kPlanTestLog), 48);
  ASSERT_TRUE(plan.windowed());
  auto whole = detect_faces_once_rgb8(*model, photo, 4000, 3000, 0.5f);
  ASSERT_TRUE(whole) << whole.error().text();
  ASSERT_FALSE(whole->empty());
  const size_t whole_count = whole->size();
  auto found = detect_in_photo_windows(*model, photo, 0.5f, kPlanTestLog, {}, plan.grid);
  ASSERT_TRUE(found) << found.error().text();
  const auto faces = merge_window_faces(std::move(*found), 4000, 3000, kPlanTestLog);
  // What the pass keeps after its second looks (the contract detector's boxes keep their size in its input, so a
  // closer look boxes the square's cells, not the square): the windows add nothing to it.
  auto checked = check_whole_pass_faces(*model, photo, std::move(*whole));
  ASSERT_TRUE(checked) << checked.error().text();
  EXPECT_EQ(checked->confirmed.size() + checked->dropped.size(), whole_count);
  const auto expected = merge_window_faces(std::move(checked->confirmed), 4000, 3000, kPlanTestLog);
  ASSERT_EQ(faces.size(), expected.size());
  for (size_t i = 0; i < faces.size(); ++i) {
    EXPECT_EQ(faces[i].box, expected[i].box) << "face " << i;
    EXPECT_FLOAT_EQ(faces[i].score, expected[i].score) << "face " << i;
  }
}

}  // namespace
}  // namespace engine::testing
