// Fetches the model files a feature still lacks the first time it is used, showing the megabytes done, and
// answers whether everything arrived. The download runs behind the dialog; "取消" closes the dialog at once
// and the download stops at its next check. After the end the user closes the dialog: "确定" after
// success (the answer true), "关闭" after a failure (false). There is no retry here.
#pragma once

#include <QString>
#include <QWidget>
#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "page/component/common/content_dialog.h"
#include "service/ai_model/download_progress.h"
#include "service/ai_model/missing_model_files.h"

class ModelHttpClient;
class QLabel;
class QPushButton;
class RunnerProgressIndicator;

// Starts the download of the files; `shouldCancel` is asked before each file and on each progress record.
using ModelDownloadRun =
    std::function<QCoro::AsyncGenerator<DownloadProgress>(MissingModelFiles files, std::function<bool()> shouldCancel)>;

// "12.3 MB / 45.6 MB"; "?" for a total below one byte.
APP_EXPORT QString modelDownloadMegabytes(const DownloadProgress& progress);

class APP_EXPORT ModelDownloadDialog : public ContentDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 400;
  static constexpr int kFailureBodyHeight = 200;

  enum class State { Preparing, Downloading, Succeeded, Failed };

  // Starts the download at once.
  ModelDownloadDialog(QString featureName, MissingModelFiles models, ModelDownloadRun download,
                      QWidget* parent = nullptr);
  ~ModelDownloadDialog() override;

  // Shows the dialog modally over the window of `context` (a click beside it does not close it); true when
  // every file arrived and the user pressed "确定".
  static QCoro::Task<bool> show(QWidget* context, QString featureName, MissingModelFiles models,
                                ModelDownloadRun download);
  // The app's downloader over `http`, which must outlive the runs.
  static ModelDownloadRun downloaderOver(ModelHttpClient& http);

  State state() const;
  QString errorMessage() const { return _errorMessage; }
  const std::optional<DownloadProgress>& progress() const { return _progress; }
  QLabel* statusLine() const { return _status; }
  QLabel* errorBox() const { return _errorBox; }
  RunnerProgressIndicator* indicator() const { return _indicator; }
  QPushButton* button() const { return _button; }

 private:
  QCoro::Task<> _startDownload(MissingModelFiles models, ModelDownloadRun download);
  void _buildContent();
  void _close();

  bool _isDownloading = true;
  bool _isSuccess = false;
  QString _errorMessage;
  std::optional<DownloadProgress> _progress;
  // Read by the download, which may outlive the dialog.
  std::shared_ptr<bool> _isCancelled = std::make_shared<bool>(false);

  QLabel* _icon = nullptr;
  QLabel* _status = nullptr;
  QLabel* _errorBox = nullptr;
  RunnerProgressIndicator* _indicator = nullptr;
  QPushButton* _button = nullptr;
};
