// What the models of a face job need of one photo at best: each model's single-thread run time on the inputs
// the photo gives it, times the runs the photo needs, spread over the sessions that run side by side. The
// detector's time depends on what its input shows (each face found costs the graph a second look), so it is
// timed on the photo's own inputs; the per-face models do the same work whatever their input holds, so they are
// timed on a grey input of their contract's shape.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "face/detection/detected_face.h"
#include "face/detection/face_detection.h"
#include "face/detection/letterboxed_input.h"
#include "models/registry/model_records.h"

namespace bench {

// A session of the loaded model `model_id`'s file on one thread, its arena kept between runs as the pooled
// detector sessions keep theirs. Throws std::runtime_error when the model has no file or does not open.
engine::SlotModel single_thread_session(std::string_view model_id);

// A detector session as the jobs' pool opens it: on one thread, of the detector's pooled form when set-up wrote
// it beside the detector (its square look serves the second looks), else of the detector. Throws
// std::runtime_error when none opens.
engine::SlotModel pooled_detector_session();

// The detector inputs one photo's search and face work make, in the jobs' order.
struct PhotoDetectorInputs {
  std::vector<engine::LetterboxedInput> whole_and_windows;  // the whole photo, then each window
  std::vector<engine::LetterboxedInput> second_looks;       // each face's second-look square and its mirror
  std::vector<engine::LetterboxedInput> context_squares;    // each face's context square
};

// The inputs of the photo in `file`, whose faces the job found to be `faces`, windowed as `detector` has it.
// Throws std::runtime_error when the file does not open.
PhotoDetectorInputs photo_detector_inputs(const std::string& file, const std::vector<engine::DetectedFace>& faces,
                                          const engine::SlotModel& detector);

// The mirror of each input, in order.
std::vector<engine::LetterboxedInput> mirrored_inputs(const std::vector<engine::LetterboxedInput>& inputs);

// The sum over `inputs` of the median of `rounds` runs of the detector `session` on each, looking as `look` asks
// (the second looks and the refinement's squares are face squares): ms.
double detector_ms_on(const engine::SlotModel& session, const std::vector<engine::LetterboxedInput>& inputs, int rounds,
                      engine::DetectorLook look = engine::DetectorLook::whole_input);

// The median of `rounds` runs of `session` on a grey input of `shape`: ms.
double grey_run_ms(const engine::SlotModel& session, std::array<int64_t, 4> shape, int rounds);


// One model's share of a photo: its single-thread ms for all the photo's runs of it.
struct ModelShare {
  std::string what;
  double runs_a_photo = 0;
  double ms_a_photo = 0;
};

// The detector's shares of the search itself on `session`: the whole photo and windows, the second looks.
std::vector<ModelShare> detector_search_shares(const engine::SlotModel& session, const PhotoDetectorInputs& inputs,
                                               int rounds);

// Prints each share and their sum spread over `width` sessions beside the decode's ms a photo; returns the floor
// in ms a photo.
double print_model_floor(const std::vector<ModelShare>& shares, uint32_t width, double decode_ms_a_photo);

}  // namespace bench
