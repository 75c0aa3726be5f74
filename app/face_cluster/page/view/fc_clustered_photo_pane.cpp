/*
 * Turns the controller's state into one of three pages: a text, a ring, or the content with
 * header, tabs and grid. refresh() reads everything afresh from the shared scope's controller and
 * picks the page; only the content page runs the header, tab and grid steps. A tab click just sets
 * the tab index on the controller, so the pane changes at the next refresh(). The title is cut
 * again whenever its label is resized, and the tab row places its own chips.
 */
#include "face_cluster/page/view/fc_clustered_photo_pane.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QTextLayout>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/common/progress_ring.h"
#include "face_cluster/page/view/clustered_photo_grid.h"

namespace {

QLabel* centredText(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(app_style::kSecondaryText).name(QColor::HexArgb)));
  return label;
}

// Both looks have the same 10 side padding and 1 border, which the text width worked out in
// _refreshTabs() counts on; change them together.
QString chipStyle(bool current) {
  return current ? QStringLiteral("QPushButton { color: white; font-weight: bold; background: rgba(0,230,75,0.2); "
                                  "border: 1px solid #00E64B; border-radius: 12px; padding: 3px 10px; }")
                 : QStringLiteral("QPushButton { color: rgba(255,255,255,0.8); background: rgba(255,255,255,0.05); "
                                  "border: 1px solid rgba(255,255,255,0.1); border-radius: 12px; padding: 3px 10px; }"
                                  "QPushButton:hover { background: rgba(255,255,255,0.12); }");
}

}  // namespace

// Breaks the text with the same kind of layout a label uses and joins the lines without line
// breaks, so the caller's label must wrap the result itself at this width. With `lines` 2 and a
// text that needs three, line one is kept whole and everything after it is elided into one width.
QString fcElideToLines(const QString& text, const QFont& font, int width, int lines) {
  // Without a usable width the text comes back uncut; a later resize can cut it.
  if (width <= 0 || lines <= 0) return text;
  QTextLayout layout(text, font);
  layout.beginLayout();
  QString result;
  for (int line = 0; line < lines; ++line) {
    QTextLine textLine = layout.createLine();
    if (!textLine.isValid()) break;
    textLine.setLineWidth(width);
    const QString part = text.mid(textLine.textStart(), textLine.textLength());
    // Only when text is left over after the last allowed line; a text that just fits gets no
    // ellipsis.
    if (line == lines - 1 && textLine.textStart() + textLine.textLength() < text.size()) {
      // The last line takes the rest, cut.
      result += QFontMetrics(font).elidedText(text.mid(textLine.textStart()), Qt::ElideRight, width);
      break;
    }
    result += part;
  }
  layout.endLayout();
  return result;
}

// Takes the items as children and places them at once. The items held before are merely forgotten,
// neither hidden nor deleted, so the caller must do that first.
void FcWrapRow::setItems(std::vector<QWidget*> items) {
  _items = std::move(items);
  for (QWidget* item : _items) {
    item->setParent(this);
    // Needed because a change of parent hides a widget, and a child added to a visible parent
    // starts hidden.
    item->show();
  }
  _layout(width(), true);
  updateGeometry();
}

// Fills rows from the left. With width 200 and items 90, 90 and 50 wide, all 24 high, the first
// two sit at x 0 and 98; the third would end at 246, so it starts a row at y 32 and the result is
// 56. No items give 0.
int FcWrapRow::_layout(int width, bool apply) const {
  int x = 0;
  int y = 0;
  int rowHeight = 0;
  for (QWidget* item : _items) {
    // The bound makes a maximum width set on an item count here, since setGeometry() gets this
    // very size.
    const QSize size = item->sizeHint().boundedTo(item->maximumSize());
    // The test of x keeps an item wider than the row from leaving an empty row above it.
    if (x > 0 && x + size.width() > width) {
      x = 0;
      y += rowHeight + kSpacing;
      rowHeight = 0;
    }
    if (apply) item->setGeometry(x, y, size.width(), size.height());
    x += size.width() + kSpacing;
    rowHeight = std::max(rowHeight, size.height());
  }
  return y + rowHeight;
}

int FcWrapRow::heightForWidth(int width) const { return _layout(width, false); }

QSize FcWrapRow::sizeHint() const { return {width(), _layout(std::max(width(), 1), false)}; }

void FcWrapRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _layout(event->size().width(), true);
  const int height = _layout(event->size().width(), false);
  // The minimum height keeps the surrounding layout from squeezing out wrapped rows; it follows
  // the width both up and down.
  if (minimumHeight() != height) setMinimumHeight(height);
}

FcClusteredPhotoPane::FcClusteredPhotoPane(std::shared_ptr<const FcClusteredViewScope> scope,
                                           std::shared_ptr<AppClock> clock, QWidget* parent)
    : QWidget(parent), _scope(std::move(scope)), _clock(std::move(clock)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _stack = new QStackedWidget(this);
  layout->addWidget(_stack);
  _message = centredText(_stack);
  _stack->addWidget(_message);
  _ringPage = new QWidget(_stack);
  auto* ringLayout = new QGridLayout(_ringPage);
  _ring = new ProgressRing(_ringPage);
  _ring->setFixedSize(48, 48);
  ringLayout->addWidget(_ring, 0, 0, Qt::AlignCenter);
  _stack->addWidget(_ringPage);

  _content = new QWidget(_stack);
  auto* contentLayout = new QVBoxLayout(_content);
  contentLayout->setContentsMargins(0, 10, 0, 0);
  contentLayout->setSpacing(10);
  auto* header = new QWidget(_content);
  auto* headerLayout = new QHBoxLayout(header);
  headerLayout->setContentsMargins(15, 0, 15, 0);
  _title = new QLabel(header);
  QFont titleFont = _title->font();
  titleFont.setPixelSize(16);
  titleFont.setBold(true);
  _title->setFont(titleFont);
  _title->setWordWrap(true);
  _title->setMaximumHeight(QFontMetrics(titleFont).lineSpacing() * 2 + 2);  // at most two lines
  // Its width never follows its text, so cutting the text on a resize cannot resize it again.
  _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // The cut depends on the label's width, which is settled only by the layout, so eventFilter()
  // cuts again on each resize.
  _title->installEventFilter(this);
  headerLayout->addWidget(_title, 1);
  _count = centredText(header);
  headerLayout->addWidget(_count);
  _selectedChip = new QLabel(header);
  _selectedChip->setStyleSheet(QStringLiteral("color: #00E64B; background: rgba(0,230,75,0.15); border-radius: 4px; padding: 2px 6px;"));
  headerLayout->addWidget(_selectedChip);
  contentLayout->addWidget(header);
  _tabs = new FcWrapRow(_content);
  auto* tabsHolder = new QWidget(_content);
  auto* tabsLayout = new QHBoxLayout(tabsHolder);
  tabsLayout->setContentsMargins(15, 0, 15, 0);
  tabsLayout->addWidget(_tabs);
  contentLayout->addWidget(tabsHolder);
  _body = new QStackedWidget(_content);
  _emptyScene = centredText(_body);
  _emptyScene->setText(QStringLiteral("该场景下暂无照片"));
  _body->addWidget(_emptyScene);
  contentLayout->addWidget(_body, 1);
  _stack->addWidget(_content);
  // Has to come last: it uses the pages and labels made above.
  refresh();
}

QString FcClusteredPhotoPane::message() const { return _stack->currentWidget() == _message ? _message->text() : QString(); }

bool FcClusteredPhotoPane::showsRing() const { return _stack->currentWidget() == _ringPage; }

// isVisibleTo() asks whether the row would show once the content page does, so the answer does not
// depend on the pane itself being on screen.
QPushButton* FcClusteredPhotoPane::sceneTab(int index) const {
  if (index < 0 || index >= static_cast<int>(_tabChips.size()) || !_tabs->isVisibleTo(_content)) return nullptr;
  return _tabChips[static_cast<std::size_t>(index)];
}

void FcClusteredPhotoPane::_showMessage(const QString& text) {
  _message->setText(text);
  _stack->setCurrentWidget(_message);
}

// The order of the cases matters: loading is tested before emptiness, so a list still being loaded
// is not reported as a person without photos. Unclassified photos pass the first two tests without
// any person selected.
void FcClusteredPhotoPane::refresh() {
  // Without a controller the page shown last stays as it is.
  if (!_scope->controller) return;
  const FcClusteredController& controller = *_scope->controller;
  const bool personShown = controller.lastSelectedClusterId().has_value();
  if (!personShown && !controller.showUnclassified() && !controller.showIsolated()) {
    _showMessage(QStringLiteral("请选择一个人物"));
  } else if (controller.showIsolated() && !personShown) {
    _showMessage(QStringLiteral("选择一个人物查看"));
  } else if (controller.isLoadingImages()) {
    _stack->setCurrentWidget(_ringPage);
  } else if (controller.clusterImages().empty()) {
    _showMessage(QStringLiteral("该人物没有任何照片"));
  } else {
    _refreshHeader();
    _refreshTabs();
    _refreshGrid();
    _stack->setCurrentWidget(_content);
    return;
  }
  // Nothing of a grid survives a hint or the ring.
  _gridKey.reset();
  if (_grid != nullptr) {
    _body->removeWidget(_grid);
    // Taken out of the stack at once but destroyed only from the event loop, so a call that came
    // from the grid can still finish.
    _grid->deleteLater();
    _grid = nullptr;
  }
}

// The unclassified title wins over any person. When the current cluster is not there, the name is
// made from the selected id alone, or from 0 without one.
void FcClusteredPhotoPane::_refreshHeader() {
  const FcClusteredController& controller = *_scope->controller;
  QString title = QStringLiteral("未分类");
  if (!controller.showUnclassified()) {
    const std::optional<ClusterModel>& current = controller.currentCluster();
    title = current ? fcClusterDisplayName(current->id, current->name)
                    : fcClusterDisplayName(controller.lastSelectedClusterId().value_or(0), std::nullopt);
  }
  _fullTitle = title;
  _applyTitle();
  // Counts all the cluster's images, not those of the chosen tab: with 12 of 40 displayed it still
  // says 40.
  _count->setText(QStringLiteral("共 %1 张照片").arg(controller.clusterImages().size()));
  const std::size_t selectedPersons = controller.selectedClusterIds().size();
  _selectedChip->setVisible(selectedPersons > 1);
  _selectedChip->setText(QStringLiteral("已选 %1 个人物").arg(selectedPersons));
}

void FcClusteredPhotoPane::_applyTitle() {
  _title->setText(fcElideToLines(_fullTitle, _title->font(), _title->width(), 2));
  _title->setToolTip(_fullTitle);
}

// Only listens: the event is passed on, so the label still handles its own resize.
bool FcClusteredPhotoPane::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _title && event->type() == QEvent::Resize) _applyTitle();
  return QWidget::eventFilter(watched, event);
}

// Builds the chips anew on every refresh, so counts, names and the current look cannot go stale.
void FcClusteredPhotoPane::_refreshTabs() {
  const FcClusteredController& controller = *_scope->controller;
  const bool visible = controller.clusterSceneTabsVisible();
  // Hides the holder rather than the row alone, so the column leaves no spacing for it.
  _tabs->parentWidget()->setVisible(visible);
  for (QPushButton* chip : _tabChips) {
    chip->hide();
    chip->deleteLater();  // it may be the chip whose click led here
  }
  _tabChips.clear();
  if (!visible) {
    // The row must drop its pointers too, or a later resize would lay out deleted chips.
    _tabs->setItems({});
    return;
  }
  // The tab for all photos takes index 0, so the first scene has index 1; the controller is asked
  // with these same indices.
  std::vector<QString> labels{QStringLiteral("全部")};
  for (const FcSceneCluster& scene : controller.personClusterSceneTabs()) labels.push_back(scene.name);
  std::vector<QWidget*> items;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const int index = static_cast<int>(i);
    const QString count = QString::number(controller.clusterSceneTabImageCount(index));
    auto* chip = new QPushButton(_tabs);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(chipStyle(index == controller.clusterPhotoSceneTabIndex()));
    chip->setMaximumWidth(kChipMaxWidth);
    // A long name is cut so that the count still shows after it.
    const int room = kChipMaxWidth - 24 - chip->fontMetrics().horizontalAdvance(QStringLiteral(" ") + count);
    // The 24 covers 22 of padding and border plus 2 to spare. If the space and count take 30, the
    // name gets 200 - 24 - 30 = 146.
    chip->setText(chip->fontMetrics().elidedText(labels[i], Qt::ElideRight, room) + QStringLiteral(" ") + count);
    chip->setToolTip(labels[i]);
    // A guarded pointer, so a click after the controller is gone does nothing.
    const QPointer<FcClusteredController> owner = _scope->controller;
    connect(chip, &QPushButton::clicked, this, [owner, index] {
      if (owner) owner->setClusterPhotoSceneTab(index);
    });
    _tabChips.push_back(chip);
    items.push_back(chip);
  }
  _tabs->setItems(std::move(items));
}

void FcClusteredPhotoPane::_refreshGrid() {
  const FcClusteredController& controller = *_scope->controller;
  std::vector<ImageModel> shown = controller.displayedClusterImages();
  if (shown.empty()) {
    // The person has photos but this tab has none; the header and tabs stay usable above the text.
    _body->setCurrentWidget(_emptyScene);
    return;
  }
  // Going from 12 shown photos to 11 makes a new grid, while 12 others for the same person and tab
  // keep it.
  const auto key = std::make_tuple(controller.lastSelectedClusterId(), controller.clusterPhotoSceneTabIndex(), shown.size());
  if (_grid == nullptr || _gridKey != key) {
    if (_grid != nullptr) {
      _body->removeWidget(_grid);
      _grid->deleteLater();
    }
    _grid = new FcClusteredPhotoGrid(_scope, _clock, _body);
    _body->addWidget(_grid);
    _gridKey = key;
  }
  // Covers a changed list of equal length, and leaves an unchanged grid undisturbed.
  if (_grid->images() != shown) _grid->setImages(std::move(shown));
  _body->setCurrentWidget(_grid);
  _grid->viewport()->update();
}
