// The photo grid of the scene editor: a virtual list of square tiles (at most 200 wide, 5 apart, 15 of
// margin at the sides) of the active group's photos. The grid holds no selection of its own: it asks the
// editor through its hooks whether a photo is selected, what a drag from it carries, and which menu its
// right click opens, and reports clicks, drags, Ctrl+A and clicks on empty space back.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "data/face_cluster/fc_image_model.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/menu_entry.h"
#include "page/face_cluster/view/fc_clustered_photo_preview.h"
#include "page/face_cluster/view/fc_photo_list_model.h"
#include "utils/app_clock.h"

class FcPhotoImageCache;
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
  // A click on empty grid space: `countAtPress` photos were selected when it went down.
  std::function<void(int countAtPress)> onBackgroundClick;
  std::function<int()> selectedCount;
};

using FcScenePhotoModel = FcPhotoListModel;

class APP_EXPORT FcScenePhotoGrid : public QListView {
  Q_OBJECT

 public:
  static constexpr int kMaxCell = 200;
  static constexpr int kSpacing = 5;
  static constexpr int kSideMargin = 15;
  static constexpr int kBadgeSide = 60;

  // `loadFaces` reads the face boxes the hover preview frames.
  FcScenePhotoGrid(FcScenePhotoGridHooks hooks, FcPhotoImageCache& images,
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

  AppFlyoutController& flyout() { return _flyout; }
  FcClusteredPhotoPreview& hoverPreview() { return _preview; }
  std::optional<int> previewedPosition() const { return _previewed; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Delegate;

  int _rowAt(QPoint viewportPos) const;
  void _relayout();
  void _setHovered(int row);
  void _showPreview(int row);
  void _hidePreview();

  FcScenePhotoGridHooks _hooks;
  FcPhotoImageCache& _images;
  std::shared_ptr<AppClock> _clock;
  FcScenePhotoModel _model;
  std::unique_ptr<Delegate> _delegate;
  AppFlyoutController _flyout;
  FcClusteredPhotoPreview _preview;
  std::unique_ptr<AppTimer> _hoverTimer;
  std::optional<int> _previewed;
  int _hovered = -1;
  int _pressedRow = -1;
  QPoint _pressPos;
  int _countAtPress = 0;
  int _side = kMaxCell;
};
