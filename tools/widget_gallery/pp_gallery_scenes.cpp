#include "pp_gallery_scenes.h"

#include <QDateTime>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "pick_photo/page/grid/pp_pick_photo_info_bar.h"
#include "pick_photo/page/grid/pp_pick_shoot_time_cache.h"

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
