/*
 * Shows the photos as a scrolling column of tiles and passes clicks on as indexes through the
 * caller's actions. The column never edits the list itself: the owner changes it and calls show()
 * again, which rebuilds the tiles if the paths differ and then sets the look of each one. A tile
 * tracks its own hover, while selection and export state come from the column.
 */
#include "photo_tools/page/wm_tool_photo_column.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "photo_tools/page/pt_dialog_parts.h"

namespace {

constexpr int kTileGap = 10;
constexpr int kCornerButton = 22;

QPushButton* cornerButton(const QString& glyph, const QString& name, QWidget* parent) {
  auto* button = new QPushButton(glyph, parent);
  button->setAccessibleName(name);
  button->setToolTip(name);
  button->setFixedSize(kCornerButton, kCornerButton);
  button->setCursor(Qt::PointingHandCursor);
  // The radius is half of kCornerButton, which makes the button round; change both together.
  button->setStyleSheet(QStringLiteral("border: none; border-radius: 11px; background: rgba(0,0,0,150); color: white;"));
  return button;
}

}  // namespace

PtWmPhotoTile::PtWmPhotoTile(const QString& path, QWidget* parent)
    : QWidget(parent), _thumbnail(ptSquareThumbnail(path, kSide)) {
  setFixedSize(kSide, kSide);
  setCursor(Qt::PointingHandCursor);
  setToolTip(path);
  _replace = cornerButton(QStringLiteral("⟳"), QStringLiteral("替换"), this);
  _delete = cornerButton(QStringLiteral("✕"), QStringLiteral("删除"), this);
  // With a side of 98 the delete button starts at 72 and the replace button at 46, each with 4
  // pixels of space to its right.
  _delete->move(kSide - kCornerButton - 4, 4);
  _replace->move(kSide - 2 * kCornerButton - 8, 4);
  showButtons();
}

void PtWmPhotoTile::setLook(bool selected, bool exporting) {
  _selected = selected;
  _exporting = exporting;
  showButtons();
  update();
}

void PtWmPhotoTile::showButtons() {
  // Called after every change of hover or export state, since both decide whether the buttons
  // show.
  const bool shown = _hovered && !_exporting;
  _replace->setVisible(shown);
  _delete->setVisible(shown);
}

void PtWmPhotoTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), 6, 6);
  painter.setClipPath(clip);
  painter.drawPixmap(0, 0, _thumbnail);
  if (_hovered && !_exporting) {
    painter.fillRect(rect(), QColor(0, 0, 0, 110));
  } else if (_hovered) {
    painter.fillRect(rect(), QColor(255, 255, 255, 30));
  }
  // The clip rounds the thumbnail and its tint; it is lifted so that it does not trim the
  // outline's edge.
  painter.setClipping(false);
  if (_selected) {
    painter.setPen(QPen(QColor::fromRgba(app_style::kAccentGreen), 2));
    // Half of the 2-pixel pen falls outside the path, so an inset of 1 keeps the whole stroke in
    // the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
  }
}

void PtWmPhotoTile::enterEvent(QEnterEvent*) {
  _hovered = true;
  showButtons();
  update();
}

void PtWmPhotoTile::leaveEvent(QEvent*) {
  _hovered = false;
  showButtons();
  update();
}

void PtWmPhotoTile::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the tile cancels the tap.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT tapped();
}

PtWmPhotoColumn::PtWmPhotoColumn(PtWmPhotoColumnActions actions, QWidget* parent)
    : QWidget(parent), _actions(std::move(actions)) {
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  // Side margins of 11 leave 98 of the 120 pixels, exactly one tile.
  column->setContentsMargins(11, 12, 11, 12);
  column->setSpacing(10);
  _count = ptSecondaryLabel({}, this, 13);
  column->addWidget(_count);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _tiles = new QWidget(scroll);
  _tileColumn = new QVBoxLayout(_tiles);
  _tileColumn->setContentsMargins(0, 0, 0, 0);
  _tileColumn->setSpacing(kTileGap);
  _tileColumn->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  scroll->setWidget(_tiles);
  column->addWidget(scroll, 1);
  _add = new QPushButton(QStringLiteral("+\n添加"), this);
  _add->setFixedSize(PtWmPhotoTile::kSide, 56);
  _add->setStyleSheet(QStringLiteral("color: %1;").arg(app_style::styleSheetColour(app_style::kAccentGreen)));
  // The actions are called without a check, so the owner must set all four.
  connect(_add, &QPushButton::clicked, this, [this] { _actions.add(); });
  column->addWidget(_add, 0, Qt::AlignHCenter);
}

PtWmPhotoTile* PtWmPhotoColumn::tile(int index) const {
  return index >= 0 && index < _shown.size() ? _shown.at(index) : nullptr;
}

void PtWmPhotoColumn::show(const QStringList& photos, int selected, bool exporting) {
  _count->setText(QStringLiteral("共 %1 张").arg(photos.size()));
  _add->setVisible(!exporting);
  if (photos != _shownPhotos) {
    _shownPhotos = photos;
    // Later: the tile whose delete button was pressed is still handling that press.
    for (PtWmPhotoTile* old : _shown) {
      _tileColumn->removeWidget(old);
      // The old tile stays a child of _tiles until the event loop deletes it, so it must be hidden
      // now.
      old->hide();
      old->deleteLater();
    }
    _shown.clear();
    for (int index = 0; index < photos.size(); ++index) {
      auto* tile = new PtWmPhotoTile(photos.at(index), _tiles);
      // The captured index stays right because any change to the list rebuilds every tile: after
      // photo 1 is removed, the former photo 2 gets a new tile with index 1.
      connect(tile, &PtWmPhotoTile::tapped, this, [this, index] { _actions.select(index); });
      connect(tile->replaceButton(), &QPushButton::clicked, this, [this, index] { _actions.replace(index); });
      connect(tile->deleteButton(), &QPushButton::clicked, this, [this, index] { _actions.remove(index); });
      _tileColumn->addWidget(tile);
      _shown.append(tile);
    }
  }
  // Runs for new and kept tiles alike; a selected index outside the list leaves none outlined.
  for (int index = 0; index < _shown.size(); ++index) _shown.at(index)->setLook(index == selected, exporting);
}
