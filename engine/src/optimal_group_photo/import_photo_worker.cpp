/*
 * Takes one photo from its path to its result rows in a fixed order: develop a RAW source into its
 * working JPEG if needed, open it as RGB, run the face pipeline, fill the rows. Failures come back
 * as values, and every return posts one final item first, so the batch's finished count rises once
 * per photo. Cancellation is looked up between the steps; a step already running is not
 * interrupted from here. Progress below det_start belongs to developing and opening, and the
 * pipeline posts the rest through the same poster.
 */
#include "optimal_group_photo/import_photo_worker.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "image/open_image.h"
#include "image/raw/raw_develop.h"
#include "image/raw/raw_extensions.h"
#include "models/onnx_ep_policy.h"
#include "optimal_group_photo/import_face_records.h"
#include "runtime/face_task_registry.h"
#include "runtime/logging.h"

namespace engine {
namespace {

using PhotoClock = std::chrono::steady_clock;

constexpr std::string_view kRawStage = "raw";
constexpr std::string_view kStartedStage = "started";
constexpr std::string_view kRawLabel = "正在解析RAW文件";
constexpr std::string_view kOpeningLabel = "正在打开照片";
constexpr std::string_view kReadingLabel = "正在读取照片";
constexpr std::string_view kCancelledLabel = "已取消";
constexpr uint8_t kWorkingJpegQuality = 92;
// A ticker over a share this small would only post its own start.
constexpr double kSmallestTickedSpan = 1e-9;

double millis_since(PhotoClock::time_point start) {
  return std::chrono::duration<double, std::milli>(PhotoClock::now() - start).count();
}

// Runs `step` while a ticker posts (stage, label) items over [start, start + span); the ticker has ended
// before this returns, so the step's closing item comes after every tick.
template <class Step>
auto run_with_progress_ticker(const ImportPhotoPoster& poster, std::string_view stage, std::string_view label,
                              double start, double span, const TickSleeper& sleeper, Step&& step) {
  // Stays empty for a tiny span, for example when det_start is 0; the step then runs without
  // ticks. The ticker refers to the poster and to the text behind stage and label, so these must
  // last until it is stopped.
  std::optional<ProgressTicker> ticker;
  if (span > kSmallestTickedSpan) {
    ticker.emplace([&poster, stage, label](double f) { poster.post_import_item(stage, label, f); }, start, span,
                   sleeper);
  }
  auto outcome = step();
  // Stopped before the return because the caller posts the closing item next; a late tick would
  // move the bar backwards.
  if (ticker) ticker->stop();
  return outcome;
}

uint64_t file_size_or_zero(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  // The error_code overload reports a missing file here instead of throwing. The size it returns
  // on an error is a huge number, so it is replaced by 0.
  return error ? 0 : static_cast<uint64_t>(size);
}

bool file_exists(const std::string& path) {
  // An error also counts as "not there", so the RAW file is then developed.
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// The path's file name: what follows the last "/", the whole path without one.
std::string_view file_name_of(std::string_view path) {
  const size_t slash = path.rfind('/');
  // "/a/b.jpg" gives "b.jpg". The result is a view into the path and must not outlive it.
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The opened photo as the detection and the stages read it: an 8-bit RGB decode hands its bytes over.
std::expected<Rgb8Image, EngineError> opened_as_rgb8(std::expected<DecodedImage, EngineError> opened) {
  if (!opened) return std::unexpected(std::move(opened.error()));
  return to_rgb8(std::move(*opened));
}

// photo_start is set when the import object is made, so the logged total includes RAW development,
// which decode_ms leaves out.
struct PhotoTimes {
  PhotoClock::time_point photo_start;
  double decode_ms = 0;
  double pipeline_ms = 0;
};

// `out` after its faces went into the result: `kept` counts them.
void log_photo_perf(const std::string& path, const Rgb8Image& photo, const ImportFacePipelineOutput& out,
                    size_t kept, const ImportPhotoSteps& steps, const PhotoTimes& times) {
  if (!log_enabled(LogLevel::info, kImportPipelineLogModule)) return;
  // At least 1, so a photo without faces does not divide by zero. The averages are over the
  // detected faces, not the kept ones: 600 ms of refinement for 4 detected faces logs 150.0.
  const double per = static_cast<double>(std::max<uint64_t>(out.det_faces, 1));
  log_info(kImportPipelineLogModule,
           "[ogp 导入][perf] {} {}x{} det_faces={} kept={} gpu={} crop_w={} prep_w={} | decode={:.0f} detect={:.0f} "
           "crop_wall={:.0f} refine={:.0f} prep_sum={:.0f} embed={:.0f} lm106={:.0f} eye={:.0f} | per_face "
           "refine={:.1f} embed={:.1f} lm106={:.1f} eye={:.1f} | face_pipeline={:.0f} total={:.0f}",
           file_name_of(path), photo.width, photo.height, out.det_faces, kept,
           gpu_acceleration_enabled(), steps.crop_pool_threads, steps.prep_pool_threads, times.decode_ms, out.detect,
           out.crop_wall, out.refine, out.prep_sum, out.embed, out.lm106, out.eye, out.refine / per, out.embed / per,
           out.lm106 / per, out.eye / per, times.pipeline_ms, millis_since(times.photo_start));
}

// The rows of a photo that was opened: its size and file size, no faces yet.
ImportPhotoResult opened_photo_result(const std::string& display_path, const Rgb8Image& photo,
                                      uint64_t file_size) {
  ImportPhotoResult result{{}, eye_output_for_path(display_path)};
  result.first.image_path = display_path;
  result.first.width = photo.width;
  result.first.height = photo.height;
  result.first.file_size = file_size;
  return result;
}

// Empties the moved lists of `out`; its timings, det_faces and eye output stay usable for the log
// and the final rows.
void take_pipeline_faces(bridge::ImageFaceResult& result, ImportFacePipelineOutput& out) {
  result.faces = std::move(out.faces);
  result.embeddings = std::move(out.features);
  result.detect_diag = out.detect_diag;
}

// One photo's way through its steps; each early return has posted the photo's final item.
class PhotoImport {
 public:
  PhotoImport(const ImportPhotoRequest& request, const ImportPhotoPoster& poster, const ImportPhotoSteps& steps)
      : request_(request),
        poster_(poster),
        steps_(steps),
        display_path_(import_display_path(request.input)),
        raw_source_(request.input.working_path.has_value() && is_raw_extension(request.input.path)) {}

  ImportPhotoResult run() {
    if (cancelled()) return end_cancelled();
    if (raw_source_) {
      // A development failure is returned before cancellation is asked, so it keeps its own error
      // text even if the task was cancelled meanwhile.
      if (auto failed = develop_working_jpeg()) return std::move(*failed);
      if (cancelled()) return end_cancelled();
    }
    // Opening fills the bar from s to o. With det_start 0.1, a developed RAW photo uses 0 to 0.05
    // for development and 0.05 to 0.1 for opening; any other photo opens over 0 to 0.1.
    const double o = request_.range.det_start;
    const double s = raw_source_ ? o / 2 : 0.0;
    poster_.post_import_item(kStartedStage, kOpeningLabel, s);
    const auto open_start = PhotoClock::now();
    // Opening, the truncation check and the RGB conversion all run inside the step, so ticks go on
    // until the pixels are ready and an error from any of them ends up in `opened`.
    auto opened = run_with_progress_ticker(poster_, kStartedStage, kReadingLabel, s, o - s, steps_.sleeper, [&] {
      return opened_as_rgb8(refuse_truncated(steps_.open(display_path_)));
    });
    // Posted before the error is looked at, so the bar reaches det_start also when opening failed.
    poster_.post_import_item(kStartedStage, kReadingLabel, o);
    if (!opened) {
      const std::string error = opened.error().text();
      log_warn(kImportPipelineLogModule, "[ogp 导入] 打开照片失败 {}: {}", request_.input.path, error);
      poster_.final(kImportFailedStage, "照片打不开，已跳过");
      return failed_photo_result(display_path_, fmt::format("打开照片失败: {}", error));
    }
    times_.decode_ms = millis_since(open_start);
    // The size of the file that was opened: for a developed RAW photo that is the working JPEG,
    // not the source.
    const uint64_t file_size = file_size_or_zero(display_path_);
    if (cancelled()) return end_cancelled();
    // The pixels are moved into a shared const image, which the pipeline can share without copying
    // them; `opened` must not be read after this.
    return analyse(std::make_shared<const Rgb8Image>(std::move(*opened)), file_size);
  }

 private:
  bool cancelled() const { return is_task_cancelled(request_.task_id); }

  // For a cancellation before any faces were taken over: the rows have no photo size, and the
  // final item uses the failed state with the cancelled label.
  ImportPhotoResult end_cancelled() const {
    poster_.final(kImportFailedStage, kCancelledLabel);
    return cancelled_photo_result(display_path_);
  }

  // Nothing when the working JPEG is there (already or now); else the photo's failed rows.
  std::optional<ImportPhotoResult> develop_working_jpeg() const {
    // Dereferenced without a check because run() comes here only when raw_source_ is set, which
    // requires a working path.
    const std::string& working_path = *request_.input.working_path;
    const double half = request_.range.det_start / 2;
    poster_.post_import_item(kRawStage, kRawLabel, 0.0);
    // Starts out as a success, so a working JPEG that already exists passes the check below
    // without being developed.
    std::expected<bridge::ImageDimensions, EngineError> developed = bridge::ImageDimensions{};
    // Existence alone decides: a file from an earlier import is reused as it is.
    if (!file_exists(working_path)) {
      developed = run_with_progress_ticker(poster_, kRawStage, kRawLabel, 0.0, half, steps_.sleeper, [&] {
        return steps_.develop(request_.input.path, working_path, kWorkingJpegQuality);
      });
    }
    // Closes the RAW share in all cases, also when nothing was developed, so opening starts from
    // the same fraction.
    poster_.post_import_item(kRawStage, kRawLabel, half);
    if (developed) return std::nullopt;
    const std::string error = developed.error().text();
    log_warn(kImportPipelineLogModule, "[ogp 导入] RAW 解析失败 {}: {}", request_.input.path, error);
    poster_.final(kImportFailedStage, "RAW 解析失败，已跳过");
    return failed_photo_result(display_path_, fmt::format("RAW 解析失败: {}", error));
  }

  ImportPhotoResult analyse(std::shared_ptr<const Rgb8Image> photo, uint64_t file_size) {
    const auto pipeline_start = PhotoClock::now();
    // The photo pointer is copied, not moved, because its size is still needed for the rows and
    // the log afterwards.
    auto outcome = steps_.pipeline(ImportFacePipelineInput{.photo = photo,
                                                           .path = display_path_,
                                                           .post = poster_.post_adapter(),
                                                           .range = request_.range,
                                                           .quality_threshold = request_.quality_threshold,
                                                           .eye_threshold = request_.eye_threshold,
                                                           .check_eyes = request_.check_eyes,
                                                           .task_id = request_.task_id,
                                                           .seams = {},
                                                           .detector = request_.detector,
                                                           .window_sessions = request_.window_sessions,
                                                           .session_turn = request_.session_turn,
                                                           .face_lanes = request_.face_lanes});
    times_.pipeline_ms = millis_since(pipeline_start);
    // Built before the outcome is checked, so a photo whose face step failed still reports its
    // dimensions and file size, unlike one that could not be opened.
    ImportPhotoResult result = opened_photo_result(display_path_, *photo, file_size);
    if (!outcome) {
      // The pipeline reports cancellation as an error with this exact text, so the comparison is
      // what separates it from a real failure. The rows built above are then dropped for the plain
      // cancelled ones.
      if (outcome.error() == kImportCancelledText) return end_cancelled();
      log_warn(kImportPipelineLogModule, "[ogp 导入] 人脸处理失败 {}: {}", request_.input.path, outcome.error());
      poster_.final(kImportFailedStage, "处理失败");
      result.first.error = fmt::format("找人脸失败: {}", outcome.error());
      return result;
    }
    take_pipeline_faces(result.first, *outcome);
    // A cancellation noticed only after the pipeline succeeded keeps the faces and size already in
    // the rows and adds the error text; the eye output stays at the path alone.
    if (cancelled()) {
      poster_.final(kImportFailedStage, kCancelledLabel);
      result.first.error = std::string(kImportCancelledText);
      return result;
    }
    poster_.final(kImportCompletedStage, "已完成");
    // The kept count is read from the result, because the face list has already been moved out of
    // the outcome.
    log_photo_perf(request_.input.path, *photo, *outcome, result.first.faces.size(), steps_, times_);
    // Only a completed photo gets the pipeline's eye output; the other returns keep the one made
    // from the path.
    result.second = std::move(outcome->eye_output);
    return result;
  }

  // References, not copies: request, poster and steps must outlive this object, which lives only
  // for the length of one import_one_photo call.
  const ImportPhotoRequest& request_;
  const ImportPhotoPoster& poster_;
  const ImportPhotoSteps& steps_;
  // The file that is opened and the path shown in the rows; most log lines name the source path
  // instead.
  const std::string display_path_;
  // Needs both a working path and a RAW extension on the source. A RAW source without a working
  // path skips development and is opened directly.
  const bool raw_source_;
  PhotoTimes times_{.photo_start = PhotoClock::now()};
};

}  // namespace

// Sets the three calls only; the ticker's sleeper and the pool thread counts shown in the log keep
// their defaults unless the caller sets them.
ImportPhotoSteps import_photo_steps(ImportFacePipelineFn pipeline) {
  return ImportPhotoSteps{.pipeline = std::move(pipeline), .develop = develop_raw_to_jpeg, .open = open_image};
}

std::string import_display_path(const bridge::OgpImportPipelineImageInput& input) {
  // The working path wins whenever it is present, also for a source that is not RAW.
  return input.working_path.value_or(input.path);
}

ImportPhotoResult import_one_photo(const ImportPhotoRequest& request, const ImportPhotoPoster& poster,
                                   const ImportPhotoSteps& steps) {
  return PhotoImport(request, poster, steps).run();
}

}  // namespace engine
