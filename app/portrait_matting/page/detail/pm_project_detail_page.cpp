/*
 * Runs the editing page of one matting project: it builds the controllers, shows their state and
 * turns user actions into calls on them. Data flows in a circle: a handler changes the
 * controller's current photo, calls stateChanged and schedules a save, and a queued _rebuild then
 * reads everything back from the controller into the widgets. Asynchronous work is started through
 * _run, which keeps the tasks in _tasks, and code that resumes after a wait first checks that the
 * page still exists. Destruction follows a fixed order, in which the controller and the engine
 * service outlive the page until the last writes are done.
 */
#include "portrait_matting/page/detail/pm_project_detail_page.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include "page/component/common/custom_slider.h"
#include "page/component/common/custom_slider_builders.h"
#include "page/component/common/desktop_image_drop_target.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/progress_ring.h"
#include "page/component/common/reveal_or_say.h"
#include "page/component/common/view_util_loading.h"
#include "page/component/model_download/model_download_progress_panel.h"
#include "page/component/model_download/model_import_box.h"
#include "page/component/model_download/model_download_prompt.h"
#include "page/component/common/view_util_dialogs.h"
#include "page/component/common/view_util_system.h"
#include "portrait_matting/controller/pm_batch_export.h"
#include "portrait_matting/controller/pm_detail_bootstrap.h"
#include "portrait_matting/controller/pm_sheet_export.h"
#include "portrait_matting/page/pm_id_photo_layout_export_dialog.h"
#include "data/app_storage.h"
#include "portrait_matting/data/pm_background_presets.h"
#include "portrait_matting/data/pm_edit_store.h"
#include "portrait_matting/data/pm_image_repository.h"
#include "portrait_matting/data/pm_project_repository.h"
#include "portrait_matting/data/pm_subject_layout.h"
#include "portrait_matting/page/detail/pm_detail_photo_list.h"
#include "portrait_matting/page/detail/pm_preview_panel.h"
#include "portrait_matting/page/pm_background_swatch_grid.h"
#include "portrait_matting/page/pm_id_photo_crop_view.h"
#include "portrait_matting/page/pm_sync_settings_dialog.h"
#include "portrait_matting/service/portrait_matting_service.h"
#include "service/ai_model/model_download_service.h"
#include "service/tracking/tracking_service.h"
#include "utils/view_util.h"

namespace {

constexpr int kTitleBarHeight = 44;
constexpr int kSidePanelWidth = 300;
// One key for the download's snapshot, its running check, the progress panel and the prompt, so
// that all of them follow the same download.
const QString kDownloadKey = QString::fromLatin1(PortraitMattingService::kModelId);

QFrame* line(Qt::Orientation orientation, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
  frame->setStyleSheet(QStringLiteral("color: rgba(255,255,255,25);"));
  return frame;
}

QLabel* textLabel(const QString& text, int pixelSize, QWidget* parent, const QString& colour = QStringLiteral("white")) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(colour).arg(pixelSize));
  return label;
}

// Reads the header only, on a worker.
QCoro::Task<std::optional<QSizeF>> readImageSizeOnWorker(QString path, qreal devicePixelRatio) {
  // The path is copied into the worker's function, which shares nothing with the page and can
  // finish after the page has gone.
  QFuture<QSize> reading = QtConcurrent::run([path] {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.size();
  });
  const QSize size = co_await reading;
  // An unreadable file ends here as an empty result, which the page remembers as an unreadable
  // size.
  if (!size.isValid() || size.isEmpty()) co_return std::nullopt;
  // Converts to logical units: 3000 × 2000 at a ratio of 2 becomes 1500 × 1000, comparable with
  // the preview's size divided by the same ratio.
  co_return QSizeF(size) / devicePixelRatio;
}

InfoBarSeverity severityOf(PmDetailView::Severity severity) {
  switch (severity) {
    case PmDetailView::Severity::Success:
      return InfoBarSeverity::Success;
    case PmDetailView::Severity::Warning:
      return InfoBarSeverity::Warning;
    case PmDetailView::Severity::Error:
      return InfoBarSeverity::Error;
  }
  // Reached only by a value outside the enum; the switch has no default, so compilers can warn
  // when a new severity isn't handled.
  return InfoBarSeverity::Error;
}


}  // namespace

PmProjectDetailPage::PmProjectDetailPage(PmProjectDetailPageDeps deps, PmProject project, QStringList initialImportPaths,
                                         QWidget* parent)
    : QWidget(parent), _deps(std::move(deps)), _project(std::move(project)) {
  Q_ASSERT(_deps.view);
  if (!_deps.readImageSize) {
    // The ratio is read at each call, so a page moved to another screen uses that screen's ratio
    // for the next photo.
    _deps.readImageSize = [this](QString path) { return readImageSizeOnWorker(std::move(path), devicePixelRatioF()); };
  }
  // The order of construction matters: the controller holds a reference to the service, and the
  // bootstrap holds references to both. The destructor takes them down the other way round.
  _service = std::make_unique<PortraitMattingService>(_deps.mattingState, _deps.engine);
  _detail = std::make_unique<PmProjectDetailController>(PmProjectDetailDeps{
      .view = *this,
      .project = _project,
      .projects = std::make_shared<PmProjectRepository>(_deps.database, _deps.clock),
      .images = std::make_shared<PmImageRepository>(_deps.database, _deps.clock),
      .store = std::make_shared<PmEditStore>(),
      .matting = *_service,
      .events = _deps.events,
      .clock = _deps.clock,
  });
  _bootstrap = std::make_unique<PmDetailBootstrap>(PmDetailBootstrapDeps{
      .detail = *_detail,
      .matting = *_service,
      .view = *this,
      .loadSpecs = _deps.loadSpecs,
      .showLoading = [](const QString& message) { ViewUtilLoading::acquire({.message = message, .onCancel = {}, .progress = std::nullopt}); },
      .releaseLoading = [] { ViewUtilLoading::release(); },
      .initialImportPaths = std::move(initialImportPaths),
  });

  // The batch and the sheet export each ask whether the other is running. _sheets is still null
  // here, which works because the function looks it up when called, not now. The photos are
  // likewise fetched at the start of an export, not copied here.
  _batch = std::make_unique<PmBatchExport>(PmBatchExportDeps{
      .view = *this,
      .matting = *_service,
      .telemetry = _deps.telemetry ? *_deps.telemetry : static_cast<AppTelemetry&>(TrackingService::instance()),
      .sources = [this] { return _exportSources(); },
      .sheetExportRunning = [this] { return _sheets->running(); },
      .pickFolder = _deps.pickExportFolder,
      .openFolder = _openFolderOrSay(),
  });
  // Gets a service of its own over the same state and engine instead of a reference to *_service,
  // and shares its ownership. The preview pixels come from the controller's pipeline by photo id.
  _sheets = std::make_unique<PmSheetExport>(PmSheetExportDeps{
      .view = *this,
      .matting = std::make_shared<PortraitMattingService>(_deps.mattingState, _deps.engine),
      .sources = [this] { return _exportSources(); },
      .previewPixels = [this](std::int64_t imageId) { return _detail->previews().fetchPreviewRgbaForState(imageId); },
      .batchExportRunning = [this] { return _batch->state() == PmBatchExport::State::Running; },
      .pickFolder = _deps.pickExportFolder,
      .openFolder = _openFolderOrSay(),
      .clock = _deps.clock,
  });

  setObjectName(QStringLiteral("pmProjectDetailPage"));
  setStyleSheet(QStringLiteral("#pmProjectDetailPage { background: #0d0d0d; }"));
  setAttribute(Qt::WA_StyledBackground);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  root->addWidget(_buildTitleBar());
  root->addWidget(line(Qt::Horizontal, this));
  auto* body = new QHBoxLayout();
  body->setSpacing(0);
  root->addLayout(body, 1);

  _central = new QStackedWidget();
  _ringPage = new QWidget(_central);
  (new QVBoxLayout(_ringPage))->addWidget(new ProgressRing(_ringPage), 0, Qt::AlignCenter);
  _photosPage = new QWidget(_central);
  auto* photos = new QHBoxLayout(_photosPage);
  photos->setContentsMargins(0, 0, 0, 0);
  photos->setSpacing(0);
  _preview = new PmPreviewPanel(_photosPage);
  // Connected once here, as the preview panel lives as long as the page, unlike the side panel's
  // widgets, which are connected anew with each rebuild.
  _connectSubject();
  // This line will stand to the right of the photo list, which _rebuild creates with the first
  // photos and inserts at position 0.
  photos->addWidget(line(Qt::Vertical, _photosPage));
  photos->addWidget(_preview, 1);
  photos->addWidget(line(Qt::Vertical, _photosPage));
  _emptyPage = new QWidget(_central);
  // Left empty here; _rebuildEmptyState clears and fills this layout, so it has to exist before
  // the first rebuild.
  new QVBoxLayout(_emptyPage);
  _central->addWidget(_ringPage);
  _central->addWidget(_photosPage);
  _central->addWidget(_emptyPage);
  // The drop target wraps the whole stack, so photos can be dropped on the empty page and on the
  // photo view alike.
  auto* drop = new DesktopImageDropTarget(
      _central, [this](std::vector<DropItem> items) { return _onDrop(std::move(items)); }, {}, std::nullopt, this);
  body->addWidget(drop, 1);

  auto* side = new QWidget(this);
  side->setFixedWidth(kSidePanelWidth);
  _side = new QVBoxLayout(side);
  _side->setContentsMargins(16, 16, 16, 16);
  body->addWidget(side);

  if (_deps.downloads) {
    // Each change of the download service arrives here, for any model, so the handler looks up
    // this page's own key. Success goes to the bootstrap, which carries on from there; anything
    // else just redraws the page.
    connect(_deps.downloads, &ModelDownloadService::changed, this, [this] {
      const auto snapshot = _deps.downloads->snapshotOf(kDownloadKey);
      if (snapshot && snapshot->status == ModelDownloadStatus::Success) {
        _run(_bootstrap->onModelsDownloaded());
      } else {
        stateChanged();
      }
    });
  }
  // Called directly, not queued, so the page has content before the bootstrap starts its work and
  // before it is first shown.
  _rebuild();
  _starting = _bootstrap->run();
}

// Takes the page apart in the order of its references. The flag comes first, so that state changes
// reported during the teardown no longer queue a rebuild; the bootstrap goes next because it
// refers to the controller, the service and the page.
PmProjectDetailPage::~PmProjectDetailPage() {
  _disposed = true;
  _bootstrap.reset();
  // A running batch export stops before its next photo; a print-sheet export writes its remaining sheets
  // before the engine is released.
  _batch.reset();
  // The task that waits for the remaining sheets is fetched before the export object is destroyed,
  // and is awaited in the end work below.
  QCoro::Task<> sheetsWritten = _sheets->idle();
  _sheets.reset();
  // The controller outlives the page in its end work below.
  _detail->detachView();
  // The pending change is still written and the engine released once the page has gone.
  auto ending = [](std::unique_ptr<PmProjectDetailController> detail, std::unique_ptr<PortraitMattingService> service,
     std::vector<QCoro::Task<>> running, QCoro::Task<> sheets) -> QCoro::Task<> {
    // Everything this coroutine needs came in as parameters, which live in its own frame; it
    // captures nothing from the page, which is gone by the time it resumes.
    running.clear();
    // The sheets come first: they may still need the engine that is released at the end.
    co_await sheets;
    detail->previews().disposeAllPreviewCaches();
    auto closing = detail->close();
    co_await closing;
    // The controller refers to the service, so it has to go while the service still exists.
    detail.reset();
    auto releasing = service->releaseEngine();
    // A failed release is logged and goes no further, since no page is left to show it.
    try {
      co_await releasing;
    } catch (const std::exception& error) {
      qWarning().noquote() << QStringLiteral("[PortraitMatting] release failed: ") + QString::fromUtf8(error.what());
    }
  }(std::move(_detail), std::move(_service), std::move(_tasks), std::move(sheetsWritten));
  // Handed to an owner outside the page, since the page can't hold a task that has to run on after
  // it.
  if (_deps.keepEndWork) _deps.keepEndWork(std::move(ending));
}

// Lets a caller wait for the bootstrap. The task is moved out of the member, so the first call
// waits for it and a later one returns at once, even if the start is still going on.
QCoro::Task<> PmProjectDetailPage::started() {
  if (!_starting) co_return;
  QCoro::Task<> starting = std::move(*_starting);
  _starting.reset();
  co_await starting;
}

// With a batch export running the user is asked first; a no leaves the page and the export as they
// are. Otherwise the pending edit is written before the route closes, so whoever opens next reads
// the saved state.
QCoro::Task<> PmProjectDetailPage::tryClose() {
  const QPointer<PmProjectDetailPage> self(this);
  if (_batch->state() == PmBatchExport::State::Running) {
    ConfirmDialogOptions options;
    options.content = QStringLiteral("关闭后将停止抠图");
    auto asking = ViewUtilDialogs::askConfirmation(this, QStringLiteral("确定关闭吗？"), std::move(options));
    const bool confirmed = co_await asking;
    // The page can vanish while the dialog is open, so the guard is tested before any member is
    // touched.
    if (!self || !confirmed) co_return;
    // This path doesn't flush: the destructor's end work still writes the pending change.
    _batch->cancel();
    if (_deps.popRoute) _deps.popRoute();
    co_return;
  }
  auto flushing = _detail->flushSaveCurrent();
  co_await flushing;
  if (self && _deps.popRoute) _deps.popRoute();
}

QCoro::Task<> PmProjectDetailPage::importPaths(QStringList paths) {
  auto importing = _detail->importPaths(std::move(paths));
  co_await importing;
}

void PmProjectDetailPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The background grid's share of the panel follows the page's height.
  stateChanged();
}

QWidget* PmProjectDetailPage::currentCentral() const { return _central->currentWidget(); }

// Keeps a started task for the page's lifetime. Finished ones are dropped at each call, so the
// list doesn't grow with each click; there is no separate cleanup.
void PmProjectDetailPage::_run(QCoro::Task<> task) {
  std::erase_if(_tasks, [](const QCoro::Task<>& running) { return running.isReady(); });
  _tasks.push_back(std::move(task));
}

void PmProjectDetailPage::showInfoBar(Severity severity, const QString& title, const QString& content) {
  _deps.view->showInfoBar(InfoBarOptions{.content = content, .title = title, .severity = severityOf(severity), .seconds = std::nullopt});
}

// Raises the loading overlay and returns the function that advances it; endProgress has to follow
// to take it down again. The function captures the message alone, so it doesn't depend on the
// page.
std::function<void(int, int)> PmProjectDetailPage::beginProgress(const QString& message) {
  ViewUtilLoading::acquire({.message = message, .onCancel = {}, .progress = 0.0});
  return [message](int done, int total) {
    const LoadingProgressStep step = loadingCountStep(message, done, total);
    ViewUtilLoading::setProgress(step.message, step.progress);
  };
}

void PmProjectDetailPage::endProgress() { ViewUtilLoading::release(); }

// Joins several changes into one rebuild: three calls within one handler queue a single _rebuild.
// Queuing also lets the handler finish before the widgets it came from are replaced, and with the
// page as context the call is dropped if the page is destroyed first.
void PmProjectDetailPage::stateChanged() {
  if (_disposed || _rebuildQueued) return;
  _rebuildQueued = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before the rebuild, so that a change reported during it queues another one
        // instead of being lost.
        _rebuildQueued = false;
        _rebuild();
      },
      Qt::QueuedConnection);
}

QWidget* PmProjectDetailPage::_buildTitleBar() {
  auto* bar = new QWidget(this);
  bar->setFixedHeight(kTitleBarHeight);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(16, 0, 8, 0);
  _title = textLabel(_project.name, 18, bar);
  QFont font = _title->font();
  font.setWeight(QFont::DemiBold);
  _title->setFont(font);
  _count = textLabel(QString(), 12, bar, QStringLiteral("rgba(255,255,255,140)"));
  _close = new QPushButton(QStringLiteral("✕"), bar);
  _close->setObjectName(QStringLiteral("closePage"));
  _close->setFixedSize(32, 32);
  _close->setStyleSheet(QStringLiteral("QPushButton { color: rgba(255,255,255,128); background: transparent; border: none;"
                                       " font-size: 16px; } QPushButton:hover { color: white; }"));
  connect(_close, &QPushButton::clicked, this, [this] { _run(tryClose()); });
  _layoutExportButton = new QPushButton(QStringLiteral("拼版导出"), bar);
  _layoutExportButton->setObjectName(QStringLiteral("layoutExport"));
  _exportButton = new QPushButton(QStringLiteral("导出"), bar);
  _exportButton->setObjectName(QStringLiteral("batchExport"));
  _exportButton->setStyleSheet(QStringLiteral("QPushButton { color: black; background: #00E64B; border: none; border-radius: 6px;"
                                              " padding: 6px 18px; } QPushButton:disabled { background: rgba(0,230,75,90); }"));
  _layoutExportButton->setStyleSheet(QStringLiteral("QPushButton { color: white; background: rgba(255,255,255,30); border: none;"
                                                    " border-radius: 6px; padding: 6px 14px; }"
                                                    " QPushButton:disabled { color: rgba(255,255,255,90); }"));
  connect(_exportButton, &QPushButton::clicked, this, [this] { _run(_batch->startExport()); });
  connect(_layoutExportButton, &QPushButton::clicked, this, [this] { _run(_showLayoutExportDialog()); });
  row->addWidget(_title);
  row->addSpacing(10);
  row->addWidget(_count);
  row->addStretch(1);
  row->addWidget(_layoutExportButton);
  row->addSpacing(8);
  row->addWidget(_exportButton);
  row->addSpacing(8);
  row->addWidget(_close);
  return bar;
}

// Brings the widgets in line with the controller: loading shows the ring, photos show list and
// preview, no photos show the empty page. The side panel is rebuilt in all three cases.
void PmProjectDetailPage::_rebuild() {
  if (_disposed) return;
  const std::vector<PmImage>& images = _detail->images();
  _rebuildTitleBar();
  if (_detail->loading()) {
    _central->setCurrentWidget(_ringPage);
  } else if (!images.empty()) {
    // The two flags differ on purpose: a batch export that has ended but isn't idle again allows
    // adding photos and not deleting them. The state holds its own copy of the photos.
    const PmPhotoListState listState{.photos = images,
                                     .currentIndex = _detail->currentIndex(),
                                     .deleteAllowed = _batch->state() == PmBatchExport::State::Idle,
                                     .addEnabled = _batch->state() != PmBatchExport::State::Running};
    // The list is made once and then updated, which keeps its scroll position and decoded
    // thumbnails. It is created late because its constructor needs a state.
    if (_list) {
      _list->setState(listState);
    } else {
      _list = new PmPhotoList(listState, _photosPage);
      connect(_list, &PmPhotoList::selectRequested, this, [this](int index) { _run(_detail->selectImage(index)); });
      connect(_list, &PmPhotoList::removeRequested, this, [this](int index) { _run(_detail->removeImage(index)); });
      connect(_list, &PmPhotoList::addRequested, this, [this] { _addFiles(); });
      static_cast<QHBoxLayout*>(_photosPage->layout())->insertWidget(0, _list);
    }
    _central->setCurrentWidget(_photosPage);
    _showPreview();
  } else {
    _rebuildEmptyState();
    _central->setCurrentWidget(_emptyPage);
  }
  _rebuildSidePanel();
}

void PmProjectDetailPage::_rebuildTitleBar() {
  const std::size_t count = _detail->images().size();
  _count->setVisible(count > 0);
  _count->setText(QStringLiteral("共 ") + QString::number(count) + QStringLiteral(" 张照片"));
  // Both export buttons share one condition: photos are present and neither kind of export is
  // running, so the two can't be started side by side from here.
  const bool enabled = count > 0 && _exportsIdle();
  for (QPushButton* button : {_layoutExportButton, _exportButton}) {
    button->setVisible(count > 0);
    button->setEnabled(enabled);
  }
}

bool PmProjectDetailPage::_exportsIdle() const {
  return _batch->state() != PmBatchExport::State::Running && !_sheets->running();
}

// Takes a copy of photos, specifications and preview sizes, so an export works on the state at its
// start while the user goes on editing. A photo without a known preview size has no entry in the
// map.
PmExportSources PmProjectDetailPage::_exportSources() const {
  PmExportSources sources{.photos = _detail->images(), .specs = _detail->specsConfig(), .previewSizes = {}};
  for (const PmImage& photo : sources.photos) {
    if (const auto size = _detail->previews().previewSize(photo.id)) sources.previewSizes[photo.id] = *size;
  }
  return sources;
}

// Opens an export's folder; where the file manager cannot, the page says where the files lie.
std::function<QCoro::Task<>(QString folder)> PmProjectDetailPage::_openFolderOrSay() {
  // The page's own opener, if given, replaces the system's; the function below captures a guarded
  // pointer instead of this, so it can still be called after the page has gone.
  const RevealAttempt open = _deps.openFolder ? _deps.openFolder : &ViewUtilSystem::showFolder;
  return [page = QPointer<QWidget>(this), say = revealSayOn(_deps.view), open](QString folder) {
    return openFolderOrSay(page, say, std::move(folder), open);
  };
}

// Checks in turn that no export runs, that the models are there and that some photo can be laid
// out, then opens the dialog. The first failed check ends it, the last two with a message.
QCoro::Task<> PmProjectDetailPage::_showLayoutExportDialog() {
  if (_detail->images().empty() || !_exportsIdle()) co_return;
  const QPointer<PmProjectDetailPage> self(this);
  auto checking = _service->checkPortraitMattingModels();
  const ModelCheckResult models = co_await checking;
  if (!self || _disposed) co_return;
  if (!models.allPresent()) {
    showInfoBar(Severity::Warning, QStringLiteral("提示"), QStringLiteral("请先下载人像抠图模型"));
    co_return;
  }
  // Collected after the model check, not before, so that edits made during the wait are included.
  std::vector<IdPhotoLayoutPreviewItem> items = pmLayoutExportableItems(_exportSources());
  if (items.empty()) {
    showInfoBar(Severity::Warning, {}, QStringLiteral("没有可拼版导出的照片，请开启证件照裁切并选择规格"));
    co_return;
  }
  // Opens the dialog at the current photo. If photos 1, 2 and 3 are open and 1 and 3 can be
  // exported, photo 3 is at index 1; if photo 2 is current, the search fails and the dialog starts
  // at 0.
  int initialIndex = 0;
  if (const PmImage* current = _detail->current()) {
    const auto found = std::find_if(items.begin(), items.end(),
                                    [current](const IdPhotoLayoutPreviewItem& item) { return item.imageId == current->id; });
    if (found != items.end()) initialIndex = int(found - items.begin());
  }
  auto showing = showIdPhotoLayoutExportDialog(
      this, PmIdPhotoLayoutDialogDeps{
                .items = std::move(items),
                .initialIndex = initialIndex,
                .loadTile = [self](IdPhotoLayoutPreviewItem item) -> QCoro::Task<std::optional<QByteArray>> {
                  // The dialog may call this after the page has gone, so the guarded pointer is
                  // tested before _sheets is reached through it.
                  if (!self || self->_disposed) co_return std::nullopt;
                  auto rendering = self->_sheets->renderTile(std::move(item));
                  co_return co_await rendering;
                },
                .onExport = [self](IdPhotoLayoutSettings settings) -> QCoro::Task<> {
                  if (!self || self->_disposed) co_return;
                  auto exporting = self->_sheets->exportAll(std::move(settings));
                  co_await exporting;
                },
                .store = _deps.settingsStore ? *_deps.settingsStore : appStorage(),
                .view = _deps.view,
            });
  co_await showing;
}

// Empties the page and builds the content for the present model state, tested in this order: check
// running, models ready, download running, download possible, and last a plain text when there is
// no download service.
void PmProjectDetailPage::_rebuildEmptyState() {
  QLayout* layout = _emptyPage->layout();
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      // Deleted later, not here, because one of these widgets may be handling the click that led
      // to this rebuild. The layout item itself is no widget and goes at once.
      widget->deleteLater();
    }
    delete item;
  }
  auto* content = new QWidget(_emptyPage);
  auto* column = new QVBoxLayout(content);
  column->setAlignment(Qt::AlignCenter);
  if (_bootstrap && _bootstrap->checkingModels()) {
    column->addWidget(new ProgressRing(content), 0, Qt::AlignHCenter);
    column->addWidget(textLabel(QStringLiteral("正在检查模型..."), 13, content), 0, Qt::AlignHCenter);
  } else if (_detail->modelsReady()) {
    column->addWidget(new ModelImportBox([this](QPoint at) { _showUploadMenu(at); }, content), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(textLabel(QStringLiteral("点击导入需要抠图的照片（jpg,png）"), 13, content,
                                QStringLiteral("rgba(255,255,255,140)")),
                      0, Qt::AlignHCenter);
  } else if (_deps.downloads && _deps.downloads->isDownloading(kDownloadKey)) {
    column->addWidget(new ModelDownloadProgressPanel(kDownloadKey, *_deps.downloads, content), 0, Qt::AlignHCenter);
  } else if (_deps.downloads) {
    // The prompt's functions can run after a wait, so they hold a guarded pointer and answer with
    // an empty list of missing files, or do nothing, once the page is gone.
    const QPointer<PmProjectDetailPage> self(this);
    column->addWidget(
        new ModelDownloadPrompt(
            ModelDownloadPromptOptions{
                .taskId = kDownloadKey,
                .message = QStringLiteral("首次使用人像抠图需先下载模型文件"),
                .hint = QStringLiteral("下载完成后可导入照片（jpg,png）"),
                .loadMissingFiles = [self]() -> QCoro::Task<MissingModelFiles> {
                  if (!self) co_return MissingModelFiles{};
                  auto checking = self->_service->checkPortraitMattingModels();
                  ModelCheckResult result = co_await checking;
                  co_return result.missingFiles;
                },
                .onAlreadyComplete = [self] { if (self) self->_run(self->_bootstrap->onModelsDownloaded()); },
            },
            *_deps.downloads, content),
        0, Qt::AlignHCenter);
  } else {
    column->addWidget(textLabel(QStringLiteral("首次使用人像抠图需先下载模型文件"), 13, content), 0, Qt::AlignHCenter);
  }
  layout->addWidget(content);
}

void PmProjectDetailPage::_rebuildSidePanel() {
  if (_sideContent) {
    // Out of view at once: its deletion waits for the event loop that asked for it, which a nested loop (a
    // modal dialog) holds back, and it may still be handling the click that led here.
    _side->removeWidget(_sideContent);
    _sideContent->hide();
    _sideContent->deleteLater();
  }
  _sideContent = new QWidget(_side->parentWidget());
  auto* column = new QVBoxLayout(_sideContent);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  PmImage* current = _detail->current();
  // The widgets are built from a copy. The handlers below don't use it: each fetches the current
  // photo again, because by then the selection may have moved or the controller's list may have
  // changed.
  const std::optional<PmImage> shown = current ? std::optional<PmImage>(*current) : std::nullopt;

  column->addWidget(textLabel(QStringLiteral("背景"), 14, _sideContent));
  auto* grid = new PmBackgroundSwatchGrid(_sideContent);
  grid->setSelectedIndex(shown ? std::optional<std::int64_t>(shown->backgroundIndex) : std::nullopt);
  connect(grid, &PmBackgroundSwatchGrid::backgroundPicked, this, [this](int index) {
    PmImage* photo = _detail->current();
    if (!photo) return;
    // The photo is changed first, so that the rebuild, the new composition and the save all see
    // the new background. The cut-out itself doesn't depend on it and isn't computed again.
    photo->backgroundIndex = index;
    stateChanged();
    _run(_detail->previews().refreshPreviewDisplay(photo->id));
    _detail->scheduleSaveCurrent();
  });
  auto* gridScroll = new QScrollArea(_sideContent);
  gridScroll->setFrameShape(QFrame::NoFrame);
  gridScroll->setWidgetResizable(true);
  gridScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  gridScroll->setWidget(grid);
  const QMargins margins = _side->contentsMargins();
  // The grid has 300 - 16 - 16 = 268 pixels of width. The fit also takes the panel's present
  // height, which is why resizeEvent asks for a rebuild.
  const PmSwatchGridFit fit =
      pmSwatchGridFit(static_cast<int>(portraitMattingBackgroundPresets().size()),
                      kSidePanelWidth - margins.left() - margins.right(),
                      _side->parentWidget()->height() - margins.top() - margins.bottom());
  // Rounded up, so a fractional height doesn't cut off the last row of swatches.
  gridScroll->setFixedHeight(static_cast<int>(std::ceil(fit.height)));
  gridScroll->setVerticalScrollBarPolicy(fit.scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  column->addWidget(gridScroll);

  // Dragging stores the value and schedules a save; the preview is computed when the drag ends.
  // There is no stateChanged in between, since a rebuild would replace the slider under the user's
  // hand.
  auto slider = buildParameterSlider(
      QStringLiteral("边缘调整"), shown ? shown->edgeAdjust : 0,
      SliderCallbacks{
          .onChanged =
              [this](double value) {
                PmImage* photo = _detail->current();
                if (!photo) return;
                photo->edgeAdjust = value;
                _detail->scheduleSaveCurrent();
              },
          .onChangeEnd =
              [this] {
                PmImage* photo = _detail->current();
                if (!photo) return;
                // Marks the photo as already requested, so that _showPreview doesn't queue a
                // second load for it.
                _detail->previews().setLastPreviewImageId(photo->id);
                _run(_detail->previews().loadMattingPreview(photo->id, false, photo->edgeAdjust, true));
              },
          .disabled = false,
          .defaultValue = {},
      },
      _deps.clock);
  // Gives up the unique pointer's ownership; the side panel's content becomes the parent and
  // deletes the slider with the next rebuild.
  _edge = slider.release();
  _edge->setParent(_sideContent);
  column->addWidget(_edge);

  _crop = new PmIdPhotoCropSection(shown, _detail->specsConfig(), _sideContent);
  connect(_crop, &PmIdPhotoCropSection::photoChanged, this, [this](const PmImage& changed) {
    PmImage* photo = _detail->current();
    // The section was built for one photo, and another may be current by now; without the id test
    // its crop would be written to the wrong photo.
    if (!photo || photo->id != changed.id) return;
    // Copies the two crop fields alone: the section's copy of the photo may be older than edits
    // made elsewhere, and taking it whole would undo them.
    photo->idPhotoCropEnabled = changed.idPhotoCropEnabled;
    photo->idPhotoSpecId = changed.idPhotoSpecId;
    stateChanged();
    _detail->scheduleSaveCurrent();
  });
  column->addWidget(_crop);

  column->addStretch(1);
  _sync = new QPushButton(QStringLiteral("同步到全部照片"), _sideContent);
  _sync->setObjectName(QStringLiteral("syncToAll"));
  _sync->setEnabled(_detail->images().size() >= 2 && _batch->state() != PmBatchExport::State::Running);
  connect(_sync, &QPushButton::clicked, this, &PmProjectDetailPage::_showSyncToAllDialog);
  column->addWidget(_sync);
  _side->addWidget(_sideContent);
  // Shown at once like the old one was hidden: a layout shows a widget added to a shown parent only from the
  // event loop, and until then the page had no side panel at all.
  _sideContent->show();
}

void PmProjectDetailPage::_showSyncToAllDialog() {
  const PmImage* source = _detail->current();
  if (!source) return;
  const int count = int(_detail->images().size());
  if (count < 2) {
    showInfoBar(Severity::Warning, {}, QStringLiteral("至少需要两张照片才能同步"));
    return;
  }
  // The id is kept instead of the pointer, which the controller's list may have made invalid by
  // the time the dialog is confirmed.
  const std::int64_t sourceId = source->id;
  auto onConfirm = [this, self = QPointer<PmProjectDetailPage>(this), sourceId](PmSyncMattingSettings chosen) {
    if (self && !_disposed) _run(_detail->syncSettingsToAllPhotos(sourceId, chosen));
  };
  // The dialog gets the number of photos that will receive the settings, without the source: with
  // 5 photos it is 4.
  DialogRoute::open(this, std::make_unique<PortraitMattingSyncSettingsDialog>(count - 1, std::move(onConfirm)));
}

// Gathers the preview's input and starts what is still missing for it: first the size, then the
// matting. Each of them leads to a later rebuild that comes through here again with more filled
// in, so the panel goes from ring to photo to cut-out.
void PmProjectDetailPage::_showPreview() {
  PmImage* current = _detail->current();
  PmPreviewInput input;
  input.specs = _detail->specsConfig();
  input.devicePixelRatio = devicePixelRatioF();
  if (current) {
    input.photo = *current;
    input.sizeUnreadable = _unreadableSizeIds.contains(current->id);
    if (const auto size = _imageSizes.find(current->id); size != _imageSizes.end()) input.imageSize = size->second;
    PmPreviewPipeline& previews = _detail->previews();
    input.preview = previews.previewImage();
    input.composite = previews.compositeImage();
    input.generating = previews.generatingPreview();
    input.subjectDragActive = _subjectDragActive;
    // A photo without an entry counts as not selected; the lookup adds it with false.
    input.subjectSelected = _subjectSelectedById[current->id];
    input.rgba = previews.previewRgba();
    input.rgbaSize = previews.previewPixelSize();
    input.opaqueBounds = previews.opaqueBounds(current->id).value_or(kPmUnitBounds);
    if (!input.sizeUnreadable && !input.imageSize) _readSizeOf(*current);
    // The first preview waits for the size and for a running generation to end. The id is recorded
    // before the load is queued, so further rebuilds in the meantime don't ask for the same photo
    // again.
    if (input.imageSize && !input.generating && previews.lastPreviewImageId() != current->id) {
      previews.setLastPreviewImageId(current->id);
      // Id and edge are copied for the queued call, since the pointer may no longer be valid when
      // it runs.
      const std::int64_t id = current->id;
      const double edge = current->edgeAdjust;
      QMetaObject::invokeMethod(
          this, [this, id, edge] { _run(_detail->previews().loadMattingPreview(id, true, edge)); },
          Qt::QueuedConnection);
    }
  }
  _preview->showInput(std::move(input));
}

void PmProjectDetailPage::_readSizeOf(const PmImage& photo) {
  if (_sizeReads.contains(photo.id)) return;
  // Noted before the read starts, because rebuilds go on during it and each would otherwise start
  // another read of the same file.
  _sizeReads.insert(photo.id);
  const QPointer<PmProjectDetailPage> self(this);
  // The function captures nothing and takes all it needs as parameters. Captures would belong to
  // the temporary function object, which is gone once the coroutine first waits, while parameters
  // are kept in the coroutine's frame.
  _run([](QPointer<PmProjectDetailPage> page, QCoro::Task<std::optional<QSizeF>> reading, std::int64_t id) -> QCoro::Task<> {
    const std::optional<QSizeF> size = co_await reading;
    if (!page || page->_disposed) co_return;
    if (size) {
      page->_imageSizes[id] = *size;
      page->_unreadableSizeIds.remove(id);
    } else {
      page->_unreadableSizeIds.insert(id);
    }
    qDebug().noquote() << QStringLiteral("[PortraitMatting] image size of %1: %2")
                              .arg(id)
                              .arg(size ? QStringLiteral("%1x%2").arg(size->width()).arg(size->height())
                                        : QStringLiteral("unreadable"));
    // The rebuild brings the new size, or the unreadable mark, to the preview panel and lets
    // _showPreview queue the matting.
    page->stateChanged();
  }(self, _deps.readImageSize(photo.path), photo.id));
}

// Dropped folders are expanded to image paths before the import. Without the models it stops with
// a message, as there is nothing to matte the photos with.
QCoro::Task<> PmProjectDetailPage::_onDrop(std::vector<DropItem> items) {
  const QPointer<PmProjectDetailPage> self(this);
  if (!_detail->modelsReady()) {
    showInfoBar(Severity::Warning, {}, QStringLiteral("请先下载模型后再导入照片"));
    co_return;
  }
  auto expanding = expandDropItemsToImagePaths(std::move(items), imageImportExtensions());
  const QStringList paths = co_await expanding;
  if (!self || _disposed) co_return;
  auto importing = _importFound(paths);
  co_await importing;
}

void PmProjectDetailPage::_addFiles() {
  if (!_detail->modelsReady()) {
    showInfoBar(Severity::Warning, {}, QStringLiteral("请先下载模型后再导入照片"));
    return;
  }
  // Without a picker, or when the user cancels it, the list is empty and nothing happens, not even
  // a message.
  const QStringList picked = _deps.pickFiles ? _deps.pickFiles() : QStringList();
  if (!picked.isEmpty()) _run(_detail->importPaths(picked));
}

void PmProjectDetailPage::_showUploadMenu(QPoint at) {
  if (!_detail->modelsReady()) {
    showInfoBar(Severity::Warning, {}, QStringLiteral("模型未准备好，暂时无法导入照片"));
    return;
  }
  auto* menu = new QMenu(this);
  // popup returns at once and the menu stays open, so it can't live on the stack; it deletes
  // itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setObjectName(QStringLiteral("uploadMenu"));
  menu->addAction(QStringLiteral("选择文件夹"), this, [this] {
    const QString folder = _deps.pickFolder ? _deps.pickFolder() : QString();
    if (!folder.isEmpty()) _run(_importFolder(folder));
  });
  menu->addAction(QStringLiteral("选择照片"), this, [this] { _addFiles(); });
  // The position is relative to the import box, found by its object name, and has to be mapped to
  // the screen. If no such box is there, the menu opens at the pointer.
  QWidget* box = _emptyPage->findChild<QWidget*>(QStringLiteral("uploadBox"));
  menu->popup(box ? box->mapToGlobal(at) : QCursor::pos());
}

QCoro::Task<> PmProjectDetailPage::_importFolder(QString folder) {
  if (!QFileInfo(folder).isDir()) {
    showInfoBar(Severity::Error, QStringLiteral("目录不存在："), folder);
    co_return;
  }
  const QPointer<PmProjectDetailPage> self(this);
  // A local of the coroutine, so it lives through both waits below and ends with the coroutine, on
  // the early return as well.
  LoadingOverlayHold overlay(QStringLiteral("正在从 ") + folder + QStringLiteral(" 中加载图片..."));
  auto expanding = expandDropItemsToImagePaths({DropItem{.path = folder, .isDirectory = true}}, imageImportExtensions());
  const QStringList paths = co_await expanding;
  if (!self || _disposed) co_return;
  auto importing = _importFound(paths);
  co_await importing;
}

// The common end of dropping and choosing a folder: both may find no image at all, which is told
// to the user instead of starting an empty import.
QCoro::Task<> PmProjectDetailPage::_importFound(QStringList paths) {
  if (paths.isEmpty()) {
    showInfoBar(Severity::Warning, {}, QStringLiteral("未找到任何相应的图片文件"));
    co_return;
  }
  auto importing = _detail->importPaths(std::move(paths));
  co_await importing;
}

void PmProjectDetailPage::_connectSubject() {
  connect(_preview, &PmPreviewPanel::subjectSelectionChanged, this, [this](bool selected) {
    // The selection is kept per photo, so switching to another photo and back restores it. It is
    // not part of the photo and isn't saved with it.
    if (PmImage* photo = _detail->current()) _subjectSelectedById[photo->id] = selected;
    stateChanged();
  });
  connect(_preview, &PmPreviewPanel::subjectLayoutChanged, this, [this](const PortraitMattingSubjectLayout& layout) {
    PmImage* photo = _detail->current();
    if (!photo) return;
    // Limited before it is stored, so that the preview, the save and an export all use the same
    // permitted position and scale.
    const PortraitMattingSubjectLayout kept = layout.clamped();
    photo->subjectOffsetX = kept.offset.x();
    photo->subjectOffsetY = kept.offset.y();
    photo->subjectScale = kept.scale;
    stateChanged();
    _detail->scheduleSaveCurrent();
  });
  connect(_preview, &PmPreviewPanel::subjectDragActiveChanged, this, [this](bool active) {
    // Set before the rebuild: while it is true the preview panel ignores the engine's composition
    // and draws the person at the dragged position.
    _subjectDragActive = active;
    PmImage* photo = _detail->current();
    // The engine's composition returns once the drag ends.
    if (!active && photo) _run(_detail->previews().refreshPreviewDisplay(photo->id));
    stateChanged();
  });
}
