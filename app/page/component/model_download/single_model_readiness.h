// How a page with one on-demand model gets ready: it checks the model files on entry, loads the model in the
// background once they are complete (a failure there is ignored: every run loads again), follows the
// background download of its key and checks again when that succeeds, and refuses imports until the files
// are there. The page asks what its empty area shows and redraws when told.
#pragma once

#include <QMetaObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "app_export.h"
#include "service/ai_model/model_check_result.h"

class ModelDownloadService;

// What the empty area of the page shows, first match wins.
enum class ModelReadinessView { Checking, ImportBox, DownloadProgress, DownloadPrompt };

struct SingleModelReadinessDeps {
  ModelDownloadService& downloads;  // outlives the readiness
  std::function<QString()> downloadKey;  // it may change with the page's options
  std::function<QCoro::Task<ModelCheckResult>()> check;
  std::function<QCoro::Task<>()> load;
  std::function<void()> redraw;
};

class APP_EXPORT SingleModelReadiness {
 public:
  static constexpr const char* kImportRefused = "请先下载模型后再导入照片";
  static constexpr const char* kChecking = "正在检查模型...";

  explicit SingleModelReadiness(SingleModelReadinessDeps deps);
  // Stops listening; answers still in flight find the readiness gone and do nothing.
  ~SingleModelReadiness();
  SingleModelReadiness(const SingleModelReadiness&) = delete;
  SingleModelReadiness& operator=(const SingleModelReadiness&) = delete;

  bool checking() const { return _checking; }
  bool modelsComplete() const { return _complete; }
  ModelReadinessView view() const;

  // The entry check; with the files complete, the background load starts on the next turn of the event loop.
  QCoro::Task<> enter();
  // After a successful download: checks again unless the files are already known to be complete.
  QCoro::Task<> onDownloadComplete();
  // Before a run: checks again and tells whether the files are complete.
  QCoro::Task<bool> recheck();
  // The files the download prompt fetches: the check's missing files.
  QCoro::Task<MissingModelFiles> missingFiles();

 private:
  QCoro::Task<> runCheck();
  void onDownloadsChanged();
  void startBackgroundLoad();

  SingleModelReadinessDeps _deps;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  QMetaObject::Connection _listening;
  bool _checking = false;
  bool _complete = false;
};
