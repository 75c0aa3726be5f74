// Loading models by id: records per kind, the skip rule, the super-resolution swap, live_portrait's
// parts, the bundle, and the coded errors of the bridge body.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "models/embedded_tokenizer.h"
#include "models/load_model.h"
#include "models/model_runtime_fixture.h"
#include "models/registry/engine_hooks.h"
#include "models/registry/loaded_models.h"
#include "models/registry/model_sources.h"
#include "models/registry/session_slots.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;

// The slot through which a loaded model of any single-session kind runs.
SessionSlot slot_of(std::string_view id) {
  // The handle is looked up by id in the loaded-model map, not in the slot map, so comparing the
  // result with find_session_slot checks one map against the other. An id that is not loaded gives
  // nullptr.
  const auto entry = get_loaded_model(id);
  if (!entry) return nullptr;
  switch (entry->kind()) {
    // A generic record is the slot itself, while the other kinds below wrap their slot in a struct
    // that can carry more, such as an input size.
    case ModelKind::generic: return entry->as<ModelKind::generic>();
    case ModelKind::landmark_106: return entry->as<ModelKind::landmark_106>()->slot;
    case ModelKind::face_restoration: return entry->as<ModelKind::face_restoration>()->slot;
    case ModelKind::portrait_matting: return entry->as<ModelKind::portrait_matting>()->slot;
    case ModelKind::rtmpose: return entry->as<ModelKind::rtmpose>()->slot;
    case ModelKind::super_resolution: return entry->as<ModelKind::super_resolution>()->slot;
    case ModelKind::face_detection: return entry->as<ModelKind::face_detection>()->slot;
    case ModelKind::face_recognition: return entry->as<ModelKind::face_recognition>()->slot;
    case ModelKind::face_quality: return entry->as<ModelKind::face_quality>()->slot;
    case ModelKind::saliency: return entry->as<ModelKind::saliency>()->slot;
    case ModelKind::face_mesh: return entry->as<ModelKind::face_mesh>()->slot;
    case ModelKind::eye_classifier: return entry->as<ModelKind::eye_classifier>()->slot;
    case ModelKind::lama_inpaint: return entry->as<ModelKind::lama_inpaint>()->slot;
    // Kinds without a case here, such as live_portrait with its several sessions, end up as
    // nullptr. The tests dereference the result for each entry of plain_cases(), so a new plain
    // kind needs its own case above or those tests crash.
    default: return nullptr;
  }
}

// What loading one id by its plain file must produce: the kind of its record, and the start of its
// log line up to where the path follows.
struct PlainCase {
  std::string id;
  ModelKind kind;
  std::string log;
};

// Built once on the first call and shared by the file test and the bundle test, so an id added
// here is checked in both. It must then load from affine.onnx under the id's own kind.
const std::vector<PlainCase>& plain_cases() {
  static const std::vector<PlainCase> cases{
      {"face_detection", ModelKind::face_detection, "加载人脸检测模型: "},
      {"face_recognition", ModelKind::face_recognition, "加载人脸识别模型: "},
      {"face_quality", ModelKind::face_quality, "加载人脸质量评估模型: "},
      {"landmark_106", ModelKind::landmark_106, "加载 106 关键点模型: "},
      {"saliency", ModelKind::saliency, "加载显著性检测模型: "},
      {"face_parsing", ModelKind::generic, "加载 face_parsing: "},
      {"face_mesh", ModelKind::face_mesh, "加载 face_mesh: "},
      {"dinov2_scene", ModelKind::generic, "加载 dinov2_scene: "},
      {"eye_classifier", ModelKind::eye_classifier, "加载闭眼检测模型: "},
      {"portrait_generator", ModelKind::generic, "加载 portrait_generator: "},
      {"skin_seg", ModelKind::generic, "加载 skin_seg: "},
      {"flaw_detection", ModelKind::generic, "加载 flaw_detection: "},
      {"flaw_inpainting", ModelKind::generic, "加载 flaw_inpainting: "},
      {"rtmpose", ModelKind::rtmpose, "加载 rtmpose: "},
      {"fbbr", ModelKind::generic, "加载 fbbr: "},
      {"lama_inpaint", ModelKind::lama_inpaint, "加载涂抹消除模型: "},
      {"face_restoration", ModelKind::face_restoration, "加载人脸修复模型: "},
      {"portrait_matting", ModelKind::portrait_matting, "加载人像抠图模型: "},
  };
  return cases;
}

class LoadModelTest : public ModelRuntimeTest {};

TEST_F(LoadModelTest, EveryPlainModelLoadsFromItsFileIntoTheRecordOfItsKind) {
  LogCapture log;
  // The same file serves all ids, so the differences between the resulting records come from the
  // id and not from the model's contents.
  const std::string path = test_model("affine.onnx");
  for (const PlainCase& c : plain_cases()) {
    SCOPED_TRACE(c.id);
    const std::string relative = "models/" + c.id + ".onnx";
    ASSERT_TRUE(load_model_by_id(c.id, path, relative));
    const auto entry = get_loaded_model(c.id);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->kind(), c.kind);
    // The record and the slot map must hold the same handle. Two separate sessions built from the
    // same file would pass the inference check below but fail here.
    EXPECT_EQ(slot_of(c.id), find_session_slot(c.id));
    EXPECT_EQ(*find_model_source(c.id), ModelSource(PlainFileSource{path, relative}));
    EXPECT_EQ(run_affine(*slot_of(c.id), 1.5f), affine_expected(1.5f));
    // The capture spans the whole loop and the path is the same in each turn, so the count stays
    // at one only because the text before the path differs from id to id.
    EXPECT_EQ(log.lines_containing(c.log + path).size(), 1u);
  }
  // Three sizes from one and the same file: they belong to the id and are not read from the model
  // alone.
  EXPECT_EQ(get_loaded_model_as<ModelKind::landmark_106>("landmark_106")->input_size, 192u);
  EXPECT_EQ(get_loaded_model_as<ModelKind::face_restoration>("face_restoration")->input_size, 512u);
  EXPECT_EQ(get_loaded_model_as<ModelKind::portrait_matting>("portrait_matting")->input_size, 1024u);
  const auto rtmpose = get_loaded_model_as<ModelKind::rtmpose>("rtmpose");
  // Width comes first: 192 wide and 256 high. Comparing them as a pair also catches swapped
  // values.
  EXPECT_EQ(std::pair(rtmpose->input_width, rtmpose->input_height), std::pair(192u, 256u));
}

TEST_F(LoadModelTest, ALoadedIdIsSkippedWhateverItsNewPath) {
  ASSERT_TRUE(load_model_by_id("face_detection", test_model("affine.onnx"), ""));
  const SessionSlot first = find_session_slot("face_detection");
  // Capturing starts after the first load, so the final check for load lines sees nothing but the
  // repeats.
  LogCapture log;
  // The second path does not exist, yet the load must still succeed: a loaded id is skipped before
  // a bad path can make it fail.
  for (const std::string& path : {test_model("affine.onnx"), std::string("/elsewhere/missing.onnx")}) {
    ASSERT_TRUE(load_model_by_id("face_detection", path, "antelopev2/other.onnx"));
    EXPECT_EQ(log.lines_containing("模型 face_detection 已加载，跳过: " + path).size(), 1u);
  }
  EXPECT_EQ(find_session_slot("face_detection"), first);
  // The source keeps the first call's empty relative path. Had a skipped call updated it, it would
  // read antelopev2/other.onnx and no longer describe the session that is in use.
  EXPECT_EQ(*find_model_source("face_detection"), ModelSource(PlainFileSource{test_model("affine.onnx"), ""}));
  EXPECT_TRUE(log.lines_containing("加载人脸检测模型").empty());
}

TEST_F(LoadModelTest, SuperResolutionSwapsBetweenTheTwoScalesAndSkipsARepeat) {
  const std::string x2 = test_model("real_esrgan/RealESRGAN_x2.onnx");
  const std::string x4 = test_model("real_esrgan/RealESRGAN_x4.onnx");
  ASSERT_TRUE(load_model_by_id("super_resolution", x2, "real_esrgan/RealESRGAN_x2.onnx"));
  auto model = get_loaded_model_as<ModelKind::super_resolution>("super_resolution");
  ASSERT_TRUE(model);
  EXPECT_EQ(model->scale_flag, 0);
  // Height 4 and width 6 become 8 and 12 at scale 2, and 16 and 24 at scale 4 further down. The
  // unequal sides show that the two axes keep their places.
  EXPECT_EQ(run_shape(*model->slot, {1, 3, 4, 6}), (std::vector<int64_t>{1, 3, 8, 12}));

  // The skip rule differs for this id: it is loaded already, but another scale replaces it,
  // whereas face_detection would have been skipped.
  ASSERT_TRUE(load_model_by_id("super_resolution", x4, "real_esrgan/RealESRGAN_x4.onnx"));
  // The record has to be fetched again, because the handle from before the swap still refers to
  // the x2 record.
  model = get_loaded_model_as<ModelKind::super_resolution>("super_resolution");
  EXPECT_EQ(model->scale_flag, 1);
  EXPECT_EQ(model->scale(), 4u);
  EXPECT_EQ(run_shape(*model->slot, {1, 3, 4, 6}), (std::vector<int64_t>{1, 3, 16, 24}));
  // After the swap the slot map must follow the new record. A leftover x2 slot there would make
  // callers of the two maps run different models.
  EXPECT_EQ(find_session_slot("super_resolution"), model->slot);
  EXPECT_EQ(*find_model_source("super_resolution"),
            ModelSource(SuperResolutionSource{x4, "real_esrgan/RealESRGAN_x4.onnx"}));

  LogCapture log;
  ASSERT_TRUE(load_model_by_id("super_resolution", x4, "real_esrgan/RealESRGAN_x4.onnx"));
  EXPECT_EQ(log.lines_containing("模型 super_resolution 已加载，跳过: " + x4).size(), 1u);
  // The same handle comes back, so the repeat built no second record.
  EXPECT_EQ(get_loaded_model_as<ModelKind::super_resolution>("super_resolution"), model);
}

TEST_F(LoadModelTest, SuperResolutionKeysWithBackslashesCountAndOtherEndingsRegisterNothing) {
  // Two things are accepted at once: backslashes as separators, and a leading folder before
  // real_esrgan. What counts is how the key ends.
  ASSERT_TRUE(load_model_by_id("super_resolution", test_model("real_esrgan/RealESRGAN_x4.onnx"),
                               "models\\real_esrgan\\RealESRGAN_x4.onnx"));
  EXPECT_EQ(get_loaded_model_as<ModelKind::super_resolution>("super_resolution")->scale_flag, 1);

  // The x4 model loaded above must go first, or the three lookups at the end would find it and say
  // nothing about the failed load.
  reset_model_runtime();
  // The file exists and is a working x4 model, so the failure can come only from the relative key,
  // which ends in x3.
  const auto failed = load_model_api("super_resolution", test_model("real_esrgan/RealESRGAN_x4.onnx"),
                                     "real_esrgan/RealESRGAN_x3.onnx");
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().message.starts_with("[AI_ENGINE_MODEL_LOAD_FAILED:")) << failed.error().message;
  // The start and the end of the message are checked separately, which leaves the cause and the
  // user text between them open.
  EXPECT_TRUE(failed.error().message.ends_with(
      "|detail=relative_key 须为 real_esrgan/RealESRGAN_x2.onnx 或 RealESRGAN_x4.onnx，实际 "
      "\"real_esrgan/RealESRGAN_x3.onnx\""))
      << failed.error().message;
  EXPECT_FALSE(get_loaded_model("super_resolution"));
  EXPECT_EQ(find_session_slot("super_resolution"), nullptr);
  EXPECT_FALSE(find_model_source("super_resolution"));
}

TEST_F(LoadModelTest, TheBridgeBodyTrimsTheIdAndTheRelativePath) {
  LogCapture log;
  // The blanks around the id include a tab, a newline and U+3000, the ideographic space, so
  // trimming spaces of ASCII alone is not enough. The relative path is stored trimmed too, as the
  // source below shows.
  ASSERT_TRUE(load_model_api(" \tface_quality\u3000\n", test_model("affine.onnx"), "  antelopev2/face_qa_fp16.onnx "));
  EXPECT_TRUE(get_loaded_model("face_quality"));
  EXPECT_EQ(*find_model_source("face_quality"),
            ModelSource(PlainFileSource{test_model("affine.onnx"), "antelopev2/face_qa_fp16.onnx"}));
  // A successful load through the bridge body frees cached memory once. The failure test below
  // expects no such line.
  EXPECT_EQ(log.lines_containing("已释放缓存内存").size(), 1u);
}

TEST_F(LoadModelTest, UnknownIdsAndMissingFilesFailAsCodedLoadErrors) {
  struct Case {
    std::string id;
    std::string path;
    std::string detail;
  };
  const std::string existing = test_model("affine.onnx");
  // The unknown ids come with a file that exists, so it is the id that fails them. Both sorts of
  // failure carry cause=missing_file and the same user text; only the detail tells them apart.
  for (const Case& c : {Case{"ocr", existing, "不支持的模型 id: ocr"},
                        Case{"no_such_model", existing, "不支持的模型 id: no_such_model"},
                        Case{"face_detection", "/nowhere/scrfd.onnx", "模型文件不存在: /nowhere/scrfd.onnx"},
                        // Without its recogniser's engine the NER id cannot be served yet.
                        Case{"chinese_ner", existing, "不支持的模型 id: chinese_ner"}}) {
    SCOPED_TRACE(c.id);
    // A fresh capture for each case keeps the check for an absent log line tied to this one call.
    LogCapture log;
    const auto failed = load_model_api(c.id, c.path, "");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message,
              fmt::format("[AI_ENGINE_MODEL_LOAD_FAILED:cause=missing_file:model={}] "
                          "模型文件不完整，请连接网络后重新启动应用；若仍失败，请重新安装应用|detail={}",
                          c.id, c.detail));
    EXPECT_FALSE(get_loaded_model(c.id));
    EXPECT_TRUE(log.lines_containing("已释放缓存内存").empty());
  }
}

TEST_F(LoadModelTest, LivePortraitLoadsItsSixPartsAndTheOptionalLandmark) {
  LogCapture log;
  // The loader is given the path of one part but records just its folder, from which the other
  // parts are found.
  const std::string folder = fs::path(test_model("live_portrait/stitching.onnx")).parent_path().string();
  ASSERT_TRUE(load_model_by_id("live_portrait", test_model("live_portrait/stitching.onnx"), ""));
  const auto model = get_loaded_model_as<ModelKind::live_portrait>("live_portrait");
  ASSERT_TRUE(model);
  // Each slot holds the session of its own file: the contract models differ in their inputs and outputs.
  const std::array<std::vector<std::string>, 6> inputs{{{"img"},
                                                        {"img"},
                                                        {"feature_3d", "kp_driving", "kp_source"},
                                                        {"input"},
                                                        {"input"},
                                                        {"input"}}};
  const std::array<size_t, 6> outputs{1, 7, 1, 1, 1, 1};
  // The index ties four lists together: parts, kLivePortraitPartFiles, inputs and outputs.
  // Reordering the parts means reordering the two arrays above. Index 1 stands out by its seven
  // outputs and index 2 by its three inputs, so a mix-up involving either is noticed.
  for (size_t i = 0; i < model->parts.size(); ++i) {
    const auto session = lock_session_slot(*model->parts[i]);
    EXPECT_EQ(session->input_names(), inputs[i]) << kLivePortraitPartFiles[i];
    EXPECT_EQ(session->output_names().size(), outputs[i]) << kLivePortraitPartFiles[i];
  }
  ASSERT_TRUE(model->landmark);
  EXPECT_EQ(lock_session_slot(*model->landmark->slot)->output_names().size(), 2u);  // a decoy, then the points
  EXPECT_EQ(*find_model_source("live_portrait"), ModelSource(LivePortraitSource{folder}));
  // With several sessions there is no single slot to publish under the id, so the slot map stays
  // empty although the model is loaded. Code that needs a session has to go through the record's
  // parts.
  EXPECT_EQ(find_session_slot("live_portrait"), nullptr);
  EXPECT_EQ(log.lines_containing("加载 live_portrait generator_fix_grid.onnx: " + folder + "/generator_fix_grid.onnx").size(),
            1u);
  EXPECT_EQ(log.lines_containing("加载 live_portrait landmark.onnx").size(), 2u);  // the path line and the found line
}

TEST_F(LoadModelTest, LivePortraitWithoutLandmarkUsesTheDenseLandmarks) {
  LogCapture log;
  ASSERT_TRUE(load_model_by_id("live_portrait", test_model("live_portrait_no_landmark/stitching.onnx"), ""));
  const auto model = get_loaded_model_as<ModelKind::live_portrait>("live_portrait");
  ASSERT_TRUE(model);
  // A missing landmark file is no failure: the load succeeds, the pointer stays null and one log
  // line tells of the fall-back. Users of the record must check the pointer before they use it.
  EXPECT_EQ(model->landmark, nullptr);
  EXPECT_EQ(log.lines_containing("未找到 live_portrait/landmark.onnx，智能替换裁切使用 2d106 点（可放入模型目录）").size(), 1u);
}

TEST_F(LoadModelTest, LivePortraitFailsOnAMissingPartOrAPathWithoutFolder) {
  TempFolder folder;
  // One part alone is in the folder, and it is the very file named in the call, so the failure
  // must come from looking for the others.
  fs::copy_file(test_model("affine.onnx"), folder.path() / "appearance_feature_extractor.onnx");
  const auto missing_part = load_model_by_id("live_portrait", (folder.path() / "appearance_feature_extractor.onnx").string(), "");
  ASSERT_FALSE(missing_part);
  EXPECT_TRUE(missing_part.error().message.starts_with("[AI_ENGINE_MODEL_LOAD_FAILED:")) << missing_part.error().message;
  // A load that fails partway leaves neither record nor source behind, which also means that a
  // later attempt is not taken for a repeat and skipped.
  EXPECT_FALSE(get_loaded_model("live_portrait"));
  EXPECT_FALSE(find_model_source("live_portrait"));

  // std::filesystem gives "/" as the parent of "/", not an empty path, yet this input has to count
  // as having no parent folder. The error is plain text here, without the coded prefix that a
  // missing part gets.
  const auto no_folder = load_model_by_id("live_portrait", "/", "");
  ASSERT_FALSE(no_folder);
  EXPECT_EQ(no_folder.error().message, "live_portrait 路径无父目录");
}

TEST_F(LoadModelTest, WithTheModelInTheBundleNoFileIsNeeded) {
  const auto affine = file_bytes(test_model("affine.onnx"));
  std::map<std::string, std::vector<uint8_t>> entries;
  // Bundle keys are written with forward slashes, while the loads below ask for "bundle\\" plus
  // the name. They match only if separators are made alike before the lookup.
  for (const PlainCase& c : plain_cases()) entries["bundle/" + c.id + ".onnx"] = affine;
  // This entry needs the real x2 model, because the output shape is checked below: 2 by 2 becomes
  // 4 by 4. The live_portrait parts can all be the affine model, as nothing is run through them
  // here.
  entries["real_esrgan/RealESRGAN_x2.onnx"] = file_bytes(test_model("real_esrgan/RealESRGAN_x2.onnx"));
  for (const char* part : {"appearance_feature_extractor.onnx", "motion_extractor.onnx", "generator_fix_grid.onnx",
                           "stitching.onnx", "stitching_eye.onnx", "stitching_lip.onnx"}) {
    entries[std::string("live_portrait/") + part] = affine;
  }
  OpenTestBundle bundle(entries);
  LogCapture log;
  for (const PlainCase& c : plain_cases()) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(load_model_api(c.id, "/not/on/disk/" + c.id + ".onnx", "bundle\\" + c.id + ".onnx"));
    EXPECT_EQ(run_affine(*slot_of(c.id), -1.0f), affine_expected(-1.0f));
  }
  // Each plain load logs one embedded line. The count is taken before the super-resolution and
  // live_portrait loads, so it equals the number of plain cases.
  EXPECT_EQ(log.lines_containing("(embedded)").size(), plain_cases().size());

  ASSERT_TRUE(load_model_api("super_resolution", "/not/on/disk/x2.onnx", "real_esrgan/RealESRGAN_x2.onnx"));
  EXPECT_EQ(run_shape(*slot_of("super_resolution"), {1, 3, 2, 2}), (std::vector<int64_t>{1, 3, 4, 4}));

  ASSERT_TRUE(load_model_api("live_portrait", "/not/on/disk/live_portrait/stitching.onnx", "live_portrait/stitching.onnx"));
  EXPECT_EQ(log.lines_containing("加载 live_portrait stitching_lip.onnx: embedded").size(), 1u);
  // The bundle was given six parts and no landmark.onnx, so the optional model stays null here as
  // it does with a folder on disk.
  EXPECT_EQ(get_loaded_model_as<ModelKind::live_portrait>("live_portrait")->landmark, nullptr);
}

// The recogniser of chinese_ner comes from its own module; this one only keeps what the loader hands it.
class RecordingNerModel final : public ChineseNerModel {
 public:
  RecordingNerModel(SessionSlot slot, std::string tokenizer) : slot_(std::move(slot)), tokenizer_(std::move(tokenizer)) {}
  const SessionSlot& session_slot() const override { return slot_; }
  // Not part of the base class, so a test has to cast the record back to this type to read it. The
  // string is the path of the tokenizer file, not its contents.
  const std::string& tokenizer() const { return tokenizer_; }

 private:
  SessionSlot slot_;
  std::string tokenizer_;
};

// Has to run before a chinese_ner load; with no builder installed the id is refused as
// unsupported. Since this builder makes nothing but RecordingNerModel, the static casts in the
// tests below are valid.
void install_recording_ner_builder() {
  install_chinese_ner_builder([](SessionSlot slot, const std::string& tokenizer)
                                  -> std::expected<std::shared_ptr<ChineseNerModel>, EngineError> {
    return std::make_shared<RecordingNerModel>(std::move(slot), tokenizer);
  });
}

TEST_F(LoadModelTest, ChineseNerFromTheBundleWritesItsTokenizerToAPrivateFolder) {
  install_recording_ner_builder();
  TempFolder temp;
  // Set before the load, so that the tokenizer is written under this test's own folder and not the
  // system's temporary folder.
  ScopedEnv tmpdir("TMPDIR", temp.path().string());
  const std::vector<uint8_t> tokenizer{'{', '"', 'v', '"', ':', '1', '}'};
  OpenTestBundle bundle({{"chinese_ner/model_quantized.onnx", file_bytes(test_model("affine.onnx"))},
                         {"chinese_ner/tokenizer.json", tokenizer}});
  // The model path is not on disk, so both the model and its tokenizer have to come out of the
  // bundle.
  ASSERT_TRUE(load_model_api("chinese_ner", "/not/on/disk/model_quantized.onnx", "chinese_ner/model_quantized.onnx"));

  const auto written = temp.path() / fmt::format("vexilo_ai-{}", ::geteuid()) / "embedded_models" / "chinese_ner" /
                       "tokenizer.json";
  const auto model = std::static_pointer_cast<RecordingNerModel>(get_loaded_model_as<ModelKind::chinese_ner>("chinese_ner"));
  ASSERT_TRUE(model);
  EXPECT_EQ(model->tokenizer(), written.string());
  EXPECT_EQ(file_bytes(written), tokenizer);
  EXPECT_EQ(model->session_slot(), find_session_slot("chinese_ner"));
  // The source holds the path of the written tokenizer next to the two model paths, not the bundle
  // key it came from.
  EXPECT_EQ(*find_model_source("chinese_ner"),
            ModelSource(ChineseNerSource{"/not/on/disk/model_quantized.onnx", "chinese_ner/model_quantized.onnx",
                                         written.string()}));
  struct stat info {};
  // Three steps up from tokenizer.json: chinese_ner, embedded_models, then the folder named after
  // the effective user id. That last one is what must be private.
  ASSERT_EQ(::stat(written.parent_path().parent_path().parent_path().c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also holds, leaving the permissions: all rights
  // for the owner, none for anyone else.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(LoadModelTest, ChineseNerPrefersTheTokenizerBesideItsFileAndNeedsOne) {
  install_recording_ner_builder();
  TempFolder folder;
  const auto model_file = folder.path() / "model_quantized.onnx";
  fs::copy_file(test_model("affine.onnx"), model_file);
  // The model file is in place but no tokenizer lies beside it and no bundle is opened, so the
  // load has to fail instead of registering a model without one.
  const auto missing = load_model_by_id("chinese_ner", model_file.string(), "chinese_ner/model_quantized.onnx");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "中文 NER tokenizer 不存在");
  EXPECT_FALSE(get_loaded_model("chinese_ner"));

  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the load below reads the folder.
  std::ofstream(folder.path() / "tokenizer.json") << "{}";
  // The same call now succeeds, which it can do only because the failed attempt registered
  // nothing.
  ASSERT_TRUE(load_model_by_id("chinese_ner", model_file.string(), "chinese_ner/model_quantized.onnx"));
  const auto model = std::static_pointer_cast<RecordingNerModel>(get_loaded_model_as<ModelKind::chinese_ner>("chinese_ner"));
  EXPECT_EQ(model->tokenizer(), (folder.path() / "tokenizer.json").string());
}

TEST_F(LoadModelTest, TheTokenizerFolderMustBeTheUsersOwn) {
  TempFolder temp;
  const fs::path user_folder = temp.path() / fmt::format("vexilo_ai-{}", ::geteuid());
  const std::vector<uint8_t> bytes{'a', 'b'};

  // Written, then overwritten.
  ASSERT_TRUE(write_embedded_tokenizer_in(temp.path(), bytes));
  // One byte over the earlier two: the file must be truncated, or the old second byte would remain
  // after the new one.
  const auto path = write_embedded_tokenizer_in(temp.path(), std::vector<uint8_t>{'c'});
  ASSERT_TRUE(path);
  EXPECT_EQ(file_bytes(*path), std::vector<uint8_t>{'c'});

  // A folder that others may enter, or a link put in its place, is refused.
  fs::permissions(user_folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  const auto shared = write_embedded_tokenizer_in(temp.path(), bytes);
  ASSERT_FALSE(shared);
  EXPECT_TRUE(shared.error().message.starts_with("创建临时 tokenizer 目录失败: ")) << shared.error().message;

  // The folder has to go first, as a link cannot be created under a name that is taken.
  fs::remove_all(user_folder);
  TempFolder elsewhere;
  fs::create_directory_symlink(elsewhere.path(), user_folder);
  const auto linked = write_embedded_tokenizer_in(temp.path(), bytes);
  ASSERT_FALSE(linked);
  EXPECT_TRUE(linked.error().message.starts_with("创建临时 tokenizer 目录失败: ")) << linked.error().message;
  // A refusal alone is not enough: nothing may have been written through the link before it was
  // noticed.
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

}  // namespace
}  // namespace engine::testing
