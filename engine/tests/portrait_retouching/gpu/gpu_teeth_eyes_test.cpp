// The teeth and eye passes on the GPU's resident image: against the CPU teeth step and eye passes on the
// same masks, the thresholds and inclusive rectangles, the fixed points and clipping, and the group that
// must be built whole.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "gpu/gpu_recording.h"
#include "gpu/gpu_test_context.h"
#include "portrait_retouching/gpu/gpu_value_difference.h"
#include "portrait_retouching/eye_enhancement/eye_passes.h"
#include "portrait_retouching/gpu/gpu_resident.h"
#include "portrait_retouching/teeth_adjustment/teeth_whitening.h"

namespace engine::testing {
namespace {

using GpuTeethEyes = GpuTest;

// Width and height differ, so an exchange of the axes would show in the comparisons.
constexpr uint32_t kEyeW = 24;
constexpr uint32_t kEyeH = 18;
// Boxes include their last row and column, hence the -1.
constexpr ResidentBox kWholeImage{0, 0, kEyeW - 1, kEyeH - 1};

// The shaders convert with the shared seven-decimal ProPhoto matrices, whose white differs from the
// CPU's derived matrices by up to 3.4e-4 (the row sums 1.0001501, 0.9999453, 0.9996647).
constexpr float kMatrixTolerance = 5e-4f;

// In-gamut colours of a face: random sRGB-encoded values brought into the working form.
WorkingRgb random_working(uint32_t w, uint32_t h, uint32_t seed) {
  // Each seed gives one repeatable image, and the range keeps the encoded values away from 0 and
  // 1.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> unit(0.05f, 0.95f);
  std::vector<float> encoded(std::size_t{w} * h * 3);
  for (float& v : encoded) v = unit(rng);
  return *gpu_srgb01_to_working_rgb(encoded, w, h);
}

std::vector<float> random_mask(uint32_t w, uint32_t h, uint32_t seed) {
  std::mt19937 rng(seed);
  // The range reaches past 0..1 on purpose of the clamp below: about one value in twelve becomes
  // exactly 0 and as many exactly 1, so the masks hold both ends as well as soft values.
  std::uniform_real_distribution<float> unit(-0.1f, 1.1f);
  std::vector<float> mask(std::size_t{w} * h);
  for (float& v : mask) v = std::min(std::max(unit(rng), 0.0f), 1.0f);
  return mask;
}

// The passes run on the image uploaded as a resident buffer, read back.
WorkingRgb run_passes(const WorkingRgb& image, const std::optional<TeethPassInput>& teeth,
                      std::span<const EyePassInput> eyes) {
  auto guard = lock_gpu_context("");
  EXPECT_TRUE(guard);
  const GpuComputeContext& context = ***guard;
  // Three 4-byte floats for each pixel.
  const uint64_t bytes = uint64_t{image.width} * image.height * 12;
  ResidentImage resident{GpuBuffer::create(*context.device, bytes, GpuBufferKind::resident_pixels), {}};
  GpuRecording upload(*context.device);
  upload.upload(resident.current, std::as_bytes(std::span(image.data)));
  // The upload is submitted before the passes are called, because they work on the contents of
  // this buffer.
  upload.submit();
  auto done = gpu_teeth_eyes_passes(context, resident, image.width, image.height, teeth, eyes);
  // A failed pass is recorded as a test failure and the buffer is still read; only a failed read
  // returns an empty image.
  EXPECT_TRUE(done) << (done ? "" : done.error());
  auto out = gpu_read_resident(context, resident.current, bytes, image.width, image.height);
  EXPECT_TRUE(out);
  return out ? std::move(*out) : WorkingRgb{};
}

float image_difference(const WorkingRgb& a, const WorkingRgb& b) { return largest_value_difference(a.data, b.data); }

// The array takes the height first.
bridge::Array2F32 as_array(const std::vector<float>& mask, uint32_t w, uint32_t h) { return {h, w, mask}; }

// The box lists x0, y0, x1, y1 and the rectangle both rows, then both columns, so the fields are
// matched by name here.
MaskRect as_rect(const ResidentBox& box) { return {box.y0, box.y1, box.x0, box.x1}; }

// The CPU teeth step with the same mask, threshold and rectangle.
WorkingRgb cpu_teeth(const WorkingRgb& image, const std::vector<float>& mask, const ResidentBox& roi, float degree) {
  // Pixels the loop skips or does not reach keep their input values, so a comparison of whole
  // images also checks that the GPU leaves them alone.
  WorkingRgb out = image;
  for (uint32_t y = roi.y0; y <= roi.y1; ++y)
    for (uint32_t x = roi.x0; x <= roi.x1; ++x) {
      const std::size_t i = std::size_t{y} * image.width + x;
      // A mask of 1 at degree 0.8 gives 0.576, while a mask of 0.01 gives 0.00576 and is dropped
      // by the second test on the next line.
      const float strength = mask[i] * degree * 0.72f;
      // Written as a negated comparison, the mask test also skips a NaN.
      if (!(mask[i] >= 0.01f) || strength < 0.01f) continue;
      const Rgb3f whitened = whiten_teeth_pixel({image.data[3 * i], image.data[3 * i + 1], image.data[3 * i + 2]}, strength);
      std::copy(whitened.begin(), whitened.end(), out.data.begin() + static_cast<std::ptrdiff_t>(3 * i));
    }
  return out;
}

TEST_F(GpuTeethEyes, TeethMatchTheCpuStepOnTheSameMask) {
  const WorkingRgb image = random_working(kEyeW, kEyeH, 3);
  const std::vector<float> mask = random_mask(kEyeW, kEyeH, 4);
  const ResidentBox roi{3, 2, 17, 12};
  const WorkingRgb gpu = run_passes(image, TeethPassInput{mask, roi, 0.8f}, {});
  const float worst = image_difference(gpu, cpu_teeth(image, mask, roi, 0.8f));
  EXPECT_LE(worst, kMatrixTolerance);
  // Without this bound, two steps that both did nothing would agree and pass.
  EXPECT_GT(image_difference(gpu, image), 0.01f);
  std::cout << "[ deviation ] teeth_whiten_pp: " << worst << "\n";
}

TEST_F(GpuTeethEyes, TeethThresholdsRectangleAndInertDegrees) {
  const WorkingRgb image = random_working(kEyeW, kEyeH, 5);
  struct Case {
    const char* name;
    float mask_value;
    uint32_t x;
    float degree;
    bool changes;
  };
  // Columns 2 to 9 of every row, so the cases at 9 and 10 lie on either side of the right edge.
  const ResidentBox roi{2, 0, 9, kEyeH - 1};
  // The degree of 2 in the first two cases isolates the mask threshold: 0.0099 × 2 × 0.72 = 0.0143
  // would pass the strength test, so the mask alone refuses it. The last two isolate the strength:
  // 0.0138 × 0.72 = 0.00994 is under 0.01 and 0.014 × 0.72 = 0.01008 is over.
  const std::vector<Case> cases = {
      {"a mask of 0.01 takes part", 0.01f, 5, 2.0f, true},
      {"a mask of 0.0099 does not", 0.0099f, 5, 2.0f, false},
      {"the rectangle's right column is inside", 1.0f, 9, 1.0f, true},
      {"the column right of it is outside", 1.0f, 10, 1.0f, false},
      {"a degree below 0.01 / 0.72 is inert", 1.0f, 5, 0.0138f, false},
      {"a degree of 0.014 acts", 1.0f, 5, 0.014f, true},
  };
  for (const Case& c : cases) {
    std::vector<float> mask(std::size_t{kEyeW} * kEyeH, 0.0f);
    // One pixel in row 4 carries the mask, and only that pixel is examined.
    mask[4 * kEyeW + c.x] = c.mask_value;
    const WorkingRgb out = run_passes(image, TeethPassInput{mask, roi, c.degree}, {});
    const std::size_t at = (std::size_t{4} * kEyeW + c.x) * 3;
    float moved = 0.0f;
    for (std::size_t k = 0; k < 3; ++k) moved = std::max(moved, std::abs(out.data[at + k] - image.data[at + k]));
    if (c.changes) {
      EXPECT_GT(moved, 1e-5f) << c.name;
    } else {
      // Exact equality: a pixel that takes no part must not go through a conversion and back.
      EXPECT_EQ(moved, 0.0f) << c.name;
    }
  }
  // A mask one value short leaves the image exactly as it was, and the call still succeeds, as
  // run_passes expects.
  const std::vector<float> wrong(std::size_t{kEyeW} * kEyeH - 1, 1.0f);
  EXPECT_EQ(run_passes(image, TeethPassInput{wrong, roi, 1.0f}, {}).data, image.data) << "a mask of another length";
}

EyePassInput eye_input(const std::vector<float>& white, const std::vector<float>& iris, const std::vector<float>& sharpen,
                       const ResidentBox& roi, float w, float i, float s) {
  return {white, iris, sharpen, roi, w, i, s};
}

// White, iris and sharpening run in this order, each on the result of the one before. The masks
// come from different seeds, so a pass bound to another's mask would not match.
TEST_F(GpuTeethEyes, EyePassesMatchTheCpuPassesInTheirOrder) {
  const WorkingRgb image = random_working(kEyeW, kEyeH, 7);
  const std::vector<float> white = random_mask(kEyeW, kEyeH, 8);
  const std::vector<float> iris = random_mask(kEyeW, kEyeH, 9);
  const std::vector<float> sharpen = random_mask(kEyeW, kEyeH, 10);
  const ResidentBox roi{1, 2, 20, 15};
  struct Case {
    const char* name;
    float white;
    float iris;
    float sharpen;
  };
  // In the first three cases the sharpening is a tenth of the other two strengths together, as in
  // 0.1 × (0.35 + 0.175) = 0.0525; the last one sharpens alone.
  const std::vector<Case> cases = {
      {"all three passes", 0.35f, 0.175f, 0.0525f},
      {"only the white", 0.35f, 0.0f, 0.035f},
      {"only the iris", 0.0f, 0.175f, 0.0175f},
      {"a strong sharpening", 0.0f, 0.0f, 0.8f},
  };
  for (const Case& c : cases) {
    const EyePassInput eye = eye_input(white, iris, sharpen, roi, c.white, c.iris, c.sharpen);
    const WorkingRgb gpu = run_passes(image, std::nullopt, std::span(&eye, 1));
    WorkingRgb cpu = image;
    // A strength of 0 leaves the white and iris passes out of the reference, while sharpening runs
    // in every case.
    if (c.white > 0) cpu = *eye_brighten_lab_b(cpu, as_array(white, kEyeW, kEyeH), as_rect(roi), c.white);
    if (c.iris > 0) cpu = *eye_brighten_lab_a(cpu, as_array(iris, kEyeW, kEyeH), as_rect(roi), c.iris);
    cpu = *eye_sharpen_cpu(cpu, as_array(sharpen, kEyeW, kEyeH), as_rect(roi), c.sharpen);
    const float worst = image_difference(gpu, cpu);
    EXPECT_LE(worst, kMatrixTolerance) << c.name;
    std::cout << "[ deviation ] eye passes, " << c.name << ": " << worst << "\n";
  }
}

// Takes a pixel index, not a position in the data. The Lab conversion is fed linear sRGB, so the
// working value is converted first.
Rgb3f lab_of(const WorkingRgb& image, std::size_t pixel) {
  return eye_srgb_to_lab(
      working_pixel_to_srgb_linear({image.data[3 * pixel], image.data[3 * pixel + 1], image.data[3 * pixel + 2]}));
}

TEST_F(GpuTeethEyes, EyeWhitesShrinkTheirColourAndIrisesKeepMidGrey) {
  const std::vector<float> full(std::size_t{kEyeW} * kEyeH, 1.0f);
  const std::vector<float> none(full.size(), 0.0f);
  // A muted dark colour (L about 30) stays inside the gamut after the white pass; a mid grey has L 50.
  std::vector<float> encoded(full.size() * 3);
  // Even pixels are the grey and odd ones the dark colour, which is why the checks below read
  // pixel 1 for the white pass and pixel 0 for the iris.
  for (std::size_t i = 0; i < full.size(); ++i) {
    const bool grey = i % 2 == 0;
    encoded[3 * i] = grey ? 0.46635f : 0.32f;
    encoded[3 * i + 1] = grey ? 0.46635f : 0.27f;
    encoded[3 * i + 2] = grey ? 0.46635f : 0.24f;
  }
  const WorkingRgb image = *gpu_srgb01_to_working_rgb(encoded, kEyeW, kEyeH);
  const EyePassInput white_only = eye_input(full, none, none, kWholeImage, 1.0f, 0.0f, 0.0f);
  const WorkingRgb whitened = run_passes(image, std::nullopt, std::span(&white_only, 1));
  const Rgb3f before = lab_of(image, 1);
  const Rgb3f after = lab_of(whitened, 1);
  // With mask and strength at 1 the white pass adds 35 to L, halves a and keeps 0.4 of b. The
  // colour has to stay in gamut, or clipping would break these ratios.
  EXPECT_NEAR(after[0], before[0] + 35.0f, 0.05f);
  EXPECT_NEAR(after[1], 0.5f * before[1], 0.02f);
  EXPECT_NEAR(after[2], 0.4f * before[2], 0.02f);
  const EyePassInput iris_only = eye_input(none, full, none, kWholeImage, 0.0f, 1.0f, 0.0f);
  const WorkingRgb irised = run_passes(image, std::nullopt, std::span(&iris_only, 1));
  EXPECT_NEAR(lab_of(irised, 0)[0], 50.0f, 0.02f);
  // The input is checked as well, so the line above shows a grey that stayed at 50 and not one
  // that was moved there.
  EXPECT_NEAR(lab_of(image, 0)[0], 50.0f, 0.02f);
}

TEST_F(GpuTeethEyes, EyeColoursAreClippedToTheGamutAndLightnessToOneHundred) {
  const std::vector<float> full(std::size_t{kEyeW} * kEyeH, 1.0f);
  // The values are written in the working form directly, since an sRGB-encoded start could not
  // hold the green used below.
  WorkingRgb image{std::vector<float>(full.size() * 3), kEyeW, kEyeH};
  for (std::size_t i = 0; i < full.size(); ++i) {
    // A ProPhoto green outside sRGB, and a near white that the lift would push past L 100.
    const Rgb3f colour = i % 2 == 0 ? Rgb3f{0.05f, 0.9f, 0.05f} : Rgb3f{0.95f, 0.95f, 0.95f};
    std::copy(colour.begin(), colour.end(), image.data.begin() + static_cast<std::ptrdiff_t>(3 * i));
  }
  // Full white and iris strengths push both colours as far as these passes go; sharpening stays at
  // 0.
  const EyePassInput eye = eye_input(full, full, full, kWholeImage, 1.0f, 1.0f, 0.0f);
  const WorkingRgb out = run_passes(image, std::nullopt, std::span(&eye, 1));
  for (std::size_t i = 0; i < full.size(); ++i) {
    const Rgb3f linear =
        working_pixel_to_srgb_linear({out.data[3 * i], out.data[3 * i + 1], out.data[3 * i + 2]});
    for (float v : linear) {
      // The output is judged with the CPU's matrices, so a value clipped at 0 or 1 on the GPU may
      // come out beyond it by the matrix tolerance.
      EXPECT_GE(v, -kMatrixTolerance);
      EXPECT_LE(v, 1.0f + kMatrixTolerance);
    }
    EXPECT_LE(lab_of(out, i)[0], 100.0f + 0.01f);
  }
}

TEST_F(GpuTeethEyes, SharpeningKeepsTheBorderAndFlatAreas) {
  const std::vector<float> full(std::size_t{kEyeW} * kEyeH, 1.0f);
  const std::vector<float> none(full.size(), 0.0f);
  WorkingRgb image = random_working(kEyeW, kEyeH, 11);
  // The left half flat.
  for (uint32_t y = 0; y < kEyeH; ++y)
    for (uint32_t x = 0; x < kEyeW / 2; ++x)
      for (std::size_t k = 0; k < 3; ++k) image.data[(std::size_t{y} * kEyeW + x) * 3 + k] = 0.3f + 0.1f * float(k);
  const EyePassInput eye = eye_input(none, none, full, kWholeImage, 0.0f, 0.0f, 0.9f);
  const WorkingRgb out = run_passes(image, std::nullopt, std::span(&eye, 1));
  for (uint32_t y = 0; y < kEyeH; ++y)
    for (uint32_t x = 0; x < kEyeW; ++x) {
      const std::size_t at = (std::size_t{y} * kEyeW + x) * 3;
      // The outermost ring of pixels, which lacks neighbours on at least one side, must come back
      // bit for bit.
      const bool border = x == 0 || y == 0 || x == kEyeW - 1 || y == kEyeH - 1;
      if (border) {
        // Stops at column 10: column 11 is flat itself but has the random column 12 beside it, so
        // sharpening may change it.
        for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(out.data[at + k], image.data[at + k]) << x << "," << y;
      } else if (x + 1 < kEyeW / 2) {
        // Inner flat pixels are processed and gain no detail, so only rounding is allowed for.
        for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(out.data[at + k], image.data[at + k], 1e-5f) << x << "," << y;
      }
    }
  // The random half has to change, otherwise a pass that did nothing would meet the checks above.
  EXPECT_GT(image_difference(out, image), 0.01f);
}

TEST_F(GpuTeethEyes, AnEyeWithAShortMaskIsSkippedAndAMissingGroupFails) {
  const WorkingRgb image = random_working(kEyeW, kEyeH, 13);
  const std::vector<float> full(std::size_t{kEyeW} * kEyeH, 1.0f);
  const std::vector<float> short_mask(full.size() - 1, 1.0f);
  // Only the iris mask is short, yet the whole eye is skipped: the white and sharpening masks have
  // the right length and still leave no trace in the image.
  const EyePassInput eye = eye_input(full, short_mask, full, kWholeImage, 0.35f, 0.2f, 0.05f);
  EXPECT_EQ(run_passes(image, std::nullopt, std::span(&eye, 1)).data, image.data);

  // One absent pipeline takes the whole teeth_eyes group away. The context itself remains
  // available, but its flag turns false.
  SwappedGpuContext swapped(context_lacking(context(), "eye_sharpen_pp"));
  EXPECT_FALSE(gpu_context_flag());
  EXPECT_TRUE(gpu_context_available());
  auto guard = lock_gpu_context("");
  ASSERT_TRUE(guard);
  EXPECT_FALSE((**guard)->has_slot("teeth_eyes"));
  // An empty image is enough here, as the call is expected to return the group's error.
  ResidentImage resident;
  EXPECT_EQ(gpu_teeth_eyes_passes(***guard, resident, kEyeW, kEyeH, std::nullopt, std::span(&eye, 1)).error(),
            "teeth_eyes 不可用");
}

}  // namespace
}  // namespace engine::testing
