/*
 * Works out a lower bound for a face job's time per photo from its model runs alone.
 * photo_detector_inputs rebuilds the tensors the detector gets for one photo, detector_ms_on and
 * grey_run_ms time one session on prepared inputs, and print_model_floor adds the resulting shares
 * and divides them by the number of parallel sessions. Decoding, cropping and letterboxing happen
 * before the timed lambdas, so they stay out of the figures. A step that fails throws, so no
 * figure comes from a failed run.
 */
#include "support/bench_model_floor.h"

#include <algorithm>
#include <cstdio>
#include <expected>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>
#include <variant>

#include "face/alignment/square_crop.h"
#include "face/detection/detection_window_plan.h"
#include "face/detection/detector_session_pool.h"
#include "face/detection/face_box_filters.h"
#include "face/detection/face_context_square.h"
#include "face/detection/face_detection.h"
#include "face/detection/mirror_averaged_faces.h"
#include "face/detection/whole_pass_confirmation.h"
#include "image/image_crop.h"
#include "image/open_image.h"
#include "image/rgb8_image.h"
#include "models/model_source_session.h"
#include "models/onnx_runtime/session_slot.h"
#include "models/registry/model_sources.h"
#include "models/session_runner.h"
#include "support/bench_limits.h"
#include "support/bench_rounds.h"

namespace bench {
namespace {

constexpr std::string_view kFloorLog = "vexilo_ai_native::bench::model_floor";
// Low enough that the detector decodes all it finds, as the second looks do.
constexpr float kFloorThreshold = 0.05f;
constexpr float kGrey = 0.5f;

// Takes the result by value so that its content can be moved out instead of copied.
template <class T>
T must(std::expected<T, engine::EngineError> value, const char* what) {
  if (!value) throw std::runtime_error(std::string(what) + ": " + value.error().text());
  return std::move(*value);
}

engine::LetterboxedInput letterboxed(const engine::Rgb8Image& image) {
  return must(engine::letterbox_as_rgba_f32(image), "letterbox");
}

}  // namespace

engine::SlotModel single_thread_session(std::string_view model_id) {
  const std::optional<engine::ModelSource> source = engine::find_model_source(model_id);
  // An unknown id and a source that is not a plain file both leave this null and share the error
  // below.
  const auto* file = source ? std::get_if<engine::PlainFileSource>(&*source) : nullptr;
  if (file == nullptr) throw std::runtime_error(std::string(model_id) + " has no model file");
  auto session = engine::open_model_session(model_id, file->file_path, engine::bundle_model_bytes(file->relative_path),
                                            1, engine::RunArena::keep_between_runs);
  return engine::SlotModel{engine::make_session_slot(must(std::move(session), "single-thread session"))};
}

engine::SlotModel pooled_detector_session() {
  const engine::DetectorSessionPool pool = engine::open_detector_session_pool(1, kFloorLog);
  if (pool.empty()) throw std::runtime_error("no single-thread detector session opens");
  // Returns a copy of the entry, because the pool itself ends with this function.
  return *pool.front();
}

PhotoDetectorInputs photo_detector_inputs(const std::string& file, const std::vector<engine::DetectedFace>& faces,
                                          const engine::SlotModel& detector) {
  const engine::Rgb8Image photo = engine::to_rgb8(must(engine::open_image(file), "open the photo"));
  PhotoDetectorInputs inputs;
  inputs.whole_and_windows.push_back(letterboxed(photo));
  const engine::DetectionWindowPlan plan = engine::plan_and_log_detection_windows(
      photo.width, photo.height, detector, engine::kMinFaceLongSide, kFloorLog);
  // Without windows the list keeps one input, the whole photo.
  if (plan.windowed()) {
    for (const uint32_t y : engine::sliding_window_starts(photo.height, plan.grid)) {
      for (const uint32_t x : engine::sliding_window_starts(photo.width, plan.grid)) {
        // A window is cut off at the right and bottom edges: a side of 1000 starting at 0 in a
        // photo 800 wide gives a crop 800 wide. The subtraction is unsigned, so each start must
        // lie within the photo or the size would wrap.
        inputs.whole_and_windows.push_back(letterboxed(engine::crop_rgb8(
            photo, x, y, std::min(photo.width - x, plan.grid.side), std::min(photo.height - y, plan.grid.side))));
      }
    }
  }
  // Each face adds two second looks and one context square, so three faces give six and three. The
  // mirror is made from the finished letterboxed look, which saves a second crop and keeps the
  // pair next to each other.
  for (const engine::DetectedFace& face : faces) {
    const engine::SquareRegion region = engine::second_look_square(photo.width, photo.height, face.box);
    const engine::LetterboxedInput look = letterboxed(must(engine::crop_square_to_1024_rgb8(photo, region), "square"));
    inputs.second_looks.push_back(look);
    inputs.second_looks.push_back(engine::mirrored_letterboxed_input(look));
    inputs.context_squares.push_back(
        letterboxed(must(engine::crop_face_context_square(photo, face), "context square").image));
  }
  return inputs;
}

std::vector<engine::LetterboxedInput> mirrored_inputs(const std::vector<engine::LetterboxedInput>& inputs) {
  std::vector<engine::LetterboxedInput> mirrored;
  mirrored.reserve(inputs.size());
  for (const engine::LetterboxedInput& input : inputs) mirrored.push_back(engine::mirrored_letterboxed_input(input));
  return mirrored;
}

double detector_ms_on(const engine::SlotModel& session, const std::vector<engine::LetterboxedInput>& inputs,
                      int rounds, engine::DetectorLook look) {
  double sum = 0;
  // Each input gets its own median before the sum, so a slow round on one input does not distort
  // the others: medians of 30 and 50 ms give 80 ms. An empty list gives 0.
  for (const engine::LetterboxedInput& input : inputs) {
    const std::span<const float> tensor(input.tensor.get(), engine::kLetterboxTensorSize);
    sum += time_rounds_ms(rounds, [&] {
             // Throwing leaves the timing at once, so the duration of a failed run never enters
             // the median.
             if (!engine::run_scrfd_session(*session.slot, tensor, kFloorThreshold, look))
               throw std::runtime_error("the detector model run failed");
           }).median;
  }
  return sum;
}

double grey_run_ms(const engine::SlotModel& session, std::array<int64_t, 4> shape, int rounds) {
  engine::ModelInputTensor input{.shape = shape, .values = {}};
  // The buffer holds the product of the four dimensions: {1, 3, 112, 112} needs 37632 values.
  // Every dimension must be a real positive size, as a negative product would become a huge count
  // in the cast.
  input.values.assign(static_cast<size_t>(shape[0] * shape[1] * shape[2] * shape[3]), kGrey);
  return time_rounds_ms(rounds, [&] {
           if (!engine::run_session_single_input(*session.slot, input))
             throw std::runtime_error("a per-face model run failed");
         }).median;
}

std::vector<ModelShare> detector_search_shares(const engine::SlotModel& session, const PhotoDetectorInputs& inputs,
                                               int rounds) {
  // The run counts are the numbers of inputs, independent of rounds, which only repeats the
  // timing. Context squares are in neither share, so a total meant to cover them needs a further
  // entry.
  return {{"detector: whole photo and windows", static_cast<double>(inputs.whole_and_windows.size()),
           detector_ms_on(session, inputs.whole_and_windows, rounds)},
          {"detector: second looks and mirrors", static_cast<double>(inputs.second_looks.size()),
           detector_ms_on(session, inputs.second_looks, rounds, engine::DetectorLook::face_square)}};
}

double print_model_floor(const std::vector<ModelShare>& shares, uint32_t width, double decode_ms_a_photo) {
  std::printf("  the models alone, one thread each (%s):\n", machine_load().c_str());
  double sum = 0;
  for (const ModelShare& share : shares) {
    std::printf("    %-34s %6.1f runs a photo  %8.1f ms a photo\n", share.what.c_str(), share.runs_a_photo,
                share.ms_a_photo);
    sum += share.ms_a_photo;
  }
  // Assumes the work divides evenly over the sessions, which makes this a lower bound: 1200 ms
  // over 4 sessions is 300 ms, or 3.00x a decode of 100 ms. A width of 0 counts as 1 to avoid
  // dividing by zero.
  const double floor_ms = sum / std::max(width, 1u);
  std::printf("    %.1f ms a photo on one thread / %u sessions side by side = at least %.1f ms a photo, %.2fx the "
              "plain decode's %.1f ms a photo\n",
              sum, width, floor_ms, floor_ms / decode_ms_a_photo, decode_ms_a_photo);
  return floor_ms;
}

}  // namespace bench
