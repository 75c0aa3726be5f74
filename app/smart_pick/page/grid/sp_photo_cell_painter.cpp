#include "smart_pick/page/grid/sp_photo_cell_painter.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "page/component/common/app_style.h"
#include "page/component/common/image_fit.h"
#include "smart_pick/page/grid/sp_grid_geometry.h"

namespace {

constexpr QRgb kIssueRed = 0xE53935;

QColor white(double alpha) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(alpha)); }
QColor red(double alpha) {
  QColor colour = QColor::fromRgb(kIssueRed);
  colour.setAlphaF(static_cast<float>(alpha));
  return colour;
}

QFont pixelFont(int pixels, QFont::Weight weight = QFont::Normal) {
  QFont font;
  font.setPixelSize(pixels);
  font.setWeight(weight);
  return font;
}

// `area`'s rounded face (corners of kSpCellRadius) filled with `brush`, the way every full-cell layer is
// drawn: three rectangles without antialiasing and the four quarter discs of the corners with it, which
// costs far less than an antialiased fill of the whole shape or a rounded clip. The pieces do not overlap,
// so a translucent brush blends once everywhere; `area` lies on whole pixels.
void fillCell(QPainter& painter, const QRectF& area, const QBrush& brush) {
  const double r = std::min({kSpCellRadius, area.width() / 2, area.height() / 2});
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(brush);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(QRectF(area.left(), area.top() + r, area.width(), area.height() - 2 * r), brush);
  painter.fillRect(QRectF(area.left() + r, area.top(), area.width() - 2 * r, r), brush);
  painter.fillRect(QRectF(area.left() + r, area.bottom() - r, area.width() - 2 * r, r), brush);
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath corners;
  const QRectF disc(0, 0, 2 * r, 2 * r);
  const QPointF centres[] = {{area.left() + r, area.top() + r},
                             {area.right() - r, area.top() + r},
                             {area.right() - r, area.bottom() - r},
                             {area.left() + r, area.bottom() - r}};
  const double starts[] = {90, 0, 270, 180};  // top left, top right, bottom right, bottom left
  for (int corner = 0; corner < 4; ++corner) {
    corners.moveTo(centres[corner]);
    corners.arcTo(disc.translated(centres[corner] - disc.center()), starts[corner], 90);
    corners.closeSubpath();
  }
  painter.drawPath(corners);
  painter.restore();
}

// The text cut with an ellipsis only when it does not fit: measuring is cheaper than eliding.
QString fittedText(const QFontMetricsF& metrics, const QString& text, double width) {
  return metrics.horizontalAdvance(text) <= width ? text : metrics.elidedText(text, Qt::ElideRight, width);
}

// The thumbnail scaled while painting, the quick way: nearest pixels, the cell's square bounds for a clip. The
// rounded corners come with the cell's picture, which replaces this at the next paint once it is made.
void paintScaledThumbnail(QPainter& painter, const QRectF& cell, const QRectF& target, const QImage& thumbnail) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (!cell.contains(target)) painter.setClipRect(cell, Qt::IntersectClip);
  painter.drawImage(target, thumbnail);
  painter.restore();
}

void paintPlaceholder(QPainter& painter, const QRectF& cell) {
  fillCell(painter, cell, white(0.10));
  const QColor secondary = QColor::fromRgba(app_style::kSecondaryText);
  const QRectF glyph(cell.center().x() - 25, cell.center().y() - 35, 50, 50);
  painter.setPen(QPen(secondary, 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(glyph.adjusted(4, 8, -4, -8), 3, 3);  // a picture: frame, sun and hill
  painter.drawEllipse(QPointF(glyph.left() + 17, glyph.top() + 19), 4, 4);
  painter.drawPolyline(QPolygonF{QPointF(glyph.left() + 6, glyph.bottom() - 11),
                                 QPointF(glyph.center().x(), glyph.center().y() + 2),
                                 QPointF(glyph.right() - 6, glyph.bottom() - 11)});
  painter.setFont(pixelFont(12));
  painter.drawText(QRectF(cell.left(), glyph.bottom() + 5, cell.width(), 18), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("照片被删除"));
}

void paintThumbnail(QPainter& painter, const QRectF& cell, const SpPhotoCellLook& look) {
  const bool shown = !look.unreadable && look.thumbnail && !look.thumbnail->isNull();
  const QRectF target =
      shown ? fittedRect(QSizeF(look.thumbnail->size()), cell, look.wholePhoto ? ImageFit::Contain : ImageFit::Cover)
            : QRectF();
  if (shown && look.picture && !look.picture->isNull()) {
    painter.drawImage(cell.topLeft(), *look.picture);  // the ground comes with it
    return;
  }
  // The faint ground shows only where the photo leaves the cell free.
  if (!shown || !target.adjusted(-0.5, -0.5, 0.5, 0.5).contains(cell)) {
    fillCell(painter, cell, QColor::fromRgba(kSpCellGround));
  }
  if (look.unreadable) {
    paintPlaceholder(painter, cell);
    return;
  }
  if (!shown) return;
  paintScaledThumbnail(painter, cell, target, *look.thumbnail);
}

void paintVeil(QPainter& painter, const QRectF& cell, const QString& text) {
  fillCell(painter, cell, QColor(0, 0, 0, 140));  // 55 % black
  const QPointF centre(cell.center().x(), cell.center().y() - 10);
  const QRectF ring(centre.x() - 14, centre.y() - 14, 28, 28);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(white(0.25), 3));
  painter.drawEllipse(ring.adjusted(1.5, 1.5, -1.5, -1.5));
  painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
  painter.drawArc(ring.adjusted(1.5, 1.5, -1.5, -1.5), 90 * 16, -100 * 16);
  painter.setFont(pixelFont(12));
  painter.drawText(QRectF(cell.left(), ring.bottom() + 8, cell.width(), 18), Qt::AlignHCenter | Qt::AlignTop, text);
}

// Right-aligned chips that wrap upwards from `bottom`, 4 px apart.
void paintChips(QPainter& painter, const QRectF& cell, double bottom, const QStringList& texts) {
  const QFont font = pixelFont(11);
  const QFontMetricsF metrics(font);
  painter.setFont(font);
  const double height = metrics.height() + 6;
  const double left = cell.left() + 5;
  double right = cell.right() - 5;
  double top = bottom - height;
  for (auto text = texts.crbegin(); text != texts.crend(); ++text) {
    const double width = metrics.horizontalAdvance(*text) + 12;
    if (right - width < left && right < cell.right() - 5) {
      right = cell.right() - 5;
      top -= height + 4;
    }
    const QRectF chip(right - width, top, width, height);
    painter.setPen(QPen(white(0.22), 0.5));
    painter.setBrush(QColor(0, 0, 0, 122));  // 48 % black
    painter.drawRoundedRect(chip, 4, 4);
    painter.setPen(Qt::white);
    painter.drawText(chip, Qt::AlignCenter, *text);
    right -= width + 4;
  }
}

void paintInfoBar(QPainter& painter, const QRectF& cell, const SpImage& photo) {
  const QRectF bar(cell.left(), cell.bottom() - 41, cell.width(), 41);
  QLinearGradient ground(bar.topLeft(), bar.bottomLeft());
  ground.setColorAt(0, QColor(0, 0, 0, 0));
  ground.setColorAt(1, QColor(0, 0, 0, 209));  // 82 % black
  // Rounded like the cell: its bottom corners are the cell's, its top ones lie where the fade is clear.
  fillCell(painter, bar, ground);
  const QRectF text = bar.adjusted(6, 10, -6, -5);
  const QFont name = pixelFont(10, QFont::DemiBold);
  painter.setFont(name);
  painter.setPen(Qt::white);
  const QString fileName = QFileInfo(photo.path).fileName();
  // One line each from its baseline: the plain text call, without the layout of a text box.
  const QFontMetricsF nameMetrics(name);
  painter.drawText(QPointF(text.left(), text.top() + nameMetrics.ascent()),
                   fittedText(nameMetrics, fileName, text.width()));
  const QFont detail = pixelFont(9);
  const QFontMetricsF detailMetrics(detail);
  painter.setFont(detail);
  painter.setPen(white(0.82));
  const QString line = spDimensionsText(photo.width, photo.height) + QStringLiteral(" · ") +
                       spFileSizeText(photo.fileSize);
  painter.drawText(QPointF(text.left(), text.top() + nameMetrics.height() + 2 + detailMetrics.ascent()),
                   fittedText(detailMetrics, line, text.width()));
}

}  // namespace

QString spAnalysisVeilText(const SpImage& photo, bool pickRunning) {
  if (!pickRunning || photo.analysisState == SpImageAnalysisState::done) return {};
  return photo.analysisState == SpImageAnalysisState::analyzing ? QStringLiteral("挑图中") : QStringLiteral("排队中");
}

void paintSpPhotoCell(QPainter& painter, const QRectF& cell, const SpPhotoCellLook& look) {
  if (look.photo == nullptr) return;
  const SpImage& photo = *look.photo;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  paintThumbnail(painter, cell, look);
  const bool issue = !photo.isNormal();
  if (issue || look.hovered) fillCell(painter, cell, issue ? red(0.14) : white(0.05));
  const QString veil = spAnalysisVeilText(photo, look.pickRunning);
  if (!veil.isEmpty()) paintVeil(painter, cell, veil);
  if (look.showInfo) paintInfoBar(painter, cell, photo);
  const QStringList chips = spIssueChipTexts(photo);
  if (!chips.isEmpty()) paintChips(painter, cell, cell.bottom() - (look.showInfo ? 46 : 5), chips);
  // The "more" glyph 2 px from the top and right edges.
  const QRectF more(cell.right() - 2 - 18, cell.top() + 2, 18, 18);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  for (int dot = -1; dot <= 1; ++dot) painter.drawEllipse(QPointF(more.center().x() + dot * 4.5, more.center().y()), 1.4, 1.4);
  const std::optional<QColor> border =
      issue ? std::optional(red(look.hovered ? 0.45 : 0.30)) : (look.hovered ? std::optional(white(0.35)) : std::nullopt);
  if (border) {
    painter.setPen(QPen(*border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(cell.adjusted(0.5, 0.5, -0.5, -0.5), kSpCellRadius, kSpCellRadius);
  }
  painter.restore();
}
