/*
 * Splits a project's photos into scenes by running the engine on their paths and storing one label
 * per photo. A run snapshots the photos, finds the models, asks for the options, hands the
 * engine's stream and a store action to the page, then opens the editor. The editor gets an action
 * that can start another run, so the two call each other. The flow or its page may go away at any
 * wait, so a guarded pointer is tested after each one before members are used again.
 */
#include "face_cluster/flow/fc_scene_split_flow.h"

#include <QDebug>
#include <QFileInfo>
#include <QVariant>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "face_cluster/service/fc_event_names.h"
#include "face_cluster/flow/fc_detail_flow_host.h"
#include "face_cluster/data/fc_scene_repository.h"
#include "service/ai_model/model_bundle_files.h"
#include "utils/app_paths.h"

namespace {

constexpr std::size_t kLoggedPhotos = 80;

// Fills only the lookups left empty, so one replaced lookup can be combined with the default for
// the other.
FcSceneSplitModels withDefaults(FcSceneSplitModels models) {
  if (!models.resolve) models.resolve = [](QString relativePath) { return AppPaths::resolveModelFile(relativePath); };
  if (!models.isSceneModelResolvable) models.isSceneModelResolvable = [] { return isModelFileResolvable(); };
  return models;
}

// Reads the ids and paths by label index, so both must be at least as long as the labels; the
// caller checks the length first.
void logSplit(const std::vector<std::int64_t>& imageIds, const QStringList& paths, const std::vector<int>& labels) {
  std::map<int, int> counts;
  for (const int label : labels) ++counts[label];
  for (const auto& [label, count] : counts) {
    if (label != -1) qDebug().noquote() << "[fc_scene_split] label" << label << "photos" << count;
  }
  // Label -1 is left out of the loop and logged last: labels 0, -1, 0 give "label 0 photos 2",
  // then "label -1 photos 1".
  if (counts.contains(-1)) qDebug().noquote() << "[fc_scene_split] label -1 photos" << counts.at(-1);
  // Caps the per-photo lines: 200 labels log 80 photos and then "... 120 more".
  const std::size_t logged = std::min(kLoggedPhotos, labels.size());
  for (std::size_t i = 0; i < logged; ++i) {
    qDebug().noquote() << "[fc_scene_split]" << i << "image" << imageIds[i] << "label" << labels[i]
                       << QFileInfo(paths[static_cast<qsizetype>(i)]).fileName();
  }
  if (labels.size() > logged) qDebug().noquote() << "[fc_scene_split] ..." << labels.size() - logged << "more";
}

}  // namespace

FcSceneSplitFlow::FcSceneSplitFlow(FcDetailFlowHost& host, QObject* parent) : QObject(parent), _host(host) {}

QCoro::Task<> FcSceneSplitFlow::_store(QPointer<FcSceneSplitFlow> flow, FaceClusterService service,
                                       std::shared_ptr<FcSceneRepository> scenes, EventBus* eventBus,
                                       std::int64_t projectId, std::vector<std::int64_t> imageIds, QStringList paths) {
  auto taking = service.fcTakeSceneSplitLabels();
  const QList<int32_t> taken = co_await taking;
  // Labels belong to photos by position alone, so a different count would put photos in the wrong
  // scenes. Throwing here comes before the write, so the stored scenes stay as they were.
  if (static_cast<std::size_t>(taken.size()) != imageIds.size()) {
    throw std::runtime_error(QStringLiteral("场景拆分结果长度(%1)与图片数(%2)不一致")
                                 .arg(taken.size())
                                 .arg(imageIds.size())
                                 .toStdString());
  }
  std::vector<int> labels(taken.begin(), taken.end());
  logSplit(imageIds, paths, labels);
  auto storing = scenes->replaceProjectScenes(imageIds, labels, projectId);
  co_await storing;
  // The labels are stored by now; without the flow only the reload and the event are skipped.
  if (!flow) co_return;
  auto refreshing = flow->_host.refreshProject();
  co_await refreshing;
  // Tested again because the reload is a wait too. The event follows the reload, so the host has
  // been refreshed before listeners hear of it.
  if (flow) eventBus->emit(QString::fromLatin1(fc_events::kProjectUpdated), QVariant::fromValue(projectId));
}

QCoro::Task<> FcSceneSplitFlow::_resplit(QPointer<FcSceneSplitFlow> flow, std::shared_ptr<Page> page) {
  if (!flow || !page->isOpen()) co_return;
  auto running = flow->run(page);
  const bool stored = co_await running;
  // A successful run has already shown its own editor. After a declined options dialog, for
  // example, the editor comes back, unless the project is no longer split.
  if (stored || !flow || !page->isOpen() || flow->_host.isClosed() || !flow->_host.project().isSceneSplit) co_return;
  auto reopening = flow->editScenes(page);
  co_await reopening;
}

QCoro::Task<std::optional<QString>> FcSceneSplitFlow::_sceneModelPath(FcSceneSplitModels models,
                                                                      std::shared_ptr<Page> page) {
  QPointer<FcSceneSplitFlow> self(this);
  auto resolving = models.resolve(QString::fromLatin1(kFcSceneModelFile));
  const QString path = co_await resolving;
  // The flow pointer is tested first, since the host is reached through a member of the flow.
  if (!self || _host.isClosed()) co_return std::nullopt;
  // With the engines already initialized the path is returned without checking for the file.
  if (_host.enginesInitialized()) co_return path;
  auto checking = models.isSceneModelResolvable();
  const bool found = co_await checking;
  if (!self || _host.isClosed()) co_return std::nullopt;
  if (found) co_return path;
  page->notify(InfoBarSeverity::Error, QStringLiteral("缺少模型"),
               QStringLiteral("未找到 DINOv2 场景模型，请将文件放到:\n") + path);
  co_return std::nullopt;
}

QCoro::Task<bool> FcSceneSplitFlow::run(std::shared_ptr<Page> page) {
  QPointer<FcSceneSplitFlow> self(this);
  // A copy, so the ids and paths stay the same across the waits below whatever happens to the
  // host's list.
  std::vector<ImageModel> photos;
  std::ranges::copy_if(_host.images(), std::back_inserter(photos),
                       [](const ImageModel& image) { return !image.isDeleted; });
  if (photos.empty()) {
    page->warn(QStringLiteral("没有可处理的图片"));
    co_return false;
  }
  const FcSceneSplitModels models = withDefaults(_models);
  auto checking = _sceneModelPath(models, page);
  const std::optional<QString> scenePath = co_await checking;
  if (!scenePath || !self || !page->isOpen()) co_return false;

  const QString title = _host.project().isSceneSplit ? QStringLiteral("重新拆分场景") : QStringLiteral("拆分场景");
  auto asking = page->askSplitOptions(title);
  const std::optional<FcSceneSplitOptions> options = co_await asking;
  if (!options || !self || _host.isClosed() || !page->isOpen()) co_return false;

  // Stays empty for the whole mode, which therefore neither waits for the engines nor looks up the
  // saliency model.
  std::optional<QString> saliencyPath;
  if (options->mode != FcSceneSplitMode::whole) {
    auto loading = _host.enginesLoaded();
    const bool loaded = co_await loading;
    if (!self || _host.isClosed() || !page->isOpen()) co_return false;
    if (!loaded) {
      page->notify(InfoBarSeverity::Warning, QStringLiteral("模型未就绪"),
                   QStringLiteral("按背景/按主体需显著性模型，但模型加载失败，请重启软件后再试。"));
      co_return false;
    }
    auto resolving = models.resolve(QString::fromLatin1(kFcSaliencyModelFile));
    saliencyPath = co_await resolving;
    if (!self || _host.isClosed()) co_return false;
  }
  if (!page->isOpen()) co_return false;

  // Filled in one loop so that index i means the same photo in both lists; the labels are matched
  // to the ids by that index.
  QStringList paths;
  std::vector<std::int64_t> imageIds;
  for (const ImageModel& photo : photos) {
    paths.push_back(photo.path);
    imageIds.push_back(photo.id);
  }
  const std::int64_t projectId = _host.project().id;
  qDebug().noquote() << "[fc_scene_split] project" << projectId << "photos" << photos.size() << "sensitivity"
                     << options->sensitivity;

  const FcProjectDetailContext& context = _host.context();
  const FaceClusterService service = context.faceClusterService;
  auto stream = service.fcSceneSplitWithProgress(*scenePath, saliencyPath, static_cast<SceneSplitMode>(options->mode),
                                                 options->sensitivity, paths);
  auto scenes = std::make_shared<FcSceneRepository>(context.database, context.clock);
  // Captures the flow only as a guarded pointer and the rest by value. The arguments are copied
  // into the coroutine's frame, so the store can go on after this action is destroyed.
  Action store = [self, service, scenes, bus = &context.eventBus, projectId, imageIds, paths] {
    return _store(self, service, scenes, bus, projectId, imageIds, paths);
  };
  auto following = page->followSplit(std::move(stream), std::move(store));
  const bool stored = co_await following;
  // False here does not prove that nothing was stored: the labels may be saved while the page or
  // the flow has gone.
  if (!stored || !self || _host.isClosed() || !page->isOpen()) co_return false;
  page->notify(InfoBarSeverity::Success, QStringLiteral("完成"), QStringLiteral("场景拆分已保存"));
  auto editing = editScenes(page);
  // The run completes only after the editor has closed, so its caller waits that long for the
  // result.
  co_await editing;
  co_return true;
}

QCoro::Task<> FcSceneSplitFlow::editScenes(std::shared_ptr<Page> page) {
  QPointer<FcSceneSplitFlow> self(this);
  // Holds the page alive but not the flow; a re-split requested after the flow has gone does
  // nothing.
  Action onResplit = [self, page] { return _resplit(self, page); };
  auto editing = page->editScenes(_host.project().id, std::move(onResplit));
  co_await editing;
  if (!self) co_return;
  auto refreshing = _host.refreshProject();
  co_await refreshing;
}
