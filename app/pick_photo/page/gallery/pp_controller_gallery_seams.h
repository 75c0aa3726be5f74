// The galleries' seams over the pick page's controller: the photos and marks as it holds them now, every
// mark stored through it, and what the page that opens a gallery supplies (questions, remarks, closing).
#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>

#include "app_export.h"
#include "pick_photo/page/gallery/pick_gallery_page.h"
#include "pick_photo/page/gallery/picked_gallery_page.h"
#include "pick_photo/page/gallery/pp_gallery_watermark.h"

class PickPhotoController;

struct PpGalleryHostHooks {
  QPointer<QWidget> context;  // questions of the controller are asked over it
  std::function<void(const LocalPhoto&)> openRemark;
  std::function<void(const QString&)> showError;
  std::function<void()> close;
  // The picked gallery's confirmation before a photo leaves the selection.
  std::function<QCoro::Task<bool>(QString title, QString content)> confirm;
  // Rebuilds the open gallery, as the host does on every change notice of the controller.
  std::function<void()> refresh;
  PpGalleryWatermark* watermark = nullptr;  // none: no overlay; outlives the gallery
};

// What the watermark of the galleries reads of the controller.
APP_EXPORT PpGalleryWatermarkSource ppGalleryWatermarkSource(const PickPhotoController& controller);

// The pick gallery's seams. Its list is chosen at once: in star mode with a star or flag filter on, the
// filtered photos of now, in their order (photos that leave the controller's list leave it too); otherwise
// the controller's own list as it changes.
APP_EXPORT PpGallerySeams ppGallerySeamsOver(PickPhotoController& controller, PpGalleryHostHooks hooks);
// The picked gallery's seams: the selected photos of the controller as they change.
APP_EXPORT PpPickedGallerySeams ppPickedGallerySeamsOver(PickPhotoController& controller, PpGalleryHostHooks hooks);
