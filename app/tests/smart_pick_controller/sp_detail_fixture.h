// An open smart pick project for tests: a project on a real database, its detail controller over a
// scripted engine, a recording view and root context, a manual clock moved on while tasks run, and the
// change notices, debug lines and engine dimension reads kept.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <semaphore>
#include <vector>

#include "page/component/common/view_util_loading.h"
#include "smart_pick/controller/sp_project_detail_controller.h"
#include "smart_pick/data/sp_image_repository.h"
#include "smart_pick/data/sp_project_repository.h"
#include "smart_pick_service/sp_scripted_engine.h"
#include "support/tool_project_fixture.h"

namespace sp_test {

class RecordingContext final : public SpDetailContext {
 public:
  bool isMounted() const override { return mountedNow; }
  void showInfoBar(const InfoBarOptions& options) override { bars.push_back(options); }
  bool mountedNow = true;
  std::vector<InfoBarOptions> bars;
};

class SpDetailFixture : public test_support::ToolProjectFixture {
 protected:
  SpDetailFixture() : ToolProjectFixture("sp_projects") {}

  void SetUp() override {
    ToolProjectFixture::SetUp();
    ASSERT_TRUE(shots.isValid());
    projects = std::make_unique<SpProjectRepository>(database(), clock());
    images = std::make_unique<SpImageRepository>(database(), clock());
    projectId = await(projects->createProject(QStringLiteral("外景"), SpSmartPickSettings{}));
    updates = events.on(QStringLiteral("sp_project_updated"), [this](const QVariant& payload) {
      notices.push_back(payload.toLongLong());
    });
    open();
  }
  void TearDown() override {
    if (controller) {
      await(controller->pickLoopEnded());
      controller->onClose();
    }
    controller.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ViewUtilLoading::releaseAll();
    ToolProjectFixture::TearDown();
  }

  void open() {
    const std::optional<SpProject> project = await(projects->getProject(projectId));
    ASSERT_TRUE(project);
    controller = std::make_unique<SpProjectDetailController>(detailDeps(*project));
    QObject::connect(controller.get(), &SpProjectDetailController::changed, [this] { ++changes; });
    controller->onInit();
    tick(controller->initData());
  }

  // The deps of a detail controller of `project` over the fixture's database, engine (or `over`), dialogs
  // and clock.
  SpProjectDetailDeps detailDeps(const SpProject& project, SpAnalysisEngine* over = nullptr) {
    return SpProjectDetailDeps{
        .project = project,
        .database = database(),
        .events = events,
        .engine = over ? *over : engine,
        .imageDimensions = [this](QString path) -> QCoro::Task<bridge::ImageDimensions> {
          measured << QFileInfo(path).fileName();
          if (path.endsWith(QStringLiteral("bad.jpg"))) throw std::runtime_error("unreadable");
          co_return bridge::ImageDimensions{.width = 4000, .height = 3000};
        },
        .rootContext = root,
        .openFiles = [this](const QString&, const QStringList&) { return pickedFiles; },
        .chooseFolder = [this] { return pickedFolder; },
        .clock = clock(),
        .debugLog = [this](const QString& line) { logs << line; },
        .fileSize = [this](const QString& path) -> std::optional<qint64> {
          if (path.endsWith(QStringLiteral("slow.jpg"))) gate.acquire();
          if (!QFileInfo::exists(path)) return std::nullopt;
          return QFileInfo(path).size();
        },
    };
  }

  // Moves the manual clock on by `stepMs` at every turn of the event loop while it lives.
  struct ClockTicker {
    ClockTicker(std::shared_ptr<ManualClock> clock, qint64 stepMs) {
      QObject::connect(&timer, &QTimer::timeout, [clock, stepMs] { clock->advanceBy(stepMs); });
      timer.start(1);
    }
    QTimer timer;
  };
  // Runs the task to its end while the clock moves on.
  template <class T>
  T tick(QCoro::Task<T> task, qint64 stepMs = 100) {
    ClockTicker ticker(clock(), stepMs);
    return await(std::move(task));
  }
  // Turns the event loop until `done` (false after a few seconds instead of hanging).
  static void settle() { turnUntil([] { return false; }, 20); }
  static bool turnUntil(const std::function<bool()>& done, int turns = 2000) {
    for (int turn = 0; turn < turns && !done(); ++turn) {
      QEventLoop loop;  // answers from the database thread arrive while it runs
      QTimer::singleShot(2, &loop, &QEventLoop::quit);
      loop.exec();
    }
    return done();
  }
  QString shot(const QString& name, int bytes = 10) {
    const QString path = shots.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
    return path;
  }
  // `count` photos 1.jpg … on disk and in the project, read back by the controller.
  void addShots(int count) {
    QStringList files;
    for (int k = 1; k <= count; ++k) files << shot(QStringLiteral("%1.jpg").arg(k));
    tick(controller->importImages(files));
    await(controller->dimensionsFilled());
    engine.expectedCalls = count;
  }
  std::int64_t countWhere(const QString& condition) {
    return queryInt(QStringLiteral("SELECT COUNT(*) FROM sp_images WHERE ") + condition);
  }
  SpPickSessionState storedState() { return await(projects->getProject(projectId))->pickSessionState; }

  QTemporaryDir shots;
  EventBus events;
  EventSubscription updates;
  std::vector<qint64> notices;
  ScriptedAnalysisEngine engine;
  std::shared_ptr<RecordingContext> root = std::make_shared<RecordingContext>();
  std::shared_ptr<RecordingContext> page = std::make_shared<RecordingContext>();
  std::unique_ptr<SpProjectRepository> projects;
  std::unique_ptr<SpImageRepository> images;
  std::unique_ptr<SpProjectDetailController> controller;
  std::int64_t projectId = 0;
  // What the system's file and folder dialogs answer (nothing: cancelled).
  QStringList pickedFiles;
  QString pickedFolder;
  int changes = 0;
  QStringList logs;
  QStringList measured;
  std::counting_semaphore<8> gate{0};
};

}  // namespace sp_test
