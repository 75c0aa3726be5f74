// The photo grid of the clustered view: a virtual list of square tiles (at most 200 wide, 5 apart, 15 from
// the sides) over the shown photos. A tile shows its photo whole with the selection look; clicks select
// through the controller (Ctrl or Cmd toggles, Shift adds a range), a right click selects an unselected
// photo first and opens the photo menu, a drag carries the selection (or the dragged photo alone) to a
// person, a resting pointer shows the preview with the faces framed, Ctrl+A selects every shown photo and a
// click on empty space clears the selection.
#pragma once

#include <QAbstractListModel>
#include <QMimeData>
#include <QPointer>
#include <QStyledItemDelegate>

#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "data/face/image_model.h"
#include "face_cluster/page/view/fc_cell_image_cache.h"
#include "page/component/common/photo_grid_base.h"
#include "face_cluster/page/component/fc_clustered_view_scope.h"
#include "face_cluster/page/view/fc_clustered_photo_preview.h"
#include "face_cluster/page/view/fc_photo_list_model.h"
#include "utils/app_clock.h"

using FcClusteredPhotoModel = FcPhotoListModel;

class APP_EXPORT FcClusteredPhotoDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kGap = 5;
  using Probes = FcPhotoCellProbes;

  FcClusteredPhotoDelegate(const FcClusteredPhotoModel& model, DecodedImageCache& images, Probes probes,
                           QObject* parent = nullptr);

  // A cell holds its square and the gap to its right and below.
  static QRect squareOf(const QRect& cell) { return cell.adjusted(0, 0, -kGap, -kGap); }
  void setSide(int side) { _side = side; }
  int side() const { return _side; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  const FcClusteredPhotoModel& _model;
  DecodedImageCache& _images;
  mutable FcCellImageCache _cells;
  Probes _probes;
  int _side = 200;
};

class APP_EXPORT FcClusteredPhotoGrid : public PhotoGridBase {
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

  FcClusteredPhotoPreview& hoverPreview() { return _preview; }
  std::optional<int> previewedPosition() const { return previewedRow(); }

 protected:
  // Ctrl+A or Cmd+A; no other key has an effect here.
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

  QRect tileOfCell(const QRect& cell) const override { return FcClusteredPhotoDelegate::squareOf(cell); }
  bool hasPreview(int row) const override { return _model.photoAt(row) != nullptr && _scope->controller; }
  void openPreview(int row) override;
  void closePreview() override { _preview.hide(); }
  void clickRow(const RowClick& click) override;
  bool isRowSelected(int row) const override;
  int selectedRowCount() const override;
  void clearSelectedRows() override;
  void selectAllRows() override;
  bool isSelectAllKey(const QKeyEvent& event) const override { return fcIsSelectAllKey(event); }
  bool hasRowMenu(int row) const override;
  std::vector<MenuEntry> rowMenu(int row) override;
  bool canDragRow(int /*row*/) const override { return true; }
  void dragRow(int row) override;

 private:
  void _relayout();

  std::shared_ptr<const FcClusteredViewScope> _scope;
  FcClusteredPhotoModel _model;
  FcClusteredPhotoDelegate _delegate;
  FcClusteredPhotoPreview _preview;
  int _columns = 1;
};
