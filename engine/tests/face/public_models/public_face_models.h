// The public face models that set-up fits to the model contracts (.deps/public_models), loaded into the
// engine's registry once for a test program, as a fresh install's model host would serve them.
#pragma once

#include <string>
#include <vector>

#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"
#include "models/model_runtime_fixture.h"
#include "models/registry/loaded_models.h"

namespace engine::testing {

// Where set-up writes the public model of `relative_path`.
std::string public_model_path(const std::string& relative_path);

// Loads the public model of `model_id` at `relative_path` unless it is loaded; a missing file fails the
// test with the set-up step that makes it.
template <ModelKind K>
std::shared_ptr<KindRecordT<K>> public_model(const std::string& model_id, const std::string& relative_path);

// The detector and the models that face clustering and the group-photo import run after it.
void load_public_face_models();

// `image` written into `folder` as a JPEG of quality 92; the file's path.
std::string write_jpeg(const TempFolder& folder, const std::string& name, const Rgb8Image& image);

// `photos` written into `folder` as the JPEGs photo_0.jpg, photo_1.jpg, ...; their paths in order.
std::vector<std::string> write_jpegs(const TempFolder& folder, const std::vector<Rgb8Image>& photos);

// The faces the public detector finds in `photo` at the engine's usual score threshold (0.5), windows and
// all; a failing run fails the test.
std::vector<DetectedFace> detect_with_public_detector(const Rgb8Image& photo);

// The faces the group-photo import's window-by-window search finds in `photo` with `detector`, those below the
// smallest face the engine embeds dropped; a photo the plan searches whole, or a failing run, fails the test.
std::vector<DetectedFace> import_windowed_search(const SlotModel& detector, const Rgb8Image& photo);

// The detection that lies on `truth`: its centre inside and its width within half to one and a half times.
const DetectedFace* face_on(const std::vector<DetectedFace>& faces, const FaceBox& truth);

// " [x,y wxh score]" for each face, or " none": for failure messages.
std::string boxes_of(const std::vector<DetectedFace>& faces);

}  // namespace engine::testing
