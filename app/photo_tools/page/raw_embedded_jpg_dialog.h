// The RAW embedded JPEG dialog: the RAW folder and the output folder, the progress with its cancel button,
// and the start button; it rebuilds on each change of its controller.
#pragma once

#include <QFrame>
#include <qcoro/qcorotask.h>

#include "app_export.h"
#include "photo_tools/controller/raw_embedded_jpg_tool_controller.h"
#include "photo_tools/page/pt_busy_button.h"
#include "photo_tools/page/pt_dialog_parts.h"
#include "utils/detached_tasks.h"

class QProgressBar;
class ServiceRegistry;

class APP_EXPORT RawEmbeddedJpgDialog : public QFrame {
  Q_OBJECT

 public:
  explicit RawEmbeddedJpgDialog(RawEmbeddedJpgToolController& controller, QWidget* parent = nullptr);
  ~RawEmbeddedJpgDialog() override;

  QSize sizeHint() const override;

  QPushButton* closeButton() const { return _header.close; }
  PtBusyButton* startButton() const { return _start; }
  QPushButton* cancelButton() const { return _cancel; }
  const PtFolderRow& rawRow() const { return _raw; }
  const PtFolderRow& outputRow() const { return _output; }
  QLabel* statusLabel() const { return _status; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* labelledRow(const QString& label, PtFolderRow& row);
  void refresh();

  RawEmbeddedJpgToolController& _controller;
  DetachedTasks _tasks;
  PtDialogHeader _header;
  PtFolderRow _raw;
  PtFolderRow _output;
  QWidget* _progressBlock = nullptr;
  QLabel* _status = nullptr;
  QProgressBar* _progress = nullptr;
  QPushButton* _cancel = nullptr;
  PtBusyButton* _start = nullptr;
};

// Opens the tool over the window of `context` with a fresh controller registered in `registry` for the
// dialog's life. Completes when the dialog has closed.
APP_EXPORT QCoro::Task<> showRawEmbeddedJpgDialog(QWidget* context, ServiceRegistry& registry, PtToolEnv env,
                                                  PtRawExtractCall extract);
