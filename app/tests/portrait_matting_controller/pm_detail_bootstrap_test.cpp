// An open matting project getting ready, on a real database with a recording engine: photos, specifications
// and the model check together; the warm-up overlay only while the engine is cold (again after a release);
// the photos the project was created with imported once, also after a download; a failed warm-up reported
// with the import still possible.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <memory>

#include "pm_fake_detail_view.h"
#include "pm_project_fixture.h"
#include "pm_recording_engine.h"
#include "portrait_matting/controller/pm_detail_bootstrap.h"
#include "portrait_matting/controller/pm_project_detail_controller.h"
#include "portrait_matting/data/pm_edit_store.h"
#include "portrait_matting/data/pm_image_repository.h"
#include "portrait_matting/data/pm_project_repository.h"
#include "portrait_matting/service/portrait_matting_service.h"
#include "utils/event_bus.h"

namespace pm_bootstrap_test {
namespace {

using FakeView = pm_test::PmFakeDetailView;

// Each test opens a page, which means a fresh service, detail controller and bootstrap over one
// project, and then awaits the bootstrap's run. The matting state and the engine outlive the
// pages, so a test can open a second page and see whether the engine still counts as warm. Overlay
// messages, releases and specification loads are counted through the callbacks given to the
// bootstrap. The single specification here is the one that imported photos are expected to take.
IdPhotoSpecsConfig specs() {
  return IdPhotoSpecsConfig::parseConfigPayload(QJsonArray{QJsonObject{
      {"id", "one_inch"}, {"name", "一寸"}, {"category", "standard"}, {"widthPx", 295}, {"heightPx", 413}}});
}

class PmDetailBootstrapTest : public pm_test::PmProjectFixture {
 protected:
  // The project is created once, in the database, so that reopening the page finds the same
  // project and its photos.
  void SetUp() override {
    PmProjectFixture::SetUp();
    projects = std::make_shared<PmProjectRepository>(database(), clock());
    images = std::make_shared<PmImageRepository>(database(), clock());
    projectId = await(projects->createProject(QStringLiteral("客户A")));
  }
  void TearDown() override {
    // The page is closed before the base class tears down, since closing may still need the
    // database.
    closePage();
    PmProjectFixture::TearDown();
  }
  // Opens the page's logic over a fresh service that shares the process's matting state.
  void open(QStringList importPaths = {}) {
    // The old page must be gone before its service is replaced on the next line, because the
    // detail controller and the bootstrap were given that service.
    closePage();
    // Whether the engine is warm is kept in the shared state and not in the service, so a new
    // service does not by itself bring the overlay back.
    service = std::make_unique<PortraitMattingService>(state, engine);
    detail = std::make_unique<PmProjectDetailController>(PmProjectDetailDeps{.view = view,
                                                                             .project = *await(projects->getProject(projectId)),
                                                                             .projects = projects,
                                                                             .images = images,
                                                                             .store = store,
                                                                             .matting = *service,
                                                                             .events = events,
                                                                             .clock = clock()});
    bootstrap = std::make_unique<PmDetailBootstrap>(PmDetailBootstrapDeps{
        .detail = *detail,
        .matting = *service,
        .view = view,
        .loadSpecs = [this]() -> QCoro::Task<std::optional<IdPhotoSpecsConfig>> {
          ++specLoads;
          co_return specs();
        },
        .showLoading = [this](const QString& message) { overlays << message; },
        .releaseLoading = [this] { ++releases; },
        .initialImportPaths = std::move(importPaths),
        .debugLog = [this](const QString& line) { logs << line; },
    });
  }
  // Does nothing when no page is open, which lets open() and TearDown() call it without checking.
  // The bootstrap goes before the detail controller it was given, and the controller is destroyed
  // only after its close has ended.
  void closePage() {
    if (!detail) return;
    bootstrap.reset();
    await(detail->close());
    detail.reset();
  }
  QStringList importedPaths() const {
    QStringList paths;
    for (const PmImage& image : detail->images()) paths << image.path;
    return paths;
  }

  FakeView view;
  pm_test::PmRecordingEngine engine;
  // One state for the whole test, standing for the process; the pages share it.
  std::shared_ptr<PmMattingServiceState> state = std::make_shared<PmMattingServiceState>();
  std::unique_ptr<PortraitMattingService> service;
  std::shared_ptr<PmProjectRepository> projects;
  std::shared_ptr<PmImageRepository> images;
  std::shared_ptr<PmEditStore> store = std::make_shared<PmEditStore>();
  EventBus events;
  std::int64_t projectId = 0;
  std::unique_ptr<PmProjectDetailController> detail;
  std::unique_ptr<PmDetailBootstrap> bootstrap;
  QStringList overlays;
  int releases = 0;
  int specLoads = 0;
  QStringList logs;
};

TEST_F(PmDetailBootstrapTest, WithTheModelPresentItWarmsUpUnderTheOverlayThenImportsTheCreationsPhotosOnce) {
  open({QStringLiteral("/shots/a.jpg"), QStringLiteral("/shots/b.jpg")});
  // The model check counts as running from construction, before run() is called, so the page never
  // starts out looking checked.
  EXPECT_TRUE(bootstrap->checkingModels());
  await(bootstrap->run());
  EXPECT_FALSE(bootstrap->checkingModels());
  EXPECT_FALSE(detail->loading());
  EXPECT_TRUE(detail->modelsReady());
  ASSERT_TRUE(detail->specsConfig().has_value());
  EXPECT_EQ(specLoads, 1);
  EXPECT_EQ(overlays, QStringList{QStringLiteral("正在初始化抠图引擎")});
  // One release for the one overlay: the two counts have to match, or the overlay would stay or be
  // released twice.
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(engine.count(QStringLiteral("warmup")), 1);
  EXPECT_EQ(importedPaths(), (QStringList{"/shots/a.jpg", "/shots/b.jpg"}));
  // The import comes after the specifications have loaded, so the photos already carry the loaded
  // one's id.
  for (const PmImage& image : detail->images()) EXPECT_EQ(image.idPhotoSpecId, QStringLiteral("one_inch"));

  // Both calls repeat steps that run() has done. The list of paths has been used up and the engine
  // is warm, so neither imports again nor shows an overlay.
  await(bootstrap->onModelsDownloaded());
  await(bootstrap->warmupWithOverlay());
  EXPECT_EQ(importedPaths().size(), 2) << "the creation's photos are imported once";
  EXPECT_EQ(overlays.size(), 1) << "a warm engine needs no overlay";
}

TEST_F(PmDetailBootstrapTest, AMissingModelWaitsForTheDownloadThenChecksAgainWarmsUpAndImports) {
  // Must be set before the page opens and checks. The entry pairs a model's address with the local
  // path where the file is expected.
  engine.missing.insert(QStringLiteral("https://models/birefnet.onnx"), QStringLiteral("/models/birefnet.onnx"));
  open({QStringLiteral("/shots/a.jpg")});
  await(bootstrap->run());
  EXPECT_FALSE(bootstrap->checkingModels());
  EXPECT_FALSE(detail->modelsReady());
  EXPECT_EQ(bootstrap->lastCheck().missingFiles.size(), qsizetype{1}) << "what the download prompt lists";
  EXPECT_TRUE(overlays.isEmpty());
  EXPECT_EQ(engine.count(QStringLiteral("warmup")), 0);
  // The paths are not dropped when the model is missing; they wait for onModelsDownloaded() below.
  EXPECT_TRUE(importedPaths().isEmpty());

  // Stands for the finished download: the next check finds nothing missing.
  engine.missing = {};
  await(bootstrap->onModelsDownloaded());
  EXPECT_TRUE(detail->modelsReady());
  EXPECT_FALSE(bootstrap->checkingModels());
  EXPECT_EQ(overlays.size(), 1);
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(importedPaths(), QStringList{"/shots/a.jpg"});
}

TEST_F(PmDetailBootstrapTest, AfterTheEngineIsReleasedTheNextPageShowsTheWarmUpOverlayAgain) {
  open();
  await(bootstrap->run());
  // A second page over the same state; its run must find the engine warm.
  open();
  await(bootstrap->run());
  EXPECT_EQ(overlays.size(), 1) << "warm within the process: no overlay for the second page";
  // Releasing makes the shared state cold again, so the third page warms up a second time. Three
  // pages thus give two overlays, two releases and two warm-ups.
  await(service->releaseEngine());
  open();
  await(bootstrap->run());
  EXPECT_EQ(overlays.size(), 2);
  EXPECT_EQ(releases, 2);
  EXPECT_EQ(engine.count(QStringLiteral("warmup")), 2);
}

TEST_F(PmDetailBootstrapTest, AFailedWarmUpIsReportedReleasesTheOverlayAndLeavesImportPossible) {
  engine.failNextWarmup = true;
  open({QStringLiteral("/shots/a.jpg")});
  await(bootstrap->run());
  // The overlay is released on the failing path as well; without that it would cover the page for
  // good.
  EXPECT_EQ(releases, 1);
  ASSERT_FALSE(view.infoBars.isEmpty());
  EXPECT_TRUE(view.infoBars.contains(QStringLiteral("错误抠图引擎初始化失败：warm-up failed"))) << view.infoBars.join('|').toStdString();
  // Ready means that the model files are present. A failed warm-up does not change that, and so
  // the import of the creation's photo still goes ahead.
  EXPECT_TRUE(detail->modelsReady());
  EXPECT_EQ(importedPaths(), QStringList{"/shots/a.jpg"});
}

}  // namespace
}  // namespace pm_bootstrap_test
