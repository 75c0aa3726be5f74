// A project detail controller over a real test database, with photos generated into a temporary folder,
// an export root beside them, and an export backend that does the engine's image work with QImage and
// records what it was asked. Progress events and info bars are recorded.
#pragma once

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "face_cluster/service/fc_export_backend.h"
#include "face_cluster/flow/fc_progress_events.h"
#include "face_cluster/controller/fc_project_detail_controller.h"
#include "face_cluster_data/fc_data_fixture.h"
#include "face_cluster/page/fc_detail_flow_page.h"
#include "widgets_shared/recording_view_util.h"

namespace fc_export_test {

QByteArray encodeJpeg(const QImage& image, int quality);

// The engine's image work done with QImage: scaled JPEGs, sizes and face crops.
class ImageExportBackend final : public FcExportBackend {
 public:
  struct ResizeCall {
    QString path;
    std::uint32_t maxLongSide = 0;
    std::uint8_t quality = 0;
  };

  QCoro::Task<QByteArray> resizeImage(QString imagePath, std::uint32_t maxLongSide, std::uint8_t quality) override;
  QCoro::Task<bridge::ImageDimensions> getImageDimensions(QString imagePath) override;
  QCoro::Task<QByteArray> extractFaceAvatar(QString imagePath, bridge::FaceBox box,
                                            FaceAvatarLandmarks landmarks) override;
  QCoro::Task<QList<QByteArray>> extractFaceAvatarsBatch(std::vector<bridge::FaceAvatarBatchItem> items,
                                                         BatchProgress onProgress) override;
  void openFolder(const QString& path) override { openedFolders.push_back(path); }
  void trackEngineError(const std::exception& error) override { trackedErrors.push_back(error.what()); }

  std::vector<ResizeCall> resizeCalls;
  std::vector<bridge::FaceBox> avatarBoxes;
  std::vector<FaceAvatarLandmarks> avatarLandmarks;
  std::vector<std::vector<bridge::FaceAvatarBatchItem>> batches;
  std::vector<QString> openedFolders;
  std::vector<std::string> trackedErrors;
  std::set<QString> failingResizes;  // source paths the engine cannot scale
  std::set<std::size_t> emptyCrops;  // batch positions the engine cannot cut
  std::function<void()> onResize;  // runs at every scaling, before it answers
  std::function<void()> duringBatch;  // runs after the batch's progress, before its crops come back
  std::optional<std::string> batchFailure;  // the batch fails with this text
};

class ExportTest : public fc_test::FcDataFixture {
 protected:
  void SetUp() override;

  std::unique_ptr<FcProjectDetailController> makeController(std::int64_t projectId, bool isSceneSplit = false);

  // A photo of the given size and colour in the source folder (sub-folder allowed in the name).
  QString photo(const QString& name, int width = 64, int height = 48, const char* format = "JPG");
  // A photo row of the project with one face per given cluster (std::nullopt: a face in no cluster).
  std::int64_t addPhoto(std::int64_t projectId, const QString& path, const std::vector<std::optional<std::int64_t>>& faces);
  std::int64_t addPerson(std::int64_t projectId, std::optional<QString> name, std::int64_t imageCount = 1);

  // The controller's flows without a shown page; their notices go to `view`.
  static std::shared_ptr<FcDetailFlowPage> flowPage(const FcProjectDetailController& controller) {
    return FcDetailFlowPage::over(nullptr, controller.context());
  }

  void runPersonExport(FcProjectDetailController& controller, FcExportSettings settings);
  void runAvatarExport(FcProjectDetailController& controller, const QString& folder);

  // Paths of every file below the folder, relative to it, sorted.
  static QStringList filesBelow(const QString& folder);
  static QStringList sorted(QStringList list) {
    list.sort();
    return list;
  }
  static QByteArray bytesOf(const QString& path);
  static QImage imageOf(const QString& path);

  QString exportRoot() const { return _exportDir.filePath(QStringLiteral("out")); }
  QString sourceDir() const { return _sourceDir.path(); }

  std::shared_ptr<ImageExportBackend> backend = std::make_shared<ImageExportBackend>();
  RecordingViewUtil view;
  EventBus events;
  std::vector<FcExportProgressEvent> progress;

 private:
  QTemporaryDir _sourceDir;
  QTemporaryDir _exportDir;
  EventSubscription _progressSubscription;
};

}  // namespace fc_export_test
