/*
 * Shows the faces of the selected photo and who they are, and lets the user jump to another
 * person. Input arrives as a snapshot, from the controller's change signal or from setInput, and a
 * change of photo or person starts an asynchronous load whose result triggers a rebuild. A
 * generation counter ties each load to the input it was started for, so late answers are dropped.
 * The coroutines hold guarded pointers and check them after waiting, because the sidebar or the
 * controller may be destroyed meanwhile.
 */
#include "face_cluster/page/view/image_detail_sidebar.h"

#include <QDebug>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "face_cluster/service/fc_event_names.h"
#include "face_cluster/controller/fc_project_detail_entry.h"
#include "page/component/common/view_util_dialogs.h"
#include "face_cluster/page/component/fc_clustered_view_scope.h"
#include "routes/service_registry.h"

namespace {


void logUncaughtSidebarError(std::exception_ptr error) {
  qWarning().noquote() << "Photo sidebar operation failed:" << fcErrorText(error);
}

// The task and the handler are taken by value, so they live in this coroutine's frame until the
// task ends. Exceptions from the task stop here and go to the handler.
QCoro::Task<> reportingFailure(QCoro::Task<> task, FcImageDetailSidebarContext::UncaughtErrorHandler handler) {
  try {
    co_await std::move(task);
  } catch (...) {
    handler(std::current_exception());
  }
}

FcImageDetailSidebarContext withDefaults(FcImageDetailSidebarContext context) {
  Q_ASSERT(context.events != nullptr && context.clock && context.loadFaces && context.loadClusterName);
  // With a default in place, _run can pass the handler on without testing for an empty one.
  if (!context.uncaught) context.uncaught = logUncaughtSidebarError;
  return context;
}

}  // namespace

FcImageDetailSidebarInput FcImageDetailSidebarInput::fromController(const FcClusteredController& controller) {
  return FcImageDetailSidebarInput{controller.currentCluster(), controller.getSelectedSingleImage(),
                                   static_cast<int>(controller.selectedImageIds().size()),
                                   controller.showUnclassified()};
}

FcImageDetailSidebarContext FcImageDetailSidebarContext::forClusteredView(const FcClusteredViewScope& scope,
                                                                          std::shared_ptr<AppClock> clock,
                                                                          const ServiceRegistry* registry) {
  FcImageDetailSidebarContext context;
  context.controller = scope.controller;
  context.events = scope.events;
  context.clock = std::move(clock);
  context.readDimensions = scope.readDimensions;
  context.loadFaces = scope.loadFaces;
  context.uncaught = scope.uncaught;
  if (registry != nullptr && scope.controller) {
    const QPointer<const ServiceRegistry> guard(registry);
    const std::int64_t projectId = scope.controller->project().id;
    // The lookup is repeated on each call, so a detail controller that appears or goes away later
    // is noticed. The count is 0 when the registry is gone or has no controller for the project.
    context.targetPersonCount = [guard, projectId]() -> std::int64_t {
      const FcProjectDetailController* detail = guard ? FcProjectDetailEntry::find(*guard, projectId) : nullptr;
      return detail != nullptr ? detail->targetPersonCount() : 0;
    };
  }
  return context;
}

ImageDetailSidebar::ImageDetailSidebar(FcImageDetailSidebarContext context, QWidget* parent)
    : QWidget(parent),
      _context(withDefaults(std::move(context))),
      _events(*_context.events) {
  setFixedWidth(kWidth);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("ImageDetailSidebar { background: #1c1c1e; }"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  QLabel* heading = fcSidebarLabel(QStringLiteral("图片详情"), 16, QStringLiteral("white"), QFont::DemiBold, this);
  heading->setContentsMargins(15, 15, 15, 15);
  layout->addWidget(heading);
  _contentLayout = new QVBoxLayout();
  _contentLayout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(_contentLayout, 1);
  _renamed =
      _events.on(QString::fromLatin1(fc_events::kClusterRenamed), [this](const QVariant& value) { _onClusterRenamed(value); });
  if (_context.controller) {
    // Each change signal takes a whole new snapshot; setInput ignores it if nothing the sidebar
    // shows has changed.
    connect(_context.controller, &FcClusteredController::changed, this, [this] {
      if (_context.controller) setInput(FcImageDetailSidebarInput::fromController(*_context.controller));
    });
    // The first snapshot is stored directly rather than through setInput, so the load and the
    // rebuild below also serve a sidebar without a controller.
    _input = FcImageDetailSidebarInput::fromController(*_context.controller);
  }
  if (_input.image) _startLoad();
  _rebuild();
}

ImageDetailSidebar::~ImageDetailSidebar() = default;

FcSidebarShown ImageDetailSidebar::_shown() const {
  return FcSidebarShown{_input.cluster ? std::optional<std::int64_t>(_input.cluster->id) : std::nullopt,
                        _input.isUnclassified};
}

void ImageDetailSidebar::_run(QCoro::Task<> task) {
  // The wrapper sends failures to the context's handler, and _tasks takes over the running
  // coroutine.
  _tasks.start(reportingFailure(std::move(task), _context.uncaught));
}

void ImageDetailSidebar::setInput(FcImageDetailSidebarInput input) {
  if (input == _input) return;
  // The new input is stored before anything else, since _startLoad and _rebuild read the member.
  const FcImageDetailSidebarInput previous = std::exchange(_input, std::move(input));
  // Persons are compared by id alone, so a changed name leads to a rebuild but not to another
  // load.
  const auto clusterId = [](const FcImageDetailSidebarInput& value) {
    return value.cluster ? std::optional<std::int64_t>(value.cluster->id) : std::nullopt;
  };
  // The faces are loaded again for another photo, another person or a switch to or from the
  // unclassified list. If only the number of selected photos changes, the sidebar is just rebuilt.
  const bool reload =
      _input.image && (!previous.image || previous.image->id != _input.image->id ||
                       clusterId(previous) != clusterId(_input) || previous.isUnclassified != _input.isUnclassified);
  if (reload) {
    _clearFaces(true);
    _startLoad();
  } else if (!_input.image && previous.image) {
    // No photo is left to load for, so the loading state is cleared as well.
    _clearFaces(false);
  }
  _rebuild();
}

void ImageDetailSidebar::_clearFaces(bool loading) {
  ++_loadGeneration;  // an answer for the earlier photo is dropped
  _faces.clear();
  _clusterNames.clear();
  _isLoading = loading;
  _errorText.reset();
}

void ImageDetailSidebar::_startLoad() {
  _isLoading = true;
  _errorText.reset();
  // The input must hold a photo here; both callers check that first. The new generation number
  // makes any load still running obsolete.
  _run(_loadImageFaces(*_input.image, ++_loadGeneration));
}

QCoro::Task<> ImageDetailSidebar::_loadImageFaces(ImageModel image, quint64 generation) {
  const QPointer<ImageDetailSidebar> self(this);
  // True only while the sidebar exists and no newer load or clearing has happened. It has to be
  // asked after each wait, before any member is touched.
  const std::function<bool()> current = [&self, generation] { return self && self->_loadGeneration == generation; };
  // Copies of the loaders stay in the coroutine's frame, so they remain valid even if the sidebar
  // is destroyed during a wait.
  const FcImageDetailSidebarContext::LoadFaces loadFaces = _context.loadFaces;
  const FcImageDetailSidebarContext::LoadClusterName loadName = _context.loadClusterName;
  try {
    auto reading = loadFaces(image.id);
    std::vector<FaceModel> faces = co_await reading;
    if (!current()) co_return;
    for (const std::int64_t clusterId : fcFacePersonIds(faces)) {
      // The names were cleared before a reload, but _rename may have stored one during this load;
      // such a name is kept and not read again.
      if (self->_clusterNames.contains(clusterId)) continue;
      auto naming = loadName(clusterId);
      std::optional<QString> name = co_await naming;
      if (!current()) co_return;
      self->_clusterNames.emplace(clusterId, std::move(name));
    }
    // The faces are published only once every name is known, so the loading state lasts until the
    // list is complete. If a name fails to load, the error is shown instead of the faces.
    self->_faces = std::move(faces);
    self->_isLoading = false;
  } catch (...) {
    // A failure of an outdated load is dropped, so it cannot put an error over the newer photo.
    if (!current()) co_return;
    self->_errorText = fcErrorText(std::current_exception());
    self->_isLoading = false;
  }
  self->_rebuild();
}

void ImageDetailSidebar::_onClusterRenamed(const QVariant& value) {
  // Event values of another shape are ignored, as are events without an id or for a person whose
  // name is not held here.
  if (value.typeId() != QMetaType::QVariantMap) return;
  const QVariantMap map = value.toMap();
  const QVariant id = map.value(QStringLiteral("clusterId"));
  if (!id.isValid()) return;
  const auto known = _clusterNames.find(id.toLongLong());
  if (known == _clusterNames.end()) return;
  const QVariant newName = map.value(QStringLiteral("newName"));
  // A missing or null new name means that the person has no name, which is stored as an empty
  // optional.
  known->second = newName.isValid() && !newName.isNull() ? std::optional<QString>(newName.toString()) : std::nullopt;
  _rebuild();
}

QCoro::Task<> ImageDetailSidebar::_rename(std::int64_t clusterId, std::optional<QString> name) {
  const QPointer<ImageDetailSidebar> self(this);
  const QPointer<FcClusteredController> controller = _context.controller;
  if (!controller) co_return;
  auto renaming = controller->renameCluster(clusterId, name);
  co_await renaming;
  // Reached only when the rename did not throw, so a failed one leaves the old name in place.
  if (self) self->_clusterNames[clusterId] = name;
}

QCoro::Task<> ImageDetailSidebar::handleFaceTap(FaceModel face) {
  if (!fcIsFaceClickable(face, _shown())) co_return;
  // The dialog's waiters resume while it closes, before the confirm action runs: the action starts the jump.
  const QPointer<ImageDetailSidebar> self(this);
  // The face is captured by value and the sidebar weakly, since the action can run after this
  // coroutine has ended or the sidebar has gone.
  std::function<void()> onConfirm = [self, face] {
    if (self) self->_run(self->_switchToFaceCluster(face));
  };
  ConfirmDialogOptions options;
  options.content = QStringLiteral("前往查看该人物的图片");
  options.confirmText = QStringLiteral("是的");
  auto asking = ViewUtilDialogs::showConfirmDialog(this, std::move(onConfirm), QStringLiteral("是否前往该人物"),
                                                   std::move(options));
  co_await asking;
}

// Jumps to the face's person and selects the photo there: it selects the person if needed, waits
// for the images, makes the photo visible, and then selects it by its position in the list. The
// steps depend on each other in that order.
QCoro::Task<> ImageDetailSidebar::_switchToFaceCluster(FaceModel face) {
  const QPointer<ImageDetailSidebar> self(this);
  const QPointer<FcClusteredController> controller = _context.controller;
  const std::shared_ptr<AppClock> clock = _context.clock;
  if (!controller || !face.clusterId) co_return;
  const std::int64_t clusterId = *face.clusterId;
  // When the person is already shown, the selection and the wait are skipped.
  if (!controller->currentCluster() || controller->currentCluster()->id != clusterId) {
    const std::vector<ClusterModel>& all = controller->allClusters();
    const auto found = std::find_if(all.begin(), all.end(),
                                    [clusterId](const ClusterModel& cluster) { return cluster.id == clusterId; });
    if (found == all.end()) co_return;  // the person went away meanwhile
    FcClusterClick click;
    click.shouldScrollToCluster = true;
    auto selecting = controller->toggleClusterSelection(*found, false, click);
    // The end of the selection does not mean that the images are loaded, so the loop below polls
    // the controller through the clock.
    co_await selecting;
    while (controller && controller->isLoadingImages()) co_await clock->sleepFor(kLoadPollMs);
    // The loop also ends when the controller is destroyed, which has to be told apart from a
    // finished load.
    if (!controller) co_return;
  }
  controller->ensureClusterImageVisibleForFaceNav(face.imageId);
  // The list is copied after the call above, so it includes any change that call made, and the
  // iterator and index stay valid while the selection changes. The third photo has index 2.
  const std::vector<ImageModel> images = controller->clusterImages();
  const auto photo =
      std::find_if(images.begin(), images.end(), [&face](const ImageModel& image) { return image.id == face.imageId; });
  // If the photo is not listed under this person, nothing is selected and no jump is reported.
  if (photo == images.end()) co_return;
  controller->toggleSelection(face.imageId, static_cast<int>(photo - images.begin()), images, false);
  // The sidebar may have gone during the waits; the selection still happens, only the signal is
  // left out.
  if (self) Q_EMIT self->jumpedToPerson(clusterId, face.imageId);
}
