/*
 * Takes one photo from its input path to an enlarged file and ends at the first step that fails.
 * The pixels go through upscale_in_bands, which receives the tile runner, the memory reader and
 * the callbacks in one context. The output takes one of two routes: a row encoder that is fed
 * while rows are finished, or a whole image written at the end.
 */
#include "super_resolution/super_resolution_job.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "image/open_image.h"
#include "models/registry/loaded_models.h"
#include "runtime/cached_memory.h"
#include "runtime/logging.h"
#include "super_resolution/sr_log.h"
#include "super_resolution/sr_output_file.h"
#include "super_resolution/sr_tile_inference.h"

namespace engine {
namespace {


// An empty callback is allowed: super_resolve_image passes {} because it has no stream.
void report(const SrProgress& progress, std::string_view message, double fraction) {
  if (progress) progress(message, fraction);
}

EngineError failure(std::string message) { return EngineError{std::move(message), {}}; }

// The file written just before the stop request was seen; nobody wants it any more.
EngineError remove_stopped_output(const std::string& output_path) {
  // With an error_code a failed delete does not throw; it is logged, and the caller still gets the
  // stop text.
  std::error_code error;
  std::filesystem::remove(output_path, error);
  if (error) log_warn(kSrServiceLog, "无法删除已停止的超分结果 {}: {}", output_path, error.message());
  return failure(std::string(kSrStoppedText));
}

}  // namespace

std::expected<std::string, EngineError> run_super_resolution_job(const SuperResolutionRequest& request,
                                                                 const SrProgress& progress,
                                                                 const AvailableMemoryReader& available_memory,
                                                                 const TileUpscaler& upscale,
                                                                 const SrStopRequested& stop_requested) {
  const uint32_t scale = request.scale;
  if (scale != 2 && scale != 4) {
    return std::unexpected(failure(fmt::format("不支持的放大倍数: {}，仅支持 2 或 4", scale)));
  }
  // Held until the last band is done, so a release in between does not take the session away.
  const auto model = get_loaded_model_as<ModelKind::super_resolution>(kSuperResolutionModelId);
  if (!model || !model->slot) return std::unexpected(failure("超分模型未加载"));
  // Settled before the decode, so an unusable output name fails without the cost of reading the
  // photo.
  const auto format = output_image_format_for_path(request.output_path);
  if (!format) return std::unexpected(format.error());
  report(progress, "正在读取图片", 0.02);
  auto decoded = open_image(request.input_path);
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  // Compared only after the decode, so an unreadable photo is reported before a mismatch of
  // scales. A ×4 model asked for ×2 ends here.
  if (model->scale() != scale) {
    return std::unexpected(failure(fmt::format("已加载 RealESRGAN {}×，与所选 {}× 不一致", model->scale(), scale)));
  }
  const Rgb8Image photo = to_rgb8(std::move(*decoded));
  // The encoder needs the final size up front: a 1000 × 750 photo at ×4 gives 4000 × 3000. An
  // error ends the job, while a null encoder selects the whole-image route below.
  auto encoder = start_row_encoded_output(*format, scale * photo.width, scale * photo.height, request.jpeg_quality);
  if (!encoder) return std::unexpected(std::move(encoder.error()));
  AccumulationPlanes block_planes(0, 0);
  const TileUpscaler model_run = [&](const Rgb8Image& tile) {
    return sr_upscale_block(*model, tile, scale, &block_planes);
  };
  // Stays empty without a row encoder; the write below then takes its pixels from *enlarged.
  SrRowsSink finished_rows;
  if (*encoder) {
    finished_rows = [&encoder](const uint8_t* rows, uint32_t count) { return (*encoder)->write_rows(rows, count); };
  }
  // Keep both arms lvalues of the same type: the conditional then yields one of the two objects
  // rather than a temporary copy.
  const SrPipelineContext context{upscale ? upscale : model_run, available_memory, progress, stop_requested,
                                  finished_rows};
  auto enlarged = upscale_in_bands(photo, scale, context);
  if (!enlarged) return std::unexpected(std::move(enlarged.error()));
  report(progress, "完成", 0.95);
  // Read before the write, since the whole-image route moves *enlarged away and the EXIF step
  // still needs the sizes.
  const uint32_t out_width = enlarged->width;
  const uint32_t out_height = enlarged->height;
  // Reported before the stop check on purpose: a closed stream is noticed when a post is refused,
  // so the check right after it can see the stop before any file is written. The report of 1.0 and
  // its check follow the same order.
  report(progress, "正在保存", 0.96);
  if (sr_stop_requested(context)) return std::unexpected(failure(std::string(kSrStoppedText)));
  auto written = *encoder ? write_row_encoded_output(**encoder, request.output_path)
                          : write_super_resolution_output(std::move(*enlarged), *format, request.output_path,
                                                          request.jpeg_quality);
  if (!written) return std::unexpected(std::move(written.error()));
  report(progress, "完成", 1.0);
  if (sr_stop_requested(context)) return std::unexpected(remove_stopped_output(request.output_path));
  if (*format == OutputImageFormat::jpeg) copy_source_exif(request.input_path, request.output_path, out_width, out_height);
  release_cached_memory();
  log_info(kSrServiceLog, "超分完成: {} -> {}", request.input_path, request.output_path);
  return std::string(kSuperResolutionCompleted);
}

}  // namespace engine
