/*
 * Builds the modal editor and drives its scene list: it reads the project's groups, keeps them
 * with the current selection as the dialog's state, and redraws whichever page that state calls
 * for. Clicks, drops and menu choices arrive through hooks, and those that touch the database run
 * as coroutines that nobody awaits. Merging, deleting and creating share one path: write,
 * announce, read the groups again, select one group and load its photos. Because the dialog can be
 * destroyed during a wait, coroutines hold a guarded pointer to it and test that before touching
 * members again. Photo reads are numbered, so an overtaken one drops its result.
 */
#include "face_cluster/page/component/fc_edit_scenes_dialog.h"

#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

#include "face_cluster/service/fc_event_names.h"
#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/progress_ring.h"
#include "page/component/common/view_util_dialogs.h"
#include "face_cluster/page/component/fc_create_scene_dialog.h"
#include "face_cluster/page/component/fc_edit_scenes_repositories.h"
#include "face_cluster/page/component/fc_scene_list_panel.h"
#include "face_cluster/page/component/fc_scene_photo_grid.h"
#include "page/component/window/window_button.h"
#include "page/component/window/window_buttons.h"
#include "page/component/common/decoded_image_cache.h"
#include "face_cluster/page/view/fc_uncluster_tiles.h"
#include "utils/event_bus.h"

namespace {

constexpr int kCoverDecodeWidth = 200;
constexpr double kWindowShare = 0.9;
const QString kResplit = QStringLiteral("resplit");

QString failureText(const std::exception& error) { return QString::fromUtf8(error.what()); }

// Ctrl and Meta count as the same modifier here; Shift is not included, and callers test it
// separately.
bool hasModifier(Qt::KeyboardModifiers modifiers) { return modifiers & (Qt::ControlModifier | Qt::MetaModifier); }

// Ownership of the child passes to the returned box: adding it to a layout installed on the box
// makes the box its parent. The equal stretches above and below keep it in the vertical middle.
std::unique_ptr<QWidget> centred(std::unique_ptr<QWidget> child) {
  auto box = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(box.get());
  layout->addStretch(1);
  layout->addWidget(child.release(), 0, Qt::AlignHCenter);
  layout->addStretch(1);
  return box;
}

std::unique_ptr<ProgressRing> ring() {
  auto spinner = std::make_unique<ProgressRing>();
  spinner->setValue(std::nullopt);
  spinner->setFixedSize(40, 40);
  return spinner;
}

// A rename from a name editor, which may outlive the dialog by a moment.
QCoro::Task<> renameIn(QPointer<FcEditScenesDialog> dialog, std::int64_t id, std::optional<QString> name) {
  // The guarded pointer is a by-value parameter, so it lives in the coroutine's own frame and
  // reads null once the dialog is destroyed; the rename is then dropped without a write.
  if (!dialog) co_return;
  auto renaming = dialog->handleSceneRename(id, std::move(name));
  co_await renaming;
}

}  // namespace

// The repositories are built from the stored context, so _context has to stay declared before
// _repositories. The cover cache ignores the size it is asked for and decodes to one fixed width,
// whatever the list requests.
FcEditScenesDialog::FcEditScenesDialog(FcEditScenesContext context, std::int64_t projectId, QWidget* parent)
    : QFrame(parent),
      _context(std::move(context)),
      _projectId(projectId),
      _repositories(std::make_shared<Repositories>(_context.database, _context.clock)),
      _photos(std::make_unique<DecodedImageCache>()),
      _covers(std::make_unique<DecodedImageCache>(
          [](const QString& path, QSize) { return DecodedImageCache::decodeOffThread(path, QSize(kCoverDecodeWidth, 0)); })) {
  setObjectName(QStringLiteral("fcEditScenesDialog"));
  setStyleSheet(QStringLiteral("#fcEditScenesDialog { background: %1; border-radius: 8px; }")
                    .arg(QColor::fromRgba(app_style::kDialogBackground).name()));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The layout makes the dialog the parent of what it is given, so the released pointers here and
  // below are owned by the widget tree.
  layout->addWidget(_buildTitleBar().release());
  _body = new QStackedWidget(this);
  _bodyMessage = new QLabel(_body);
  _bodyMessage->setAlignment(Qt::AlignCenter);
  _bodyMessage->setWordWrap(true);
  _body->addWidget(_bodyMessage);
  _bodyRing = centred(ring()).release();
  _body->addWidget(_bodyRing);
  auto empty = std::make_unique<QWidget>();
  auto* emptyLayout = new QVBoxLayout(empty.get());
  emptyLayout->addStretch(1);
  auto* emptyText = new QLabel(QStringLiteral("暂无场景数据"), empty.get());
  emptyText->setAlignment(Qt::AlignCenter);
  emptyLayout->addWidget(emptyText);
  emptyLayout->addWidget(fcCreateSceneItem([this] { _spawn(showCreateSceneDialog()); }, 200).release(), 0, Qt::AlignHCenter);
  emptyLayout->addStretch(1);
  _emptyPage = empty.release();
  _body->addWidget(_emptyPage);
  _editor = _buildEditor().release();
  _body->addWidget(_editor);
  layout->addWidget(_body, 1);
  // Has to come after _buildEditor(), because redrawing uses the label, stack and photo panel
  // pointers set while building. No rows have been read yet, so this first call shows the ring.
  _redraw();
}

// The menu's entries act on this dialog, so an open menu is closed along with it.
FcEditScenesDialog::~FcEditScenesDialog() { _sceneMenu.dismissIfOpen(); }

// The context and the action are taken by value, so they stay in the coroutine frame while the
// dialog is open, even if the caller's own copies are gone.
QCoro::Task<> FcEditScenesDialog::show(QWidget* context, FcEditScenesContext editorContext, std::int64_t projectId,
                                       ResplitAction onResplit) {
  if (context == nullptr) co_return;
  auto dialog = std::make_unique<FcEditScenesDialog>(editorContext, projectId);
  const QSize window = context->window()->size();
  // The cast cuts off the fraction: a 1280 x 801 window gives 1152 x 720, since 801 * 0.9 is
  // 720.9.
  dialog->setFixedSize(static_cast<int>(window.width() * kWindowShare), static_cast<int>(window.height() * kWindowShare));
  FcEditScenesDialog* view = dialog.get();
  DialogOptions options;
  options.barrierDismissible = false;
  const QPointer<DialogRoute> route = DialogRoute::open(context, std::move(dialog), options);
  // Ownership of the dialog has moved into the call, so `view` is used below only once a route
  // came back.
  if (route == nullptr) co_return;
  // Loading is started but not awaited, so the ring shows while reading and the wait for the
  // dialog's end begins at once.
  view->_spawn(view->load());
  auto closing = route->waitFinished();
  const DialogResult result = co_await closing;
  // A plain close carries no result and ends here; just the marker set by _finish(true) goes on,
  // provided there is an action to run.
  if (!result || result->toString() != kResplit || !onResplit) co_return;
  auto resplitting = onResplit();
  co_await resplitting;
}

// The result is how show() tells the two ways of closing apart: the marker string asks for a new
// split, and no value means a plain close.
void FcEditScenesDialog::_finish(bool resplit) {
  DialogRoute::finishOf(this, resplit ? DialogResult(QVariant(kResplit)) : std::nullopt);
}

// Runs a task without a waiter. The task is passed to the inner coroutine as a parameter, so it
// lives in that coroutine's frame; a lambda capture would die with the lambda object when this
// method returns. A standard exception that reaches this point is logged and goes no further, so
// operations that want the user to see a failure must catch it themselves.
void FcEditScenesDialog::_spawn(QCoro::Task<> task) {
  auto run = [](QCoro::Task<> work) -> QCoro::Task<> {
    try {
      co_await std::move(work);
    } catch (const std::exception& error) {
      qDebug().noquote() << "[fc_scene_editor]" << failureText(error);
    }
  };
  run(std::move(task));
}

void FcEditScenesDialog::_showBar(InfoBarSeverity severity, const QString& title, const QString& content) {
  InfoBarOptions options;
  options.severity = severity;
  options.title = title;
  options.content = content;
  _context.view.showInfoBar(options);
}

void FcEditScenesDialog::_announce(const char* event) {
  // The cast fixes the type stored in the variant: std::int64_t can be a different type from
  // qint64 on some platforms, and a listener that looks for a qint64 would then not recognise it.
  _context.eventBus.emit(QString::fromLatin1(event), QVariant::fromValue(static_cast<qint64>(_projectId)));
}

// Also sets _titleCount, _resplit and _close, which the redraw and the accessors rely on.
std::unique_ptr<QWidget> FcEditScenesDialog::_buildTitleBar() {
  auto bar = std::make_unique<QWidget>();
  bar->setFixedHeight(44);
  auto* layout = new QHBoxLayout(bar.get());
  layout->setContentsMargins(16, 0, 8, 0);
  auto* title = new QLabel(QStringLiteral("编辑场景"), bar.get());
  QFont font = title->font();
  font.setPointSize(14);
  font.setWeight(QFont::DemiBold);
  title->setFont(font);
  layout->addWidget(title);
  _titleCount = new QLabel(bar.get());
  _titleCount->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(app_style::kSecondaryText).name(QColor::HexArgb)));
  layout->addWidget(_titleCount);
  layout->addStretch(1);
  _resplit = new QPushButton(QStringLiteral("重新拆分"), bar.get());
  _resplit->setObjectName(QString::fromLatin1(app_style_names::kPlainButton));
  layout->addWidget(_resplit);
  WindowButtonsOptions buttons;
  buttons.isDialog = true;
  buttons.canMaximize = false;
  // The window's close button gives no result, unlike the button for splitting again, which
  // finishes with the marker.
  buttons.onClose = [this] { _finish(false); };
  auto* windowButtons = new WindowButtons(WindowChrome{}, std::move(buttons), bar.get());
  _close = windowButtons->closeButton();
  layout->addWidget(windowButtons);
  connect(_resplit, &QPushButton::clicked, this, [this] { _finish(true); });
  return bar;
}

// Connects the scene list to the dialog. Hooks that start a database operation or open a dialog
// hand their task to _spawn, while a plain click and the drop test are answered directly.
std::unique_ptr<QWidget> FcEditScenesDialog::_buildEditor() {
  auto editor = std::make_unique<QWidget>();
  auto* layout = new QHBoxLayout(editor.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FcSceneListHooks hooks;
  hooks.onClick = [this](std::int64_t id, Qt::KeyboardModifiers modifiers) { clickScene(id, modifiers); };
  hooks.onContextClick = [this](std::int64_t id, Qt::KeyboardModifiers modifiers, QPoint globalPos) {
    _spawn(contextClickScene(id, modifiers, globalPos));
  };
  hooks.acceptsDrop = [this](std::int64_t id, const std::vector<std::int64_t>& ids) { return acceptsDrop(id, ids); };
  hooks.onDrop = [this](std::int64_t id, std::vector<std::int64_t> ids) { _spawn(moveImagesToScene(std::move(ids), id)); };
  hooks.onCreate = [this] { _spawn(showCreateSceneDialog()); };
  QPointer<FcEditScenesDialog> self(this);
  // Unlike the other hooks, this one returns its task, so the name editor can wait for the rename
  // to finish.
  hooks.onRename = [self](std::int64_t id, std::optional<QString> name) { return renameIn(self, id, std::move(name)); };
  _sceneList = new FcSceneListPanel(std::move(hooks), _context.eventBus, *_covers, editor.get());
  layout->addWidget(_sceneList);
  auto* divider = new QFrame(editor.get());
  divider->setFixedWidth(1);
  divider->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.1);"));
  layout->addWidget(divider);
  layout->addWidget(_buildImagePanel().release(), 1);
  return editor;
}

// Worked out from the selection and the rows at each call instead of being stored, so it follows
// whichever of the two changed last. Before the first read there is no active group.
std::optional<std::int64_t> FcEditScenesDialog::activeSceneId() const {
  if (!_sceneRows) return std::nullopt;
  return fcActiveSceneId(_sceneSelection, *_sceneRows);
}

// Both halves are redrawn from the current state, so a caller has to finish changing rows,
// selection and loading flag before calling this.
void FcEditScenesDialog::_redraw() {
  _redrawBody();
  _redrawImagePanel();
}

void FcEditScenesDialog::_redrawBody() {
  // With three rows the title reads "共 3 个"; until rows have been read it is empty and hidden,
  // which keeps "not read yet" apart from a count of zero.
  _titleCount->setText(_sceneRows ? QStringLiteral("共 %1 个").arg(_sceneRows->size()) : QString());
  _titleCount->setVisible(_sceneRows.has_value());
  // The order of these tests matters: a load error wins even when rows are already set, as happens
  // when load() gets the groups but fails on the first group's photos.
  if (_loadError) {
    _bodyMessage->setText(*_loadError);
    _bodyMessage->setStyleSheet(QStringLiteral("color: #E81123; font-size: 13pt;"));
    _body->setCurrentWidget(_bodyMessage);
  } else if (!_sceneRows) {
    _body->setCurrentWidget(_bodyRing);
  } else if (_sceneRows->empty()) {
    _body->setCurrentWidget(_emptyPage);
  } else {
    _sceneList->setRows(*_sceneRows, _sceneSelection.order, activeSceneId());
    _body->setCurrentWidget(_editor);
  }
}

QCoro::Task<std::vector<FcSceneClusterRow>> FcEditScenesDialog::_readRows() {
  // The local shared pointer keeps the repositories alive until the read has ended, even if the
  // dialog is destroyed meanwhile. The other operations take the same copy for the same reason.
  const auto repositories = _repositories;
  auto reading = repositories->scenes.listSceneClusterRows(_projectId);
  co_return co_await reading;
}

QCoro::Task<> FcEditScenesDialog::load() {
  QPointer<FcEditScenesDialog> self(this);
  try {
    auto reading = _readRows();
    std::vector<FcSceneClusterRow> rows = co_await reading;
    if (!self) co_return;
    if (rows.empty()) {
      // An empty list is stored, not an unset one, so that _redrawBody() leaves the ring and shows
      // the empty page with its create button.
      _sceneRows = std::vector<FcSceneClusterRow>{};
      _sceneSelection.clear();
      _clearShownImages();
      _redraw();
      co_return;
    }
    _sceneSelection.selectOnly(rows, 0);
    // The id is taken before the rows are moved into the member, since `rows` has no usable
    // content afterwards.
    const std::int64_t first = rows.front().scene.id;
    _sceneRows = std::move(rows);
    auto loading = _loadImagesForClusterId(first);
    co_await loading;
  } catch (const std::exception& error) {
    if (!self) co_return;
    _loadError = failureText(error);
    _redraw();
  }
}

void FcEditScenesDialog::_clearShownImages() {
  // Makes a read still under way stale: one that started as number 4 now finds 5 and drops its
  // photos. Such a read also leaves the loading flag as it was, so callers that may interrupt one
  // reset the flag themselves.
  ++_imageLoads;
  _sceneImages.clear();
}

// Clicking group A and then B starts, say, reads 7 and 8. If A's photos arrive last, 7 no longer
// equals 8 and they are discarded, so the panel can't show A's photos under B's heading.
QCoro::Task<> FcEditScenesDialog::_loadImagesForClusterId(std::int64_t sceneId) {
  QPointer<FcEditScenesDialog> self(this);
  const std::uint64_t load = ++_imageLoads;
  _isLoadingImages = true;
  // The selected ids and the remembered position refer to the photos about to be replaced, so they
  // go before the redraw that shows the ring.
  _selectedImageIds.clear();
  _lastSelectedIndex.reset();
  _redraw();
  const auto repositories = _repositories;
  auto reading = repositories->scenes.listSceneClusterImages(sceneId);
  std::vector<ImageModel> photos = co_await reading;
  if (!self || load != _imageLoads) co_return;  // a later read owns the panel
  _sceneImages = std::move(photos);
  // _redrawImagePanel() refills the grid when the group or the number of photos differs. Reading
  // the same group again may bring other photos in the same number, and this reset makes the
  // refill happen in that case too.
  _shownSceneId.reset();
  _isLoadingImages = false;
  _redraw();
}

// Errors from the photo read are not caught here; they reach the merge, delete or create operation
// that called this and are shown there.
QCoro::Task<> FcEditScenesDialog::_showRowsWithOnly(std::vector<FcSceneClusterRow> rows, std::int64_t sceneId) {
  // An id that is missing from the new rows falls back to the first group.
  const int position = fcScenePosition(rows, sceneId).value_or(0);
  if (rows.empty()) co_return;
  // Selection and rows are replaced with no wait between them, so no other handler runs while the
  // two disagree.
  _sceneSelection.selectOnly(rows, position);
  _sceneRows = std::move(rows);
  auto loading = _loadImagesForClusterId(*activeSceneId());
  co_await loading;
}

// Keeps as much of the group selection as still exists, so that moving or copying photos does not
// throw the user back to the first group.
QCoro::Task<> FcEditScenesDialog::_reloadAfterImageOps() {
  QPointer<FcEditScenesDialog> self(this);
  _selectedImageIds.clear();
  _lastSelectedIndex.reset();
  auto reading = _readRows();
  std::vector<FcSceneClusterRow> rows = co_await reading;
  if (!self) co_return;
  // With groups 4, 7 and 9 selected and 7 gone from the new rows, 4 and 9 stay selected in their
  // old order.
  std::erase_if(_sceneSelection.order, [&](std::int64_t id) { return !fcScenePosition(rows, id); });
  // If nothing selected survived, the first group takes over; with no groups at all the selection
  // stays empty.
  if (_sceneSelection.order.empty() && !rows.empty()) _sceneSelection.selectOnly(rows, 0);
  const std::optional<std::int64_t> active = fcActiveSceneId(_sceneSelection, rows);
  if (active && !fcScenePosition(rows, *active)) {
    if (rows.empty()) {
      _sceneSelection.clear();
    } else {
      _sceneSelection.selectOnly(rows, 0);
    }
  }
  _sceneRows = std::move(rows);
  _redraw();
  // Asked again now that both the rows and the selection are new; the answer decides between
  // loading photos and emptying the panel.
  if (const std::optional<std::int64_t> shown = activeSceneId()) {
    auto loading = _loadImagesForClusterId(*shown);
    co_await loading;
  } else {
    _clearShownImages();
    _isLoadingImages = false;
    _redraw();
  }
}

void FcEditScenesDialog::clickScene(std::int64_t sceneId, Qt::KeyboardModifiers modifiers) {
  if (!_sceneRows) return;
  const std::optional<int> position = fcScenePosition(*_sceneRows, sceneId);
  // A click can refer to a group that a reload has since removed; it is ignored.
  if (!position) return;
  fcClickScene(_sceneSelection, *_sceneRows, *position, hasModifier(modifiers), modifiers & Qt::ShiftModifier);
  if (const std::optional<std::int64_t> active = activeSceneId()) {
    // Redraws at once so the list shows the new selection, then reads the photos in the
    // background. They are read again even when the active group has not changed.
    _redraw();
    _spawn(_loadImagesForClusterId(*active));
  }
}

QCoro::Task<> FcEditScenesDialog::contextClickScene(std::int64_t sceneId, Qt::KeyboardModifiers modifiers, QPoint globalPos) {
  if (!_sceneRows) co_return;
  const std::optional<int> position = fcScenePosition(*_sceneRows, sceneId);
  if (!position) co_return;
  QPointer<FcEditScenesDialog> self(this);
  // A right click inside the selection leaves it alone, so the menu acts on all selected groups.
  // Outside it, a modifier key applies the normal click rules, and a bare click selects just that
  // group.
  if (!_sceneSelection.contains(sceneId)) {
    if (hasModifier(modifiers) || (modifiers & Qt::ShiftModifier)) {
      fcClickScene(_sceneSelection, *_sceneRows, *position, hasModifier(modifiers), modifiers & Qt::ShiftModifier);
    } else {
      _sceneSelection.selectOnly(*_sceneRows, *position);
    }
    _redraw();
    if (const std::optional<std::int64_t> active = activeSceneId()) {
      auto loading = _loadImagesForClusterId(*active);
      // The menu waits until the photos are read, but still opens at the position of the click,
      // which was passed in by value.
      co_await loading;
    }
  }
  if (!self) co_return;
  _sceneMenu.showMenu(_sceneList, globalPos, sceneMenuEntries(), fcMenuFlyoutOptions());
  if (QMenu* menu = _sceneMenu.openMenu()) {
    // The shared entries are always enabled; merging needs more than one group.
    for (QAction* action : menu->actions()) {
      // The entry is found by its label, so this text has to stay equal to the one in
      // sceneMenuEntries().
      if (action->text() == QStringLiteral("合并")) action->setEnabled(_sceneSelection.order.size() > 1);
    }
  }
}

// Entries hold a guarded pointer and look at the selection when chosen, not when the menu was
// built; that is why merging checks the number of groups again.
std::vector<MenuEntry> FcEditScenesDialog::sceneMenuEntries() {
  QPointer<FcEditScenesDialog> self(this);
  std::vector<MenuEntry> entries;
  entries.push_back(MenuItem{QStringLiteral("合并"), {}, {}, false, [self] {
                               if (self && self->_sceneSelection.order.size() > 1) self->_spawn(self->confirmMergeSelectedScenes());
                             }});
  entries.push_back(MenuItem{QStringLiteral("删除"), {}, {}, false, [self] {
                               if (self) self->_spawn(self->confirmDeleteSelectedScenes());
                             }});
  return entries;
}

// The text is fixed when asking, but the operation gets no arguments and reads the selection when
// it starts.
QCoro::Task<> FcEditScenesDialog::_confirmThen(QString title, QString content, Operation operation) {
  QPointer<FcEditScenesDialog> self(this);
  ConfirmDialogOptions options;
  options.content = std::move(content);
  // The confirmation closes its dialog first and then runs this, unawaited.
  std::function<void()> onConfirm = [self, operation] {
    // QPointer has no ->* operator, so the raw pointer is taken to call through the member
    // pointer, right after the check that it is set.
    if (self) self->_spawn((self.data()->*operation)());
  };
  auto asking = ViewUtilDialogs::showConfirmDialog(this, onConfirm, title, std::move(options));
  co_await asking;
}

QCoro::Task<> FcEditScenesDialog::confirmMergeSelectedScenes() {
  return _confirmThen(QStringLiteral("确认合并"),
                      QStringLiteral("确定要合并选中的 %1 个场景吗？照片与场景的关联会合并到其中照片数最多的场景。")
                          .arg(_sceneSelection.order.size()),
                      &FcEditScenesDialog::mergeSelectedScenes);
}

QCoro::Task<> FcEditScenesDialog::mergeSelectedScenes() {
  if (!_sceneRows || _sceneSelection.order.size() < 2) co_return;
  QPointer<FcEditScenesDialog> self(this);
  // The value is there to take, because the check above ensures rows and at least two selected
  // groups.
  const std::int64_t target = *fcMergeTarget(_sceneSelection, *_sceneRows);
  std::vector<std::int64_t> merged;
  for (const FcSceneClusterRow& row : *_sceneRows) {
    // The target is left out of the list, so with three groups selected two are merged into it and
    // the message says "已合并 2 个场景".
    if (_sceneSelection.contains(row.scene.id) && row.scene.id != target) merged.push_back(row.scene.id);
  }
  const auto repositories = _repositories;
  try {
    auto merging = repositories->scenes.mergeSceneClusters(merged, target);
    co_await merging;
    if (!self) co_return;
    // Sent as soon as the merge is written, so that the rest of the app hears of it even if
    // reading the groups below fails.
    _announce(fc_events::kProjectUpdated);
    auto reading = _readRows();
    std::vector<FcSceneClusterRow> rows = co_await reading;
    if (!self) co_return;
    auto showing = _showRowsWithOnly(std::move(rows), target);
    co_await showing;
    if (!self) co_return;
    _showBar(InfoBarSeverity::Success, QStringLiteral("合并成功"), QStringLiteral("已合并 %1 个场景").arg(merged.size()));
  } catch (const std::exception& error) {
    if (self) _showBar(InfoBarSeverity::Error, QStringLiteral("错误"), failureText(error));
  }
}

QCoro::Task<> FcEditScenesDialog::confirmDeleteSelectedScenes() {
  return _confirmThen(QStringLiteral("确认删除"),
                      QStringLiteral("将删除 %1 个场景及其与照片的关联，不会删除照片文件。删除后无法撤销。")
                          .arg(_sceneSelection.order.size()),
                      &FcEditScenesDialog::deleteSelectedSceneClusters);
}

QCoro::Task<> FcEditScenesDialog::deleteSelectedSceneClusters() {
  // A copy, because the selection is cleared further down while the message at the end still needs
  // the number of deleted groups.
  const std::vector<std::int64_t> ids = _sceneSelection.order;
  if (ids.empty()) co_return;
  QPointer<FcEditScenesDialog> self(this);
  const auto repositories = _repositories;
  try {
    auto deleting = repositories->scenes.deleteSceneClusters(ids);
    co_await deleting;
    if (!self) co_return;
    _announce(fc_events::kProjectUpdated);
    auto reading = _readRows();
    std::vector<FcSceneClusterRow> rows = co_await reading;
    if (!self) co_return;
    _sceneSelection.clear();
    // With no groups left there is nothing to select, so this case skips _showRowsWithOnly() and
    // ends on the empty page.
    if (rows.empty()) {
      _sceneRows = std::move(rows);
      _clearShownImages();
      // A photo read cut off by the line above returns without resetting the flag, so it is reset
      // here.
      _isLoadingImages = false;
      _redraw();
      _showBar(InfoBarSeverity::Success, QStringLiteral("删除成功"), QStringLiteral("已删除全部场景"));
      co_return;
    }
    // Taken in a statement of its own: inside the call, `rows` could be moved from before its
    // first element is read.
    const std::int64_t first = rows.front().scene.id;
    auto showing = _showRowsWithOnly(std::move(rows), first);
    co_await showing;
    if (!self) co_return;
    _showBar(InfoBarSeverity::Success, QStringLiteral("删除成功"), QStringLiteral("已删除 %1 个场景").arg(ids.size()));
  } catch (const std::exception& error) {
    if (self) _showBar(InfoBarSeverity::Error, QStringLiteral("错误"), failureText(error));
  }
}

QCoro::Task<> FcEditScenesDialog::showCreateSceneDialog() {
  QPointer<FcEditScenesDialog> self(this);
  auto asking = FcCreateSceneDialog::show(this);
  // Two levels of optional: an empty outer one means no group is to be created, and an empty inner
  // one means a group without a chosen name.
  const std::optional<std::optional<QString>> answer = co_await asking;
  if (!self || !answer) co_return;
  auto creating = createSceneClusterWithOptionalName(*answer);
  co_await creating;
}

QCoro::Task<> FcEditScenesDialog::createSceneClusterWithOptionalName(std::optional<QString> name) {
  QPointer<FcEditScenesDialog> self(this);
  const auto repositories = _repositories;
  try {
    auto inserting = repositories->scenes.insertEmptySceneCluster(_projectId);
    const std::int64_t id = co_await inserting;
    // Naming comes before the check for the dialog, so a group whose insertion was under way when
    // the dialog closed still gets its name.
    if (name) {
      auto naming = repositories->scenes.updateSceneClusterName(id, *name);
      co_await naming;
    }
    if (!self) co_return;
    _announce(fc_events::kProjectUpdated);
    auto reading = _readRows();
    std::vector<FcSceneClusterRow> rows = co_await reading;
    if (!self) co_return;
    auto showing = _showRowsWithOnly(std::move(rows), id);
    co_await showing;
    if (!self) co_return;
    _showBar(InfoBarSeverity::Success, QStringLiteral("已新建场景"), QStringLiteral("可在右侧拖入或复制照片"));
  } catch (const std::exception& error) {
    if (self) _showBar(InfoBarSeverity::Error, QStringLiteral("错误"), failureText(error));
  }
}

// The name editors learn the outcome from the renamed event: the new name after a successful
// write, the old one when the input is empty or the write fails.
QCoro::Task<> FcEditScenesDialog::handleSceneRename(std::int64_t sceneId, std::optional<QString> name) {
  if (!_sceneRows) co_return;
  const std::optional<int> position = fcScenePosition(*_sceneRows, sceneId);
  if (!position) co_return;
  const QString old = (*_sceneRows)[static_cast<std::size_t>(*position)].scene.name;
  // A missing name and one made of spaces both become empty and take the branch that sends the old
  // name back; " Beach " becomes "Beach".
  const QString trimmed = name.value_or(QString()).trimmed();
  const QString event = QString::fromLatin1(fc_events::kSceneClusterRenamed);
  if (trimmed.isEmpty()) {
    _context.eventBus.emit(event, fcSceneRenamedValue(sceneId, old));
    co_return;
  }
  // An unchanged name ends here with neither a write nor an event.
  if (trimmed == old) co_return;
  QPointer<FcEditScenesDialog> self(this);
  // The bus, clock and repositories are taken into locals before the wait, because the event must
  // still go out afterwards if the dialog, and its _context with it, is gone.
  EventBus& eventBus = _context.eventBus;
  const std::shared_ptr<AppClock> clock = _context.clock;
  const auto repositories = _repositories;
  try {
    auto renaming = repositories->scenes.updateSceneClusterName(sceneId, trimmed);
    co_await renaming;
  } catch (const std::exception& error) {
    qDebug().noquote() << "[fc_scene_editor] rename failed:" << failureText(error);
    eventBus.emit(event, fcSceneRenamedValue(sceneId, old));
    co_return;
  }
  if (self && _sceneRows) {
    std::vector<FcSceneClusterRow> rows = *_sceneRows;
    // Looked up again by id: the rows may have been reloaded during the wait, and the earlier
    // position may now belong to another group or to none.
    if (const std::optional<int> at = fcScenePosition(rows, sceneId)) {
      FcSceneCluster& scene = rows[static_cast<std::size_t>(*at)].scene;
      scene.name = trimmed;
      // The row is patched in memory, so the list shows the rename without another read from the
      // database.
      scene.updatedAt = clock->now().toMSecsSinceEpoch();
      _sceneRows = std::move(rows);
      _redraw();
    }
  }
  // Outside the check for the dialog, because the name has been written whether or not the editor
  // is still open.
  eventBus.emit(event, fcSceneRenamedValue(sceneId, trimmed));
}

// The active group is refused because the dragged photos already belong to it. Groups missing from
// the current rows and empty drags are refused as well.
bool FcEditScenesDialog::acceptsDrop(std::int64_t sceneId, const std::vector<std::int64_t>& imageIds) const {
  return !imageIds.empty() && activeSceneId() != sceneId && _sceneRows && fcScenePosition(*_sceneRows, sceneId);
}
