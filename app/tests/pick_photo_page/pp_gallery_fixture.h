// A pick gallery over a stand-in of the pick controller: photos written as JPEG files in a folder of their
// own, marks kept in memory, and every call the page makes recorded.
#pragma once

#include <QAbstractAnimation>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "page/component/common/decoded_image_cache.h"
#include "pick_photo/page/gallery/pick_gallery_page.h"
#include "support/pump_until.h"

namespace pp_gallery_test {

struct ControllerStandIn {
  std::vector<LocalPhoto> photos;
  PpMarkingState state;
  std::vector<QString> calls;
  std::vector<QString> errors;
  int closed = 0;

  PpGallerySeams seams() {
    PpGallerySeams seams;
    seams.photos = [this] { return photos; };
    seams.state = [this] { return state; };
    seams.toggleSelection = [this](const LocalPhoto& p) { calls.push_back(QStringLiteral("toggle %1").arg(p.imageId)); };
    seams.updateStars = [this](const LocalPhoto& p, int n) {
      calls.push_back(QStringLiteral("stars %1 %2").arg(p.imageId).arg(n));
    };
    seams.updateFlag = [this](const LocalPhoto& p, int f) {
      calls.push_back(QStringLiteral("flag %1 %2").arg(p.imageId).arg(f));
    };
    seams.openRemark = [this](const LocalPhoto& p) { calls.push_back(QStringLiteral("remark %1").arg(p.imageId)); };
    seams.showError = [this](const QString& message) { errors.push_back(message); };
    seams.close = [this] { ++closed; };
    return seams;
  }
};

// Photos of distinct colours, 1200 × 800, written to the folder.
inline std::vector<LocalPhoto> writePhotos(const QTemporaryDir& folder, int count) {
  std::vector<LocalPhoto> photos;
  for (int index = 0; index < count; ++index) {
    QImage image(1200, 800, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(index * 67 % 360, 200, 220));
    LocalPhoto photo;
    photo.imageId = index + 1;
    photo.fileName = QStringLiteral("IMG_%1.jpg").arg(index + 1);
    photo.path = folder.filePath(photo.fileName);
    photo.width = 1200;
    photo.height = 800;
    image.save(photo.path, "JPEG", 90);
    photos.push_back(photo);
  }
  return photos;
}

// Ends every running animation of the widget, as if its time had passed.
inline void finishAnimations(QWidget& widget) {
  for (QAbstractAnimation* animation : widget.findChildren<QAbstractAnimation*>())
    if (animation->state() == QAbstractAnimation::Running) animation->setCurrentTime(animation->totalDuration());
}

}  // namespace pp_gallery_test
