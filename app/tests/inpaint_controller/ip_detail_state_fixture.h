// The open inpaint editor's state on a real database and real project folders, with a scripted engine, a
// recording page and a manual clock: photos are real files in the test's folder.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

#include "inpaint/controller/ip_project_detail_state.h"
#include "inpaint/data/ip_edit_store.h"
#include "inpaint/data/ip_image_repository.h"
#include "inpaint/data/ip_project_repository.h"
#include "inpaint/service/inpaint_service.h"
#include "ip_fake_detail_view.h"
#include "ip_project_fixture.h"
#include "ip_scripted_engine.h"
#include "support/recording_telemetry.h"
#include "utils/event_bus.h"

namespace ip_test {

class IpDetailStateFixture : public IpProjectFixture {
 protected:
  void SetUp() override {
    IpProjectFixture::SetUp();
    ASSERT_TRUE(photos.isValid());
    projects = std::make_shared<IpProjectRepository>(database(), clock());
    images = std::make_shared<IpImageRepository>(database(), clock());
    projectId = await(projects->createProject(QStringLiteral("修图")));
    service = std::make_unique<InpaintService>(std::make_shared<InpaintServiceState>(), inpaintEngine(), modelPacks());
  }
  // The engine and packs the service runs on: the scripted ones unless a suite brings others.
  virtual IpInpaintEngine& inpaintEngine() { return engine; }
  virtual IpModelPacks& modelPacks() { return packs; }
  void TearDown() override {
    closeState();
    service.reset();
    IpProjectFixture::TearDown();
  }

  // A fresh state over the stored project, bootstrapped (photos, model check, handed-over paths).
  void open(QStringList initialImportPaths = {}) {
    closeState();
    state = std::make_unique<IpProjectDetailState>(
        IpProjectDetailDeps{.view = view,
                            .project = *await(projects->getProject(projectId)),
                            .projects = projects,
                            .images = images,
                            .service = *service,
                            .events = events,
                            .telemetry = telemetry,
                            .pickers = FilePickers{.pickFolder = [this]() -> QCoro::Task<std::optional<QString>> {
                              co_return std::optional<QString>(exportParent);  // a member is moved from by co_return
                            }},
                            .clock = clock()},
        std::move(initialImportPaths));
    await(state->bootstrap());
    settle();
  }
  void closeState() {
    if (!state) return;
    settle();
    state->dispose();
    settle();
    state.reset();
  }
  // Every debounced save due, and everything started without a caller, done.
  void settle() {
    clock()->advanceBy(IpProjectDetailState::kSaveDelayMs);
    await(state->idle());
  }

  // A real grey JPEG photo in the test's folder.
  QString photo(const QString& name, QSize size = QSize(40, 30)) {
    const QString path = photos.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB888);
    image.fill(QColor(128, 128, 128));
    EXPECT_TRUE(image.save(path, name.endsWith(QLatin1String(".png")) ? "PNG" : "JPG", 95));
    return path;
  }
  QStringList numberedPhotos(int count, const QString& prefix = QStringLiteral("p")) {
    QStringList paths;
    for (int i = 0; i < count; ++i) paths << photo(QStringLiteral("%1%2.jpg").arg(prefix).arg(i, 2, 10, QLatin1Char('0')));
    return paths;
  }
  void importPhotos(const QStringList& paths) {
    await(state->importPaths(paths));
    settle();
  }
  // A committed stroke on the current photo through the canvas's calls.
  void draw(std::vector<QPointF> points, bool erase = false, double radius = 4) {
    state->beginStroke(IpStroke{.points = {points.front()}, .brushRadius = radius, .isErase = erase});
    for (std::size_t i = 1; i < points.size(); ++i) state->extendStroke(points[i]);
    state->commitCurrentStrokeIfAny();
  }
  const IpImageEditState& currentPhoto() const { return *state->current(); }
  QString folder() const { return state->project().path; }
  bool strokeFileExists(std::int64_t id) const { return QFile::exists(IpEditStore::editJsonPath(folder(), id)); }
  bool previewFileExists(std::int64_t id) const { return QFile::exists(IpEditStore::previewCachePath(folder(), id)); }

  QTemporaryDir photos;
  IpFakeDetailView view;
  IpScriptedEngine engine;
  IpCountingPacks packs;
  std::unique_ptr<InpaintService> service;
  EventBus events;
  RecordingTelemetry telemetry;
  std::shared_ptr<IpProjectRepository> projects;
  std::shared_ptr<IpImageRepository> images;
  std::int64_t projectId = 0;
  std::optional<QString> exportParent;
  std::unique_ptr<IpProjectDetailState> state;
};

}  // namespace ip_test
