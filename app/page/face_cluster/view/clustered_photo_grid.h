// The photo grid of the clustered view: a virtual list of square tiles (at most 200 wide, 5 apart, 15 from
// the sides) over the shown photos. A tile shows its photo whole with the selection look; clicks select
// through the controller (Ctrl or Cmd toggles, Shift adds a range), a right click selects an unselected
// photo first and opens the photo menu, a drag carries the selection (or the dragged photo alone) to a
// person, a resting pointer shows the preview with the faces framed, Ctrl+A selects every shown photo and a
// click on empty space clears the selection.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QMimeData>
#include <QPointer>
#include <QStyledItemDelegate>

#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "data/face_cluster/fc_image_model.h"
#include "page/face_cluster/view/fc_cell_image_cache.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/face_cluster/fc_clustered_view_scope.h"
#include "page/face_cluster/view/fc_clustered_photo_preview.h"
#include "page/face_cluster/view/fc_photo_list_model.h"
#include "utils/app_clock.h"

using FcClusteredPhotoModel = FcPhotoListModel;

class APP_EXPORT FcClusteredPhotoDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kGap = 5;
  using Probes = FcPhotoCellProbes;

  FcClusteredPhotoDelegate(const FcClusteredPhotoModel& model, FcPhotoImageCache& images, Probes probes,
                           QObject* parent = nullptr);

  // A cell holds its square and the gap to its right and below.
  static QRect squareOf(const QRect& cell) { return cell.adjusted(0, 0, -kGap, -kGap); }
  void setSide(int side) { _side = side; }
  int side() const { return _side; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  const FcClusteredPhotoModel& _model;
  FcPhotoImageCache& _images;
  mutable FcCellImageCache _cells;
  Probes _probes;
  int _side = 200;
};

class APP_EXPORT FcClusteredPhotoGrid : public QListView {
  Q_OBJECT

 public:
  static constexpr int kMaxSide = 200;
  static constexpr int kSideMargin = 15;

  FcClusteredPhotoGrid(std::shared_ptr<const FcClusteredViewScope> scope, std::shared_ptr<AppClock> clock,
                       QWidget* parent = nullptr);
  ~FcClusteredPhotoGrid() override;

  // The smallest whole number of columns not below the width ÷ 205.
  static int columnsForWidth(int availableWidth);
  // The side of a square tile for that width.
  static int sideForWidth(int availableWidth);

  void setImages(std::vector<ImageModel> images);
  const std::vector<ImageModel>& images() const { return _model.images(); }
  int columns() const { return _columns; }
  int side() const { return _delegate.side(); }
  // The square of the photo at `position`, in viewport coordinates.
  QRect photoRect(int position) const;

  // What a drag started on the photo at `position` carries: the selection in its order when the photo is
  // selected, else the photo alone, which then becomes the only selected photo.
  std::unique_ptr<QMimeData> prepareDrag(int position);
  // The card under the pointer while dragging: "n张" on white.
  static QPixmap dragCard(int count);

  AppFlyoutController& flyout() { return _flyout; }
  FcClusteredPhotoPreview& hoverPreview() { return _preview; }
  std::optional<int> previewedPosition() const { return _previewedRow; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void _relayout();
  int _rowAt(QPoint viewportPos) const;
  void _setHoveredRow(int row);
  void _showPreview(int row);
  void _hidePreview();
  void _clickPhoto(int row, Qt::KeyboardModifiers modifiers);
  void _clickBackground();
  void _openMenu(int row, QPoint globalPos, Qt::KeyboardModifiers modifiers);
  void _startDrag(int row);

  std::shared_ptr<const FcClusteredViewScope> _scope;
  std::shared_ptr<AppClock> _clock;
  FcClusteredPhotoModel _model;
  FcClusteredPhotoDelegate _delegate;
  AppFlyoutController _flyout;
  FcClusteredPhotoPreview _preview;
  std::unique_ptr<AppTimer> _hoverTimer;
  std::optional<int> _previewedRow;
  int _hoveredRow = -1;
  int _pressedRow = -1;
  QPoint _pressPos;
  int _columns = 1;
  int _selectionCountAtPointerDown = 0;
};
