// The preview's grading stage: without a GPU context the CPU pipeline runs without an attempt; with a
// context whose chain fails, the failure is logged once and the CPU result comes back.
#include "portrait_retouching/color_grading/grading_stage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "portrait_retouching/color_grading/grade_working_rgb.h"
#include "portrait_retouching/color_grading/grading_test_images.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"
#include "support/installed_gpu_context.h"
#include "support/log_capture.h"

namespace engine {
namespace {

// Settings away from neutral in exposure, one HSL zone and sharpening, so the CPU reference in
// both stage tests has work to do.
RetouchParams stage_params() {
  RetouchParams p;
  p.exposure = 0.5f;
  p.hsl_green_sat = -0.3f;
  p.sharpen_amount = 0.4f;
  return p;
}

std::string grading_line(const std::string& message) {
  return "[INFO] " + std::string(kColorGradingLogModule) + " - " + message;
}

// The total-time line with its milliseconds taken out.
bool is_total_line(const std::string& line, const std::string& road) {
  const std::string head = grading_line("[调色] 管线总耗时 ");
  const std::string tail = " ms (" + road + ")";
  // The first non-digit after the head must be where the tail begins: "12 ms (CPU)" stops at the
  // space after 12 and matches, while "12.5 ms (CPU)" stops at the point and fails.
  return line.starts_with(head) && line.ends_with(tail) &&
         line.find_first_not_of("0123456789", head.size()) == line.size() - tail.size();
}

TEST(GradingStage, WithoutAGpuContextTheCpuRunsWithoutAnAttempt) {
  const WorkingRgb image = testing::noise_image(40, 30, 3);
  const WorkingRgb before = image;
  const RetouchParams p = stage_params();
  testing::LogCapture log;
  const WorkingRgb out = grade_preview_gpu_first(image, p);
  // This reference call runs while the capture is open, so the count of one below also requires
  // that it adds no line with the tag.
  EXPECT_TRUE(out.data == grade_working_rgb(image, p).data);
  EXPECT_TRUE(image.data == before.data);
  const std::vector<std::string> lines = log.lines_containing("[调色]");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(is_total_line(lines[0], "CPU")) << lines[0];
}

TEST(GradingStage, AFailedGpuChainIsLoggedOnceAndTheCpuResultReturned) {
  const testing::InstalledGpuContext context;
  const WorkingRgb image = testing::noise_image(40, 30, 4);
  const RetouchParams p = stage_params();
  testing::LogCapture log;
  const WorkingRgb out = grade_preview_gpu_first(image, p);
  EXPECT_TRUE(out.data == grade_working_rgb(image, p).data);
  const std::vector<std::string> lines = log.lines_containing("[调色]");
  // The failure comes first, then the total, whose road is CPU because the attempt gave no image.
  // ASSERT, since both entries are indexed next.
  ASSERT_EQ(lines.size(), 2u);
  // The text before the comma inside the bracket is the chain's own error, also checked in
  // TheGradeChainAnswersItsFailureText; a change of wording has to reach both places.
  EXPECT_EQ(lines[0], grading_line("[调色] GPU 调色 [GPU 失败: color_grade 不可用，回退 CPU]"));
  EXPECT_TRUE(is_total_line(lines[1], "CPU")) << lines[1];
}

TEST(RetouchGpuOperations, TheGradeChainAnswersItsFailureText) {
  const testing::InstalledGpuContext context;
  // Default settings fail too, so neutral parameters are no way round the missing pipelines.
  const auto without_pipelines = gpu_grade_chain(testing::noise_image(4, 4, 1), RetouchParams{});
  ASSERT_FALSE(without_pipelines.has_value());
  EXPECT_EQ(without_pipelines.error(), "color_grade 不可用");
}

}  // namespace
}  // namespace engine
