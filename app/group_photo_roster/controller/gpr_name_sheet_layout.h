// The name sheet's layout: the seated faces' names row by row, each written top to bottom under its face,
// with a label column per row and the project name as the title. Sizes derive from one layout scale; a
// layout test at a scale, width and height limit says whether every row's names stand apart and how tall
// the sheet is. Text is measured one code point at a time in the sheet's fonts.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "app_export.h"
#include "group_photo_roster/data/gpr_group_face.h"

// Fonts and spacings at one layout scale, in logical pixels.
struct APP_EXPORT GprNameSheetSizes {
  double titleFont = 0;
  double nameFont = 0;
  double labelFont = 0;
  double sideMargin = 0;
  double topMargin = 0;
  double titleGap = 0;
  double labelGap = 0;
  double rowExtra = 0;
  double rowGap = 0;
  double bottomMargin = 0;
  double lineWidth = 0;

  static GprNameSheetSizes at(double scale);
};

// The title broken into at most eight centred lines.
struct GprNameSheetTitle {
  QFont font;
  QStringList lines;
  std::vector<double> lineWidths;
  double width = 0;   // the widest line
  double height = 0;  // lines × font size × 1.22
  double lineHeight = 0;
};

// A layout test that held: the content height and its title.
struct GprNameSheetFit {
  double height = 0;
  GprNameSheetTitle title;
};

// One name or label written top to bottom: its characters and their widths in its font.
struct GprVerticalText {
  QStringList chars;
  std::vector<double> widths;
  double widest = 0;
};

// One seated face as the sheet places it.
struct GprNameSheetFace {
  std::int64_t id = 0;
  double centerX = 0;
  QString name;  // trimmed; U+3000 when blank
};

// The sheet's rows and its measuring device for one export.
class APP_EXPORT GprNameSheetPlan {
 public:
  GprNameSheetPlan(int photoWidth, int photoHeight, const std::vector<GprGroupFace>& seatedFaces, QString projectName);

  int photoWidth() const { return _photoWidth; }
  int photoHeight() const { return _photoHeight; }
  // Rows 1..rowCount, also those no face holds; 0 when no face is seated.
  int rowCount() const { return static_cast<int>(_rows.size()); }
  // Row n (from 1) sorted by box centre, equal centres by id.
  const std::vector<GprNameSheetFace>& row(int n) const { return _rows[static_cast<std::size_t>(n - 1)]; }
  QString titleText() const;
  static QString rowLabel(int n);

  QFont font(double pixelSize, int weight) const;
  GprVerticalText measureVertical(const QString& text, const QFont& font) const;
  // Widest character plus twice the horizontal inset of 6.
  static double columnWidth(const GprVerticalText& text);
  double nameColumnHeight(const GprVerticalText& text, double nameFont) const;
  double labelColumnHeight(const GprVerticalText& text, double labelFont) const;
  double labelColumnWidth(const GprNameSheetSizes& sizes) const;
  double rowHeight(const GprNameSheetSizes& sizes) const;
  // Left edge of the names area.
  double namesLeft(const GprNameSheetSizes& sizes) const;
  // A face's centre on the sheet, before it is held inside the names area.
  double mappedCenter(const GprNameSheetFace& face, double namesLeft, double namesWidth) const;
  bool rowNamesOverlap(int n, const GprNameSheetSizes& sizes, double namesLeft, double namesWidth) const;
  GprNameSheetTitle layoutTitle(const GprNameSheetSizes& sizes, double width) const;
  // None when the names area is narrower than 80, a row's names overlap or the height exceeds hMax + 0.5.
  std::optional<GprNameSheetFit> tryLayout(double scale, double width, double hMax) const;

  // An image with the measuring device's resolution, so text drawn on it has the measured sizes.
  QImage rasterImage(int pixelWidth, int pixelHeight) const;

 private:
  int _photoWidth;
  int _photoHeight;
  QString _projectName;
  std::vector<std::vector<GprNameSheetFace>> _rows;
  QImage _device;
};

// An image of the exports' resolution (96 dpi), on which a font of gprExportFont draws at its pixel size;
// a null image when it cannot be allocated.
APP_EXPORT QImage gprExportRasterImage(int pixelWidth, int pixelHeight);
// The family at the pixel size and weight, for measuring on and painting into gprExportRasterImage.
APP_EXPORT QFont gprExportFont(const QString& family, double pixelSize, int weight);

// The raster scale of an export of logical size w × h: 2 while the long side doubled stays within 16384,
// else 16384 / long side held to 1..2.
APP_EXPORT double gprExportRasterScale(double width, double height);
// The first height tried for a sheet width: the width over the photo's aspect ratio, held to 1..100000.
APP_EXPORT int gprNameSheetStartHeight(double width, int photoWidth, int photoHeight);
