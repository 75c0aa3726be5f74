// What an import tells its progress dialog: rows per photo, the background line, the phase text, the failure
// reason, and whether the user asked to cancel. The dialog's controller implements it; UI thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <bridge/records/group_photo_import.h>

class OgpImportProgressSink {
 public:
  virtual ~OgpImportProgressSink() = default;
  virtual void registerForImport(const QStringList& paths) = 0;
  virtual void setBackgroundAnalyzePaths(const QStringList& paths) = 0;
  virtual void applyEngineImageEvent(const bridge::OgpImportImageProgress& event) = 0;
  virtual void setPhaseMessage(const QString& text) = 0;
  virtual void setFailureReason(const QString& text) = 0;
  virtual void clearFailureReason() = 0;
  virtual QString failureReason() const = 0;
  // Marks the cancel request (once) and shows that the import is being cancelled.
  virtual void requestCancel() = 0;
  virtual bool isCancelRequested() const = 0;
};
