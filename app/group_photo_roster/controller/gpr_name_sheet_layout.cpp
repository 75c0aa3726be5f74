/*
 * Sorts seated faces into rows and measures the sheet they make at a given layout scale. The
 * constructor fixes the rows, and the methods after it are const and work from sizes derived from
 * the scale, so a search can test many scales on one plan. tryLayout joins the parts: the label
 * column sets where the names area starts, the overlap test checks each row in it, and title, rows
 * and gaps add up to the height. Text is measured on a 1 × 1 image with the resolution of the
 * final raster, which keeps measured and painted sizes equal.
 */
#include "group_photo_roster/controller/gpr_name_sheet_layout.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

#include "group_photo_roster/controller/gpr_system_font_loader.h"
#include "group_photo_roster/service/gpr_seat_order.h"

namespace {

// 96 dpi: a point size of px × 72 / 96 draws px pixels tall.
constexpr int kDotsPerMeter = 3780;
// The painter passes the same factors, 1.22 for names and 1.12 for labels, as literals; a change
// here needs one there.
constexpr double kNameAdvance = 1.22;
constexpr double kLabelAdvance = 1.12;
constexpr double kTitleLineHeight = 1.22;
// Title text beyond the eighth line is left out.
constexpr int kTitleMaxLines = 8;
constexpr double kMinNamesWidth = 80;
constexpr double kNameGap = 6;
const QChar kIdeographicSpace(0x3000);

double clampTo(double v, double lo, double hi) { return std::clamp(v, lo, hi); }

QString displayName(const GprGroupFace& face) {
  // A missing or blank name becomes one ideographic space, so the face still takes up a column of
  // one character.
  const QString trimmed = face.matchedName.value_or(QString()).trimmed();
  return trimmed.isEmpty() ? QString(kIdeographicSpace) : trimmed;
}

}  // namespace

// Fonts are clamped while margins follow the scale freely. At 0.18 the name font would be 3.96 and
// is held at 11, while the side margin drops to 7.2; below scale 0.5 name and label fonts no
// longer shrink.
GprNameSheetSizes GprNameSheetSizes::at(double s) {
  GprNameSheetSizes sizes;
  sizes.titleFont = clampTo(34 * s, 12, 80);
  sizes.nameFont = clampTo(22 * s, 11, 72);
  sizes.labelFont = clampTo(24 * s, 12, 72);
  sizes.sideMargin = 40 * s;
  sizes.topMargin = 22 * s;
  sizes.titleGap = 44 * s + 56;
  sizes.labelGap = 12 * s;
  sizes.rowExtra = 22 * s;
  sizes.rowGap = 54 * s;
  sizes.bottomMargin = 36 * s;
  sizes.lineWidth = std::max(0.5, s);
  return sizes;
}

// Photo sides are raised to at least 1, so later divisions by them cannot hit zero.
GprNameSheetPlan::GprNameSheetPlan(int photoWidth, int photoHeight, const std::vector<GprGroupFace>& seatedFaces,
                                   QString projectName)
    : _photoWidth(std::max(photoWidth, 1)),
      _photoHeight(std::max(photoHeight, 1)),
      _projectName(std::move(projectName)),
      _device(gprExportRasterImage(1, 1)) {
  std::int64_t rows = 0;
  // The highest row number sets the count: faces in rows 1 and 4 give four rows, two of them
  // empty. Faces without a row count as 0 and add none.
  for (const GprGroupFace& face : seatedFaces) rows = std::max(rows, face.gridRow.value_or(0));
  _rows.resize(static_cast<std::size_t>(rows));
  for (const GprGroupFace& face : seatedFaces) {
    // Row numbers start at 1; anything lower would index before the first row.
    if (!face.gridRow || *face.gridRow < 1) continue;
    _rows[static_cast<std::size_t>(*face.gridRow - 1)].push_back({face.id, face.x + face.width / 2, displayName(face)});
  }
  for (std::vector<GprNameSheetFace>& row : _rows) {
    std::ranges::sort(row, [](const GprNameSheetFace& a, const GprNameSheetFace& b) {
      // The sort is not stable, so the id decides between equal centres and keeps the order the
      // same from run to run.
      return a.centerX != b.centerX ? a.centerX < b.centerX : a.id < b.id;
    });
  }
}

QString GprNameSheetPlan::titleText() const {
  const QString trimmed = _projectName.trimmed();
  return trimmed.isEmpty() ? QStringLiteral("合影名单") : trimmed;
}

QString GprNameSheetPlan::rowLabel(int n) { return gprChineseOrdinal(n, QStringLiteral("排")); }

QFont GprNameSheetPlan::font(double pixelSize, int weight) const {
  return gprExportFont(GprExportFontDefaults::platformFamily(), pixelSize, weight);
}

GprVerticalText GprNameSheetPlan::measureVertical(const QString& text, const QFont& font) const {
  const QFontMetricsF metrics(font, &_device);
  GprVerticalText vertical;
  // Splits by code point rather than UTF-16 unit, so a rare Han character stored as a surrogate
  // pair stays whole. Each pass adds one entry to both chars and widths, which the painter indexes
  // together.
  for (const char32_t codePoint : text.toUcs4()) {
    const QString character = QString::fromUcs4(&codePoint, 1);
    const double width = metrics.horizontalAdvance(character);
    vertical.chars.append(character);
    vertical.widths.push_back(width);
    vertical.widest = std::max(vertical.widest, width);
  }
  return vertical;
}

double GprNameSheetPlan::columnWidth(const GprVerticalText& text) { return text.widest + 12; }

double GprNameSheetPlan::nameColumnHeight(const GprVerticalText& text, double nameFont) const {
  // Three characters at font size 22 give 3 × 22 × 1.22 + 10 = 90.52.
  return static_cast<double>(text.chars.size()) * nameFont * kNameAdvance + 10;
}

double GprNameSheetPlan::labelColumnHeight(const GprVerticalText& text, double labelFont) const {
  return static_cast<double>(text.chars.size()) * labelFont * kLabelAdvance + 12;
}

// All rows share the widest label's width, so their names areas start at the same x.
double GprNameSheetPlan::labelColumnWidth(const GprNameSheetSizes& sizes) const {
  const QFont labelFont = font(sizes.labelFont, 700);
  double widest = 0;
  for (int n = 1; n <= rowCount(); ++n) widest = std::max(widest, columnWidth(measureVertical(rowLabel(n), labelFont)));
  return widest;
}

// One height serves every row: the tallest label or name column found in any of them, plus
// rowExtra.
double GprNameSheetPlan::rowHeight(const GprNameSheetSizes& sizes) const {
  const QFont nameFont = font(sizes.nameFont, 500);
  const QFont labelFont = font(sizes.labelFont, 700);
  double tallest = 0;
  for (int n = 1; n <= rowCount(); ++n) {
    double column = labelColumnHeight(measureVertical(rowLabel(n), labelFont), sizes.labelFont);
    for (const GprNameSheetFace& face : row(n)) {
      column = std::max(column, nameColumnHeight(measureVertical(face.name, nameFont), sizes.nameFont));
    }
    tallest = std::max(tallest, column);
  }
  return tallest + sizes.rowExtra;
}

double GprNameSheetPlan::namesLeft(const GprNameSheetSizes& sizes) const {
  return sizes.sideMargin + labelColumnWidth(sizes) + sizes.labelGap;
}

double GprNameSheetPlan::mappedCenter(const GprNameSheetFace& face, double left, double width) const {
  // In a photo 4000 wide, a centre at 1000 maps to a quarter of the names area: with left 100 and
  // width 1800 it lands at 550.
  return face.centerX / _photoWidth * width + left;
}

bool GprNameSheetPlan::rowNamesOverlap(int n, const GprNameSheetSizes& sizes, double left, double width) const {
  const std::vector<GprNameSheetFace>& faces = row(n);
  // Also protects the access to faces[0] below, since a row may be empty.
  if (faces.size() < 2) return false;
  const QFont nameFont = font(sizes.nameFont, 500);
  double previousX = mappedCenter(faces[0], left, width);
  double previousWidth = columnWidth(measureVertical(faces[0].name, nameFont));
  for (std::size_t k = 1; k < faces.size(); ++k) {
    const double x = mappedCenter(faces[k], left, width);
    const double columnW = columnWidth(measureVertical(faces[k].name, nameFont));
    // Compares neighbours only, which relies on the row being sorted by centre. Two columns 34
    // wide need centres 34 + 6 = 40 apart; exactly 40 passes.
    if (std::abs(x - previousX) < (previousWidth + columnW) / 2 + kNameGap) return true;
    previousX = x;
    previousWidth = columnW;
  }
  return false;
}

GprNameSheetTitle GprNameSheetPlan::layoutTitle(const GprNameSheetSizes& sizes, double width) const {
  GprNameSheetTitle title;
  title.font = font(sizes.titleFont, 700);
  title.lineHeight = sizes.titleFont * kTitleLineHeight;
  const double maxWidth = std::max(1.0, width - 2 * sizes.sideMargin);
  const QString text = titleText();
  QTextLayout layout(text, title.font, &_device);
  QTextOption option;
  // Breaks inside a word when no word boundary fits, so a long name without spaces still wraps.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  while (title.lines.size() < kTitleMaxLines) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // The line must get its width before its length and natural width are read, because this call
    // decides how much text it takes.
    line.setLineWidth(maxWidth);
    title.lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    title.lineWidths.push_back(std::min(maxWidth, line.naturalTextWidth()));
    title.width = std::max(title.width, title.lineWidths.back());
  }
  layout.endLayout();
  title.height = static_cast<double>(title.lines.size()) * title.lineHeight;
  return title;
}

std::optional<GprNameSheetFit> GprNameSheetPlan::tryLayout(double scale, double width, double hMax) const {
  const GprNameSheetSizes sizes = GprNameSheetSizes::at(scale);
  const double rowH = rowHeight(sizes);
  const double left = namesLeft(sizes);
  const double namesWidth = width - left - sizes.sideMargin;
  // Width tests come before the title layout and the height sum, as they do not depend on hMax.
  if (namesWidth < kMinNamesWidth) return std::nullopt;
  for (int n = 1; n <= rowCount(); ++n) {
    if (rowNamesOverlap(n, sizes, left, namesWidth)) return std::nullopt;
  }
  GprNameSheetFit fit{0, layoutTitle(sizes, width)};
  const int rows = rowCount();
  // At scale 1 with a one-line title and two rows 120 tall: 22 + 41.48 + 100 + 240 + 2 + 54 + 36 =
  // 495.48.
  fit.height = sizes.topMargin + fit.title.height + sizes.titleGap + rows * rowH + rows * sizes.lineWidth +
               (rows >= 2 ? (rows - 1) * sizes.rowGap : 0) + sizes.bottomMargin;
  // The half pixel lets a fractional height fit a whole-number limit: 495.48 passes a limit of
  // 495.
  if (fit.height > hMax + 0.5) return std::nullopt;
  return fit;
}

QImage GprNameSheetPlan::rasterImage(int pixelWidth, int pixelHeight) const {
  return gprExportRasterImage(pixelWidth, pixelHeight);
}

QImage gprExportRasterImage(int pixelWidth, int pixelHeight) {
  // The pixels start uninitialised, so whoever paints on the image has to fill it first.
  QImage image(pixelWidth, pixelHeight, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return image;
  image.setDotsPerMeterX(kDotsPerMeter);
  image.setDotsPerMeterY(kDotsPerMeter);
  return image;
}

QFont gprExportFont(const QString& family, double pixelSize, int weight) {
  QFont font(family);
  // 22 pixels become 16.5 points, which 96 dpi turns back into 22 pixels.
  font.setPointSizeF(pixelSize * 72.0 / 96.0);
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

double gprExportRasterScale(double width, double height) {
  const double longSide = std::max({width, height, 1.0});
  if (2 * longSide <= 16384) return 2;
  // A long side of 10000 gives 1.6384. Above 16384 the scale stays at 1, so the raster can then
  // exceed 16384 pixels.
  return std::clamp(16384 / longSide, 1.0, 2.0);
}

int gprNameSheetStartHeight(double width, int photoWidth, int photoHeight) {
  const double aspect = static_cast<double>(std::max(photoWidth, 1)) / std::max(photoHeight, 1);
  // A 6000 × 4000 photo has an aspect of 1.5, so a width of 2000 starts at height 1333.
  return static_cast<int>(std::clamp(std::round(width / aspect), 1.0, 100000.0));
}
