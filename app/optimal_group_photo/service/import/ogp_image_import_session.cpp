/*
 * Joins two sources of a cancel, the session's atomic flag and the sink's request. UI code tests
 * both; the database thread sees the flag alone, which syncCancelRequest brings up to date.
 */
#include "optimal_group_photo/service/import/ogp_image_import_session.h"

#include <QMetaObject>

OgpImageImportSession::OgpImageImportSession(OgpImportProgressSink& progress) : _progress(&progress) {}

bool OgpImageImportSession::isCancelled() const { return _cancelled->load() || _progress->isCancelRequested(); }

void OgpImageImportSession::syncCancelRequest() {
  if (_progress->isCancelRequested()) requestAbort();
}

void OgpImageImportSession::cancelByUser(const std::function<void()>& stopEngine) {
  if (stopEngine) stopEngine();
  requestAbort();
  _progress->requestCancel();
}

void OgpImageImportSession::throwIfCancelled() const {
  if (_cancelled->load()) throw OgpImageImportAbort();
}

void OgpImageImportSession::postPhaseMessage(const QString& text) const {
  OgpImportProgressSink* sink = _progress;
  // Captures the sink, not the session. Qt drops the queued call when _uiContext is destroyed.
  QMetaObject::invokeMethod(_uiContext.get(), [sink, text] { sink->setPhaseMessage(text); }, Qt::QueuedConnection);
}
