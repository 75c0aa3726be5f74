// The aligned 112 × 112 face from float and 8-bit photos, the recognition tensor and the embedding run.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include <fmt/core.h>

#include "face/alignment/crop_align_face_112.h"
#include "face/face_analysis_fixtures.h"
#include "face/recognition/aligned_face.h"
#include "face/recognition/arcface_template.h"
#include "face/recognition/face_recognition.h"
#include "image/rgb8_to_rgba_f32.h"

namespace engine::testing {
namespace {

constexpr uint32_t kSide = 112;

// A photo whose every pixel differs from its neighbours, so a crop shows which pixel it copied.
Rgb8Image numbered_photo(uint32_t width, uint32_t height) {
  // The casts wrap modulo 256, which does no harm here: one step right changes red by 7 and one
  // step down changes it by 1, so two adjacent pixels still differ.
  return painted_rgb8(width, height, [](uint32_t x, uint32_t y) {
    return std::array<uint8_t, 3>{static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(y * 5 + x / 3),
                                  static_cast<uint8_t>((x ^ y) * 3)};
  });
}

// The points go in by position, in the template's own order. The last member stays empty, so the
// crop gets key points and nothing else.
FaceLandmark landmark_from(const FivePointTemplate& p) {
  return FaceLandmark{p[0], p[1], p[2], p[3], p[4], std::nullopt};
}

// The template scaled by `scale` and shifted; a half-pixel shift keeps every mapped position clear of the
// integer boundaries where truncation would turn on rounding.
FaceLandmark template_landmark(float scale, float dx, float dy) {
  // Works on a copy, so the shared template keeps its values. Because the points are the template
  // under p → scale × p + shift, the crop should map output pixel i to scale × i + shift: with
  // scale 2 and shift 10.5, column 3 maps to 16.5 and truncates to photo column 16.
  FivePointTemplate points = kArcFaceTemplate112;
  for (FacePoint& p : points) p = {scale * p.x + dx, scale * p.y + dy};
  return landmark_from(points);
}

std::array<float, 4> pixel(const DecodedImage& face, uint32_t x, uint32_t y) {
  // Steps four floats per pixel, row by row, so the face must be RGBA32F with x and y inside it;
  // nothing here checks either.
  const float* p = face.f32().data() + (size_t{y} * face.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

std::array<float, 4> photo_pixel(const Rgb8Image& photo, uint32_t x, uint32_t y) {
  // Three bytes per pixel with no padding between rows. The alpha of 1 is what a crop should give
  // a pixel it copied from the photo, as opposed to one that falls outside it.
  const uint8_t* p = photo.pixels.data() + (size_t{y} * photo.width + x) * 3;
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f};
}

// The ASSERT lines leave only this helper, not the calling test. They must come first: the loop
// below indexes b by the size of a.
void expect_faces_near(const DecodedImage& a, const DecodedImage& b, float tolerance) {
  ASSERT_EQ(a.layout, PixelLayout::RGBA32F);
  ASSERT_EQ(b.layout, PixelLayout::RGBA32F);
  ASSERT_EQ(a.f32().size(), b.f32().size());
  size_t far = 0;
  // Counts the values that differ instead of checking each one, so a wrong face gives one failure
  // and not up to 112 × 112 × 4 = 50176 of them.
  for (size_t i = 0; i < a.f32().size(); ++i) far += std::fabs(a.f32()[i] - b.f32()[i]) > tolerance ? 1 : 0;
  EXPECT_EQ(far, 0u);
}

// The cases expect the position to truncate and the size to round up on its own: 20.2 with height
// 40.9 gives 20 and 41, where rounding the far edge 61.1 up would give 42. A negative origin moves
// to 0 without shortening the box, but an overhang is cut: 190 + 30 in a width of 200 leaves 10.
// NaN becomes 0, and a size is at least 1, even for −4.
TEST(FaceBoxPixelsTest, ClampsTheBoxIntoThePhoto) {
  const float nan = std::nanf("");
  struct Case {
    FaceBox box;
    uint32_t width, height;
    PixelRect expected;
  } cases[] = {
      {{-10, -10, 50, 60}, 200, 200, {0, 0, 50, 60}},
      {{10.7f, 20.2f, 30.1f, 40.9f}, 200, 200, {10, 20, 31, 41}},
      {{190, 5, 30, 30}, 200, 100, {190, 5, 10, 30}},
      {{500, 500, 10, 10}, 200, 100, {199, 99, 1, 1}},
      {{nan, nan, nan, nan}, 200, 100, {0, 0, 1, 1}},
      {{5, 5, 0.3f, -4}, 200, 100, {5, 5, 1, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(face_box_pixels(c.box, c.width, c.height), c.expected) << c.box.x << "," << c.box.y;
  }
}

TEST(AlignedFaceTest, KeyPointsCopyThePhotoPixelsTheirPositionsTruncateTo) {
  // Large enough for the whole mapped face: the last output pixel (111, 111) reads (232, 242), so
  // no sample falls outside the photo.
  const Rgb8Image photo = numbered_photo(320, 300);
  // The face at twice the template's size from (10.5, 20.5): output (i, j) reads photo (2i + 10, 2j + 20).
  const FaceLandmark landmark = template_landmark(2.0f, 10.5f, 20.5f);
  // The one-pixel box would give a face of a single colour if it were used, so a match also shows
  // that key points take precedence over the box.
  const auto face = crop_align_face_112(photo, {0, 0, 1, 1}, landmark);
  ASSERT_TRUE(face) << face.error().text();
  ASSERT_EQ(face->width, kSide);
  ASSERT_EQ(face->height, kSide);
  for (uint32_t j = 0; j < kSide; j += 5) {
    for (uint32_t i = 0; i < kSide; i += 3) {
      const auto expected = photo_pixel(photo, 2 * i + 10, 2 * j + 20);
      const auto actual = pixel(*face, i, j);
      for (size_t c = 0; c < 4; ++c) ASSERT_NEAR(actual[c], expected[c], 1e-6f) << i << "," << j;
    }
  }
}

TEST(AlignedFaceTest, TemplateBeyondThePhotosCornerGivesTransparentBlack) {
  // The mapped face ends at 111 − 39.5 = 71.5, well inside 150, so only the left and top edges can
  // produce transparent pixels.
  const Rgb8Image photo = numbered_photo(150, 150);
  // Shifted by −39.5: output column i maps to i − 39.5, so columns up to 38 fall left of the photo while
  // 39 (−0.5) and 40 (0.5) both truncate to column 0; rows alike.
  const auto face = crop_align_face_112(photo, {0, 0, 1, 1}, template_landmark(1.0f, -39.5f, -39.5f));
  ASSERT_TRUE(face) << face.error().text();
  EXPECT_EQ(pixel(*face, 38, 60), (std::array<float, 4>{0, 0, 0, 0}));
  EXPECT_EQ(pixel(*face, 60, 38), (std::array<float, 4>{0, 0, 0, 0}));
  EXPECT_EQ(pixel(*face, 0, 0), (std::array<float, 4>{0, 0, 0, 0}));
  // Row 60 maps to 20.5 and so to photo row 20. Column 39 maps to −0.5, which rounding down would
  // put at −1 and turn transparent; truncation towards zero keeps it in column 0.
  EXPECT_EQ(pixel(*face, 39, 60), photo_pixel(photo, 0, 20));
  EXPECT_EQ(pixel(*face, 40, 60), photo_pixel(photo, 0, 20));
  EXPECT_EQ(pixel(*face, 111, 111), photo_pixel(photo, 71, 71));
}

TEST(AlignedFaceTest, BoxWithoutKeyPointsIsClampedAndStretched) {
  // Red left of x = 25, blue to its right, green from row 60 down: the box (−10, −10, 50, 60) is cut at
  // (0, 0) as 50 × 60, so its stretch is half red, half blue and holds no green.
  const Rgb8Image photo = painted_rgb8(200, 200, [](uint32_t x, uint32_t y) -> std::array<uint8_t, 3> {
    // Row 60 is the first row below the clamped box, so a cut one row too tall would let green
    // into the bottom of the face.
    if (y >= 60) return {0, 255, 0};
    return x < 25 ? std::array<uint8_t, 3>{255, 0, 0} : std::array<uint8_t, 3>{0, 0, 255};
  });
  const auto face = crop_align_face_112(photo, {-10, -10, 50, 60}, std::nullopt);
  ASSERT_TRUE(face) << face.error().text();
  // Output columns 10 and 100 read near photo columns 4.7 and 44.9, far from the colour change at
  // 25, so the way the stretch blends neighbours has no effect on them.
  for (uint32_t y = 0; y < kSide; y += 10) {
    EXPECT_NEAR(pixel(*face, 10, y)[0], 1.0f, 1e-4f) << y;
    EXPECT_NEAR(pixel(*face, 100, y)[2], 1.0f, 1e-4f) << y;
    EXPECT_NEAR(pixel(*face, 10, y)[1], 0.0f, 1e-4f) << y;
    EXPECT_NEAR(pixel(*face, 100, y)[1], 0.0f, 1e-4f) << y;
    // Column 56 lies on the colour change itself (25 × 112 / 50), so its colour may be a blend and
    // just the alpha is checked.
    EXPECT_EQ(pixel(*face, 56, y)[3], 1.0f);
  }
}

TEST(AlignedFaceTest, EightBitAndFloatPhotosGiveTheSameFace) {
  const Rgb8Image photo = numbered_photo(260, 240);
  const DecodedImage as_float = convert_rgb8_image(photo);
  // The first two entries take the key point path and the empty one takes the box path, so both
  // paths are compared between the two entry points.
  const std::optional<FaceLandmark> landmarks[] = {
      template_landmark(1.3f, 30.25f, 12.75f),
      // Rotated a little: eyes tilted.
      landmark_from({{{80, 70}, {130, 82}, {100, 105}, {82, 130}, {122, 140}}}),
      std::nullopt,
  };
  for (const auto& landmark : landmarks) {
    // Fractional on all four values, so the two entry points must also round the box in the same
    // way.
    const FaceBox box{40.4f, 30.6f, 120.2f, 150.9f};
    const auto from_bytes = crop_align_face_112(photo, box, landmark);
    const auto from_floats = crop_face_box(as_float, box, landmark);
    ASSERT_TRUE(from_bytes) << from_bytes.error().text();
    ASSERT_TRUE(from_floats) << from_floats.error().text();
    // One 8-bit step is 1 / 255 ≈ 0.0039, so this tolerance allows for float rounding but not for
    // a neighbouring pixel or level.
    expect_faces_near(*from_bytes, *from_floats, 1e-5f);
  }
}

TEST(AlignedFaceTest, EmptyPhotoAndDegenerateKeyPointsFail) {
  const Rgb8Image empty{0, 10, {}};
  const auto from_bytes = crop_align_face_112(empty, {0, 0, 5, 5}, std::nullopt);
  ASSERT_FALSE(from_bytes);
  EXPECT_EQ(from_bytes.error().text(), "图片尺寸非法: 0x10");
  const auto from_floats = crop_face_box(DecodedImage{10, 0, PixelLayout::RGBA32F, std::vector<float>{}}, {}, {});
  ASSERT_FALSE(from_floats);
  EXPECT_EQ(from_floats.error().text(), "图片尺寸非法: 10x0");
  FivePointTemplate same{};
  // Five equal points have no spread, so no scale or rotation can be fitted to them. The crop must
  // report this and not fall back to the box.
  same.fill({40, 40});
  const auto degenerate = crop_align_face_112(numbered_photo(50, 50), {}, landmark_from(same));
  ASSERT_FALSE(degenerate);
  EXPECT_EQ(degenerate.error().text(), "无法计算仿射变换：源点退化");
}

TEST(RecognitionTensorTest, PlanarRgbOfTwiceTheOffsetFromHalf) {
  // Two pixels: (0, 0.25, 1, alpha 0) and (0.5, 0.75, 0.1, alpha 1).
  const DecodedImage image{2, 1, PixelLayout::RGBA32F, std::vector<float>{0, 0.25f, 1, 0, 0.5f, 0.75f, 0.1f, 1}};
  // The values come out plane by plane, red then green then blue, each as (v − 0.5) × 2: the reds
  // 0 and 0.5 give −1 and 0. Alpha is dropped, and the 2 × 1 size is accepted because the 112 ×
  // 112 rule belongs to the run.
  const ModelInputTensor tensor = recognition_input_tensor(image);
  EXPECT_EQ(tensor.shape, (std::array<int64_t, 4>{1, 3, 1, 2}));
  const std::vector<float> expected{-1.0f, 0.0f, -0.5f, 0.5f, 1.0f, (0.1f - 0.5f) * 2.0f};
  ASSERT_EQ(tensor.values.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(tensor.values[i], expected[i]) << i;
}

class FaceRecognitionTest : public ModelRuntimeTest {
 protected:
  std::shared_ptr<SlotModel> load(std::string_view file) {
    return load_contract_model<ModelKind::face_recognition>("face_recognition", file);
  }
};

TEST_F(FaceRecognitionTest, RefusesTensorsOfAnotherShape) {
  const auto model = load("face_recognition.onnx");
  ASSERT_TRUE(model);
  struct Case {
    std::array<int64_t, 4> shape;
    std::string message;
  } cases[] = {
      {{2, 3, 112, 112}, "识别输入形状非法: n=2, c=3, h=112, w=112"},
      {{1, 4, 112, 112}, "识别输入形状非法: n=1, c=4, h=112, w=112"},
      {{1, 3, 0, 112}, "识别输入形状非法: n=1, c=3, h=0, w=112"},
      {{1, 3, 112, -1}, "识别输入形状非法: n=1, c=3, h=112, w=-1"},
      {{1, 3, 112, 100}, "识别输入须为 112×112，当前 100×112"},
  };
  for (const Case& c : cases) {
    // The −1 case has a product of −336. Without the floor at 0 the cast would wrap to a huge
    // count and the vector's constructor would throw before the run was reached.
    const auto count = static_cast<size_t>(std::max<int64_t>(0, c.shape[0] * c.shape[1] * c.shape[2] * c.shape[3]));
    const auto embedding = run_face_recognition(*model, ModelInputTensor{c.shape, std::vector<float>(count)});
    ASSERT_FALSE(embedding) << c.message;
    EXPECT_EQ(embedding.error().text(), c.message);
  }
}

// The contract model's embedding of an aligned face of uniform (r, g, b): plane means m = 2 v − 1,
// value k = Σ m_c (c + 1) ((k mod 7) − 3) / 8 + (k mod 11) / 16.
std::vector<float> expected_embedding(std::array<float, 3> rgb) {
  std::vector<float> values(512);
  for (size_t k = 0; k < 512; ++k) {
    double sum = static_cast<double>(k % 11) / 16;
    // k % 7 is unsigned, so it is cast before 3 is taken away; residues 0 to 2 would wrap
    // otherwise. For (1, 0.2, 0.8) the plane means are 1, −0.6 and 0.6, their weighted sum is 1 −
    // 1.2 + 1.8 = 1.6, and value 8 is 1.6 × (−2 / 8) + 8 / 16 = 0.1.
    for (size_t c = 0; c < 3; ++c) sum += (2.0 * rgb[c] - 1) * static_cast<double>(c + 1) * ((static_cast<int>(k % 7) - 3) / 8.0);
    values[k] = static_cast<float>(sum);
  }
  return values;
}

TEST_F(FaceRecognitionTest, EmbedsTheAlignedFaceInTheFirst512ValuesUnnormalised) {
  const auto model = load("face_recognition.onnx");
  ASSERT_TRUE(model);
  // One colour everywhere, so the plane means do not depend on which pixels the crop copies. As
  // floats the bytes are 1, 0.2 and 0.8.
  const Rgb8Image photo = uniform_rgb8(300, 300, {255, 51, 204});
  // The mapped face ends at 1.5 × 111 + 40.5 = 207, inside the photo, so no transparent black
  // pixel shifts the means.
  const auto face = crop_align_face_112(photo, {}, template_landmark(1.5f, 40.5f, 30.5f));
  ASSERT_TRUE(face) << face.error().text();
  const auto embedding = run_face_recognition(*model, recognition_input_tensor(*face));
  ASSERT_TRUE(embedding) << embedding.error().text();
  ASSERT_EQ(embedding->size(), 512u);
  const std::vector<float> expected = expected_embedding({1.0f, 0.2f, 0.8f});
  for (size_t k = 0; k < 512; ++k) ASSERT_NEAR((*embedding)[k], expected[k], 1e-4f) << k;
  // The 0.0 makes the sum a double; an integer 0 would truncate at each step. The expected values
  // have a norm of roughly 12, so a result scaled to unit length would fail the next check.
  const double norm = std::sqrt(std::inner_product(embedding->begin(), embedding->end(), embedding->begin(), 0.0));
  EXPECT_GT(std::fabs(norm - 1.0), 0.5);
}

TEST_F(FaceRecognitionTest, ModelWithAShortOutputIsRefused) {
  const auto model = load("face_recognition_short.onnx");
  ASSERT_TRUE(model);
  // The input already has the accepted shape, so the refusal can come only from the length of the
  // output.
  const DecodedImage face = convert_rgb8_image(uniform_rgb8(112, 112, {9, 9, 9}));
  const auto embedding = run_face_recognition(*model, recognition_input_tensor(face));
  ASSERT_FALSE(embedding);
  EXPECT_EQ(embedding.error().text(), "识别输出长度异常: 期望至少512，实际100");
}

}  // namespace
}  // namespace engine::testing
