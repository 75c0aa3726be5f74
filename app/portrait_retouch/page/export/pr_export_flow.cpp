/*
 * Leads an export from the menu through a settings dialog to the run and its follow-up. A dialog's
 * callback checks the choice, warns and leaves the dialog open if it can't be used, and otherwise
 * closes it and starts a coroutine whose task goes to the page state's keep. Both exports share
 * _runWithProgress, which links the progress dialog's cancel button to the running job through one
 * shared flag. The page or this flow can go away during a wait, so guarded pointers and local
 * copies are used after it.
 */
#include "portrait_retouch/page/export/pr_export_flow.h"

#include <QMenu>
#include <QWidget>

#include <exception>

#include "page/component/common/dialog_route.h"
#include "page/component/common/popup_placement.h"
#include "page/component/common/reveal_or_say.h"
#include "portrait_retouch/page/export/pr_export_progress_dialog.h"
#include "portrait_retouch/page/export/pr_pick_project_export_dialog.h"
#include "portrait_retouch/page/state/pr_export_plan.h"
#include "portrait_retouch/page/state/pr_page_state.h"
#include "service/pick_project_handoff.h"
#include "service/error_format.h"

namespace {

const QString kEmptyScope = QStringLiteral("当前导出范围内没有可导出的照片");

// "取消" sets the flag and clears the export's busy mark at once; the export notices between photos.
void openProgressDialog(QWidget* host, PrPageState& state, EventBus& events, std::shared_ptr<AppClock> clock,
                        std::shared_ptr<bool> cancelled) {
  // The progress dialog may outlive the page state, so the cancel callback holds a guarded
  // pointer; the flag is shared and can be set either way.
  QPointer<PrPageState> page(&state);
  DialogRoute::open(host,
                    std::make_unique<PrExportProgressDialog>(events, std::move(clock),
                                                             [cancelled, page] {
                                                               *cancelled = true;
                                                               if (page) page->setExporting(false);
                                                             }),
                    DialogOptions{.barrierDismissible = false, .dismissWithEsc = false});
}

PrExportJob exportJob(const PrExportChoice& choice, std::shared_ptr<bool> cancelled) {
  return PrExportJob{.outputFolder = choice.outputFolder,
                     .scope = choice.scope,
                     .quality = choice.quality,
                     .size = choice.size,
                     .isCancelled = [cancelled] { return *cancelled; }};
}

}  // namespace

// The base is initialised before deps is moved from, and _host reads the moved-to _deps, which is
// declared ahead of it.
PrExportFlow::PrExportFlow(PrExportFlowDeps deps) : QObject(deps.host), _deps(std::move(deps)), _host(_deps.host) {}

PrExportCounts PrExportFlow::_counts() const {
  const int total = static_cast<int>(_deps.state.photos().size());
  // Unedited is the remainder, so 10 photos with 3 edited ids give 7. This relies on each edited
  // id belonging to a photo in the list.
  const int edited = static_cast<int>(_deps.state.editedImageIds().size());
  return PrExportCounts{.total = total,
                        .selected = prSelectedExportCount(_deps.state.currentIndex(), _deps.state.selectedIndices()),
                        .edited = edited,
                        .unedited = total - edited};
}

void PrExportFlow::_warn(const QString& title, const QString& content) const {
  if (_host && _deps.infoBar) {
    _deps.infoBar(InfoBarOptions{.content = content, .title = title, .severity = InfoBarSeverity::Warning, .seconds = std::nullopt});
  }
}

bool PrExportFlow::_scopeHasPhotos(PrExportScope scope) const { return !_deps.state.indicesForExportScope(scope).empty(); }

QMenu* PrExportFlow::showExportMenu(QWidget* anchor) {
  auto* menu = new QMenu(anchor);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addAction(QStringLiteral("导出到本地"), [this] { showExportDialog(); });
  if (_deps.pickProjects) menu->addAction(QStringLiteral("导出到选片项目"), [this] { showExportToPickProjectDialog(); });
  // The size hint is taken after the actions are added, so the placement allows for the optional
  // second entry. popup returns at once, and the menu deletes itself on closing.
  menu->popup(screenPopupTopLeftAt(*anchor, menu->sizeHint(), 4));
  return menu;
}

void PrExportFlow::showExportDialog() {
  if (!_host) return;
  QPointer<PrExportFlow> self(this);
  // The callback is built before the dialog it has to close, so it captures this shared slot,
  // which is filled once the dialog exists and before ownership moves to the route. The slot holds
  // a guarded pointer: it reads null after the dialog is destroyed, and the dialog does not keep
  // itself alive through its own callback.
  auto shown = std::make_shared<QPointer<QWidget>>();
  auto dialog = std::make_unique<PrExportDialog>(
      _counts(),
      [self, shown](PrExportChoice choice) {
        if (!self) return;
        // Checked on confirming, since the radio buttons also offer scopes with a count of 0. The
        // dialog stays open so that another scope can be picked.
        if (!self->_scopeHasPhotos(choice.scope)) {
          self->_warn({}, kEmptyScope);
          return;
        }
        if (*shown) DialogRoute::finishOf(*shown);
        self->_deps.state.keep(self->_startExport(std::move(choice)));
      },
      QString::fromUtf8(kSubFolderName), _deps.pickFolder);
  *shown = dialog.get();
  DialogRoute::open(_host, std::move(dialog), DialogOptions{.barrierDismissible = false});
}

void PrExportFlow::showExportToPickProjectDialog() {
  if (!_host || !_deps.pickProjects) return;
  QPointer<PrExportFlow> self(this);
  auto shown = std::make_shared<QPointer<QWidget>>();
  auto dialog = std::make_unique<PrPickProjectExportDialog>(
      _counts(), _deps.state.project().name,
      [self, shown](QString name, PrExportChoice choice) {
        if (self && *shown) self->_tryPickProjectExport(*shown, name, choice);
      },
      _deps.pickFolder);
  *shown = dialog.get();
  DialogRoute::open(_host, std::move(dialog), DialogOptions{.barrierDismissible = false});
}

// Checks the name, then the folder, then the scope, and warns about the first that fails with the
// dialog still open. A name of spaces counts as empty, because it is trimmed first, and the
// project gets the trimmed name.
void PrExportFlow::_tryPickProjectExport(QWidget* dialog, const QString& typedName, const PrExportChoice& choice) {
  const QString name = typedName.trimmed();
  if (name.isEmpty()) return _warn(QStringLiteral("请输入项目名称"), {});
  if (choice.outputFolder.isEmpty()) return _warn(QStringLiteral("请选择保存位置"), {});
  if (!_scopeHasPhotos(choice.scope)) return _warn({}, kEmptyScope);
  DialogRoute::finishOf(dialog);
  _deps.state.keep(_startExportToPickProject(choice, name));
}

// Static, with all it needs passed in, so it touches no member of a flow that may be destroyed
// during the export. The state and events references must stay valid until it ends.
QCoro::Task<bool> PrExportFlow::_runWithProgress(PrPageState& state, EventBus& events, std::shared_ptr<AppClock> clock,
                                                 QPointer<QWidget> host, PrExportChoice choice) {
  // A fresh flag for each run, so cancelling one export can't stop the next. The dialog opens
  // before the export starts and so is subscribed by the first progress event; without a host the
  // export runs with no dialog.
  auto cancelled = std::make_shared<bool>(false);
  if (host) openProgressDialog(host, state, events, std::move(clock), cancelled);
  co_return co_await state.doExport(exportJob(choice, cancelled));
}

QCoro::Task<> PrExportFlow::_startExport(PrExportChoice choice) {
  QPointer<PrExportFlow> self(this);
  // Copied before the wait because the follow-up uses them when the flow may be gone. The folder
  // is copied before choice is moved from.
  const RevealAttempt openFolder = _deps.openFolder;
  const RevealSay say = _deps.infoBar;
  const QPointer<QWidget> host = _host;
  const QString folder = choice.outputFolder;
  const bool finished = co_await _runWithProgress(_deps.state, _deps.events, _deps.clock, _host, std::move(choice));
  if (finished && !folder.isEmpty() && openFolder) co_await openFolderOrSay(host, say, folder, openFolder);
}

QCoro::Task<> PrExportFlow::_startExportToPickProject(PrExportChoice choice, QString name) {
  QPointer<PrExportFlow> self(this);
  PickProjectHandoff* projects = _deps.pickProjects;
  // An own reference keeps the clock alive through the delay below, even if the flow is destroyed
  // meanwhile.
  std::shared_ptr<AppClock> clock = _deps.clock;
  const QString folder = choice.outputFolder;
  const bool finished = co_await _runWithProgress(_deps.state, _deps.events, clock, _host, std::move(choice));
  if (!finished || !self) co_return;
  QString failure;
  try {
    const std::optional<std::int64_t> id = co_await projects->createProjectOnFolder(name, folder);
    // The flow and the page are tested again after each wait. Leaving the page during the 700 ms
    // delay keeps the created project but does not open its page, and neither does a missing id.
    if (!self || !self->_host) co_return;
    co_await clock->sleepFor(kOpenProjectDelayMs);
    if (id && self && self->_host) projects->openProjectPage(*id);
    co_return;
  } catch (const std::exception& e) {
    failure = errorOwnText(e);
  }
  // Reached only after an exception, since each path through the try block that doesn't throw ends
  // in co_return.
  if (self && self->_host && self->_deps.infoBar) {
    self->_deps.infoBar(InfoBarOptions{.content = failure,
                                       .title = QStringLiteral("创建选片项目失败"),
                                       .severity = InfoBarSeverity::Error,
                                       .seconds = std::nullopt});
  }
}
