/*
 * Fills the person list and the suspected column with tiles and keeps them in step with the
 * controller. Each refresh reads the cluster lists, matches them by id to the existing tiles in
 * syncTiles, and gives the ordered result to a tile grid inside a scroll area. A tile survives as
 * long as its cluster stays listed, which matters because a click on a tile can itself cause the
 * refresh. The person list also adds fixed entries after the persons and links its scroll bar to
 * the controller from construction to destruction.
 */
#include "face_cluster/page/view/fc_cluster_list_panels.h"
#include "page/component/common/app_style.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

using Scope = std::shared_ptr<const FcClusteredViewScope>;
using TileMap = std::map<std::int64_t, QPointer<ClusterItemWidget>>;
constexpr QRgb kAccent = 0xFF00E64B;
constexpr int kHeaderHeight = 44;

// Tests for Ctrl, Cmd and Shift, the keys that extend a selection in the photo grid; others, such
// as Alt, do not count.
bool anyModifier(Qt::KeyboardModifiers modifiers) {
  return (modifiers & (Qt::ControlModifier | Qt::MetaModifier | Qt::ShiftModifier)) != 0;
}

QLabel* headerTitle(QWidget* parent) {
  auto* title = new QLabel(parent);
  QFont font = title->font();
  font.setPixelSize(14);
  font.setBold(true);
  title->setFont(font);
  return title;
}

QToolButton* headerButton(const QString& glyph, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(glyph);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QToolButton { color: rgba(255,255,255,0.6); border: none; }"
                                       "QToolButton:hover { color: white; }"));
  return button;
}

// A list's header row: its title on the left; the caller adds its buttons to the right.
struct ListHeader {
  QWidget* widget;
  QHBoxLayout* layout;
  QLabel* title;
};

ListHeader listHeader(QWidget* parent) {
  auto* header = new QWidget(parent);
  header->setFixedHeight(kHeaderHeight);
  auto* layout = new QHBoxLayout(header);
  layout->setContentsMargins(15, 0, 10, 0);
  QLabel* title = headerTitle(header);
  layout->addWidget(title);
  // Widgets added to the layout after this stretch end up at the right edge.
  layout->addStretch(1);
  return {header, layout, title};
}

QScrollArea* tileScrollArea(FcTileGrid* grid, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll area takes ownership of the grid, which both callers create without a parent.
  scroll->setWidget(grid);
  // The scroll area makes its content fill itself with the palette's window colour, which is light: the
  // page's dark background shows through instead, as it does behind the photo grid.
  scroll->viewport()->setAutoFillBackground(false);
  // setWidget switches this on, so it has to be switched off after that call.
  grid->setAutoFillBackground(false);
  return scroll;
}

// One tile per cluster of `list`, in its order: the tile of an id already shown is kept and updated.
template <class Tile>
std::vector<QWidget*> syncTiles(TileMap& tiles, const std::vector<ClusterModel>& list, const Scope& scope, QWidget* parent) {
  // With tiles for 3, 5 and 8 and a list of 8, 3, 9, the tiles of 8 and 3 are updated to positions
  // 0 and 1, 9 gets a new tile at position 2, and the tile of 5 is removed. Ids must be unique
  // within the list, as the map holds one tile per id.
  TileMap kept;
  std::vector<QWidget*> ordered;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const int position = static_cast<int>(i);
    const auto found = tiles.find(list[i].id);
    ClusterItemWidget* tile = nullptr;
    // The guarded pointer is null when the tile was deleted elsewhere, and a new one is then made.
    // The kind of a kept tile is not checked, so each list needs a map of its own.
    if (found != tiles.end() && found->second) {
      tile = found->second;
      tile->setCluster(list[i], position);
    } else {
      tile = new Tile(scope, list[i], position, parent);
    }
    kept[list[i].id] = tile;
    ordered.push_back(tile);
  }
  for (auto& [id, tile] : tiles) {
    if (kept.contains(id) || !tile) continue;
    // Hidden at once, because deleteLater leaves the widget in place until control is back in the
    // event loop.
    tile->hide();
    tile->deleteLater();  // it may be the tile whose own event led here
  }
  // Replaced last, since the loop above still needs the old map to find the tiles that dropped
  // out.
  tiles = std::move(kept);
  return ordered;
}

// Null both for an unknown id and for a tile that has been deleted.
ClusterItemWidget* findTile(const TileMap& tiles, std::int64_t clusterId) {
  const auto found = tiles.find(clusterId);
  return found == tiles.end() ? nullptr : found->second.data();
}

}  // namespace

FcListEntryTile::FcListEntryTile(QString glyph, QString label, OnClick onClick, QWidget* parent)
    : QWidget(parent), _glyph(std::move(glyph)), _label(std::move(label)), _onClick(std::move(onClick)) {
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
}

void FcListEntryTile::setHighlighted(bool highlighted) {
  // Each refresh calls this, so an unchanged state skips the repaint.
  if (_highlighted == highlighted) return;
  _highlighted = highlighted;
  update();
}

// The label exists just while there is a count: none deletes it and resets the pointer, and the
// next count makes a new one.
void FcListEntryTile::setBadge(std::optional<std::int64_t> count) {
  if (!count) {
    delete std::exchange(_badge, nullptr);
    return;
  }
  if (_badge == nullptr) {
    _badge = new QLabel(this);
    _badge->setAlignment(Qt::AlignCenter);
    _badge->setStyleSheet(QStringLiteral("color: white; background: rgba(0,0,0,0.7); border-radius: 4px; padding: 0 3px;"));
    QFont font = _badge->font();
    font.setPixelSize(9);
    _badge->setFont(font);
  }
  _badge->setText(QString::number(*count));
  // The label must have its final size before the move, which subtracts it.
  _badge->adjustSize();
  // Aligns the badge with the lower right of the circle's box, whose right edge is at width / 2 +
  // 30 and whose bottom is at 68. In a tile 90 wide, a 20 by 14 badge goes to 55, 54. The place is
  // worked out here alone, from the tile's width at this moment.
  _badge->move(width() / 2 + 30 - _badge->width(), 8 + 60 - _badge->height());
  // A child made after its parent was shown stays hidden until it is shown itself.
  _badge->show();
}

void FcListEntryTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Inset by half of the 2 wide pen, so the outline is not clipped at the widget's edge.
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  QPainterPath shape;
  shape.addRoundedRect(box, 8, 8);
  const QColor accent = QColor::fromRgba(kAccent);
  // The highlight wins over hover; a highlighted tile looks the same with the pointer on it.
  if (_highlighted) {
    painter.fillPath(shape, app_style::withOpacity(accent, 0.2));
    painter.setPen(QPen(accent, 2));
  } else {
    painter.fillPath(shape, _hovered ? app_style::withOpacity(Qt::white, 0.05) : QColor(Qt::transparent));
    painter.setPen(QPen(app_style::withOpacity(Qt::white, 0.1), 2));
  }
  // No brush has been set yet, so this draws the outline and leaves the fill alone.
  painter.drawPath(shape);
  // The circle with its glyph over the label.
  const QRectF circle(width() / 2.0 - 30, 8, 60, 60);
  painter.setPen(Qt::NoPen);
  painter.setBrush(app_style::withOpacity(Qt::white, 0.1));
  painter.drawEllipse(circle);
  QFont glyphFont = font();
  glyphFont.setPixelSize(26);
  painter.setFont(glyphFont);
  painter.setPen(app_style::withOpacity(Qt::white, 0.6));
  painter.drawText(circle, Qt::AlignCenter, _glyph);
  QFont labelFont = font();
  labelFont.setPixelSize(12);
  painter.setFont(labelFont);
  painter.setPen(Qt::white);
  painter.drawText(QRectF(0, 8 + 60 + 10, width(), 20), Qt::AlignCenter, _label);
}

void FcListEntryTile::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  _hovered = true;
  update();
}

void FcListEntryTile::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  _hovered = false;
  update();
}

// An ignored press would go on to the parent, and the release that makes the click would then not
// arrive here.
void FcListEntryTile::mousePressEvent(QMouseEvent* event) { event->accept(); }

// The click counts on release and inside the tile, so dragging off the tile before letting go
// cancels it. The modifiers are passed on for the callback to judge.
void FcListEntryTile::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onClick) {
    _onClick(event->modifiers());
  }
}

FcClusterListPanel::FcClusterListPanel(Scope scope, std::function<void()> onCreatePerson, QWidget* parent)
    : QWidget(parent), _scope(std::move(scope)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  const ListHeader header = listHeader(this);
  _title = header.title;
  _expand = headerButton(QStringLiteral("⤢"), header.widget);
  _sort = headerButton(QStringLiteral("⇅"), header.widget);
  header.layout->addWidget(_expand);
  header.layout->addWidget(_sort);
  layout->addWidget(header.widget);
  // No parent is given, as tileScrollArea hands the grid to the scroll area.
  _grid = new FcTileGrid();
  _scroll = tileScrollArea(_grid, this);
  layout->addWidget(_scroll, 1);

  // The callbacks capture this copy of the scope instead of the panel, and look the controller up
  // when they run.
  const Scope shared = _scope;
  connect(_expand, &QToolButton::clicked, this, [shared] {
    if (shared->controller) shared->run(shared->controller->toggleClusterListExpanded());
  });
  connect(_sort, &QToolButton::clicked, this, &FcClusterListPanel::_openSortMenu);
  // The fixed entries are made once as children of the grid; refresh then shows, hides and orders
  // them. This one and the next ignore a click with a modifier, while the create entry accepts it.
  _suspected = new FcListEntryTile(QStringLiteral("?"), QStringLiteral("疑似分类"), [shared](Qt::KeyboardModifiers modifiers) {
    if (!shared->controller || anyModifier(modifiers)) return;
    shared->controller->selectSuspected(false, false);
  }, _grid);
  _unclassified = new FcListEntryTile(QStringLiteral("◌"), QStringLiteral("未分类"), [shared](Qt::KeyboardModifiers modifiers) {
    if (!shared->controller || anyModifier(modifiers)) return;
    shared->run(shared->controller->selectUnclassified(false, false));
  }, _grid);
  _create = new FcListEntryTile(QStringLiteral("+"), QStringLiteral("添加人物"),
                                [onCreatePerson](Qt::KeyboardModifiers) { onCreatePerson(); }, _grid);

  // The controller scrolls the list through these two callbacks. Its offset is a double and the
  // bar takes whole numbers, so 120.6 becomes 121; setValue keeps the result within the bar's
  // range.
  if (_scope->controller) {
    QScrollBar* bar = _scroll->verticalScrollBar();
    _scope->controller->clusterScrollController().attach(
        _scroll, [bar] { return static_cast<double>(bar->maximum()); },
        [bar](double offset) { bar->setValue(static_cast<int>(std::lround(offset))); });
  }
  // Runs last because it uses the widgets made above. Without a controller it returns at once and
  // the title stays blank.
  refresh();
}

FcClusterListPanel::~FcClusterListPanel() {
  // The attached callbacks hold a raw pointer to the scroll bar, which is deleted with the panel's
  // children after this body.
  if (_scope->controller) _scope->controller->clusterScrollController().detach();
}

ClusterItemWidget* FcClusterListPanel::tileOf(std::int64_t clusterId) const { return findTile(_tiles, clusterId); }

void FcClusterListPanel::refresh() {
  if (!_scope->controller) return;
  const FcClusteredController& controller = *_scope->controller;
  const std::vector<ClusterModel> persons = controller.clusters();
  const bool expanded = controller.isClusterListExpanded();
  _title->setText(QStringLiteral("人物 (%1)").arg(persons.size()));
  _expand->setText(expanded ? QStringLiteral("⤡") : QStringLiteral("⤢"));
  _expand->setToolTip(expanded ? QStringLiteral("收起") : QStringLiteral("展开"));

  // The order of this list is the order on screen: persons, suspected, unclassified, create. With
  // 3 persons, 2 suspected clusters and no unclassified photos, the collapsed list has 3 + 1 + 1 =
  // 5 tiles; expanded it has 3 + 1 = 4.
  std::vector<QWidget*> entries = syncTiles<ClusterItemWidget>(_tiles, persons, _scope, _grid);
  const bool showSuspected = !expanded && !controller.isolatedClusters().empty();
  const bool showUnclassified = !expanded && controller.unclassifiedImageCount() > 0;
  // An entry left out of the list is still a child of the grid, so it has to be hidden explicitly.
  _suspected->setVisible(showSuspected);
  _unclassified->setVisible(showUnclassified);
  if (showSuspected) entries.push_back(_suspected);
  if (showUnclassified) entries.push_back(_unclassified);
  entries.push_back(_create);
  _suspected->setHighlighted(controller.showIsolated());
  _unclassified->setHighlighted(controller.showUnclassified());
  // Starts from the defaults on each refresh, so collapsing the list also drops the limits set for
  // the expanded one.
  FcTileGrid::Geometry geometry;
  if (expanded) {
    geometry.maxTileWidth = 120;
    geometry.aspect = 0.75;
  }
  _grid->setGeometryRule(geometry);
  _grid->setTiles(std::move(entries));
  // After the tiles have their size: the badge sits at the circle's lower right.
  _unclassified->setBadge(showUnclassified ? std::optional(controller.unclassifiedImageCount()) : std::nullopt);
  // Kept tiles are repainted as well as new ones. The pointers are guarded, and a tile deleted in
  // the meantime is skipped.
  for (const QPointer<QWidget>& tile : _grid->tiles())
    if (tile) tile->update();
}

std::vector<MenuEntry> FcClusterListPanel::sortMenuEntries() {
  const Scope shared = _scope;
  // The current sort is read once, when the menu is built, and copied into the callbacks below.
  // Without a controller both values are empty, so no item compares as the current one.
  const std::optional<ClusterSortType> type = _scope->controller ? _scope->controller->sortType() : std::nullopt;
  const std::optional<ClusterSortOrder> order = _scope->controller ? _scope->controller->sortOrder() : std::nullopt;
  auto items = [shared, type, order](ClusterSortType key) {
    std::vector<MenuEntry> entries;
    for (auto [text, value] : {std::pair{QStringLiteral("升序"), ClusterSortOrder::ascending},
                               std::pair{QStringLiteral("降序"), ClusterSortOrder::descending}}) {
      auto choose = [shared, key, value] {
        if (shared->controller) shared->controller->setSort(key, value);
      };
      // The flag is true for one item at most. Sorted by imageCount descending, that is 降序 under
      // 按照片数量; the same item under 按可信度 fails the test on key.
      entries.push_back(MenuItem{text, {}, {}, type == key && order == value, choose});
    }
    return entries;
  };
  std::vector<MenuEntry> entries;
  // The submenu callbacks can run after this function has returned, so they hold items by copy.
  entries.push_back(MenuSubItem{QStringLiteral("按照片数量"), {}, [items] { return items(ClusterSortType::imageCount); }});
  entries.push_back(MenuSubItem{QStringLiteral("按可信度"), {}, [items] { return items(ClusterSortType::confidence); }});
  return entries;
}

void FcClusterListPanel::_openSortMenu() {
  FlyoutOptions options;
  // Black at 26 of 255, about a tenth, so the page behind the menu is dimmed slightly.
  options.barrierColor = QColor(0, 0, 0, 26);
  // The point is the button's lower left corner in screen coordinates.
  _sortFlyout.showMenu(_sort, _sort->mapToGlobal(QPoint(0, _sort->height())), sortMenuEntries(), options);
}

// Does not refresh itself, unlike the person list, so the title and the grid stay empty until the
// owner calls refresh.
FcIsolatedListPanel::FcIsolatedListPanel(Scope scope, QWidget* parent) : QWidget(parent), _scope(std::move(scope)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  const ListHeader header = listHeader(this);
  _title = header.title;
  layout->addWidget(header.widget);
  _grid = new FcTileGrid();
  layout->addWidget(tileScrollArea(_grid, this), 1);
}

ClusterItemWidget* FcIsolatedListPanel::tileOf(std::int64_t clusterId) const { return findTile(_tiles, clusterId); }

void FcIsolatedListPanel::refresh() {
  if (!_scope->controller) return;
  const std::vector<ClusterModel> isolated = _scope->controller->isolatedClusters();
  _title->setText(QStringLiteral("疑似分类 (%1)").arg(isolated.size()));
  // Clusters no longer listed as isolated lose their tiles in syncTiles before the grid receives
  // the new order.
  _grid->setTiles(syncTiles<IsolatedClusterItemWidget>(_tiles, isolated, _scope, _grid));
  for (const QPointer<QWidget>& tile : _grid->tiles())
    if (tile) tile->update();
}
