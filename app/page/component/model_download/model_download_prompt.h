// What a feature page shows while its on-demand models are missing: the message, the failure line after a
// failed run, the "下载模型" button and a hint. Pressing the button collects the missing files afresh and
// starts the download task of the service (or reports that nothing is missing).
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>

#include "app_export.h"
#include "service/ai_model/missing_model_files.h"

class ModelDownloadService;
class QLabel;
class QPushButton;

struct ModelDownloadPromptOptions {
  QString taskId;   // the download key, such as "super_resolution"
  QString message;  // "首次使用图像超分需下载模型文件"
  QString hint;
  std::function<QCoro::Task<MissingModelFiles>()> loadMissingFiles;
  std::function<void()> onAlreadyComplete;
  int buttonWidth = 200;
};

class APP_EXPORT ModelDownloadPrompt : public QWidget {
  Q_OBJECT

 public:
  ModelDownloadPrompt(ModelDownloadPromptOptions options, ModelDownloadService& service, QWidget* parent = nullptr);

  QPushButton* downloadButton() const { return _button; }
  QLabel* failureLine() const { return _failure; }

 private:
  QCoro::Task<> _onPressed();
  void _redraw();

  ModelDownloadPromptOptions _options;
  QPointer<ModelDownloadService> _service;
  QLabel* _failure = nullptr;
  QPushButton* _button = nullptr;
};
