// The GPU grading of an image in main memory: parameters built and uploaded with the image, the pass
// sequence run, the graded image read back.
#include <chrono>

#include "gpu/gpu_device.h"
#include "gpu/gpu_operation.h"
#include "gpu/gpu_recording.h"
#include "portrait_retouching/color_grading/gpu_grade_params.h"
#include "portrait_retouching/color_grading/grading_stage.h"
#include "portrait_retouching/gpu/gpu_grade_passes.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"
#include "portrait_retouching/gpu/gpu_grade_timing.h"
#include "runtime/logging.h"

namespace engine {

// Tests the limits, the pipelines and the image length, then uploads the image with its parameter
// block and curve table and hands all three buffers to `gpu_grade_passes`. Any failure comes back
// as text and leaves the caller's image untouched.
std::expected<WorkingRgb, std::string> gpu_grade_chain(const WorkingRgb& image, const RetouchParams& params) {
  return with_gpu_context([&](const GpuComputeContext& context) -> std::expected<WorkingRgb, std::string> {
    if (!context.device) return std::unexpected(std::string("color_grade 不可用"));
    // Three floats a pixel make 12 bytes, widened to 64 bits before multiplying.
    const uint64_t image_bytes = uint64_t{image.width} * image.height * 12;
    if (image_bytes > context.storage_limit()) return std::unexpected(std::string("像素缓冲超过 GPU 存储限制"));
    // `gpu_grade_passes` repeats this test for its other callers; doing it here as well avoids
    // building parameters and uploading an image that could not be graded.
    if (auto missing = missing_grade_pipelines(context, params)) return std::unexpected(std::move(*missing));
    // Refuses an empty image and any data length other than three floats a pixel: 100×50 needs
    // exactly 15,000 floats, or 60,000 bytes.
    if (image_bytes == 0 || image.data.size() * sizeof(float) != image_bytes)
      return std::unexpected(std::string("gpu pipe: 图像数据长度不符"));
    const auto start = std::chrono::steady_clock::now();
    const ColorGradeParams grade = build_color_grade_params(image, params);
    const auto block_bytes = pack_color_grade_block(grade);
    GpuRecording upload(*context.device);
    SharedGpuBuffer block = upload.upload_new(block_bytes, GpuBufferKind::uniform, "p_cg_u");
    if (kCurveTableBytes > context.storage_limit()) return std::unexpected(std::string("LUT 超过 GPU 存储限制"));
    SharedGpuBuffer curves =
        upload.upload_new(std::as_bytes(std::span(grade.curves)), GpuBufferKind::input_storage, "p_lut");
    SharedGpuBuffer pixels =
        upload.upload_new(std::as_bytes(std::span(image.data)), GpuBufferKind::input_storage, "");
    // The passes use recordings of their own, so the uploads have to be submitted before those
    // are, or the first pass would read unfilled buffers.
    upload.submit();
    log_info(kColorGradingLogModule, "[GPU pipe] 调色前置(建参+上传{}MB): {} ms", image_bytes >> 20,
             grade_ms_since(start));
    // The buffers are moved, not shared, so that the passes hold the last references and can
    // release them midway through the chain.
    return gpu_grade_passes(context, std::move(pixels), std::move(block), std::move(curves), params, image.width,
                            image.height);
  });
}

}  // namespace engine
