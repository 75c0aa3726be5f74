/*
 * Draws the scene editor's column of groups and turns mouse and drag events on it into hook calls.
 * The panel owns the one `FcSceneListHooks` and its items refer to it, so they report without
 * knowing the editor. Data comes in through `setRows`, which reuses the item of a group that is
 * still listed, makes items for new groups, retires the others and lays the grid out again with
 * the add item last. Covers come from the image cache handed in, whose ready signal repaints the
 * items showing that path.
 */
#include "face_cluster/page/component/fc_scene_list_panel.h"

#include <QDragEnterEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "face_cluster/page/component/fc_scene_editor_rules.h"
#include "face_cluster/page/component/fc_tint.h"
#include "page/component/common/decoded_image_cache.h"
#include "face_cluster/page/view/fc_uncluster_tiles.h"

namespace {

constexpr int kColumns = 2;
constexpr int kRowGap = 15;
constexpr int kColumnGap = 10;
// Width divided by height, so a smaller value makes the cells taller.
constexpr double kWidthToHeight = 0.72;

void paintPicturePlaceholder(QPainter& painter, const QRectF& circle) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(fcWhiteAt(0.08));
  painter.drawEllipse(circle);
  painter.setPen(QPen(fcWhiteAt(0.45), 1.5));
  painter.setBrush(Qt::NoBrush);
  const QRectF frame(circle.center() - QPointF(12, 9), QSizeF(24, 18));
  painter.drawRoundedRect(frame, 2, 2);
  // Both lines end at the same point, 2 below the centre, and so form one peak inside the frame.
  painter.drawLine(frame.bottomLeft() + QPointF(3, -3), frame.center() + QPointF(0, 2));
  painter.drawLine(frame.center() + QPointF(0, 2), frame.bottomRight() + QPointF(-3, -3));
}

// The add item's face: a faint disc with a plus.
class CreateSceneItem : public QWidget {
 public:
  explicit CreateSceneItem(std::function<void()> onCreate) : _onCreate(std::move(onCreate)) {
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(FcSceneListItem::kCover, FcSceneListItem::kCover + 24);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 30 is half of `kCover`; the two must change together or the disc leaves the middle.
    const QRectF disc(width() / 2.0 - 30, 4, FcSceneListItem::kCover, FcSceneListItem::kCover);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fcWhiteAt(0.08));
    painter.drawEllipse(disc);
    painter.setPen(QPen(fcWhiteAt(0.7), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(disc.center() - QPointF(10, 0), disc.center() + QPointF(10, 0));
    painter.drawLine(disc.center() - QPointF(0, 10), disc.center() + QPointF(0, 10));
    painter.setPen(QColor::fromRgba(app_style::kSecondaryText));
    painter.drawText(QRectF(0, disc.bottom() + 4, width(), 20), Qt::AlignCenter, QStringLiteral("添加场景"));
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A release also arrives here when the pointer was dragged off the item after the press, so
    // the position is checked: leaving the item before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onCreate) _onCreate();
  }

 private:
  std::function<void()> _onCreate;
};

}  // namespace

// A width of 0 or less sets no fixed width and leaves the size to the caller, as the panel does:
// its `setRows` gives the add item the size of a cell.
std::unique_ptr<QWidget> fcCreateSceneItem(std::function<void()> onCreate, int width) {
  auto item = std::make_unique<CreateSceneItem>(std::move(onCreate));
  if (width > 0) item->setFixedWidth(width);
  return item;
}

// `hooks` and `covers` are kept by reference, not copied, so both must stay alive as long as the
// item handles events or paints.
FcSceneListItem::FcSceneListItem(FcSceneClusterRow row, const FcSceneListHooks& hooks, EventBus& eventBus,
                                 DecodedImageCache& covers, QWidget* parent)
    : QFrame(parent), _row(std::move(row)), _hooks(hooks), _covers(covers) {
  setCursor(Qt::PointingHandCursor);
  setAcceptDrops(true);
  auto* layout = new QVBoxLayout(this);
  // The cover is painted, not laid out, so the top margin keeps its place free: it spans 6 to 66,
  // and the name starts at 70.
  layout->setContentsMargins(4, kCover + 10, 4, 4);
  _name = new EditableSceneClusterNameWidget(_row.scene.id, _row.scene.name, _hooks.onRename, eventBus, this);
  layout->addWidget(_name);
  layout->addStretch(1);
  // The cache reports every path it finishes, so an item repaints only for its own cover. Until
  // then `paintEvent` shows the placeholder.
  connect(&_covers, &DecodedImageCache::imageReady, this, [this](const QString& path) {
    if (_row.coverPath && *_row.coverPath == path) update();
  });
}

// The new row must belong to the same group: the name editor got its group id in the constructor,
// and only its name is replaced here.
void FcSceneListItem::setRow(FcSceneClusterRow row) {
  _row = std::move(row);
  _name->setName(_row.scene.name);
  update();
}

void FcSceneListItem::setMarks(bool selected, bool active) {
  _selected = selected;
  _active = active;
  update();
}

QRectF FcSceneListItem::_coverRect() const { return {width() / 2.0 - kCover / 2.0, 6, kCover, kCover}; }

void FcSceneListItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  // The first state that holds decides the look: a drop target covers the active mark, active
  // covers selected, and hovering shows only on an item with none of these.
  if (_dropHover) {
    painter.setBrush(fcAccentAt(0.3));
    painter.setPen(QPen(fcAccentAt(1), 2));
  } else if (_active) {
    painter.setBrush(fcAccentAt(0.2));
    painter.setPen(QPen(fcAccentAt(1), 2));
  } else if (_selected) {
    painter.setBrush(fcAccentAt(0.2));
    painter.setPen(QPen(fcAccentAt(0.65), 1.5));
  } else {
    painter.setBrush(_hovered ? fcWhiteAt(0.05) : QColor(Qt::transparent));
    painter.setPen(QPen(fcWhiteAt(0.08), 2));
  }
  painter.drawRoundedRect(box, 8, 8);

  const QRectF circle = _coverRect();
  const std::optional<QImage> cover =
      _row.coverPath && !_row.coverPath->isEmpty() ? _covers.image(*_row.coverPath) : std::nullopt;
  if (cover && !cover->isNull()) {
    QPainterPath clip;
    clip.addEllipse(circle);
    painter.save();
    painter.setClipPath(clip);
    // The image is scaled to fill the circle's square and the excess is clipped. A 120 x 80 photo
    // becomes 90 x 60 in the 60 x 60 square, so 15 are cut off at the left and the right.
    const QSizeF scaled = QSizeF(cover->size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
    painter.drawImage(QRectF(circle.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled), *cover);
    painter.restore();
  } else {
    paintPicturePlaceholder(painter, circle);
  }
  QFont font = painter.font();
  font.setPointSize(9);
  painter.setFont(font);
  const QString count = QString::number(_row.imageCount);
  // The chip grows with its digits but never gets narrower than its height of 16, so a single
  // digit sits in a round chip. It reaches 4 past the right edge of the cover and 2 below it.
  const double chipWidth = std::max(16.0, QFontMetricsF(font).horizontalAdvance(count) + 8);
  const QRectF chip(circle.right() - chipWidth + 4, circle.bottom() - 14, chipWidth, 16);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 190));
  painter.drawRoundedRect(chip, 8, 8);
  painter.setPen(Qt::white);
  painter.drawText(chip, Qt::AlignCenter, count);
}

void FcSceneListItem::enterEvent(QEnterEvent* event) {
  _hovered = true;
  update();
  QFrame::enterEvent(event);
}

void FcSceneListItem::leaveEvent(QEvent* event) {
  _hovered = false;
  update();
  QFrame::leaveEvent(event);
}

// Right clicks carry the global position as well, since a menu opens in screen coordinates. A
// release outside the item reports nothing.
void FcSceneListItem::mouseReleaseEvent(QMouseEvent* event) {
  if (!rect().contains(event->position().toPoint())) return;
  if (event->button() == Qt::LeftButton && _hooks.onClick) _hooks.onClick(_row.scene.id, event->modifiers());
  if (event->button() == Qt::RightButton && _hooks.onContextClick) {
    _hooks.onContextClick(_row.scene.id, event->modifiers(), event->globalPosition().toPoint());
  }
}

// Accepting here is what lets Qt deliver the later drop. Foreign data decodes to no ids and is
// refused, as is everything while no `acceptsDrop` hook is set.
void FcSceneListItem::dragEnterEvent(QDragEnterEvent* event) {
  const std::vector<std::int64_t> ids = fcDecodeSceneImageIds(event->mimeData()->data(QString::fromLatin1(kFcSceneImageIdsMime)));
  if (ids.empty() || !_hooks.acceptsDrop || !_hooks.acceptsDrop(_row.scene.id, ids)) {
    event->ignore();
    return;
  }
  _dropHover = true;
  update();
  event->acceptProposedAction();
}

void FcSceneListItem::dragLeaveEvent(QDragLeaveEvent* event) {
  _dropHover = false;
  update();
  QFrame::dragLeaveEvent(event);
}

void FcSceneListItem::dropEvent(QDropEvent* event) {
  // A drop ends the drag without a leave event, so the highlight has to be cleared here too, even
  // when the drop is then refused.
  _dropHover = false;
  update();
  std::vector<std::int64_t> ids = fcDecodeSceneImageIds(event->mimeData()->data(QString::fromLatin1(kFcSceneImageIdsMime)));
  // Asked again rather than relying on the answer at entry, because the groups may have changed
  // while the drag hovered.
  if (ids.empty() || !_hooks.acceptsDrop || !_hooks.acceptsDrop(_row.scene.id, ids)) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  if (_hooks.onDrop) _hooks.onDrop(_row.scene.id, std::move(ids));
}

FcSceneListPanel::FcSceneListPanel(FcSceneListHooks hooks, EventBus& eventBus, DecodedImageCache& covers, QWidget* parent)
    : QFrame(parent), _hooks(std::move(hooks)), _eventBus(eventBus), _covers(covers) {
  setFixedWidth(kWidth);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  _heading = new QLabel(this);
  layout->addWidget(_heading);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget(scroll);
  _grid = new QGridLayout(content);
  _grid->setContentsMargins(0, 0, 0, 0);
  _grid->setHorizontalSpacing(kColumnGap);
  _grid->setVerticalSpacing(kRowGap);
  _grid->setAlignment(Qt::AlignTop);
  scroll->setWidget(content);
  layout->addWidget(scroll, 1);
  // The add item passes to `content` through `setParent`, which then deletes it. It joins the grid
  // only in `setRows`, since its cell depends on the number of groups.
  _create = fcCreateSceneItem([this] {
              if (_hooks.onCreate) _hooks.onCreate();
            }).release();
  _create->setParent(content);
}

void FcSceneListPanel::setRows(const std::vector<FcSceneClusterRow>& rows, const std::vector<std::int64_t>& selected,
                               std::optional<std::int64_t> active) {
  _heading->setText(QStringLiteral("场景 (%1)").arg(rows.size()));
  // With a width of 200, margins of 10 on both sides and a gap of 10, (200 - 20 - 10) / 2 gives
  // cells 85 wide, and 85 / 0.72 is cut to 118 high. The 20 repeats the margins set in the
  // constructor.
  const int cellWidth = (kWidth - 20 - kColumnGap) / kColumns;
  const int cellHeight = static_cast<int>(cellWidth / kWidthToHeight);
  // Laid out afresh in the new order; the items themselves stay.
  for (const QPointer<FcSceneListItem>& item : std::as_const(_items)) {
    // Removing a widget from the layout neither hides nor deletes it, so an open name editor keeps
    // its text.
    if (item != nullptr) _grid->removeWidget(item);
  }
  _grid->removeWidget(_create);
  QMap<std::int64_t, QPointer<FcSceneListItem>> kept;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const FcSceneClusterRow& row = rows[i];
    // An unknown id, or an item already destroyed, gives null here and leads to a new item. The
    // map holds one item per id, so `rows` should name each group once.
    FcSceneListItem* item = _items.value(row.scene.id);
    if (item == nullptr) {
      item = new FcSceneListItem(row, _hooks, _eventBus, _covers, _grid->parentWidget());
      item->setFixedSize(cellWidth, cellHeight);
    } else {
      item->setRow(row);
    }
    item->setMarks(std::find(selected.begin(), selected.end(), row.scene.id) != selected.end(), active == row.scene.id);
    _grid->addWidget(item, static_cast<int>(i) / kColumns, static_cast<int>(i) % kColumns);
    // A child added to a parent that is already visible stays hidden until it is shown.
    item->show();
    kept.insert(row.scene.id, item);
  }
  for (auto it = _items.begin(); it != _items.end(); ++it) {
    if (kept.contains(it.key()) || it.value() == nullptr) continue;
    it.value()->hide();
    // Deletion waits for the event loop, because a hook called from this item's own mouse or drop
    // handler may be what led to the new rows.
    it.value()->deleteLater();
  }
  _items = kept;
  _create->setFixedSize(cellWidth, cellHeight);
  // The add item takes the cell after the last group: with 3 groups that is index 3, row 1 and
  // column 1.
  _grid->addWidget(_create, static_cast<int>(rows.size()) / kColumns, static_cast<int>(rows.size()) % kColumns);
  _create->show();
}
