/*
 * Turns seated faces into positioned text cells, paints the cells onto a transparent raster and
 * encodes it as PNG. The layout is in logical units measured from the sheet's inner corner;
 * painting adds the padding, and the painter's transform carries the raster scale.
 * gprBuildTransparentRosterGridPng runs the whole path: font, layout, memory check, painting,
 * encoding. The font has to be loaded before the layout, because the cell widths are measured with
 * it.
 */
#include "group_photo_roster/controller/gpr_transparent_roster_layout.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <map>

#include "group_photo_roster/controller/gpr_name_sheet_layout.h"
#include "group_photo_roster/controller/gpr_text_shadow_blur.h"

namespace {

constexpr double kLineHeight = 1.2;
constexpr double kCellInset = 10;
const QChar kIdeographicSpace(0x3000);

// Letter spacing is kept twice: in the font, where it affects measuring, and as a number, which
// paintDistributedCell needs after it has taken the spacing out of the font.
GprRosterTextStyle textStyle(const GprTransparentRosterStyle& style, double weight) {
  GprRosterTextStyle text;
  text.font = gprExportFont(style.resolvedFontFamily(), style.fontSize, gprTransparentRosterNameFontWeight(weight));
  text.font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
  text.color = style.fontColor;
  text.fontSize = style.fontSize;
  text.letterSpacing = style.letterSpacing;
  text.shadow = style.rosterTextShadow();
  return text;
}

// Measures on the exports' resolution, so the sizes match what the export paints.
class Measure {
 public:
  double width(const QString& text, const QFont& font) const {
    return QFontMetricsF(font, &_device).horizontalAdvance(text);
  }

 private:
  QImage _device = gprExportRasterImage(1, 1);
};

// Empty seats and seats without a matched name both become an ideographic space, so they keep
// their cell; paintDistributedCell recognises it and paints nothing.
QString seatText(const GprGroupFace* face) {
  const QString name = face ? face->matchedName.value_or(QString()).trimmed() : QString();
  return name.isEmpty() ? QString(kIdeographicSpace) : name;
}

QFont withoutLetterSpacing(QFont font) {
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
  return font;
}

// The painter must already have the cell's font, since the metrics come from cell.style.font but
// drawText uses the painter's. The line is centred vertically: a cell 24 high with a font 20 high
// and an ascent of 16 has its baseline at 2 + 16 = 18.
void drawLine(QPainter& painter, const GprTransparentRosterLayoutCell& cell, const QString& text, double x,
              double maxWidth) {
  const QFontMetricsF metrics(cell.style.font, painter.device());
  const QString shown = metrics.elidedText(text, Qt::ElideRight, maxWidth);
  const double top = cell.rect.top() + (cell.rect.height() - metrics.height()) / 2;
  painter.drawText(QPointF(x, top + metrics.ascent()), shown);
}

void paintCentredCell(QPainter& painter, const GprTransparentRosterLayoutCell& cell) {
  const QFontMetricsF metrics(cell.style.font, painter.device());
  const QString shown = metrics.elidedText(cell.text, Qt::ElideRight, cell.rect.width());
  const double lineWidth = std::min(cell.rect.width(), metrics.horizontalAdvance(shown));
  drawLine(painter, cell, shown, cell.rect.left() + (cell.rect.width() - lineWidth) / 2, cell.rect.width());
}

// Spreads the characters over the width between the insets. A cell 100 wide has 80 inside; three
// characters of 20 leave 20 free, so without letter spacing the gaps are 10 and the characters
// start at 10, 40 and 70, the last ending at the right inset.
void paintDistributedCell(QPainter& painter, const GprTransparentRosterLayoutCell& cell) {
  if (cell.text.isEmpty() || cell.text == QString(kIdeographicSpace)) return;
  const double inner = cell.rect.width() - 2 * kCellInset;
  if (inner <= 0) return;
  const QFont plain = withoutLetterSpacing(cell.style.font);
  const QFontMetricsF metrics(plain, painter.device());
  QStringList chars;
  std::vector<double> widths;
  double sum = 0;
  // Splitting by code point keeps a character stored as a surrogate pair in one piece.
  for (const char32_t codePoint : cell.text.toUcs4()) {
    chars.append(QString::fromUcs4(&codePoint, 1));
    widths.push_back(metrics.horizontalAdvance(chars.back()));
    sum += widths.back();
  }
  const double left = cell.rect.left() + kCellInset;
  const double baseline = cell.rect.top() + (cell.rect.height() - metrics.height()) / 2 + metrics.ascent();
  // Returning here also keeps the divisor chars.size() - 1 below from being 0.
  if (chars.size() == 1) {
    painter.setFont(plain);
    painter.drawText(QPointF(left, baseline), chars[0]);
    return;
  }
  const double spacing = cell.style.letterSpacing;
  // Letter spacing is taken off here and added back in the gap, so it does not move spread
  // characters; it decides whether the text counts as too long and is elided instead. With a
  // spacing of 2, three characters of 20 in 80 leave 16 free, and the gap is 8 + 2 = 10.
  const double free = inner - (sum + static_cast<double>(chars.size() - 1) * spacing);
  if (free < 0) {
    painter.setFont(cell.style.font);
    drawLine(painter, cell, cell.text, left, inner);
    return;
  }
  const double gap = free / static_cast<double>(chars.size() - 1) + spacing;
  painter.setFont(plain);
  double x = left;
  for (qsizetype i = 0; i < chars.size(); ++i) {
    painter.drawText(QPointF(x, baseline), chars[i]);
    x += widths[static_cast<std::size_t>(i)] + gap;
  }
}

void paintCells(QPainter& painter, const std::vector<GprTransparentRosterLayoutCell>& cells, bool distributed,
                const std::optional<QColor>& colour) {
  for (const GprTransparentRosterLayoutCell& cell : cells) {
    painter.setPen(colour.value_or(cell.style.color));
    painter.setFont(cell.style.font);
    if (distributed) {
      paintDistributedCell(painter, cell);
    } else {
      paintCentredCell(painter, cell);
    }
  }
}

void paintShadows(QPainter& painter, const std::vector<GprTransparentRosterLayoutCell>& cells, bool distributed) {
  if (cells.empty() || !cells.front().style.shadow) return;
  // The first cell's shadow serves the whole list, so cells passed together must share one; the
  // layout gives each of its two lists a single style.
  const GprTextShadow shadow = *cells.front().style.shadow;
  QPaintDevice* device = painter.device();
  QImage layer = gprExportRasterImage(device->width(), device->height());
  if (layer.isNull()) return;
  layer.fill(Qt::transparent);
  const QTransform transform = painter.worldTransform();
  {
    // The inner scope ends this painter before the blur changes the layer's pixels.
    QPainter shadowPainter(&layer);
    shadowPainter.setRenderHints(painter.renderHints());
    shadowPainter.setTransform(transform);
    shadowPainter.translate(shadow.offsetX, shadow.offsetY);
    paintCells(shadowPainter, cells, distributed, shadow.color);
  }
  // The blur works in device pixels, so the logical radius is scaled: 4 at a scale of 2 becomes 8.
  gprBlurTextShadow(layer, shadow.blurRadius * transform.m11());
  painter.save();
  // The layer is already in device pixels; under the painter's transform it would be scaled and
  // shifted a second time.
  painter.resetTransform();
  painter.drawImage(QPointF(0, 0), layer);
  painter.restore();
}

}  // namespace

GprRosterTextStyle gprRosterNameStyle(const GprTransparentRosterStyle& style) { return textStyle(style, style.fontWeight); }

GprRosterTextStyle gprRosterRowLabelStyle(const GprTransparentRosterStyle& style) {
  return textStyle(style, style.rowNumberFontWeight);
}

GprTransparentRosterLayout computeGprTransparentRosterLayout(const std::vector<GprGroupFace>& faces,
                                                             const GprTransparentRosterStyle& style) {
  std::map<std::int64_t, std::vector<const GprGroupFace*>> rows;
  for (const GprGroupFace& face : faces) {
    if (face.gridRow) rows[*face.gridRow].push_back(&face);
  }
  GprTransparentRosterLayout layout;
  if (rows.empty()) return layout;
  std::size_t widest = 0;
  for (auto& [row, seated] : rows) {
    // Equal x falls back to the id, so the order does not depend on how the faces arrive.
    std::ranges::sort(seated, [](const GprGroupFace* a, const GprGroupFace* b) {
      return a->x != b->x ? a->x < b->x : a->id < b->id;
    });
    widest = std::max(widest, seated.size());
  }
  // The highest row number sets the row count, so a gap stays as a row of blank cells: rows 1 and
  // 3 give three rows.
  const int rowCount = static_cast<int>(std::max<std::int64_t>(rows.rbegin()->first, 1));
  const std::size_t seats = widest;
  const bool fromRight =
      style.showRowNumber && style.rowNumberDirection == GprTransparentRosterRowNumberDirection::rightStart;
  // The face of each seat of a row; none for an empty seat.
  const auto seatFaces = [&](int row) {
    std::vector<const GprGroupFace*> seated(seats, nullptr);
    const auto found = rows.find(row);
    if (found == rows.end()) return seated;
    const std::vector<const GprGroupFace*>& ordered = found->second;
    const std::size_t n = ordered.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (fromRight) {
        // The row is mirrored and pushed to the right. With 4 seats and faces a, b, c by rising x,
        // seat 0 stays empty and seats 1 to 3 hold c, b, a; the other branch gives a, b, c and an
        // empty seat.
        seated[seats - n + i] = ordered[n - 1 - i];
      } else {
        seated[i] = ordered[i];
      }
    }
    return seated;
  };
  const Measure measure;
  const GprRosterTextStyle nameStyle = gprRosterNameStyle(style);
  const GprRosterTextStyle labelStyle = gprRosterRowLabelStyle(style);
  double columnWidth = 2 * style.fontSize;
  for (int row = 1; row <= rowCount; ++row) {
    for (const GprGroupFace* face : seatFaces(row)) {
      // The 20 is the inset on both sides, which paintDistributedCell takes off again, so it must
      // change together with kCellInset.
      columnWidth = std::max(columnWidth, measure.width(seatText(face), nameStyle.font) + 20);
    }
  }
  double labelWidth = 0;
  if (style.showRowNumber) {
    for (int row = 1; row <= rowCount; ++row) {
      labelWidth = std::max(labelWidth, measure.width(style.rowLabel(row), labelStyle.font));
    }
  }
  const double x0 = style.showRowNumber ? labelWidth + std::clamp(style.rowNumberColSpacing, 0.0, 100.0) : 0;
  const double n = static_cast<double>(seats);
  layout.width = x0 + n * columnWidth + std::max(n - 1, 0.0) * style.colSpacing;
  const double rowHeight = kLineHeight * style.fontSize;
  double y = 0;
  for (int row = rowCount; row >= 1; --row) {
    if (style.showRowNumber) {
      layout.rowLabelCells.push_back({QRectF(0, y, labelWidth, rowHeight), style.rowLabel(row), labelStyle});
    }
    double x = x0;
    for (const GprGroupFace* face : seatFaces(row)) {
      layout.nameCells.push_back({QRectF(x, y, columnWidth, rowHeight), seatText(face), nameStyle});
      x += columnWidth + style.colSpacing;
    }
    y += rowHeight + style.rowSpacing;
  }
  // After the loop y holds one rowSpacing too many, so the height is computed on its own: three
  // rows of 24 with a spacing of 10 give 72 + 20 = 92, where y is 102.
  layout.height = rowCount * rowHeight + (rowCount - 1) * style.rowSpacing;
  return layout;
}

void paintGprTransparentRosterLayoutCells(QPainter& painter, const std::vector<GprTransparentRosterLayoutCell>& cells,
                                          bool distributed) {
  // The shadows of the whole list go down before its text, so no cell's shadow covers a
  // neighbour's text in that list.
  paintShadows(painter, cells, distributed);
  paintCells(painter, cells, distributed, std::nullopt);
}

void paintGprTransparentRoster(QPainter& painter, const GprTransparentRosterLayout& layout,
                               const GprTransparentRosterStyle& style) {
  // This clamp must match the one in logicalSize; otherwise the cells would sit off-centre or run
  // past the edge.
  const double padding = std::clamp(style.sheetPadding, 0.0, 120.0);
  painter.save();
  painter.translate(padding, padding);
  paintGprTransparentRosterLayoutCells(painter, layout.rowLabelCells, false);
  paintGprTransparentRosterLayoutCells(painter, layout.nameCells, true);
  painter.restore();
}

namespace {

struct LogicalSize {
  double width;
  double height;
};

LogicalSize logicalSize(const GprTransparentRosterLayout& layout, const GprTransparentRosterStyle& style) {
  const double padding = std::clamp(style.sheetPadding, 0.0, 120.0);
  // Rounding up keeps the last fraction on the sheet: a layout 300.4 wide with a padding of 20
  // becomes 341.
  return {std::max(1.0, std::ceil(layout.width + 2 * padding)), std::max(1.0, std::ceil(layout.height + 2 * padding))};
}

}  // namespace

QSize gprTransparentRosterExportPngPixelSize(const GprTransparentRosterLayout& layout,
                                             const GprTransparentRosterStyle& style) {
  const LogicalSize size = logicalSize(layout, style);
  const double k = gprExportRasterScale(size.width, size.height);
  return {std::max(1, static_cast<int>(std::round(size.width * k))),
          std::max(1, static_cast<int>(std::round(size.height * k)))};
}

QImage gprPaintTransparentRosterImage(const GprTransparentRosterLayout& layout, const GprTransparentRosterStyle& style) {
  const LogicalSize size = logicalSize(layout, style);
  const QSize pixels = gprTransparentRosterExportPngPixelSize(layout, style);
  QImage image = gprExportRasterImage(pixels.width(), pixels.height());
  if (image.isNull()) return image;
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  const double k = gprExportRasterScale(size.width, size.height);
  painter.scale(k, k);
  paintGprTransparentRoster(painter, layout, style);
  return image;
}

QCoro::Task<std::expected<GprTransparentRosterPng, QString>> gprBuildTransparentRosterGridPng(
    std::vector<GprGroupFace> faces, GprTransparentRosterStyle style, GprAvailableMemory availableMemory) {
  co_await style.ensureExportFontLoaded();
  const GprTransparentRosterLayout layout = computeGprTransparentRosterLayout(faces, style);
  const QSize pixels = gprTransparentRosterExportPngPixelSize(layout, style);
  // The shadow needs a second raster of the same size.
  const qint64 rasters = style.shadowEnabled ? 2 : 1;
  // With a shadow, 4000 × 3000 pixels are checked as 8000 × 3000. Labels and names each get a
  // shadow layer, but the first is freed before the second is made, so two rasters are the most
  // held at once while painting.
  if (std::optional<QString> problem =
          gprRasterMemoryProblem(pixels.width() * rasters, pixels.height(), availableMemory)) {
    co_return std::unexpected(*problem);
  }
  const QImage image = gprPaintTransparentRosterImage(layout, style);
  if (image.isNull()) {
    co_return std::unexpected(QStringLiteral("无法分配 %1 × %2 像素的图片").arg(pixels.width()).arg(pixels.height()));
  }
  std::optional<QByteArray> png = gprEncodePng(image);
  if (!png) co_return std::unexpected(QStringLiteral("PNG 编码失败"));
  co_return GprTransparentRosterPng{std::move(*png)};
}
