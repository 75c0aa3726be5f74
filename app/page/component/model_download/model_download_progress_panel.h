// The progress of a feature's model download while its task runs: the bar, the percentage with the sizes
// when known, a note that the download goes on in the background, and "取消下载". Empty otherwise.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "app_export.h"
#include "service/ai_model/download_progress.h"

class ModelDownloadService;
class QLabel;
class QProgressBar;
class QPushButton;

// "42.5%", followed by "  ·  12.0 / 80.5 MB" when the total size is known.
APP_EXPORT QString modelDownloadProgressLine(const std::optional<DownloadProgress>& progress);

class APP_EXPORT ModelDownloadProgressPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kColumnWidth = 400;

  ModelDownloadProgressPanel(QString taskId, ModelDownloadService& service, QWidget* parent = nullptr);

  // False while the key has no running task (the panel shows nothing).
  bool showsProgress() const;
  QProgressBar* progressBar() const { return _bar; }
  QLabel* progressLine() const { return _line; }
  QPushButton* cancelButton() const { return _cancel; }

 private:
  void _redraw();

  QString _taskId;
  QPointer<ModelDownloadService> _service;
  QWidget* _column = nullptr;
  QProgressBar* _bar = nullptr;
  QLabel* _line = nullptr;
  QPushButton* _cancel = nullptr;
};
