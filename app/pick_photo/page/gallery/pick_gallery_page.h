// The full-window viewer of a pick project's photos: one photo large, zoomable and pannable with its
// overlay, a filmstrip of the list, the marks of the pick mode, keyboard shortcuts, and a compare mode of two
// to four photos side by side. It owns no pick data: marks go through its seams, and the owner calls
// `refresh` on every update of the pick controller. The picked-photos gallery is the same page with the
// options of `PpGalleryOptions::picked`.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "app_export.h"
#include "page/component/window/window_chrome.h"
#include "pick_photo/data/local_photo.h"
#include "pick_photo/page/gallery/pp_gallery_browse.h"
#include "pick_photo/page/gallery/pp_gallery_viewer.h"
#include "pick_photo/page/marking/pp_photo_marking_flow.h"

class DecodedImageCache;
class PpGalleryCompareView;
class PpGalleryFilmstrip;
class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;

struct PpGallerySeams {
  // The photos to step through, as the controller holds them now.
  std::function<std::vector<LocalPhoto>()> photos;
  std::function<PpMarkingState()> state;
  // The title bar's select mark (and Space, in tick mode): a toggle that asks first in a confirmed pick.
  std::function<void(const LocalPhoto&)> toggleSelection;
  std::function<void(const LocalPhoto&, int)> updateStars;
  std::function<void(const LocalPhoto&, int)> updateFlag;
  std::function<void(const LocalPhoto&)> openRemark;
  std::function<void(const QString&)> showError;
  std::function<void()> close;
  // The watermark over a photo, none for no overlay.
  std::function<PpGalleryViewer::OverlayPainter(const LocalPhoto&)> overlay;
};

struct PpGalleryOptions {
  int tileDecodeWidth = 300;
  QSize compareDecodeSize{2000, 0};  // a null size: full size
  bool watermark = true;
  bool spaceInStarMode = false;      // Space acts in star mode too
  bool starDivider = true;           // a thin line between stars and flags; else a gap of 12
  bool scrollAtOpen = true;          // the filmstrip jumps to the start photo once shown
  bool ringWhileEmpty = false;       // an empty list shows a progress ring under the bare title strip
  std::vector<QString> helpLines;    // empty: by pick mode
  // In elimination mode the selection control is the chip "删除" in place of the select mark.
  bool deleteChipInPassMode = false;

  static PpGalleryOptions picked();
};

class APP_EXPORT PickGalleryPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTitleHeight = 44;
  static constexpr int kBottomHeight = 40;
  static constexpr int kSingleDecodeWidth = 2000;

  PickGalleryPage(int startIndex, PpGallerySeams seams, DecodedImageCache& images, WindowChrome chrome = {},
                  PpGalleryOptions options = {}, QWidget* parent = nullptr);
  ~PickGalleryPage() override;

  // Takes the controller's photos and marks anew.
  void refresh();
  const PpGalleryBrowse& browse() const { return _browse; }
  bool filmstripShown() const;
  void toNext();
  void toPrev();
  void zoom(bool zoomIn);
  void checkToCompare(const LocalPhoto& photo);
  void scrollToIndex(int index, bool needAnimation = true);
  QString helpText() const;

 protected:
  PpGalleryBrowse& mutableBrowse() { return _browse; }
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct Parts;
  void _build(WindowChrome chrome);
  void _rebuild();
  void _rebuildTitle();
  void _showCurrentPhoto();
  void _updateZoomButtons();
  void _toggleFilmstrip();
  void _handleKey(QKeyEvent* event, bool press);
  double _compareCellAspect() const;
  QWidget* _markControls(const LocalPhoto& photo, bool withRemark);

  PpGallerySeams _seams;
  DecodedImageCache& _images;
  PpGalleryOptions _options;
  PpGalleryBrowse _browse;
  std::unique_ptr<Parts> _parts;
  QSet<int> _held;
  bool _scrolledAtOpen = false;
  bool _filmstripWanted = true;
};
