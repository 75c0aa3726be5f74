// The project detail page's side of its controller's flows: the dialogs they open over a widget of the
// page (the page itself or one of its dialogs) and their notices, shown in the info bars the controller
// was given. A flow holds it while it runs; once the widget has gone it opens nothing more.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

#include "app_export.h"
#include "face_cluster/flow/fc_project_detail_context.h"
#include "face_cluster/flow/fc_clustering_flow.h"
#include "face_cluster/flow/fc_naming_flow.h"
#include "face_cluster/flow/fc_scene_split_flow.h"
#include "face_cluster/flow/fc_target_import_flow.h"

class APP_EXPORT FcDetailFlowPage final : public FcClusteringFlow::Page,
                                          public FcTargetImportFlow::Page,
                                          public FcNamingPage,
                                          public FcSceneSplitFlow::Page {
 public:
  // The page over `widget` (none: a page that has gone) with the bus, database, clock and info bars of
  // `context`, which outlive the controller's flows.
  static std::shared_ptr<FcDetailFlowPage> over(QWidget* widget, const FcProjectDetailContext& context);

  FcDetailFlowPage(QWidget* widget, const FcProjectDetailContext& context);

  bool isOpen() const override { return !_widget.isNull(); }
  void showNotice(const InfoBarOptions& notice) override;

  void openClusteringProgress(std::int64_t projectId, FcProgressJobControlLookup control) override;
  void openImportProgress(std::int64_t projectId, std::function<void()> onCompleted,
                          FcProgressJobControlLookup control) override;
  void openNamingProgress(std::int64_t projectId, FcProgressJobControlLookup control) override;

  QCoro::Task<std::optional<FcSceneSplitOptions>> askSplitOptions(QString title) override;
  QCoro::Task<bool> followSplit(EngineStream<bridge::ClusterProgress> stream, FcSceneSplitFlow::Action store) override;
  QCoro::Task<> editScenes(std::int64_t projectId, FcSceneSplitFlow::Action resplit) override;

 private:
  QPointer<QWidget> _widget;
  AppDatabase& _database;
  EventBus& _eventBus;
  ViewUtil& _view;
  std::shared_ptr<AppClock> _clock;
};
