// The operations of a build without the GPU backend: they always fall back to the CPU.
#include "portrait_retouching/gpu/retouch_gpu_operations.h"

namespace engine {

// Neither argument is read, hence the missing parameter names, and the image comes in by const
// reference, so a caller still holds it unchanged when it turns to its CPU path.
std::expected<WorkingRgb, std::string> gpu_grade_chain(const WorkingRgb&, const RetouchParams&) {
  return std::unexpected(std::string("color_grade 不可用"));
}

// The text is the one the header promises when the conversion or the grading group is absent, so a
// caller handles both cases alike.
std::expected<WorkingRgb, std::string> gpu_resident_export_chain(const ResidentChainInput&) {
  return std::unexpected(std::string("GPU 驻留链不可用"));
}

std::expected<WorkingRgb, std::string> gpu_flow_warp(const WorkingRgb&, std::span<const float>, int32_t, int32_t, uint32_t,
                                                     uint32_t) {
  return std::unexpected(std::string("flow_warp 不可用"));
}

std::expected<WorkingRgb, std::string> gpu_warp_chain(const WorkingRgb&, const MergedField*, const DenseFlow*,
                                                      const DenseFlow*) {
  // Same text as gpu_flow_warp, so a message with it does not tell which of the two operations was
  // asked for.
  return std::unexpected(std::string("flow_warp 不可用"));
}

// An empty point list is refused as well: an error from here means no field was made, never that
// the field is zero everywhere.
std::expected<DisplacementField, std::string> gpu_push_point_gather(std::span<const PushPt>, int32_t, int32_t, uint32_t,
                                                                    uint32_t, const FloatGrid*) {
  return std::unexpected(std::string("push_point_gather 不可用"));
}

std::expected<DisplacementField, std::string> gpu_band_stretch(std::span<const Band>, const BandStretchParams&) {
  return std::unexpected(std::string("band_stretch 不可用"));
}

std::expected<std::vector<float>, std::string> gpu_expand_combine(std::span<const float>,
                                                                  std::span<const ExpandCombineAffine>,
                                                                  const ExpandCombineRegion&) {
  return std::unexpected(std::string("expand_combine 不可用"));
}

// The result is an error and not an empty DenseFlow, which a caller could take for a body flow
// that moves nothing.
std::expected<DenseFlow, std::string> gpu_fused_body_flow_passes(const FbbrPrecompute&, std::span<const Center>, float,
                                                                 const FloatGrid*) {
  return std::unexpected(std::string("fused_body_flow 不可用"));
}

std::expected<DenseFlow, std::string> gpu_extra_flow_gather(std::span<const Center>, uint32_t, uint32_t,
                                                            const FloatGrid*) {
  return std::unexpected(std::string("extra_flow_gather 不可用"));
}

std::expected<DenseFlow, std::string> gpu_flow_smooth(const DenseFlow&) {
  return std::unexpected(std::string("flow_smooth 不可用"));
}

// The error arrives before the masks or `unify` are looked at, so it says nothing about whether
// they fit the image.
std::expected<WorkingRgb, std::string> gpu_stage_b_read_back(const WorkingRgb&, const FloatGrid&, const FloatGrid&,
                                                             const StageBValues&,
                                                             const std::optional<SkinUnifyParams>&) {
  return std::unexpected(std::string("stage_b 不可用"));
}

}  // namespace engine
