/*
 * Reuses the gallery page over the selected photos and redirects its selection toggle to a
 * coroutine that confirms, removes the photo, steps back, and then closes the page or signals an
 * update.
 */
#include "pick_photo/page/gallery/picked_gallery_page.h"

#include <QPointer>

// Runs before the base class is constructed, so the page pointer may only be stored here, not
// used.
PpGallerySeams PickedGalleryPage::_gallerySeams(PpPickedGallerySeams& seams, PickedGalleryPage* page) {
  PpGallerySeams gallery = seams.gallery;
  gallery.toggleSelection = [page](const LocalPhoto& photo) { page->removeFromSelection(photo); };
  return gallery;
}

PickedGalleryPage::PickedGalleryPage(int startIndex, PpPickedGallerySeams seams, DecodedImageCache& images,
                                     WindowChrome chrome, QWidget* parent)
    : PickGalleryPage(startIndex, _gallerySeams(seams, this), images, std::move(chrome), PpGalleryOptions::picked(),
                      parent),
      _check(std::move(seams.check)),
      _confirm(std::move(seams.confirm)),
      _signalUpdate(std::move(seams.signalUpdate)),
      _selected(seams.gallery.photos),
      _close(seams.gallery.close) {}

QCoro::Task<> PickedGalleryPage::removeFromSelection(LocalPhoto photo) {
  // The page may be destroyed during either wait, so this pointer is tested after each one before
  // any member is touched.
  QPointer<PickedGalleryPage> self(this);
  if (!_confirm || !_check) co_return;
  QCoro::Task<bool> asking =
      _confirm(QStringLiteral("确定不选这张照片了吗？"), QStringLiteral("确定后，该照片将从已选照片中移除"));
  const bool confirmed = co_await asking;
  if (!self || !confirmed) co_return;
  // Noted before `_check` changes the selection, after which the current photo may be another.
  const bool wasCurrent = browse().current() != nullptr && browse().current()->imageId == photo.imageId;
  QCoro::Task<bool> checking = _check(photo);
  const bool found = co_await checking;
  if (!self || !found) co_return;
  mutableBrowse().stepBackAfterRemoval(wasCurrent);
  const bool anyLeft = _selected && !_selected().empty();
  if (!anyLeft) {
    if (_close) _close();
    co_return;
  }
  if (_signalUpdate) _signalUpdate();
}
