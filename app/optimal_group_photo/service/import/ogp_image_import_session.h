// One import's session: its progress sink and its abort flag. The database thread reads the flag inside the
// import's transaction, so the flag is atomic; phase texts from there are queued to the UI thread.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

#include "app_export.h"
#include "optimal_group_photo/service/import/ogp_import_progress_sink.h"

// Leaves an import's transaction when the session is cancelled; the transaction rolls back.
class APP_EXPORT OgpImageImportAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "import cancelled"; }
};

class APP_EXPORT OgpImageImportSession {
 public:
  // The sink must outlive the session.
  explicit OgpImageImportSession(OgpImportProgressSink& progress);

  OgpImportProgressSink& progress() const { return *_progress; }
  // UI thread: the abort flag or the sink's cancel request.
  bool isCancelled() const;
  // Any thread.
  void requestAbort() { _cancelled->store(true); }
  // UI thread: carries a cancel request of the sink over to the flag the database thread reads.
  void syncCancelRequest();
  // The dialog's close: asks the engine to stop (not awaited), sets the abort flag and the sink's request.
  void cancelByUser(const std::function<void()>& stopEngine);
  // Any thread: throws OgpImageImportAbort when cancelled (as last synchronised).
  void throwIfCancelled() const;
  bool cancelFlag() const { return _cancelled->load(); }
  // Any thread: the text reaches the sink on the UI thread, unless the session is gone by then.
  void postPhaseMessage(const QString& text) const;

 private:
  OgpImportProgressSink* _progress;
  std::shared_ptr<std::atomic<bool>> _cancelled = std::make_shared<std::atomic<bool>>(false);
  std::unique_ptr<QObject> _uiContext = std::make_unique<QObject>();
};
