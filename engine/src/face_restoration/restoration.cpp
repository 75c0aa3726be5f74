/*
 * Runs a whole restoration job, either from file to file or from file to a preview buffer. Both
 * check the models, decode to RGB, hand the image to restore_faces and log a summary; the first
 * encodes and writes the result, while the second shrinks its input beforehand and returns pixels.
 * The first failing step ends the job and its error goes to the caller unchanged.
 */
#include "face_restoration/restoration.h"

#include <filesystem>
#include <memory>

#include <fmt/format.h>

#include "face/detection/face_detection.h"
#include "face_restoration/codeformer_run.h"
#include "face_restoration/perf.h"
#include "face_restoration/restoration_output.h"
#include "face_restoration/restore_faces.h"
#include "face_restoration/working_size.h"
#include "image/open_image.h"
#include "image/resample.h"
#include "image/rgb8_image.h"
#include "image/rgba_preview_buffer.h"
#include "models/registry/loaded_models.h"
#include "models/registry/model_lifecycle.h"
#include "runtime/cached_memory.h"
#include "runtime/logging.h"

namespace engine {
namespace {

// The restoration model's handle, kept for the whole job; the detector only has to be there.
std::expected<std::shared_ptr<SquareInputModel>, EngineError> job_models() {
  auto model = get_loaded_model_as<ModelKind::face_restoration>(kFaceRestorationModelId);
  if (!model) return std::unexpected(EngineError{"人脸修复模型未加载", {}});
  // The detector's handle is dropped right after the test, so this check does not keep that model
  // loaded for the job.
  if (!get_loaded_model_as<ModelKind::face_detection>(kFaceDetectionModelId))
    return std::unexpected(EngineError{"人脸检测模型未加载，请先在启动页完成加载", {}});
  return model;
}

std::expected<Rgb8Image, EngineError> decoded_rgb8(const std::string& path) {
  auto decoded = open_image(path);
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  // The decoded image is given up to the conversion, as nothing else needs it.
  return to_rgb8(std::move(*decoded));
}

Rgb8Image reduced_for_preview(Rgb8Image image, std::optional<uint32_t> max_side) {
  const WorkingSize size = preview_size(image.width, image.height, max_side);
  // An image already at the preview size is handed back without resampling, which keeps its pixels
  // exact.
  if (size.width == image.width && size.height == image.height) return image;
  return resize_rgb8(image, size.width, size.height, ResampleFilter::Lanczos3);
}

}  // namespace

std::expected<std::string, EngineError> restore_face_image(const std::string& input_path,
                                                           const std::string& output_path, bool centre_face_only,
                                                           bool use_parse, uint32_t jpeg_quality, float fidelity) {
  // Started before the model checks, so the total also covers work that no single stage reports.
  const WholeMs total;
  log_onnx_eps(use_parse);
  auto model = job_models();
  if (!model) return std::unexpected(std::move(model.error()));
  // Resolved once here and passed on to the writer, so the check and the encoding agree on the
  // format.
  auto target = restored_file_target(output_path);
  if (!target) return std::unexpected(std::move(target.error()));
  const WholeMs decode_time;
  auto image = decoded_rgb8(input_path);
  if (!image) return std::unexpected(std::move(image.error()));
  const uint64_t decode_ms = decode_time.count();
  log_info(kFaceRestorationLogModule, "[fr_perf] decode+rgb8 {}ms path={}", decode_ms, input_path);
  const WholeMs process_time;
  // The first * opens the expected, the second the shared pointer. The image is moved in, so from
  // here on only restored holds pixels.
  auto restored = restore_faces(**model, std::move(*image), centre_face_only, use_parse, fidelity);
  if (!restored) return std::unexpected(std::move(restored.error()));
  const uint64_t process_ms = process_time.count();
  const WholeMs encode_time;
  // The input path goes along because a JPEG result takes its EXIF from that file.
  if (auto written = write_restored_file(restored->image, input_path, output_path, *target, jpeg_quality); !written)
    return std::unexpected(std::move(written.error()));
  const uint64_t encode_ms = encode_time.count();
  log_info(kFaceRestorationLogModule, "[fr_perf] encode+write {}ms ext={}", encode_ms, target->extension);
  release_cached_memory();
  // The last entry is a face count carried in the millisecond field.
  const std::array<PerfStage, 4> stages{{{"decode", decode_ms},
                                         {"process", process_ms},
                                         {"encode", encode_ms},
                                         {"faces", restored->face_count}}};
  // The size in the label is that of the restored image, which can differ from the input's.
  log_perf_summary(fmt::format("{} {}x{}", input_path, restored->image.width, restored->image.height), stages,
                   total.count());
  log_info(kFaceRestorationLogModule, "人脸修复完成: {} -> {}", input_path, output_path);
  return std::string("Face restoration completed");
}

std::expected<std::vector<uint8_t>, EngineError> restore_face_preview(const std::string& input_path,
                                                                      bool centre_face_only, bool use_parse,
                                                                      float fidelity, std::optional<uint32_t> max_side) {
  const WholeMs total;
  log_onnx_eps(use_parse);
  auto model = job_models();
  if (!model) return std::unexpected(std::move(model.error()));
  // Unlike in the file job, this stage includes the reduction as well as the decoding.
  const WholeMs decode_time;
  auto image = decoded_rgb8(input_path);
  if (!image) return std::unexpected(std::move(image.error()));
  // Reducing before restore_faces means that detection, restoration and blending all work on the
  // smaller image.
  Rgb8Image reduced = reduced_for_preview(std::move(*image), max_side);
  const uint64_t decode_ms = decode_time.count();
  const WholeMs process_time;
  auto restored = restore_faces(**model, std::move(reduced), centre_face_only, use_parse, fidelity);
  if (!restored) return std::unexpected(std::move(restored.error()));
  const uint64_t process_ms = process_time.count();
  // Has no stage of its own: the conversion shows up only in the total.
  std::vector<uint8_t> buffer = rgba_preview_buffer(restored->image);
  release_cached_memory();
  const std::array<PerfStage, 3> stages{{{"decode", decode_ms}, {"process", process_ms}, {"faces", restored->face_count}}};
  log_perf_summary(fmt::format("preview {} {}x{}", input_path, restored->image.width, restored->image.height), stages,
                   total.count());
  // The buffer owns its bytes, so it outlives the restored image.
  return buffer;
}

std::string release_face_restoration() {
  // Only the restoration model is released here; detection and parsing models are left alone.
  release_feature_model(kFaceRestorationModelId);
  return "已释放人脸修复模型";
}

}  // namespace engine
