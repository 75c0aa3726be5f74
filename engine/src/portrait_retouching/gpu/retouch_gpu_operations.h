// The GPU operations the retouch stages call. Those whose shaders are not built yet answer their failure
// text and the stages take their CPU paths.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "face/eyes/eye_region_masks.h"
#include "gpu/aligned_mask_affine.h"
#include "image/float_grid.h"
#include "image/working_rgb.h"
#include "portrait_retouching/body_reshaping/body_flow_center.h"
#include "portrait_retouching/body_reshaping/fbbr_precompute.h"
#include "portrait_retouching/face_reshaping/warp_primitives.h"
#include "portrait_retouching/params/retouch_params.h"
#include "portrait_retouching/shared/displacement_field.h"
#include "portrait_retouching/skin_adjustment/skin_unify_params.h"

namespace engine {

// The whole grading chain on the GPU: the graded image, or why it could not run.
std::expected<WorkingRgb, std::string> gpu_grade_chain(const WorkingRgb& image, const RetouchParams& params);

// One (face, class) entry of the mask expansion: the image-to-face-space coefficients and where its
// 512 × 512 mask starts in the concatenated mask data.
using ExpandCombineAffine = AlignedMaskAffine;

struct ExpandCombineRegion {
  uint32_t image_width = 0;
  uint32_t image_height = 0;
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

// The region's maximum over all entries of their nearest mask samples, width × height row-major; an empty
// region gives no values and no entries give zeros, both without GPU work. Takes the context lock.
std::expected<std::vector<float>, std::string> gpu_expand_combine(std::span<const float> mask_data,
                                                                  std::span<const ExpandCombineAffine> affines,
                                                                  const ExpandCombineRegion& region);

// The push points' field over the region (x0, y0, width × height), with the factor 1 − protect where a
// region-shaped protect mask is given.
std::expected<DisplacementField, std::string> gpu_push_point_gather(std::span<const PushPt> points, int32_t x0,
                                                                    int32_t y0, uint32_t width, uint32_t height,
                                                                    const FloatGrid* protect);

// The bands' field over the region of the parameters, side fade included.
std::expected<DisplacementField, std::string> gpu_band_stretch(std::span<const Band> bands,
                                                               const BandStretchParams& params);

// The slider values of the GPU skin colour pass.
struct StageBValues {
  float brightness_degree = 0.0f;
  float whitening_degree = 0.0f;
  float temperature = 0.0f;
  float tint = 0.0f;
};

// The skin colour pass (brightening, whitening, unification when given, temperature and tint) under the
// skin and body masks (one value a pixel), read back as a working image. Takes the context lock.
std::expected<WorkingRgb, std::string> gpu_stage_b_read_back(const WorkingRgb& image, const FloatGrid& skin_mask,
                                                             const FloatGrid& body_mask, const StageBValues& values,
                                                             const std::optional<SkinUnifyParams>& unify);

// The image warped by a backward flow of interleaved (dx, dy) over the region (x0, y0, width × height) and
// copied outside it. Takes the GPU context lock itself.
std::expected<WorkingRgb, std::string> gpu_flow_warp(const WorkingRgb& image, std::span<const float> flow, int32_t x0,
                                                     int32_t y0, uint32_t width, uint32_t height);

// The export's warp chain on resident buffers: the merged face and hair field, the body flow and the neck
// flow, each when given, in this order, with one upload and one read-back.
std::expected<WorkingRgb, std::string> gpu_warp_chain(const WorkingRgb& image, const MergedField* merged,
                                                      const DenseFlow* body, const DenseFlow* neck);

// The model's body flow at image size scaled by `ai`, plus the centres' flow (weakened by the protect mask,
// one value per pixel) smoothed, when there are centres; one submission, read back once. Takes the
// context lock.
std::expected<DenseFlow, std::string> gpu_fused_body_flow_passes(const FbbrPrecompute& precompute,
                                                                 std::span<const Center> centres, float ai,
                                                                 const FloatGrid* protect);

// The centres' flow over width × height, weakened by the protect mask (one value per pixel), unsmoothed.
// Takes the context lock.
std::expected<DenseFlow, std::string> gpu_extra_flow_gather(std::span<const Center> centres, uint32_t width,
                                                            uint32_t height, const FloatGrid* protect);

// The flow smoothed once with the 3 × 3 binomial kernel, borders kept. Takes the context lock.
std::expected<DenseFlow, std::string> gpu_flow_smooth(const DenseFlow& flow);

// A rectangle of image pixels, both ends included.
struct ResidentBox {
  uint32_t x0 = 0;
  uint32_t y0 = 0;
  uint32_t x1 = 0;
  uint32_t y1 = 0;
};

// One eye the export's resident chain brightens: its masks (image-sized), the face's region and the
// amounts of the white, iris and sharpening passes.
struct ResidentEyeRecord {
  const EyeRegionMasks* masks = nullptr;
  ResidentBox roi;
  float white = 0.0f;
  float iris = 0.0f;
  float sharpen = 0.0f;
};

// The teeth whitening mask (image-sized) and the box its pass is limited to.
struct ResidentTeeth {
  const FloatGrid* mask = nullptr;
  ResidentBox box;
};

// What the export's resident chain reads, prepared on the CPU.
struct ResidentChainInput {
  const WorkingRgb* image = nullptr;
  const FloatGrid* skin_mask = nullptr;
  const FloatGrid* body_mask = nullptr;  // the skin mask again when there is no body unification
  std::optional<SkinUnifyParams> unify;
  std::optional<ResidentTeeth> teeth;
  std::span<const ResidentEyeRecord> eyes;
  const RetouchParams* params = nullptr;
};

// The skin colour pass, teeth, eyes and the grading with the image kept on the GPU, read back once. Takes
// the GPU context lock for the whole run. "GPU 驻留链不可用" without the conversion or the grading group.
std::expected<WorkingRgb, std::string> gpu_resident_export_chain(const ResidentChainInput& input);

}  // namespace engine
