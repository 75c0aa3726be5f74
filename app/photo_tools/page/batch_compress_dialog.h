// The batch compression dialog: the photo list at the left, the mode, quality or target size, the output
// folder, the progress and the start button at the right; it rebuilds on each change of its controller.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

#include "app_export.h"
#include "photo_tools/controller/batch_compress_tool_controller.h"
#include "photo_tools/page/pt_busy_button.h"
#include "photo_tools/page/pt_dialog_parts.h"
#include "photo_tools/page/pt_photo_list_area.h"
#include "utils/detached_tasks.h"
#include "utils/drop_import_paths.h"

class CustomSlider;
class DesktopImageDropTarget;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QProgressBar;
class QStackedWidget;
class ServiceRegistry;

class APP_EXPORT BatchCompressDialog : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kColumns = 8;
  static constexpr int kRightWidth = 300;

  BatchCompressDialog(BatchCompressToolController& controller, std::shared_ptr<AppClock> clock,
                      QWidget* parent = nullptr);
  ~BatchCompressDialog() override;

  QSize sizeHint() const override;

  QPushButton* closeButton() const { return _header.close; }
  PtBusyButton* startButton() const { return _start; }
  QPushButton* addBox() const { return _list.emptyAdd; }
  QPushButton* sizeModeButton() const { return _sizeMode; }
  QPushButton* fileSizeModeButton() const { return _fileSizeMode; }
  QLineEdit* longEdgeField() const { return _longEdge; }
  QLineEdit* targetSizeField() const { return _targetSize; }
  QComboBox* unitBox() const { return _unit; }
  CustomSlider* qualitySlider() const { return _quality; }
  const PtFolderRow& folderRow() const { return _folder; }
  QLabel* countLabel() const { return _count; }
  QLabel* statusLabel() const { return _status; }
  // The remove button of the list's entry at `index`, or null.
  QPushButton* removeButton(int index) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildLeft();
  QWidget* buildRight();
  QWidget* buildSizeFields(QWidget* parent);
  QWidget* buildTargetFields(QWidget* parent);
  void refresh();
  void rebuildGrid();
  QCoro::Task<> askClose();
  // The question before a run that would shrink photos far, over the dialog while it is there.
  static QCoro::Task<bool> askFarShrink(QPointer<BatchCompressDialog> self, QString title, QString content);

  BatchCompressToolController& _controller;
  std::shared_ptr<AppClock> _clock;
  DetachedTasks _tasks;
  PtDialogHeader _header;
  QLabel* _count = nullptr;
  PtPhotoListArea _list;
  QList<QPushButton*> _removeButtons;
  QPushButton* _gridAdd = nullptr;
  QStringList _shownFiles;
  bool _shownRunning = false;
  QPushButton* _sizeMode = nullptr;
  QPushButton* _fileSizeMode = nullptr;
  QStackedWidget* _modeFields = nullptr;
  CustomSlider* _quality = nullptr;
  QLineEdit* _longEdge = nullptr;
  QLineEdit* _targetSize = nullptr;
  QComboBox* _unit = nullptr;
  PtFolderRow _folder;
  QWidget* _progressBlock = nullptr;
  QLabel* _progressLine = nullptr;
  QProgressBar* _progress = nullptr;
  QLabel* _status = nullptr;
  PtBusyButton* _start = nullptr;
};

// Opens the tool over the window of `context`: a fresh controller registered in `registry` (replacing one
// left registered) for the dialog's life. Completes when the dialog has closed.
APP_EXPORT QCoro::Task<> showBatchCompressDialog(QWidget* context, ServiceRegistry& registry, PtToolEnv env,
                                                 PtCompressCall compress);
