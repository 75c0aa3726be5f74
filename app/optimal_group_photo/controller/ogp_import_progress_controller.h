// The progress of one import as its dialog shows it: one row per photo, the photos analysed again in the
// background as one line, the phase text, the failure reason and the user's cancel request. Observable:
// every change emits changed(), until dispose.
#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/service/import/ogp_import_progress_sink.h"

// One photo's row as the dialog draws it.
struct APP_EXPORT OgpImportImageItem {
  QString path;
  double progress = 0;  // 0..1
  QString label;
  bool isFinished = false;
  bool isFailed = false;
  bool isQueued = false;
  bool operator==(const OgpImportImageItem&) const = default;
};

class APP_EXPORT OgpImportProgressController : public QObject, public OgpImportProgressSink {
  Q_OBJECT

 public:
  explicit OgpImportProgressController(QObject* parent = nullptr);

  void registerForImport(const QStringList& paths) override;
  void setBackgroundAnalyzePaths(const QStringList& paths) override;
  void applyEngineImageEvent(const bridge::OgpImportImageProgress& event) override;
  void setPhaseMessage(const QString& text) override;
  void setFailureReason(const QString& text) override;
  void clearFailureReason() override;
  QString failureReason() const override { return _failureReason.value_or(QString()); }
  bool isCancelRequested() const override { return _cancelRequested; }
  void requestCancel() override;
  // Later changes notify nobody.
  void dispose();

  bool isDisposed() const { return _disposed; }
  const QString& phaseMessage() const { return _phaseMessage; }
  int registeredCount() const { return static_cast<int>(_orderedPaths.size()); }
  // Photos with a final event, failed ones included.
  int finishedCount() const { return _finishedCount; }
  int failedCount() const { return _failedCount; }
  std::vector<OgpImportImageItem> itemsInOrder() const;

 Q_SIGNALS:
  void changed();

 private:
  void _notify();
  void _syncBackgroundPhaseMessage(const std::optional<QString>& activeLabel);

  bool _disposed = false;
  bool _cancelRequested = false;
  std::optional<QString> _failureReason;
  QString _phaseMessage;
  QStringList _orderedPaths;
  QHash<QString, OgpImportImageItem> _items;
  QSet<QString> _backgroundPaths;
  QSet<QString> _finishedBackgroundPaths;
  int _finishedCount = 0;
  int _failedCount = 0;
};
