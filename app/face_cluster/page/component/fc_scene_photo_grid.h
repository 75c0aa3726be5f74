// The photo grid of the scene editor: a virtual list of square tiles (at most 200 wide, 5 apart, 15 of
// margin at the sides) of the active group's photos. The grid holds no selection of its own: it asks the
// editor through its hooks whether a photo is selected, what a drag from it carries, and which menu its
// right click opens, and reports clicks, drags, Ctrl+A and clicks on empty space back.
#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QStyledItemDelegate>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "data/face/image_model.h"
#include "page/component/common/menu_entry.h"
#include "page/component/common/photo_grid_base.h"
#include "face_cluster/page/view/fc_clustered_photo_preview.h"
#include "face_cluster/page/view/fc_photo_list_model.h"
#include "utils/app_clock.h"

class DecodedImageCache;
class QDrag;

struct FcScenePhotoGridHooks {
  std::function<bool(std::int64_t id)> isSelected;
  // A primary click on the photo at `position`, with the keys held.
  std::function<void(std::int64_t id, int position, Qt::KeyboardModifiers modifiers)> onTap;
  std::function<std::vector<std::int64_t>(const ImageModel& photo)> dragPayload;
  std::function<void(const ImageModel& photo)> onDragStarted;
  // A right click on a photo that is not selected, before its menu opens.
  std::function<void(std::int64_t id, int position, Qt::KeyboardModifiers modifiers)> onContextSelect;
  std::function<std::vector<MenuEntry>()> menuEntries;
  std::function<void()> onSelectAll;
  // A click on empty grid space that left the selection as it was.
  std::function<void()> onClearSelection;
  std::function<int()> selectedCount;
};

using FcScenePhotoModel = FcPhotoListModel;

class APP_EXPORT FcScenePhotoGrid : public PhotoGridBase {
  Q_OBJECT

 public:
  static constexpr int kMaxCell = 200;
  static constexpr int kSpacing = 5;
  static constexpr int kSideMargin = 15;
  static constexpr int kBadgeSide = 60;

  // `loadFaces` reads the face boxes the hover preview frames.
  FcScenePhotoGrid(FcScenePhotoGridHooks hooks, DecodedImageCache& images,
                   ImageWithFaceAnnotationsWidget::LoadFaces loadFaces, std::shared_ptr<AppClock> clock,
                   QWidget* parent = nullptr);
  ~FcScenePhotoGrid() override;

  // A new list of photos; the grid starts again at the top.
  void setImages(std::vector<ImageModel> images);
  const std::vector<ImageModel>& images() const { return _model.images(); }
  int cellSide() const { return _side; }
  // The square of the photo at `position`, in viewport coordinates.
  QRect photoRect(int position) const;
  // What a drag from the photo at `position` carries and shows; the drag-start hook has run.
  std::unique_ptr<QDrag> prepareDrag(int position);
  // The badge under the pointer of a drag of `count` photos.
  static QPixmap dragBadge(int count);
  // The count under the badge's photo icon: the number followed by "张".
  static QString dragBadgeText(int count);

  FcClusteredPhotoPreview& hoverPreview() { return _preview; }
  std::optional<int> previewedPosition() const { return previewedRow(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

  QRect tileOfCell(const QRect& cell) const override { return cell.adjusted(0, 0, -kSpacing, -kSpacing); }
  bool hasPreview(int row) const override { return _model.photoAt(row) != nullptr; }
  void openPreview(int row) override;
  void closePreview() override { _preview.hide(); }
  void clickRow(const RowClick& click) override;
  bool isRowSelected(int row) const override;
  int selectedRowCount() const override { return _hooks.selectedCount ? _hooks.selectedCount() : 0; }
  void clearSelectedRows() override;
  void selectAllRows() override;
  bool hasRowMenu(int /*row*/) const override { return static_cast<bool>(_hooks.menuEntries); }
  void selectRowForMenu(const RowClick& click) override;
  std::vector<MenuEntry> rowMenu(int /*row*/) override { return _hooks.menuEntries(); }
  bool canDragRow(int /*row*/) const override { return true; }
  void dragRow(int row) override;

 private:
  class Delegate;

  void _relayout();

  FcScenePhotoGridHooks _hooks;
  DecodedImageCache& _images;
  FcScenePhotoModel _model;
  std::unique_ptr<Delegate> _delegate;
  FcClusteredPhotoPreview _preview;
  int _side = kMaxCell;
};
