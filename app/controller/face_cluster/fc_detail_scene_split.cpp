// The detail page's scene split: checks, the options dialog, the engine's split behind its progress
// dialog, storing the labels as the project's scene groups, and the scene editor that follows. The run
// itself cannot be cancelled; the page going away at any wait ends the flow with false.
#include <QDebug>
#include <QFileInfo>
#include <QVariant>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>

#include "controller/face_cluster/fc_event_names.h"
#include "controller/face_cluster/fc_project_detail_controller.h"
#include "data/face_cluster/fc_scene_repository.h"
#include "page/component/face_cluster/fc_edit_scenes_dialog.h"
#include "page/component/face_cluster/fc_scene_split_confirm_dialog.h"
#include "page/face_cluster/fc_scene_split_progress_dialog.h"
#include "service/ai_model/model_bundle_files.h"
#include "utils/app_paths.h"
#include "utils/view_util.h"

namespace {

// Carries a project's photos through one scene split and into the scene editor. The flow settles
// its inputs in order: the photos, the scene model's path, the user's options and, for some modes,
// the saliency model's path. It then hands the engine's stream and a completion action to the
// progress dialog; that action fetches the labels, stores them and refreshes the page. The editor
// gets a callback that can start the whole flow again, so flow and editor call each other. Guarded
// pointers are checked after waits, because controller and page can go away independently.
constexpr std::size_t kLoggedPhotos = 80;

void showBar(ViewUtil& view, InfoBarSeverity severity, const QString& title, const QString& content) {
  InfoBarOptions options;
  options.severity = severity;
  options.title = title;
  options.content = content;
  view.showInfoBar(options);
}

// Fills in only the functions left empty, so one set on the controller keeps its place and the
// flow can call both without testing them.
FcSceneSplitModels withDefaults(FcSceneSplitModels models) {
  if (!models.resolve) models.resolve = [](QString relativePath) { return AppPaths::resolveModelFile(relativePath); };
  if (!models.isSceneModelResolvable) models.isSceneModelResolvable = [] { return isModelFileResolvable(); };
  return models;
}

// Needs imageIds and paths at least as long as labels, since one index reads all three. The map is
// sorted, so -1 would come first; it is held back and printed after the other labels. Labels 0, 0,
// 1, -1 log two photos for 0, one for 1, then one for -1.
void logSplit(const std::vector<std::int64_t>& imageIds, const QStringList& paths, const std::vector<int>& labels) {
  std::map<int, int> counts;
  for (const int label : labels) ++counts[label];
  for (const auto& [label, count] : counts) {
    if (label != -1) qDebug().noquote() << "[fc_scene_split] label" << label << "photos" << count;
  }
  if (counts.contains(-1)) qDebug().noquote() << "[fc_scene_split] label -1 photos" << counts.at(-1);
  // With 200 labels this logs 80 rows and then "120 more"; with 80 or fewer there is no closing
  // line.
  const std::size_t logged = std::min(kLoggedPhotos, labels.size());
  for (std::size_t i = 0; i < logged; ++i) {
    qDebug().noquote() << "[fc_scene_split]" << i << "image" << imageIds[i] << "label" << labels[i]
                       << QFileInfo(paths[static_cast<qsizetype>(i)]).fileName();
  }
  if (labels.size() > logged) qDebug().noquote() << "[fc_scene_split] ..." << labels.size() - logged << "more";
}

// What the progress dialog runs once the engine's stream has ended. A free coroutine, so that its frame
// owns everything it uses while the dialog and the controller may go away.
QCoro::Task<> storeSceneSplit(QPointer<FcProjectDetailController> controller, FaceClusterService service,
                              std::shared_ptr<FcSceneRepository> scenes, EventBus* eventBus, std::int64_t projectId,
                              std::vector<std::int64_t> imageIds, QStringList paths) {
  auto taking = service.fcTakeSceneSplitLabels();
  const QList<int32_t> taken = co_await taking;
  // Labels are matched to photos by position alone, so a result of another length cannot be
  // assigned. Throwing here, before the store, leaves the existing scenes untouched.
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
  // The labels are stored by now even if the controller went away meanwhile; only the refresh and
  // the notice depend on it. The bare bus pointer is used only while the controller lives, which
  // the bus must outlive.
  if (!controller) co_return;
  auto refreshing = controller->refreshProject();
  co_await refreshing;
  if (controller) eventBus->emit(QString::fromLatin1(fc_events::kProjectUpdated), QVariant::fromValue(projectId));
}

// The editor's re-split: a fresh split (which opens its own editor on success), else the editor again
// for a project that stays split.
QCoro::Task<> resplitScenes(QPointer<FcProjectDetailController> controller, QPointer<QWidget> page) {
  if (!controller || !page) co_return;
  auto running = controller->runSceneSplitFlow(page);
  const bool stored = co_await running;
  // A stored split has already been through the editor inside the flow, so opening it here would
  // show it twice. After a cancelled or refused re-split, the editor returns only if the project
  // still has scenes.
  if (stored || !controller || !page || controller->isClosed() || !controller->project().isSceneSplit) co_return;
  auto reopening = controller->openEditScenesDialog(page);
  co_await reopening;
}

}  // namespace

QCoro::Task<std::optional<QString>> FcProjectDetailController::_sceneModelPath(FcSceneSplitModels models) {
  QPointer<FcProjectDetailController> self(this);
  auto resolving = models.resolve(QString::fromLatin1(kFcSceneModelFile));
  const QString path = co_await resolving;
  if (!self || _closed) co_return std::nullopt;
  // Initialised engines make the file check unnecessary. Otherwise the path, resolved beforehand,
  // also serves to tell the user where the file belongs.
  if (enginesInitialized()) co_return path;
  auto checking = models.isSceneModelResolvable();
  const bool found = co_await checking;
  if (!self || _closed) co_return std::nullopt;
  if (found) co_return path;
  showBar(_context.view, InfoBarSeverity::Error, QStringLiteral("缺少模型"),
          QStringLiteral("未找到 DINOv2 场景模型，请将文件放到:\n") + path);
  co_return std::nullopt;
}

QCoro::Task<bool> FcProjectDetailController::runSceneSplitFlow(QWidget* context) {
  QPointer<FcProjectDetailController> self(this);
  QPointer<QWidget> page(context);
  std::vector<ImageModel> photos;
  // A copy, because _images may be replaced during the waits below; the whole run works on this
  // one set.
  std::copy_if(_images.begin(), _images.end(), std::back_inserter(photos), [](const ImageModel& image) { return !image.isDeleted; });
  if (photos.empty()) {
    showBar(_context.view, InfoBarSeverity::Warning, QStringLiteral("提示"), QStringLiteral("没有可处理的图片"));
    co_return false;
  }
  const FcSceneSplitModels models = withDefaults(_sceneSplitModels);
  auto checking = _sceneModelPath(models);
  const std::optional<QString> scenePath = co_await checking;
  if (!scenePath || !self || !page) co_return false;

  const QString title = _project.isSceneSplit ? QStringLiteral("重新拆分场景") : QStringLiteral("拆分场景");
  auto asking = FcSceneSplitConfirmDialog::show(page, title, _context.clock);
  const std::optional<FcSceneSplitOptions> options = co_await asking;
  if (!options || !self || _closed || !page) co_return false;

  std::optional<QString> saliencyPath;
  if (options->mode != FcSceneSplitMode::whole) {
    // Only the modes other than whole need the saliency model, so a whole split may go on without
    // initialised engines, as long as the scene model file was found.
    if (!enginesInitialized()) {
      showBar(_context.view, InfoBarSeverity::Warning, QStringLiteral("模型未就绪"),
              QStringLiteral("按背景/按主体需显著性模型。请先在启动页完成「准备 AI 引擎」后再试。"));
      co_return false;
    }
    auto resolving = models.resolve(QString::fromLatin1(kFcSaliencyModelFile));
    saliencyPath = co_await resolving;
    if (!self || _closed) co_return false;
  }
  if (!page) co_return false;

  QStringList paths;
  std::vector<std::int64_t> imageIds;
  // Both lists are built in one pass so that index i means the same photo in each; the returned
  // labels rely on that order.
  for (const ImageModel& photo : photos) {
    paths.push_back(photo.path);
    imageIds.push_back(photo.id);
  }
  qDebug().noquote() << "[fc_scene_split] project" << _project.id << "photos" << photos.size() << "sensitivity"
                     << options->sensitivity;

  const FaceClusterService service = _context.faceClusterService;
  // The cast carries the bare number across, so both mode enums must keep matching values. In
  // whole mode saliencyPath is still empty.
  auto stream = service.fcSceneSplitWithProgress(*scenePath, saliencyPath, static_cast<SceneSplitMode>(options->mode),
                                                 options->sensitivity, paths);
  auto scenes = std::make_shared<FcSceneRepository>(_context.database, _context.clock);
  // Everything is captured by value, as the action runs after further waits. The lambda is not
  // itself a coroutine: it passes copies to storeSceneSplit, whose frame then does not depend on
  // the lambda staying alive.
  FcSceneSplitProgressDialog::CompletionAction store = [self, service, scenes, bus = &_context.eventBus,
                                                        projectId = _project.id, imageIds, paths] {
    return storeSceneSplit(self, service, scenes, bus, projectId, imageIds, paths);
  };
  auto following = FcSceneSplitProgressDialog::show(page, stream, std::move(store));
  const bool stored = co_await following;
  // False does not prove that nothing was stored: the page may have closed after the labels were
  // saved.
  if (!stored || !self || _closed || !page) co_return false;
  showBar(_context.view, InfoBarSeverity::Success, QStringLiteral("完成"), QStringLiteral("场景拆分已保存"));
  auto editing = openEditScenesDialog(page);
  co_await editing;
  co_return true;
}

QCoro::Task<> FcProjectDetailController::openEditScenesDialog(QWidget* context) {
  QPointer<FcProjectDetailController> self(this);
  QPointer<QWidget> page(context);
  FcEditScenesContext editorContext{_context.database, _context.eventBus, _context.view, _context.clock};
  FcEditScenesDialog::ResplitAction onResplit = [self, page] { return resplitScenes(self, page); };
  auto editing = FcEditScenesDialog::show(page, editorContext, _project.id, std::move(onResplit));
  co_await editing;
  // The flow above still returns true if the controller vanished here, as it touches no member
  // after this call.
  if (!self) co_return;
  auto refreshing = refreshProject();
  co_await refreshing;
}
