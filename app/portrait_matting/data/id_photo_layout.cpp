/*
 * Works out how many copies of an ID photo fit on a sheet of print paper and where each one lies,
 * in whole pixels. Distances are rounded once by roundedInputs and the fitting goes through
 * fitCount, so the limits for a manual grid and the automatic choice share one rule.
 * computeIdPhotoLayoutGeometry takes the grid from either source, centres the block and lists the
 * tile corners. It returns a geometry even when nothing fits, so a caller has to ask isFeasible()
 * before using it. Settings are changed by making copies, and reading them back from JSON replaces
 * missing or mistyped entries with defaults.
 */
#include "portrait_matting/data/id_photo_layout.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace {

// Halves round away from zero, so 2.5 becomes 3.
int roundedPx(double value) { return static_cast<int>(std::lround(value)); }

// The most tiles of `tile` with `gap` between them whose block stays strictly shorter than `available`.
int fitCount(int available, int tile, int gap, int cap) {
  // Margins larger than the sheet make available negative, and a spec without pixel sizes makes
  // tile 0; both count as nothing fits.
  if (available <= 0 || tile <= 0) return 0;
  int fitted = 0;
  for (int k = 1; k <= cap; ++k) {
    // Tiles of 295 with gaps of 30 take 295, 620, 945 and 1270, so 1000 available gives 3. With
    // exactly 945 available the result is 2, since an equal length already stops the loop. The
    // products are widened to keep large inputs from overflowing int.
    if (static_cast<long long>(k) * tile + static_cast<long long>(k - 1) * gap >= available) break;
    fitted = k;
  }
  return fitted;
}

// Needs a count of at least 1: there is one gap fewer than tiles, so a count of 0 would give minus
// one gap.
int blockLength(int count, int tile, int gap) { return count * tile + (count - 1) * gap; }

// The settings' sheet and distances as whole pixels.
struct RoundedInputs {
  int sheetWidth;
  int sheetHeight;
  int photoIntervalW;
  int photoIntervalH;
  int sidesIntervalW;
  int sidesIntervalH;
};

// The orientation is applied here, so everything computed from the result sees the sheet as it is
// turned, and screen limits and final geometry start from identical integers.
RoundedInputs roundedInputs(const IdPhotoPrintPaper& paper, const IdPhotoLayoutSettings& settings) {
  const QSizeF sheet = paper.orientedSize(settings.orientation);
  return {roundedPx(sheet.width()),           roundedPx(sheet.height()),
          roundedPx(settings.photoIntervalW), roundedPx(settings.photoIntervalH),
          roundedPx(settings.sidesIntervalW), roundedPx(settings.sidesIntervalH)};
}

// A missing size and a size of 0 are treated alike. A true result also means that both optionals
// hold a value and can be dereferenced.
bool hasPixelSize(const IdPhotoSpec& spec) { return spec.widthPx.value_or(0) > 0 && spec.heightPx.value_or(0) > 0; }

// Whole values lose their decimals: 152.0 gives "152", while 88.9 gives "88.9".
QString millimetres(double value) {
  return value == std::floor(value) ? QString::number(static_cast<long long>(value)) : QString::number(value, 'f', 1);
}

// A stored entry that is neither missing nor a number, as text.
QString entryText(const QJsonValue& value) {
  return (value.isString() ? value.toString() : value.toVariant().toString()).trimmed();
}

// A stored integer: a number rounded, anything else read from its text; the fallback when that fails.
int storedInt(const QJsonObject& map, const char* key, int fallback) {
  const QJsonValue value = map.value(QLatin1String(key));
  if (value.isUndefined() || value.isNull()) return fallback;
  // A stored 2.6 becomes 3, whereas the text "2.6" below fails to parse as an integer and gives
  // the fallback.
  if (value.isDouble()) return static_cast<int>(std::lround(value.toDouble()));
  bool ok = false;
  const int parsed = entryText(value).toInt(&ok);
  return ok ? parsed : fallback;
}

double storedReal(const QJsonObject& map, const char* key, double fallback) {
  const QJsonValue value = map.value(QLatin1String(key));
  if (value.isUndefined() || value.isNull()) return fallback;
  if (value.isDouble()) return value.toDouble();
  bool ok = false;
  const double parsed = entryText(value).toDouble(&ok);
  return ok ? parsed : fallback;
}

// A flag of another kind counts as missing.
bool storedBool(const QJsonObject& map, const char* key, bool fallback) {
  const QJsonValue value = map.value(QLatin1String(key));
  return value.isBool() ? value.toBool() : fallback;
}

}  // namespace

QString idPhotoLayoutOrientationText(IdPhotoLayoutOrientation orientation) {
  return orientation == IdPhotoLayoutOrientation::portrait ? QStringLiteral("IdPhotoLayoutOrientation.portrait")
                                                            : QStringLiteral("IdPhotoLayoutOrientation.landscape");
}

QSizeF IdPhotoPrintPaper::orientedSize(IdPhotoLayoutOrientation orientation) const {
  return orientation == IdPhotoLayoutOrientation::portrait ? QSizeF(shortSidePx, longSidePx)
                                                           : QSizeF(longSidePx, shortSidePx);
}

QString IdPhotoPrintPaper::sizeLabel() const {
  return millimetres(longSideMm) + QStringLiteral("×") + millimetres(shortSideMm) + QStringLiteral("mm");
}

// Built once on first use and never changed, so references to its entries stay valid for the whole
// program. The order matters, because the first entry is also the fallback for an unknown id.
const std::vector<IdPhotoPrintPaper>& idPhotoPrintPapers() {
  static const std::vector<IdPhotoPrintPaper> papers{
      {QStringLiteral("paper_6inch"), QStringLiteral("六寸相纸"), 1795, 1205, 152.0, 102.0},
      {QStringLiteral("paper_5inch"), QStringLiteral("五寸相纸"), 1500, 1051, 127.0, 89.0},
      {QStringLiteral("paper_a4"), QStringLiteral("A4"), 3508, 2479, 297.0, 210.0},
  };
  return papers;
}

// Never fails: a paper id restored from storage that matches no entry gives the first paper.
const IdPhotoPrintPaper& idPhotoPrintPaperById(const QString& id) {
  const std::vector<IdPhotoPrintPaper>& papers = idPhotoPrintPapers();
  const auto found = std::find_if(papers.begin(), papers.end(), [&id](const IdPhotoPrintPaper& paper) { return paper.id == id; });
  return found != papers.end() ? *found : papers.front();
}

// An unset change keeps the present value, so false or 0 can be passed as real changes.
IdPhotoLayoutSettings IdPhotoLayoutSettings::copyWith(const IdPhotoLayoutSettingsChanges& changes) const {
  IdPhotoLayoutSettings next = *this;
  next.autoLayout = changes.autoLayout.value_or(autoLayout);
  next.cols = changes.cols.value_or(cols);
  next.cropLines = changes.cropLines.value_or(cropLines);
  next.orientation = changes.orientation.value_or(orientation);
  next.paperId = changes.paperId.value_or(paperId);
  next.photoIntervalH = changes.photoIntervalH.value_or(photoIntervalH);
  next.photoIntervalW = changes.photoIntervalW.value_or(photoIntervalW);
  next.photoRotated = changes.photoRotated.value_or(photoRotated);
  next.rows = changes.rows.value_or(rows);
  next.sidesIntervalH = changes.sidesIntervalH.value_or(sidesIntervalH);
  next.sidesIntervalW = changes.sidesIntervalW.value_or(sidesIntervalW);
  return next;
}

// Writes the automatic grid into the copy's cols, rows and photoRotated. With automatic layout
// off, or a spec without pixel sizes, the settings come back unchanged. autoLayout itself stays
// on, so computeIdPhotoLayoutGeometry judges again from the same inputs and arrives at the same
// grid. When no tile fits, cols or rows is 0 here.
IdPhotoLayoutSettings IdPhotoLayoutSettings::withAutoLayoutFor(const IdPhotoSpec& spec,
                                                               const IdPhotoPrintPaper& paper) const {
  if (!autoLayout || !hasPixelSize(spec)) return *this;
  const RoundedInputs in = roundedInputs(paper, *this);
  const IdPhotoLayoutJudgeResult judged =
      judgeIdPhotoLayout(in.sheetWidth, in.sheetHeight, int(*spec.widthPx), int(*spec.heightPx), in.photoIntervalW,
                         in.photoIntervalH, in.sidesIntervalW, in.sidesIntervalH);
  return copyWith({.cols = judged.cols, .photoRotated = judged.photoRotated, .rows = judged.rows});
}

// The keys have to match those read in fromPersistMap. The orientation is stored as its enum
// number, so reordering the enum would change the meaning of saved settings.
QJsonObject IdPhotoLayoutSettings::toPersistMap() const {
  return QJsonObject{
      {QStringLiteral("paperId"), paperId},
      {QStringLiteral("orientation"), static_cast<int>(orientation)},
      {QStringLiteral("autoLayout"), autoLayout},
      {QStringLiteral("cols"), cols},
      {QStringLiteral("rows"), rows},
      {QStringLiteral("photoRotated"), photoRotated},
      {QStringLiteral("photoIntervalW"), photoIntervalW},
      {QStringLiteral("photoIntervalH"), photoIntervalH},
      {QStringLiteral("sidesIntervalW"), sidesIntervalW},
      {QStringLiteral("sidesIntervalH"), sidesIntervalH},
      {QStringLiteral("cropLines"), cropLines},
  };
}

// Starts from the defaults and overrides entry by entry, so one unusable value does not discard
// the others, and no map at all gives plain defaults.
IdPhotoLayoutSettings IdPhotoLayoutSettings::fromPersistMap(const std::optional<QJsonObject>& map) {
  IdPhotoLayoutSettings settings;
  if (!map) return settings;
  const QJsonValue paper = map->value(QStringLiteral("paperId"));
  if (paper.isString()) settings.paperId = paper.toString();
  // Clamped before the cast, so a stored number outside 0 and 1 cannot produce an orientation that
  // does not exist.
  settings.orientation =
      static_cast<IdPhotoLayoutOrientation>(std::clamp(storedInt(*map, "orientation", 0), 0, 1));
  // A stored 20 becomes 8 and a stored 0 becomes 1. The upper bounds of 8 columns and 3 rows are
  // the caps judgeIdPhotoLayout uses as well.
  settings.cols = std::clamp(storedInt(*map, "cols", settings.cols), 1, 8);
  settings.rows = std::clamp(storedInt(*map, "rows", settings.rows), 1, 3);
  settings.photoIntervalW = storedReal(*map, "photoIntervalW", settings.photoIntervalW);
  settings.photoIntervalH = storedReal(*map, "photoIntervalH", settings.photoIntervalH);
  settings.sidesIntervalW = storedReal(*map, "sidesIntervalW", settings.sidesIntervalW);
  settings.sidesIntervalH = storedReal(*map, "sidesIntervalH", settings.sidesIntervalH);
  settings.autoLayout = storedBool(*map, "autoLayout", settings.autoLayout);
  settings.photoRotated = storedBool(*map, "photoRotated", settings.photoRotated);
  settings.cropLines = storedBool(*map, "cropLines", settings.cropLines);
  return settings;
}

// Gives the largest manual grid for one fixed rotation; a limit of 0 means that not even one tile
// fits between the margins in that direction.
IdPhotoLayoutGridLimits idPhotoLayoutGridLimits(int sheetWidth, int sheetHeight, int photoWidth, int photoHeight,
                                                int photoIntervalW, int photoIntervalH, int sidesIntervalW,
                                                int sidesIntervalH, bool photoRotated) {
  // Rotation only swaps the sides: a 295 by 413 photo occupies 413 by 295 on the sheet.
  const int tileWidth = photoRotated ? photoHeight : photoWidth;
  const int tileHeight = photoRotated ? photoWidth : photoHeight;
  return {fitCount(sheetWidth - 2 * sidesIntervalW, tileWidth, photoIntervalW, idPhotoMaxGridCount),
          fitCount(sheetHeight - 2 * sidesIntervalH, tileHeight, photoIntervalH, idPhotoMaxGridCount)};
}

// Tries the photo upright and turned by a quarter and keeps the one with more tiles. On an 1795 by
// 1205 sheet with margins of 50 and gaps of 30, a 295 by 413 photo has 1695 by 1105 to fill:
// upright gives 5 by 2, rotated 3 by 3, so upright wins with 10 against 9.
IdPhotoLayoutJudgeResult judgeIdPhotoLayout(int sheetWidth, int sheetHeight, int photoWidth, int photoHeight,
                                            int photoIntervalW, int photoIntervalH, int sidesIntervalW,
                                            int sidesIntervalH) {
  const int availableWidth = sheetWidth - 2 * sidesIntervalW;
  const int availableHeight = sheetHeight - 2 * sidesIntervalH;
  const auto calc = [&](int tileWidth, int tileHeight, bool rotated) {
    const int rows = fitCount(availableHeight, tileHeight, photoIntervalH, 3);
    const int cols = fitCount(availableWidth, tileWidth, photoIntervalW, 8);
    // If nothing fits, the used length falls back to a single tile instead of the negative length
    // blockLength would give for 0; the count stays 0 and marks the failure.
    return IdPhotoLayoutJudgeResult{cols, rows, rotated,
                                    cols >= 1 ? blockLength(cols, tileWidth, photoIntervalW) : tileWidth,
                                    rows >= 1 ? blockLength(rows, tileHeight, photoIntervalH) : tileHeight};
  };
  const IdPhotoLayoutJudgeResult upright = calc(photoWidth, photoHeight, false);
  const IdPhotoLayoutJudgeResult rotated = calc(photoHeight, photoWidth, true);
  // A tie keeps the photo upright, as only a strictly larger count selects the rotated grid.
  return rotated.cols * rotated.rows > upright.cols * upright.rows ? rotated : upright;
}

// A spec without pixel sizes yields limits of 0 by 0. An unknown paper id is measured against the
// fallback paper.
IdPhotoLayoutGridLimits idPhotoLayoutGridLimitsFor(const IdPhotoLayoutSettings& settings, const IdPhotoSpec& spec) {
  const RoundedInputs in = roundedInputs(idPhotoPrintPaperById(settings.paperId), settings);
  return idPhotoLayoutGridLimits(in.sheetWidth, in.sheetHeight, int(spec.widthPx.value_or(0)),
                                 int(spec.heightPx.value_or(0)), in.photoIntervalW, in.photoIntervalH,
                                 in.sidesIntervalW, in.sidesIntervalH, settings.photoRotated);
}

IdPhotoLayoutGeometry computeIdPhotoLayoutGeometry(const IdPhotoPrintPaper& paper,
                                                   const IdPhotoLayoutSettings& settings, const IdPhotoSpec& spec) {
  const RoundedInputs in = roundedInputs(paper, settings);
  IdPhotoLayoutGeometry geometry;
  geometry.sheetWidthPx = in.sheetWidth;
  geometry.sheetHeightPx = in.sheetHeight;
  geometry.photoWidthPx = int(spec.widthPx.value_or(0));
  geometry.photoHeightPx = int(spec.heightPx.value_or(0));
  if (settings.autoLayout) {
    const IdPhotoLayoutJudgeResult judged =
        judgeIdPhotoLayout(in.sheetWidth, in.sheetHeight, geometry.photoWidthPx, geometry.photoHeightPx,
                           in.photoIntervalW, in.photoIntervalH, in.sidesIntervalW, in.sidesIntervalH);
    geometry.cols = judged.cols;
    geometry.rows = judged.rows;
    geometry.photoRotated = judged.photoRotated;
    geometry.usedWidthPx = judged.usedWidth;
    geometry.usedHeightPx = judged.usedHeight;
  } else {
    geometry.photoRotated = settings.photoRotated;
    const IdPhotoLayoutGridLimits limits =
        idPhotoLayoutGridLimits(in.sheetWidth, in.sheetHeight, geometry.photoWidthPx, geometry.photoHeightPx,
                                in.photoIntervalW, in.photoIntervalH, in.sidesIntervalW, in.sidesIntervalH,
                                settings.photoRotated);
    // At least one column and one row remain even when the limit is 0, as std::clamp needs an
    // upper bound no lower than 1. The grid may then intrude on the margins or leave the sheet,
    // which isFeasible() sorts out.
    geometry.cols = std::clamp(settings.cols, 1, std::max(limits.maxCols, 1));
    geometry.rows = std::clamp(settings.rows, 1, std::max(limits.maxRows, 1));
    geometry.usedWidthPx = blockLength(geometry.cols, geometry.tileWidthOnSheet(), in.photoIntervalW);
    geometry.usedHeightPx = blockLength(geometry.rows, geometry.tileHeightOnSheet(), in.photoIntervalH);
  }
  // Centres the block on the full sheet, so the margins only limit the count and do not shift the
  // tiles. A block of 1595 by 856 on 1795 by 1205 starts at 100, 174, the odd half pixel being
  // dropped.
  const int x0 = (in.sheetWidth - geometry.usedWidthPx) / 2;
  const int y0 = (in.sheetHeight - geometry.usedHeightPx) / 2;
  // Corners are listed row by row from the top left. With a start of 100, tiles 295 wide and gaps
  // of 30, the first row begins at 100, 425 and 750. A count of 0 leaves the list empty.
  for (int row = 0; row < geometry.rows; ++row) {
    for (int col = 0; col < geometry.cols; ++col) {
      geometry.origins.emplace_back(x0 + col * (geometry.tileWidthOnSheet() + in.photoIntervalW),
                                    y0 + row * (geometry.tileHeightOnSheet() + in.photoIntervalH));
    }
  }
  return geometry;
}

// Checks against the sheet itself, not the margins, and allows touching its edge. A manual tile of
// 950 on a sheet of 1000 with margins of 50 therefore passes, although fitCount gives 0 for it.
bool IdPhotoLayoutGeometry::isFeasible() const {
  if (cols * rows <= 0 || origins.empty()) return false;
  // Needed besides the corner test: a block one pixel too wide gives -1 / 2, which truncates to 0,
  // so its first corner alone would look valid.
  if (usedWidthPx > sheetWidthPx || usedHeightPx > sheetHeightPx) return false;
  return std::all_of(origins.begin(), origins.end(), [this](const QPointF& origin) {
    return origin.x() >= 0 && origin.y() >= 0 && origin.x() + tileWidthOnSheet() <= sheetWidthPx &&
           origin.y() + tileHeightOnSheet() <= sheetHeightPx;
  });
}
