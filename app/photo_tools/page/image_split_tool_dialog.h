// The image split dialog: the header, the workspace (a drop target holding the pick box while no photo is
// loaded, else the zoom bar and the canvas with its rulers and guides) and the settings column. Its
// controller lives as long as it does; nothing survives a closing.
#pragma once

#include <QFrame>
#include <QLabel>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

#include "app_export.h"
#include "page/component/common/zoomable_viewport_transform.h"
#include "photo_tools/controller/image_split_tool_controller.h"
#include "photo_tools/page/pt_dialog_parts.h"
#include "utils/detached_tasks.h"
#include "utils/drop_import_paths.h"

class DesktopImageDropTarget;
class PtSplitCanvas;
class PtSplitSettingsColumn;
class QStackedWidget;

class APP_EXPORT ImageSplitToolDialog : public QFrame {
  Q_OBJECT

 public:
  explicit ImageSplitToolDialog(PtToolEnv env, QWidget* parent = nullptr);
  ~ImageSplitToolDialog() override;

  QSize sizeHint() const override;

  const PtImageSplitToolController& controller() const { return *_controller; }
  QPushButton* closeButton() const { return _header.close; }
  DesktopImageDropTarget* dropTarget() const { return _drop; }
  QPushButton* pickBox() const { return _pick; }
  QLabel* zoomLabel() const { return _zoom; }
  QPushButton* fitButton() const { return _fit; }
  PtSplitCanvas* canvas() const { return _canvas; }
  PtSplitSettingsColumn* settingsColumn() const { return _settings; }
  const std::optional<ZoomableViewportTransform>& lastTransform() const { return _lastTransform; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* buildWorkspace();
  QWidget* buildZoomBar(QWidget* parent);
  void refresh();
  void takeTransform(const ZoomableViewportTransform& transform);
  QCoro::Task<> takeDrop(std::vector<DropItem> items);
  QCoro::Task<> pickPhoto();

  PtToolEnv _env;
  PtImageSplitToolController* _controller = nullptr;
  DetachedTasks _tasks;
  PtDialogHeader _header;
  DesktopImageDropTarget* _drop = nullptr;
  QStackedWidget* _stack = nullptr;
  QPushButton* _pick = nullptr;
  QLabel* _zoom = nullptr;
  QPushButton* _fit = nullptr;
  PtSplitCanvas* _canvas = nullptr;
  PtSplitSettingsColumn* _settings = nullptr;
  std::optional<ZoomableViewportTransform> _lastTransform;
  double _zoomRatio = 1.0;
  quint64 _shownLoad = 0;
  bool _enterRecorded = false;
};

// The first acceptable photo of a drop: a JPEG or PNG by its lower-cased name, not hidden or in a system
// folder; folders are not opened.
APP_EXPORT std::optional<QString> ptSplitPhotoOfDrop(const std::vector<DropItem>& items);

// Opens the tool over the window of `context`; completes when the dialog has closed.
APP_EXPORT QCoro::Task<> showImageSplitToolDialog(QWidget* context, PtToolEnv env);
