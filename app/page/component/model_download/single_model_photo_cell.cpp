#include "page/component/model_download/single_model_photo_cell.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVariantAnimation>

#include <algorithm>

#include "page/component/common/fade_in_image_widget.h"

namespace {

constexpr int kRemoveSide = 22;

QWidget* photoView(const QString& path, int decodeWidth, QWidget* parent) {
  auto made = FadeInImageWidget::create(
      FadeInImageSource{.filePath = path, .cacheWidth = decodeWidth}, ImageFit::Cover);
  QWidget* view = made ? static_cast<QWidget*>(made->release()) : new QWidget;
  view->setParent(parent);
  view->setAttribute(Qt::WA_TransparentForMouseEvents);
  return view;
}

}  // namespace

SingleModelPhotoCell::SingleModelPhotoCell(QString path, SingleModelPhotoCellOptions options, QWidget* parent)
    : QWidget(parent), _path(std::move(path)), _options(std::move(options)) {
  setObjectName(QStringLiteral("photoCell"));
  setAttribute(Qt::WA_Hover);
  _image = photoView(_path, _options.decodeWidth, this);
  _remove = new QPushButton(QStringLiteral("×"), this);
  _remove->setObjectName(QStringLiteral("removePhoto"));
  _remove->setFixedSize(kRemoveSide, kRemoveSide);
  _remove->setCursor(Qt::PointingHandCursor);
  _remove->setStyleSheet(QStringLiteral(
      "QPushButton { background: rgba(0,0,0,170); color: white; border-radius: 11px; font-size: 15px; }"
      "QPushButton:hover { background: rgba(220,60,60,220); }"));
  _remove->hide();
  connect(_remove, &QPushButton::clicked, this, [this] {
    if (_options.onRemove) _options.onRemove(_path);
  });
  _grow = new QVariantAnimation(this);
  _grow->setDuration(kHoverMs);
  connect(_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _scale = value.toDouble();
    placeChildren();
  });
}

void SingleModelPhotoCell::setRemovable(bool removable) {
  _removable = removable;
  _remove->setVisible(_hovered && _removable);
}

void SingleModelPhotoCell::enterEvent(QEnterEvent*) { setHovered(true); }
void SingleModelPhotoCell::leaveEvent(QEvent*) { setHovered(false); }
void SingleModelPhotoCell::resizeEvent(QResizeEvent*) { placeChildren(); }

void SingleModelPhotoCell::setHovered(bool hovered) {
  if (_hovered == hovered) return;
  _hovered = hovered;
  _remove->setVisible(_hovered && _removable);
  _remove->raise();
  _grow->stop();
  _grow->setStartValue(_scale);
  _grow->setEndValue(hovered ? _options.hoverScale : 1.0);
  _grow->start();
}

// The photo rests inside the cell by the hover growth, so that fully grown it fills the cell.
void SingleModelPhotoCell::placeChildren() {
  const double side = std::min(width(), height());
  // A selected photo steps in by the outline's width, so that the outline shows around it.
  const double outline = _selected ? kOutlineWidth : 0;
  const double shown = (side - 2 * outline) * _scale / _options.hoverScale;
  const double inset = (side - shown) / 2;
  _image->setGeometry(QRectF(inset, inset, shown, shown).toAlignedRect());
  _remove->move(width() - kRemoveSide - 4, 4);
}

void SingleModelPhotoCell::setSelected(bool selected) {
  if (_selected == selected) return;
  _selected = selected;
  placeChildren();
  update();
}

void SingleModelPhotoCell::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _options.onClick) {
    _options.onClick(_path);
  }
}

// The outline: the cell's own green around the photo stepped in.
void SingleModelPhotoCell::paintEvent(QPaintEvent*) {
  if (!_selected) return;
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0x2E, 0xCC, 0x71));
}
