/*
 * Keeps the page's last inputs and the list's own filter and sort, and derives the toolbar and the
 * strip from them. Each change ends in _rebuild, which works out the visible order anew and hands
 * the strip a complete content. Changes that can alter the order also queue _reportVisibleOrder,
 * which tells the page only when the order differs from the last one reported. Sort keys are
 * costly because they come from the file system, so they are kept in _keys until the photos change
 * or a thumbnail update arrives.
 */
#include "portrait_retouch/page/list/pr_photo_list_view.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "page/component/common/app_flyout_controller.h"
#include "portrait_retouch/page/list/pr_effect_mode_bar.h"
#include "portrait_retouch/page/list/pr_show_original_button.h"
#include "portrait_retouch/page/list/pr_thumbnail_cache.h"
#include "portrait_retouch/page/state/pr_page_events.h"

namespace {

const QColor kMenuBarrier(0, 0, 0, 26);

QString filterLabel(PrListFilter filter) {
  switch (filter) {
    case PrListFilter::All:
      return QStringLiteral("全部");
    case PrListFilter::Edited:
      return QStringLiteral("已修");
    case PrListFilter::NotEdited:
      return QStringLiteral("未修");
  }
  // Reached only by a value outside the enum; the switch has no default, so compilers that check
  // enum switches can point here when a filter is added.
  return {};
}

QString sortLabel(PrSortField field) {
  switch (field) {
    case PrSortField::ShootTime:
      return QStringLiteral("拍摄时间");
    case PrSortField::EditTime:
      return QStringLiteral("编辑时间");
    case PrSortField::FileSize:
      return QStringLiteral("文件大小");
    case PrSortField::FileName:
      return QStringLiteral("文件名");
  }
  return {};
}

QPushButton* toolbarButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedHeight(26);
  button->setStyleSheet(QStringLiteral(
      "QPushButton { color: white; background: transparent; border: none; font-size: 12px; padding: 0 6px; }"
      "QPushButton:hover { background: rgba(255, 255, 255, 20); } QPushButton:disabled { color: rgba(255, 255, 255, 80); }"));
  return button;
}

MenuItem menuItem(QString text, bool selected, std::function<void()> onPressed) {
  return MenuItem{.text = std::move(text), .leading = {}, .trailing = {}, .selected = selected,
                  .onPressed = std::move(onPressed)};
}

}  // namespace

PrPhotoListView::PrPhotoListView(EventBus& bus, PrPhotoListActions actions, QWidget* parent)
    : QWidget(parent),
      _bus(bus),
      _actions(std::move(actions)),
      _thumbnails(new PrThumbnailCache(256, _actions.extractEmbeddedJpeg, this)),
      _menus(new AppFlyoutController(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new QWidget(this);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(10, 10, 10, 5);
  row->setSpacing(0);
  _add = toolbarButton(QStringLiteral("+"), bar);
  _add->setFixedWidth(26);
  connect(_add, &QPushButton::clicked, this, &PrPhotoListView::_showAddMenu);
  row->addWidget(_add);
  row->addSpacing(8);
  _filter = toolbarButton(QString(), bar);
  connect(_filter, &QPushButton::clicked, this, &PrPhotoListView::_showFilterMenu);
  row->addWidget(_filter);
  row->addSpacing(4);
  _sort = toolbarButton(QString(), bar);
  connect(_sort, &QPushButton::clicked, this, &PrPhotoListView::_showSortMenu);
  row->addWidget(_sort);
  row->addSpacing(20);
  _count = new QLabel(bar);
  _count->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 178); font-size: 12px;"));
  row->addWidget(_count);
  row->addStretch(1);
  _modeBar = new PrEffectModeBar(
      [this] {
        // Looked up at the time of the tap; an empty action is skipped.
        if (_actions.onRealtimeModeTap) _actions.onRealtimeModeTap();
      },
      bar);
  row->addWidget(_modeBar);
  // The gap is a widget rather than layout spacing so that _rebuild can hide it together with the
  // mode bar.
  _modeBarGap = new QWidget(bar);
  _modeBarGap->setFixedWidth(8);
  row->addWidget(_modeBarGap);
  _showOriginal = new PrShowOriginalButton(_bus, bar);
  row->addWidget(_showOriginal);
  column->addWidget(bar);
  // The file name sits over the middle of the toolbar row, whatever the controls beside it take.
  _fileName = new QLabel(bar);
  _fileName->setAlignment(Qt::AlignCenter);
  // The label covers the whole row, so without this it would take the clicks meant for the buttons
  // under it.
  _fileName->setAttribute(Qt::WA_TransparentForMouseEvents);
  _fileName->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 128); font-size: 12px;"));
  _strip = new PrPhotoStrip(*_thumbnails,
                            PrStripActions{.onPhotoTap = _actions.onPhotoTap,
                                           .onClearSelection = _actions.onClearSelection,
                                           .onDeletePhotos = _actions.onDeletePhotos,
                                           .revealFile = _actions.revealFile},
                            this);
  column->addWidget(_strip);
  _thumbnailUpdates = _bus.on(QString::fromLatin1(kPrThumbnailUpdated),
                              [this](const QVariant& payload) { _onThumbnailUpdated(payload); });
  // Must come after all the widgets exist, since _rebuild writes to each of them. With no photos
  // yet it shows a count of 0 and an empty file name.
  _rebuild();
  _reportAfterFrame();
}

// The menu entries capture this and use its members, so an open menu is closed while those still
// exist.
PrPhotoListView::~PrPhotoListView() { _menus->dismissIfOpen(); }

QMenu* PrPhotoListView::openMenu() const { return _menus->openMenu(); }

void PrPhotoListView::setInputs(PrPhotoListInputs inputs) {
  // Only the ids, their sequence and the shoot times are compared; any difference makes the kept
  // sort keys stale.
  const auto sameMeta = [](const std::vector<PrImage>& a, const std::vector<PrImage>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i].id != b[i].id || a[i].shootTimeMs != b[i].shootTimeMs) return false;
    return true;
  };
  // Both comparisons need the old inputs, so they come before the move below.
  const bool photosSame = sameMeta(_inputs.photos, inputs.photos);
  const bool editedSame = _inputs.editedIds == inputs.editedIds;
  if (!photosSame) {
    _keys.reset();
    _lastReported.reset();  // the same indices over other rows are another order
  }
  _inputs = std::move(inputs);
  // Runs even when photos and edits are the same, because the current photo, the selection, the
  // crops or the busy flag may have changed.
  _rebuild();
  if (!photosSame || !editedSame) _reportAfterFrame();
}

const std::map<std::int64_t, PrSortKeys>& PrPhotoListView::_sortKeys() {
  // The keys fit when there is one for every photo and none left over. Ids have to be unique: two
  // photos sharing one would leave the map smaller than the list, and the keys would be computed
  // on every call.
  const auto valid = [this] {
    if (!_keys || _keys->size() != _inputs.photos.size()) return false;
    for (const PrImage& photo : _inputs.photos)
      if (!_keys->contains(photo.id)) return false;
    return true;
  };
  if (!valid()) {
    // The project folder is the parent of the thumbnail folder: "/a/p/thumbs" gives "/a/p", and
    // photo 7's sidecar is then looked for at "/a/p/xmp/7.xmp".
    const QString projectDir = QFileInfo(_inputs.thumbDir).path();
    _keys.emplace();
    for (const PrImage& photo : _inputs.photos) (*_keys)[photo.id] = PrSortKeys::compute(photo, projectDir);
  }
  return *_keys;
}

std::vector<int> PrPhotoListView::visibleOrder() {
  // Without photos there is nothing to sort, and no keys are computed.
  if (_inputs.photos.empty()) return {};
  return prVisibleOrder(_inputs.photos, _inputs.editedIds, _order, _sortKeys());
}

void PrPhotoListView::setFilter(PrListFilter filter) {
  if (filter == _order.filter) return;
  // Called before the assignment, so order() still gives the old filter inside the callback.
  // Choosing the current filter again returns above and calls nothing.
  if (_actions.onListFilterChanged) _actions.onListFilterChanged();
  _order.filter = filter;
  _rebuild();
  _reportAfterFrame();
}

void PrPhotoListView::setSort(PrSortField field, bool ascending) {
  // Setting the same sort again is harmless: the report finds an unchanged order and stays silent.
  _order.field = field;
  _order.ascending = ascending;
  _rebuild();
  _reportAfterFrame();
}

void PrPhotoListView::_rebuild() {
  const std::vector<int> order = visibleOrder();
  int selectedVisible = 0;
  bool currentVisible = false;
  for (const int index : order) {
    if (index == _inputs.currentIndex) currentVisible = true;
    // The current photo counts whether or not it is in the selection, but only once. With order
    // {5, 2, 0}, current 2 and selection {2, 5} the count is 2 of 3.
    if (index == _inputs.currentIndex || _inputs.selectedIndices.contains(index)) ++selectedVisible;
  }
  _count->setText(prPhotoCountText(static_cast<int>(order.size()), selectedVisible));
  // currentVisible also guards the lookup: an index found in the order is a valid index into
  // photos, while -1 never appears there.
  const QString name = currentVisible
                           ? _inputs.photos.at(static_cast<std::size_t>(_inputs.currentIndex)).path.split(u'/').last()
                           : QString();
  _fileName->setText(name);
  // The label is in no layout, so its place over the row is set by hand, and raise keeps it above
  // the controls.
  _fileName->setGeometry(_fileName->parentWidget()->rect());
  _fileName->raise();
  _filter->setText(filterLabel(_order.filter) + QStringLiteral(" ▾"));
  _sort->setText((_order.ascending ? QStringLiteral("↑ ") : QStringLiteral("↓ ")) + sortLabel(_order.field));
  for (QPushButton* button : {_add, _filter, _sort}) button->setEnabled(!_inputs.busy);
  _modeBar->setVisible(_inputs.showEffectModeBar);
  _modeBarGap->setVisible(_inputs.showEffectModeBar);
  _showOriginal->setDisabledFlag(_inputs.busy);
  _strip->setContent(PrStripContent{.photos = _inputs.photos,
                                    .order = order,
                                    .currentIndex = _inputs.currentIndex,
                                    .selectedIndices = _inputs.selectedIndices,
                                    .thumbnailBusyIds = _inputs.thumbnailBusyIds,
                                    .editedIds = _inputs.editedIds,
                                    .cropInfos = _inputs.cropInfos,
                                    .thumbVersions = _thumbVersions,
                                    .busy = _inputs.busy,
                                    .thumbDir = _inputs.thumbDir});
}

void PrPhotoListView::_reportAfterFrame() {
  // Queued, so the page's callback never runs inside setInputs, a setter or the constructor. Qt
  // drops the call if the view is destroyed first.
  QMetaObject::invokeMethod(this, &PrPhotoListView::_reportVisibleOrder, Qt::QueuedConnection);
}

void PrPhotoListView::_reportVisibleOrder() {
  // Computed when the call runs, not when it was queued. After several quick changes the first
  // queued call reports the final order and the others find nothing new.
  std::vector<int> order = visibleOrder();
  if (_lastReported && *_lastReported == order) return;
  // Stored before the callback, so that a page answering with setInputs does not get the same
  // order reported again for the same photos.
  _lastReported = order;
  if (_actions.onVisibleOrderChanged) _actions.onVisibleOrderChanged(std::move(order));
}

void PrPhotoListView::_onThumbnailUpdated(const QVariant& payload) {
  if (!isVisible()) return;
  bool isNumber = false;
  const qlonglong imageId = payload.toLongLong(&isNumber);
  // toLongLong also converts a string such as "12", so strings are refused by type; only real
  // numbers count as ids.
  if (!isNumber || payload.metaType().id() == QMetaType::QString) return;
  _thumbnails->drop(imageId);
  // A first update creates the entry at 0 and makes it 1, which differs from the 0 the strip
  // assumes for photos without an entry.
  ++_thumbVersions[imageId];
  // File times and sizes may have changed with the picture; _rebuild reads them again.
  _keys.reset();
  _rebuild();
}

void PrPhotoListView::_showAddMenu() {
  if (_inputs.busy) return;
  const auto request = [this](const char* kind) {
    // The inner function copies `kind`, a pointer to a string literal, so it stays valid after
    // this method has returned.
    return [this, kind] { _bus.emit(QString::fromLatin1(kPrPhotosAppendRequest), QString::fromLatin1(kind)); };
  };
  _menus->showMenu(_add, _add->mapToGlobal(_add->rect().bottomLeft()),
                   {menuItem(QStringLiteral("选择文件"), false, request("file")),
                    menuItem(QStringLiteral("选择文件夹"), false, request("folder"))},
                   FlyoutOptions{.barrierColor = kMenuBarrier});
}

void PrPhotoListView::_showFilterMenu() {
  if (_inputs.busy) return;
  std::vector<MenuEntry> entries;
  for (const PrListFilter filter : {PrListFilter::All, PrListFilter::Edited, PrListFilter::NotEdited})
    entries.push_back(menuItem(filterLabel(filter), filter == _order.filter, [this, filter] { setFilter(filter); }));
  _menus->showMenu(_filter, _filter->mapToGlobal(QPoint(0, _filter->height() + 6)), entries);
}

void PrPhotoListView::_showSortMenu() {
  if (_inputs.busy) return;
  std::vector<MenuEntry> entries;
  for (const PrSortField field :
       {PrSortField::ShootTime, PrSortField::EditTime, PrSortField::FileSize, PrSortField::FileName})
    entries.push_back(menuItem(sortLabel(field), field == _order.field,
                               [this, field] { setSort(field, _order.ascending); }));
  entries.push_back(MenuSeparator{});
  entries.push_back(menuItem(QStringLiteral("升序"), _order.ascending, [this] { setSort(_order.field, true); }));
  entries.push_back(menuItem(QStringLiteral("倒序"), !_order.ascending, [this] { setSort(_order.field, false); }));
  _menus->showMenu(_sort, _sort->mapToGlobal(_sort->rect().bottomLeft()), entries,
                   FlyoutOptions{.barrierColor = kMenuBarrier});
}
