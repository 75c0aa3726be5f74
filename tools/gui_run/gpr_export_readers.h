// The roster's exported files as outside readers see them, through Debian's /usr/bin/python3: the workbook
// opened by openpyxl, the name sheet and the transparent roster opened by Pillow.
#pragma once

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>

#include <expected>
#include <vector>

// The roster sheet's names as openpyxl reads them: "cell=name" for the seats that have one, in sheet order.
std::expected<QString, QString> readRosterWorkbookNames(const QString& path);

// What Pillow finds on a name sheet: its pixel size, and for each grey label block from the top of the sheet
// the centres of the dark name columns beside it, as fractions of the sheet's width.
struct GprNameSheetReading {
  QSize size;
  std::vector<std::vector<double>> rowNameCentres;
};
// Fails when the file is not a PNG or its ground is not white.
std::expected<GprNameSheetReading, QString> readNameSheet(const QString& path);

// Checks with Pillow that the PNG is RGBA of `size`, wholly transparent away from the `names` boxes (pixels,
// grown by `reach` for the shadow) and drawn opaque in `ink` inside each box; what was wrong otherwise.
std::expected<void, QString> checkTransparentRoster(const QString& path, QSize size, const std::vector<QRect>& names,
                                                    int reach, QColor ink);
