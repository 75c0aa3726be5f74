// The roster's group photo beside its toolbar: the zoom in percent and "合适", the head count with the
// unnamed count, the add-face mode button, the row-line switch, the recycle bin's count (its flyout restores
// faces) and the row count with its "修正" link; under it the zoomable, pannable photo with its face layer,
// the add-face box (the mode's overlay, or Alt-drag at any time) and the hint while the row lines show.
// The preview changes no data: every change is a callback the page gives (left out while it is busy).
#pragma once

#include <qcoro/qcorotask.h>

#include <QRectF>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "group_photo_roster/data/gpr_group_face.h"
#include "page/component/common/zoomable_viewport_transform.h"

class AddFaceModeToggleButton;
class AddFaceModifierDragLayer;
class AddFaceRegionOverlay;
class AppFlyoutController;
class GprGroupPhotoImageLayer;
class QLabel;
class QPushButton;
class ToggleSwitch;
class ZoomableViewport;

struct GprPreviewInputs {
  QString imagePath;
  int imageWidth = 1;   // 1..99999, the page clamps them
  int imageHeight = 1;
  std::shared_ptr<const std::vector<GprGroupFace>> faces;  // none: no faces
  bool hasIdImages = false;
  bool showRowConnectLines = false;
  std::function<void(bool on)> onShowRowConnectLinesChanged;
  std::function<void(const GprGroupFace&)> onEditFace;
  std::function<void(const GprGroupFace&)> onDeleteFace;
  std::vector<GprRecycledGroupFace> recycledFaces;
  std::function<QCoro::Task<>(std::int64_t recycledFaceId)> onRestoreRecycledFace;
  bool restoreDisabled = false;
  std::optional<int> placedRowCount;  // none: no row count shown
  int unnamedFaceCount = 0;
  std::function<void()> onFixRowCount;
  std::function<QCoro::Task<>(QRectF imageRect)> onAddFacesInRegion;
  bool addFaceDisabled = false;
};

class APP_EXPORT GprGroupPhotoZoomablePreview : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kToolbarHeight = 46;

  explicit GprGroupPhotoZoomablePreview(GprPreviewInputs inputs, QWidget* parent = nullptr);
  ~GprGroupPhotoZoomablePreview() override;

  // A rebuild with the page's new state: a new photo path or size fits the view again.
  void setInputs(GprPreviewInputs inputs);
  const GprPreviewInputs& inputs() const { return _in; }

  bool addFaceMode() const { return _addFaceMode; }
  ZoomableViewport* viewport() const { return _viewport; }
  GprGroupPhotoImageLayer* imageLayer() const { return _layer; }
  QLabel* zoomText() const { return _zoom; }
  QPushButton* fitButton() const { return _fit; }
  QLabel* headCount() const { return _heads; }
  AddFaceModeToggleButton* addFaceButton() const { return _addFace; }
  ToggleSwitch* rowLineSwitch() const { return _rowSwitch; }
  QPushButton* recycleButton() const { return _recycle; }
  QLabel* rowCount() const { return _rows; }
  QPushButton* fixRowCountLink() const { return _fixRows; }
  QLabel* rowLineHint() const { return _hint; }
  AddFaceRegionOverlay* addFaceOverlay() const { return _overlay; }
  AddFaceModifierDragLayer* altDragLayer() const { return _altDrag; }
  AppFlyoutController& recycleFlyout() const { return *_recycleFlyout; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* _buildToolbar();
  QWidget* _buildPhotoArea();
  void _sync();
  void _syncLayer();
  void _layoutPhotoArea();
  void _onViewportScale(double scale);
  void _enterAddFaceMode();
  void _exitAddFaceMode();
  QCoro::Task<> _onAddFaceRegionConfirmed(QRectF imageRect);
  void _openRecycleFlyout();
  QCoro::Task<> _onRestoreInFlyout(std::int64_t recycledFaceId);

  GprPreviewInputs _in;
  bool _addFaceMode = false;
  double _scale = 1;
  std::optional<ZoomableViewportTransform> _transform;
  std::unique_ptr<AppFlyoutController> _recycleFlyout;
  std::vector<QCoro::Task<>> _flows;
  QLabel* _zoom = nullptr;
  QPushButton* _fit = nullptr;
  QLabel* _heads = nullptr;
  AddFaceModeToggleButton* _addFace = nullptr;
  QWidget* _rowSwitchBox = nullptr;
  ToggleSwitch* _rowSwitch = nullptr;
  QWidget* _recycleBox = nullptr;
  QPushButton* _recycle = nullptr;
  QWidget* _rowCountBox = nullptr;
  QLabel* _rows = nullptr;
  QPushButton* _fixRows = nullptr;
  QWidget* _photoArea = nullptr;
  ZoomableViewport* _viewport = nullptr;
  GprGroupPhotoImageLayer* _layer = nullptr;
  AddFaceModifierDragLayer* _altDrag = nullptr;
  AddFaceRegionOverlay* _overlay = nullptr;
  QLabel* _hint = nullptr;
};
