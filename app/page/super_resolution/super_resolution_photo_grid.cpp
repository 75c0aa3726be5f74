#include "page/super_resolution/super_resolution_photo_grid.h"

#include <QPushButton>
#include <QVariantAnimation>

#include <algorithm>

#include "page/component/common/fade_in_image_widget.h"

namespace {

constexpr int kRemoveSide = 22;

QWidget* photoView(const QString& path, QWidget* parent) {
  auto made = FadeInImageWidget::create(
      FadeInImageSource{.filePath = path, .cacheWidth = SuperResolutionPhotoGrid::kDecodeWidth}, ImageFit::Cover);
  QWidget* view = made ? static_cast<QWidget*>(made->release()) : new QWidget;
  view->setParent(parent);
  view->setAttribute(Qt::WA_TransparentForMouseEvents);
  return view;
}

}  // namespace

SuperResolutionPhotoCell::SuperResolutionPhotoCell(QString path, std::function<void(const QString& path)> onRemove,
                                                   QWidget* parent)
    : QWidget(parent), _path(std::move(path)) {
  setObjectName(QStringLiteral("photoCell"));
  setAttribute(Qt::WA_Hover);
  _image = photoView(_path, this);
  _remove = new QPushButton(QStringLiteral("×"), this);
  _remove->setObjectName(QStringLiteral("removePhoto"));
  _remove->setFixedSize(kRemoveSide, kRemoveSide);
  _remove->setCursor(Qt::PointingHandCursor);
  _remove->setStyleSheet(QStringLiteral(
      "QPushButton { background: rgba(0,0,0,170); color: white; border-radius: 11px; font-size: 15px; }"
      "QPushButton:hover { background: rgba(220,60,60,220); }"));
  _remove->hide();
  connect(_remove, &QPushButton::clicked, this, [this, onRemove = std::move(onRemove)] {
    if (onRemove) onRemove(_path);
  });
  _grow = new QVariantAnimation(this);
  _grow->setDuration(kHoverMs);
  connect(_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _scale = value.toDouble();
    placeChildren();
  });
}

void SuperResolutionPhotoCell::setRemovable(bool removable) {
  _removable = removable;
  _remove->setVisible(_hovered && _removable);
}

void SuperResolutionPhotoCell::enterEvent(QEnterEvent*) { setHovered(true); }
void SuperResolutionPhotoCell::leaveEvent(QEvent*) { setHovered(false); }
void SuperResolutionPhotoCell::resizeEvent(QResizeEvent*) { placeChildren(); }

void SuperResolutionPhotoCell::setHovered(bool hovered) {
  if (_hovered == hovered) return;
  _hovered = hovered;
  _remove->setVisible(_hovered && _removable);
  _remove->raise();
  _grow->stop();
  _grow->setStartValue(_scale);
  _grow->setEndValue(hovered ? kHoverScale : 1.0);
  _grow->start();
}

// The photo rests inside the cell by the hover growth, so that at 103 % it fills the cell.
void SuperResolutionPhotoCell::placeChildren() {
  const double side = std::min(width(), height());
  const double shown = side * _scale / kHoverScale;
  const double inset = (side - shown) / 2;
  _image->setGeometry(QRectF(inset, inset, shown, shown).toAlignedRect());
  _remove->move(width() - kRemoveSide - 4, 4);
}

SuperResolutionPhotoGrid::SuperResolutionPhotoGrid(std::function<void(const QString& path)> onRemove, QWidget* parent)
    : QWidget(parent), _onRemove(std::move(onRemove)) {
  setObjectName(QStringLiteral("photoGrid"));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void SuperResolutionPhotoGrid::setPhotos(const QStringList& photos, bool removable) {
  for (auto it = _cells.begin(); it != _cells.end();) {
    if (!photos.contains(it.key())) {
      if (it.value()) it.value()->deleteLater();
      it = _cells.erase(it);
    } else {
      ++it;
    }
  }
  for (const QString& path : photos) {
    if (_cells.contains(path)) continue;
    auto* cell = new SuperResolutionPhotoCell(path, _onRemove, this);
    cell->show();
    _cells.insert(path, cell);
  }
  for (const auto& cell : std::as_const(_cells)) {
    if (cell) cell->setRemovable(removable);
  }
  _order = photos;
  updateGeometry();
  placeCells();
}

QList<SuperResolutionPhotoCell*> SuperResolutionPhotoGrid::cells() const {
  QList<SuperResolutionPhotoCell*> inOrder;
  for (const QString& path : _order) {
    if (SuperResolutionPhotoCell* cell = _cells.value(path)) inOrder.append(cell);
  }
  return inOrder;
}

int SuperResolutionPhotoGrid::cellSide(int width) const {
  return std::max(1, (width - (kColumns - 1) * kSpacing) / kColumns);
}

int SuperResolutionPhotoGrid::heightForWidth(int width) const {
  const int rows = (static_cast<int>(_order.size()) + kColumns - 1) / kColumns;
  return rows == 0 ? 0 : rows * cellSide(width) + (rows - 1) * kSpacing;
}

QSize SuperResolutionPhotoGrid::sizeHint() const { return {800, heightForWidth(800)}; }

void SuperResolutionPhotoGrid::resizeEvent(QResizeEvent*) { placeCells(); }

void SuperResolutionPhotoGrid::placeCells() {
  const int side = cellSide(width());
  int index = 0;
  for (SuperResolutionPhotoCell* cell : cells()) {
    const int row = index / kColumns;
    const int column = index % kColumns;
    cell->setGeometry(column * (side + kSpacing), row * (side + kSpacing), side, side);
    ++index;
  }
}
