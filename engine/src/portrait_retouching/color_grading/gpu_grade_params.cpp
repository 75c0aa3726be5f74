/*
 * Turns retouch values into the numbers the grading shaders read and serialises them into a
 * fixed-size byte block. Building resolves neutral controls to identity matrices, tables or
 * factors, so the record is complete whatever is switched off. Packing then copies the record to
 * fixed byte offsets; the curve tables are left out of the block and stay in the record as one
 * flat float array. The offsets, the member order of the scalars and the row padding together form
 * the layout, so a change to one has to be matched in the others.
 */
#include "portrait_retouching/color_grading/gpu_grade_params.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <span>

#include "portrait_retouching/color_grading/calibration.h"
#include "portrait_retouching/shared/white_balance_adaptation.h"
#include "portrait_retouching/color_grading/grade_working_rgb.h"
#include "portrait_retouching/color_grading/grading_math.h"
#include "portrait_retouching/color_grading/tone_curve_tables.h"

namespace engine {
namespace {

// Values are copied into the block in native byte order with no swapping, so a big-endian host
// would write each float and integer reversed.
static_assert(std::endian::native == std::endian::little, "the uniform block is packed little-endian");

std::array<float, 9> calibration_rows(const RetouchParams& params) {
  const CalibrationMatrix calibration = calibration_matrix(calibration_values(params));
  const Matrix3f matrix =
      calibration.present ? calibration.matrix : Matrix3f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  std::array<float, 9> rows{};
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t c = 0; c < 3; ++c) rows[r * 3 + c] = matrix[r][c];
  return rows;
}

ColorGradeScalars grading_scalars(const WorkingRgb& image, const RetouchParams& p) {
  // Exposure counts in stops: +1 gives a factor of 2 and −1 gives 0.5, while an inactive value
  // gives exactly 1. Contrast 0.4 gives a gain of 1.2, and the clamp takes hold below contrast −1
  // and above +2. The airlight is the one entry that depends on the image, and it is 1 while
  // dehaze is inactive.
  return {
      .shadow_tint = p.calib_shadow_tint,
      .temp = p.global_temperature,
      .tint = p.global_tint,
      .exp_mul = grading_active(p.exposure) ? std::exp2(p.exposure) : 1.0f,
      .contrast_g = std::clamp(1.0f + 0.5f * p.contrast, 0.5f, 2.0f),
      .brightness_amt = 26.0f * p.color_brightness,
      .dehaze = p.dehaze,
      .dehaze_airlight = grading_airlight(image, p),
      .blacks = p.blacks,
      .whites = p.whites,
      .toe_gamma = 1.0f,
      .vibrance = p.vibrance,
      .saturation = p.color_saturation,
      .grain_amount = p.grain_amount,
      .vignette_amount = p.lens_vignette,
      .vignette_midpoint = p.lens_vignette_midpoint,
      .hue_center = p.ce_hue_center,
      .hue_range = p.ce_hue_range,
      .smoothness = p.ce_smoothness,
      .hue_shift = p.ce_hue_shift,
      .sat_shift = p.ce_sat_shift,
      .lum_shift = p.ce_lum_shift,
      .shadow_wheel = {p.cg_shadow_hue, p.cg_shadow_sat, p.cg_shadow_lum},
      .midtone_wheel = {p.cg_midtone_hue, p.cg_midtone_sat, p.cg_midtone_lum},
      .highlight_wheel = {p.cg_highlight_hue, p.cg_highlight_sat, p.cg_highlight_lum},
      .global_wheel = {p.cg_global_hue, p.cg_global_sat, p.cg_global_lum},
      .blending = p.color_grading_blend,
      .balance = p.color_grading_balance,
  };
}

std::array<float, 24> hsl_values(const RetouchParams& p) {
  // Three values per zone, so component k of zone z sits at z × 3 + k; green luminance is zone 3,
  // component 2, at index 11.
  return {p.hsl_red_hue,     p.hsl_red_sat,     p.hsl_red_lum,     p.hsl_orange_hue,  p.hsl_orange_sat,
          p.hsl_orange_lum,  p.hsl_yellow_hue,  p.hsl_yellow_sat,  p.hsl_yellow_lum,  p.hsl_green_hue,
          p.hsl_green_sat,   p.hsl_green_lum,   p.hsl_aqua_hue,    p.hsl_aqua_sat,    p.hsl_aqua_lum,
          p.hsl_blue_hue,    p.hsl_blue_sat,    p.hsl_blue_lum,    p.hsl_purple_hue,  p.hsl_purple_sat,
          p.hsl_purple_lum,  p.hsl_magenta_hue, p.hsl_magenta_sat, p.hsl_magenta_lum};
}

CurveTable region_curve(const RetouchParams& p) {
  const ToneRegionSliders sliders{p.curve_highlights, p.curve_lights, p.curve_darks, p.curve_shadows};
  // One active slider is enough to build the table, and it is then built from all four values.
  const bool neutral = !grading_active(sliders.highlights) && !grading_active(sliders.lights) &&
                       !grading_active(sliders.darks) && !grading_active(sliders.shadows);
  return neutral ? identity_curve_table() : tone_region_lut(sliders);
}

CurveTable point_curve(const CurvePoints& points) {
  return is_identity_curve(points) ? identity_curve_table() : curve_points_to_lut(points);
}

std::vector<float> curve_tables(const RetouchParams& p) {
  // The position in this array is the table's index in the flat result: entry i of table t lands
  // at t × 256 + i, so entry 10 of the blue curve is element 1034.
  const std::array tables{region_curve(p),
                          point_curve(p.curve_rgb_points),
                          point_curve(p.curve_red_points),
                          point_curve(p.curve_green_points),
                          point_curve(p.curve_blue_points),
                          point_curve(p.curve_luma_points)};
  std::vector<float> out;
  out.reserve(kCurveTableCount * kCurveTableEntries);
  for (const CurveTable& table : tables) out.insert(out.end(), table.begin(), table.end());
  return out;
}

// Writes values one behind the other from a byte offset.
class BlockWriter {
 public:
  // Keeps a reference, so the block has to outlive the writer.
  explicit BlockWriter(std::array<std::byte, kColorGradeBlockBytes>& block) : block_(block) {}

  template <class T>
  void at(std::size_t offset, std::span<const T> values) {
    // The offset is not checked against the block, so offset plus the size of the values must stay
    // within kColorGradeBlockBytes.
    std::memcpy(block_.data() + offset, values.data(), values.size_bytes());
  }

  // Three rows of three floats, each row padded to 16 bytes.
  void matrix_rows(std::size_t offset, const std::array<float, 9>& rows) {
    // Rows start 16 bytes apart but only 12 bytes of each are written, so a matrix covers 44 bytes
    // from its offset and the 4 bytes behind its last row stay free for the next value.
    for (std::size_t r = 0; r < 3; ++r) at(offset + r * 16, std::span<const float>(rows).subspan(r * 3, 3));
  }

 private:
  std::array<std::byte, kColorGradeBlockBytes>& block_;
};

}  // namespace

ColorGradeParams build_color_grade_params(const WorkingRgb& image, const RetouchParams& params) {
  return {
      .width = image.width,
      .height = image.height,
      .calibration = calibration_rows(params),
      .scalars = grading_scalars(image, params),
      .hsl = hsl_values(params),
      .white_balance = white_balance_adaptation_rows(params.global_temperature, params.global_tint),
      .curves = curve_tables(params),
  };
}

std::array<std::byte, kColorGradeBlockBytes> pack_color_grade_block(const ColorGradeParams& params) {
  // Zeroed first because the writes leave gaps: bytes 8 to 15, the padding inside the matrices,
  // 204 to 207 and 348 to 355.
  std::array<std::byte, kColorGradeBlockBytes> block{};
  BlockWriter writer(block);
  const std::array<uint32_t, 2> size{params.width, params.height};
  writer.at(0, std::span<const uint32_t>(size));
  writer.matrix_rows(16, params.calibration);
  // The struct holds nothing but floats, so it can be viewed as 36 of them in declaration order;
  // reordering a member moves it in the block.
  const auto scalars = std::bit_cast<std::array<float, sizeof(ColorGradeScalars) / sizeof(float)>>(params.scalars);
  // The calibration ends at 16 + 44 = 60, so the scalars begin in the padding of its last row.
  // Their 144 bytes end at 204, and the 96 bytes of HSL values from 208 end at 304, where the
  // white balance starts.
  writer.at(60, std::span<const float>(scalars));
  writer.at(208, std::span<const float>(params.hsl));
  writer.matrix_rows(304, params.white_balance);
  return block;
}

}  // namespace engine
