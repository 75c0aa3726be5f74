// The scene split of a project's detail page: checks, the options the page asks for, the engine's split
// behind the page's progress dialog, storing the labels as the project's scene groups, and the scene
// editor that follows. The run itself cannot be cancelled; the page or the flow going away at any wait
// ends it with false.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <bridge/records/cluster.h>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "bridge_client/engine_stream.h"
#include "face_cluster/flow/fc_scene_split_models.h"
#include "face_cluster/flow/fc_flow_page.h"
#include "face_cluster/flow/fc_scene_split_options.h"
#include "service/native/face_cluster_service.h"

class EventBus;
class FcDetailFlowHost;
class FcSceneRepository;

class APP_EXPORT FcSceneSplitFlow : public QObject {
  Q_OBJECT

 public:
  using Action = std::function<QCoro::Task<>()>;

  // What the split asks of its page.
  class Page : public virtual FcFlowPage {
   public:
    // The split options under `title`; none when the user declined.
    virtual QCoro::Task<std::optional<FcSceneSplitOptions>> askSplitOptions(QString title) = 0;
    // Follows the engine's split behind its progress dialog; `store` runs once the stream has ended. True
    // when it stored.
    virtual QCoro::Task<bool> followSplit(EngineStream<bridge::ClusterProgress> stream, Action store) = 0;
    // The scene editor of the project, whose re-split button runs `resplit`; completes once it has closed.
    virtual QCoro::Task<> editScenes(std::int64_t projectId, Action resplit) = 0;
  };

  explicit FcSceneSplitFlow(FcDetailFlowHost& host, QObject* parent = nullptr);

  // Asks for the options, splits the project's photos, stores them as its scene groups and opens the scene
  // editor; true when stored.
  QCoro::Task<bool> run(std::shared_ptr<Page> page);
  // Opens the scene editor; completes once it has closed and the project was reloaded.
  QCoro::Task<> editScenes(std::shared_ptr<Page> page);

 protected:
  // Where the split finds its models; empty lookups use the app's model folders and bundle.
  FcSceneSplitModels _models;

 private:
  // The scene model's path, or none (after the error notice) when it is missing.
  QCoro::Task<std::optional<QString>> _sceneModelPath(FcSceneSplitModels models, std::shared_ptr<Page> page);
  // What the progress dialog runs once the engine's stream has ended. Its frame owns what it writes with,
  // so the labels are stored even when the dialog and the flow have gone; only the reload needs the flow.
  static QCoro::Task<> _store(QPointer<FcSceneSplitFlow> flow, FaceClusterService service,
                              std::shared_ptr<FcSceneRepository> scenes, EventBus* eventBus, std::int64_t projectId,
                              std::vector<std::int64_t> imageIds, QStringList paths);
  // The editor's re-split: a fresh split (which opens its own editor on success), else the editor again for
  // a project that stays split.
  static QCoro::Task<> _resplit(QPointer<FcSceneSplitFlow> flow, std::shared_ptr<Page> page);

  FcDetailFlowHost& _host;
};
