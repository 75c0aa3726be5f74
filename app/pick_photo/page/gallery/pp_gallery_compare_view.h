// The pick galleries' compare view: two to four photos in one row of equal cells, 20 apart inside a margin
// of 20, each fitted whole with its overlay. A hovered cell is framed in white and shows its compare box
// (which takes the photo out of the comparison) and, at its bottom left, a toolbar built by the page.
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "app_export.h"
#include "pick_photo/data/local_photo.h"
#include "pick_photo/page/gallery/pp_gallery_viewer.h"

class DecodedImageCache;

class APP_EXPORT PpGalleryCompareView : public QWidget {
  Q_OBJECT

 public:
  struct Parts {
    // The toolbar of a hovered cell's photo.
    std::function<QWidget*(const LocalPhoto&)> toolbar;
    // The overlay over one photo, or none.
    std::function<PpGalleryViewer::OverlayPainter(const LocalPhoto&)> overlay;
  };

  PpGalleryCompareView(DecodedImageCache& images, QSize decodeSize, Parts parts, QWidget* parent = nullptr);

  // `cellAspect` the width-to-height ratio of a cell.
  void setPhotos(std::vector<LocalPhoto> photos, double cellAspect);
  QRect cellRect(int index) const;
  QRect compareBoxRect(int index) const;

 Q_SIGNALS:
  void uncompareClicked(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  int _cellAt(QPoint point) const;
  void _setHovered(int index);

  DecodedImageCache& _images;
  QSize _decodeSize;
  Parts _parts;
  std::vector<LocalPhoto> _photos;
  double _cellAspect = 1;
  int _hovered = -1;
  QWidget* _toolbar = nullptr;
};
