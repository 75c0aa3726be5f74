#include "smart_pick/page/grid/sp_photo_cell_painter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <vector>

#include "page/component/common/app_style.h"
#include "page/component/common/image_fit.h"
#include "smart_pick/page/grid/sp_cell_texts.h"
#include "smart_pick/page/grid/sp_grid_geometry.h"

namespace {

constexpr QRgb kIssueRed = 0xE53935;

QColor white(double alpha) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(alpha)); }
QColor red(double alpha) {
  QColor colour = QColor::fromRgb(kIssueRed);
  colour.setAlphaF(static_cast<float>(alpha));
  return colour;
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

void paintPlaceholder(QPainter& painter, const QRectF& cell, bool missing) {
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
  painter.setFont(spPixelFont(12));
  painter.drawText(QRectF(cell.left(), glyph.bottom() + 5, cell.width(), 18), Qt::AlignHCenter | Qt::AlignTop,
                   missing ? QStringLiteral("照片被删除") : QStringLiteral("无法读取此文件"));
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
    paintPlaceholder(painter, cell, look.missing);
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
  painter.setFont(spPixelFont(12));
  painter.drawText(QRectF(cell.left(), ring.bottom() + 8, cell.width(), 18), Qt::AlignHCenter | Qt::AlignTop, text);
}

constexpr double kMoreSide = 18;
constexpr double kMoreInset = 2;  // from the top and right edges
constexpr double kInfoBarHeight = 41;

QRectF infoBar(const QRectF& cell) {
  return {cell.left(), cell.bottom() - kInfoBarHeight, cell.width(), kInfoBarHeight};
}
QRectF infoText(const QRectF& cell) { return infoBar(cell).adjusted(6, 10, -6, -5); }
double chipsBottom(const QRectF& cell, bool showInfo) { return cell.bottom() - (showInfo ? 46 : 5); }

struct Chip {
  QRectF rect;
  QString text;
};

// Right-aligned chips that wrap upwards from `bottom`, 4 px apart.
double chipHeight(const SpCellTexts& texts) { return texts.metrics(SpCellTextStyle::chip).height() + 6; }

std::vector<Chip> layOutChips(const QRectF& cell, double bottom, const QStringList& chipTexts, SpCellTexts& texts) {
  std::vector<Chip> chips;
  const double height = chipHeight(texts);
  const double left = cell.left() + 5;
  double right = cell.right() - 5;
  double top = bottom - height;
  for (auto text = chipTexts.crbegin(); text != chipTexts.crend(); ++text) {
    const double width = texts.line(SpCellTextStyle::chip, *text).advance + 12;
    if (right - width < left && right < cell.right() - 5) {
      right = cell.right() - 5;
      top -= height + 4;
    }
    chips.push_back({QRectF(right - width, top, width, height), *text});
    right -= width + 4;
  }
  return chips;
}

void paintChips(QPainter& painter, const std::vector<Chip>& chips, SpCellTexts& texts) {
  painter.setFont(texts.font(SpCellTextStyle::chip));
  for (const Chip& chip : chips) {
    painter.setPen(QPen(white(0.22), 0.5));
    painter.setBrush(QColor(0, 0, 0, 122));  // 48 % black
    painter.drawRoundedRect(chip.rect, 4, 4);
    painter.setPen(Qt::white);
    // Centred in the chip by the line's own height, which a fallback font may raise.
    const SpCellLine line = texts.line(SpCellTextStyle::chip, chip.text);
    painter.drawStaticText(
        QPointF(chip.rect.left() + (chip.rect.width() - line.advance) / 2, chip.rect.top() + (chip.rect.height() - line.height) / 2),
        line.text);
  }
}

void paintInfoBand(QPainter& painter, const QRectF& cell) {
  const QRectF bar = infoBar(cell);
  QLinearGradient ground(bar.topLeft(), bar.bottomLeft());
  ground.setColorAt(0, QColor(0, 0, 0, 0));
  ground.setColorAt(1, QColor(0, 0, 0, 209));  // 82 % black
  // Rounded like the cell: its bottom corners are the cell's, its top ones lie where the fade is clear.
  fillCell(painter, bar, ground);
}

// `line` on the baseline at `y`.
void drawOnBaseline(QPainter& painter, double x, double y, const SpCellLine& line) {
  painter.drawStaticText(QPointF(x, y - line.ascent), line.text);
}

// The file name and the dimensions and size line, each on the baseline its style's ascent gives.
void paintInfoTexts(QPainter& painter, const QRectF& cell, const SpImage& photo, SpCellTexts& texts) {
  const QRectF text = infoText(cell);
  const QFontMetricsF& name = texts.metrics(SpCellTextStyle::name);
  painter.setFont(texts.font(SpCellTextStyle::name));
  painter.setPen(Qt::white);
  const QString fileName = photo.path.mid(photo.path.lastIndexOf(u'/') + 1);
  drawOnBaseline(painter, text.left(), text.top() + name.ascent(),
                 texts.line(SpCellTextStyle::name, fileName, text.width()));
  painter.setFont(texts.font(SpCellTextStyle::detail));
  painter.setPen(white(0.82));
  const QString line = spDimensionsText(photo.width, photo.height) + QStringLiteral(" · ") +
                       spFileSizeText(photo.fileSize);
  drawOnBaseline(painter, text.left(), text.top() + name.height() + 2 + texts.metrics(SpCellTextStyle::detail).ascent(),
                 texts.line(SpCellTextStyle::detail, line, text.width()));
}

// The photo's own texts: the information bar's lines and the issue chips.
void paintWords(QPainter& painter, const QRectF& cell, const SpImage& photo, bool showInfo, SpCellTexts& texts) {
  if (showInfo) paintInfoTexts(painter, cell, photo, texts);
  const QStringList chipTexts = spIssueChipTexts(photo);
  if (chipTexts.isEmpty()) return;
  paintChips(painter, layOutChips(cell, chipsBottom(cell, showInfo), chipTexts, texts), texts);
}

// The face's layers under the words: the tint or the hover's light, the veil and the information bar's band.
void paintFaceUnderWords(QPainter& painter, const QRectF& cell, const SpCellFace& face) {
  if (face.issue || face.hovered) fillCell(painter, cell, face.issue ? red(0.14) : white(0.05));
  if (!face.veil.isEmpty()) paintVeil(painter, cell, face.veil);
  if (face.showInfo) paintInfoBand(painter, cell);
}

// The face's layers over the words: the "more" glyph and the frame.
void paintFaceOverWords(QPainter& painter, const QRectF& cell, const SpCellFace& face) {
  const QRectF more(cell.right() - kMoreInset - kMoreSide, cell.top() + kMoreInset, kMoreSide, kMoreSide);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  for (int dot = -1; dot <= 1; ++dot) painter.drawEllipse(QPointF(more.center().x() + dot * 4.5, more.center().y()), 1.4, 1.4);
  const std::optional<QColor> border =
      face.issue ? std::optional(red(face.hovered ? 0.45 : 0.30)) : (face.hovered ? std::optional(white(0.35)) : std::nullopt);
  if (border) {
    painter.setPen(QPen(*border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(cell.adjusted(0.5, 0.5, -0.5, -0.5), kSpCellRadius, kSpCellRadius);
  }
}

}  // namespace

QString spAnalysisVeilText(const SpImage& photo, bool pickRunning) {
  if (!pickRunning || photo.analysisFinished()) return {};
  return photo.analysisState == SpImageAnalysisState::analyzing ? QStringLiteral("挑图中") : QStringLiteral("排队中");
}

size_t qHash(const SpCellFace& face, size_t seed) {
  return qHashMulti(seed, face.issue, face.hovered, face.veil, face.showInfo);
}

SpCellFace spCellFace(const SpPhotoCellLook& look) {
  if (look.photo == nullptr) return {};
  return {.issue = !look.photo->isNormal(),
          .hovered = look.hovered,
          .veil = spAnalysisVeilText(*look.photo, look.pickRunning),
          .showInfo = look.showInfo};
}

void paintSpCellFace(QPainter& painter, const QRectF& cell, const SpCellFace& face) {
  paintFaceUnderWords(painter, cell, face);
  paintFaceOverWords(painter, cell, face);
}

bool spCellWordsClearOfFace(const QRectF& cell, const SpImage& photo, bool showInfo, SpCellTexts& texts) {
  const double glyphBottom = cell.top() + kMoreInset + kMoreSide;
  if (showInfo && infoText(cell).top() < glyphBottom) return false;
  const QStringList chipTexts = spIssueChipTexts(photo);
  // Clear even with a row of its own for every chip: the chips need not be laid out.
  const double lowest = chipsBottom(cell, showInfo) - static_cast<double>(chipTexts.size()) * (chipHeight(texts) + 4);
  if (lowest >= glyphBottom) return true;
  const std::vector<Chip> chips = layOutChips(cell, chipsBottom(cell, showInfo), chipTexts, texts);
  return std::ranges::all_of(chips, [&](const Chip& chip) { return chip.rect.top() >= glyphBottom; });
}

void paintSpPhotoCell(QPainter& painter, const QRectF& cell, const SpPhotoCellLook& look) {
  if (look.photo == nullptr) return;
  std::optional<SpCellTexts> ownTexts;
  SpCellTexts& texts = look.texts ? *look.texts : ownTexts.emplace();
  const SpCellFace face = spCellFace(look);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (look.dressed && !look.dressed->isNull()) {
    painter.drawImage(cell.topLeft(), *look.dressed);  // the thumbnail and the face come with it
    paintWords(painter, cell, *look.photo, look.showInfo, texts);
  } else {
    paintThumbnail(painter, cell, look);
    paintFaceUnderWords(painter, cell, face);
    paintWords(painter, cell, *look.photo, look.showInfo, texts);
    paintFaceOverWords(painter, cell, face);
  }
  painter.restore();
}
