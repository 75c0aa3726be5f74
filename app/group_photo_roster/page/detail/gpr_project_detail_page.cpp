/*
 * Shows one group photo project and runs the user's flows on it. The data lives in a
 * GprProjectDetailController kept in the registry under the page's tag; its changed signal leads
 * to _sync, which picks the visible state and pushes fresh data into the preview and the
 * right-hand panel. Buttons and menus start coroutines that are kept in _flows until finished. A
 * flow that waits for a dialog or picker holds a QPointer to the page and afterwards checks it and
 * looks the controller up again, since either may have gone while the user was deciding.
 */
#include "group_photo_roster/page/detail/gpr_project_detail_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "group_photo_roster/page/detail/gpr_assist_naming_scope_dialog.h"
#include "group_photo_roster/page/detail/gpr_clear_roster_dialog.h"
#include "group_photo_roster/page/detail/gpr_detail_page_keys.h"
#include "group_photo_roster/page/detail/gpr_group_face_edit_dialog.h"
#include "group_photo_roster/page/detail/gpr_id_image_rename_dialog.h"
#include "group_photo_roster/page/detail/gpr_ocr_mode_dialog.h"
#include "group_photo_roster/page/gpr_empty_id_import_guide.h"
#include "group_photo_roster/page/detail/gpr_pick_group_photo_button.h"
#include "group_photo_roster/page/detail/gpr_roster_id_grid.h"
#include "group_photo_roster/page/detail/gpr_roster_name_search_dialog.h"
#include "group_photo_roster/page/detail/gpr_remedy_rows_dialog.h"
#include "group_photo_roster/page/detail/gpr_toolbar_glyphs.h"
#include "group_photo_roster/page/preview/gpr_group_photo_image_layer.h"
#include "group_photo_roster/page/preview/gpr_group_photo_zoomable_preview.h"
#include "group_photo_roster/service/gpr_seat_order.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/overlay_view_util.h"
#include "page/component/common/popup_placement.h"
#include "page/component/common/progress_ring.h"
#include "page/component/common/view_util_dialogs.h"
#include "page/component/common/view_util_system.h"
#include "page/component/window/title_bar.h"
#include "data/app_storage.h"
#include "routes/service_registry.h"
#include "service/error_format.h"
#include "utils/app_key_value_store.h"
#include "utils/image_folder_walk.h"
#include "utils/view_util.h"

namespace {

constexpr int kMaxPhotoSide = 99999;

// Clamps in 64 bits before narrowing, so no stored size can wrap in the cast. A missing side, 0 or
// -5 becomes 1, 4000 stays 4000 and 120000 becomes 99999.
int photoSide(std::optional<std::int64_t> side) {
  return static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(side.value_or(1), 1), kMaxPhotoSide));
}

QWidget* blackLine(bool vertical, QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setStyleSheet(QStringLiteral("background: black;"));
  line->setAttribute(Qt::WA_StyledBackground);
  if (vertical) {
    line->setFixedWidth(1);
  } else {
    line->setFixedHeight(1);
  }
  return line;
}

const FilePickerTypeGroup kImageTypes{QStringLiteral("images"),
                                      {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}};
const FilePickerTypeGroup kWorkbookTypes{QStringLiteral("Excel"), {QStringLiteral("xlsx")}};
constexpr int kRightPanelWidth = 360;
constexpr int kEmptyColumnWidth = 320;
constexpr int kTitleMargin = 16;
constexpr int kSearchChipMaxWidth = 132;
constexpr int kSearchClearSide = 16;

QCoro::Task<bool> askExportConfirmation(QWidget* page) {
  ConfirmDialogOptions options;
  options.content = QStringLiteral("导出前建议核对座次，并确认无误");
  options.confirmText = QStringLiteral("确定");
  options.cancelText = QStringLiteral("取消");
  co_return co_await ViewUtilDialogs::askConfirmation(page, QStringLiteral("是否确定导出？"), std::move(options));
}

}  // namespace

// _tag reads the member _project, not the moved-from parameter, which needs _project declared
// ahead of _tag. In the body the frame is built before changed is connected, because _sync uses
// the widgets without null checks, and the closing _sync shows whatever state the controller
// reached before the connection.
GprProjectDetailPage::GprProjectDetailPage(GprProjectDetailPageDeps deps, GprProject project,
                                           std::optional<QStringList> initialImagePaths, QWidget* parent)
    : QWidget(parent),
      _deps(std::move(deps)),
      _project(std::move(project)),
      _tag(controllerTag(_project.id)),
      _initialImagePaths(std::move(initialImagePaths)),
      _exportMenu(std::make_unique<AppFlyoutController>()),
      _importMenu(std::make_unique<AppFlyoutController>()),
      _toolbarImportMenu(std::make_unique<AppFlyoutController>()),
      _rosterFilterMenu(std::make_unique<AppFlyoutController>()),
      _guideMenus{std::make_unique<AppFlyoutController>(), std::make_unique<AppFlyoutController>(),
                  std::make_unique<AppFlyoutController>()} {
  Q_ASSERT(_deps.registry != nullptr && _deps.makeController && _deps.clock);
  _deps.pickers = withSystemFilePickers(std::move(_deps.pickers));
  if (!_deps.view) _deps.view = std::make_shared<OverlayViewUtil>(this, _deps.clock);
  if (!_deps.confirmExport) _deps.confirmExport = [](QWidget& page) { return askExportConfirmation(&page); };
  if (!_deps.revealFile) _deps.revealFile = [](const QString& path) { (void)ViewUtilSystem::revealFile(path); };
  setFocusPolicy(Qt::StrongFocus);
  // A controller a former page left under the tag is replaced by a fresh one.
  _deps.registry->remove<GprProjectDetailController>(_tag);
  // The factory is handed the page while its widgets do not exist yet, so it may keep the
  // reference but must not call into the frame; imageLayer, for one, dereferences _preview, which
  // _buildFrame sets later.
  GprProjectDetailController* registered = _deps.registry->put(_deps.makeController(_project, *this), _tag);
  _buildFrame();
  if (registered) connect(registered, &GprProjectDetailController::changed, this, &GprProjectDetailPage::_sync);
  _sync();
}

// Closes the menus while their controllers, which are members, still exist, then takes the
// project's controller out of the registry.
GprProjectDetailPage::~GprProjectDetailPage() {
  _exportMenu->dismissIfOpen();
  _importMenu->dismissIfOpen();
  _toolbarImportMenu->dismissIfOpen();
  _rosterFilterMenu->dismissIfOpen();
  for (const auto& menu : _guideMenus) menu->dismissIfOpen();
  // Closing the controller asks a running task to stop.
  _deps.registry->remove<GprProjectDetailController>(_tag);
}

GprGroupPhotoImageLayer* GprProjectDetailPage::imageLayer() const { return _preview->imageLayer(); }

// Looked up on each call instead of being cached, so a controller that was removed from the
// registry shows up as null and not as a dangling pointer. Callers test for null, and flows call
// it again after a wait.
GprProjectDetailController* GprProjectDetailPage::controller() const {
  return _deps.registry->find<GprProjectDetailController>(_tag);
}

// Builds the widgets once; later states are reached by switching pages, not by rebuilding. _stack
// holds the ring and the content, and inside the content _body holds the pick button and the
// preview, with the right-hand panel beside it. Nothing is read from the controller here, so
// buttons and pages do not reflect its state until the first _sync.
void GprProjectDetailPage::_buildFrame() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  _stack = new QStackedWidget(this);
  outer->addWidget(_stack);

  auto* ringHost = new QWidget(_stack);
  auto* ringLayout = new QVBoxLayout(ringHost);
  _ring = new ProgressRing(ringHost);
  ringLayout->addWidget(_ring, 0, Qt::AlignCenter);
  _stack->addWidget(ringHost);

  _content = new QWidget(_stack);
  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* leading = new QWidget;
  auto* leadingRow = new QHBoxLayout(leading);
  leadingRow->setContentsMargins(kTitleMargin, 0, 0, 0);
  auto* name = new QLabel(_project.name, leading);
  name->setObjectName(QStringLiteral("projectName"));
  leadingRow->addWidget(name);
  auto* actions = new QWidget;
  auto* actionRow = new QHBoxLayout(actions);
  actionRow->setContentsMargins(0, 0, 8, 0);
  _assistNaming = new QPushButton(QStringLiteral("协助命名"), actions);
  _exportRoster = new QPushButton(QStringLiteral("导出名单"), actions);
  _exportRoster->setObjectName(QStringLiteral("accentButton"));
  actionRow->addWidget(_assistNaming);
  actionRow->addWidget(_exportRoster);
  connect(_exportRoster, &QPushButton::clicked, this, &GprProjectDetailPage::_openExportRosterMenu);
  // A clicked handler cannot await, so the task is stored in _flows, which owns it until a later
  // _sync finds it ready.
  connect(_assistNaming, &QPushButton::clicked, this, [this] { _flows.push_back(_exportAssistNaming()); });
  column->addWidget(new TitleBar(_deps.chrome, leading, actions, false, _content));
  column->addWidget(blackLine(false, _content));

  _body = new QStackedWidget(_content);
  _pick = new GprPickGroupPhotoButton([this] { _flows.push_back(_pickGroupPhoto()); }, _body);
  _body->addWidget(_pick);
  _preview = new GprGroupPhotoZoomablePreview(GprPreviewInputs{}, _body);
  _preview->setObjectName(QStringLiteral("gpr-group-%1").arg(_project.id));
  _body->addWidget(_preview);
  auto* bodyRow = new QHBoxLayout();
  bodyRow->setSpacing(0);
  bodyRow->addWidget(_body, 1);
  _right = _buildRight(_content);
  bodyRow->addWidget(_right);
  column->addLayout(bodyRow, 1);
  _stack->addWidget(_content);
}

void GprProjectDetailPage::_sync() {
  // Drops tasks that have finished. A flow that is still running, perhaps the very one whose
  // controller call led here, is not ready yet and stays.
  std::erase_if(_flows, [](const QCoro::Task<>& flow) { return flow.isReady(); });
  GprProjectDetailController* current = controller();
  if (!current) return;
  _scheduleRowConnectPromptIfNeeded(*current);
  if (current->loading()) {
    // The stack's page is the host around the ring, so the ring's parent is selected. Returning
    // here leaves the content as it was until loading ends and another _sync runs.
    _stack->setCurrentWidget(_ring->parentWidget());
    return;
  }
  _stack->setCurrentWidget(_content);
  const bool busy = current->busy();
  const bool exportable = current->canExportRoster();
  _assistNaming->setVisible(exportable);
  _assistNaming->setEnabled(!busy);
  _exportRoster->setEnabled(exportable && !busy);
  _pick->setBusy(busy);
  _right->setVisible(current->groupImage().has_value());
  if (!current->groupImage()) {
    _body->setCurrentWidget(_pick);
    return;
  }
  _body->setCurrentWidget(_preview);
  _syncPreview(*current);
  _syncRight(*current);
}

// Builds both states of the panel up front, the import guide for a roster without single photos
// and the toolbar with the grid for one that has some; _syncRight chooses between them. The states
// have a fixed width of 360 next to the one-pixel line, so the preview takes up the rest of the
// row.
QWidget* GprProjectDetailPage::_buildRight(QWidget* parent) {
  auto* panel = new QWidget(parent);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(blackLine(true, panel));
  _rightStates = new QStackedWidget(panel);
  _rightStates->setFixedWidth(kRightPanelWidth);
  row->addWidget(_rightStates);

  _emptyRight = new QWidget(_rightStates);
  auto* centred = new QVBoxLayout(_emptyRight);
  auto* column = new QWidget(_emptyRight);
  column->setFixedWidth(kEmptyColumnWidth);
  auto* stack = new QVBoxLayout(column);
  stack->setContentsMargins(0, 0, 0, 0);
  _guide = new GprEmptyIdImportGuide(
      true, {_guideMenus[0].get(), _guideMenus[1].get(), _guideMenus[2].get()},
      [this](AppFlyoutController& flyout, QWidget& card) { _showIdImportMenu(flyout, card); }, column);
  stack->addWidget(_guide);
  _importButton = new QPushButton(QStringLiteral("＋ 含姓名的单人照"), column);
  _importButton->setObjectName(QStringLiteral("accentButton"));
  connect(_importButton, &QPushButton::clicked, this, [this] { _showIdImportMenu(*_importMenu, *_importButton); });
  stack->addWidget(_importButton);
  centred->addWidget(column, 0, Qt::AlignCenter);
  _rightStates->addWidget(_emptyRight);

  _toolbar = new QWidget(_rightStates);
  auto* listColumn = new QVBoxLayout(_toolbar);
  listColumn->setContentsMargins(0, 0, 0, 0);
  auto* tools = new QHBoxLayout();
  listColumn->addLayout(tools);
  _filterButton = new QPushButton(_toolbar);
  _filterButton->setObjectName(QStringLiteral("rosterFilterButton"));
  connect(_filterButton, &QPushButton::clicked, this, &GprProjectDetailPage::_openRosterFilterMenu);
  tools->addWidget(_filterButton, 0, Qt::AlignTop);
  tools->addStretch();
  _searchButton = new QPushButton(_toolbar);
  _searchButton->setIcon(gpr_toolbar_glyphs::magnifier());
  _searchButton->setToolTip(QStringLiteral("按名字搜索"));
  connect(_searchButton, &QPushButton::clicked, this, [this] { _flows.push_back(_showRosterNameSearchDialog()); });
  tools->addWidget(_searchButton, 0, Qt::AlignTop);
  // The keyword's chip, its clear button on the chip's top-right corner.
  _searchChipHost = new QWidget(_toolbar);
  auto* chipRow = new QHBoxLayout(_searchChipHost);
  // Half of the 16-pixel clear button, so 8 pixels, is left free above and to the right of the
  // chip. The button is in no layout; _syncRight places it over that corner, where its other half
  // overlaps the chip.
  chipRow->setContentsMargins(0, kSearchClearSide / 2, kSearchClearSide / 2, 0);
  _searchChip = new QPushButton(_searchChipHost);
  _searchChip->setObjectName(QStringLiteral("nameSearchChip"));
  _searchChip->setMaximumWidth(kSearchChipMaxWidth);
  chipRow->addWidget(_searchChip);
  connect(_searchChip, &QPushButton::clicked, this, [this] { _flows.push_back(_showRosterNameSearchDialog()); });
  _searchClear = new QPushButton(QStringLiteral("×"), _searchChipHost);
  _searchClear->setFixedSize(kSearchClearSide, kSearchClearSide);
  _searchClear->setStyleSheet(QStringLiteral("border-radius: 8px; padding: 0; font-size: 10px;"));
  connect(_searchClear, &QPushButton::clicked, this, [this] {
    if (GprProjectDetailController* current = controller(); current && !current->busy()) _setRosterNameQuery({});
  });
  tools->addWidget(_searchChipHost, 0, Qt::AlignTop);
  _clearRoster = new QPushButton(_toolbar);
  _clearRoster->setIcon(gpr_toolbar_glyphs::wasteBin());
  _clearRoster->setToolTip(QStringLiteral("清空人物"));
  connect(_clearRoster, &QPushButton::clicked, this, [this] { _flows.push_back(_showClearRosterDialog()); });
  tools->addWidget(_clearRoster, 0, Qt::AlignTop);
  _toolbarImport = new QPushButton(QStringLiteral("＋"), _toolbar);
  _toolbarImport->setToolTip(QStringLiteral("导入单人照"));
  connect(_toolbarImport, &QPushButton::clicked, this,
          [this] { _showIdImportMenu(*_toolbarImportMenu, *_toolbarImport); });
  tools->addWidget(_toolbarImport, 0, Qt::AlignTop);
  _grid = new GprRosterIdGrid(
      GprRosterIdGrid::Actions{
          .busy = [this] {
            // Answers busy when the controller is gone, as there is nothing left to carry out an
            // edit.
            const GprProjectDetailController* current = controller();
            return !current || current->busy();
          },
          .onRename = [this](const GprIdImage& image) { _flows.push_back(_showIdImageRenameDialog(image)); },
          .onDelete = [this](const GprIdImage& image) { _flows.push_back(_confirmDeleteIdImage(image)); },
          .onNameSubmitted =
              [this](std::int64_t photoId, std::optional<QString> name) {
                // A name typed in the grid goes to the controller without a dialog or a wait in
                // between, so one null check is enough. The optional is passed on as it came,
                // empty or not.
                if (GprProjectDetailController* current = controller()) {
                  _flows.push_back(current->renameIdImage(photoId, std::move(name)));
                }
              },
      },
      _toolbar);
  listColumn->addWidget(_grid, 1);
  _rightStates->addWidget(_toolbar);
  return panel;
}

// Fills the state of the panel that fits the roster and leaves the hidden one untouched. It also
// runs on its own, without _sync, when the name query or the filter mode changes, since both live
// in the page and not in the controller.
void GprProjectDetailPage::_syncRight(const GprProjectDetailController& current) {
  const bool busy = current.busy();
  if (current.idImages().empty()) {
    _rightStates->setCurrentWidget(_emptyRight);
    _guide->setFlowActive(!busy);
    _importButton->setEnabled(!busy);
    return;
  }
  _rightStates->setCurrentWidget(_toolbar);
  _toolbarImport->setEnabled(!busy);
  _filterButton->setEnabled(!busy);
  _clearRoster->setEnabled(!busy);
  // Trimmed for the chip and for deciding which of magnifier and chip is visible, so a query of
  // mere spaces counts as none here; the filter and the grid below get the query as typed.
  const QString keyword = _rosterNameQuery.trimmed();
  _searchButton->setVisible(keyword.isEmpty());
  _searchButton->setEnabled(!busy);
  _searchChipHost->setVisible(!keyword.isEmpty());
  _searchChip->setEnabled(!busy);
  _searchClear->setEnabled(!busy);
  // Elides at 132 - 16 = 116 pixels, 16 short of the chip's maximum width, which leaves room for
  // the button's own padding. The tooltip carries the full keyword.
  _searchChip->setText(_searchChip->fontMetrics().elidedText(keyword, Qt::ElideRight, kSearchChipMaxWidth - 16));
  _searchChip->setToolTip(keyword);
  // Has to follow setText, because the host's preferred width depends on the chip's text. With a
  // width of 100 the clear button goes to x = 84, flush with the right edge, and raise keeps it
  // above the chip.
  _searchClear->move(_searchChipHost->sizeHint().width() - kSearchClearSide, 0);
  _searchClear->raise();
  _filterButton->setText(gprRosterFilterLabel(_rosterFilterMode, current.groupFaces(), current.idImages()) +
                         QStringLiteral(" ▾"));
  _grid->setPhotos(gprFilteredIdImages(current.groupFaces(), current.idImages(), _rosterFilterMode, _rosterNameQuery),
                   current.groupFaces(), current.groupImage(), _rosterNameQuery);
}

QCoro::Task<> GprProjectDetailPage::_showClearRosterDialog() {
  const QPointer<GprProjectDetailPage> self(this);
  GprProjectDetailController* current = controller();
  if (!current || current->busy() || current->idImages().empty()) co_return;
  // The answer has three values: true for the unmatched photos, false for the whole roster and
  // none for a cancelled question. Hence the test below is on the optional and not on the bool in
  // it.
  const std::optional<bool> onlyUnmatched = co_await GprClearRosterDialog::askOnlyUnmatched(
      *this, static_cast<int>(current->idImages().size()),
      gprUnmatchedIdCount(current->groupFaces(), current->idImages()), current->hasDetectedFaces());
  // A page that is gone or hidden drops the answer. self is tested first, as `this` may be
  // dangling after the wait; for the same reason the code from here on goes through self.
  if (!self || !onlyUnmatched || !self->isVisible()) co_return;
  current = self->controller();
  if (!current) co_return;
  co_await current->clearRosterIdImages(GprPageHandle(self.data()), *onlyUnmatched);
}

QCoro::Task<> GprProjectDetailPage::_showRosterNameSearchDialog() {
  const QPointer<GprProjectDetailPage> self(this);
  if (GprProjectDetailController* current = controller(); !current || current->busy()) co_return;
  // Starts from the current query. None leaves the query alone, whereas an empty string counts as
  // an answer and clears the search.
  const std::optional<QString> keyword = co_await GprRosterNameSearchDialog::ask(*this, _rosterNameQuery);
  if (!self || !keyword || !self->isVisible()) co_return;
  self->_setRosterNameQuery(*keyword);
}

// Takes the photo by value because the grid hands out a reference: the copy lives in the coroutine
// frame and is still there after the dialog closes, even if the roster was refreshed in the
// meantime.
QCoro::Task<> GprProjectDetailPage::_showIdImageRenameDialog(GprIdImage image) {
  const QPointer<GprProjectDetailPage> self(this);
  GprProjectDetailController* current = controller();
  if (!current || current->busy()) co_return;
  const std::optional<QString> name = co_await GprIdImageRenameDialog::ask(
      *this, image.displayName, gprGridLabelForIdImage(current->groupFaces(), image.id));
  if (!self || !name || !self->isVisible()) co_return;
  current = self->controller();
  if (!current) co_return;
  co_await current->renameIdImage(image.id, *name);  // a blank name only refreshes
}

QCoro::Task<> GprProjectDetailPage::_confirmDeleteIdImage(GprIdImage image) {
  const QPointer<GprProjectDetailPage> self(this);
  ConfirmDialogOptions options;
  options.content = QStringLiteral("确定删除人物「%1」吗？").arg(image.displayName);
  const bool confirmed = co_await ViewUtilDialogs::askConfirmation(this, QStringLiteral("确认删除"), std::move(options));
  if (!self || !confirmed || !self->isVisible()) co_return;
  GprProjectDetailController* current = self->controller();
  if (!current) co_return;
  co_await current->deleteIdImageById(GprPageHandle(self.data()), image.id);
}

// The id is enough here, since the question names the consequences and not the person, so no copy
// of the face has to be kept during the wait.
QCoro::Task<> GprProjectDetailPage::_confirmDeleteGroupFace(std::int64_t faceId) {
  const QPointer<GprProjectDetailPage> self(this);
  if (GprProjectDetailController* current = controller(); !current || current->busy()) co_return;
  ConfirmDialogOptions options;
  options.content = QStringLiteral("确认后将自动重新估算总排数，并重算所有人的座次。");
  options.confirmText = QStringLiteral("删除");
  options.cancelText = QStringLiteral("取消");
  const bool confirmed =
      co_await ViewUtilDialogs::askConfirmation(this, QStringLiteral("删除合影人脸"), std::move(options));
  if (!self || !confirmed || !self->isVisible()) co_return;
  GprProjectDetailController* current = self->controller();
  if (!current) co_return;
  co_await current->deleteGroupFace(faceId);
}

// The preview gets this task itself through onRestoreRecycledFace, so it can wait for the restore
// to end; the delete flow, in contrast, is stored in _flows and hands nothing back.
QCoro::Task<> GprProjectDetailPage::_confirmRestoreRecycledGroupFace(std::int64_t recycledFaceId) {
  const QPointer<GprProjectDetailPage> self(this);
  if (GprProjectDetailController* current = controller(); !current || current->busy()) co_return;
  ConfirmDialogOptions options;
  options.content = QStringLiteral("确认后将自动重新估算总排数，并重算所有人的座次。");
  options.confirmText = QStringLiteral("还原");
  options.cancelText = QStringLiteral("取消");
  const bool confirmed =
      co_await ViewUtilDialogs::askConfirmation(this, QStringLiteral("还原合影人脸"), std::move(options));
  if (!self || !confirmed || !self->isVisible()) co_return;
  GprProjectDetailController* current = self->controller();
  if (!current) co_return;
  co_await current->restoreRecycledGroupFace(recycledFaceId);
}

QCoro::Task<> GprProjectDetailPage::_showGprRemedyRowsDialog() {
  const QPointer<GprProjectDetailPage> self(this);
  GprProjectDetailController* current = controller();
  if (!current || current->busy() || current->groupFaces().empty()) co_return;
  const std::optional<int> rows = co_await GprRemedyRowsDialog::ask(
      *this, std::make_unique<GprRemedyRowsDialog>(current->distinctPlacedGridRowCount(),
                                                   int(current->groupFaces().size())));
  if (!self || !rows || !self->isVisible()) co_return;
  current = self->controller();
  if (!current) co_return;
  co_await current->reapplyGroupGridWithClusterCount(*rows);
  if (!self || !self->isVisible()) co_return;
  // Shown after the regrouping has been awaited, hence the second test of the page. The number is
  // the one that was asked for: an answer of 4 reads "已按 4 排更新座次".
  self->_deps.view->showInfoBar({.content = QStringLiteral("已按 %1 排更新座次").arg(*rows),
                                 .title = QStringLiteral("完成"),
                                 .severity = InfoBarSeverity::Success,
                                 .seconds = std::nullopt});
}

// Applies up to two changes, one after the other: first the row, then the name. The face is a
// copy, as the preview passes a reference that need not outlive the dialog.
QCoro::Task<> GprProjectDetailPage::_showGroupFaceNameDialog(GprGroupFace face) {
  const QPointer<GprProjectDetailPage> self(this);
  GprProjectDetailController* current = controller();
  if (!current || current->busy()) co_return;
  const std::optional<GprGroupFaceEdit> edit = co_await GprGroupFaceEditDialog::ask(
      *this, std::make_unique<GprGroupFaceEditDialog>(face.matchedName.value_or(QString()),
                                                      gprFormatGridRowSlotLabel(current->groupFaces(), face.id),
                                                      face.gridRow, current->gridRowBounds()));
  if (!self || !edit || !self->isVisible()) co_return;
  current = self->controller();
  if (!current) co_return;
  // The row is none when the photo has no seat rows, and then the name step alone runs. The
  // controller must be looked up again after this wait, which can outlast the page; visibility is
  // not tested again, so a page hidden in between still passes the name on.
  if (edit->row) co_await current->applyGroupFaceGridRow(face.id, *edit->row);
  current = self ? self->controller() : nullptr;
  if (!current) co_return;
  co_await current->renameGroupFaceDisplayLabel(face.id, edit->name);
}

// The query is page state, so changing it raises no changed signal and the panel has to be
// refreshed from here. Without a controller the query is just remembered.
void GprProjectDetailPage::_setRosterNameQuery(const QString& query) {
  _rosterNameQuery = query;
  if (GprProjectDetailController* current = controller()) _syncRight(*current);
}

void GprProjectDetailPage::_openRosterFilterMenu() {
  GprProjectDetailController* current = controller();
  if (!current || current->busy() || !_filterButton->isVisible() || _filterButton->size().isEmpty()) return;
  const QPointer<GprProjectDetailPage> self(this);
  // Captures by reference because it is used up within this call; the handler inside outlives it
  // and so captures just the QPointer and the mode by value.
  const auto row = [&](GprRosterFilterMode mode) {
    return MenuItem{.text = gprRosterFilterLabel(mode, current->groupFaces(), current->idImages()),
                    .leading = {},
                    .trailing = {},
                    .selected = mode == _rosterFilterMode,
                    .onPressed = [self, mode] {
                      if (!self) return;
                      self->_rosterFilterMenu->dismissIfOpen();
                      self->_rosterFilterMode = mode;
                      if (GprProjectDetailController* now = self->controller()) self->_syncRight(*now);
                    }};
  };
  const QPoint below = _filterButton->mapToGlobal(QPoint(0, _filterButton->height()));
  // The rows must be listed in the order of the enum: the active action is found below by using
  // the mode's value as an index into the menu's actions. An index out of range gives null, and
  // then no row is emphasised.
  QMenu* menu = _rosterFilterMenu->showMenu(_filterButton, below,
                                            {row(GprRosterFilterMode::all), row(GprRosterFilterMode::unmatched)},
                                            FlyoutOptions{.barrierColor = std::nullopt, .dismissWithEsc = true});
  if (!menu) return;
  // The active filter's row in bold and highlighted.
  QAction* active = menu->actions().value(static_cast<int>(_rosterFilterMode));
  if (!active) return;
  QFont bold = active->font();
  bold.setBold(true);
  active->setFont(bold);
  menu->setActiveAction(active);
}

// Serves the import button, the toolbar's plus button and the guide's cards, and hangs the menu
// below whatever anchor the caller gives, in the flyout that comes with it. Both naming modes
// offer photos or a folder; the workbook entry has no such choice.
void GprProjectDetailPage::_showIdImportMenu(AppFlyoutController& flyout, QWidget& anchor) {
  if (GprProjectDetailController* current = controller(); !current || current->busy()) return;
  const QPointer<GprProjectDetailPage> self(this);
  // Every entry closes the menu before its flow starts.
  const auto run = [self, &flyout](std::function<QCoro::Task<>(GprProjectDetailPage&)> flow) {
    // The flyout is a member of the page, so the reference is good for as long as the page is;
    // that is why self is tested before dismissIfOpen.
    return [self, &flyout, flow] {
      if (!self) return;
      flyout.dismissIfOpen();
      self->_flows.push_back(flow(*self));
    };
  };
  // Returns a function that makes the submenu's entries and may be called after this method has
  // ended. That function therefore holds run and mode by copy, though the outer lambda can use a
  // reference.
  const auto byMode = [&run](GprIdImportNamingMode mode) {
    return [run, mode] {
      return std::vector<MenuEntry>{
          MenuItem{.text = QStringLiteral("选择照片"), .leading = {}, .trailing = {}, .selected = false,
                   .onPressed = run([mode](GprProjectDetailPage& page) { return page._importIdPhotos(mode); })},
          MenuItem{.text = QStringLiteral("选择文件夹"), .leading = {}, .trailing = {}, .selected = false,
                   .onPressed = run([mode](GprProjectDetailPage& page) { return page._importIdFolder(mode); })},
      };
    };
  };
  const std::vector<MenuEntry> entries{
      MenuSubItem{.text = QStringLiteral("按文件名"), .leading = {}, .entries = byMode(GprIdImportNamingMode::fileName)},
      MenuSubItem{.text = QStringLiteral("OCR命名"), .leading = {}, .entries = byMode(GprIdImportNamingMode::ocr)},
      MenuItem{.text = QStringLiteral("命名Excel"), .leading = {}, .trailing = {}, .selected = false,
               .onPressed = run([](GprProjectDetailPage& page) { return page._importNamingExcel(); })},
  };
  const QPoint below = anchor.mapToGlobal(QPoint(anchor.width() / 2, anchor.height()));
  if (QMenu* menu = flyout.showMenu(&anchor, below, entries, FlyoutOptions{.barrierColor = std::nullopt, .dismissWithEsc = true}))
    menu->move(screenPopupTopLeftAt(anchor, menu->sizeHint(), 0));
}

QCoro::Task<> GprProjectDetailPage::_importIdPhotos(GprIdImportNamingMode mode) {
  const QPointer<GprProjectDetailPage> self(this);
  QStringList chosen = co_await _deps.pickers.pickFiles(kImageTypes);
  if (!self || !self->isVisible() || chosen.isEmpty()) co_return;
  co_await self->_importIdPaths(std::move(chosen), mode);
}

QCoro::Task<> GprProjectDetailPage::_importIdFolder(GprIdImportNamingMode mode) {
  const QPointer<GprProjectDetailPage> self(this);
  const std::optional<QString> folder = co_await _deps.pickers.pickFolder();
  if (!self || !self->isVisible() || !folder) co_return;
  const AppFsResult<QStringList> paths = collectImagePathsInDirectory(*folder);
  // Failure to read the folder and a folder without photos end in the same warning; testing paths
  // first keeps the dereference from touching an error value. A cancelled picker has already left
  // without a message.
  if (!paths || paths->isEmpty()) {
    self->_deps.view->showInfoBar({.content = QStringLiteral("所选文件夹中没有 JPG 或 PNG 照片"),
                                   .title = QStringLiteral("提示"),
                                   .severity = InfoBarSeverity::Warning,
                                   .seconds = std::nullopt});
    co_return;
  }
  co_await self->_importIdPaths(*paths, mode);
}

// The photo and the folder entry meet here. File name mode goes on with no wait, so fast stays
// false and self cannot have changed; OCR mode first asks for the recogniser, and cancelling that
// question drops the chosen photos as well.
QCoro::Task<> GprProjectDetailPage::_importIdPaths(QStringList paths, GprIdImportNamingMode mode) {
  const QPointer<GprProjectDetailPage> self(this);
  bool fast = false;
  if (mode == GprIdImportNamingMode::ocr) {
    const std::optional<bool> answer = co_await GprOcrModeDialog::ask(*this);
    if (!self || !self->isVisible() || !answer) co_return;
    fast = *answer;
  }
  GprProjectDetailController* current = self->controller();
  if (!current) co_return;
  co_await current->importIdPhotoPaths(GprPageHandle(self.data()), std::move(paths), mode, fast);
}

QCoro::Task<> GprProjectDetailPage::_importNamingExcel() {
  const QPointer<GprProjectDetailPage> self(this);
  if (GprProjectDetailController* current = controller(); !current || current->busy()) co_return;
  const std::optional<QString> workbook = co_await _deps.pickers.pickOpenFile(kWorkbookTypes);
  if (!self || !workbook || !self->isVisible()) co_return;
  GprProjectDetailController* current = self->controller();
  if (!current) co_return;
  co_await current->importNamingExcelFromAssistExport(GprPageHandle(self.data()), *workbook);
}

// Builds a full set of inputs each time from the controller's present state. Callbacks begin empty
// and are filled in further down, so a set made while busy carries none.
void GprProjectDetailPage::_syncPreview(const GprProjectDetailController& current) {
  if (!current.groupImage()) return;
  const GprGroupImage& photo = *current.groupImage();
  const bool busy = current.busy();
  const bool withFaces = !current.groupFaces().empty();
  // The faces are copied into a shared constant vector, so later changes in the controller do not
  // show through in the preview until another set is passed. Without faces the row count is none
  // rather than 0, and the unnamed count is 0.
  GprPreviewInputs inputs{
      .imagePath = photo.storedPath,
      .imageWidth = photoSide(photo.width),
      .imageHeight = photoSide(photo.height),
      .faces = std::make_shared<const std::vector<GprGroupFace>>(current.groupFaces()),
      .hasIdImages = !current.idImages().empty(),
      .showRowConnectLines = current.showRowConnectLines(),
      .onShowRowConnectLinesChanged = {},
      .onEditFace = {},
      .onDeleteFace = {},
      .recycledFaces = current.recycledFaces(),
      .onRestoreRecycledFace = {},
      .restoreDisabled = busy,
      .placedRowCount = withFaces ? std::optional<int>(current.distinctPlacedGridRowCount()) : std::nullopt,
      .unnamedFaceCount = withFaces ? current.groupUnnamedFaceCount() : 0,
      .onFixRowCount = {},
      .onAddFacesInRegion = {},
      .addFaceDisabled = busy,
  };
  // Withheld while busy; editing, deleting and correcting the rows also without faces.
  if (!busy) {
    inputs.onShowRowConnectLinesChanged = [this](bool on) {
      if (GprProjectDetailController* shown = controller()) shown->setShowRowConnectLines(on);
    };
    inputs.onRestoreRecycledFace = [this](std::int64_t id) { return _confirmRestoreRecycledGroupFace(id); };
    // The captures of a coroutine lambda live in the lambda object and not in the coroutine frame.
    // While faces are being added a _syncPreview can replace the inputs and with them this lambda,
    // so self must not be read after the co_await; the arguments are taken from it before the
    // wait.
    inputs.onAddFacesInRegion = [self = QPointer<GprProjectDetailPage>(this)](QRectF rect) -> QCoro::Task<> {
      GprProjectDetailController* shown = self ? self->controller() : nullptr;
      if (!shown) co_return;
      co_await shown->addFacesInSelectedRegion(GprPageHandle(self.data()), rect);
    };
  }
  if (!busy && withFaces) {
    inputs.onDeleteFace = [this](const GprGroupFace& face) { _flows.push_back(_confirmDeleteGroupFace(face.id)); };
    inputs.onEditFace = [this](const GprGroupFace& face) { _flows.push_back(_showGroupFaceNameDialog(face)); };
    inputs.onFixRowCount = [this] { _flows.push_back(_showGprRemedyRowsDialog()); };
  }
  _preview->setInputs(std::move(inputs));
}

// A prompt that comes up during a busy spell stays pending, as the flag is left alone and a later
// _sync asks again.
void GprProjectDetailPage::_scheduleRowConnectPromptIfNeeded(GprProjectDetailController& current) {
  if (!current.pendingRowConnectPrompt() || current.busy()) return;
  // Cleared before the call is queued, since _sync may run several times before the event loop
  // gets to it; otherwise each run would queue another prompt.
  current.clearPendingRowConnectPrompt();
  // After the current frame, never inside a rebuild.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Runs once control is back in the event loop, so the controller is looked up afresh. With
        // the page as context object, Qt drops the call if the page has been destroyed by then.
        if (GprProjectDetailController* now = controller()) _flows.push_back(now->runRowConnectCheckPrompt(GprPageHandle(this)));
      },
      Qt::QueuedConnection);
}

// A key that is not the toggle, or comes while there is nothing to toggle, goes to QWidget, which
// leaves it unaccepted so that a parent can have it.
void GprProjectDetailPage::keyPressEvent(QKeyEvent* event) {
  GprProjectDetailController* current = controller();
  if (!gprKeyTogglesRowLines(*event) || !current || current->busy() || !current->groupImage()) {
    QWidget::keyPressEvent(event);
    return;
  }
  current->setShowRowConnectLines(!current->showRowConnectLines());
  event->accept();
}

void GprProjectDetailPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Taking the focus lets keyPressEvent work without a click on the page first.
  setFocus(Qt::OtherFocusReason);
  if (!_initialImagePaths || _initialImagePaths->isEmpty()) return;
  // Moved out before the import is queued, because showEvent comes again each time the page is
  // shown after being hidden.
  QStringList paths = std::move(*_initialImagePaths);
  _initialImagePaths.reset();  // imported once
  const QPointer<GprProjectDetailPage> self(this);
  // After the first frame.
  QMetaObject::invokeMethod(
      this, [self, paths] {
        if (self) self->_flows.push_back(self->_startInitialImport(paths));
      },
      Qt::QueuedConnection);
}

// The first path is the group photo and the rest are single photos: a.jpg, b.jpg, c.jpg imports
// a.jpg as the group photo and the other two with it. takeFirst needs a list that is not empty,
// which showEvent has made sure of.
QCoro::Task<> GprProjectDetailPage::_startInitialImport(QStringList paths) {
  GprProjectDetailController* current = controller();
  if (!current) co_return;
  const QString groupPhoto = paths.takeFirst();
  co_await current->importGroupPhotoWithIdPhotos(GprPageHandle(this), groupPhoto, paths);
}

QCoro::Task<> GprProjectDetailPage::_pickGroupPhoto() {
  const QPointer<GprProjectDetailPage> self(this);
  if (GprProjectDetailController* current = controller(); !current || current->busy()) co_return;
  const std::optional<QString> chosen = co_await _deps.pickers.pickOpenFile(kImageTypes);
  if (!self || !chosen || !self->isVisible()) co_return;
  GprProjectDetailController* current = self->controller();
  if (!current) co_return;
  co_await current->importGroupPhotoWithIdPhotos(GprPageHandle(self.data()), *chosen, {});
}

// Tests again what _sync used to enable the button, since the controller's state may have moved on
// since the last refresh.
void GprProjectDetailPage::_openExportRosterMenu() {
  GprProjectDetailController* current = controller();
  if (!current || current->busy() || !current->canExportRoster()) return;
  if (!_exportRoster->isVisible() || _exportRoster->size().isEmpty()) return;
  const QPoint at = _exportRoster->mapToGlobal(QPoint(0, _exportRoster->height() + 2));
  const QPointer<GprProjectDetailPage> self(this);
  const auto item = [self](const QString& text, GprRosterExportKind kind) {
    return MenuItem{.text = text, .leading = {}, .trailing = {}, .selected = false, .onPressed = [self, kind] {
                      if (!self) return;
                      self->_exportMenu->dismissIfOpen();
                      self->_flows.push_back(self->_runRosterExport(kind));
                    }};
  };
  _exportMenu->showMenu(this, at,
                        {item(QStringLiteral("导出为 Excel"), GprRosterExportKind::excel),
                         item(QStringLiteral("导出为图片"), GprRosterExportKind::image),
                         item(QStringLiteral("导出透明图片"), GprRosterExportKind::transparent)},
                        FlyoutOptions{.barrierColor = std::nullopt, .dismissWithEsc = true});
}

// Takes the three kinds through the same steps: question, export, then showing the file. Each
// yields the saved path or none, and none means that there is no file to reveal, such as after an
// error in the transparent export or when there is no seating data for Excel.
QCoro::Task<> GprProjectDetailPage::_runRosterExport(GprRosterExportKind kind) {
  const QPointer<GprProjectDetailPage> self(this);
  if (!isVisible()) co_return;
  const bool confirmed = co_await _deps.confirmExport(*this);
  if (!self || !confirmed || !self->isVisible()) co_return;
  GprProjectDetailController* current = self->controller();
  if (!current) co_return;
  std::optional<QString> saved;
  if (kind == GprRosterExportKind::transparent) {
    saved = co_await self->_exportTransparentRoster();
  } else if (kind == GprRosterExportKind::image) {
    saved = co_await current->exportRosterImage(GprPageHandle(self.data()));
  } else if (current->canExportRoster()) {
    saved = co_await current->exportRosterExcel(GprPageHandle(self.data()));
  } else {
    // The menu tested for seating data before it opened, but that may have changed while the
    // question was up.
    self->_deps.view->showInfoBar({.content = QStringLiteral("暂无座次表数据，请先完成合影与人物匹配"),
                                   .title = QStringLiteral("提示"),
                                   .severity = InfoBarSeverity::Warning,
                                   .seconds = std::nullopt});
  }
  if (saved && self && self->isVisible()) self->_deps.revealFile(*saved);
}

namespace {

// The transparent export of the page's project, from the page so that its bars outlive the style dialog.
QCoro::Task<std::optional<QString>> gprExportTransparentFromPage(QPointer<GprProjectDetailPage> page,
                                                                 GprTransparentRosterStyle style) {
  // The page may have been closed while the style dialog was still open; then the export answers
  // none.
  GprProjectDetailController* exporter = page ? page->controller() : nullptr;
  if (!exporter) co_return std::nullopt;
  std::optional<QString> saved = co_await exporter->exportRosterTransparentPng(GprPageHandle(page.data()), std::move(style));
  co_return saved;
}

}  // namespace

// The style dialog over the seated faces, in the controller's order.
QCoro::Task<std::optional<QString>> GprProjectDetailPage::_exportTransparentRoster() {
  const QPointer<GprProjectDetailPage> self(this);
  GprProjectDetailController* current = controller();
  if (!current) co_return std::nullopt;
  // Faces without a row have no seat and are left out. copy_if keeps the rest in order, and the
  // copies are moved into the dialog's deps.
  std::vector<GprGroupFace> seated;
  std::ranges::copy_if(current->groupFaces(), std::back_inserter(seated),
                       [](const GprGroupFace& face) { return face.gridRow.has_value(); });
  std::optional<QString> saved;
  try {
    AppKeyValueStore& store = _deps.settingsStore ? *_deps.settingsStore : appStorage();
    // onExport is a plain lambda that passes its state as arguments to a coroutine function. The
    // arguments live in that coroutine's frame, so an export under way does not depend on the
    // lambda that started it.
    GprTransparentRosterExportDialogDeps deps{
        .faces = std::move(seated),
        .onExport = [self](GprTransparentRosterStyle style) { return gprExportTransparentFromPage(self, std::move(style)); },
        .store = store,
        .fonts = _deps.transparentRosterFonts,
        .clock = _deps.clock};
    saved = co_await showGprTransparentRosterExportDialog(this, std::move(deps));
  } catch (const std::exception& error) {
    // An error ends in a bar and leaves saved empty, so the caller reveals nothing. C++ allows no
    // co_await in a handler, which the plain showInfoBar call respects.
    if (self) {
      self->_deps.view->showInfoBar({.content = formatUserError(error),
                                     .title = QStringLiteral("导出失败"),
                                     .severity = InfoBarSeverity::Error,
                                     .seconds = std::nullopt});
    }
  }
  co_return saved;
}

QCoro::Task<> GprProjectDetailPage::_exportAssistNaming() {
  const QPointer<GprProjectDetailPage> self(this);
  GprProjectDetailController* current = controller();
  if (!current || current->busy()) co_return;
  bool unnamedOnly = false;
  // The scope is asked for only if some single photo is matched to a face. Otherwise the question
  // is skipped and the workbook is exported at once with unnamedOnly false.
  if (current->hasAnyIdImageMatchedToGroupFace()) {
    const std::optional<GprAssistNamingScope> scope = co_await GprAssistNamingScopeDialog::ask(
        *this, current->assistNamingPlacedFaceCount(), current->assistNamingUnnamedPlacedFaceCount());
    if (!self || !scope || !self->isVisible()) co_return;
    unnamedOnly = *scope == GprAssistNamingScope::unnamedOnly;
  }
  current = self->controller();
  if (!current) co_return;
  const std::optional<QString> saved = co_await current->exportAssistNamingExcel(GprPageHandle(self.data()), unnamedOnly);
  if (saved && self && self->isVisible()) self->_deps.revealFile(*saved);
}
