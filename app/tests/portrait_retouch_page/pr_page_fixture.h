// A retouch project on a real database and folder, and the page state over it with its events recorded.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "portrait_retouch/data/pr_image_repository.h"
#include "portrait_retouch/data/pr_project_repository.h"
#include "portrait_retouch/data/pr_xmp_util.h"
#include "portrait_retouch/page/state/pr_page_events.h"
#include "portrait_retouch/page/state/pr_page_state.h"
#include "pr_project_fixture.h"
#include "pump_until.h"
#include "utils/event_bus.h"
#include "utils/shared_completion.h"

namespace pr_test {

class PrPageFixture : public PrProjectFixture {
 protected:
  void SetUp() override {
    PrProjectFixture::SetUp();
    projectFolder = folder(QStringLiteral("pr_1"));
    makeFolder(projectFolder);
    projectId = addRow(QStringLiteral("婚礼"), projectFolder);
    images = std::make_unique<PrImageRepository>(database(), clock());
    previews = events.on(QString::fromLatin1(kPrPreviewUpdate), [this](const QVariant& value) {
      previewRequests.push_back(value.value<PrPreviewUpdateEvent>());
    });
  }
  void TearDown() override {
    if (page) {
      settle();
      page->dispose();
      settle();
      page.reset();
    }
    PrProjectFixture::TearDown();
  }

  std::vector<std::int64_t> addPhotos(int count) {
    std::vector<std::int64_t> ids;
    for (int i = 0; i < count; ++i) {
      clock()->advanceBy(1);
      ids.push_back(await(images->addImage(projectId, projectFolder + QStringLiteral("/IMG_%1.jpg").arg(i), 1)));
    }
    return ids;
  }
  void storeRow(std::int64_t currentImageId, int panel, bool realtime = false) {
    exec(QStringLiteral("UPDATE pr_projects SET current_selected_image_id = %1, current_panel = %2, "
                        "realtime_color_adjust = %3 WHERE id = %4")
             .arg(currentImageId)
             .arg(panel)
             .arg(realtime ? 1 : 0)
             .arg(projectId));
  }
  PrProject projectRecord() { return PrProject{.id = projectId, .name = QStringLiteral("婚礼"), .path = projectFolder}; }
  void writeSidecar(std::int64_t imageId, const PrAdjustChanges& changes) {
    await(PrXmpUtil::save(projectFolder, imageId, PrAdjustState::initial()->copyWith(changes)));
  }
  // A small file at `name` (sub-folders allowed) under the shots folder beside the project; its clean path.
  QString shotFile(const QString& name) {
    const QString path = QDir::cleanPath(shotsFolder() + u'/' + name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("jpeg");
    return path;
  }
  QString shotsFolder() const { return QDir::cleanPath(projectFolder + QStringLiteral("/../shots")); }
  bool sidecarExists(std::int64_t imageId) const { return QFile::exists(PrXmpUtil::xmpPath(projectFolder, imageId)); }
  PrAdjustStatePtr sidecar(std::int64_t imageId) { return await(PrXmpUtil::load(projectFolder, imageId)); }

  // Opens the page on `record` and lets its first load and the frame after it run.
  void open(std::optional<PrProject> record = std::nullopt) {
    PrPageStateDeps pageDeps{.database = database(),
                             .events = events,
                             .clock = clock(),
                             .loadSidecar = [this](QString path, std::int64_t id) { return gatedLoad(path, id, sidecarGate); }};
    if (deps) deps(pageDeps);
    page = std::make_unique<PrPageState>(std::move(pageDeps), record.value_or(projectRecord()));
    page->start(initialImportPaths);
    settle();
  }
  // Runs the started work to its end, letting frames and zero-length waits pass on the clock meanwhile.
  void settle() {
    for (int round = 0; round < 2; ++round) {
      bool done = false;
      auto waiting = [](QCoro::Task<> idle, bool& finished) -> QCoro::Task<> {
        co_await idle;
        finished = true;
      }(page->idle(), done);
      ASSERT_TRUE(test_support::pumpUntil([&] {
        clock()->advanceBy(0);
        return done;
      }));
      clock()->advanceBy(0);
    }
  }
  std::size_t historySize(std::int64_t imageId) const {
    const PrImageHistory* history = page->undoRedo().history(imageId);
    return history ? history->size() : 0;
  }

  // Sidecar reads wait while a gate is set, so a test can act in the middle of one.
  static QCoro::Task<PrAdjustStatePtr> gatedLoad(QString path, std::int64_t id, std::shared_ptr<SharedCompletion> gate) {
    if (gate) co_await SharedCompletion::wait(gate);
    co_return co_await PrXmpUtil::load(path, id);
  }

  QString projectFolder;
  std::int64_t projectId = 0;
  std::shared_ptr<SharedCompletion> sidecarGate;
  std::function<void(PrPageStateDeps&)> deps;
  QStringList initialImportPaths;  // handed to the page's start
  EventBus events;
  std::unique_ptr<PrImageRepository> images;
  std::unique_ptr<PrPageState> page;
  std::vector<PrPreviewUpdateEvent> previewRequests;
  EventSubscription previews;
};

}  // namespace pr_test
