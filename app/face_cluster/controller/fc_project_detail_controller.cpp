/*
 * Holds the state of one open project, its row, photos and target-person count, and reloads it
 * when a bus notice carries its id. onInit() subscribes and starts initData() after a delay; later
 * notices lead to refreshProject() or loadTargetPersonCount(). The loads copy the shared
 * repositories and a QPointer before they wait, then check the pointer and _closed before they
 * store anything. onClose() sets _closed first, cancels the running flows, stops the face tasks
 * and drops the subscriptions last. The flows' own changed signals are passed on, so a view needs
 * to listen to this object alone.
 */
#include "face_cluster/controller/fc_project_detail_controller.h"

#include <QDebug>
#include <QDir>
#include <QVariant>

#include <exception>
#include <utility>

#include "face_cluster/service/fc_event_names.h"
#include "data/app_database.h"
#include "face_cluster/data/cluster_repository.h"
#include "face_cluster/data/fc_scene_repository.h"
#include "face_cluster/data/image_repository.h"
#include "face_cluster/data/project_repository.h"
#include "face_cluster/data/target_person_repository.h"

namespace {

constexpr char kNamedCoversFolder[] = "named_covers";

// Runs work nobody awaits to its end; its failure stops there, in the debug log.
QCoro::Task<> runUnawaited(QCoro::Task<> task, QString what) {
  try {
    co_await std::move(task);
  } catch (const std::exception& error) {
    qDebug().noquote() << what << QString::fromUtf8(error.what());
  }
}

}  // namespace

// Shared with the coroutines that use them, so that an answer arriving after the controller has gone still
// finds its repository.
struct FcProjectDetailController::Repositories {
  Repositories(AppDatabase& database, const std::shared_ptr<AppClock>& clock)
      : projects(database, clock),
        images(database, clock),
        targetPersons(database, clock),
        clusters(database, clock),
        scenes(database, clock) {}

  ProjectRepository projects;
  ImageRepository images;
  TargetPersonRepository targetPersons;
  ClusterRepository clusters;
  FcSceneRepository scenes;
};

// The repositories are built from _context, not from the parameter, which has been moved from by
// then. _context must therefore stay declared before _repositories.
FcProjectDetailController::FcProjectDetailController(Project project, FcProjectDetailContext context, QObject* parent)
    : QObject(parent),
      _project(std::move(project)),
      _context(std::move(context)),
      _repositories(std::make_shared<Repositories>(_context.database, _context.clock)) {
  connect(&_clustering, &FcClusteringFlow::changed, this, &FcProjectDetailController::changed);
  connect(&_targetImport, &FcTargetImportFlow::changed, this, &FcProjectDetailController::changed);
}

FcProjectDetailController::~FcProjectDetailController() = default;

// Without a callback the engines count as not initialized.
bool FcProjectDetailController::enginesInitialized() const {
  return _context.enginesInitialized && _context.enginesInitialized();
}

// With no callback to wait on, the answer is the present state.
QCoro::Task<bool> FcProjectDetailController::enginesLoaded() {
  if (!_context.enginesLoaded) co_return enginesInitialized();
  auto waiting = _context.enginesLoaded();
  co_return co_await waiting;
}

// onClose() relies on this to tell whether there is anything to stop; a new flow has to be added
// here and to the cancels there.
bool FcProjectDetailController::hasRunningFlow() const {
  return _clustering.isRunning() || _targetImport.isRunning() || _exports.isRunning() || _ocrNaming.isRunning() ||
         _referenceNaming.isRunning();
}

void FcProjectDetailController::onInit() {
  EventBus& bus = _context.eventBus;
  _imagesImportedCallback =
      bus.on(QString::fromLatin1(fc_events::kImagesImported), [this](const QVariant& id) { _onImagesChanged(id); });
  _imagesDeletedCallback =
      bus.on(QString::fromLatin1(fc_events::kImagesDeleted), [this](const QVariant& id) { _onImagesChanged(id); });
  _targetPersonsUpdatedCallback =
      bus.on(QString::fromLatin1(fc_events::kTargetPersonsUpdated), [this](const QVariant& id) { _onTargetPersonsUpdated(id); });
  // The timer is kept in a member so that onClose() can drop it; a project closed within the delay
  // then does not start loading.
  _initTimer = _context.clock->singleShot(kInitDelayMs, [this] {
    runUnawaited(initData(), QStringLiteral("加载项目数据失败:"));
  });
}

// A payload that is no number converts to 0, so the flag has to be checked as well as the id.
bool FcProjectDetailController::_isThisProject(const QVariant& projectId) const {
  bool isNumber = false;
  const qint64 id = projectId.toLongLong(&isNumber);
  return isNumber && id == _project.id;
}

void FcProjectDetailController::_onImagesChanged(const QVariant& projectId) {
  if (!_isThisProject(projectId)) return;
  runUnawaited(refreshProject(), QStringLiteral("刷新项目失败:"));
}

void FcProjectDetailController::_onTargetPersonsUpdated(const QVariant& projectId) {
  if (!_isThisProject(projectId)) return;
  // The controller is passed as a parameter, not captured: a coroutine keeps its parameters in its
  // frame, while captures live in the lambda object, which is gone once this method returns.
  auto reload = [](QPointer<FcProjectDetailController> self) -> QCoro::Task<> {
    co_await self->loadTargetPersonCount();
    if (self && !self->_closed) Q_EMIT self->changed();
  };
  runUnawaited(reload(this), QStringLiteral("刷新目标人物数量失败:"));
}

// The flag is kept twice, in the project and on its own; setting both here keeps them equal.
void FcProjectDetailController::_useProject(const Project& project) {
  _project = project;
  _isFileNameAutoNamed = project.isFileNameAutoNamed;
}

// refreshProject() already emits changed while _isLoading is still true. The signal at the end is
// the one that tells of the finished load.
QCoro::Task<> FcProjectDetailController::initData() {
  QPointer<FcProjectDetailController> self(this);
  const auto repositories = _repositories;
  const std::optional<Project> found = co_await repositories->projects.getProject(_project.id);
  // Any wait may see the controller closed or destroyed. The pointer is tested first because
  // _closed is itself a member.
  if (!self || _closed) co_return;
  if (found) _useProject(*found);
  co_await refreshProject();
  if (!self || _closed) co_return;
  co_await loadTargetPersonCount();
  if (!self || _closed) co_return;
  _isLoading = false;
  Q_EMIT changed();
}

// A project that can no longer be found leaves the old state in place and sends no signal.
QCoro::Task<> FcProjectDetailController::refreshProject() {
  if (_closed) co_return;
  QPointer<FcProjectDetailController> self(this);
  const auto repositories = _repositories;
  // Copied so that the photo query uses the id this refresh began with, as _project is replaced in
  // between.
  const std::int64_t projectId = _project.id;
  const std::optional<Project> found = co_await repositories->projects.getProject(projectId);
  if (!self || _closed || !found) co_return;
  _useProject(*found);
  std::vector<ImageModel> images = co_await repositories->images.getProjectImages(projectId);
  if (!self || _closed) co_return;
  _images = std::move(images);
  co_await loadTargetPersonCount();
  if (!self || _closed) co_return;
  Q_EMIT changed();
}

// Stores the count without a signal; the callers emit changed once they have finished.
QCoro::Task<> FcProjectDetailController::loadTargetPersonCount() {
  if (_closed) co_return;
  QPointer<FcProjectDetailController> self(this);
  const auto repositories = _repositories;
  const std::int64_t count = co_await repositories->targetPersons.getProjectTargetPersonCount(_project.id);
  if (!self || _closed) co_return;
  _targetPersonCount = count;
}

bool FcProjectDetailController::lastClusterResultInUse() const {
  return _clustering.isBusy() || _targetImport.isRunning();
}

// The lookup holds a QPointer and the id, so it can be asked after the controller has gone and
// then gives null, as it does for another project's id.
FcProgressJobControlLookup FcProjectDetailController::progressJobControl() {
  return [self = QPointer<FcProjectDetailController>(this), projectId = _project.id](int64_t id) {
    return id == projectId ? static_cast<FcProgressJobControl*>(self.data()) : nullptr;
  };
}

// Returns without waiting for the stop. The service is passed by value so that the coroutine's
// frame owns its copy.
void FcProjectDetailController::stopAllFaceTasks() {
  auto stop = [](FaceClusterService service) -> QCoro::Task<> { co_await service.cancelAllFaceTasks(); };
  runUnawaited(stop(_context.faceClusterService), QStringLiteral("停止人脸任务失败:"));
}

void FcProjectDetailController::cancelClustering() {
  _clustering.cancel();
  stopAllFaceTasks();
}

void FcProjectDetailController::cancelImportTargetPerson() {
  _targetImport.cancel();
  stopAllFaceTasks();
}

// The two namings share one cancel, so this also reaches the one that is not running.
void FcProjectDetailController::cancelOcrAutoNaming() {
  _ocrNaming.cancel();
  _referenceNaming.cancel();
  stopAllFaceTasks();
}

void FcProjectDetailController::cancelExport() { _exports.cancel(); }

// A second call returns at once and does not wait for the first one to finish.
QCoro::Task<> FcProjectDetailController::onClose() {
  if (_closed) co_return;
  // Set before any wait, so loads still on their way drop their results.
  _closed = true;
  _initTimer.reset();
  // With nothing to cancel, the subscriptions go right away and both pauses are skipped.
  if (!hasRunningFlow()) {
    _removeHandlers();
    co_return;
  }
  if (_clustering.isRunning()) cancelClustering();
  if (_targetImport.isRunning()) cancelImportTargetPerson();
  if (_exports.isRunning()) cancelExport();
  if (_ocrNaming.isRunning() || _referenceNaming.isRunning()) cancelOcrAutoNaming();

  // The frame keeps what it needs, so the close finishes even when the controller goes meanwhile (its
  // subscriptions then went with it).
  QPointer<FcProjectDetailController> self(this);
  const std::shared_ptr<AppClock> clock = _context.clock;
  const FaceClusterService service = _context.faceClusterService;
  // The cancels above do not wait for their face tasks. After this pause the tasks are stopped
  // again, this time awaited, so the close ends once that stop has answered or failed.
  co_await clock->sleepFor(kCloseSettleMs);
  bool stopFailed = false;
  try {
    const std::int64_t stopped = co_await service.cancelAllFaceTasks();
    qDebug().noquote() << QStringLiteral("关闭项目页，已停止人脸任务:") << stopped;
  } catch (const std::exception& error) {
    stopFailed = true;
    qDebug().noquote() << QStringLiteral("关闭项目页时停止人脸任务失败:") << QString::fromUtf8(error.what());
  }
  // A handler cannot await, so the pause after a failure comes here.
  if (stopFailed) co_await clock->sleepFor(kCloseFailurePauseMs);
  if (!self) co_return;
  self->_removeHandlers();
}

void FcProjectDetailController::_removeHandlers() {
  _imagesImportedCallback.cancel();
  _imagesDeletedCallback.cancel();
  _targetPersonsUpdatedCallback.cancel();
}

// The database is written first; if that throws, the members keep the old flag and no signal goes
// out.
QCoro::Task<> FcProjectDetailController::setFileNameAutoNamedFlag(bool flag) {
  QPointer<FcProjectDetailController> self(this);
  const auto repositories = _repositories;
  co_await repositories->projects.updateFileNameAutoNamedFlag(_project.id, flag);
  if (!self) co_return;
  _isFileNameAutoNamed = flag;
  FcProjectChanges changes;
  changes.isFileNameAutoNamed = flag;
  _project = _project.copyWith(changes);
  Q_EMIT changed();
}

// Builds the path inside the project's folder without checking that it exists.
QString FcProjectDetailController::namedCoversPath() const {
  return QDir(_project.path).filePath(QString::fromLatin1(kNamedCoversFolder));
}

// A folder that is not there counts as success; otherwise the caller gets the result of the
// removal.
AppFsResult<void> FcProjectDetailController::clearNamedCoverFiles() {
  AppFileSystem& fileSystem = AppFileSystem::current();
  const QString folder = namedCoversPath();
  if (!fileSystem.exists(folder)) return {};
  return fileSystem.removeRecursively(folder);
}
