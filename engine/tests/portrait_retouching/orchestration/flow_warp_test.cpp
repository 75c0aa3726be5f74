/*
 * Checks how displacement fields are merged, sampled and applied to whole images. Most sources are
 * grey ramps holding 10 per column, so a red value divided by ten names the column that was
 * sampled. The tests go from the merged region, over single rows, to complete warps, where log
 * lines show whether the CPU route was taken and in which form.
 */
#include "portrait_retouching/orchestration/flow_warp.h"

#include <gtest/gtest.h>

#include "portrait_retouching/orchestration/field_union.h"
#include "support/installed_gpu_context.h"
#include "support/log_capture.h"

namespace engine {
namespace {

// The braces fill the field as dx, dy, width, height, x0, y0, so the origin comes first in the
// parameters but last in the aggregate.
DisplacementField constant_field(int32_t x0, int32_t y0, std::size_t width, std::size_t height, float dx, float dy) {
  return {std::vector<float>(width * height, dx), std::vector<float>(width * height, dy), width, height, x0, y0};
}

// Grey columns: column x holds 10 x in every channel (values stay far from the highlight roll-off).
Rgb8Image column_ramp(uint32_t width, uint32_t height) {
  // The widest ramp here has 20 columns, which tops out at 190. From column 26 on, 10 x would no
  // longer fit a byte and would wrap.
  Rgb8Image image{width, height, std::vector<uint8_t>(std::size_t{width} * height * 3)};
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) image.pixels[(std::size_t{y} * width + x) * 3 + c] = static_cast<uint8_t>(10 * x);
  return image;
}

uint8_t red_at(const Rgb8Image& image, uint32_t x, uint32_t y) { return image.pixels[(std::size_t{y} * image.width + x) * 3]; }

// Dereferences the conversion result unchecked, so it is meant for images whose size and data
// agree.
Rgb8Image warped_bytes(const WorkingRgb& image) { return *working_rgb_to_rgb8(image); }

TEST(FieldUnion, OneFieldIsItsClippedInterleavedCopy) {
  DisplacementField f = constant_field(-2, 1, 4, 2, 0.0f, 0.0f);
  // Entry k holds (k, -k), so each merged value tells which field entry it came from and whether
  // dx and dy kept their order.
  for (std::size_t k = 0; k < 8; ++k) {
    f.dx[k] = static_cast<float>(k);
    f.dy[k] = -static_cast<float>(k);
  }
  // The field covers columns -2 to 1 and rows 1 to 2, and clipping to the 10 x 10 image leaves
  // columns 0 and 1.
  const auto merged = union_warp_roi(std::vector{f}, {}, 10, 10);
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->x0, 0);
  EXPECT_EQ(merged->y0, 1);
  EXPECT_EQ(merged->width, 2u);
  EXPECT_EQ(merged->height, 2u);
  // Columns 2 and 3 of the field are the image's columns 0 and 1.
  EXPECT_EQ(merged->flow, (std::vector<float>{2, -2, 3, -3, 6, -6, 7, -7}));
}

TEST(FieldUnion, OverlapHoldsTheSums) {
  const DisplacementField face = constant_field(0, 0, 20, 4, 1.0f, 2.0f);
  const DisplacementField hair = constant_field(10, 0, 20, 4, 0.5f, -1.0f);
  const auto merged = union_warp_roi(std::vector{face}, std::vector{hair}, 40, 10);
  ASSERT_TRUE(merged);
  // Columns 0 to 19 joined with 10 to 29 give 30.
  EXPECT_EQ(merged->width, 30u);
  // Reads row 0 only: dx lies at 2 x and dy right after it.
  auto at = [&](uint32_t x) { return std::pair{merged->flow[x * 2], merged->flow[x * 2 + 1]}; };
  EXPECT_EQ(at(5), std::pair(1.0f, 2.0f));
  EXPECT_EQ(at(15), std::pair(1.5f, 1.0f));
  EXPECT_EQ(at(25), std::pair(0.5f, -1.0f));
}

TEST(FieldUnion, NothingToMerge) {
  EXPECT_FALSE(union_warp_roi({}, {}, 10, 10));
  // Five columns from -5 end at column -1, just short of the image, so clipping leaves nothing and
  // the result is empty like that of two empty lists.
  EXPECT_FALSE(union_warp_roi(std::vector{constant_field(-5, 0, 5, 3, 1.0f, 1.0f)}, {}, 10, 10));
}

TEST(FlowWarpRows, DisplacementOutsideTheImageSamplesTheEdge) {
  const Rgb8Image source = column_ramp(8, 3);
  // Two floats per pixel, dx then dy, which is why pixel x of row 0 is reached at 2 x and 2 x + 1.
  DenseFlow flow{std::vector<float>(8 * 3 * 2, 0.0f), 8, 3};
  flow.values[0] = -50.0f;         // pixel (0, 0) looks far left
  flow.values[2 * 7] = 50.0f;      // pixel (7, 0) looks far right
  flow.values[2 * 3 + 1] = -9.0f;  // pixel (3, 0) looks above the image
  std::vector<uint8_t> row(8 * 3);
  flow_warp_row(source, flow, 0, row);
  EXPECT_EQ(row[0], 0);
  EXPECT_EQ(row[7 * 3], 70);
  // Only dy leaves the image here, so the row is clamped and the column stays 3.
  EXPECT_EQ(row[3 * 3], 30);
}

TEST(FlowWarpRows, LastColumnSamplesOnlyItselfAndValuesTruncate) {
  Rgb8Image source{3, 1, {0, 0, 0, 254, 254, 254, 255, 255, 255}};
  DenseFlow flow{std::vector<float>(3 * 2, 0.0f), 3, 1};
  flow.values[2] = 0.9f;  // (1, 0) samples 254 × 0.1 + 255 × 0.9 = 254.9
  flow.values[4] = 0.0f;  // (2, 0) sits on the last column
  std::vector<uint8_t> row(9);
  flow_warp_row(source, flow, 0, row);
  // 254.9 would round to 255; the byte shows that the fraction is cut off.
  EXPECT_EQ(row[3], 254);
  EXPECT_EQ(row[6], 255);

  const DisplacementField field = constant_field(1, 0, 2, 1, 0.9f, 0.0f);
  // The region holds just the field's two pixels: index 0 is image column 1 and index 3 is image
  // column 2.
  std::vector<uint8_t> region(6);
  face_hair_warp_row(source, field, 3, 1, 0, 0, 2, region);
  EXPECT_EQ(region[0], 254);
  EXPECT_EQ(region[3], 255);  // 2.9 clamps to the last column
}

TEST(FaceHairWarp, EmptyListsCopyWithoutAGpuCall) {
  testing::InstalledGpuContext gpu;
  testing::LogCapture log;
  const WorkingRgb image = working_rgb_from_rgb8(column_ramp(6, 4));
  const WorkingRgb out = face_hair_warp(image, {}, {}, 6, 4);
  // The working data must match bit for bit, with no round trip through 8 bits.
  EXPECT_EQ(out.data, image.data);
  EXPECT_TRUE(testing::contains(log, "[Warp] 脸发合并warp: 无位移，跳过"));
  EXPECT_FALSE(testing::contains(log, "GPU 失败"));
}

TEST(FaceHairWarp, CpuComposesOverlappingFieldsOneAfterTheOther) {
  testing::InstalledGpuContext gpu;
  testing::LogCapture log;
  const WorkingRgb image = working_rgb_from_rgb8(column_ramp(20, 2));
  // The fields cover columns 0 to 9 and 5 to 14, so columns 5 to 9 lie in both.
  const std::vector face{constant_field(0, 0, 10, 2, 1.0f, 0.0f)};
  const std::vector hair{constant_field(5, 0, 10, 2, 1.0f, 0.0f)};
  const Rgb8Image out = warped_bytes(face_hair_warp(image, face, hair, 20, 2));
  // Column 9 lies in both: the hair field reads column 10 of the face result, which the face field did not
  // move. A summed warp would read column 11.
  EXPECT_EQ(red_at(out, 9, 1), 100);
  // Column 4 reads column 5, one to the right, hence 50.
  EXPECT_EQ(red_at(out, 4, 0), 50);   // face field only
  EXPECT_EQ(red_at(out, 7, 0), 90);   // both, inside the face field: 7 → 8 → 9
  EXPECT_EQ(red_at(out, 16, 0), 160);  // no field
  // The merged region spans columns 0 to 14 and is logged before the fallback, although the CPU
  // then applies the fields one by one.
  EXPECT_TRUE(testing::contains(log, "[Warp] 脸发 flow 合并(CPU): ROI 15x2@(0,0), 2 场"));
  EXPECT_TRUE(testing::contains(log, "[face_hair_warp] GPU 失败，回退 CPU: flow_warp 不可用"));
  EXPECT_TRUE(testing::contains(log, "[CPU 逐脸]"));
}

TEST(FaceHairWarp, FieldReachingOutsideTheImageIsClipped) {
  const WorkingRgb image = working_rgb_from_rgb8(column_ramp(8, 4));
  const std::vector face{constant_field(-3, -2, 14, 9, 1.0f, 0.0f)};
  // Every pixel reads its right neighbour: column 0 gets 10, while column 7 would read column 8
  // and is clamped back to 70.
  const Rgb8Image out = warped_bytes(face_hair_warp(image, face, {}, 8, 4));
  for (uint32_t y = 0; y < 4; ++y) {
    EXPECT_EQ(red_at(out, 0, y), 10);
    EXPECT_EQ(red_at(out, 7, y), 70);
  }
  EXPECT_EQ(out.pixels.size(), std::size_t{8} * 4 * 3);
}

TEST(FlowWarp, GpuFailureFallsBackToTheCpu) {
  testing::InstalledGpuContext gpu;
  testing::LogCapture log;
  const WorkingRgb image = working_rgb_from_rgb8(column_ramp(6, 2));
  DenseFlow flow{std::vector<float>(6 * 2 * 2, 0.0f), 6, 2};
  // Sets dx of all 12 pixels to 2 and leaves dy at 0.
  for (std::size_t k = 0; k < 12; ++k) flow.values[2 * k] = 2.0f;
  const Rgb8Image out = warped_bytes(flow_warp(image, flow, 6, 2));
  EXPECT_EQ(red_at(out, 1, 1), 30);
  // Column 5 looks at column 7, which clamps to column 5 itself.
  EXPECT_EQ(red_at(out, 5, 0), 50);
  EXPECT_TRUE(testing::contains(log, "[flow_warp] GPU 失败，回退 CPU: flow_warp 不可用"));
}

}  // namespace
}  // namespace engine
