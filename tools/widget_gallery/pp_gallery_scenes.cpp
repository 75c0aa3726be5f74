#include "pp_gallery_scenes.h"

#include <QDateTime>
#include <QLabel>
#include <QTemporaryDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "pick_photo/page/grid/pp_pick_photo_info_bar.h"
#include "pick_photo/page/grid/pp_pick_shoot_time_cache.h"
#include "pick_photo/page/project/pp_pick_phase_badge.h"
#include "pick_photo/page/title_bar/pick_list_display_flyout_body.h"

namespace {

// A photo written to a folder of its own, shown as a cell would show it.
class PhotoCellHost final : public QLabel {
 public:
  PhotoCellHost(const std::function<QImage(QSize)>& samplePhoto, QSize size)
      : shootTimes([](const QString&) {
          return QtFuture::makeReadyFuture<std::int64_t>(
              QDateTime(QDate(2024, 5, 1), QTime(14, 3, 9)).toMSecsSinceEpoch());
        }) {
    const QImage image = samplePhoto(size);
    photo.path = folder.filePath(QStringLiteral("IMG_2024_0501.jpg"));
    image.save(photo.path, "JPEG", 92);
    photo.fileName = QStringLiteral("IMG_2024_0501.jpg");
    photo.width = 6000;
    photo.height = 4000;
    setPixmap(QPixmap::fromImage(image));
    setFixedSize(size);
  }

  QTemporaryDir folder;
  LocalPhoto photo;
  PpPickShootTimeCache shootTimes;
};

}  // namespace

std::unique_ptr<QWidget> ppPhotoInfoStripScene(const std::function<QImage(QSize)>& samplePhoto) {
  auto cell = std::make_unique<PhotoCellHost>(samplePhoto, QSize(300, 200));
  auto* strip = new PpPickPhotoInfoBar(cell->photo, cell->shootTimes, cell.get());
  strip->setGeometry(0, 200 - PpPickPhotoInfoBar::kHeight, 300, PpPickPhotoInfoBar::kHeight);
  return cell;
}

std::unique_ptr<QWidget> ppDisplayFlyoutScene() {
  auto host = std::make_unique<QWidget>();
  host->setStyleSheet(QStringLiteral("background: #18181A;"));
  auto* column = new QVBoxLayout(host.get());
  column->setContentsMargins(16, 16, 16, 16);
  column->addWidget(new PickListDisplayFlyoutBody([] { return PpPickListDisplayOptions{1, 0, 1}; }, {}));
  return host;
}

std::unique_ptr<QWidget> ppPhaseBadgesScene() {
  auto host = std::make_unique<QWidget>();
  host->setStyleSheet(QStringLiteral("background: #232326;"));
  auto* row = new QHBoxLayout(host.get());
  row->setContentsMargins(16, 16, 16, 16);
  row->setSpacing(12);
  for (std::int64_t phase = 0; phase <= 3; ++phase) row->addWidget(new PpPickPhaseBadge(phase));
  return host;
}
