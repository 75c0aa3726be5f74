/*
 * Builds the controller under test and plays both partners of a scene split: the user clicking
 * through the dialogs and the engine answering over the fake bridge. A test starts the flow, then
 * calls startSplit, awaitSplitCall, finishSplit and closeEditor in that order, since each step
 * waits for something the one before sets off. The SplitCall decoded from the sent arguments
 * carries the stream port that finishSplit needs. storedGroups reads the tables with its own SQL.
 */
#include "face_cluster_scenes/scene_split_fixture.h"

#include <QRadioButton>
#include <bridge/bridge_reader.h>

namespace fc_scenes_test {

std::unique_ptr<FcProjectDetailController> SceneSplitTest::makeSplitController(std::int64_t projectId) {
  Project project;
  project.id = projectId;
  project.path = QStringLiteral("/nowhere");
  // The readiness lambda reads modelsReady through `this` each time it is called, so the fixture
  // must outlive the controller.
  FcProjectDetailContext context{database(), FaceClusterService(lib.client()), [this] { return modelsReady; }, view,
                                 events, clock()};
  context.enginesLoaded = heldBasicLoad();
  auto controller = std::make_unique<FcProjectDetailController>(project, std::move(context));
  // The using-declaration gives this pointer the type of a member of FcSceneSplitFlow itself, so
  // it applies to the controller's flow without a cast.
  FcSceneSplitModels& models = controller->sceneSplit().*(&SplitFlowAccess::_models);
  models.resolve = [](QString relativePath) -> QCoro::Task<QString> { co_return QStringLiteral("/models/") + relativePath; };
  models.isSceneModelResolvable = [this]() -> QCoro::Task<bool> { co_return sceneModelFound; };
  await(controller->refreshProject());
  return controller;
}

void SceneSplitTest::startSplit(std::optional<FcSceneSplitMode> mode) {
  FcSceneSplitConfirmDialog* dialog = awaitContent<FcSceneSplitConfirmDialog>("the options dialog did not open");
  ASSERT_NE(dialog, nullptr);
  if (mode) QTest::mouseClick(dialog->modeButton(*mode), Qt::LeftButton);
  QTest::mouseClick(dialog->startButton(), Qt::LeftButton);
}

SplitCall SceneSplitTest::awaitSplitCall() {
  const auto function = bridge::FunctionId::fc_scene_split_with_progress;
  pumpUntil([&] { return callIndex(function).has_value(); }, "the flow did not start the split");
  SplitCall decoded;
  decoded.index = *callIndex(function);
  using bridge::read;
  // The arguments carry no field names, so these reads must keep the order and types in which the
  // app writes them.
  bridge::BridgeReader reader(fake.dispatched.at(decoded.index).arguments, bridge::Direction::app_to_engine);
  decoded.sceneModel = read<std::string>(reader);
  decoded.saliencyModel = read<std::optional<std::string>>(reader);
  decoded.mode = read<uint32_t>(reader);
  decoded.sensitivity = read<double>(reader);
  decoded.paths = read<std::vector<std::string>>(reader);
  decoded.port = read<bridge::StreamPort>(reader).port;
  // Leftover bytes would mean that the app sends an argument this decoder does not know.
  EXPECT_EQ(reader.remaining(), 0u);
  return decoded;
}

void SceneSplitTest::finishSplit(const SplitCall& call, const std::vector<int32_t>& labels) {
  // Closing the stream is what makes the flow fetch the labels, so the close has to come before
  // the wait below.
  ASSERT_TRUE(fake.post(call.port, test_support::closeMessage()));
  const auto take = bridge::FunctionId::fc_take_scene_split_labels;
  pumpUntil([&] { return callIndex(take).has_value(); }, "the labels were not fetched");
  answer(*callIndex(take), test_support::successMessage(labels));
}

void SceneSplitTest::closeEditor() {
  FcEditScenesDialog* editor = awaitContent<FcEditScenesDialog>("the scene editor did not open");
  ASSERT_NE(editor, nullptr);
  QTest::mouseClick(editor->closeButton(), Qt::LeftButton);
}

std::vector<StoredGroup> SceneSplitTest::storedGroups(std::int64_t projectId) {
  return await(database().run([projectId](SqliteConnection& db) {
    SqliteStatement groups = db.prepare("SELECT id, name, sort_order FROM fc_scene_clusters WHERE project_id = ? ORDER BY sort_order, id");
    groups.bind(1, projectId);
    std::vector<StoredGroup> stored;
    while (groups.step()) {
      // Columns count from 0 and bound parameters from 1: text(1) is the name, int64(0) the id.
      StoredGroup group{groups.text(1), groups.int64(2), {}};
      SqliteStatement links = db.prepare("SELECT image_id FROM fc_image_scenes WHERE scene_cluster_id = ? ORDER BY image_id");
      links.bind(1, groups.int64(0));
      while (links.step()) group.imageIds.push_back(links.int64(0));
      stored.push_back(group);
    }
    return stored;
  }));
}

}  // namespace fc_scenes_test
