// The photo grid of the not-yet-clustered view: a virtual list of square cells (the add-photos tile, then
// the photos) whose column count follows the window's width. Clicks select through the controller (Ctrl or
// Cmd toggles, Shift adds a range), Ctrl+A selects all while the grid has the focus, a click on empty
// space clears the selection, a right click offers removal, and a resting pointer shows the preview.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QListView>
#include <QTimer>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "controller/face_cluster/fc_uncluster_controller.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/face_cluster/view/fc_photo_hover_preview.h"
#include "page/face_cluster/view/uncluster_photo_cells.h"
#include "utils/app_clock.h"

class FcPhotoImageCache;

class APP_EXPORT UnclusterPhotoGrid : public QListView {
  Q_OBJECT

 public:
  static constexpr int kGap = 10;
  static constexpr int kColumnWidth = 200;
  // Runs a controller operation to its end without blocking the event that started it.
  using RunTask = std::function<void(QCoro::Task<>)>;

  UnclusterPhotoGrid(QPointer<FcUnclusterController> controller, FcPhotoImageCache& images,
                     std::shared_ptr<AppClock> clock, RunTask run, QWidget* parent = nullptr);
  ~UnclusterPhotoGrid() override;

  // (window width − 10) ÷ 200, at least 1.
  static int columnsForWindowWidth(int windowWidth);

  void setImages(std::vector<ImageModel> images);
  const std::vector<ImageModel>& images() const { return _model.images(); }
  int columns() const { return _columns; }
  int cellSide() const { return _delegate.cellSide(); }
  // The cell of the photo at `position` of the list, in viewport coordinates.
  QRect photoRect(int position) const;
  QRect pickTileRect() const;

  AppFlyoutController& flyout() { return _flyout; }
  FcPhotoHoverPreview& hoverPreview() { return _preview; }
  std::optional<int> previewedPosition() const { return _previewedRow ? std::optional<int>(*_previewedRow - 1) : std::nullopt; }
  int hoveredRow() const { return _hoveredRow; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void _relayoutCells();
  // The cell whose square holds the point; -1 for the gaps and the space after the last cell.
  int _rowAt(QPoint viewportPos) const;
  void _setHoveredRow(int row);
  void _showPreview(int row);
  void _hidePreview();
  void _clickPhoto(int row, Qt::KeyboardModifiers modifiers);
  void _clickBackground();
  void _openPickMenu(QPoint globalPos);
  void _openPhotoMenu(int row, QPoint globalPos, Qt::KeyboardModifiers modifiers);
  void _confirmDelete();
  void _onImageReady(const QString& path);
  // How far a newly decoded photo has faded in (1 once done, or for photos that were there already).
  double _imageOpacity(const QString& path) const;
  void _advanceFades();

  QPointer<FcUnclusterController> _controller;
  FcPhotoImageCache& _images;
  std::shared_ptr<AppClock> _clock;
  RunTask _run;
  UnclusterPhotoModel _model;
  UnclusterPhotoDelegate _delegate;
  AppFlyoutController _flyout;
  FcPhotoHoverPreview _preview;
  std::unique_ptr<AppTimer> _hoverTimer;
  // Fade-ins are drawing, not rules: they run on the frame ticker and the elapsed real time.
  QElapsedTimer _fadeClock;
  QTimer _fadeTicker;
  QHash<QString, qint64> _fadeStarts;
  std::optional<int> _previewedRow;
  int _hoveredRow = -1;
  int _pressedRow = -1;
  int _columns = 1;
  int _selectionCountAtPointerDown = 0;
};
