// The full-window viewer of the photos selected in a pick project: the pick gallery over the selection as it
// now is, whose selection control (and Space, in both modes) takes a photo out of the selection after a
// confirmation; the page closes when none is left.
#pragma once

#include "pick_photo/page/gallery/pick_gallery_page.h"

struct PpPickedGallerySeams {
  // The gallery's seams; `photos` gives the selected photos, `toggleSelection` is set by the page.
  PpGallerySeams gallery;
  // Toggles the photo's selection and saves it; false when the photo is no longer in the controller's list.
  std::function<QCoro::Task<bool>(const LocalPhoto&)> check;
  std::function<QCoro::Task<bool>(QString title, QString content)> confirm;
  // Makes every view of the controller rebuild.
  std::function<void()> signalUpdate;
};

class APP_EXPORT PickedGalleryPage : public PickGalleryPage {
  Q_OBJECT

 public:
  PickedGalleryPage(int startIndex, PpPickedGallerySeams seams, DecodedImageCache& images, WindowChrome chrome = {},
                    QWidget* parent = nullptr);

  // Confirms, takes the photo out of the selection and shows the photo before it, or closes on the last one.
  QCoro::Task<> removeFromSelection(LocalPhoto photo);

 private:
  static PpGallerySeams _gallerySeams(PpPickedGallerySeams& seams, PickedGalleryPage* page);

  std::function<QCoro::Task<bool>(const LocalPhoto&)> _check;
  std::function<QCoro::Task<bool>(QString, QString)> _confirm;
  std::function<void()> _signalUpdate;
  std::function<std::vector<LocalPhoto>()> _selected;
  std::function<void()> _close;
};
