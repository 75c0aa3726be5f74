/*
 * Builds the inpaint editor's widgets once and then refreshes them from the state object, to which
 * the page serves as the view. Changes arrive at stateChanged(), which queues a single rebuild();
 * that picks the loading, empty or content page and makes the photo list anew. Thumbnails follow
 * on their own path: items near the view are requested, and each square is put in by photo path
 * when its decode ends. Tasks started by buttons are handed to the state through run(). After an
 * await, or in a queued call, the page may already be closing, which _disposed marks.
 */
#include "inpaint/page/ip_project_detail_page.h"

#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

#include "inpaint/data/ip_image_repository.h"
#include "inpaint/data/ip_project_repository.h"
#include "inpaint/page/ip_canvas_area.h"
#include "inpaint/page/ip_editor_keys.h"
#include "inpaint/page/ip_folder_images.h"
#include "inpaint/page/ip_mask_canvas.h"
#include "inpaint/page/ip_photo_list_item.h"
#include "inpaint/page/ip_photo_list_scroll.h"
#include "inpaint/page/ip_photo_list_thumbnails.h"
#include "page/component/common/custom_slider.h"
#include "page/component/common/desktop_image_drop_target.h"
#include "page/component/common/page_key_scope.h"
#include "page/component/common/panel_scroll_bar.h"
#include "page/component/common/progress_ring.h"
#include "page/component/common/reveal_or_say.h"
#include "page/component/common/view_util_dialogs.h"
#include "page/component/common/view_util_loading.h"
#include "utils/view_util.h"

namespace {

const QColor kCurrentBorder(0x00, 0xE6, 0x4B);
const QColor kRepairedBadge(0x00, 0xAA, 0x44, 0xCC);
constexpr int kThumbnail = IpPhotoListThumbnails::kSide;
constexpr int kThumbnailsAhead = 90;  // thumbnails are decoded one item before they scroll into view
// The 80 pixel thumbnail plus the list layout's 10 pixel margin on either side.
constexpr int kListWidth = 100;
constexpr int kPanelWidth = 300;

// Error shares the final return, so the switch needs no default and a compiler can still warn when
// an enumerator is added.
InfoBarSeverity severityOf(IpDetailView::Severity severity) {
  switch (severity) {
    case IpDetailView::Severity::Success:
      return InfoBarSeverity::Success;
    case IpDetailView::Severity::Warning:
      return InfoBarSeverity::Warning;
    case IpDetailView::Severity::Error:
      break;
  }
  return InfoBarSeverity::Error;
}

// Made without a parent; the layout it is added to gives it one and with that an owner.
QWidget* divider(bool vertical) {
  auto* line = new QWidget;
  line->setStyleSheet(QStringLiteral("background: #333;"));
  if (vertical) {
    line->setFixedWidth(1);
  } else {
    line->setFixedHeight(1);
  }
  return line;
}

// The thumbnail with the current frame and the repaired check painted on.
QPixmap decorated(const QPixmap& thumbnail, bool current, bool repaired) {
  QPixmap shown(kThumbnail, kThumbnail);
  // Filled first because a photo without a square comes as a null pixmap, which draws nothing and
  // leaves the tile black.
  shown.fill(Qt::black);
  QPainter painter(&shown);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.drawPixmap(0, 0, thumbnail);
  if (current) {
    painter.setPen(QPen(kCurrentBorder, 3));
    // Half of the 3 pixel pen falls on either side of the outline, so the inset of 1.5 keeps the
    // frame inside the tile: 1.5 + 77 + 1.5 = 80.
    painter.drawRect(QRectF(1.5, 1.5, kThumbnail - 3, kThumbnail - 3));
  }
  if (repaired) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(kRepairedBadge);
    painter.drawEllipse(QRectF(4, 4, 16, 16));
    painter.setPen(QPen(Qt::white, 2));
    painter.drawPolyline(QPolygonF({QPointF(8, 12), QPointF(11, 15), QPointF(16, 9)}));
  }
  return shown;
}

const QStringList& shortcutTexts() {
  static const QStringList texts = {"减小笔刷半径：[",  "增大笔刷半径：]",  "涂抹：鼠标左键",
                                    "擦除：鼠标右键",   "撤销：Ctrl+Z",     "重做：Ctrl+Shift+Z / Ctrl+Y",
                                    "平移：Ctrl+左键拖动", "清空蒙版：Ctrl+R", "添加图片：Ctrl+O",
                                    "切换照片：↑ / ↓",  "单张修复：Enter",  "批量修复：Ctrl+Enter"};
  return texts;
}

}  // namespace

IpProjectDetailPage::IpProjectDetailPage(IpProjectDetailPageDeps deps, IpProject project, QStringList initialImportPaths,
                                         QWidget* parent)
    : QWidget(parent), _deps(std::move(deps)) {
  // Made before the state and the first rebuild(), since the photo list reads its squares from
  // here.
  _thumbnails = new IpPhotoListThumbnails(_deps.decodeThumbnail, this);
  _thumbnails->onReady = [this](const QString& path) { thumbnailReady(path); };
  _state = std::make_unique<IpProjectDetailState>(
      IpProjectDetailDeps{.view = *this,
                          .project = std::move(project),
                          .projects = std::make_shared<IpProjectRepository>(_deps.database, _deps.clock),
                          .images = std::make_shared<IpImageRepository>(_deps.database, _deps.clock),
                          .service = _deps.service,
                          .events = _deps.events,
                          .telemetry = _deps.telemetry,
                          .pickers = _deps.pickers,
                          .clock = _deps.clock},
      std::move(initialImportPaths));
  // Takes a reference to the state, so the state has to exist first. Its callback leads to the
  // same queued rebuild as a change reported by the state.
  _keys = std::make_unique<IpEditorKeys>(*_state, _deps.clock, [this] { stateChanged(); });
  _keyScope = std::make_unique<PageKeyScope>(*this, [this](QKeyEvent& event) { return _keys->handleKey(event); });
  setObjectName(QStringLiteral("ipProjectDetailPage"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#ipProjectDetailPage { background: #1c1c1e; } QLabel { color: #e5e5e5; }"
                               "QScrollArea, QScrollArea > QWidget > QWidget { background: #1c1c1e; }"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(buildTitleBar());
  layout->addWidget(divider(false));
  _body = new QStackedWidget;
  _loading = new QLabel(QStringLiteral("加载中..."));
  static_cast<QLabel*>(_loading)->setAlignment(Qt::AlignCenter);
  _content = buildContent();
  _empty = new QWidget;
  _emptyLayout = new QVBoxLayout(_empty);
  _emptyLayout->setAlignment(Qt::AlignCenter);
  _body->addWidget(_loading);
  _body->addWidget(_content);
  _body->addWidget(_empty);
  // The target wraps the whole stack, so images can be dropped on the empty page as well as on the
  // content. Without an isTopmost hook the page counts as topmost.
  _dropTarget = new DesktopImageDropTarget(
      _body, [this](std::vector<DropItem> items) { return _state->handleDesktopDropImport(std::move(items)); },
      [this](const QWidget* view) { return !_deps.isTopmost || _deps.isTopmost(view); }, true);
  layout->addWidget(_dropTarget, 1);
  // The first fill runs at once instead of being queued. It touches the title bar, the stack and
  // the parameter panel, so it has to stay after all of them are built.
  rebuild();
}

IpProjectDetailPage::~IpProjectDetailPage() {
  // Set before dispose(), so a change reported while the state shuts down no longer queues a
  // rebuild.
  _disposed = true;
  _state->dispose();
  // The body (the canvas among it) goes while the state it reports to still lives: closing a window that
  // holds this page moves the focus away from the canvas, and the canvas tells the state.
  delete _dropTarget;
}

QCoro::Task<> IpProjectDetailPage::started() {
  auto starting = _state->bootstrap();
  co_await starting;
}

QWidget* IpProjectDetailPage::buildTitleBar() {
  auto* bar = new QWidget;
  bar->setFixedHeight(44);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(16, 0, 8, 0);
  _title = new QLabel(_state->project().name);
  _count = new QLabel;
  _export = new QPushButton(QStringLiteral("导出"));
  _close = new QPushButton(QStringLiteral("✕"));
  _close->setFlat(true);
  _close->setStyleSheet(QStringLiteral("color: #e5e5e5; font-size: 16px;"));
  row->addWidget(_title);
  row->addStretch(1);
  row->addWidget(_count);
  row->addWidget(_export);
  row->addWidget(_close);
  connect(_export, &QPushButton::clicked, this, [this] { run(_state->startExport()); });
  connect(_close, &QPushButton::clicked, this, [this] { run(_state->tryClose()); });
  return bar;
}

QWidget* IpProjectDetailPage::buildContent() {
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* column = new QWidget;
  column->setFixedWidth(kListWidth);
  auto* columnLayout = new QVBoxLayout(column);
  columnLayout->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  _listScroll = scroll;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The thumb shows only while the pointer is over the list, in the list's right padding.
  _listBar = overlayPanelScrollBar(*scroll, *scroll, _deps.clock);
  // Scrolling changes which items are near the view, and so does a new range after a rebuild or a
  // resize; both signals therefore ask again.
  connect(scroll->verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this] { queueThumbnailRequests(); });
  connect(scroll->verticalScrollBar(), &QAbstractSlider::rangeChanged, this, [this] { queueThumbnailRequests(); });
  _list = new QWidget;
  _listLayout = new QVBoxLayout(_list);
  // These margins, the spacing below and the 80 pixel items must agree with the constants in
  // ip_photo_list_scroll.cpp, which works out positions without asking the layout. Item 2 is taken
  // to start at 2 × 90 + 10 = 190.
  _listLayout->setContentsMargins(10, 10, 10, 10);
  _listLayout->setSpacing(10);
  scroll->setWidget(_list);
  columnLayout->addWidget(scroll, 1);
  columnLayout->addWidget(divider(false));
  auto* add = new QPushButton(QStringLiteral("＋"));
  add->setToolTip(QStringLiteral("添加图片"));
  connect(add, &QPushButton::clicked, this, [this] { run(_state->addFilesViaDialog()); });
  columnLayout->addWidget(add);
  _area = new IpCanvasArea(*_state);
  _canvas = _area->canvas();
  row->addWidget(column);
  row->addWidget(divider(true));
  row->addWidget(_area, 1);
  row->addWidget(divider(true));
  row->addWidget(buildParamPanel());
  return content;
}

QWidget* IpProjectDetailPage::buildParamPanel() {
  auto* panel = new QWidget;
  panel->setFixedWidth(kPanelWidth);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(16, 16, 16, 16);
  // The brush controls and the shortcut list share one widget so that rebuild() can disable and
  // dim them together, apart from the repair buttons.
  _brushSection = new QWidget;
  auto* brush = new QVBoxLayout(_brushSection);
  brush->setContentsMargins(0, 0, 0, 0);
  _brushLabel = new QLabel;
  _slider = new CustomSlider(CustomSliderConfig{}, _deps.clock);
  brush->addWidget(_brushLabel);
  brush->addWidget(_slider);
  brush->addSpacing(12);
  brush->addWidget(new QLabel(QStringLiteral("快捷键：")));
  for (const QString& text : shortcutTexts()) {
    auto* line = new QLabel(text);
    line->setStyleSheet(QStringLiteral("color: #8e8e93; font-size: 11px;"));
    brush->addWidget(line);
  }
  _brushDimming = new QGraphicsOpacityEffect(_brushSection);
  _brushDimming->setOpacity(1.0);
  // The widget takes ownership of the effect; rebuild() later changes only its opacity.
  _brushSection->setGraphicsEffect(_brushDimming);
  layout->addWidget(_brushSection);
  layout->addStretch(1);
  _single = new QPushButton(QStringLiteral("单张修复"));
  _single->setStyleSheet(QStringLiteral("QPushButton { background: #00b050; color: white; padding: 8px; }"
                                        "QPushButton:disabled { background: #2f4f3a; color: #888; }"));
  _singleSpinner = addRingBeforeButtonText(
      _single, 14, QFontMetrics(_single->font()).horizontalAdvance(_single->text()) + 36);
  _batch = new QPushButton(QStringLiteral("批量修复"));
  layout->addWidget(_single);
  layout->addWidget(_batch);
  connect(_single, &QPushButton::clicked, this, [this] { run(_state->runInpaint()); });
  connect(_batch, &QPushButton::clicked, this, [this] { run(_state->onBatchRepairPressed()); });
  return panel;
}

void IpProjectDetailPage::rebuild() {
  const IpProjectDetailState& state = *_state;
  const auto repaired = std::ranges::count_if(state.images(), &IpImageEditState::hasEdits);
  const bool hasPhotos = !state.images().empty();
  _count->setVisible(hasPhotos);
  _export->setVisible(hasPhotos);
  _count->setText(QStringLiteral("已修复 %1/%2").arg(repaired).arg(state.images().size()));
  _export->setEnabled(state.canExport());
  // Tested before the empty list, because a list still being loaded may hold no photos yet and
  // would bring up the import box. The early return leaves the content widgets as they were until
  // a later rebuild.
  if (state.loadingImages()) {
    _body->setCurrentWidget(_loading);
    return;
  }
  if (!hasPhotos) {
    rebuildEmptyState();
    _body->setCurrentWidget(_empty);
    return;
  }
  _body->setCurrentWidget(_content);
  rebuildPhotoList();
  const IpImageEditState* current = state.current();
  // Without a current photo the size is none, and the brush label and slider helpers are given
  // that instead of a zero size.
  const std::optional<QSizeF> photo =
      current ? std::optional(QSizeF(current->width, current->height)) : std::nullopt;
  _brushLabel->setText(ipBrushLabel(photo, state.brushRatio()));
  // Set anew at each rebuild because the callbacks in it hold the photo's size; an old one would
  // convert radii for the previous photo.
  _slider->setConfig(brushSliderConfig(photo, state.brushRatio()));
  const bool busy = state.isRepairing() || state.isBatchRepairing();
  _brushSection->setEnabled(!busy);
  // Disabling stops the input, but the labels have a fixed style sheet colour, so the opacity is
  // what shows them as inactive.
  _brushDimming->setOpacity(busy ? 0.5 : 1.0);
  // Only a single repair turns the ring; a batch run disables the brush section without it.
  _singleSpinner->setVisible(state.isRepairing());
  _single->setEnabled(!state.isRepairing() && state.canRunSingleInpaint());
  _batch->setEnabled(state.canRunBatchInpaint());
  _area->refresh();
}

// The slider runs over the brush's range; its readout is the radius the label names, and a typed radius sets
// the ratio that gives it on this photo.
CustomSliderConfig IpProjectDetailPage::brushSliderConfig(std::optional<QSizeF> photo, double brushRatio) {
  constexpr double kSpan = IpEditorKeys::kMaxBrushRatio - IpEditorKeys::kMinBrushRatio;
  // Maps the slider linearly onto the ratio: position 0 gives the smallest ratio, 1 the largest
  // and 0.5 the middle of the two.
  const auto ratioAt = [](double position) { return position * kSpan + IpEditorKeys::kMinBrushRatio; };
  const auto positionOf = [](double ratio) {
    // A ratio outside the range lands on the nearer end, so a typed radius that is too large moves
    // the slider to 1 instead of being refused.
    return std::min(1.0, std::max(0.0, (ratio - IpEditorKeys::kMinBrushRatio) / kSpan));
  };
  CustomSliderConfig slider;
  slider.value = positionOf(brushRatio);
  slider.onChanged = [this, ratioAt](double value) {
    _state->setBrushRatio(ratioAt(value));
    // The rebuild this queues brings the label and the slider's own configuration in line with the
    // new ratio.
    stateChanged();
  };
  // The photo's size is captured by value, as the slider keeps this function after the call that
  // built it has returned.
  slider.valueFormatter = [photo, ratioAt](double value) {
    return QString::number(ipBrushLabelRadius(photo, ratioAt(value)));
  };
  slider.valueParser = [photo, positionOf](const QString& text) -> std::optional<double> {
    bool ok = false;
    const double typed = text.toDouble(&ok);
    // Text that is not a number gives no position at all, which keeps it apart from a number that
    // is merely out of range.
    if (!ok) return std::nullopt;
    return positionOf(ipBrushRatioForRadius(photo, typed));
  };
  return slider;
}

void IpProjectDetailPage::rebuildPhotoList() {
  const int hovered = _hoveredPhoto;  // removing the old items may report the pointer leaving them
  // Emptied before the widgets are deleted, so nothing called during the deletions can reach a
  // dangling item through this list.
  _listItems.clear();
  // takeAt() only detaches an entry, so both the widget and the layout item are freed here. The
  // trailing stretch has no widget, and deleting null does nothing.
  while (QLayoutItem* item = _listLayout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  _hoveredPhoto = hovered;
  const std::vector<IpImageEditState>& photos = _state->images();
  for (std::size_t i = 0; i < photos.size(); ++i) {
    // The handlers keep the index their item was made with. It is right only while the photos keep
    // their order, so a change to the list has to be followed by a rebuild.
    const int index = int(i);
    auto* item = new IpPhotoListItem(
        decoratedThumbnail(index), !_state->anyRunActive(), index == _hoveredPhoto,
        IpPhotoListItem::Handlers{.select = [this, index] { _state->selectImage(index); },
                                  .remove =
                                      [this, index] {
                                        // Once photo 2 is gone, photo 3 takes its index; a
                                        // remembered hover of 2 would then show the delete button
                                        // on a different photo.
                                        _hoveredPhoto = -1;
                                        run(_state->removeImage(index));
                                      },
                                  .hoverChanged =
                                      [this, index](bool hovered) {
                                        // Leaving clears the hover only if it is still this
                                        // item's: when item 4 reports the pointer before item 3
                                        // reports its loss, 4 stays remembered.
                                        if (hovered) {
                                          _hoveredPhoto = index;
                                        } else if (_hoveredPhoto == index) {
                                          _hoveredPhoto = -1;
                                        }
                                      }});
    item->setAccessibleName(QStringLiteral("photo %1").arg(i));
    _listLayout->addWidget(item);
    _listItems.push_back(item);
  }
  // Takes up the spare height below a short list. Without it the layout could spread the items,
  // and their places would no longer match the computed ones.
  _listLayout->addStretch(1);
  queueThumbnailRequests();
}

// The photo's square once it is decoded (black until then) with its frame and badge.
QPixmap IpProjectDetailPage::decoratedThumbnail(int index) const {
  const IpImageEditState& photo = _state->images()[std::size_t(index)];
  // Asks ready() and not request(), so rebuilding a long list starts no decodes for items far out
  // of view.
  return decorated(_thumbnails->ready(photo.path).value_or(QPixmap()), index == _state->currentIndex(),
                   photo.hasEdits);
}

// Once the list has come to rest for this turn of the event loop: a fast scroll decodes only where it stops.
void IpProjectDetailPage::queueThumbnailRequests() {
  // Many scroll steps in one turn of the event loop share a single queued call.
  if (_thumbnailRequestsQueued) return;
  _thumbnailRequestsQueued = true;
  QMetaObject::invokeMethod(this, [this] {
    // Cleared before the request, so a scroll reported during it can queue the next one.
    _thumbnailRequestsQueued = false;
    requestThumbnailsInView();
  }, Qt::QueuedConnection);
}

// Starts the decodes of the items in view and of those about to scroll in; the others wait.
void IpProjectDetailPage::requestThumbnailsInView() {
  const std::vector<IpImageEditState>& photos = _state->images();
  if (_listItems.empty() || _listItems.size() != photos.size()) return;  // a rebuild is queued: it asks again
  // At offset 0 with a view 600 high, the margin of 90 extends the bottom to 690, and the range is
  // [0, 8): item 7 starts at 640, item 8 only at 730.
  const IpPhotoListRange near = ipPhotoListItemsNear(_listScroll->verticalScrollBar()->value(),
                                                     _listScroll->viewport()->height(), kThumbnailsAhead,
                                                     int(_listItems.size()));
  for (int index = near.first; index < near.last; ++index) {
    if (_thumbnails->ready(photos[std::size_t(index)].path)) continue;
    // A square comes back here only if the photo can be cut or was cut already; otherwise the icon
    // is set by thumbnailReady() when the decode ends.
    if (_thumbnails->request(photos[std::size_t(index)].path)) _listItems[std::size_t(index)]->setIcon(decoratedThumbnail(index));
  }
}

// A decode ended: the items showing that photo now (it may have moved or gone meanwhile) show it.
void IpProjectDetailPage::thumbnailReady(const QString& path) {
  const std::vector<IpImageEditState>& photos = _state->images();
  if (_listItems.size() != photos.size()) return;  // a rebuild is queued: it shows the square
  // The search goes on after a match, so a path that is listed twice gets its square in both
  // places.
  for (std::size_t index = 0; index < photos.size(); ++index) {
    if (photos[index].path == path) _listItems[index]->setIcon(decoratedThumbnail(int(index)));
  }
}

void IpProjectDetailPage::rebuildEmptyState() {
  // The page's contents depend on the model's state, so the old widgets are removed and one of
  // three variants is built: checking, import or download.
  while (QLayoutItem* item = _emptyLayout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const auto addLabel = [this](const QString& text) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    _emptyLayout->addWidget(label);
  };
  if (_state->checkingModel()) {
    addLabel(QStringLiteral("正在检查模型..."));
  } else if (_state->modelReady()) {
    auto* box = new QPushButton(QStringLiteral("＋"));
    box->setFixedSize(200, 200);
    box->setStyleSheet(QStringLiteral("QPushButton { border: 2px dashed #555; color: #aaa; font-size: 48px; }"
                                      "QPushButton:hover { border-color: #999; }"));
    box->setObjectName(QStringLiteral("ipImportBox"));
    // The clicked signal carries no position, so eventFilter() records where the box was pressed.
    box->installEventFilter(this);
    connect(box, &QPushButton::clicked, this, [this] {
      // Asked again at the click, because the model's state may have changed since this box was
      // built.
      if (!_state->modelReady()) {
        showInfoBar(Severity::Warning, {}, QStringLiteral("模型未准备好，暂时无法导入照片"));
        return;
      }
      // With the mouse, the press comes before the click, so the menu opens at the point just
      // recorded.
      showUploadMenu(_lastBoxTap);
    });
    _emptyLayout->addWidget(box, 0, Qt::AlignCenter);
    addLabel(QStringLiteral("点击导入需要修复的照片（jpg,png）"));
  } else {
    addLabel(QStringLiteral("首次使用穿帮修复需下载模型文件"));
    auto* download = new QPushButton(QStringLiteral("下载模型"));
    connect(download, &QPushButton::clicked, this, [this] { run(_state->onDownloadModelPressed()); });
    _emptyLayout->addWidget(download, 0, Qt::AlignCenter);
    addLabel(QStringLiteral("下载完成后可导入照片（jpg,png）"));
  }
}

// A button's handler cannot await, so the task is given to the state instead of being dropped when
// the handler returns.
void IpProjectDetailPage::run(QCoro::Task<> task) { _state->keep(std::move(task)); }

bool IpProjectDetailPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && watched->objectName() == QLatin1String("ipImportBox")) {
    _lastBoxTap = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
  }
  // The press is only observed: the event goes on to the button, which still needs it to produce
  // its click.
  return QWidget::eventFilter(watched, event);
}

void IpProjectDetailPage::showUploadMenu(QPoint globalPos) {
  const std::vector<MenuEntry> entries = {
      MenuItem{.text = QStringLiteral("选择文件夹"),
               .leading = style()->standardIcon(QStyle::SP_DirIcon),
               .trailing = {},
               .selected = false,
               .onPressed = [this] { run(importFolder()); }},
      MenuItem{.text = QStringLiteral("选择照片"),
               .leading = style()->standardIcon(QStyle::SP_FileIcon),
               .trailing = {},
               .selected = false,
               .onPressed = [this] { run(_state->addFilesViaDialog()); }}};
  _uploadFlyout.showMenu(this, globalPos, entries, FlyoutOptions{.barrierColor = QColor(0, 0, 0, 40)});
}

QCoro::Task<> IpProjectDetailPage::importFolder() {
  if (!_deps.pickers.pickFolder) co_return;
  // The page may be destroyed while the coroutine is suspended. This pointer lives in the
  // coroutine's frame and turns null then, whereas `this` would dangle.
  const QPointer<IpProjectDetailPage> self(this);
  auto picking = _deps.pickers.pickFolder();
  const std::optional<QString> folder = co_await picking;
  // The pointer has to be tested first, since _disposed is a member and can be read only while the
  // page exists. A cancelled choice, given as none or as an empty path, ends quietly.
  if (!self || _disposed || !folder || folder->isEmpty()) co_return;
  if (!QFileInfo(*folder).isDir()) {
    showInfoBar(Severity::Error, QStringLiteral("目录不存在："), *folder);
    co_return;
  }
  QStringList paths;
  {
    // The hold lives only in this block, so it is over before the warning is shown or the import
    // starts.
    const LoadingOverlayHold overlay(QStringLiteral("正在从 ") + *folder + QStringLiteral(" 中加载图片..."));
    auto walking = ipFolderImagePaths(*folder);
    paths = co_await walking;
  }
  // Walking the folder suspended the coroutine again, so the earlier check no longer counts.
  if (!self || _disposed) co_return;
  if (paths.isEmpty()) {
    showInfoBar(Severity::Warning, {}, QStringLiteral("未找到任何图片文件"));
    co_return;
  }
  auto importing = _state->importPaths(std::move(paths));
  co_await importing;
}


void IpProjectDetailPage::showInfoBar(Severity severity, const QString& title, const QString& content) {
  // Without a view the message is dropped, and callers need no check of their own.
  if (_deps.view) {
    _deps.view->showInfoBar(
        InfoBarOptions{.content = content, .title = title, .severity = severityOf(severity), .seconds = std::nullopt});
  }
}

std::function<void(int, int)> IpProjectDetailPage::beginProgress(const QString& message) {
  return ViewUtilLoading::showLoadingWithProgressBar(message);
}

void IpProjectDetailPage::endProgress() { ViewUtilLoading::release(); }

QCoro::Task<bool> IpProjectDetailPage::confirm(QString title, QString content) {
  // A confirm hook takes the place of the dialog entirely; the dialog below is used only when
  // there is none.
  if (_deps.confirm) {
    auto asking = _deps.confirm(std::move(title), std::move(content));
    co_return co_await asking;
  }
  ConfirmDialogOptions options;
  options.content = std::move(content);
  auto asking = ViewUtilDialogs::askConfirmation(this, title, std::move(options));
  co_return co_await asking;
}

QCoro::Task<bool> IpProjectDetailPage::downloadModels(QString featureTitle, MissingModelFiles missing) {
  // Without a download hook the answer is false, the same as a hook that reports no success.
  if (!_deps.downloadModels) co_return false;
  auto downloading = _deps.downloadModels(this, std::move(featureTitle), std::move(missing));
  co_return co_await downloading;
}

QCoro::Task<> IpProjectDetailPage::openFolder(QString folder) {
  if (!_deps.openFolder) co_return;
  auto opening = openFolderOrSay(QPointer<QWidget>(this), revealSayOn(_deps.view), std::move(folder), _deps.openFolder);
  co_await opening;
}

void IpProjectDetailPage::stateChanged() {
  // Three changes in one turn of the event loop give one rebuild, which reads the state as it is
  // after the last of them.
  if (_disposed || _rebuildQueued) return;
  _rebuildQueued = true;
  // Queued because the caller may be the click handler of a list item, and rebuild() deletes those
  // items; run in place, it would destroy the button that is still sending its signal.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before rebuild(), so a change reported while it runs queues another one instead
        // of being lost.
        _rebuildQueued = false;
        rebuild();
      },
      Qt::QueuedConnection);
}

void IpProjectDetailPage::scrollPhotoListTo(int index) {
  // After the rebuild that the selection queued, so the list has its new extent.
  QMetaObject::invokeMethod(
      this,
      [this, index] {
        if (_disposed) return;
        QScrollBar* bar = _listScroll->verticalScrollBar();
        // Applies the pending layout now instead of on a later event, so the list's size is
        // settled before the bar's maximum is read.
        _list->layout()->activate();
        // Item 9 spans 820 to 900; from offset 0 in a view 600 high the target is 900 - 600 = 300,
        // if the maximum allows it. An item wholly in view gives none and the list stays put.
        const std::optional<int> target =
            ipPhotoListScrollTarget(index, bar->value(), _listScroll->viewport()->height(), bar->maximum());
        if (!target) return;
        // Made at the first scroll and then reused, so there is one animation at most moving the
        // bar.
        if (!_listScrollAnimation) {
          _listScrollAnimation = new QVariantAnimation(this);
          _listScrollAnimation->setDuration(kPhotoListScrollMs);
          _listScrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
          connect(_listScrollAnimation, &QVariantAnimation::valueChanged, this,
                  [this](const QVariant& value) { _listScroll->verticalScrollBar()->setValue(value.toInt()); });
        }
        // A selection made during a scroll stops it and starts from the bar's present value, so
        // the list changes course without a jump.
        _listScrollAnimation->stop();
        _listScrollAnimation->setStartValue(bar->value());
        _listScrollAnimation->setEndValue(*target);
        // Each step moves the bar and so queues thumbnail requests, just as scrolling by hand
        // does.
        _listScrollAnimation->start();
      },
      Qt::QueuedConnection);
}

void IpProjectDetailPage::popPage() {
  if (_deps.popRoute) _deps.popRoute();
}

// The repeat belongs to _keys, so the state, which is given the page only as its view, stops it
// through here.
void IpProjectDetailPage::stopBrushRepeat() { _keys->cancelBrushRepeat(); }
