// A workbook read from an .xlsx package: its worksheets as rows of cells with typed values.
#pragma once

#include <QByteArray>
#include <QString>

#include <expected>
#include <optional>
#include <vector>

#include "app_export.h"
#include "utils/zip_archive.h"

enum class XlsxCellKind { Text, Number, Boolean, Error };

struct XlsxCell {
  XlsxCellKind kind = XlsxCellKind::Text;
  // The value as the package stores it: the text, the number's digits ("12", "12.5"), "1"/"0" for a boolean,
  // the error code ("#N/A").
  QString text;
};

// Rows from worksheet row 1 on; a row is indexed by column from A on. A cell the package leaves out is empty.
using XlsxRow = std::vector<std::optional<XlsxCell>>;

struct APP_EXPORT XlsxSheet {
  QString name;
  std::vector<XlsxRow> rows;  // up to the last row that holds a cell

  // The cell at a 0-based row and column, or nothing when the package has none there.
  const XlsxCell* cell(std::size_t row, std::size_t column) const;
};

struct APP_EXPORT XlsxWorkbook {
  std::vector<XlsxSheet> sheets;  // in the workbook's order

  const XlsxSheet* sheetNamed(const QString& name) const;
};

// The 0-based column of the first cell of the sheet's first row whose text, trimmed, equals the title; nothing
// when no such cell is there (a header further down does not count).
APP_EXPORT std::optional<std::size_t> xlsxHeaderColumn(const XlsxSheet& sheet, const QString& title);

struct XlsxReadLimits {
  ZipReadLimits zip;
  std::size_t maxCells = 4'000'000;  // row by column slots one sheet may span
};

// Decodes the package. Number formats and styles are not read. Fails with a clear message when the package
// is not a ZIP archive, a limit is passed, or a part the sheets need is missing or is not well-formed XML.
APP_EXPORT std::expected<XlsxWorkbook, QString> readXlsxWorkbook(const QByteArray& bytes,
                                                                 const XlsxReadLimits& limits = {});
