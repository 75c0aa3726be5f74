// The photo grid of the not-yet-clustered view: a virtual list of square cells (the add-photos tile, then
// the photos) whose column count follows the window's width. Clicks select through the controller (Ctrl or
// Cmd toggles, Shift adds a range), Ctrl+A selects all while the grid has the focus, a click on empty
// space clears the selection, a right click offers removal, and a resting pointer shows the preview.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QTimer>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "face_cluster/controller/fc_uncluster_controller.h"
#include "page/component/common/photo_grid_base.h"
#include "page/component/common/fc_photo_hover_preview.h"
#include "face_cluster/page/view/uncluster_photo_cells.h"
#include "utils/app_clock.h"

class DecodedImageCache;

class APP_EXPORT FcUnclusterPhotoGrid : public PhotoGridBase {
  Q_OBJECT

 public:
  static constexpr int kGap = 10;
  static constexpr int kColumnWidth = 200;
  // Runs a controller operation to its end without blocking the event that started it.
  using RunTask = std::function<void(QCoro::Task<>)>;

  FcUnclusterPhotoGrid(QPointer<FcUnclusterController> controller, DecodedImageCache& images,
                       std::shared_ptr<AppClock> clock, RunTask run, QWidget* parent = nullptr);
  ~FcUnclusterPhotoGrid() override;

  // (window width − 10) ÷ 200, at least 1.
  static int columnsForWindowWidth(int windowWidth);

  void setImages(std::vector<ImageModel> images);
  const std::vector<ImageModel>& images() const { return _model.images(); }
  int columns() const { return _columns; }
  int cellSide() const { return _delegate.cellSide(); }
  // The cell of the photo at `position` of the list, in viewport coordinates.
  QRect photoRect(int position) const;
  QRect pickTileRect() const;

  FcPhotoHoverPreview& hoverPreview() { return _preview; }
  std::optional<int> previewedPosition() const {
    const std::optional<int> row = previewedRow();
    return row ? std::optional<int>(*row - 1) : std::nullopt;
  }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

  QRect tileOfCell(const QRect& cell) const override { return FcUnclusterPhotoDelegate::squareOf(cell); }
  bool hasPreview(int row) const override { return _model.photoAt(row) != nullptr; }
  void openPreview(int row) override;
  void closePreview() override { _preview.hide(); }
  // The pointing hand over the add-photos tile.
  void hoveredRowChanged(int row) override;
  // The add-photos tile opens its menu; a photo is selected.
  void clickRow(const RowClick& click) override;
  bool isRowSelected(int row) const override;
  int selectedRowCount() const override;
  void clearSelectedRows() override;
  void selectAllRows() override;
  bool isSelectAllKey(const QKeyEvent& event) const override { return fcIsSelectAllKey(event); }
  bool hasRowMenu(int row) const override { return _model.photoAt(row) != nullptr && _controller; }
  std::vector<MenuEntry> rowMenu(int row) override;

 private:
  void _relayoutCells();
  void _clickPhoto(int row, Qt::KeyboardModifiers modifiers);
  void _openPickMenu(QPoint globalPos);
  void _confirmDelete();
  void _onImageReady(const QString& path);
  // How far a newly decoded photo has faded in (1 once done, or for photos that were there already).
  double _imageOpacity(const QString& path) const;
  void _advanceFades();

  QPointer<FcUnclusterController> _controller;
  DecodedImageCache& _images;
  RunTask _run;
  FcUnclusterPhotoModel _model;
  FcUnclusterPhotoDelegate _delegate;
  FcPhotoHoverPreview _preview;
  // Fade-ins are drawing, not rules: they run on the frame ticker and the elapsed real time.
  QElapsedTimer _fadeClock;
  QTimer _fadeTicker;
  QHash<QString, qint64> _fadeStarts;
  int _columns = 1;
};
