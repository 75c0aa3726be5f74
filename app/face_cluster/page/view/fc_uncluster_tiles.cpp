/*
 * Draws the cells of the unclustered photo grid and supplies their texts and menu. The two paint
 * functions take a painter, a square and the state to show, and keep nothing between calls, so a
 * caller can paint any number of cells without a widget for each. The add-photos widget reuses one
 * of them for its square, leaves room for it in its layout, and opens the menu on a click. Both
 * paint functions save the painter on entry and restore it on exit.
 */
#include "face_cluster/page/view/fc_uncluster_tiles.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainterPath>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/common/image_fit.h"

QString fcPickImageHint() { return QString::fromUtf8("点击导入照片（jpg,png）"); }

QString fcDeletePhotosConfirmText(int selectedCount) {
  // Counts below 2, zero included, get the wording for a single photo. A count of 3 puts the
  // number in front of the noun.
  const QString what = selectedCount < 2 ? QString::fromUtf8("该照片")
                                         : QString::number(selectedCount) + QString::fromUtf8(" 张照片");
  return QString::fromUtf8("确定要删除 ") + what + QString::fromUtf8(" 吗？删除后无法撤销。");
}

QString fcPhotoFailureText(ImageDecodeFailure failure) {
  // Any failure other than a missing file gets the unreadable text.
  return failure == ImageDecodeFailure::Missing ? QString::fromUtf8("照片被删除") : QString::fromUtf8("照片无法读取");
}

FlyoutOptions fcMenuFlyoutOptions() {
  FlyoutOptions options;
  options.barrierColor = QColor(0, 0, 0, 26);
  return options;
}

std::vector<MenuEntry> fcPickImageMenuEntries(std::function<void()> onSelectFolder,
                                              std::function<void()> onSelectPhotos) {
  std::vector<MenuEntry> entries;
  entries.push_back(MenuItem{QString::fromUtf8("选择文件夹"), {}, {}, false, std::move(onSelectFolder)});
  entries.push_back(MenuItem{QString::fromUtf8("选择照片"), {}, {}, false, std::move(onSelectPhotos)});
  return entries;
}

namespace {

QColor white(double opacity) {
  QColor colour(Qt::white);
  colour.setAlphaF(static_cast<float>(opacity));
  return colour;
}

QPainterPath roundedSquare(const QRectF& square) {
  QPainterPath path;
  path.addRoundedRect(square, kFcTileCornerRadius, kFcTileCornerRadius);
  return path;
}

void paintPlus(QPainter& painter, QPointF centre, double size, const QColor& colour) {
  painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
  // The arms stop 3 short of the nominal box: a size of 24 gives arms of 9 on each side of the
  // centre, and the round caps of the 2 wide pen add 1 at each end.
  const double half = size / 2 - 3;
  painter.drawLine(centre - QPointF(half, 0), centre + QPointF(half, 0));
  painter.drawLine(centre - QPointF(0, half), centre + QPointF(0, half));
}

// A framed picture crossed out: the file behind the tile is gone or cannot be read.
void paintMissingPhotoIcon(QPainter& painter, const QRectF& box, const QColor& colour) {
  painter.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  // A box of 50 × 50 gives a frame of 42 × 32. The strike-through below is measured from the box
  // instead, so it reaches past the frame at the top and bottom.
  const QRectF frame = box.adjusted(4, 9, -4, -9);
  painter.drawRoundedRect(frame, 3, 3);
  painter.drawEllipse(QPointF(frame.left() + frame.width() * 0.3, frame.top() + frame.height() * 0.32), 3.5, 3.5);
  painter.drawPolyline(QPolygonF{QPointF(frame.left() + 4, frame.bottom() - 4),
                                 QPointF(frame.left() + frame.width() * 0.45, frame.top() + frame.height() * 0.5),
                                 QPointF(frame.right() - 4, frame.bottom() - 4)});
  painter.drawLine(box.topLeft() + QPointF(6, 4), box.bottomRight() - QPointF(6, 4));
}

void paintMissingPhoto(QPainter& painter, const QRectF& square, ImageDecodeFailure failure) {
  const QColor colour = QColor::fromRgba(app_style::kSecondaryText);
  const double icon = 50;
  QFont font = painter.font();
  font.setPixelSize(12);
  // The text is measured with the font it will be drawn in, because the icon and the text are
  // centred as one block. With a text height of 16 the block is 50 + 8 + 16 = 74 high and starts
  // 37 above the square's centre.
  const double textHeight = QFontMetricsF(font).height();
  const double top = square.center().y() - (icon + 8 + textHeight) / 2;
  paintMissingPhotoIcon(painter, QRectF(square.center().x() - icon / 2, top, icon, icon), colour);
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(QRectF(square.left(), top + icon + 8, square.width(), textHeight), Qt::AlignCenter,
                   fcPhotoFailureText(failure));
}

}  // namespace

void paintPickImageTile(QPainter& painter, const QRectF& square, bool hovered) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF inner = square.adjusted(1, 1, -1, -1);  // the stroke stays inside the square
  painter.fillPath(roundedSquare(inner), white(hovered ? 0.10 : 0.05));
  QPen dashes(white(hovered ? 0.80 : 0.30), 2);
  dashes.setDashPattern({2, 1});  // in stroke widths: 4 on, 2 off
  painter.setPen(dashes);
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(inner, kFcTileCornerRadius, kFcTileCornerRadius);
  paintPlus(painter, square.center(), 24, white(hovered ? 0.80 : 0.30));
  painter.restore();
}

void paintPhotoTile(QPainter& painter, const QRectF& square, const FcPhotoTileLook& look) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QPainterPath shape = roundedSquare(square);
  painter.fillPath(shape, white(0.10));
  // A decoded image takes precedence over a failure. With neither, only the background painted
  // above shows, which is the look of a photo still being decoded.
  if (look.image) {
    // The inner save and restore confine the clip and the fade opacity to the image. Without them
    // the selection tint and the outlines below would be clipped and would fade along with the
    // photo.
    painter.save();
    painter.setClipPath(shape);
    painter.setOpacity(look.imageOpacity);
    // A cover fit may reach beyond the square; the clip cuts off the overhang and rounds the
    // corners.
    painter.drawImage(fittedRect(look.image->size(), square, ImageFit::Cover), *look.image);
    painter.restore();
  } else if (look.failure) {
    paintMissingPhoto(painter, square, *look.failure);
  }
  const QColor green = QColor::fromRgba(kFcSelectionGreen);
  // Selection wins over hover, so a selected tile looks the same with the pointer on it.
  if (look.selected) {
    // The alpha is changed on a copy, which leaves the outline fully opaque.
    QColor tint = green;
    tint.setAlphaF(0.2f);
    painter.fillPath(shape, tint);
    painter.setPen(QPen(green, 2));
    painter.setBrush(Qt::NoBrush);
    // The outline is inset by half its width of 2, so it stays within the tile and does not spill
    // into a neighbouring cell.
    painter.drawRoundedRect(square.adjusted(1, 1, -1, -1), kFcTileCornerRadius, kFcTileCornerRadius);
  } else if (look.hovered) {
    painter.setPen(QPen(Qt::white, 0));  // a hairline
    painter.setBrush(Qt::NoBrush);
    // Half a pixel of inset puts the one-pixel line on pixel centres along the tile's edge.
    painter.drawRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), kFcTileCornerRadius, kFcTileCornerRadius);
  }
  painter.restore();
}

FcPickImageTile::FcPickImageTile(std::function<void()> onSelectFolder, std::function<void()> onSelectPhotos,
                                 bool showHint, QWidget* parent)
    : QWidget(parent), _onSelectFolder(std::move(onSelectFolder)), _onSelectPhotos(std::move(onSelectPhotos)) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The square is painted, not a child widget, so the layout reserves its height and the gap: the
  // hint starts at 198 + 20 = 218.
  layout->addSpacing(kSide + kHintGap);
  if (showHint) {
    auto* hint = new QLabel(fcPickImageHint(), this);
    hint->setObjectName(QStringLiteral("fcPickImageHint"));
    hint->setAlignment(Qt::AlignHCenter);
    QFont font = hint->font();
    font.setPointSize(12);
    hint->setFont(font);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(app_style::kSecondaryText).name(QColor::HexArgb)));
    layout->addWidget(hint);
  }
  // The widget is as wide as the hint when that is wider than the square, and squareRect then
  // centres the square. Without a hint the width is 198.
  setFixedWidth(std::max(kSide, layout->sizeHint().width()));
}

void FcPickImageTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintPickImageTile(painter, squareRect(), _hovered);
}

void FcPickImageTile::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  // Hover covers the whole widget, hint included, whereas only the square reacts to clicks.
  _hovered = true;
  update();
}

void FcPickImageTile::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  _hovered = false;
  update();
}

void FcPickImageTile::mouseReleaseEvent(QMouseEvent* event) {
  // Acting on the release lets a press be cancelled by dragging off the square.
  if (event->button() != Qt::LeftButton || !squareRect().contains(event->position().toPoint())) return;
  // The callbacks are copied into the menu entries, not moved, so the menu can be opened again.
  _flyout.showMenu(this, event->globalPosition().toPoint(), fcPickImageMenuEntries(_onSelectFolder, _onSelectPhotos),
                   fcMenuFlyoutOptions());
}
