// The registry maps and the release rules of the three classes of models.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "models/model_runtime_fixture.h"
#include "models/model_runtime_functions.h"
#include "models/onnx_ep_policy.h"
#include "models/onnx_runtime/session_builder.h"
#include "models/registry/engine_hooks.h"
#include "models/registry/loaded_models.h"
#include "models/registry/model_ids.h"
#include "models/registry/model_lifecycle.h"
#include "models/registry/model_sources.h"
#include "models/registry/session_slots.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

// Throws on failure because the fatal ASSERT macros work only in functions that return void. The
// exception still ends the test that called it.
ModelSession affine_session() {
  auto session = create_model_session("test_model", test_model("affine.onnx"));
  if (!session) throw std::runtime_error(session.error().text());
  return std::move(*session);
}

// Enters `id` in all three maps as the loader does for a generic model.
void register_test_model(std::string_view id) {
  // The two paths are merely recorded as the source and need not exist; the session comes from
  // affine.onnx. For rtmpose the source reads /models/rtmpose.onnx and rtmpose.onnx.
  register_generic_model(id, "/models/" + std::string(id) + ".onnx", std::string(id) + ".onnx", affine_session());
}

// Not the opposite of fully_gone: an id present in one or two of the maps makes both false. A test
// for release therefore has to ask for fully_gone and not merely for the absence of this.
bool fully_registered(std::string_view id) {
  return get_loaded_model(id).has_value() && find_session_slot(id) != nullptr && find_model_source(id).has_value();
}

bool fully_gone(std::string_view id) {
  return !get_loaded_model(id) && find_session_slot(id) == nullptr && !find_model_source(id);
}

// Records a Core ML failure while acceleration is on, which must name the CPU as the next
// provider, then turns the switch off again. The pin outlives the switch, so tests can check it
// afterwards. The ASSERT leaves only this helper, not the test that calls it.
void pin(std::string_view id) {
  configure_onnx_acceleration(true);
  ASSERT_EQ(record_ep_failure(id, ExecutionProvider::core_ml), ExecutionProvider::cpu);
  configure_onnx_acceleration(false);
}

class ModelRegistryTest : public ModelRuntimeTest {};

TEST_F(ModelRegistryTest, IdListsInTheirOrder) {
  EXPECT_EQ(get_basic_model_ids(),
            (std::vector<std::string>{"face_detection", "face_recognition", "face_quality", "landmark_106", "saliency",
                                      "face_parsing", "face_mesh", "dinov2_scene", "eye_classifier"}));
  EXPECT_EQ(get_deferred_model_ids(),
            (std::vector<std::string>{"ocr", "chinese_ner", "live_portrait", "portrait_generator", "skin_seg",
                                      "flaw_detection", "flaw_inpainting", "rtmpose", "fbbr", "lama_inpaint"}));
  // The feature ids must stay out of both lists, because the release rules differ: clearing the
  // registry spares them, and the deferred release ignores them.
  for (std::string_view id : kFeatureModelIds) {
    EXPECT_FALSE(is_basic_model_id(id) || is_deferred_model_id(id)) << id;
  }
}

TEST_F(ModelRegistryTest, AGenericModelIsItsSlotInAllThreeMaps) {
  register_test_model("portrait_generator");
  ASSERT_TRUE(fully_registered("portrait_generator"));
  const auto entry = get_loaded_model("portrait_generator");
  EXPECT_EQ(entry->kind(), ModelKind::generic);
  // The record and the slot map share one handle here, as the record of a generic model has
  // nothing besides its slot.
  EXPECT_EQ(entry->as<ModelKind::generic>(), find_session_slot("portrait_generator"));
  EXPECT_EQ(portrait_generator_session(), find_session_slot("portrait_generator"));
  EXPECT_EQ(*find_model_source("portrait_generator"),
            ModelSource(PlainFileSource{"/models/portrait_generator.onnx", "portrait_generator.onnx"}));
  // Another kind counts as not loaded.
  EXPECT_EQ(entry->as<ModelKind::saliency>(), nullptr);
  EXPECT_EQ(get_loaded_model_as<ModelKind::face_mesh>("portrait_generator"), nullptr);
}

TEST_F(ModelRegistryTest, PortraitGeneratorOfAnotherKindHasNoSession) {
  // The id is loaded, but under a kind whose record is not a bare slot. The accessor has to answer
  // null instead of reading it as one.
  register_loaded_model("portrait_generator",
                        LoadedModel::of<ModelKind::saliency>(std::make_shared<SlotModel>(make_session_slot(affine_session()))));
  EXPECT_EQ(portrait_generator_session(), nullptr);
}

TEST_F(ModelRegistryTest, AReplacedRecordLivesUntilItsLastHolderLetsGo) {
  auto first = std::make_shared<SlotModel>(make_session_slot(affine_session()));
  const std::weak_ptr<SlotModel> first_alive = first;
  // Moving the pointer in gives up the local reference. Otherwise it would keep the first record
  // alive to the end of the test and the weak pointer could not expire.
  register_loaded_model("saliency", LoadedModel::of<ModelKind::saliency>(std::move(first)));
  auto held = get_loaded_model_as<ModelKind::saliency>("saliency");

  register_loaded_model("saliency",
                        LoadedModel::of<ModelKind::saliency>(std::make_shared<SlotModel>(make_session_slot(affine_session()))));
  EXPECT_NE(get_loaded_model_as<ModelKind::saliency>("saliency"), held);
  ASSERT_FALSE(first_alive.expired());
  // The holder finishes its inference on its own handle.
  EXPECT_EQ(run_affine(*held->slot, 3.0f), affine_expected(3.0f));
  // After the replacement this was the last owner, so the record must die here. If it did not,
  // something in the registry would still be holding it.
  held.reset();
  EXPECT_TRUE(first_alive.expired());
}

TEST_F(ModelRegistryTest, ReleasingADeferredModelDropsItAndItsPin) {
  LogCapture log;
  register_test_model("rtmpose");
  pin("rtmpose");
  release_deferred_model("  rtmpose\n");
  EXPECT_TRUE(fully_gone("rtmpose"));
  // The pin goes with the model, so a later load of rtmpose is free to try the GPU again. A
  // feature release, tested below, keeps it.
  EXPECT_FALSE(is_cpu_pinned("rtmpose"));
  EXPECT_EQ(log.lines_containing("已释放延后模型: rtmpose").size(), 1u);
  EXPECT_EQ(log.lines_containing("已释放缓存内存").size(), 1u);
}

TEST_F(ModelRegistryTest, ReleasingAnIdOutsideTheDeferredListDoesNothing) {
  register_test_model("face_detection");
  register_test_model("face_restoration");
  pin("face_detection");
  LogCapture log;
  for (const char* id : {"face_detection", "face_restoration", "no_such_model", ""}) {
    SCOPED_TRACE(id);
    release_deferred_model(id);
  }
  EXPECT_TRUE(fully_registered("face_detection"));
  EXPECT_TRUE(fully_registered("face_restoration"));
  EXPECT_TRUE(is_cpu_pinned("face_detection"));
  EXPECT_TRUE(log.lines_containing("已释放延后模型").empty());
  // One line for each of the four ids, the empty one included: cached memory is freed even when
  // the id matches nothing and no model is dropped.
  EXPECT_EQ(log.lines_containing("已释放缓存内存").size(), 4u);
}

TEST_F(ModelRegistryTest, ReleasingADeferredModelThatIsNotLoadedStillLogs) {
  LogCapture log;
  // The log line tells of the request, not of a removal: fbbr was not registered, and the call
  // still logs it.
  release_deferred_model_by_id("fbbr");
  EXPECT_EQ(log.lines_containing("已释放延后模型: fbbr").size(), 1u);
}

TEST_F(ModelRegistryTest, ReleasingTextRecognitionDropsBothEntriesAndTheEngine) {
  // The fall-back engine's record belongs to its own module; an empty handle that owns something stands in.
  const auto owner = std::make_shared<int>(1);
  for (const char* id : {"ocr", "ocr_fast"}) {
    // The aliasing constructor gives a handle that points to null but shares ownership of owner.
    // With both entries registered its use count is 3: the local and two records.
    register_loaded_model(id, LoadedModel::of<ModelKind::ocr_fallback>(std::shared_ptr<OcrFallbackEngine>(owner, nullptr)));
  }
  int engine_releases = 0;
  install_text_recognition_hooks({.release = [&engine_releases] { ++engine_releases; }, .rebuild_on_cpu = nullptr});
  release_deferred_model_by_id("ocr");
  EXPECT_FALSE(get_loaded_model("ocr"));
  EXPECT_FALSE(get_loaded_model("ocr_fast"));
  // Releasing the one id "ocr" drops two entries but calls the hook once, not once for each entry.
  EXPECT_EQ(engine_releases, 1);
  // Back to the local reference alone, so both records were really destroyed and not just hidden
  // from lookup.
  EXPECT_EQ(owner.use_count(), 1);
}

TEST_F(ModelRegistryTest, ReleasingAFeatureModelKeepsItsPin) {
  LogCapture log;
  register_test_model("portrait_matting");
  pin("portrait_matting");
  release_feature_model("portrait_matting");
  EXPECT_TRUE(fully_gone("portrait_matting"));
  EXPECT_TRUE(is_cpu_pinned("portrait_matting"));
  EXPECT_EQ(log.lines_containing("已释放可选模型: portrait_matting").size(), 1u);

  // lama_inpaint is a deferred model, so the feature release must leave it in all three maps and
  // log nothing.
  register_test_model("lama_inpaint");
  release_feature_model("lama_inpaint");
  EXPECT_TRUE(fully_registered("lama_inpaint"));
  EXPECT_TRUE(log.lines_containing("已释放可选模型: lama_inpaint").empty());
}

TEST_F(ModelRegistryTest, AHandleTakenBeforeAFeatureReleaseFinishesItsRun) {
  register_test_model("face_restoration");
  // Looked up as generic because the test helper registers each id that way, whatever kind the
  // loader would give it.
  const SessionSlot held = get_loaded_model_as<ModelKind::generic>("face_restoration");
  release_feature_model("face_restoration");
  EXPECT_FALSE(get_loaded_model("face_restoration"));
  // The handle alone keeps the session usable after its map entry is gone, so a release does not
  // have to wait for running inference.
  EXPECT_EQ(run_affine(*held, 5.0f), affine_expected(5.0f));
}

TEST_F(ModelRegistryTest, ClearingDropsBasicAndDeferredModelsAndPinsButKeepsFeatureModels) {
  LogCapture log;
  clear_basic_models();  // an empty registry clears without complaint
  // Two basic ids, two deferred ones and the three feature ids, with a pin for one of each class
  // below.
  for (std::string_view id : {"face_detection", "eye_classifier", "live_portrait", "lama_inpaint", "face_restoration",
                              "super_resolution", "portrait_matting"}) {
    register_test_model(id);
  }
  pin("face_detection");
  pin("live_portrait");
  pin("super_resolution");
  clear_basic_models();
  for (std::string_view id : {"face_detection", "eye_classifier", "live_portrait", "lama_inpaint"}) {
    EXPECT_TRUE(fully_gone(id)) << id;
    EXPECT_FALSE(is_cpu_pinned(id)) << id;
  }
  for (std::string_view id : {"face_restoration", "super_resolution", "portrait_matting"}) {
    EXPECT_TRUE(fully_registered(id)) << id;
  }
  // The pin follows the rule for its class: super_resolution keeps both its model and its pin,
  // while face_detection and live_portrait lose both.
  EXPECT_TRUE(is_cpu_pinned("super_resolution"));
  // The clear of the empty registry at the top logs too, so there are two lines.
  EXPECT_EQ(log.lines_containing("[onnx] 已清空基础与延后模型注册表").size(), 2u);
}

TEST_F(ModelRegistryTest, DroppingSuperResolutionEntriesLeavesItsLoadedEntry) {
  register_test_model("super_resolution");
  drop_super_resolution_entries();
  // Only the slot and the source are dropped. In this state the id is neither fully registered nor
  // fully gone, so the loaded map alone does not prove that a slot exists.
  EXPECT_TRUE(get_loaded_model("super_resolution"));
  EXPECT_EQ(find_session_slot("super_resolution"), nullptr);
  EXPECT_FALSE(find_model_source("super_resolution"));
}

}  // namespace
}  // namespace engine::testing
