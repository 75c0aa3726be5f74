/*
 * Lays out the title bar of the pick page once and then keeps it in step with the controller and
 * the server. _build() creates the fixed widgets and two empty slots; rebuild() runs on each
 * change signal, updates texts and visibility, and puts a newly built mode control and export
 * group into the slots. Clicks go back to the controller, to the given callbacks or to dialogs.
 * Sharing and the list exports are coroutines that may outlast the bar, so they hold guarded
 * pointers and copies across each suspension.
 */
#include "pick_photo/page/title_bar/pick_photo_title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/custom_slider.h"
#include "page/component/common/custom_slider_track_area.h"
#include "page/component/common/my_drop_down_button.h"
#include "page/component/common/progress_ring.h"
#include "page/component/common/view_util_loading.h"
#include "page/component/window/my_move_window.h"
#include "pick_photo/controller/pick_photo_controller.h"
#include "pick_photo/page/export/export_photos_dialog.h"
#include "pick_photo/page/export/pp_export_files.h"
#include "pick_photo/page/export/star_export_file_dialogs.h"
#include "pick_photo/page/marking/pp_chevron_face.h"
#include "pick_photo/page/pp_confirm.h"
#include "pick_photo/page/pp_rebuilt_part.h"
#include "pick_photo/page/remote/remote_pick_server_dialog.h"
#include "page/component/common/pick_list_display_flyout_body.h"
#include "page/component/common/popup_placement.h"
#include "pick_photo/page/title_bar/pp_title_glyphs.h"
#include "server/server.h"
#include "utils/view_util.h"

namespace {

using pp_title_glyphs::PpTitleGlyph;

const QColor kBarrier(0, 0, 0, 56);  // black at 22 %
constexpr int kGap = 20;

// Works on a copy of the given font, so family and other attributes stay as they were while size
// and weight change.
QFont pointFont(QFont font, double points, QFont::Weight weight = QFont::Normal) {
  font.setPointSizeF(points);
  font.setWeight(weight);
  return font;
}

// Created without a parent; the layout the caller adds it to gives it one. The same holds for the
// buttons made by the helpers below.
QWidget* divider(int height) {
  auto* line = new QWidget;
  line->setFixedSize(1, height);
  line->setAttribute(Qt::WA_StyledBackground);
  line->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 38);"));
  return line;
}

// The second pixmap is for QIcon::Active, the mode an auto-raise tool button draws under the
// mouse, so the glyph brightens on hover without any event code. The ratio keeps it sharp on
// scaled screens.
QIcon glyphIcon(PpTitleGlyph glyph, int size, qreal ratio, const QColor& normal, const QColor& active) {
  QIcon icon(pp_title_glyphs::render(glyph, normal, size, ratio));
  icon.addPixmap(pp_title_glyphs::render(glyph, active, size, ratio), QIcon::Active);
  return icon;
}

QToolButton* glyphButton(PpTitleGlyph glyph, const QString& objectName, const QString& tooltip) {
  auto* button = new QToolButton;
  button->setObjectName(objectName);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setToolTip(tooltip);
  button->setIcon(glyphIcon(glyph, 18, button->devicePixelRatioF(), QColor(255, 255, 255, 204), Qt::white));
  button->setIconSize(QSize(18, 18));
  button->setFixedSize(28, 28);
  button->setStyleSheet(QStringLiteral(
      "QToolButton { border: none; border-radius: 4px; background: transparent; }"
      "QToolButton:hover { background: rgba(255, 255, 255, 20); }"));
  return button;
}

// The filled style carries a disabled look because the photo export is the one button here whose
// enabled state is set; the quiet style has a hover look instead.
QPushButton* exportButton(const QString& text, const QString& objectName, int width, bool filled) {
  auto* button = new QPushButton(text);
  button->setObjectName(objectName);
  button->setFixedSize(width, 30);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(
      filled ? QStringLiteral("QPushButton { color: black; background: #00E64B; border: none; border-radius: 4px; "
                              "font-size: 14px; font-weight: 600; }"
                              "QPushButton:disabled { color: rgba(0, 0, 0, 102); background: rgba(0, 230, 75, 77); }")
             : QStringLiteral("QPushButton { color: white; background: rgba(255, 255, 255, 20); border: none; "
                              "border-radius: 4px; } QPushButton:hover { background: rgba(255, 255, 255, 38); }"));
  return button;
}

}  // namespace

PickPhotoTitleBar::PickPhotoTitleBar(PickPhotoController& controller, PickPhotoTitleBarDeps deps,
                                     std::function<void()> playSlideShow, std::function<void()> close, QWidget* parent)
    : QWidget(parent),
      _controller(&controller),
      _deps(std::move(deps)),
      _playSlideShow(std::move(playSlideShow)),
      _close(std::move(close)),
      _displayFlyout(std::make_unique<AppFlyoutController>()),
      _shareFlyout(std::make_unique<AppFlyoutController>()) {
  setObjectName(QStringLiteral("ppPickTitleBar"));
  setFixedHeight(kHeight);
  // Has to come before rebuild(): the export buttons built there capture a copy of these services,
  // and a later change would not reach them.
  _deps.exports.pickers = withSystemFilePickers(std::move(_deps.exports.pickers));
  // Creates the labels, slots and slider that rebuild() uses without null checks, so it runs
  // before the signals are connected and before the first rebuild.
  _build();
  connect(&controller, &PickPhotoController::changed, this, &PickPhotoTitleBar::rebuild);
  if (_deps.server) connect(_deps.server, &Server::changed, this, &PickPhotoTitleBar::rebuild);
  rebuild();
}

// The flyout controllers go first, which closes a flyout still open.
PickPhotoTitleBar::~PickPhotoTitleBar() {
  _displayFlyout.reset();
  _shareFlyout.reset();
}

void PickPhotoTitleBar::_build() {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addSpacing(kGap);
  _name = new QLabel;
  _name->setTextFormat(Qt::PlainText);
  _name->setObjectName(QStringLiteral("ppPickTitle"));
  _name->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: 600;"));
  row->addWidget(_name);
  row->addSpacing(kGap);
  row->addWidget(divider(26));
  row->addSpacing(kGap);
  // Stays empty until rebuild() puts the mode control in; _exportSlot further right works the same
  // way.
  _modeSlot = new QHBoxLayout;
  row->addLayout(_modeSlot);

  auto* drag = new MyMoveWindow(_deps.chrome, true);
  drag->setObjectName(QStringLiteral("ppPickTitleDrag"));
  // The stretch of 1 gives the drag area all spare width, which pushes everything added after it
  // to the right edge.
  row->addWidget(drag, 1);

  _retouch = new QWidget;
  auto* retouchRow = new QHBoxLayout(_retouch);
  // The gap of 15 lies inside the widget, so hiding the progress note removes the gap too and
  // leaves no hole in the row. The share group keeps its two gaps of 20 inside for the same
  // reason.
  retouchRow->setContentsMargins(0, 0, 15, 0);
  retouchRow->setSpacing(8);
  auto* ring = new ProgressRing;
  ring->setFixedSize(14, 14);
  retouchRow->addWidget(ring);
  _retouchText = new QLabel;
  _retouchText->setObjectName(QStringLiteral("ppPreRetouchText"));
  _retouchText->setFont(pointFont(_retouchText->font(), 12));
  _retouchText->setStyleSheet(QStringLiteral("color: #FFAA00;"));
  retouchRow->addWidget(_retouchText);
  row->addWidget(_retouch);

  _shareGroup = new QWidget;
  auto* shareRow = new QHBoxLayout(_shareGroup);
  shareRow->setContentsMargins(kGap, 0, kGap, 0);
  _shareButton = glyphButton(PpTitleGlyph::Share, QStringLiteral("ppPickShare"), QStringLiteral("分享"));
  connect(_shareButton, &QToolButton::clicked, this, [this] { _openShareMenu(); });
  shareRow->addWidget(_shareButton);
  row->addWidget(_shareGroup);

  auto* play = glyphButton(PpTitleGlyph::Play, QStringLiteral("ppPickPlay"), QStringLiteral("播放全部照片"));
  connect(play, &QToolButton::clicked, this, [this] {
    if (_playSlideShow) _playSlideShow();
  });
  row->addWidget(play);
  row->addSpacing(kGap);
  _displayButton = glyphButton(PpTitleGlyph::Display, QStringLiteral("ppPickDisplay"), QStringLiteral("缩略图与布局"));
  connect(_displayButton, &QToolButton::clicked, this, [this] { _openDisplayOptions(); });
  row->addWidget(_displayButton);
  row->addSpacing(kGap);
  row->addWidget(divider(20));
  _exportSlot = new QHBoxLayout;
  row->addLayout(_exportSlot);

  auto* close = new QToolButton;
  close->setObjectName(QStringLiteral("ppPickClose"));
  close->setAutoRaise(true);
  close->setCursor(Qt::PointingHandCursor);
  close->setFixedSize(kCloseWidth, kHeight);
  close->setIcon(glyphIcon(PpTitleGlyph::Close, 10, close->devicePixelRatioF(), QColor(255, 255, 255, 128), Qt::white));
  close->setIconSize(QSize(10, 10));
  close->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                      "QToolButton:hover, QToolButton:pressed { background: rgba(255, 255, 255, 20); }"));
  connect(close, &QToolButton::clicked, this, [this] {
    if (_close) _close();
  });
  row->addWidget(close);

  // The slider and the controller share a position value: it starts from the controller, a move
  // writes back to it, and rebuild() brings over changes made elsewhere.
  CustomSliderConfig slider;
  slider.value = _controller->gridThumbnailSliderT();
  slider.defaultValue = 0.5;
  slider.showValue = false;
  slider.onChanged = [controller = _controller](double t) {
    if (controller) controller->setGridThumbnailFromSliderT(t);
  };
  // A child of the bar but in no layout, so that it can sit in the middle of the whole bar
  // whatever the widths left and right of it; _placeSlider() sets its position.
  _slider = new CustomSlider(std::move(slider), _deps.exports.clock, this);
  _slider->setObjectName(QStringLiteral("ppThumbnailSlider"));
  _slider->setToolTip(QStringLiteral("缩略图列宽（左多列 / 右少列）"));
  _slider->setFixedSize(kSliderWidth, 20);
}

void PickPhotoTitleBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // No layout moves the slider, so without this call it would stay at its old place when the bar
  // changes width.
  _placeSlider();
}

void PickPhotoTitleBar::_placeSlider() {
  _slider->move((width() - kSliderWidth) / 2, (height() - _slider->height()) / 2);
  // Widgets created by a rebuild are stacked above older siblings; raising the slider keeps it
  // visible and clickable over them.
  _slider->raise();
}

// Can be called at any time and any number of times after _build(): it reads the whole state from
// the controller again instead of tracking what changed. With the controller gone, the bar keeps
// its last content.
void PickPhotoTitleBar::rebuild() {
  if (!_controller) return;
  const PickPhotoController& controller = *_controller;
  _name->setText(controller.project().name);
  ppReplaceRebuilt(_mode, _buildModeControl(), _modeSlot);

  // Both conditions are needed: a running retouch is shown only for a project with a preset. The
  // counter text is left alone while hidden.
  const bool retouching = controller.project().presetId.has_value() && controller.isPreRetouchRunning();
  _retouch->setVisible(retouching);
  if (retouching)
    _retouchText->setText(QStringLiteral("初修中 %1/%2").arg(controller.preRetouchDone()).arg(controller.preRetouchTotal()));

  // Without a server, or with IPv6 switched off in its configuration, there is no share button;
  // _share() tests the same again because a menu can already be open when this changes.
  _shareGroup->setVisible(_deps.server && _deps.server->ipv6EnabledByConfig());

  ppReplaceRebuilt(_exports, _buildExportGroup(), _exportSlot);

  // While the user holds the slider its own value leads; writing the controller's value back in
  // the middle of a drag would move the handle under the mouse.
  if (!_slider->trackArea()->isPressed()) _slider->setValue(controller.gridThumbnailSliderT());
  // An open display panel reads its options through a callback, so a rebuild of the body is enough
  // to show the new state.
  if (_displayBody) _displayBody->rebuild();
  // Comes last, after the two slots have received new widgets, so that the slider ends up on top.
  _placeSlider();
}

// Pick mode 1 gives a button that toggles the star filter; other modes give a drop-down for the
// shown condition. Both are built for the present state and never updated, so a change needs a new
// one from rebuild().
QWidget* PickPhotoTitleBar::_buildModeControl() {
  const PickPhotoController& controller = *_controller;
  if (controller.pickMode() == 1) {
    // One active filter is enough for the green "已筛选": stars 0 with flag 1 counts as filtered, 0
    // and 0 as "未筛选" in white.
    const bool filtered = controller.starFilter() > 0 || controller.flagFilter() > 0;
    const QColor colour = filtered ? QColor(0x00, 0xE6, 0x4B) : QColor(Qt::white);
    auto* button = new QPushButton(filtered ? QStringLiteral("已筛选") : QStringLiteral("未筛选"));
    button->setObjectName(QStringLiteral("ppStarFilterToggle"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(30);
    button->setIcon(QIcon(pp_title_glyphs::render(PpTitleGlyph::Filter, colour, 12, button->devicePixelRatioF())));
    button->setIconSize(QSize(12, 12));
    button->setFont(pointFont(button->font(), 13));
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: rgba(255, 255, 255, 20); border: none; "
                                         "border-radius: 4px; padding: 0 10px; text-align: left; }"
                                         "QPushButton:hover { background: rgba(255, 255, 255, 38); }")
                              .arg(colour.name()));
    connect(button, &QPushButton::clicked, this, [this] {
      if (_controller) _controller->toggleStarFilter();
    });
    return button;
  }
  struct Entry {
    QString name;
    int count;
    std::int64_t value;
  };
  // In pass mode "全部照片" is left out, while "已选照片" is added in either case, so the list has at
  // least one entry and back() below is valid.
  std::vector<Entry> shown;
  if (!controller.isPassMode())
    shown.push_back({QStringLiteral("全部照片"), static_cast<int>(controller.photos().size()), 0});
  shown.push_back({QStringLiteral("已选照片"), controller.getSelectedCount(), 1});
  std::vector<MenuEntry> entries;
  // The fallback when no entry matches the condition: in pass mode with condition 0 the face shows
  // "已选照片". Outside it, with 120 photos, 30 of them selected and condition 0, the loop switches
  // the face to "全部照片 120", and the menu lists that and "已选照片 30".
  Entry current = shown.back();
  for (const Entry& entry : shown) {
    if (entry.value == controller.condition()) current = entry;
    entries.emplace_back(MenuItem{entry.name + u' ' + QString::number(entry.count), {}, {},
                                  entry.value == controller.condition(), [controller = _controller, value = entry.value] {
                                    if (controller) controller->changeCondition(value);
                                  }});
  }
  auto* dropDown = new MyDropDownButton(
      [current](MyDropDownButton::OpenFunction open) {
        // The count at half white.
        auto face = std::make_unique<PpChevronFace>(
            QStringLiteral("%1 <span style=\"color: rgba(255,255,255,128);\">%2</span>").arg(current.name).arg(current.count),
            14, 30, std::move(open));
        face->setObjectName(QStringLiteral("ppConditionFace"));
        return face;
      },
      std::move(entries));
  dropDown->setObjectName(QStringLiteral("ppConditionDropDown"));
  return dropDown;
}

QWidget* PickPhotoTitleBar::_buildExportGroup() {
  auto* group = new QWidget;
  group->setObjectName(QStringLiteral("ppExportGroup"));
  const PickPhotoController& controller = *_controller;
  const std::int64_t phase = controller.project().pickPhase;
  const bool starMode = controller.pickMode() == 1;
  const bool confirmed = phase == pp_pick_phase::kPicked || phase == pp_pick_phase::kDone;
  // Export needs a finished pick and something to write. With phase kPicked outside star mode, 0
  // selected photos keep the group hidden and 1 shows it; in star mode a single star or flag is
  // enough, whatever the selection.
  const bool shown = confirmed && (starMode ? controller.hasAnyStarOrFlag() : controller.getSelectedCount() > 0);
  if (!shown) {
    // An empty widget of width 0 instead of null, so that the slot still receives a widget and
    // takes no room.
    group->setFixedWidth(0);
    return group;
  }
  auto* row = new QHBoxLayout(group);
  row->setContentsMargins(kGap, 0, kGap, 0);
  row->setSpacing(10);
  auto* txt = exportButton(QStringLiteral("导出TXT"), QStringLiteral("ppExportTxt"), 80, false);
  auto* excel = exportButton(QStringLiteral("导出Excel"), QStringLiteral("ppExportExcel"), 90, false);
  auto* photos = exportButton(QStringLiteral("导出选片"), QStringLiteral("ppExportPhotos"), 110, true);
  row->addWidget(txt);
  row->addWidget(excel);
  row->addWidget(photos);
  // Each click handler that opens a dialog holds its own copy of the services, taken at this
  // build.
  const PpExportServices services = _deps.exports;
  if (starMode) {
    connect(txt, &QPushButton::clicked, this, [this, services] {
      if (_controller) showStarExportTxtDialog(this, *_controller, services);
    });
    connect(excel, &QPushButton::clicked, this, [this, services] {
      if (_controller) showStarExportExcelDialog(this, *_controller, services);
    });
    connect(photos, &QPushButton::clicked, this, [this, services] {
      if (_controller) showStarExportDialog(this, *_controller, services);
    });
  } else {
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on to its end
    // without being awaited.
    connect(txt, &QPushButton::clicked, this, [this] { exportTxt(); });
    connect(excel, &QPushButton::clicked, this, [this] { exportExcel(); });
    photos->setEnabled(controller.getSelectedCount() > 0);
    connect(photos, &QPushButton::clicked, this, [this, services] {
      if (_controller) showExportPhotosDialog(this, *_controller, services);
    });
  }
  return group;
}

void PickPhotoTitleBar::_openDisplayOptions() {
  // The panel's callbacks hold this guarded pointer, not the bar: once the controller is gone,
  // reading gives default options and the setters do nothing.
  QPointer<PickPhotoController> controller = _controller;
  auto body = std::make_unique<PickListDisplayFlyoutBody>(
      [controller] {
        if (!controller) return PickListDisplayOptions{};
        return PickListDisplayOptions{.listLayout = controller->listLayout(),
                                        .thumbFit = controller->thumbFit(),
                                        .showPhotoInfo = controller->showPhotoInfo()};
      },
      PickListDisplayActions{
          .setPickListLayout = [controller](int value) { if (controller) controller->setPickListLayout(value); },
          .setPickThumbFit = [controller](int value) { if (controller) controller->setPickThumbFit(value); },
          .setPickShowPhotoInfo = [controller](int value) { if (controller) controller->setPickShowPhotoInfo(value); },
      });
  // Taken before the body is moved into the flyout, after which the unique_ptr here is empty.
  // rebuild() uses it to refresh the panel.
  _displayBody = body.get();
  _displayFlyout->showPanel(_displayButton, _displayButton->mapToGlobal(QPoint(0, _displayButton->height() + 4)),
                            std::move(body), FlyoutOptions{.barrierColor = kBarrier, .dismissWithEsc = true});
}

void PickPhotoTitleBar::_openShareMenu() {
  std::vector<MenuEntry> entries;
  for (const bool delivery : {false, true}) {
    entries.emplace_back(MenuItem{delivery ? QStringLiteral("交付分享") : QStringLiteral("选片分享"), {}, {}, false,
                                  [this, delivery] { _share(delivery); }});
  }
  const QPoint below = _shareButton->mapToGlobal(QPoint(_shareButton->width() / 2, _shareButton->height() + 4));
  QMenu* menu = _shareFlyout->showMenu(_shareButton, below, entries, FlyoutOptions{.barrierColor = kBarrier, .dismissWithEsc = true});
  // The final place depends on the menu's own size, which is known only once the menu exists, so
  // it opens at a point below the button and is then moved. No menu, no move.
  if (menu != nullptr) menu->move(screenPopupTopLeftAt(*_shareButton, menu->sizeHint(), 4));
}

// Opens the share dialog for picking or for delivery. If the server is off, its dialog comes
// first, and the share dialog follows only when the server is on afterwards.
QCoro::Task<> PickPhotoTitleBar::_share(bool delivery) {
  QPointer<PickPhotoTitleBar> self(this);
  _shareFlyout->dismissIfOpen();
  QPointer<Server> server = _deps.server;
  if (!server || !server->ipv6EnabledByConfig() || !_controller) co_return;
  // Read before any suspension, so the share dialog gets the project that was open at the click,
  // even if the controller has gone by then.
  const std::int64_t projectId = _controller->project().id;
  if (!ppServerSwitchedOn(server)) {
    if (!_deps.hooks.showRemotePickServerDialog) co_return;
    auto showing = _deps.hooks.showRemotePickServerDialog(this);
    co_await showing;
    // Closed without switching on: neither share dialog opens.
    if (!self || !server || !ppServerSwitchedOn(server)) co_return;
  }
  // Reached with the bar alive and the server on, either from the start or after the wait. A hook
  // that was not supplied means nothing opens.
  const auto& open = delivery ? self->_deps.hooks.showPickDeliveryDialog : self->_deps.hooks.showPickRemoteQrDialog;
  if (open) open(self, projectId);
}

QCoro::Task<> PickPhotoTitleBar::exportTxt() {
  QPointer<PickPhotoController> controller = _controller;
  // The list is read when the bytes are asked for, after the question and the file chooser, not at
  // the click. The controller may be gone by then, hence the guarded pointer; the text export then
  // gets an empty list.
  auto exporting = _exportList(QStringLiteral("确定将已选照片导出到TXT吗？"), QStringLiteral("仅将已选照片的文件名导出到txt文件中"),
                               QStringLiteral("txt"), [controller]() -> std::expected<QByteArray, QString> {
                                 return ppNamesText(controller ? controller->selectedNameList() : QStringList());
                               });
  co_await exporting;
}

QCoro::Task<> PickPhotoTitleBar::exportExcel() {
  QPointer<PickPhotoController> controller = _controller;
  auto exporting = _exportList(QStringLiteral("确定将已选照片导出到Excel吗？"),
                               QStringLiteral("将已选照片的文件名、标签、备注导出到Excel文件中"), QStringLiteral("xlsx"),
                               [controller]() -> std::expected<QByteArray, QString> {
                                 // Unlike the text export, a closed page is returned as an error
                                 // here, so no workbook is made from nothing.
                                 if (!controller) return std::unexpected(QStringLiteral("选片页已关闭"));
                                 return ppSelectionWorkbook(copiesOfPhotos(controller->selectedPhotoList()));
                               });
  co_await exporting;
}

// Shared by both list exports: checks the selection, asks, lets the user choose a path, then
// writes. The parameters are taken by value because a coroutine keeps them in its frame across
// suspensions, where references to the callers' temporaries could dangle.
QCoro::Task<> PickPhotoTitleBar::_exportList(QString title, QString content, QString extension, PpExportFileBytes bytes) {
  QPointer<PickPhotoTitleBar> self(this);
  const PpExportServices services = _deps.exports;
  // The group can be on screen with a selection that has since become empty, so the count is
  // tested again; without a feedback service the export ends silently.
  if (!_controller || _controller->getSelectedCount() == 0) {
    if (services.feedback != nullptr)
      services.feedback->showInfoBar({.content = {}, .title = QStringLiteral("尚未选择任何照片"),
                                      .severity = InfoBarSeverity::Warning, .seconds = std::nullopt});
    co_return;
  }
  auto asking = ppConfirm(_deps.confirm, this, std::move(title), std::move(content), 20);
  // A refusal or a bar destroyed during the question ends the export. From here on only locals and
  // parameters are used, so no later step needs to test self again.
  if (!co_await asking || !self) co_return;
  std::optional<QString> path;
  {
    // Held for this block only: the overlay covers the page while the chooser is open and is
    // released before the writing starts.
    const LoadingOverlayHold overlay;
    // The extension arrives without its dot: "txt" becomes ".txt" for the suggested name and stays
    // "txt" for the file types. The clock is dereferenced, so it must be set.
    auto choosing = services.pickers.pickSavePath(
        ppListExportName(QStringLiteral("已选照片_"), *services.clock, u'.' + extension), ppListExportTypes(extension));
    path = co_await choosing;
  }
  // A cancelled chooser gives the overlay back and writes nothing.
  if (!path || path->isEmpty()) co_return;
  auto writing = ppWriteListExport(services, *path, std::move(bytes));
  co_await writing;
}
