// A face-clustering project on a test database with a scratch folder of photo files, a bus, a manual
// clock and scripted pickers, for the not-yet-clustered controller and its view.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "face_cluster/controller/fc_uncluster_controller.h"
#include "face_cluster/data/image_repository.h"
#include "data/sqlite_database.h"
#include "face_cluster_data/fc_data_fixture.h"
#include "page/component/common/view_util_loading.h"
#include "utils/event_bus.h"
#include "widgets_shared/recording_view_util.h"

namespace fc_test {

class FcUnclusterFixture : public FcDataFixture {
 protected:
  void SetUp() override {
    FcDataFixture::SetUp();
    ASSERT_TRUE(_files.isValid());
    projectId = addProject(QStringLiteral("毕业照"));
    project.id = projectId;
    for (const char* name : {"fc_images_imported", "fc_images_deleted"}) {
      _subscriptions.push_back(events.on(QString::fromLatin1(name), [this, name](const QVariant& value) {
        notices.push_back(QString::fromLatin1(name) + u':' + QString::number(value.toLongLong()));
      }));
    }
  }
  void TearDown() override {
    ViewUtilLoading::releaseAll();
    FcDataFixture::TearDown();
  }

  FcUnclusterControllerDeps deps() {
    FcUnclusterControllerDeps deps{.database = database(), .events = events, .clock = clock()};
    deps.readDimensions = [](QString) -> QCoro::Task<bridge::ImageDimensions> { co_return bridge::ImageDimensions{640, 480}; };
    deps.debugLog = [this](const QString& line) { log.push_back(line); };
    deps.view = viewUtil;
    deps.pickers = FilePickers{
        // Copies: `co_return member` would move the member away.
        .pickFiles = [this](FilePickerTypeGroup group) -> QCoro::Task<QStringList> {
          pickedGroups.push_back(group);
          const QStringList chosen = pickedFiles;
          co_return chosen;
        },
        .pickFolder = [this]() -> QCoro::Task<std::optional<QString>> {
          const std::optional<QString> chosen = pickedFolder;
          co_return chosen;
        },
    };
    return deps;
  }
  std::unique_ptr<FcUnclusterController> makeController() {
    return std::make_unique<FcUnclusterController>(project, deps());
  }

  // Completes an import the task started: past the overlay's pause, then the size filling that follows.
  void finishImport(QCoro::Task<> task, FcUnclusterController& controller) {
    if (!task.isReady() && clock()->pendingTimers() > 0) clock()->advanceBy(FcUnclusterController::kOverlayPaintDelayMs);
    await(std::move(task));
    await(controller.idle());
  }

  // A small real photo (or any bytes for names that are not photos) under the scratch folder.
  QString file(const QString& relative) {
    const QString absolute = _files.path() + u'/' + relative;
    QDir().mkpath(QFileInfo(absolute).path());
    const QString suffix = QFileInfo(relative).suffix().toLower();
    if (suffix == QLatin1String("png") || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
      QImage image(8, 6, QImage::Format_RGB32);
      image.fill(QColor(200, 40, 40));
      EXPECT_TRUE(image.save(absolute, suffix == QLatin1String("png") ? "PNG" : "JPG")) << absolute.toStdString();
    } else {
      QFile raw(absolute);
      EXPECT_TRUE(raw.open(QIODevice::WriteOnly));
      raw.write("not a photo");
    }
    return absolute;
  }
  // Files named as photos that exist but hold no photo a decoder can read: text, and a JPEG cut short
  // inside its header.
  QString notAPhoto(const QString& relative) {
    const QString absolute = folder(relative);
    QDir().mkpath(QFileInfo(absolute).path());
    QFile raw(absolute);
    EXPECT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.write("a note, not a photo");
    return absolute;
  }
  QString cutShortJpeg(const QString& relative) {
    const QString absolute = file(relative);
    EXPECT_TRUE(QFile::resize(absolute, kCutJpegBytes));
    return absolute;
  }
  static constexpr qint64 kCutJpegBytes = 100;  // into the quantisation tables, before the frame header

  QString folder(const QString& relative = {}) const { return relative.isEmpty() ? _files.path() : _files.path() + u'/' + relative; }

  // The project's photo paths that are not removed, in row order.
  QStringList importedPaths() {
    const std::int64_t id = projectId;
    return await(database().run([id](SqliteConnection& db) {
      SqliteStatement rows = db.prepare("SELECT path FROM fc_images WHERE project_id = ? AND is_deleted = 0 ORDER BY id");
      rows.bind(1, id);
      QStringList paths;
      while (rows.step()) paths << rows.text(0);
      return paths;
    }));
  }
  std::vector<ImageModel> projectImages() {
    ImageRepository images(database());
    return await(images.getProjectImages(projectId));
  }
  std::int64_t imageCount() {
    return queryInt(QStringLiteral("SELECT image_count FROM fc_projects WHERE id = %1").arg(projectId));
  }

  std::int64_t projectId = 0;
  Project project;
  EventBus events;
  QStringList notices;
  QStringList log;
  std::shared_ptr<RecordingViewUtil> viewUtil = std::make_shared<RecordingViewUtil>();
  std::vector<FilePickerTypeGroup> pickedGroups;
  QStringList pickedFiles;
  std::optional<QString> pickedFolder;

 private:
  QTemporaryDir _files;
  std::vector<EventSubscription> _subscriptions;
};

}  // namespace fc_test
