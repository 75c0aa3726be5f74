// The jigsaw tool's dialog: the header with its close button, the work area and the right panel, over one
// controller made for this opening. Space held down moves the canvas by hand; a click on a free place
// clears the selection. Closing asks first while an export runs or while photos were never exported; an
// export that is still running when the dialog goes is abandoned, and the controller lives until it ended.
#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>

#include "app_export.h"
#include "jigsaw/controller/jigsaw_tool_controller.h"
#include "jigsaw/page/jigsaw_dialog_deps.h"
#include "page/component/common/dialog_route.h"
#include "utils/detached_tasks.h"

class DecodedImageCache;
class JigsawRightPanel;
class JigsawWorkArea;
class QToolButton;

class APP_EXPORT JigsawToolDialog : public QWidget {
  Q_OBJECT

 public:
  JigsawToolDialog(std::shared_ptr<JigsawToolController> controller, JigsawDialogDeps deps, QWidget* parent = nullptr);
  ~JigsawToolDialog() override;

  JigsawToolController& controller() const { return *_controller; }
  // For a test that follows the controller past the dialog's end.
  std::weak_ptr<JigsawToolController> controllerHandle() const { return _controller; }
  QToolButton* closeButton() const { return _close; }
  JigsawWorkArea* workArea() const { return _work; }
  JigsawRightPanel* rightPanel() const { return _right; }
  // The long-image progress dialog while an export shows it.
  DialogRoute* progressRoute() const { return _progress; }
  // 90 % of the window, whatever the content: a wrapping text inside must not make the dialog as short as
  // the text allows.
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return false; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* buildHeader();
  QCoro::Task<> askToClose();
  static QCoro::Task<> runExport(std::shared_ptr<JigsawToolController> controller, QPointer<JigsawToolDialog> dialog,
                                 JigsawDialogDeps deps);
  void openProgressDialog();
  void closeProgressDialog();

  std::shared_ptr<JigsawToolController> _controller;
  JigsawDialogDeps _deps;
  std::unique_ptr<DecodedImageCache> _images;
  QToolButton* _close = nullptr;
  JigsawWorkArea* _work = nullptr;
  JigsawRightPanel* _right = nullptr;
  QPointer<DialogRoute> _progress;
  // Shared with each caller while it starts a task: a task may close the dialog before it is kept.
  std::shared_ptr<DetachedTasks> _tasks = std::make_shared<DetachedTasks>();
};

// Opens the jigsaw dialog over the window of `context` with a new controller on `toolDeps` and completes when
// the dialog has closed.
APP_EXPORT QCoro::Task<> showJigsawToolDialog(QWidget* context, JigsawToolDeps toolDeps, JigsawDialogDeps dialogDeps);
