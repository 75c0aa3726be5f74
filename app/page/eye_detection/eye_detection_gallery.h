// The closed-eye check's full-size viewer over the page: the photos the grid showed when it opened, one at a
// time, with the closed-eye rectangles, zoom and pan; the position and file name, the "睁眼" / "闭眼" switch that
// corrects the current photo; stepping by buttons, arrow keys or the thumbnail strip (which can be hidden);
// zoom buttons and a reset. Escape or the back button closes it.
#pragma once

#include <QImage>
#include <QList>
#include <QWidget>

#include <functional>

#include "app_export.h"
#include "page/eye_detection/eye_detection_photo.h"

class DecodedImageCache;
class EyeGalleryViewer;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;

struct EyeDetectionGalleryDeps {
  const EyePhotoList& photos;  // the page's list, both outlive the viewer
  DecodedImageCache& images;
  QList<int> visibleIndices;  // never empty
  int initialIndex = 0;       // an index into photos
  std::function<void(int photoIndex, bool closed)> onToggleClosed;
  std::function<void()> onClose;
};

class APP_EXPORT EyeDetectionGallery final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kThumbWidth = 80;
  static constexpr int kThumbHeight = 70;
  static constexpr int kThumbGap = 5;
  static constexpr int kThumbDecodeWidth = 200;

  explicit EyeDetectionGallery(EyeDetectionGalleryDeps deps, QWidget* parent = nullptr);

  int position() const { return _pos; }
  int currentPhoto() const { return _deps.visibleIndices[_pos]; }
  double scale() const;
  bool thumbnailsShown() const { return _showThumbnails; }
  EyeGalleryViewer* viewer() const { return _viewer; }
  QLabel* counter() const { return _counter; }
  QLabel* total() const { return _total; }
  QLabel* fileName() const { return _name; }
  QPushButton* switchHalf(bool closed) const { return closed ? _closedHalf : _openHalf; }
  QPushButton* overlayButton(bool next) const { return next ? _overNext : _overPrev; }
  QPushButton* barButton(const QString& name) const;
  QScrollArea* strip() const { return _strip; }
  QWidget* thumbnail(int position) const;

  // Shows what the photos hold now (a correction or an engine answer that came meanwhile).
  void refresh();
  void toPrev();
  void toNext();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* _buildTitleBar();
  QWidget* _buildViewer();
  QWidget* _buildStrip();
  QWidget* _buildBottomBar();
  void _goTo(int position);
  void _zoom(bool in);
  void _toggleClosed(bool closed);
  void _scrollToPosition(int position, bool animate);
  void _placeOverlayButtons();
  const QImage* _currentImage();

  EyeDetectionGalleryDeps _deps;
  int _pos = 0;
  bool _showThumbnails = true;
  QImage _current;
  QLabel* _counter = nullptr;
  QLabel* _total = nullptr;
  QLabel* _name = nullptr;
  QPushButton* _openHalf = nullptr;
  QPushButton* _closedHalf = nullptr;
  EyeGalleryViewer* _viewer = nullptr;
  QPushButton* _overPrev = nullptr;
  QPushButton* _overNext = nullptr;
  QScrollArea* _strip = nullptr;
  QHBoxLayout* _thumbRow = nullptr;
  QPushButton* _toggleStrip = nullptr;
  QPushButton* _prev = nullptr;
  QPushButton* _next = nullptr;
  QPushButton* _zoomOut = nullptr;
  QPushButton* _zoomIn = nullptr;
  QPushButton* _reset = nullptr;
};
