/*
 * Builds the project list pane and runs the coroutines behind its buttons, cards and drops. The
 * controller's signals lead to _sync, which shows the list from its loading state and count, and
 * the server's signal leads to _showRemoteState. The pane can be destroyed while a coroutine is
 * suspended, so they work with QPointers or copies taken beforehand. Several are started without
 * being awaited and therefore log their failures themselves. The create card and a drop of photos
 * both end in showCreateProjectDialog, where a flag keeps two preset loads from overlapping.
 */
#include "pick_photo/page/pane/pp_project_pane.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <exception>

#include "page/component/common/decoded_image_cache.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/kept_look_push_button.h"
#include "page/component/common/overlay_view_util.h"
#include "page/component/icon_font/icon_font.h"
#include "page/component/project_card/cover_mosaic.h"
#include "page/component/project_card/project_list_body.h"
#include "page/component/project_card/project_name_flows.h"
#include "page/component/project_card/project_pane_header.h"
#include "pick_photo/controller/pp_project_controller.h"
#include "pick_photo/data/pp_project_repository.h"
#include "pick_photo/data/pp_settings_repository.h"
#include "pick_photo/page/pane/pp_create_project_flow.h"
#include "pick_photo/page/pane/pp_project_card.h"
#include "pick_photo/service/pp_pick_remote_sync.h"
#include "routes/topmost_route.h"
#include "server/server.h"
#include "utils/app_clock.h"
#include "utils/event_bus.h"
#include "utils/project_list_pane_drop.h"
#include "utils/view_util.h"

namespace {

constexpr int kHeaderButtonHeight = 32;
// Covers decoded for the cards in and near view: at most 192 MiB, about 170 photos at 660 pixels wide.
constexpr DecodedImageCacheLimits kCoverImageLimits{.decodeWidth = kMosaicDecodeWidth, .capacityKiB = 192 * 1024, .maxEntries = 900};
constexpr double kHeaderIconSize = 16;

// Shows the watched widget's tooltip as soon as the pointer enters it.
class InstantToolTip : public QObject {
 public:
  using QObject::QObject;

 protected:
  // The tip is placed at the widget's lower left corner, and a widget with an empty tooltip shows
  // none. The base filter returns false, so the widget still receives the event.
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && event->type() == QEvent::Enter && !widget->toolTip().isEmpty()) {
      QToolTip::showText(widget->mapToGlobal(QPoint(0, widget->height())), widget->toolTip(), widget);
    }
    return QObject::eventFilter(watched, event);
  }
};

// The tooltip filter is a child of the button and goes with it. The icon is rendered once, for the
// pixel ratio the parent has at that moment.
QPushButton* headerButton(const QString& text, const QString& tooltip, IconNames icon, QWidget* parent) {
  auto* button = new KeptLookPushButton(text, parent);  // the header repaints with every frame of the grid
  button->setObjectName(app_style_names::kPlainButton);
  button->setToolTip(tooltip);
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedHeight(kHeaderButtonHeight);
  button->setIcon(QIcon(IconFont::render(icon, QStringLiteral("#FFFFFF"), kHeaderIconSize, parent->devicePixelRatioF())));
  button->setIconSize(QSize(kHeaderIconSize, kHeaderIconSize));
  button->installEventFilter(new InstantToolTip(button));
  return button;
}

// The log must not be empty: calling an empty std::function throws. The pane's constructor fills
// in a default before anything here can run.
void logFailure(const std::function<void(const QString&)>& log, const QString& what, const std::exception& error) {
  log(QStringLiteral("pp ") + what + QStringLiteral(": ") + QString::fromUtf8(error.what()));
}

// The parameters are taken by value, as the coroutine can outlive the pane that started it. A
// missing server or a switched off one ends it without a probe, and a failure is logged instead of
// reaching the caller, who may not be awaiting.
QCoro::Task<> probeWhenOn(QPointer<Server> server, std::function<void(const QString&)> log) {
  try {
    if (!server || !server->serverEnabled()) co_return;
    auto probing = server->probeIpv6Reachability();
    co_await probing;
  } catch (const std::exception& error) {
    logFailure(log, QStringLiteral("probe ipv6"), error);
  }
}

QCoro::Task<> refreshThenProbe(QPointer<Server> server, std::function<void(const QString&)> log) {
  try {
    if (!server) co_return;
    auto refreshing = server->refreshSystemConfig();
    co_await refreshing;
  } catch (const std::exception& error) {
    logFailure(log, QStringLiteral("refresh system config"), error);
  }
  // A failed refresh is only logged and the probe still runs. The server may have gone during the
  // wait, which probeWhenOn checks again through the QPointer.
  auto probing = probeWhenOn(server, log);
  co_await probing;
}

// The card's remove hook starts this without awaiting it, so an exception has to be caught here or
// it would go unnoticed.
QCoro::Task<> deleteListed(QPointer<PpProjectController> controller, std::int64_t projectId,
                           std::function<void(const QString&)> log) {
  try {
    if (!controller) co_return;
    auto deleting = controller->deleteProject(projectId);
    co_await deleting;
  } catch (const std::exception& error) {
    logFailure(log, QStringLiteral("delete project"), error);
  }
}

// Unlike the deletion this catches nothing: a failed rename passes to whoever awaits the task. If
// the controller is gone it finishes without renaming.
QCoro::Task<> renameListed(QPointer<PpProjectController> controller, std::int64_t projectId, QString name) {
  if (!controller) co_return;
  auto renaming = controller->renameProject(projectId, std::move(name));
  co_await renaming;
}

// The presets the create dialog offers; a list that cannot be read offers none.
QCoro::Task<PpCreateProjectPresets> loadPresets(AppDatabase& database,
                                                std::function<QCoro::Task<std::vector<PpRetouchPresetChoice>>()> retouch,
                                                std::function<void(const QString&)> log) {
  // The three reads are guarded one by one, so a failure in one leaves the results of the others
  // in place.
  PpCreateProjectPresets presets;
  PpSettingsRepository settings(database);
  try {
    auto listing = settings.listPickPresets();
    presets.pickPresets = co_await listing;
  } catch (const std::exception& error) {
    logFailure(log, QStringLiteral("list pick presets"), error);
  }
  try {
    auto finding = settings.getDefaultPickPresetId();
    presets.chosenPickPresetId = co_await finding;
  } catch (const std::exception&) {
    // Only a throwing read falls back to the first listed preset; a default that was read is kept
    // as returned. When the list is empty too, no preset is chosen here.
    if (!presets.pickPresets.empty()) presets.chosenPickPresetId = presets.pickPresets.front().id;
  }
  if (retouch) {
    try {
      auto listing = retouch();
      presets.retouchPresets = co_await listing;
    } catch (const std::exception& error) {
      logFailure(log, QStringLiteral("list retouch presets"), error);
    }
  }
  co_return presets;
}

}  // namespace

// While the switch is off the reachability is ignored. While it is on, an empty verdict gives the
// plain tooltip: (true, nullopt) names no IPv6 state, (true, false) says it is unreachable.
PpRemoteButtonLook ppRemoteButtonLook(bool serverEnabled, std::optional<bool> reachable) {
  if (!serverEnabled) return {QStringLiteral("远程选片"), QStringLiteral("开启或关闭远程选片服务")};
  QString tooltip = QStringLiteral("远程选片已开启，点击查看或关闭");
  if (reachable) {
    tooltip = *reachable ? QStringLiteral("远程选片已开启（IPv6 外网可达），点击查看或关闭")
                         : QStringLiteral("远程选片已开启（IPv6 外网不可达），点击查看或关闭");
  }
  return {QStringLiteral("远程选片 · 已开启"), tooltip};
}

PpProjectPane::PpProjectPane(PpProjectPaneDeps deps, QWidget* parent)
    : QWidget(parent), _deps(withTopmostDefault(std::move(deps))) {
  Q_ASSERT(_deps.controller && _deps.database && _deps.events && _deps.clock);
  // The defaults have to be in place before the header is built, because _buildHeader already
  // calls _showRemoteState, which may write to the log.
  if (!_deps.view) _deps.view = std::make_shared<OverlayViewUtil>(this, _deps.clock);
  if (!_deps.debugLog) _deps.debugLog = [](const QString& line) { qDebug().noquote() << line; };
  _coverImages = std::make_unique<DecodedImageCache>(DecodedImageCache::Decode{}, kCoverImageLimits);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(_buildHeader().release());  // owned by the pane from here on
  // The card height for a 200 wide cell keeps the design's proportions: 200 * 222 / 220 is about
  // 201.8.
  _body = new ProjectListBody(
      ProjectListBodyOptions{
          .cardHeight = 200 * kPpCardDesignHeight / kPpCardDesignWidth,
          .emptyTextPixelSize = 14,
          .onCreate = [this] { showCreateProjectDialog(); },
          .buildProjectCard = [this](int index, QSizeF cell) { return _buildProjectCard(index, cell); },
      },
      _deps.controller->projectCount());
  // The drop callback holds a QPointer because it is a coroutine and might resume after the pane
  // is gone.
  const QPointer<PpProjectPane> self(this);
  _dropTarget = new DesktopImageDropTarget(
      _body,
      [self](std::vector<DropItem> items) -> QCoro::Task<> {
        if (!self) co_return;
        auto handling = self->onPickPhotoListDrop(std::move(items));
        co_await handling;
      },
      _deps.isTopmost, std::nullopt, this);
  column->addWidget(_dropTarget, 1);

  // Both signals lead to the same slot, which reads the loading state and the count afresh, so
  // their order does not matter. The direct call of _sync below covers what the controller had
  // already loaded before the pane connected.
  connect(_deps.controller, &ProjectListSource::projectsChanged, this, &PpProjectPane::_sync);
  connect(_deps.controller, &ProjectListSource::loadingChanged, this, &PpProjectPane::_sync);
  if (_deps.server) connect(_deps.server, &Server::changed, this, &PpProjectPane::_showRemoteState);
  _sync();
  // Runs on its own, without being awaited, so the pane appears at once. The timer armed next
  // brings the first periodic probe a full period later.
  refreshThenProbe(_deps.server, _deps.debugLog);
  _armProbe();
}

// Members are destroyed before the QWidget base deletes its children. Left to that order,
// _coverImages would go while the cards still hold its raw pointer, so the drop target with the
// body and its cards is deleted by hand first.
PpProjectPane::~PpProjectPane() {
  delete _dropTarget;  // the cards, with the covers that ask the cache, before the cache
}

std::unique_ptr<QWidget> PpProjectPane::_buildHeader() {
  ProjectPaneHeader header = buildProjectPaneHeader(
      ProjectPaneHeaderLook{
          .title = QStringLiteral("选片交付"),
          .titlePixelSize = 18,
          .titleWeight = QFont::Bold,
          .subtitle = QStringLiteral("对照片进行勾选或星标评级，支持导出已选照片及同名Raw文件"),
          .subtitlePixelSize = 12,
          .tutorialHeight = kHeaderButtonHeight,
          .tutorialIcon = true,
      },
      [this] {
        if (_deps.hooks.openHelpDocument) _deps.hooks.openHelpDocument(this, QString::fromLatin1(kHelpDocumentId));
      });
  _title = header.title;
  _subtitle = header.subtitle;
  _tutorial = header.tutorial;
  _tutorial->installEventFilter(new InstantToolTip(_tutorial));
  QWidget* host = header.widget.get();
  // The buttons are appended to the shared header's own row, which must therefore be a
  // QHBoxLayout.
  auto* row = qobject_cast<QHBoxLayout*>(host->layout());
  // The hook is passed as a pointer to member and looked up in _deps at each click. An empty one
  // makes the button do nothing.
  const auto addButton = [&](const QString& text, const QString& tooltip, IconNames icon,
                             std::function<void(QWidget*)> PpProjectPaneHooks::* hook) {
    QPushButton* button = headerButton(text, tooltip, icon, host);
    connect(button, &QPushButton::clicked, this, [this, hook] {
      if (_deps.hooks.*hook) (_deps.hooks.*hook)(this);
    });
    row->addWidget(button, 0, Qt::AlignVCenter);
    return button;
  };
  // This button starts without text and tooltip; _showRemoteState below fills them in, so it has
  // to run after _remote is set.
  _remote = addButton({}, {}, IconNames::kuaisuxuanpian, &PpProjectPaneHooks::openRemotePick);
  _presets = addButton(QStringLiteral("选片预设"), QStringLiteral("选片预设"), IconNames::flag_checked,
                       &PpProjectPaneHooks::openPresetManager);
  _templates = addButton(QStringLiteral("套餐模板"), QStringLiteral("管理全局二销套餐模板"), IconNames::tianjiachajian,
                         &PpProjectPaneHooks::openTemplateManager);
  _showRemoteState();
  // A member of a local is not moved implicitly on return, so the std::move is required. The label
  // and button pointers kept above stay valid, since only the ownership of the widget changes.
  return std::move(header.widget);
}

void PpProjectPane::_showRemoteState() {
  bool enabled = false;
  std::optional<bool> reachable;
  if (_deps.server) {
    // A switch that cannot be read counts as off, so the button keeps working and shows the off
    // label.
    try {
      enabled = _deps.server->serverEnabled();
    } catch (const std::exception& error) {
      logFailure(_deps.debugLog, QStringLiteral("read remote switch"), error);
    }
    reachable = _deps.server->ipv6Reachable();
  }
  const PpRemoteButtonLook look = ppRemoteButtonLook(enabled, reachable);
  _remote->setText(look.label);
  _remote->setToolTip(look.tooltip);
}

void PpProjectPane::_sync() { _body->showList(_deps.controller->isLoading(), _deps.controller->projectCount()); }

// A single shot that arms itself again. The probe is not awaited, so the next minute counts from
// the start of this probe, however long it takes. The callback uses the pane directly, so the
// timer belongs to the pane.
void PpProjectPane::_armProbe() {
  _probeTimer = _deps.clock->singleShot(kProbePeriodMs, [this] {
    probeIpv6IfRemoteOn();
    _armProbe();
  });
}

QCoro::Task<> PpProjectPane::probeIpv6IfRemoteOn() { return probeWhenOn(_deps.server, _deps.debugLog); }

QWidget* PpProjectPane::currentBody() const { return _body->currentWidget(); }
ProgressRing* PpProjectPane::loadingRing() const { return _body->loadingRing(); }
LazyProjectListGrid* PpProjectPane::grid() const { return _body->grid(); }
QWidget* PpProjectPane::emptyState() const { return _body->emptyState(); }

std::unique_ptr<QWidget> PpProjectPane::_buildProjectCard(int projectIndex, QSizeF cell) {
  PpProjectController* controller = _deps.controller;
  // An index past the end gives no card: with three projects, index 3 returns null.
  if (projectIndex >= static_cast<int>(controller->projects().size())) return nullptr;
  const QPointer<PpProjectPane> self(this);
  // The hooks reach the pane through a QPointer and do nothing once it is gone. The empty
  // leadingMenu is filled in by buildPpProjectCard. The cover cache is passed as a raw pointer,
  // which ties the cards to the destructor's order.
  return buildPpProjectCard(
      *controller, projectIndex, cell,
      PpProjectCardHooks{
          .card =
              {
                  .open =
                      [self](const PpProject& project) {
                        if (self && self->_deps.hooks.openProject) self->_deps.hooks.openProject(project, std::nullopt);
                      },
                  .rename =
                      [self](const PpProject& project) {
                        if (self) self->showRenameProjectDialog(project);
                      },
                  .remove =
                      [self](const PpProject& project) {
                        if (self) deleteListed(self->_deps.controller, project.id, self->_deps.debugLog);
                      },
                  .now = [clock = _deps.clock] { return clock->now(); },
                  .leadingMenu = {},
                  .coverImages = _coverImages.get(),
              },
          .settings =
              [self](const PpProject& project) {
                if (self && self->_deps.hooks.openSettings) self->_deps.hooks.openSettings(self, project.id);
              },
          .markDone =
              [self](const PpProject& project) {
                if (self) self->_markDone(project);
              },
      });
}

// Takes the project by value, since the card's reference need not last across the wait.
QCoro::Task<> PpProjectPane::_markDone(PpProject project) {
  // The pane may go while the row is written: keep what the rest needs.
  EventBus* events = _deps.events;
  const auto log = _deps.debugLog;
  PpProjectRepository repository(*_deps.database, _deps.clock);
  try {
    auto storing = repository.updatePickPhase(project.id, pp_pick_phase::kDone);
    co_await storing;
  } catch (const std::exception& error) {
    logFailure(log, QStringLiteral("mark project done"), error);
    co_return;
  }
  // Sent only after the phase is stored; a failed write returns above. The pane does not change
  // its list here, it only announces the project's id, as a qlonglong inside the QVariant.
  events->emit(QString::fromLatin1(kPpProjectUpdatedEvent), QVariant::fromValue(static_cast<qlonglong>(project.id)));
}

// Checks the pane again after the wait, before any member is touched. The result is null for a
// press during a running load, for a pane gone meanwhile and for a dialog that could not be
// opened.
QCoro::Task<QPointer<PpCreateProjectDialog>> PpProjectPane::showCreateProjectDialog(PpCreateProjectStart start) {
  const QPointer<PpProjectPane> self(this);
  // A second press while the presets load opens no second dialog.
  if (_openingCreateDialog) co_return QPointer<PpCreateProjectDialog>();
  _openingCreateDialog = true;
  auto loading = loadPresets(*_deps.database, _deps.retouchPresets, _deps.debugLog);
  PpCreateProjectPresets presets = co_await loading;
  if (!self) co_return QPointer<PpCreateProjectDialog>();
  // Cleared only after the check above, as the flag is a member of the pane. Preset reads that
  // throw a std::exception also get here, because loadPresets handles them, so a failed load does
  // not block the next press.
  _openingCreateDialog = false;
  auto dialog = std::make_unique<PpCreateProjectDialog>(std::move(start), std::move(presets), _deps.pickFolder);
  // Taken before the ownership moves to the route; it turns null by itself when the dialog is
  // destroyed.
  QPointer<PpCreateProjectDialog> view(dialog.get());
  const QPointer<PpProjectController> list(_deps.controller);
  const ProjectNameFlowContext flow{.clock = _deps.clock, .view = _deps.view, .debugLog = _deps.debugLog,
                                    .logPrefix = QStringLiteral("pp")};
  // The calls hold the controller and the pane weakly, so the flow can outlast either. The create
  // call uses the controller without a check, so it may only follow an isLoading that has just
  // returned a value.
  const PpCreateProjectCalls calls{
      .isLoading = [list]() -> std::optional<bool> {
        if (!list) return std::nullopt;
        return list->isLoading();
      },
      .create =
          [list](QString name, QString folder, std::optional<std::int64_t> pickPresetId,
                 std::optional<std::int64_t> retouchPresetId) {
            return list->createProject(std::move(name), std::move(folder), pickPresetId, retouchPresetId);
          },
      .open =
          [self](const PpProject& project, std::optional<QStringList> onlyPaths) {
            if (self && self->_deps.hooks.openProject) self->_deps.hooks.openProject(project, std::move(onlyPaths));
          },
  };
  // The dialog is both sender and context, so the connection ends with it. It is made before
  // opening, so no confirmation can be missed.
  connect(view, &PpCreateProjectDialog::confirmed, view, [view, flow, calls] { ppTryCreateProject(view, flow, calls); });
  if (!DialogRoute::open(this, std::move(dialog)))
    co_return QPointer<PpCreateProjectDialog>();
  co_return view;
}

QPointer<ProjectNameDialog> PpProjectPane::showRenameProjectDialog(const PpProject& project) {
  const ProjectNameFlowContext flow{.clock = _deps.clock, .view = _deps.view, .debugLog = _deps.debugLog,
                                    .logPrefix = QStringLiteral("pp")};
  // The callback keeps the id and a weak controller instead of the project reference, because the
  // name is confirmed after this function has returned.
  return showProjectRenameDialog(this, flow, project.name,
                                 [list = QPointer<PpProjectController>(_deps.controller), id = project.id](QString name) {
                                   return renameListed(list, id, std::move(name));
                                 });
}

QCoro::Task<> PpProjectPane::onPickPhotoListDrop(std::vector<DropItem> items) {
  const QPointer<PpProjectPane> self(this);
  auto parsing = parsePickPhotoListDrop(std::move(items));
  const std::optional<PickPhotoDropParse> parsed = co_await parsing;
  // Parsing can take a while, so a drop is discarded without a message if the pane was closed or
  // hidden meanwhile.
  if (!self || !isVisible()) co_return;
  // Two cases end here with a warning bar: no parse result, shown with the general text, and a
  // result carrying its own message, shown as it is.
  if (!parsed || parsed->errorMessage) {
    _deps.view->showInfoBar({.content = parsed ? *parsed->errorMessage : QStringLiteral("未识别到可导入的 JPG/PNG"),
                             .title = QStringLiteral("提示"),
                             .severity = InfoBarSeverity::Warning,
                             .seconds = std::nullopt});
    co_return;
  }
  // The dialog starts with the dropped name, folder and selection of paths. A drop arriving while
  // another press is still loading presets opens nothing, as the flag there turns it away.
  auto opening = showCreateProjectDialog(
      {.name = parsed->projectName, .folder = parsed->folderPath, .onlyPaths = parsed->onlyPaths});
  co_await opening;
}
