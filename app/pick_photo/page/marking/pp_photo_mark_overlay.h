// The marking controls over a pick grid cell's top-right corner: the tick button in tick mode; in star mode
// five stars and the two flags on a dark panel, shown while the pointer is over the cell or the photo has
// stars or a flag. The cell lays them at its top-right corner at their size hint; laid over more, they still
// keep to the top-right corner and hand every other press on to the cell. The star panel is made the first
// time it shows. The controls keep no state: the page builds them anew from the photo on every update.
#pragma once

#include <QWidget>

#include "app_export.h"
#include "pick_photo/data/local_photo.h"

class PpPhotoMarkingFlow;

class APP_EXPORT PpPhotoMarkOverlay : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTickSize = 24;
  static constexpr int kTickMargin = 10;

  // `flow` must outlive the overlay.
  PpPhotoMarkOverlay(const LocalPhoto& photo, PpPhotoMarkingFlow& flow, bool cellHovered, QWidget* parent = nullptr);

  // The cell's hover state: in star mode it shows or hides an unmarked photo's panel.
  void setCellHovered(bool hovered);
  QRect tickRect() const { return {width() - kTickMargin - kTickSize, kTickMargin, kTickSize, kTickSize}; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool _tickMode() const { return _pickMode == 0; }
  void _showStarPanel();
  void _makeStarPanel();

  LocalPhoto _photo;
  PpPhotoMarkingFlow& _flow;
  std::int64_t _pickMode;
  bool _passMode;
  bool _cellHovered;
  QWidget* _panel = nullptr;  // made when first shown
};
