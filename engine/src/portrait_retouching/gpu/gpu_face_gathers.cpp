// The face displacement gathers on the GPU: the push points' field and the band stretch, each one pass
// over its region with both planes read back through one staging buffer.
#include <array>
#include <bit>
#include <cstring>

#include "gpu/gpu_device.h"
#include "gpu/gpu_operation.h"
#include "gpu/gpu_recording.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"

namespace engine {
namespace {

// The image rectangle a gather writes.
struct FieldRegionSize {
  // The corner is signed and is passed to the shader by bit pattern, while the extent is unsigned.
  int32_t x0 = 0;
  int32_t y0 = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

// A push point or a band as the shaders read it: the host record, padded to eight floats.
template <class Record>
std::vector<std::array<float, 8>> padded_records(std::span<const Record> records) {
  // Guards the raw copy below: a record must consist of whole floats and fit in eight. A PushPt
  // fills six and leaves two zeros; a Band fills five and leaves three.
  static_assert(sizeof(Record) % sizeof(float) == 0 && sizeof(Record) <= 8 * sizeof(float));
  std::vector<std::array<float, 8>> out(records.size(), std::array<float, 8>{});
  for (std::size_t i = 0; i < records.size(); ++i) std::memcpy(out[i].data(), &records[i], sizeof(Record));
  return out;
}

// The dx and dy planes of a region written by one pass, read back as a field.
std::expected<DisplacementField, std::string> read_field_planes(GpuRecording& recording, const SharedGpuBuffer& dx,
                                                                const SharedGpuBuffer& dy, const FieldRegionSize& size,
                                                                const std::string& staging_label) {
  // Bytes of one plane; the staging buffer takes two of them, dx first and dy after it.
  const uint64_t plane_bytes = uint64_t{size.width} * size.height * 4;
  const SharedGpuBuffer staging = recording.stage_planes_for_reading({dx, dy}, plane_bytes, staging_label);
  auto values = recording.submit_and_read(staging);
  if (!values) return std::unexpected(std::move(values.error()));
  // Splits the readback at the plane boundary. A 3 × 2 region has n = 6, so values 0 to 5 are dx
  // and 6 to 11 are dy.
  const std::size_t n = std::size_t{size.width} * size.height;
  DisplacementField field;
  field.dx.assign(values->begin(), values->begin() + static_cast<std::ptrdiff_t>(n));
  field.dy.assign(values->begin() + static_cast<std::ptrdiff_t>(n), values->end());
  field.width = size.width;
  field.height = size.height;
  // The corner keeps the field tied to its place in the image, since the planes are indexed from
  // the region's own origin.
  field.x0 = size.x0;
  field.y0 = size.y0;
  return field;
}

// Relies on gpu_push_point_gather for a non-empty region, at least one point and a mask of
// matching length. The points arrive already padded to the stride of eight floats.
std::expected<DisplacementField, std::string> run_push_point_gather(const GpuComputeContext& context,
                                                                    std::span<const std::array<float, 8>> points,
                                                                    const FieldRegionSize& region,
                                                                    const FloatGrid* protect) {
  auto pipeline = require_pipeline(context, "push_point_gather");
  if (!pipeline) return std::unexpected(std::move(pipeline.error()));
  // dx and dy are separate bindings, so the limit applies to one plane and not to their sum. A
  // protect mask has the same size and is covered by the same test.
  const uint64_t plane_bytes = uint64_t{region.width} * region.height * 4;
  if (plane_bytes > context.storage_limit()) return std::unexpected(std::string("push_point 缓冲超过 GPU 限制"));
  gpu_test_fault_point("push_point_gather");
  GpuDevice& device = *context.device;
  const uint32_t elements = region.width * region.height;
  // Eight words, the last two being filler. The corner is bit-cast so that a negative x0 or y0
  // keeps its pattern, and the sixth word says whether the mask is real.
  const std::array<uint32_t, 8> params{region.width,
                                       region.height,
                                       std::bit_cast<uint32_t>(region.x0),
                                       std::bit_cast<uint32_t>(region.y0),
                                       static_cast<uint32_t>(points.size()),
                                       protect ? 1u : 0u,
                                       0,
                                       0};
  // Fills the mask binding when there is no protect mask; the flag in the parameters is then 0.
  static constexpr std::array<float, 1> kDummyMask{0.0f};
  GpuRecording recording(device);
  auto points_buffer =
      recording.upload_new(std::as_bytes(points), GpuBufferKind::input_storage, "pp_pts");
  auto mask = protect ? recording.upload_new(std::as_bytes(std::span(protect->values)), GpuBufferKind::input_storage,
                                             "pp_mask")
                      : recording.upload_new(std::as_bytes(std::span(kDummyMask)), GpuBufferKind::input_storage,
                                             "pp_mask_dummy");
  auto dx = GpuBuffer::create(device, plane_bytes, GpuBufferKind::output_storage, "pp_dx");
  auto dy = GpuBuffer::create(device, plane_bytes, GpuBufferKind::output_storage, "pp_dy");
  auto params_buffer = recording.upload_new(std::as_bytes(std::span(params)), GpuBufferKind::uniform, "pp_params");
  recording.dispatch(**pipeline, {points_buffer, mask, dx, dy, params_buffer}, elements);
  return read_field_planes(recording, dx, dy, region, "pp_staging");
}

// Integers and floats share one array of sixteen words. Each float is bit-cast because a
// conversion would store 1.0 as the integer 1 and cut 0.5 to 0. The order must match what the
// shader reads, and the final zero completes 64 bytes.
std::array<uint32_t, 16> band_stretch_params(const BandStretchParams& p, uint32_t num_bands) {
  return {p.roi_w,
          p.roi_h,
          std::bit_cast<uint32_t>(p.roi_left),
          std::bit_cast<uint32_t>(p.roi_top),
          std::bit_cast<uint32_t>(p.cos_t),
          std::bit_cast<uint32_t>(p.sin_t),
          std::bit_cast<uint32_t>(p.pivot_x),
          std::bit_cast<uint32_t>(p.pivot_y),
          num_bands,
          std::bit_cast<uint32_t>(p.face_left),
          std::bit_cast<uint32_t>(p.face_right),
          std::bit_cast<uint32_t>(p.span_left),
          std::bit_cast<uint32_t>(p.span_right),
          std::bit_cast<uint32_t>(p.roi_left_f),
          std::bit_cast<uint32_t>(p.roi_right_f),
          0};
}

// Follows the same course as the push-point gather but has no mask. Its region comes from the
// parameters, which gpu_band_stretch has checked to be non-empty.
std::expected<DisplacementField, std::string> run_band_stretch(const GpuComputeContext& context,
                                                               std::span<const std::array<float, 8>> bands,
                                                               const BandStretchParams& p) {
  auto pipeline = require_pipeline(context, "band_stretch");
  if (!pipeline) return std::unexpected(std::move(pipeline.error()));
  const uint64_t plane_bytes = uint64_t{p.roi_w} * p.roi_h * 4;
  if (plane_bytes > context.storage_limit()) return std::unexpected(std::string("band_stretch 输出超过 GPU 限制"));
  gpu_test_fault_point("band_stretch");
  GpuDevice& device = *context.device;
  // The band count is taken from the uploaded records, so p.num_bands has no influence and the
  // shader cannot be told of more bands than the buffer holds.
  const auto params = band_stretch_params(p, static_cast<uint32_t>(bands.size()));
  GpuRecording recording(device);
  auto bands_buffer = recording.upload_new(std::as_bytes(bands), GpuBufferKind::input_storage, "bs_bands");
  auto dx = GpuBuffer::create(device, plane_bytes, GpuBufferKind::output_storage, "bs_dx");
  auto dy = GpuBuffer::create(device, plane_bytes, GpuBufferKind::output_storage, "bs_dy");
  auto params_buffer = recording.upload_new(std::as_bytes(std::span(params)), GpuBufferKind::uniform, "bs_params");
  recording.dispatch(**pipeline, {bands_buffer, dx, dy, params_buffer}, p.roi_w * p.roi_h);
  // The region corner becomes the field's x0 and y0, so the result lies where roi_left and roi_top
  // put it in the image.
  return read_field_planes(recording, dx, dy, {p.roi_left, p.roi_top, p.roi_w, p.roi_h}, "bs_staging");
}

}  // namespace

std::expected<DisplacementField, std::string> gpu_push_point_gather(std::span<const PushPt> points, int32_t x0,
                                                                    int32_t y0, uint32_t width, uint32_t height,
                                                                    const FloatGrid* protect) {
  // Nothing reaches the shader that it would read past: no pixels, no points, or a protect mask that is
  // not region-shaped.
  if (width == 0 || height == 0 || points.empty()) return std::unexpected(std::string("push_point 区域为空"));
  // Compares only the number of values, as the shader receives them as a flat array; rows and
  // columns of the grid are not looked at.
  if (protect && protect->values.size() != std::size_t{width} * height)
    return std::unexpected(std::string("push_point 保护遮罩尺寸不符"));
  // The padded copy lives in this frame because the lambda captures it by reference and the run
  // uploads from it.
  const auto records = padded_records(points);
  const FieldRegionSize region{x0, y0, width, height};
  return with_gpu_context(
      [&](const GpuComputeContext& context) { return run_push_point_gather(context, records, region, protect); });
}

// Refuses an empty region or an empty band list before the GPU context is requested. The order y_f
// < y_u < y_l < y_b inside each band is not tested here, so it is the caller's to keep.
std::expected<DisplacementField, std::string> gpu_band_stretch(std::span<const Band> bands,
                                                               const BandStretchParams& params) {
  if (params.roi_w == 0 || params.roi_h == 0 || bands.empty())
    return std::unexpected(std::string("band_stretch 区域为空"));
  const auto records = padded_records(bands);
  return with_gpu_context([&](const GpuComputeContext& context) { return run_band_stretch(context, records, params); });
}

}  // namespace engine
