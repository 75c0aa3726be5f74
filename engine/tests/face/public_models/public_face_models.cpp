/*
 * Loads model files from the source tree's .deps/public_models folder into the engine's registry
 * on first use, and gives tests helpers that run face detection and match the boxes found to known
 * ones. The registry is the shared state: public_model looks there before it loads, so a helper
 * can ask for the detector on each call. Problems are reported as gtest failures where they occur,
 * and the helper then goes on or returns null or an empty list, so callers still have to check
 * what they get.
 */
#include "face/public_models/public_face_models.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "face/detection/detection_window_plan.h"
#include "face/detection/face_box_filters.h"
#include "face/detection/face_detection.h"
#include "image/jpeg/jpeg_encode.h"
#include "models/load_model.h"
#include "optimal_group_photo/large_photo_detection.h"
#include "vexilo_test_paths.h"

namespace engine::testing {

std::string public_model_path(const std::string& relative_path) {
  return vexilo::test_path("VEXILO_SOURCE_DIR") + "/.deps/public_models/" + relative_path;
}

template <ModelKind K>
std::shared_ptr<KindRecordT<K>> public_model(const std::string& model_id, const std::string& relative_path) {
  // The lookup goes by `model_id` and kind alone. A second call with the same id but another path
  // gets the model loaded first.
  if (auto loaded = get_loaded_model_as<K>(model_id)) return loaded;
  const std::string path = public_model_path(relative_path);
  if (!std::filesystem::exists(path)) {
    // A non-fatal failure, since gtest's fatal ASSERT macros need a function that returns void.
    // The null return tells the caller to stop.
    ADD_FAILURE() << "no public model " << path
                  << ": scripts/setup.sh fits it in its public model pack step (fit_public_model_pack)";
    return nullptr;
  }
  const auto loaded = load_model_api(model_id, path, relative_path);
  EXPECT_TRUE(loaded) << path << " does not load: " << (loaded ? "" : loaded.error().text());
  return get_loaded_model_as<K>(model_id);
}

// The template's body is visible in this file only, so other test files can link just the kinds
// instantiated here. A new kind needs its own instantiation.
template std::shared_ptr<KindRecordT<ModelKind::face_detection>> public_model<ModelKind::face_detection>(
    const std::string&, const std::string&);
template std::shared_ptr<KindRecordT<ModelKind::face_recognition>> public_model<ModelKind::face_recognition>(
    const std::string&, const std::string&);
template std::shared_ptr<KindRecordT<ModelKind::face_quality>> public_model<ModelKind::face_quality>(
    const std::string&, const std::string&);
template std::shared_ptr<KindRecordT<ModelKind::face_mesh>> public_model<ModelKind::face_mesh>(const std::string&,
                                                                                             const std::string&);
template std::shared_ptr<KindRecordT<ModelKind::eye_classifier>> public_model<ModelKind::eye_classifier>(
    const std::string&, const std::string&);
template std::shared_ptr<KindRecordT<ModelKind::portrait_matting>> public_model<ModelKind::portrait_matting>(
    const std::string&, const std::string&);
template std::shared_ptr<KindRecordT<ModelKind::rtmpose>> public_model<ModelKind::rtmpose>(const std::string&,
                                                                                         const std::string&);
template std::shared_ptr<KindRecordT<ModelKind::generic>> public_model<ModelKind::generic>(const std::string&,
                                                                                         const std::string&);
template std::shared_ptr<KindRecordT<ModelKind::landmark_106>> public_model<ModelKind::landmark_106>(
    const std::string&, const std::string&);

// A failing ASSERT leaves this function at once, so the models after it are not loaded, but the
// calling test or SetUp runs on.
void load_public_face_models() {
  ASSERT_TRUE(public_model<ModelKind::face_detection>("face_detection", "antelopev2/scrfd_10g_bnkps_fp16.onnx"));
  ASSERT_TRUE(public_model<ModelKind::face_recognition>("face_recognition", "antelopev2/glintr100_fp16.onnx"));
  ASSERT_TRUE(public_model<ModelKind::face_quality>("face_quality", "antelopev2/face_qa_fp16.onnx"));
  ASSERT_TRUE(public_model<ModelKind::landmark_106>("landmark_106", "antelopev2/2d106det_fp16.onnx"));
  ASSERT_TRUE(public_model<ModelKind::face_mesh>("face_mesh", "mediapipe/face_landmarks_detector_fp16.onnx"));
  ASSERT_TRUE(
      public_model<ModelKind::eye_classifier>("eye_classifier", "eye_detection/eye_state_detection.qdq.U8S8.onnx"));
}

std::string write_jpeg(const TempFolder& folder, const std::string& name, const Rgb8Image& image) {
  const std::string path = (folder.path() / name).string();
  const auto bytes = encode_jpeg_turbo(image, 0, 92.0f);
  EXPECT_TRUE(bytes);
  // The temporary stream closes at the end of the statement, so the file is flushed before its
  // path is returned. After a failed encoding the path is still returned, though nothing was
  // written to it.
  if (bytes) std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  return path;
}

std::vector<std::string> write_jpegs(const TempFolder& folder, const std::vector<Rgb8Image>& photos) {
  std::vector<std::string> paths;
  // Names come from the index alone, so a second call with the same folder overwrites the first
  // call's files.
  for (size_t i = 0; i < photos.size(); ++i) paths.push_back(write_jpeg(folder, fmt::format("photo_{}.jpg", i), photos[i]));
  return paths;
}

std::vector<DetectedFace> detect_with_public_detector(const Rgb8Image& photo) {
  constexpr float kThreshold = 0.5f;
  const auto model = public_model<ModelKind::face_detection>("face_detection", "antelopev2/scrfd_10g_bnkps_fp16.onnx");
  // A missing model has already failed the test inside public_model; a photo without pixels gives
  // an empty list with no failure here.
  if (!model || photo.pixels.empty()) return {};
  auto faces = detect_faces_tiled_rgb8(*model, photo, photo.width, photo.height, kThreshold);
  EXPECT_TRUE(faces) << (faces ? "" : faces.error().text());
  return faces ? *faces : std::vector<DetectedFace>{};
}

std::vector<DetectedFace> import_windowed_search(const SlotModel& detector, const Rgb8Image& photo) {
  const DetectionWindowPlan plan = plan_detection_windows(
      photo.width, photo.height, detector_min_face_px(detector, kLargePhotoLogModule), kMinFaceLongSide);
  // Non-fatal, so the search below still runs with the plan's grid when the photo is not windowed.
  EXPECT_TRUE(plan.windowed()) << photo.width << "x" << photo.height << " is searched whole";
  auto faces = detect_faces_large_photo(photo, detector, {}, plan.grid);
  EXPECT_TRUE(faces) << (faces ? "" : faces.error().text());
  if (!faces) return {};
  drop_faces_below_min_side(*faces);
  return *faces;
}

namespace {

// Edges count as inside: a truth box at x 100 and 50 wide accepts centres from 100 to 150, so a
// box at x 90 and 40 wide, centred on 110, passes.
bool centre_inside(const FaceBox& found, const FaceBox& truth) {
  const float cx = found.x + found.width / 2;
  const float cy = found.y + found.height / 2;
  return cx >= truth.x && cx <= truth.x + truth.width && cy >= truth.y && cy <= truth.y + truth.height;
}

}  // namespace

// Returns the first match in list order, not the closest. The pointer refers into `faces`, so the
// caller must keep that vector alive and unchanged while using it.
const DetectedFace* face_on(const std::vector<DetectedFace>& faces, const FaceBox& truth) {
  for (const DetectedFace& face : faces) {
    // Only widths are compared, and both limits are exclusive: for a truth 100 wide, 51 and 149
    // pass while 50 and 150 do not. A truth of zero width matches nothing, as the ratio is then
    // infinite or NaN.
    const float ratio = face.box.width / truth.width;
    if (centre_inside(face.box, truth) && ratio > 0.5f && ratio < 1.5f) return &face;
  }
  return nullptr;
}

std::string boxes_of(const std::vector<DetectedFace>& faces) {
  std::string text;
  for (const auto& f : faces) {
    // A box at 10.4,20.6 of 30 by 40 scoring 0.873 reads " [10,21 30x40 0.87]"; the leading space
    // lets it follow a message directly.
    text += fmt::format(" [{:.0f},{:.0f} {:.0f}x{:.0f} {:.2f}]", f.box.x, f.box.y, f.box.width, f.box.height, f.score);
  }
  return text.empty() ? " none" : text;
}

}  // namespace engine::testing
