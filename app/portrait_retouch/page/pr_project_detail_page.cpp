/*
 * Assembles the retouch page and connects its widgets to one shared PrPageState. User actions
 * travel from the widgets through callbacks into that state; its changed signal leads back to
 * _refresh, which hands the current values to title bar, panels, toolbar and photo list. Work that
 * has to wait, such as closing, deleting or saving a preset, runs as coroutines that check whether
 * the page still exists before using it again. Notices appear as info bars through _view. Key
 * presses and releases go to the compare key first, and presses then to the shortcuts.
 */
#include "portrait_retouch/page/pr_project_detail_page.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPointer>
#include <QStackedWidget>
#include <QTextEdit>

#include "page/component/common/black_line.h"
#include "page/component/common/desktop_image_drop_target.h"
#include "page/component/common/view_util_dialogs.h"
#include "portrait_retouch/page/pr_page_title_bar.h"
#include "portrait_retouch/page/export/pr_export_flow.h"
#include "portrait_retouch/page/sync/pr_sync_settings_dialog.h"
#include "portrait_retouch/page/presets/pr_preset_name_dialog.h"
#include "portrait_retouch/data/pr_preset_repository.h"
#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"
#include "portrait_retouch/page/pr_adjust_side_toolbar.h"
#include "portrait_retouch/page/pr_adjust_view.h"
#include "portrait_retouch/page/pr_color_adjust_view.h"
#include "portrait_retouch/page/pr_crop_tool_view.h"
#include "page/component/common/overlay_view_util.h"
#include "page/component/common/view_util_system.h"
#include "portrait_retouch/page/list/pr_photo_list_view.h"
#include "portrait_retouch/page/preview/pr_preview_pane.h"
#include "portrait_retouch/page/preview/pr_preview_pipeline.h"
#include "portrait_retouch/page/preview/pr_preview_widget.h"
#include "portrait_retouch/page/state/pr_page_events.h"
#include "portrait_retouch/page/state/pr_page_state.h"
#include "utils/backslash_key.h"
#include "utils/event_bus.h"
#include "service/error_format.h"

namespace {

constexpr int kPromptBox = 200;

// The dashed box of the empty page; a click asks for photos.
class PrImportTile : public QWidget {
 public:
  explicit PrImportTile(std::function<void(QPoint)> onClick, QWidget* parent) : QWidget(parent), _onClick(std::move(onClick)) {
    setFixedSize(kPromptBox, kPromptBox);
    // Hover events make Qt repaint on enter and leave, which paintEvent needs as it picks its
    // colours from underMouse.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool hovered = underMouse();
    QPen dashes(QColor(255, 255, 255, hovered ? 204 : 77), 2);
    dashes.setDashPattern({2, 1});  // 4 on, 2 off at a width of 2
    painter.setPen(dashes);
    // A pen 2 wide reaches 1 past its path, so the box is drawn 1 inside the widget to avoid being
    // clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    painter.setPen(QPen(QColor(255, 255, 255, hovered ? 204 : 128), 2));
    const QPointF centre = QRectF(rect()).center();
    painter.drawLine(centre - QPointF(15, 0), centre + QPointF(15, 0));
    painter.drawLine(centre - QPointF(0, 15), centre + QPointF(0, 15));
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Releasing outside the tile cancels the click. The point is passed on in screen coordinates
    // because QMenu::exec expects them.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
      _onClick(event->globalPosition().toPoint());
    }
  }

 private:
  std::function<void(QPoint)> _onClick;
};

// With no focus widget the pointer is null, each cast gives null and the answer is false.
bool focusInTextField() {
  QWidget* focused = QApplication::focusWidget();
  return qobject_cast<QLineEdit*>(focused) || qobject_cast<QTextEdit*>(focused) ||
         qobject_cast<QPlainTextEdit*>(focused);
}

}  // namespace

// The widgets must all be built before _refresh runs at the end, as it uses the title bar, panels,
// toolbar and photo list without null checks.
PrProjectDetailPage::PrProjectDetailPage(PrPageState& state, PrPreviewPipeline& pipeline, EventBus& bus,
                                         std::shared_ptr<AppClock> clock, PrPageShell shell, QWidget* parent)
    : QWidget(parent),
      _state(state),
      _bus(bus),
      _shell(std::move(shell)),
      _pipeline(pipeline),
      _work(clock),
      _view(std::make_unique<OverlayViewUtil>(this, clock)) {
  // A second owner of the clock, since _buildPanels below is given the parameter by move and the
  // export flow is created after it.
  const std::shared_ptr<AppClock> exportClock = clock;
  setObjectName(QStringLiteral("prProjectDetailPage"));
  // Without this attribute a QWidget subclass doesn't paint the background its style sheet sets.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#prProjectDetailPage { background: #1c1c1e; }"));
  // The page must be able to hold the keyboard focus for its key handlers to be reached.
  setFocusPolicy(Qt::StrongFocus);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(_buildTitleBar(_shell.chrome));
  column->addWidget(blackLine(Qt::Horizontal));
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  row->addWidget(_buildCentre(), 1);
  row->addWidget(blackLine(Qt::Vertical));
  row->addWidget(_buildPanels(bus, std::move(clock)));
  row->addWidget(blackLine(Qt::Vertical));
  // Toolbar indices are cast straight to PrPanel, so the toolbar's order and the enum's values
  // have to agree.
  _toolbar = new PrAdjustSideToolbar(
      static_cast<int>(_state.currentPanel()),
      [this](int index) { _state.switchAdjustPanel(static_cast<PrPanel>(index)); }, [this] { _state.enterCropMode(); },
      this);
  row->addWidget(_toolbar, 0, Qt::AlignTop);
  column->addLayout(row, 1);
  // Functions set in the shell take precedence; where the folder functions are empty the system's
  // are used.
  _exportFlow = new PrExportFlow(PrExportFlowDeps{
      .state = _state,
      .events = _bus,
      .clock = exportClock,
      .host = this,
      .pickFolder = _shell.pickFolder ? _shell.pickFolder : systemFilePickers().pickFolder,
      .openFolder = _shell.openFolder ? _shell.openFolder : &ViewUtilSystem::showFolder,
      .pickProjects = _shell.pickProjects,
      .infoBar = [this](const InfoBarOptions& options) { _view->showInfoBar(options); },
  });
  // This is the second connection to the same signal. Qt calls slots in the order they were
  // connected, so the page's own exportRequested goes out before the menu opens.
  connect(_titleBar, &PrPageTitleBar::exportRequested, this, [this] { _exportFlow->showExportMenu(_titleBar->exportButton()); });
  connect(&_state, &PrPageState::changed, this, &PrProjectDetailPage::_refresh);
  _watchBodyNotice();
  // The first fill is made by hand; later ones follow the changed signal.
  _refresh();
}

// Keeps at most one body notice on screen: a new one closes its predecessor, and a withdrawal
// closes it without a successor. The handle is tested each time because it is empty before the
// first notice and after a withdrawal.
void PrProjectDetailPage::_watchBodyNotice() {
  // Long enough to read the persons' places; the bar stacks with the page's other bars.
  constexpr int kBodyNoticeSeconds = 6;
  connect(&_pipeline, &PrPreviewPipeline::bodyNotice, this, [this](const QString& notice) {
    if (_bodyNoticeBar) _bodyNoticeBar->closeBar();
    _bodyNoticeBar = _view->showClosableInfoBar(InfoBarOptions{
        .content = notice, .title = {}, .severity = InfoBarSeverity::Info, .seconds = kBodyNoticeSeconds});
  });
  connect(&_pipeline, &PrPreviewPipeline::bodyNoticeWithdrawn, this, [this] {
    if (_bodyNoticeBar) _bodyNoticeBar->closeBar();
    _bodyNoticeBar.clear();
  });
}

QWidget* PrProjectDetailPage::_buildTitleBar(WindowChrome chrome) {
  _titleBar = new PrPageTitleBar(_state.project().name, std::move(chrome));
  connect(_titleBar, &PrPageTitleBar::exportRequested, this, &PrProjectDetailPage::exportRequested);
  // closePage is a coroutine and may wait for an answer, so _work holds its task after this slot
  // has returned.
  connect(_titleBar, &PrPageTitleBar::closeRequested, this, [this] { _work.start(closePage()); });
  return _titleBar;
}

// Asks for confirmation just when there are photos and an export is running; otherwise the route
// is popped at once. The page can be destroyed during either wait, so self is tested after each.
// It lives in the coroutine's frame and stays readable even when the page is gone.
QCoro::Task<> PrProjectDetailPage::closePage() {
  QPointer<PrProjectDetailPage> self(this);
  if (!_state.photos().empty() && _state.isExporting()) {
    const bool confirmed = co_await ViewUtilDialogs::askConfirmation(this, QStringLiteral("确定关闭吗？"));
    if (!self || !confirmed) co_return;
    // The cancellation is awaited before the route is popped, so the page isn't left while
    // cancelling is still under way.
    co_await _state.cancelTask();
    if (!self) co_return;
  }
  if (_shell.chrome.popRoute) _shell.chrome.popRoute();
}

QWidget* PrProjectDetailPage::_buildCentre() {
  // Index 0 is the import prompt and index 1 the photos; _refresh selects them by number, so the
  // order of the two addWidget calls matters.
  _centre = new QStackedWidget;
  auto* prompt = new QWidget;
  auto* promptColumn = new QVBoxLayout(prompt);
  promptColumn->addStretch(1);
  _importPrompt = new PrImportTile([this](QPoint at) { _showImportMenu(at); }, prompt);
  promptColumn->addWidget(_importPrompt, 0, Qt::AlignHCenter);
  promptColumn->addSpacing(20);
  auto* hint = new QLabel(QStringLiteral("点击导入需要初修的照片"));
  hint->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 140); font-size: 12px;"));
  promptColumn->addWidget(hint, 0, Qt::AlignHCenter);
  promptColumn->addSpacing(20);
  promptColumn->addStretch(1);
  _centre->addWidget(prompt);
  auto* photosColumn = new QWidget;
  auto* column = new QVBoxLayout(photosColumn);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _previewPane = new PrPreviewPane(_pipeline, _bus, &_state.presetRepository(),
                                   [this](const InfoBarOptions& options) { _view->showInfoBar(options); });
  column->addWidget(_previewPane, 1);
  column->addWidget(blackLine(Qt::Horizontal));
  _photoList = new PrPhotoListView(_bus, _photoListActions());
  column->addWidget(_photoList);
  _centre->addWidget(photosColumn);
  // The drop target is built around the whole stack, so photos can be dropped on the empty page as
  // well as on the preview. The callback waits for nothing; its co_return makes it the coroutine
  // that the signature asks for.
  _dropTarget = new DesktopImageDropTarget(
      _centre,
      [this](std::vector<DropItem> items) -> QCoro::Task<> {
        _state.importDropped(std::move(items));
        co_return;
      },
      _shell.isTopmost);
  return _dropTarget;
}

// The three panels start from the same state and report back through callbacks: a change carries
// the complete next state, a commit carries nothing and refers to the changes before it.
QWidget* PrProjectDetailPage::_buildPanels(EventBus& bus, std::shared_ptr<AppClock> clock) {
  _panels = new QStackedWidget;
  _panels->setFixedWidth(kPanelWidth);
  const PrAdjustStatePtr state = _state.adjustState();
  _colorPanel = new PrColorAdjustView(
      state, _state.panelsDisabled(),
      PrPanelCallbacks{[this](PrAdjustStatePtr next) { _state.onColorStateChanged(std::move(next)); },
                       [this] { _state.onColorCommitted(); }},
      bus, clock);
  _portraitPanel = new PrAdjustView(
      state, _state.panelsDisabled(),
      PrPanelCallbacks{[this](PrAdjustStatePtr next) { _state.onPortraitStateChanged(std::move(next)); },
                       [this] { _state.onPortraitCommitted(); }},
      clock);
  _cropPanel = new PrCropToolView(
      state, static_cast<int>(_state.imageSize().width), static_cast<int>(_state.imageSize().height),
      PrCropToolCallbacks{[this](CropConfirmResult crop) { _state.confirmCrop(crop); }, [this] { _state.cancelCrop(); }},
      bus, clock);
  // The stack's order has to match the values of PrPanel, because _refresh uses the enum value as
  // the index.
  _panels->addWidget(_colorPanel);
  _panels->addWidget(_portraitPanel);
  _panels->addWidget(_cropPanel);
  auto* column = new QWidget;
  column->setFixedWidth(kPanelWidth);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(_panels, 1);
  layout->addWidget(_buildFooter());
  return column;
}

QWidget* PrProjectDetailPage::_buildFooter() {
  _footer = new QWidget;
  auto* row = new QHBoxLayout(_footer);
  row->setContentsMargins(12, 10, 12, 12);
  row->setSpacing(8);
  _savePresetButton = new QPushButton(QStringLiteral("保存新预设"), _footer);
  _syncButton = new QPushButton(QStringLiteral("同步到选中照片"), _footer);
  for (QPushButton* button : {_savePresetButton, _syncButton}) {
    button->setObjectName(app_style_names::kPlainButton);
    button->setFixedHeight(32);
    button->setCursor(Qt::PointingHandCursor);
    // Equal stretch gives both buttons the same share of the width, whatever the length of their
    // labels.
    row->addWidget(button, 1);
  }
  connect(_syncButton, &QPushButton::clicked, this, &PrProjectDetailPage::_showSyncDialog);
  connect(_savePresetButton, &QPushButton::clicked, this, &PrProjectDetailPage::_showSavePresetDialog);
  return _footer;
}

void PrProjectDetailPage::_showSavePresetDialog() {
  // The compare view is ended before the dialog opens: once the dialog has the focus, the key
  // release that would end it may not reach this page.
  _state.releaseCompare();
  QPointer<PrProjectDetailPage> self(this);
  // The dialog's callbacks may run when the page is already gone, so the lambda carries its own
  // guard and drops the message in that case.
  const auto info = [self](InfoBarSeverity severity, const QString& title, const QString& content) {
    if (self) self->_view->showInfoBar(InfoBarOptions{.content = content, .title = title, .severity = severity, .seconds = std::nullopt});
  };
  DialogRoute::open(this, std::make_unique<PrPresetNameDialog>(
                              PrPresetNameMode::Save, QString(),
                              [self, info](QString name) -> QCoro::Task<bool> {
                                // Tested again here because this runs when a name is submitted,
                                // long after the dialog was opened.
                                if (!self) co_return false;
                                co_return co_await self->_savePreset(std::move(name), info);
                              },
                              [info](const QString& warning) { info(InfoBarSeverity::Warning, {}, warning); }));
}

// Returns true just when the preset has been stored; a name already taken or an exception gives
// false, each with its own message.
QCoro::Task<bool> PrProjectDetailPage::_savePreset(QString name, PrInfo info) {
  QPointer<PrProjectDetailPage> self(this);
  PrPresetRepository& presets = _state.presetRepository();
  // Copying the pointer before the first wait fixes what is saved: edits made while the list loads
  // replace the page's state object but not this one.
  const PrAdjustStatePtr state = _state.adjustState();
  QString failure;
  try {
    const std::vector<PrPreset> all = co_await presets.getAllPresets();
    if (!self) co_return false;
    // Names are compared exactly, so two that differ in case or in a trailing space count as
    // different presets.
    if (std::ranges::any_of(all, [&](const PrPreset& preset) { return preset.name == name; })) {
      info(InfoBarSeverity::Error, {}, QStringLiteral("已存在同名预设「%1」").arg(name));
      co_return false;
    }
    co_await presets.savePreset(name, state);
    // The page may have gone during the save, and _bus below is reached through it.
    if (!self) co_return false;
    info(InfoBarSeverity::Success, {}, QStringLiteral("预设「%1」保存成功").arg(name));
    // Sent after the save has finished, so a listener that reloads the presets will find the new
    // one.
    _bus.emit(QString::fromLatin1(kPrPresetSaved));
    co_return true;
  } catch (const std::exception& e) {
    failure = errorOwnText(e);
  }
  // No test of self is needed here: nothing of the page is used, and the info function built in
  // _showSavePresetDialog makes that test itself.
  info(InfoBarSeverity::Error, QStringLiteral("保存预设失败"), failure);
  co_return false;
}

void PrProjectDetailPage::_showSyncDialog() {
  if (_state.selectedIndices().empty()) {
    _view->showInfoBar(InfoBarOptions{.content = QStringLiteral("请选中要同步的照片"),
                                      .title = {},
                                      .severity = InfoBarSeverity::Warning,
                                      .seconds = std::nullopt});
    return;
  }
  // The callback needs the dialog, which doesn't exist until the callback has been passed to its
  // constructor. Both therefore share this holder, filled below before the dialog opens; it turns
  // null by itself if the dialog is destroyed.
  auto shown = std::make_shared<QPointer<QWidget>>();
  auto dialog = std::make_unique<PrSyncSettingsDialog>(
      static_cast<int>(_state.selectedIndices().size()), [this, shown](const PrSyncSettings& settings) {
        // The dialog is finished first, then the sync starts. Its task goes to the state's keep
        // and not to the page's _work.
        if (*shown) DialogRoute::finishOf(*shown);
        _state.keep(_state.syncToSelected(settings));
      });
  *shown = dialog.get();
  DialogRoute::open(this, std::move(dialog));
}

QWidget* PrProjectDetailPage::shownPanel() const { return _panels->currentWidget(); }

QString PrProjectDetailPage::editedCountText() const { return _titleBar->editedCountText(); }

// Passes everything on afresh instead of working out what changed, so it can be called at any time
// once the page is built.
void PrProjectDetailPage::_refresh() {
  const bool hasPhotos = !_state.photos().empty();
  _centre->setCurrentIndex(hasPhotos ? 1 : 0);
  _refreshPhotoList();
  _titleBar->setState(PrTitleBarState{.editedCount = static_cast<int>(_state.editedImageIds().size()),
                                       .photoCount = static_cast<int>(_state.photos().size()),
                                       .exporting = _state.isExporting()});
  const int panel = static_cast<int>(_state.currentPanel());
  const PrAdjustStatePtr& state = _state.adjustState();
  _colorPanel->setAdjustState(state);
  _colorPanel->setEditingDisabled(_state.panelsDisabled());
  _portraitPanel->setAdjustState(state);
  _portraitPanel->setEditingDisabled(_state.panelsDisabled());
  // Runs on entering the crop panel, not on changes while it is open; otherwise each changed
  // signal would throw away the crop being drawn. Going from Portrait to Crop passes the test, and
  // a second signal on Crop finds _shownPanel equal to panel and skips it.
  if (panel == static_cast<int>(PrPanel::Crop) && _shownPanel != panel) {
    // A fresh state object: the crop tool starts again from the stored crop.
    _cropPanel->setInputs(std::make_shared<const PrAdjustState>(*state), static_cast<int>(_state.imageSize().width),
                          static_cast<int>(_state.imageSize().height));
  }
  _panels->setCurrentIndex(panel);
  // Presets and sync have no place on the empty page or beside the crop tool, so the footer is
  // hidden there.
  _footer->setVisible(hasPhotos && panel != static_cast<int>(PrPanel::Crop));
  _savePresetButton->setEnabled(!_state.isBusy());
  _syncButton->setEnabled(!_state.isBusy());
  // Must stay after the crop test above, which compares with the panel shown before this call.
  _shownPanel = panel;
  _toolbar->setSelectedIndex(panel);
}

PrPhotoListActions PrProjectDetailPage::_photoListActions() {
  return PrPhotoListActions{
      .onPhotoTap =
          [this](int index) {
            // The tap reports just an index, so the modifiers are read from the application at
            // this moment to tell a plain tap from a Shift or Ctrl one.
            const Qt::KeyboardModifiers keys = QGuiApplication::keyboardModifiers();
            _state.handlePhotoTap(index, PrTapKeys{.shift = keys.testFlag(Qt::ShiftModifier),
                                                   .control = keys.testFlag(Qt::ControlModifier)});
          },
      .onClearSelection = [this] { _state.clearNormalSelection(); },
      .onDeletePhotos = [this](int index) { _work.start(_state.deletePhotos(index)); },
      .onRealtimeModeTap =
          [this] {
            // Tapping this mode shows a notice and leaves the page's state untouched.
            _view->showInfoBar(InfoBarOptions{.content = QStringLiteral("该功能尚在开发，敬请期待"),
                                              .title = {},
                                              .severity = InfoBarSeverity::Info,
                                              .seconds = std::nullopt});
          },
      .onVisibleOrderChanged = [this](std::vector<int> order) { _state.setVisibleOrder(std::move(order)); },
      .onListFilterChanged = [this] { _state.onListFilterChanged(); },
      .revealFile = [this](const QString& path) { _work.start(_reveal(path)); },
      .extractEmbeddedJpeg = _shell.extractEmbeddedJpeg,
  };
}

// The path is taken by value because the coroutine may go on after the caller's string has gone; a
// reference could dangle.
QCoro::Task<> PrProjectDetailPage::_reveal(QString path) { co_await ViewUtilSystem::revealFile(std::move(path)); }

// The list gets one complete set of inputs each time, so photos, selection and busy marks come
// from the same moment. The effect mode bar is shown on the Color panel alone.
void PrProjectDetailPage::_refreshPhotoList() {
  _photoList->setInputs(PrPhotoListInputs{
      .photos = _state.photos(),
      .currentIndex = _state.currentIndex(),
      .selectedIndices = _state.selectedIndices(),
      .thumbnailBusyIds = _state.thumbnailBusyIds(),
      .editedIds = _state.editedImageIds(),
      .busy = _state.isBusy(),
      .thumbDir = _state.cacheDir(),
      .cropInfos = _state.cropDisplayInfos(),
      .showEffectModeBar = _state.currentPanel() == PrPanel::Color,
  });
}

void PrProjectDetailPage::_showImportMenu(QPoint at) {
  // The menu can live on the stack because exec blocks until it closes, and the chosen action runs
  // before that. Both actions send the same event and differ in the argument, "folder" or "file".
  QMenu menu(this);
  menu.addAction(QStringLiteral("选择文件夹"), [this] { _bus.emit(QString::fromLatin1(kPrPhotosAppendRequest), QStringLiteral("folder")); });
  menu.addAction(QStringLiteral("选择照片"), [this] { _bus.emit(QString::fromLatin1(kPrPhotosAppendRequest), QStringLiteral("file")); });
  menu.exec(at);
}

bool PrProjectDetailPage::_handleShortcut(const QKeyEvent& event) {
  // Masking drops flags such as the keypad's, and the comparisons below are exact: Ctrl+Shift+Z is
  // a redo and not an undo, and Ctrl+Alt+Z matches nothing and returns false.
  const Qt::KeyboardModifiers mods = event.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
  if (mods == Qt::ControlModifier && event.key() == Qt::Key_Z) {
    _state.undo();
  } else if ((mods == (Qt::ControlModifier | Qt::ShiftModifier) && event.key() == Qt::Key_Z) ||
             (mods == Qt::ControlModifier && event.key() == Qt::Key_Y)) {
    _state.redo();
  } else if (mods == Qt::ControlModifier && event.key() == Qt::Key_A) {
    _state.selectAll();
  } else {
    return false;
  }
  return true;
}

bool PrProjectDetailPage::_handleCompareKey(const QKeyEvent& event) {
  // A release is tested first, since it too can carry the auto-repeat flag; of the presses, the
  // first counts as Down and the following ones as Repeat.
  const PrKeyPhase phase = event.type() == QEvent::KeyRelease ? PrKeyPhase::Up
                           : event.isAutoRepeat()             ? PrKeyPhase::Repeat
                                                              : PrKeyPhase::Down;
  // While a key is held some platforms send release and press in turn. Passing these releases on
  // would report Up though the key is still down, so they end here, whichever key it is.
  if (event.isAutoRepeat() && event.type() == QEvent::KeyRelease) return true;  // the other half of a repeat
  // The facts are gathered here and the decision is left to the state; its answer tells the key
  // handlers whether the event is used up.
  return _state.onCompareKey(PrCompareKeyInput{
      .isBackslash = isBackslashKey(event),
      .focusInTextField = focusInTextField(),
      .modifierHeld = (event.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier |
                                            Qt::MetaModifier)) != Qt::NoModifier,
      .phase = phase,
  });
}

void PrProjectDetailPage::keyPressEvent(QKeyEvent* event) {
  // The shortcuts are tried just when the compare key has declined the event. A key that neither
  // wants goes to QWidget, which lets it travel on to the parent.
  if (_handleCompareKey(*event) || _handleShortcut(*event)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void PrProjectDetailPage::keyReleaseEvent(QKeyEvent* event) {
  // Shortcuts act on the press alone, so a release matters just for ending a comparison.
  if (_handleCompareKey(*event)) {
    event->accept();
    return;
  }
  QWidget::keyReleaseEvent(event);
}
