// The clustering runs of a project's detail page (over all photos, or against the project's target
// persons) and the reset that undoes them. A run follows the engine's progress stream into
// "fc_cluster_progress" events, which the page's progress dialog follows, stores the finished result in one
// transaction and reports the outcome through the page's notices and telemetry.
#pragma once

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>

#include "app_export.h"
#include "face_cluster/flow/fc_progress_job_control.h"
#include "face_cluster/flow/fc_flow_page.h"

class FcDetailFlowHost;
struct FcClusteringRun;
struct TrackEventFields;

class APP_EXPORT FcClusteringFlow : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kDialogDelayMs = 100;

  // What a run asks of its page.
  class Page : public virtual FcFlowPage {
   public:
    // Opens the run's progress dialog, which follows the project's "fc_cluster_progress" events and cancels
    // through `control`.
    virtual void openClusteringProgress(std::int64_t projectId, FcProgressJobControlLookup control) = 0;
  };

  explicit FcClusteringFlow(FcDetailFlowHost& host, QObject* parent = nullptr);

  // Clusters every photo of the project behind the page's progress dialog (nothing once the page has gone)
  // and stores the persons found; the outcome goes to "fc_cluster_progress" events and notices only.
  QCoro::Task<> start(std::shared_ptr<Page> page, bool enableSaliencyDetection, double faceQualityThreshold);
  // The same against the project's target persons: each stored person keeps the target person it matched.
  QCoro::Task<> startWithTargetPersons(std::shared_ptr<Page> page, bool enableSaliencyDetection,
                                       double faceQualityThreshold);
  // Removes the persons, faces, scene groups and naming marks of the project; reports through notices.
  QCoro::Task<> reset(std::shared_ptr<Page> page);
  // The dialog's cancel: the run ends as cancelled at its next step.
  void cancel() { _cancelled = true; }

  bool isRunning() const { return _isClustering; }
  // From the start of a run until it has ended.
  bool isBusy() const { return _isClustering || _isStarting; }
  double progress() const { return _progress; }
  QString message() const { return _message; }

  Q_SIGNAL void changed();

 protected:
  bool _isClustering = false;
  bool _cancelled = false;

 private:
  // False while a run starts or runs (or an import does), and (with the warning) without photos.
  bool _mayStart(FcFlowPage& page);
  void _emitProgress();
  void _setState(double progress, const QString& message);
  void _track(const QString& eventName, const QString& taskId, TrackEventFields fields) const;
  QCoro::Task<> _run(std::shared_ptr<Page> page, FcClusteringRun run);
  QCoro::Task<> _clusterAndStore(FcFlowPage& page, FcClusteringRun run, QString taskId, qint64 startedAt);

  FcDetailFlowHost& _host;
  // From the start of a run until its state says running, so that a second start in between does nothing.
  bool _isStarting = false;
  double _progress = 0;
  QString _message;
  bool _stored = false;
};
