// A roster database and the real engine library with the generated contract face models as its basic models;
// a controller for a project built on the fixture's seams, and the long tasks run to their end on its clock.
#pragma once

#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_system_api.h"
#include "group_photo_roster/controller/gpr_detail_engine.h"
#include "group_photo_roster/controller/gpr_detected_faces.h"
#include "group_photo_roster/controller/gpr_project_detail_controller.h"
#include "group_photo_roster_data/gpr_data_fixture.h"
#include "service/native/person_name_extractor.h"
#include "support/contract_face_models.h"
#include "support/pump_until.h"
#include "support/recording_telemetry.h"
#include "utils/event_bus.h"
#include "widgets_shared/recording_view_util.h"

namespace gpr_e2e {

class GprRealEngineFixture : public gpr_test::GprDataFixture {
 protected:
  static void SetUpTestSuite() {
    if (!EngineLib::instance().isInitialised()) initEngineLib();
  }
  void SetUp() override {
    GprDataFixture::SetUp();
    test_support::runUntilDone(EngineApi::clearBasicModels());
    test_support::loadContractFaceModels();
  }
  void TearDown() override {
    test_support::runUntilDone(EngineApi::clearBasicModels());
    GprDataFixture::TearDown();
  }

  // The embedding the engine gives each photo on its own, through the roster's client: each photo's
  // highest-scoring face, or with `largest` its largest, as the matchings choose them.
  std::vector<std::vector<float>> engineEmbeddings(const QStringList& paths, bool largest = false) {
    GprFacePipelineCalls calls;
    calls.streamStarted = [](std::function<void()>) {};
    calls.onItem = [](const bridge::ClusterProgress&) { return true; };
    calls.stillWanted = [] { return true; };
    const std::optional<bridge::ClusterResult> result =
        test_support::runUntilDone(engine.runFacePipeline(gprSinglePhotoFaceRequest(paths), calls));
    std::vector<std::vector<float>> embeddings;
    if (!result) return embeddings;
    for (const QString& path : paths) {
      const bridge::ImageFaceResult* image = gprImageResultFor(*result, path);
      const std::optional<std::size_t> chosen = image ? gprBestIdFaceIndex(*image, largest) : std::nullopt;
      if (!chosen || *chosen >= image->embeddings.size()) return {};
      embeddings.push_back(image->embeddings[*chosen]);
    }
    return embeddings;
  }

  GprProjectDetailControllerDeps controllerDeps(PersonNameExtractor& names, FilePickers pickers = {}) {
    const auto noPack = [](QString) -> QCoro::Task<> { co_return; };
    return GprProjectDetailControllerDeps{.database = database(), .events = events, .view = view, .engine = engine,
                                          .telemetry = telemetry, .nameExtractor = names, .ensurePack = noPack,
                                          .releasePack = noPack, .enginesReady = [] { return true; },
                                          .clock = clock(), .pickers = std::move(pickers)};
  }

  // A long task through its progress dialog's settling wait to its end.
  void runLongTask(QCoro::Task<> task) {
    ASSERT_TRUE(test_support::pumpUntil([&] { return task.isReady() || clock()->pendingTimers() > 0; }));
    clock()->advanceBy(GprProjectDetailController::kProgressDialogSettleMs);
    test_support::runUntilDone(std::move(task));
  }

  GprDetailEngineClient engine{engineClient()};
  EventBus events;
  RecordingViewUtil view;
  RecordingTelemetry telemetry;
  PersonNameExtractor noNames{[](const QString&) -> std::expected<QString, QString> { return QString(); },
                              [](QStringList texts) -> QCoro::Task<QList<std::optional<QString>>> {
                                co_return QList<std::optional<QString>>(texts.size());
                              }};
};

}  // namespace gpr_e2e
