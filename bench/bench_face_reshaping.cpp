// A face-slider move on a 2000 × 1333 preview with one face and every face slider set, on the CPU: the
// face displacement field phase by phase, the whole field, and beside it OpenCV's bilinear remap of the
// field's region of the same image, the least any move costs.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <vector>

#include "face_layout_fixture.h"
#include "portrait_retouching/face_reshaping/brow_reshaping.h"
#include "portrait_retouching/face_reshaping/contour_push_points.h"
#include "portrait_retouching/face_reshaping/displacement_field_ops.h"
#include "portrait_retouching/face_reshaping/eye_reshaping.h"
#include "portrait_retouching/face_reshaping/face_contour.h"
#include "portrait_retouching/face_reshaping/face_displacement.h"
#include "portrait_retouching/face_reshaping/face_ellipse_field.h"
#include "portrait_retouching/face_reshaping/face_length_bands.h"
#include "portrait_retouching/face_reshaping/mouth_reshaping.h"
#include "portrait_retouching/face_reshaping/nose_reshaping.h"
#include "support/bench_rounds.h"
#include "support/bench_verdicts.h"

namespace {

constexpr int kRounds = 7;

// Even indices get 0.4 and odd ones -0.3, so values[0] is 0.4 and values[1] is -0.3. No slider
// stays at zero, and both signs occur.
engine::FaceShapeValues every_slider() {
  engine::FaceShapeValues values{};
  for (std::size_t k = 0; k < values.size(); ++k) values[k] = k % 2 == 0 ? 0.4f : -0.3f;
  // Has to follow the loop, which would overwrite it with one of the two alternating values.
  values[engine::kFaceSlimmingDegree] = 0.6f;
  return values;
}

// The median is scaled by 1000 to give milliseconds; everything inside `body` counts, so inputs
// shared by the rounds are prepared outside it.
double median_ms(const std::function<void()>& body) { return bench::time_rounds(kRounds, body).median * 1000.0; }

// The image the move warps: a gentle pattern over the whole preview.
cv::Mat bench_preview(uint32_t width, uint32_t height) {
  // cv::Mat takes rows before columns, hence height first.
  cv::Mat image(static_cast<int>(height), static_cast<int>(width), CV_8UC3);
  // Each channel wraps at 256 on its own: the pixel at x = 10, y = 20 becomes (130, 30, 100).
  for (int y = 0; y < image.rows; ++y)
    for (int x = 0; x < image.cols; ++x)
      image.at<cv::Vec3b>(y, x) = {static_cast<uchar>((x * 7 + y * 3) % 256), static_cast<uchar>((x + y) % 256),
                                   static_cast<uchar>((y * 5) % 256)};
  return image;
}

// Times the remap alone: both coordinate maps are built once, before the rounds start.
double remap_region_ms(const cv::Mat& image, const engine::DisplacementField& field) {
  const cv::Rect roi(field.x0, field.y0, static_cast<int>(field.width), static_cast<int>(field.height));
  cv::Mat mapX(roi.height, roi.width, CV_32FC1);
  cv::Mat mapY(roi.height, roi.width, CV_32FC1);
  for (int j = 0; j < roi.height; ++j)
    for (int i = 0; i < roi.width; ++i) {
      // The field is stored row by row from its own corner, not the image's: in a field 300 wide,
      // j = 2 and i = 5 give k = 605.
      const std::size_t k = static_cast<std::size_t>(j) * field.width + static_cast<std::size_t>(i);
      // cv::remap wants absolute source positions while the field holds offsets, so the region's
      // corner is added back. With x0 = 500, i = 10 and dx = -1.5, the output pixel samples column
      // 508.5.
      mapX.at<float>(j, i) = static_cast<float>(roi.x + i) + field.dx[k];
      mapY.at<float>(j, i) = static_cast<float>(roi.y + j) + field.dy[k];
    }
  cv::Mat out;
  // `out` lives outside the rounds, so cv::remap allocates it once and then reuses it. Samples
  // falling outside the image take the nearest edge pixel.
  return median_ms([&] { cv::remap(image, out, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE); });
}

}  // namespace

int main() {
  const engine::testing::FaceLayout face =
      engine::testing::frontal_face({.width = 2000, .height = 1333, .scale = 2.0f, .tx = 500.0f, .ty = 100.0f});
  const engine::FaceShapeValues values = every_slider();
  const uint32_t w = face.width;
  const uint32_t h = face.height;
  const engine::FaceClassMap* classes = &face.classes;
  const auto& lm = face.landmarks;

  // Contour, feature mask and push points are computed here untimed, because the push_point phase
  // takes them as inputs; its figure then covers the field alone.
  const auto contour = engine::trace_face_contour(classes, lm);
  const auto features = engine::face_feature_mask(classes, w, h);
  const auto points = engine::face_contour_push_points(engine::measure_face_frame(lm), lm, contour ? &*contour : nullptr, values);
  std::printf("phase (median of %d, ms)\n", kRounds);
  std::printf("  contour        %8.2f\n", median_ms([&] { (void)engine::trace_face_contour(classes, lm); }));
  std::printf("  features_mask  %8.2f\n", median_ms([&] { (void)engine::face_feature_mask(classes, w, h); }));
  std::printf("  push_point     %8.2f  (%zu points)\n",
              median_ms([&] { (void)engine::face_push_point_field(w, h, points, features ? &*features : nullptr, values); }),
              points.size());
  std::printf("  band_stretch   %8.2f\n", median_ms([&] { (void)engine::face_band_field(w, h, lm, classes, values); }));
  // One figure for two ellipse fields, the head-shrink and the small-face slider, each with its
  // own constants.
  std::printf("  ellipses       %8.2f\n", median_ms([&] {
                (void)engine::face_ellipse_field(static_cast<int32_t>(w), static_cast<int32_t>(h), lm,
                                                 values[engine::kHeadShrinkAdjust], {2.0f, 0.048f, 0.08f});
                (void)engine::face_ellipse_field(static_cast<int32_t>(w), static_cast<int32_t>(h), lm,
                                                 values[engine::kSmallFaceAdjust], {1.0f, 0.062f, 0.0f});
              }));
  std::printf("  brow           %8.2f\n", median_ms([&] { (void)engine::face_brow_field(lm, classes, values, w, h); }));
  std::printf("  eye            %8.2f\n", median_ms([&] { (void)engine::face_eye_field(lm, classes, values, w, h); }));
  std::printf("  nose           %8.2f\n", median_ms([&] { (void)engine::face_nose_field(face.mesh, classes, lm, values, w, h); }));
  std::printf("  mouth          %8.2f\n", median_ms([&] { (void)engine::face_mouth_field(face.mesh, classes, values, w, h); }));

  // Kept outside the lambda so that the last round's field is still there for the remap below.
  std::optional<engine::DisplacementField> field;
  const double wholeMs = median_ms([&] { field = engine::compute_face_displacement(w, h, lm, face.mesh, values, classes); });
  bench::Verdicts verdicts;
  // Without a field there is no region to remap and no ratio to form; the phase figures above are
  // already printed by then.
  if (!field) {
    verdicts.figure_not_measured("whole field", "compute_face_displacement gave no field");
    return verdicts.finish_without_goals();
  }
  // The image has the size the field was computed for, since the field's corner and offsets are in
  // that image's pixels.
  const double remapMs = remap_region_ms(bench_preview(w, h), *field);
  std::printf("whole field    %8.2f ms  (region %zu x %zu)\n", wholeMs, field->width, field->height);
  std::printf("cv::remap      %8.2f ms  (INTER_LINEAR, same region)\n", remapMs);
  // How many plain remaps one field costs: 30 ms over 1.5 ms prints 20.0. It is reported without a
  // limit.
  std::printf("ratio          %8.1f\n", wholeMs / remapMs);
  return verdicts.finish_without_goals();
}
