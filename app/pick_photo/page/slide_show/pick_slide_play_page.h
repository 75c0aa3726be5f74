// Plays the photos of the open pick project full-window, one after another with a changing transition, for
// photographer and client to look at together: photos only, no marks and no watermark. In cull mode it plays
// the photos the client kept. The pointer, a tap or the space bar bring up the close and play/pause buttons.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "app_export.h"
#include "pick_photo/data/local_photo.h"
#include "pick_photo/page/slide_show/pp_slide_show_state.h"
#include "pick_photo/page/slide_show/pp_upright_warp.h"

class AppClock;
class DecodedImageCache;
class QToolButton;
class QVariantAnimation;

struct PpSlideShowSeams {
  std::function<std::vector<LocalPhoto>()> photos;          // the controller's list in display order
  std::function<std::vector<LocalPhoto>()> selectedPhotos;  // those with status 1
  std::function<bool()> passMode;                           // cull mode: play the selected photos
  std::function<void()> close;
};

class APP_EXPORT PickSlidePlayPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDecodeWidth = 1500;
  static constexpr int kTransitionMs = 1000;
  static constexpr int kTapSlop = 6;

  PickSlidePlayPage(PpSlideShowSeams seams, DecodedImageCache& images, std::shared_ptr<AppClock> clock,
                    QWidget* parent = nullptr);
  ~PickSlidePlayPage() override;

  // The controller's photos changed: the owner calls this on every update of the pick controller.
  void refresh() { _sync(); }
  const PpSlideShowState& state() const { return *_state; }
  // The photos played now, read anew each time.
  std::vector<LocalPhoto> photos() const;
  QToolButton* closeButton() const { return _close; }
  QToolButton* playPauseButton() const { return _playPause; }
  double pagePosition() const { return _position; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // A page to draw in this paint: its picture, where it rests on the page, and the effect's transform.
  struct ShownPage {
    QImage image;
    QRectF placed;
    QTransform transform;
    double opacity = 1;
  };

  void _sync();
  void _toNextPage();
  void _paintEmpty(QPainter& painter);
  void _paintPage(QPainter& painter, const ShownPage& page);
  void _paintThroughFrame(QPainter& painter, std::span<const ShownPage> pages);

  PpSlideShowSeams _seams;
  DecodedImageCache& _images;
  std::shared_ptr<AppClock> _clock;
  std::unique_ptr<PpSlideShowState> _state;
  double _position = 0;
  QVariantAnimation* _pages;
  QToolButton* _close;
  QToolButton* _playPause;
  std::optional<QPointF> _pressedAt;
  QImage _frame;  // the screen-sized frame pages in perspective are drawn into
  PpUprightWarp _warp;
};
