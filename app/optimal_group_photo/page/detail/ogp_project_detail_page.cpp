/*
 * Runs the page's life cycle and its page-wide actions. The constructor fills in missing services,
 * builds the widgets, the key filter, the engine hold and the controllers in that order, and ends
 * with a first sync; the destructor cuts these links before the child widgets go. In between, an
 * action calls a controller, and the detail controller's changed signal brings the page back to
 * _sync. An import event on the bus drops the cached faces and starts the issue mark flow.
 * Coroutines that touch the page after a wait hold it through a QPointer and test that first.
 */
#include "optimal_group_photo/page/detail/ogp_project_detail_page.h"

#include <QDebug>
#include <QTimer>

#include "optimal_group_photo/controller/ogp_export_format_memory.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/controller/ogp_uncluster_controller.h"
#include "optimal_group_photo/data/ogp_export_folder_memory.h"
#include "optimal_group_photo/page/actions/ogp_detail_confirmations.h"
#include "optimal_group_photo/page/actions/ogp_detail_engine_hold.h"
#include "optimal_group_photo/page/actions/ogp_detail_export_launch.h"
#include "page/component/common/reveal_or_say.h"
#include "optimal_group_photo/page/detail/ogp_issue_mark_flow.h"
#include "optimal_group_photo/page/dialogs/ogp_one_click_dialog.h"
#include "optimal_group_photo/page/keys/ogp_detail_key_filter.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/decoded_image_cache.h"
#include "page/component/common/overlay_view_util.h"
#include "page/component/common/view_util_system.h"
#include "routes/service_registry.h"
#include "service/error_format.h"
#include "utils/app_clock.h"

namespace {

// Name of the bus event that ends an import; its value is read as a project id in
// _onImagesImported.
const QString kImagesImported = QStringLiteral("ogp_images_imported");

// A free coroutine with by-value parameters, so the flag, the callback and the pack name live in
// the coroutine's own frame. The lambda that calls it may be gone while the release is still
// waiting.
QCoro::Task<> releaseIfRequested(std::shared_ptr<bool> requested, std::function<QCoro::Task<>(QString)> release,
                                 QString pack) {
  if (*requested) co_await release(std::move(pack));
}

}  // namespace

OgpProjectDetailPage::OgpProjectDetailPage(OgpProjectDetailPageDeps deps, OgpProject project,
                                           std::optional<QStringList> initialImportPaths, QWidget* parent)
    : QWidget(parent),
      _deps(std::move(deps)),
      _project(std::move(project)),
      _faces([self = QPointer<OgpProjectDetailPage>(this)] {
        // The cache calls this when it has news, possibly after the page has gone, hence the
        // QPointer instead of a bare this.
        if (self) self->_sync();
      }) {
  Q_ASSERT(_deps.registry != nullptr && _deps.events != nullptr && _deps.clock);
  Q_ASSERT(_deps.makeDetailController && _deps.makeUnclusterController);
  // The view has to be settled before the reveal callback below, which copies the pointer when it
  // is created.
  if (!_deps.view) _deps.view = std::make_shared<OverlayViewUtil>(this, _deps.clock);
  if (!_deps.images) _deps.images = std::make_shared<DecodedImageCache>();
  if (!_deps.revealFile) {
    _deps.revealFile = [page = QPointer<QWidget>(this), view = _deps.view](const QString& path) {
      QCoro::Task<> revealing = revealFileOrSay(page, revealSayOn(view), path, &ViewUtilSystem::revealFile);
      Q_UNUSED(revealing);
    };
  }
  _registry = _deps.registry;
  _flyouts = new AppFlyoutController(this);
  // The controller is passed as a getter because _controller stays null until _registerControllers
  // runs further down. The flow turns the highlight on through switchHighlightOn, so the flag and
  // the redraw stay in the page.
  _issueMarks = new OgpIssueMarkFlow({.page = this,
                                      .controller = [this] { return _controller.data(); },
                                      .faces = &_faces,
                                      .view = _deps.view.get(),
                                      .clock = _deps.clock,
                                      .switchHighlightOn =
                                          [this] {
                                            _issueMarkHighlight = true;
                                            _sync();
                                          }});
  _buildLayout();
  // Needs _buildLayout to have run, since _previewPane is created there.
  _keys = std::make_unique<OgpDetailKeyFilter>(*this, *_previewPane, static_cast<OgpDetailKeyTarget&>(*this));
  // The pack is given back only when the page asked for it: a page closed before its first frame took none.
  OgpDetailEngineCalls engineCalls = _deps.engineHold;
  if (engineCalls.releasePack) {
    // Wraps the release so that it reads the shared flag at release time. A page closed before its
    // first timer fires leaves the flag false and the release does nothing; once
    // _ensureLivePortraitPack has set it, the pack is given back, even if loading it failed.
    engineCalls.releasePack = [requested = _packRequested, release = engineCalls.releasePack](QString pack) {
      return releaseIfRequested(requested, release, std::move(pack));
    };
  }
  _engineHold = std::make_unique<OgpDetailEngineHold>(std::move(engineCalls));
  _registerControllers();

  // After the first frame: the photos dropped for a new project, then the face-animation models.
  if (initialImportPaths && !initialImportPaths->isEmpty()) {
    // The zero timer waits for the event loop, and having this as its context drops the call if
    // the page is destroyed first. The paths are copied because initialImportPaths ends with the
    // constructor.
    QTimer::singleShot(0, this, [this, paths = *initialImportPaths] { _importInitialPhotos(paths); });
  }
  QTimer::singleShot(0, this, [this] {
    QCoro::Task<> loading = _ensureLivePortraitPack();
    Q_UNUSED(loading);
  });
  _sync();
}

// The order matters: bus, flyout, keys and controller signals are cut first, so nothing calls back
// into a page that is half destroyed. The child widgets are deleted later, by the QWidget base, so
// the key filter has to go here while _previewPane still exists. The registry is held by a
// QPointer and is skipped if it went first.
OgpProjectDetailPage::~OgpProjectDetailPage() {
  _importDone.cancel();
  _flyouts->dismissIfOpen();
  _keys.reset();
  if (_controller) disconnect(_controller, nullptr, this, nullptr);
  if (_uncluster) disconnect(_uncluster, nullptr, this, nullptr);
  if (_registry) ogpRemoveDetailControllers(*_registry, _project.id, _registered);
  _engineHold->release();
}

void OgpProjectDetailPage::_registerControllers() {
  // The photo-adding controller first, then the detail controller: each subscribes to the bus as it starts,
  // both before the page's own listener.
  std::unique_ptr<OgpUnclusterController> uncluster = _deps.makeUnclusterController(_project, this);
  std::unique_ptr<OgpProjectDetailController> detail =
      _deps.makeDetailController(_project, OgpDetailControllerServices{*_deps.view, *_deps.images});
  // Ownership of both controllers moves away from the page here. It keeps only the pointers handed
  // back, in QPointers that turn null when a controller is deleted, which is why the methods below
  // test them before use.
  _registered = ogpReplaceDetailControllers(*_deps.registry, _project.id, std::move(uncluster), std::move(detail));
  _uncluster = _registered.uncluster;
  if (_uncluster) {
    // Captures the view and not the page, as the message needs nothing else; the connection itself
    // ends with the page.
    connect(_uncluster, &OgpUnclusterController::warned, this, [view = _deps.view](const QString& text) {
      view->showInfoBar({text, QStringLiteral("提示"), InfoBarSeverity::Warning, std::nullopt});
    });
  }
  _controller = _registered.detail;
  if (_controller) connect(_controller, &OgpProjectDetailController::changed, this, &OgpProjectDetailPage::_sync);
  _importDone = _deps.events->on(kImagesImported, [this](const QVariant& value) { _onImagesImported(value); });
}

OgpProjectDetailController* OgpProjectDetailPage::controller() const { return _controller.data(); }

OgpUnclusterController* OgpProjectDetailPage::unclusterController() const { return _uncluster.data(); }

void OgpProjectDetailPage::_onImagesImported(const QVariant& projectId) {
  // The bus carries imports of other projects too. With this page on project 7, a value of 8 stops
  // here, and so does one that is not a number, which toLongLong turns into 0, unless the page's
  // own id is 0.
  if (projectId.toLongLong() != _project.id) return;
  // Drops the faces before the flow starts, so that it does not work from those found before the
  // import.
  _faces.invalidate();
  QCoro::Task<> flow = _issueMarks->afterImport();
  Q_UNUSED(flow);
}

void OgpProjectDetailPage::_importInitialPhotos(QStringList paths) {
  if (!_uncluster) return;
  QCoro::Task<> importing = _uncluster->importFromDroppedImagePaths(std::move(paths));
  Q_UNUSED(importing);
}

QCoro::Task<> OgpProjectDetailPage::_ensureLivePortraitPack() {
  if (!_deps.ensurePack) co_return;
  const QPointer<OgpProjectDetailPage> self(this);
  *_packRequested = true;
  // A copy of the shared pointer keeps the view alive across the waits, whatever happens to the
  // page.
  const std::shared_ptr<ViewUtil> view = _deps.view;
  const QString pack = QString::fromLatin1(kOgpDetailModelPack);
  try {
    co_await _deps.ensurePack(pack);
  } catch (const std::exception& error) {
    if (self) {
      view->showInfoBar({QStringLiteral("合照模型加载失败：") + formatUserError(error), QStringLiteral("错误"),
                         InfoBarSeverity::Error, std::nullopt});
    }
    co_return;
  }
  // The expression edit and the smart replacement run on stand-ins too, but their faces mean nothing.
  if (!self || !_deps.packRunsOnStandIns) co_return;
  const std::function<QCoro::Task<bool>(QString)> standIns = _deps.packRunsOnStandIns;
  bool onStandIns = false;
  try {
    onStandIns = co_await standIns(pack);
  } catch (const std::exception& error) {
    qWarning().noquote() << QStringLiteral("合照模型来源未知: ") + QString::fromUtf8(error.what());
  }
  if (!self || !onStandIns) co_return;
  view->showInfoBar({QStringLiteral("当前为演示模型，表情编辑和智能替换的效果需安装工作室提供的模型"),
                     QStringLiteral("提示"), InfoBarSeverity::Info, std::nullopt});
}

// Returns whether the highlight ended up as asked. Switching off is immediate and gives true.
// Switching on needs a selected photo and its faces; without either the result is false and the
// flag stays as it was. The flag is not set here on the way on: applyHighlight decides, and the
// flow reports back through switchHighlightOn.
QCoro::Task<bool> OgpProjectDetailPage::setIssueMarkHighlight(bool on) {
  const QPointer<OgpProjectDetailPage> self(this);
  if (!on) {
    _issueMarkHighlight = false;
    _sync();
    co_return true;
  }
  const std::optional<OgpImageModel> photo = _controller ? _controller->selectedImage() : std::nullopt;
  if (!photo) co_return false;
  // The wait can outlast the page, so self is tested before any member is used. An empty optional
  // means no faces were obtained, which differs from a photo with an empty list of faces.
  const std::optional<std::vector<OgpFaceModel>> faces =
      co_await OgpDetailFacesCache::wait(_faces.facesFor(*_controller, photo->id));
  if (!self || !faces) co_return false;
  co_return co_await self->_issueMarks->applyHighlight(*faces, *photo);
}

void OgpProjectDetailPage::showOneClickDialog(std::optional<std::int64_t> presetBaseId) {
  // The controller test here also covers _runOneClick, which uses _controller without a test up to
  // its first wait.
  if (!_controller || !ogpOneClickAllowed(_controller->project().isClustered, *_deps.view)) return;
  QCoro::Task<> running = _runOneClick(presetBaseId);
  Q_UNUSED(running);
}

QCoro::Task<> OgpProjectDetailPage::_runOneClick(std::optional<std::int64_t> presetBaseId) {
  const QPointer<OgpProjectDetailPage> self(this);
  const std::optional<OgpImageModel> current = _controller->selectedImage();
  // Photos, folder and current photo are gathered before the dialog opens, so it works on the
  // state at the time of the click.
  OgpOneClickDialogInputs inputs{.photos = _controller->images(),
                                 .projectFolder = _controller->project().path,
                                 .currentImageId = current ? std::optional(current->id) : std::nullopt,
                                 .presetBaseId = presetBaseId};
  const std::shared_ptr<ViewUtil> view = _deps.view;
  const std::optional<OgpAutoBestGroupOptions> options =
      co_await ogpAskAutoBestOneClickOptions(this, std::move(inputs), *view, _deps.clock);
  // The user may close the dialog without choosing, and the page or the controller may vanish
  // while it is open; each of these ends the run quietly.
  if (!self || !options || !_controller) co_return;
  co_await _controller->runAutoBestGroup(*options);
}

void OgpProjectDetailPage::showExportDialog() {
  if (!_controller || _controller->images().empty()) return;
  // The selection is copied once and captured by both callbacks, so the scope check and the export
  // job use the same photos even if the strip's selection changes while the dialog is open.
  const std::set<std::int64_t> chosen = _controller->exportSelectedImageIds();
  // The folder last exported to, else the one holding most of the chosen photos.
  std::optional<QString> folder =
      _deps.settings != nullptr ? ogpRememberedExportFolder(*_deps.settings, _project.id) : std::nullopt;
  if (!folder) folder = _controller->defaultExportDirectoryForImageIds(chosen);
  OgpExportDialogInputs inputs = ogpExportDialogInputs(static_cast<int>(_controller->images().size()),
                                                       _controller->editedImageCount(), chosen, std::move(folder));
  if (_deps.settings != nullptr) inputs.initialFormat = ogpRememberedExportFormat(*_deps.settings);
  QPointer<OgpProjectDetailController> controller = _controller;
  OgpExportCalls calls;
  calls.scopeIsEmpty = [controller, chosen](PrExportScope scope) {
    // A missing controller counts as an empty scope, so there is nothing to offer for export.
    return !controller || controller->exportScopeIsEmpty(scope, chosen);
  };
  calls.run = [controller, chosen, settings = _deps.settings, projectId = _project.id](
                  OgpExportChoice choice, OgpProgressCallback onProgress) -> QCoro::Task<std::optional<QString>> {
    // Throws instead of returning an empty result, so that the caller can tell a closed project
    // from a job that gave no path.
    if (!controller) throw std::runtime_error("项目已关闭");
    // Saved before the job starts, so the choice is remembered even when the export fails. What is
    // stored is choice.folder, while the files go to choice.targetFolder.
    if (settings != nullptr) {
      ogpRememberExportFolder(*settings, projectId, choice.folder);
      ogpRememberExportFormat(*settings, choice.format);
    }
    co_return co_await controller->runExportJob(choice.targetFolder, choice.scope, choice.format, choice.quality,
                                                choice.outputSize, chosen, std::move(onProgress));
  };
  calls.revealFile = _deps.revealFile;
  ogpShowExportDialog(this, *_deps.view, std::move(inputs), std::move(calls), _deps.pickExportFolder);
}

void OgpProjectDetailPage::closePage() {
  if (_deps.chrome.popRoute) _deps.chrome.popRoute();
}

// Builds a fresh snapshot of what the keyboard may do. Keys are off unless the photos body shows
// the preview pane: with photos loaded but the preview in notClustered, paneShown is false and
// keysDisabled true. The celebration blocks keys only while it is flying and the controller still
// wants it shown. Without a controller the other fields keep their defaults.
OgpDetailKeyContext OgpProjectDetailPage::keyContext() const {
  OgpDetailKeyContext context;
  const bool paneShown = _bodyKind == Body::photos && _previewState == PreviewState::pane;
  context.keysDisabled = !_controller || !paneShown || (_celebrationFlying && _controller->showMergeCelebration());
  if (!_controller) return context;
  context.tool = _controller->retouchTool();
  context.issueMarkHighlight = _issueMarkHighlight;
  if (const std::optional<OgpImageModel> photo = _controller->selectedImage()) {
    context.canCompareOriginal = ogpDetailCanCompareOriginal(*_controller, photo->id);
  }
  return context;
}

void OgpProjectDetailPage::undo() {
  if (!_controller) return;
  QCoro::Task<> undoing = _controller->undo();
  Q_UNUSED(undoing);
}

void OgpProjectDetailPage::redo() {
  if (!_controller) return;
  QCoro::Task<> redoing = _controller->redo();
  Q_UNUSED(redoing);
}

void OgpProjectDetailPage::brushSizeDecrease() {
  // One step is 2 px of radius, the same in both directions, so a decrease and an increase cancel
  // out unless the controller limits the value.
  if (_controller) _controller->adjustCloneStampBrushRadiusPx(-2);
}

void OgpProjectDetailPage::brushSizeIncrease() {
  if (_controller) _controller->adjustCloneStampBrushRadiusPx(2);
}

// A change of key flags affects only the preview, so the strip and the body are not rebuilt.
void OgpProjectDetailPage::keyFlagsChanged() { _syncPreview(); }
