// The batch watermark dialog: the header, the work area (a drop target holding the add box while no photo is
// listed, else the photo list and the live preview) and the settings column with the export controls. It
// holds no settings: everything is its controller's, which it shows on every change.
#pragma once

#include <QFrame>
#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

#include "app_export.h"
#include "photo_tools/controller/watermark_tool_controller.h"
#include "photo_tools/page/pt_dialog_parts.h"
#include "utils/detached_tasks.h"
#include "utils/drop_import_paths.h"

class DesktopImageDropTarget;
class PtWmPhotoColumn;
class PtWmSettingsPanel;
class QStackedWidget;
class ServiceRegistry;
class WatermarkToolPreview;

class APP_EXPORT WatermarkToolDialog : public QFrame {
  Q_OBJECT

 public:
  WatermarkToolDialog(WatermarkToolController& controller, PtToolEnv env, QWidget* parent = nullptr);
  ~WatermarkToolDialog() override;

  QSize sizeHint() const override;

  QPushButton* closeButton() const { return _header.close; }
  DesktopImageDropTarget* dropTarget() const { return _drop; }
  QPushButton* addBox() const { return _emptyAdd; }
  PtWmPhotoColumn* photoColumn() const { return _photos; }
  WatermarkToolPreview* preview() const { return _preview; }
  PtWmSettingsPanel* settingsPanel() const { return _settings; }

 private:
  QWidget* buildWorkArea();
  void refresh();
  QCoro::Task<> takeDrop(std::vector<DropItem> items);
  QCoro::Task<> addPicked();
  QCoro::Task<> replacePicked(int index);
  QCoro::Task<> askClose();

  WatermarkToolController& _controller;
  PtToolEnv _env;
  DetachedTasks _tasks;
  PtDialogHeader _header;
  DesktopImageDropTarget* _drop = nullptr;
  QStackedWidget* _stack = nullptr;
  QPushButton* _emptyAdd = nullptr;
  PtWmPhotoColumn* _photos = nullptr;
  WatermarkToolPreview* _preview = nullptr;
  PtWmSettingsPanel* _settings = nullptr;
};

// Opens the tool over the window of `context`: a fresh controller registered in `registry` (replacing one
// left registered) for the dialog's life. Completes when the dialog has closed.
APP_EXPORT QCoro::Task<> showWatermarkToolDialog(QWidget* context, ServiceRegistry& registry, PtToolEnv env,
                                                 WatermarkToolDeps deps);
