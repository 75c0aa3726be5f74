/*
 * Checks that the bridge's records keep their wire format and survive encoding and decoding. A
 * Sample specialisation describes each record, and the typed tests take every type in AllRecords
 * through the same steps: compare the field types with the written layout, make sure the sample is
 * filled, check the order of the fields, then encode and decode. Array handles travel as ids, so
 * the LoopbackExchange that took them while writing must also serve the reader. The plain tests at
 * the end pin exact bytes, the size of handles per direction and the growth of the writer's
 * buffer.
 */
#include "bridge/records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "retouch_run_fixture.h"

namespace bridge {
namespace {

using Bytes = std::vector<uint8_t>;

// Which ways a record crosses the bridge.
enum class Travels { app_to_engine, engine_to_app, both };

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new one. The empty list after it is for values outside the enum; a round-trip loop over it would
// run no checks.
std::vector<Direction> directions_of(Travels travels) {
  switch (travels) {
    case Travels::app_to_engine:
      return {Direction::app_to_engine};
    case Travels::engine_to_app:
      return {Direction::engine_to_app};
    case Travels::both:
      return {Direction::app_to_engine, Direction::engine_to_app};
  }
  return {};
}

const char* direction_name(Direction direction) {
  return direction == Direction::app_to_engine ? "app to engine" : "engine to app";
}

// Sends each handle under a fresh id and gives the same handle back for that id, so that a record keeps its
// handles' identity through a round trip. Ids start above 32 bits so that a truncated id cannot pass.
class LoopbackExchange : public Array2F32Exchange {
 public:
  // Stores a copy of the handle under the id, so it can be looked up for as long as the exchange
  // lives. Sending the same handle twice gives two ids.
  uint64_t send(const Array2F32Handle& handle) override {
    const uint64_t id = next_id_++;
    sent_.emplace(id, handle);
    return id;
  }
  Array2F32Handle receive(uint64_t id) override {
    // Looking up does not remove the entry, so one id may be received more than once. ADD_FAILURE
    // marks the test as failed but does not leave the function, so an empty handle is returned and
    // decoding can go on.
    auto it = sent_.find(id);
    if (it == sent_.end()) {
      ADD_FAILURE() << "received handle id " << id << " that was never sent";
      return {};
    }
    return it->second;
  }

 private:
  // 0x1'0000'0001 cut to 32 bits is 1, an id that was not handed out, so receive() reports it.
  uint64_t next_id_ = 0x1'0000'0001;
  std::map<uint64_t, Array2F32Handle> sent_;
};

// Each call allocates a new one-element array, so handles from two calls do not share an array
// even when the value is the same.
Array2F32Handle array_handle(float value) {
  return Array2F32Handle(std::make_shared<const Array2F32>(Array2F32{1, 1, {value}}));
}

// Per record: its name, the ways it travels, its wire layout, and a sample with a non-default value in every field.
template <class T>
struct Sample;

// The general template is only declared, so using a record that has no specialisation is a compile
// error. For the same reason a specialisation must stand above those whose make() calls it, as
// FaceDetection's does with this one.
template <>
struct Sample<FaceBox> {
  static constexpr const char* name = "FaceBox";
  static constexpr Travels travels = Travels::both;
  // One word per field in the order of fields(), separated by single spaces, in the spelling that
  // wire_type() produces. The test compares the text exactly, so a different spelling or a double
  // space fails.
  static constexpr const char* layout = "f32 f32 f32 f32";
  // Neighbouring fields of one type get different values, so that a swap shows up in the round
  // trip. The initialisers have to follow the declaration order of the members, as C++ requires
  // for designated ones.
  static FaceBox make() { return {.x = 1.5f, .y = -2.25f, .width = 30.0f, .height = 40.5f}; }
};

template <>
struct Sample<FaceLandmark> {
  static constexpr const char* name = "FaceLandmark";
  static constexpr Travels travels = Travels::both;
  // Each of the five fixed points is one "pair", the word for a Point2F. The last field is an
  // optional list, so an absent list and an empty one are different values on the wire.
  static constexpr const char* layout = "pair pair pair pair pair opt<list<pair>>";
  static FaceLandmark make() {
    return {.left_eye = {10, 11},
            .right_eye = {20, 11.5f},
            .nose = {15, 18},
            .left_mouth = {11, 25},
            .right_mouth = {19, 25.5f},
            .points = std::vector<Point2F>{{1, 2}, {3, 4}, {5, 6}}};
  }
};

template <>
struct Sample<FaceParsingData> {
  static constexpr const char* name = "FaceParsingData";
  static constexpr Travels travels = Travels::both;
  static constexpr const char* layout = "map<u64,Array2F32> list<f32>";
  static FaceParsingData make() {
    // The second key is 2^40, whose low 32 bits are all zero, so a codec that narrows keys would
    // turn it into 0. The shift starts from uint64_t because shifting a plain int that far is
    // undefined.
    return {.masks = {{7, array_handle(0.25f)}, {uint64_t{1} << 40, array_handle(0.5f)}}, .values = {0.1f, 0.9f}};
  }
};

template <>
struct Sample<FaceDetection> {
  static constexpr const char* name = "FaceDetection";
  static constexpr Travels travels = Travels::both;
  // The two parsing fields have the same type and stand side by side; make() gives them different
  // contents so that they cannot be exchanged unnoticed.
  static constexpr const char* layout =
      "FaceBox f32 opt<FaceLandmark> opt<FaceParsingData> opt<FaceParsingData> opt<f32> opt<f32> opt<f32>";
  static FaceDetection make() {
    return {.box = Sample<FaceBox>::make(),
            .score = 0.97f,
            .landmarks = Sample<FaceLandmark>::make(),
            .parsing = Sample<FaceParsingData>::make(),
            .secondary_parsing = FaceParsingData{.masks = {{3, array_handle(1.0f)}}, .values = {}},
            .pitch_deg = -12.5f,
            .yaw_deg = 30.25f,
            .roll_deg = 4.0f};
  }
};

// A face as the app builds it from a stored one: no parsing data, no pose.
FaceDetection plain_face() {
  // The landmarks are present but hold default values, which must not be decoded as absent. The
  // pose and parsing fields stay empty, so this face also covers the other state of those
  // optionals.
  FaceDetection face;
  face.box = {.x = 100, .y = 120, .width = 64, .height = 80};
  face.score = 1.0f;
  face.landmarks = FaceLandmark{};
  return face;
}

// A photo result with nothing but its path.
ImageFaceResult photo_without_faces(std::string path) {
  // Used as a sparse second element in the ClusterResult sample and as the record whose bytes are
  // pinned below.
  ImageFaceResult result;
  result.image_path = std::move(path);
  return result;
}

template <>
struct Sample<OgpImportDetectDiag> {
  static constexpr const char* name = "OgpImportDetectDiag";
  static constexpr Travels travels = Travels::both;
  static constexpr const char* layout = "u32 u32 bool f32";
  static OgpImportDetectDiag make() {
    return {.raw_face_count = 5, .kept_face_count = 3, .tiled = true, .scale = 0.3125f};
  }
};

template <>
struct Sample<ImageFaceResult> {
  static constexpr const char* name = "ImageFaceResult";
  static constexpr Travels travels = Travels::both;
  static constexpr const char* layout =
      "String list<FaceDetection> list<list<f32>> opt<String> opt<list<u64>> opt<u32> opt<u32> opt<u64> "
      "opt<OgpImportDetectDiag>";
  static ImageFaceResult make() {
    // In UTF-8 the two Chinese characters of the path take three bytes each, so a length counted
    // in characters would fall four short. The file size is above 2^32: cut to 32 bits,
    // 5,000,000,000 would become 705,032,704. The second phash value has just its top bit set, and
    // the second embedding is empty, so a list of lists with unequal lengths is covered too.
    return {.image_path = "/photos/张三/IMG_0001.jpg",
            .faces = {Sample<FaceDetection>::make(), plain_face()},
            .embeddings = {{0.1f, -0.2f, 0.3f}, {}},
            .error = "decoder: truncated file",
            .phash = std::vector<uint64_t>{1, uint64_t{1} << 63, 3, 4},
            .width = 6000,
            .height = 4000,
            .file_size = 5'000'000'000,
            .detect_diag = Sample<OgpImportDetectDiag>::make()};
  }
};

template <>
struct Sample<ClosedEyeRegion> {
  static constexpr const char* name = "ClosedEyeRegion";
  static constexpr Travels travels = Travels::engine_to_app;
  // The words are the same as FaceBox's. In a record that nests this type, the layout shows its
  // name instead, so the two stay apart there.
  static constexpr const char* layout = "f32 f32 f32 f32";
  static ClosedEyeRegion make() { return {.x = 210, .y = 310.5f, .width = 24, .height = 12.25f}; }
};

template <>
struct Sample<EyeStateResult> {
  static constexpr const char* name = "EyeStateResult";
  static constexpr Travels travels = Travels::engine_to_app;
  static constexpr const char* layout = "bool i32 list<ClosedEyeRegion> u32 u32";
  static EyeStateResult make() {
    // face_count is a signed i32 while the image sizes are u32; the layout test is what tells them
    // apart, since both take the same small positive values here.
    return {.has_closed_eyes = true,
            .face_count = 2,
            .closed_regions = {Sample<ClosedEyeRegion>::make(), {.x = 250, .y = 311, .width = 23, .height = 12}},
            .image_width = 4000,
            .image_height = 3000};
  }
};

template <>
struct Sample<EyeStateWithFaceMinOpenResult> {
  static constexpr const char* name = "EyeStateWithFaceMinOpenResult";
  static constexpr Travels travels = Travels::engine_to_app;
  static constexpr const char* layout = "EyeStateResult list<opt<f32>> list<bool>";
  static EyeStateWithFaceMinOpenResult make() {
    // The absent entry stands between two present ones, so a wrongly read presence flag would also
    // spoil the value after it. closed_per_face is a std::vector<bool>, whose elements are proxies
    // and not real bool objects, so list code that takes references to elements does not fit it.
    return {.eye_state = Sample<EyeStateResult>::make(),
            .min_open_per_face = {0.12f, std::nullopt, 0.9f},
            .closed_per_face = {true, false, true}};
  }
};

template <>
struct Sample<OgpEyeBatchInput> {
  static constexpr const char* name = "OgpEyeBatchInput";
  static constexpr Travels travels = Travels::app_to_engine;
  static constexpr const char* layout = "String list<FaceBox>";
  static OgpEyeBatchInput make() {
    // A zero inside a nested box, such as y here, is allowed. SampleSetsEveryField compares whole
    // fields of the outer record, and face_boxes differs from an empty list.
    return {.image_path = "/shots/group.jpg",
            .face_boxes = {Sample<FaceBox>::make(), {.x = 300, .y = 0, .width = 50, .height = 60}}};
  }
};

template <>
struct Sample<OgpEyeBatchOutput> {
  static constexpr const char* name = "OgpEyeBatchOutput";
  static constexpr Travels travels = Travels::engine_to_app;
  static constexpr const char* layout = "String EyeStateResult list<opt<f32>> list<bool> opt<String>";
  static OgpEyeBatchOutput make() {
    // The first optional is absent and the second present, the reverse of the start of the list in
    // the sample above.
    return {.image_path = "/shots/group.jpg",
            .eye_state = Sample<EyeStateResult>::make(),
            .min_open_per_face = {std::nullopt, 0.75f},
            .closed_per_face = {false, true},
            .error = "照片打不开"};
  }
};

template <>
struct Sample<FaceCluster> {
  static constexpr const char* name = "FaceCluster";
  static constexpr Travels travels = Travels::engine_to_app;
  static constexpr const char* layout = "u64 list<u64> u64 u64 bool bool opt<u64>";
  static FaceCluster make() {
    // The last index is 2^33, which becomes 0 when cut to 32 bits and would then repeat the first
    // entry. cluster_id and face_count are both 3 and both flags are true, so exchanging either
    // pair is not visible in a round trip; FieldsFollowDeclarationOrder covers that.
    return {.cluster_id = 3,
            .face_indices = {0, 5, uint64_t{1} << 33},
            .representative_face_index = 5,
            .face_count = 3,
            .is_isolated = true,
            .is_noise = true,
            .target_person_index = 2};
  }
};

template <>
struct Sample<OgpExpressionControls> {
  static constexpr const char* name = "OgpExpressionControls";
  static constexpr Travels travels = Travels::app_to_engine;
  static constexpr const char* layout = "f32 f32 f32 f32 f32 f32 f32 f32 f32 f32 f32 f32 f32 f32";
  static OgpExpressionControls make() {
    // Fourteen fields of the same type, all with different values, so exchanging two of them
    // changes the decoded record.
    return {.rotate_pitch = 1,
            .rotate_yaw = 2,
            .rotate_roll = 3,
            .blink = 4,
            .eyebrow = 5,
            .wink_left = 6,
            .wink_right = 7,
            .pupil_x = 8,
            .pupil_y = 9,
            .aaa = 10,
            .eee = 11,
            .woo = 12,
            .smile = 13,
            .crop_factor = 2.3f};
  }
};

template <>
struct Sample<OgpReplaceOp> {
  static constexpr const char* name = "OgpReplaceOp";
  static constexpr Travels travels = Travels::app_to_engine;
  static constexpr const char* layout =
      "String FaceDetection FaceDetection u32 bool bool f32 f32 f32 f32 f32 opt<OgpExpressionControls>";
  static OgpReplaceOp make() {
    // The two faces are adjacent fields of one type. One is the full sample and the other the
    // plain face, so an exchange shows, and a face with handles is followed directly by one
    // without.
    return {.donor_image_path = "/work/donor.jpg",
            .target_face = Sample<FaceDetection>::make(),
            .donor_face = plain_face(),
            .fusion_mode = 2,
            .replace_eyes_only = true,
            .identity_enhance = true,
            .expression_weight = 0.8f,
            .eye_retarget_weight = 0.3f,
            .lip_retarget_weight = 0.1f,
            .face_sharpen_amount = 0.2f,
            .crop_scale = 2.3f,
            .expression_controls = Sample<OgpExpressionControls>::make()};
  }
};

template <>
struct Sample<OgpAiInpaintCropContext> {
  static constexpr const char* name = "OgpAiInpaintCropContext";
  // This context goes to the engine inside OgpFusionComposeStep and OgpAiInpaintPriorEdit and
  // comes back inside OgpAiInpaintUploadResult, so both directions have to hold.
  static constexpr Travels travels = Travels::both;
  static constexpr const char* layout = "f64 f64 f64 f64 f64 f64 f64 f64 f64 u32 u32 u32 u32";
  static OgpAiInpaintCropContext make() {
    // The numbers agree with one another, as 1024 * 0.5 = 512 and 768 * 0.5 = 384, but the tests
    // do not depend on that relation.
    return {.crop_left = 100,
            .crop_top = 200,
            .crop_width = 1024,
            .crop_height = 768,
            .selection_left = 300,
            .selection_top = 350,
            .selection_width = 120.5,
            .selection_height = 80.25,
            .upload_scale = 0.5,
            .upload_patch_width = 512,
            .upload_patch_height = 384,
            .api_output_width = 1024,
            .api_output_height = 768};
  }
};

template <>
struct Sample<OgpFusionComposeStep> {
  static constexpr const char* name = "OgpFusionComposeStep";
  static constexpr Travels travels = Travels::app_to_engine;
  static constexpr const char* layout = "u32 list<OgpReplaceOp> String OgpAiInpaintCropContext";
  static OgpFusionComposeStep make() {
    // The handles lie several levels down here: the op holds a face, the face holds parsing data
    // and that holds the masks. Encoding this record therefore needs an exchange, though none of
    // its own fields is a handle.
    return {.kind = 1,
            .ops = {Sample<OgpReplaceOp>::make()},
            .patch_path = "/work/patches/p1.png",
            .crop_context = Sample<OgpAiInpaintCropContext>::make()};
  }
};

template <>
struct Sample<OgpAiInpaintPriorEdit> {
  static constexpr const char* name = "OgpAiInpaintPriorEdit";
  static constexpr Travels travels = Travels::app_to_engine;
  static constexpr const char* layout = "String OgpAiInpaintCropContext";
  static OgpAiInpaintPriorEdit make() {
    return {.patch_path = "/work/patches/p0.png", .crop_context = Sample<OgpAiInpaintCropContext>::make()};
  }
};

template <>
struct Sample<InpaintStroke> {
  static constexpr const char* name = "InpaintStroke";
  static constexpr Travels travels = Travels::app_to_engine;
  static constexpr const char* layout = "list<f32> f32 bool";
  // The points are a flat list of f32 values, not a list of pairs as in FaceLandmark, so the count
  // on the wire is that of numbers: four here.
  static InpaintStroke make() { return {.points = {1, 2, 3, 4}, .brush_radius = 12.5f, .is_erase = true}; }
};

template <>
struct Sample<OgpPsdStrokeLayer> {
  static constexpr const char* name = "OgpPsdStrokeLayer";
  static constexpr Travels travels = Travels::app_to_engine;
  static constexpr const char* layout = "String u32 u32 u32 u32 bytes";
  static OgpPsdStrokeLayer make() {
    // A layer of 1 by 2 pixels at four bytes per pixel gives the 8 bytes of rgba. The field is
    // "bytes", which wire_type() keeps apart from other lists.
    return {.name = "仿制图章", .left = 3, .top = 5, .width = 1, .height = 2, .rgba = {1, 2, 3, 255, 4, 5, 6, 128}};
  }
};

template <>
struct Sample<OgpCloneStampStroke> {
  static constexpr const char* name = "OgpCloneStampStroke";
  static constexpr Travels travels = Travels::app_to_engine;
  static constexpr const char* layout = "list<f32> f32 f32 f32 f32 f32 u32 u32";
  static OgpCloneStampStroke make() {
    // Five f32 fields in a row and then two u32 fields, each with its own value within its type.
    return {.points = {10, 20, 30, 40},
            .brush_radius = 8,
            .source_x = 100,
            .source_y = 200,
            .opacity = 0.4f,
            .hardness = 0.7f,
            .kind = 2,
            .commit_seq = 17};
  }
};

template <>
struct Sample<ClusterProgress> {
  static constexpr const char* name = "ClusterProgress";
  static constexpr Travels travels = Travels::engine_to_app;
  static constexpr const char* layout = "String u64 u64 f64 String";
  static ClusterProgress make() {
    // 0.3 has no exact binary form, and its float and double values differ, so passing progress
    // through an f32 on the way would fail the comparison.
    return {.stage = "eye_detection", .current = 3, .total = 10, .progress = 0.3, .message = "正在检测闭眼…"};
  }
};

template <>
struct Sample<ClusterStats> {
  static constexpr const char* name = "ClusterStats";
  static constexpr Travels travels = Travels::engine_to_app;
  static constexpr const char* layout = "u64 u64 u64 u64 f64";
  static ClusterStats make() {
    // 10.0 / 3.0 uses the full precision of a double, so the average also fails the comparison if
    // it is narrowed to f32.
    return {.total_faces = 10,
            .total_clusters = 3,
            .max_cluster_size = 6,
            .min_cluster_size = 1,
            .avg_cluster_size = 10.0 / 3.0};
  }
};

template <>
struct Sample<ClusterResult> {
  static constexpr const char* name = "ClusterResult";
  static constexpr Travels travels = Travels::engine_to_app;
  static constexpr const char* layout =
      "bool opt<String> u64 u64 u64 list<ImageFaceResult> list<FaceCluster> ClusterStats";
  // success is true and an error message is set at once, because the sample must leave no field at
  // its default. The lists pair a full element with a sparse one, so an error in the length of the
  // first would shift the reading of the second.
  static ClusterResult make() {
    return {.success = true,
            .error_message = "已取消",
            .total_images = 2,
            .total_faces = 3,
            .total_clusters = 1,
            .image_results = {Sample<ImageFaceResult>::make(), photo_without_faces("/photos/b.jpg")},
            .clusters = {Sample<FaceCluster>::make(), FaceCluster{}},
            .stats = Sample<ClusterStats>::make()};
  }
};

template <>
struct Sample<OgpImportPipelineImageInput> {
  static constexpr const char* name = "OgpImportPipelineImageInput";
  static constexpr Travels travels = Travels::app_to_engine;
  static constexpr const char* layout = "String opt<u32> opt<u32> opt<String>";
  static OgpImportPipelineImageInput make() {
    return {.path = "/import/IMG_1.CR3", .width_hint = 640, .height_hint = 480, .working_path = "/work/IMG_1.jpg"};
  }
};

template <>
struct Sample<OgpImportImageProgress> {
  static constexpr const char* name = "OgpImportImageProgress";
  static constexpr Travels travels = Travels::engine_to_app;
  static constexpr const char* layout = "String String String f64 u32 u32";
  static OgpImportImageProgress make() {
    // The values need not describe a possible state; they only have to be set and easy to tell
    // apart. total comes before finished on the wire, and 12 and 5 would show an exchange.
    return {.image_path = "/import/IMG_1.CR3",
            .state = "completed",
            .label = "未检测到人脸",
            .progress = 1.0,
            .total = 12,
            .finished = 5};
  }
};

template <>
struct Sample<OgpImportPipelineBatchOutput> {
  static constexpr const char* name = "OgpImportPipelineBatchOutput";
  static constexpr Travels travels = Travels::engine_to_app;
  static constexpr const char* layout = "list<ImageFaceResult> list<OgpEyeBatchOutput>";
  static OgpImportPipelineBatchOutput make() {
    return {.image_results = {Sample<ImageFaceResult>::make()}, .eye_results = {Sample<OgpEyeBatchOutput>::make()}};
  }
};

template <>
struct Sample<FaceAvatarBatchItem> {
  static constexpr const char* name = "FaceAvatarBatchItem";
  static constexpr Travels travels = Travels::app_to_engine;
  static constexpr const char* layout =
      "String f32 f32 f32 f32 opt<f32> opt<f32> opt<f32> opt<f32> opt<f32> opt<f32> opt<f32> opt<f32> opt<f32> "
      "opt<f32> opt<u32>";
  // The coordinates count from 1 to 14, so the value that arrives in a wrong field tells which
  // field it came from. The ten landmark coordinates are separate optionals, so the wire format
  // lets one half of a point be present without the other.
  static FaceAvatarBatchItem make() {
    return {.image_path = "/photos/a.jpg",
            .x = 1,
            .y = 2,
            .width = 3,
            .height = 4,
            .left_eye_x = 5,
            .left_eye_y = 6,
            .right_eye_x = 7,
            .right_eye_y = 8,
            .nose_x = 9,
            .nose_y = 10,
            .left_mouth_x = 11,
            .left_mouth_y = 12,
            .right_mouth_x = 13,
            .right_mouth_y = 14,
            .output_size = 512};
  }
};

template <>
struct Sample<FaceAvatarBatchProgress> {
  static constexpr const char* name = "FaceAvatarBatchProgress";
  static constexpr Travels travels = Travels::engine_to_app;
  static constexpr const char* layout = "u32 u32";
  // This record and OcrBatchProgress have the same layout. They are separate types with their own
  // codecs, so both are listed and tested.
  static FaceAvatarBatchProgress make() { return {.done = 4, .total = 9}; }
};

template <>
struct Sample<OcrBatchProgress> {
  static constexpr const char* name = "OcrBatchProgress";
  static constexpr Travels travels = Travels::engine_to_app;
  static constexpr const char* layout = "u32 u32";
  static OcrBatchProgress make() { return {.done = 2, .total = 7}; }
};

template <>
struct Sample<OnnxGpuInferFailReport> {
  static constexpr const char* name = "OnnxGpuInferFailReport";
  static constexpr Travels travels = Travels::engine_to_app;
  static constexpr const char* layout = "String String String String";
  static OnnxGpuInferFailReport make() {
    // Four strings in a row, each different, so that reading them in another order gives an
    // unequal record.
    return {.model_id = "face_detection", .ep = "CoreML", .phase = "cpu_recovered", .detail = "inference failed"};
  }
};

template <>
struct Sample<ImageDimensions> {
  static constexpr const char* name = "ImageDimensions";
  static constexpr Travels travels = Travels::engine_to_app;
  static constexpr const char* layout = "u32 u32";
  static ImageDimensions make() { return {.width = 6000, .height = 4000}; }
};

template <>
struct Sample<GprCropRegionJpegResult> {
  static constexpr const char* name = "GprCropRegionJpegResult";
  static constexpr Travels travels = Travels::engine_to_app;
  static constexpr const char* layout = "f64 f64 f64 f64 u32 u32";
  static GprCropRegionJpegResult make() {
    return {
        .crop_x = 16, .crop_y = 32, .crop_width = 1024.5, .crop_height = 768.25, .jpeg_width = 512, .jpeg_height = 384};
  }
};

template <>
struct Sample<BatchCompressResult> {
  static constexpr const char* name = "BatchCompressResult";
  static constexpr Travels travels = Travels::engine_to_app;
  static constexpr const char* layout = "bool bool String opt<String> String u64 u64 u32 u32";
  static BatchCompressResult make() {
    // input_bytes is above 2^32 and needs its full u64. The optional output path sits between two
    // plain strings; if its presence byte were left out, the fields after it would be read from
    // the wrong place.
    return {.success = true,
            .target_met = true,
            .input_path = "/in/a.png",
            .output_path = "/out/a.jpg",
            .message = "图片尺寸无效",
            .input_bytes = 123'456'789'012,
            .output_bytes = 98'765,
            .width = 3000,
            .height = 2000};
  }
};

template <>
struct Sample<PsdTemplateSlot> {
  static constexpr const char* name = "PsdTemplateSlot";
  static constexpr Travels travels = Travels::engine_to_app;
  static constexpr const char* layout = "u32 String f32 f32 f32 f32 bytes bytes";
  static PsdTemplateSlot make() {
    // The two byte lists at the end have lengths 4 and 3 and share their first bytes, so an
    // exchange is seen by the length.
    return {.index = 2,
            .name = "照片 1",
            .left = 10,
            .top = 20,
            .width = 300,
            .height = 400,
            .mask_png = {0x89, 'P', 'N', 'G'},
            .cover_png = {0x89, 'P', 'N'}};
  }
};

template <>
struct Sample<PsdTemplateParseResult> {
  static constexpr const char* name = "PsdTemplateParseResult";
  static constexpr Travels travels = Travels::engine_to_app;
  static constexpr const char* layout = "u32 u32 list<PsdTemplateSlot> bytes";
  static PsdTemplateParseResult make() {
    // The second slot is a default one, with an empty name and empty byte lists, and the preview
    // bytes follow right after it. A slot that reads too much or too little would damage them.
    return {.canvas_width = 1200,
            .canvas_height = 1800,
            .slots = {Sample<PsdTemplateSlot>::make(), PsdTemplateSlot{}},
            .preview_png = {1, 2, 3}};
  }
};

template <>
struct Sample<PsdJigsawPhotoItem> {
  static constexpr const char* name = "PsdJigsawPhotoItem";
  static constexpr Travels travels = Travels::app_to_engine;
  static constexpr const char* layout = "String bool bool f32 f32";
  static PsdJigsawPhotoItem make() {
    // The negative offset covers the sign of an f32 field.
    return {
        .path = "/photos/a.jpg", .flip_horizontal = true, .flip_vertical = true, .offset_x = -12.5f, .offset_y = 30};
  }
};

template <>
struct Sample<LongJigsawExportItem> {
  static constexpr const char* name = "LongJigsawExportItem";
  static constexpr Travels travels = Travels::app_to_engine;
  static constexpr const char* layout = "String bool bool opt<u32> opt<u32>";
  static LongJigsawExportItem make() {
    return {.path = "/photos/a.jpg", .flip_horizontal = true, .flip_vertical = true, .width = 4000, .height = 3000};
  }
};

template <>
struct Sample<ImageToPdfParams> {
  static constexpr const char* name = "ImageToPdfParams";
  static constexpr Travels travels = Travels::app_to_engine;
  static constexpr const char* layout = "u32 u32 u32 u32";
  // paper and margin are both 2, and orientation and export_mode are both 1. A swap within such a
  // pair is left to FieldsFollowDeclarationOrder.
  static ImageToPdfParams make() { return {.paper = 2, .orientation = 1, .margin = 2, .export_mode = 1}; }
};

template <>
struct Sample<OgpAiInpaintUploadResult> {
  static constexpr const char* name = "OgpAiInpaintUploadResult";
  static constexpr Travels travels = Travels::engine_to_app;
  static constexpr const char* layout = "bytes bytes OgpAiInpaintCropContext bytes u32 u32";
  static OgpAiInpaintUploadResult make() {
    // The context record stands between byte lists of different lengths, so each length prefix
    // must be right for the context and the padding values to be read from the proper place.
    return {.patch_jpeg = {0xFF, 0xD8, 0xFF},
            .mask_png = {0x89, 'P'},
            .crop_context = Sample<OgpAiInpaintCropContext>::make(),
            .source_packed_rgba = {1, 0, 0, 0, 1, 0, 0, 0, 9, 8, 7, 255},
            .canvas_pad_x = 16,
            .canvas_pad_y = 24};
  }
};

template <>
struct Sample<OgpInpaintFusionRoiResult> {
  static constexpr const char* name = "OgpInpaintFusionRoiResult";
  static constexpr Travels travels = Travels::engine_to_app;
  static constexpr const char* layout = "bytes u32 u32 u32 u32 bool";
  static OgpInpaintFusionRoiResult make() {
    return {.packed_rgba = {1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 3, 4},
            .origin_x = 100,
            .origin_y = 200,
            .width = 640,
            .height = 480,
            .jpeg_roi = true};
  }
};

template <>
struct Sample<SpSmartPickAnalysisParams> {
  static constexpr const char* name = "SpSmartPickAnalysisParams";
  static constexpr Travels travels = Travels::app_to_engine;
  static constexpr const char* layout = "bool bool u32 f32 bool u32 bool f32 bool u32 bool u32 bool";
  static SpSmartPickAnalysisParams make() {
    // The flags alternate with numbers of four bytes, so one field read with the wrong width
    // shifts those that follow.
    return {.closed_eye_enabled = true,
            .closed_eye_skip_group_over_n = true,
            .closed_eye_group_people_threshold = 10,
            .closed_eye_open_threshold = 0.8f,
            .blur_enabled = true,
            .blur_sensitivity = 1,
            .blur_skip_if_any_face_clear = true,
            .blur_clear_face_confidence = 0.5f,
            .overexposure_enabled = true,
            .overexposure_sensitivity = 2,
            .underexposure_enabled = true,
            .underexposure_sensitivity = 1,
            .duplicate_enabled = true};
  }
};

template <>
struct Sample<SpSmartPickAnalysisOutput> {
  static constexpr const char* name = "SpSmartPickAnalysisOutput";
  static constexpr Travels travels = Travels::engine_to_app;
  static constexpr const char* layout = "bool bool bool bool u64 f32";
  static SpSmartPickAnalysisOutput make() {
    // Four true flags in a row look the same in any order, so their order rests on
    // FieldsFollowDeclarationOrder. The phash has its top bit set, which puts it outside the range
    // of a signed 64-bit number.
    return {.closed_eye = true,
            .blurry = true,
            .overexposed = true,
            .underexposed = true,
            .phash = 0xF0F0'0000'1234'5678,
            .duplicate_quality = -3.5f};
  }
};

// The run's types by wire position: one i32, five lists, one bool, the rest f32.
std::string retouch_run_layout() {
  // Builds the text in a loop because the run has 166 fields: one i32, one bool, five lists and
  // 159 f32.
  std::string out;
  for (int position = 1; position <= 166; ++position) {
    // Positions count from 1, not from 0 as in the failure messages of the field tests. Moving a
    // field in the run means changing the numbers here to match.
    const char* word = position == 12                       ? "i32"
                       : position == 155                    ? "bool"
                       : position >= 95 && position <= 99 ? "list<f32>"
                                                            : "f32";
    out += (position == 1 ? "" : " ") + std::string(word);
  }
  return out;
}

template <>
struct Sample<RetouchValueRun> {
  static constexpr const char* name = "RetouchValueRun";
  static constexpr Travels travels = Travels::app_to_engine;
  // A string built at start-up and not a constexpr pointer like the others, since the text comes
  // from a function. The layout test compares either kind with a std::string.
  static inline const std::string layout = retouch_run_layout();
  static RetouchValueRun make() { return test_fixture::numbered_retouch_run(); }
};

template <>
struct Sample<UpdatePreviewArgs> {
  static constexpr const char* name = "UpdatePreviewArgs";
  static constexpr Travels travels = Travels::app_to_engine;
  static constexpr const char* layout = "i64 RetouchValueRun bool";
  static UpdatePreviewArgs make() {
    // The low 32 bits of the id are 0x2A, so a truncated id would arrive as 42 and differ. The run
    // sits between the id and the flag, so the flag is read correctly only if the whole run has
    // the right length.
    return {.image_id = 0x1'0000'002A, .values = test_fixture::numbered_retouch_run(), .color_only = true};
  }
};

template <>
struct Sample<RetouchPortraitImageArgs> {
  static constexpr const char* name = "RetouchPortraitImageArgs";
  static constexpr Travels travels = Travels::app_to_engine;
  static constexpr const char* layout = "String String RetouchValueRun f64 f64 f64 f64 f64 bool bool i32 u32 u32";
  static RetouchPortraitImageArgs make() {
    // crop_rotation90 is negative, which fits its i32 but would change if it were read as an
    // unsigned number. The crop edges are doubles such as 0.1 that do not survive a detour through
    // f32.
    return {.input_path = "/照片/IMG_1.CR2",
            .output_path = "/out/IMG_1.jpg",
            .values = test_fixture::numbered_retouch_run(),
            .crop_left = 0.1,
            .crop_top = 0.2,
            .crop_right = 0.9,
            .crop_bottom = 0.8,
            .crop_angle = -3.5,
            .crop_flip_h = true,
            .crop_flip_v = true,
            .crop_rotation90 = -1,
            .max_side = 2000,
            .quality = 90};
  }
};

// The wire layout of a type in the words of the record tables; nested records go by their names.
template <class T>
struct IsVector : std::false_type {};
// Matches every element type; which vectors get a word of their own is decided by the order of the
// branches in wire_type().
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Recurses through lists and optionals: an optional vector of uint64_t gives "opt<" around
// "list<u64>", so "opt<list<u64>>". The test for std::vector<uint8_t> must stay ahead of the
// general vector branch, or byte buffers would be named "list<u8>". A type that matches no branch
// is taken for a record, so an unsupported scalar does not compile, having no Sample.
template <class T>
std::string wire_type() {
  if constexpr (std::is_same_v<T, bool>)
    return "bool";
  else if constexpr (std::is_same_v<T, uint8_t>)
    return "u8";
  else if constexpr (std::is_same_v<T, int32_t>)
    return "i32";
  else if constexpr (std::is_same_v<T, uint32_t>)
    return "u32";
  else if constexpr (std::is_same_v<T, int64_t>)
    return "i64";
  else if constexpr (std::is_same_v<T, uint64_t>)
    return "u64";
  else if constexpr (std::is_same_v<T, float>)
    return "f32";
  else if constexpr (std::is_same_v<T, double>)
    return "f64";
  else if constexpr (std::is_same_v<T, std::string>)
    return "String";
  else if constexpr (std::is_same_v<T, Point2F>)
    return "pair";
  else if constexpr (std::is_same_v<T, Array2F32Map>)
    return "map<u64,Array2F32>";
  else if constexpr (std::is_same_v<T, std::vector<uint8_t>>)
    return "bytes";
  else if constexpr (IsVector<T>::value)
    return "list<" + wire_type<typename T::value_type>() + ">";
  else if constexpr (IsOptional<T>::value)
    return "opt<" + wire_type<typename T::value_type>() + ">";
  else
    return Sample<T>::name;
}

// Only the types of the fields matter here, so a default record is enough to give fields()
// something to refer to.
template <class T>
std::string wire_layout() {
  T record{};
  return apply_fields(
      [](const auto&... field) {
        // The fold over the comma operator runs from left to right, which keeps the words in field
        // order. The separator is added once the text is no longer empty, so there is no leading
        // space. decltype(field) is a const reference, and it has to be stripped before
        // wire_type() can match it.
        std::string out;
        ((out += (out.empty() ? "" : " ") + wire_type<std::remove_cvref_t<decltype(field)>>()), ...);
        return out;
      },
      T::fields(record));
}

// Copies the bytes into a vector, so the result does not depend on the local writer. The exchange
// belongs to the caller, who needs it again to resolve the ids when decoding.
template <class T>
Bytes encode(const T& value, Direction direction, Array2F32Exchange& handles) {
  BridgeWriter w(direction, &handles);
  write(w, value);
  return {w.bytes().begin(), w.bytes().end()};
}

// Encodes, decodes with the same exchange, and checks that the value came back whole, that every byte was read and
// that the writer's measure of the value was its true length.
template <class T>
void expect_round_trip(const T& value, Direction direction) {
  // A new exchange for each call, shared by writer and reader; a second one for the reader would
  // not know the ids in the bytes.
  LoopbackExchange exchange;
  const Bytes bytes = encode(value, direction, exchange);
  // A wrong measure would not change the decoded value, so it needs a check of its own.
  EXPECT_EQ(wire_size(value, direction), bytes.size()) << "measured length";
  BridgeReader r(bytes, direction, &exchange);
  const T back = read<T>(r);
  // The comparison uses the record's own equality, so samples must not hold NaN, which is unequal
  // to itself.
  EXPECT_TRUE(back == value) << "the decoded value differs";
  // Equality alone would accept surplus bytes at the end, which would break the next value in a
  // longer message.
  EXPECT_EQ(r.remaining(), 0u) << "bytes left after the value";
}

// An empty fixture that gives the typed tests their suite name. A new record needs both a Sample
// and an entry in the list below; with a Sample alone it compiles but does not get these tests.
template <class T>
class RecordCodec : public ::testing::Test {};

using AllRecords = ::testing::Types<
    FaceBox, FaceLandmark, FaceParsingData, FaceDetection, OgpImportDetectDiag, ImageFaceResult, ClosedEyeRegion,
    EyeStateResult, EyeStateWithFaceMinOpenResult, OgpEyeBatchInput, OgpEyeBatchOutput, FaceCluster, ClusterProgress,
    ClusterStats, ClusterResult, OgpExpressionControls, OgpReplaceOp, OgpAiInpaintCropContext, OgpFusionComposeStep,
    OgpAiInpaintPriorEdit, OgpCloneStampStroke, OgpPsdStrokeLayer, OgpAiInpaintUploadResult, OgpInpaintFusionRoiResult,
    OgpImportPipelineImageInput, OgpImportImageProgress, OgpImportPipelineBatchOutput, InpaintStroke,
    FaceAvatarBatchItem, FaceAvatarBatchProgress, OcrBatchProgress, OnnxGpuInferFailReport, ImageDimensions,
    GprCropRegionJpegResult, BatchCompressResult, PsdTemplateSlot, PsdTemplateParseResult, PsdJigsawPhotoItem,
    LongJigsawExportItem, ImageToPdfParams, SpSmartPickAnalysisParams, SpSmartPickAnalysisOutput, RetouchValueRun,
    UpdatePreviewArgs, RetouchPortraitImageArgs>;

// GoogleTest calls GetName with the index of the type. Returning the record's name puts it in the
// test name in place of a number, so one record can be picked with a filter such as
// RecordCodec/FaceBox.*.
struct RecordName {
  template <class T>
  static std::string GetName(int) {
    return Sample<T>::name;
  }
};

// Has to come before the first TYPED_TEST of this suite, which takes its types from here.
TYPED_TEST_SUITE(RecordCodec, AllRecords, RecordName);

TYPED_TEST(RecordCodec, FieldsAreInWireOrderWithWireTypes) {
  // The expected text is written by hand for most records, so changing a field's type or position
  // in fields() fails here until the layout is changed as well.
  EXPECT_EQ(wire_layout<TypeParam>(), Sample<TypeParam>::layout);
}

// A field left at its default would let a codec that skips or swaps it pass the round trip.
TYPED_TEST(RecordCodec, SampleSetsEveryField) {
  const TypeParam sample = Sample<TypeParam>::make();
  const TypeParam blank{};
  // The index counts from 0 in the order of fields().
  auto expect_set = [](bool differs, size_t index) {
    EXPECT_TRUE(differs) << "field " << index << " keeps its default";
  };
  // The two nested calls bring the fields of both records into scope as two packs, which the fold
  // then walks in step. Both come from the same type, so the packs have equal length.
  apply_fields(
      [&](const auto&... set) {
        apply_fields(
            [&](const auto&... unset) {
              // The comma fold evaluates in order, so the index matches the field being compared.
              // The test is written as !(a == b), which asks no more of a field type than
              // equality.
              size_t index = 0;
              (expect_set(!(set == unset), index++), ...);
            },
            TypeParam::fields(blank));
      },
      TypeParam::fields(sample));
}

// The codec writes what `fields` lists; listed out of declaration order, two fields of one type would swap
// unnoticed by a round trip.
TYPED_TEST(RecordCodec, FieldsFollowDeclarationOrder) {
  // Members declared later in a class have higher addresses when they share the same access, so
  // rising addresses show declaration order. This works because fields() gives references into
  // this one record; copies would have addresses of their own.
  TypeParam record{};
  const auto fields = TypeParam::fields(record);
  std::vector<uintptr_t> addresses;
  apply_fields([&](const auto&... field) { (addresses.push_back(reinterpret_cast<uintptr_t>(&field)), ...); },
               fields);
  // The comparison is strict, so a field listed twice fails as well, its two addresses being
  // equal. With fewer than two fields there is nothing to compare.
  for (size_t i = 1; i < addresses.size(); ++i) EXPECT_LT(addresses[i - 1], addresses[i]) << "field " << i;
}

TYPED_TEST(RecordCodec, RoundTripsEachWayItTravels) {
  // A record that travels one way is tested in that direction alone; the trace adds the direction
  // to each failure message.
  for (Direction direction : directions_of(Sample<TypeParam>::travels)) {
    SCOPED_TRACE(direction_name(direction));
    {
      // The braces around each step end its trace, so this label does not appear on failures of
      // the steps after it.
      SCOPED_TRACE("sample");
      expect_round_trip(Sample<TypeParam>::make(), direction);
    }
    {
      SCOPED_TRACE("defaults: absent optionals, empty lists");
      expect_round_trip(TypeParam{}, direction);
    }
    {
      SCOPED_TRACE("list of records");
      // The blank record stands between two full ones, so an element that is read too long or too
      // short spoils its neighbour. The two samples come from separate calls and so carry
      // different array handles.
      expect_round_trip(std::vector<TypeParam>{Sample<TypeParam>::make(), TypeParam{}, Sample<TypeParam>::make()},
                        direction);
    }
  }
}

TEST(RecordLayout, ImageFaceResultWithoutFacesOrOptionals) {
  // The expected bytes pin what a round trip cannot see, such as the width of the length prefixes
  // and their byte order. The 6 of the path length comes first in its four bytes, so the prefix is
  // little-endian. The whole record takes 4 + 6 + 4 + 4 + 6 = 24 bytes.
  const ImageFaceResult result = photo_without_faces("/a.jpg");
  // clang-format off
  const Bytes expected{6, 0, 0, 0, '/', 'a', '.', 'j', 'p', 'g',  // the path
                       0, 0, 0, 0,                                // no faces
                       0, 0, 0, 0,                                // no embeddings
                       0, 0, 0, 0, 0, 0};                         // six absent optional values
  // clang-format on
  for (Direction direction : {Direction::app_to_engine, Direction::engine_to_app}) {
    SCOPED_TRACE(direction_name(direction));
    LoopbackExchange exchange;
    // The record holds no handles, so no size hint appears in either direction and one expected
    // list serves both.
    EXPECT_EQ(encode(result, direction, exchange), expected);
  }
}

// A handle is its 8-byte id from app to engine, and the id plus a 4-byte size hint back.
TEST(RecordLayout, ParsingHandlesAreFourBytesShorterFromAppToEngine) {
  // Several counts show that the difference grows by handle, 4, 8 and 12 bytes, and is not a fixed
  // amount per record.
  for (size_t handle_count : {1u, 2u, 3u}) {
    SCOPED_TRACE(handle_count);
    FaceParsingData parsing;
    for (size_t i = 0; i < handle_count; ++i) parsing.masks.emplace(i, array_handle(static_cast<float>(i)));
    FaceDetection face = plain_face();
    face.parsing = parsing;

    // One exchange serves both encodings. The second gives out new ids, and those in the first
    // buffer stay valid for the read below.
    LoopbackExchange exchange;
    const Bytes to_engine = encode(face, Direction::app_to_engine, exchange);
    const Bytes to_app = encode(face, Direction::engine_to_app, exchange);
    // The sizes are unsigned, so if the bytes to the app were fewer, the difference would wrap to
    // a huge number and still fail.
    EXPECT_EQ(to_app.size() - to_engine.size(), 4 * handle_count);

    // The reader must be given the direction the bytes were written for. With the other one it
    // would look for a size hint after each id.
    BridgeReader r(to_engine, Direction::app_to_engine, &exchange);
    EXPECT_TRUE(read<FaceDetection>(r) == face);
    EXPECT_EQ(r.remaining(), 0u);
  }
}

// Counts the growth steps of the buffers it hands out.
int resize_count = 0;

// Does the real resize through the heap allocator, so the writer works as usual. The count is kept
// in a file-level variable, since a plain function has no state of its own.
uint8_t* counting_resize(uint8_t* buffer, int32_t old_length, int32_t new_length) {
  ++resize_count;
  return heap_allocator().resize(buffer, old_length, new_length);
}

TEST(RecordWriting, LargeValueGrowsTheBufferOnce) {
  // Only the resize step is replaced; allocation and release stay those of the heap allocator and
  // are not counted.
  const BufferAllocator counting{heap_allocator().allocate, counting_resize, heap_allocator().release};
  const std::vector<ImageFaceResult> results(50, Sample<ImageFaceResult>::make());
  LoopbackExchange exchange;
  // The counter outlives the test, so it is cleared before the writer exists; otherwise counts
  // from an earlier run in the same process, as with repeated tests, would add up.
  resize_count = 0;
  BridgeWriter w(Direction::engine_to_app, &exchange, counting, 8);
  write(w, results);
  // Fifty full results written with a single growth means that the buffer was enlarged for the
  // whole value at once and not element by element.
  EXPECT_EQ(resize_count, 1);
  // The measured length has to match what was written; too small a measure would call for another
  // growth.
  EXPECT_EQ(w.size(), wire_size(results, Direction::engine_to_app));
}

}  // namespace
}  // namespace bridge
