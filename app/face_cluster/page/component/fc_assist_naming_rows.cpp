/*
 * Reads an assist-naming worksheet in two stages: the header lookup gives the column positions,
 * and the row readers then use them to collect ids and names. Row index 0 is the header, so both
 * row readers start at index 1. A row that lacks a needed value is skipped without an error, which
 * means the result can be shorter than the sheet or empty.
 */
#include "face_cluster/page/component/fc_assist_naming_rows.h"

#include <cmath>

namespace {

// The cell's text when the row reaches the column and the cell holds one.
std::optional<QString> cellText(const XlsxRow& row, std::size_t column) {
  if (column >= row.size() || !row[column]) return std::nullopt;
  return row[column]->text;
}

// A cell holding only spaces counts as having no name, just like a missing cell.
std::optional<QString> trimmedName(const XlsxRow& row, std::size_t column) {
  std::optional<QString> text = cellText(row, column);
  if (!text) return std::nullopt;
  QString name = text->trimmed();
  if (name.isEmpty()) return std::nullopt;
  return name;
}

}  // namespace

std::optional<FcAssistNamingColumns> fcAssistNamingColumns(const XlsxSheet& sheet) {
  const std::optional<std::size_t> projectId = xlsxHeaderColumn(sheet, QStringLiteral("项目ID"));
  const std::optional<std::size_t> personId = xlsxHeaderColumn(sheet, QStringLiteral("人物ID"));
  const std::optional<std::size_t> name = xlsxHeaderColumn(sheet, QStringLiteral("姓名"));
  if (!projectId || !personId || !name) return std::nullopt;
  return FcAssistNamingColumns{*projectId, *personId, *name};
}

std::optional<std::int64_t> fcAssistNamingId(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  bool ok = false;
  // The integer reading comes first because a double holds whole numbers exactly only up to 2^53.
  // By way of double, "9007199254740993" would come back as 9007199254740992 and name the wrong
  // person.
  const qlonglong integer = trimmed.toLongLong(&ok);
  if (ok) return integer;
  const double number = trimmed.toDouble(&ok);
  // Qt reads "inf" and "nan" as numbers too, so a successful parse alone does not prove the value
  // usable.
  if (!ok || !std::isfinite(number)) return std::nullopt;
  // Cuts toward zero: "12.9" gives 12 and "-12.9" gives -12.
  const double whole = std::trunc(number);
  // Beyond ±2^63 the cut number has no integer form.
  constexpr double kLimit = 9223372036854775808.0;
  // The two bounds differ on purpose: 2^63 is one above the largest 64-bit integer, while -2^63 is
  // the smallest and fits. Casting a double outside this range is undefined.
  if (whole >= kLimit || whole < -kLimit) return std::nullopt;
  return static_cast<std::int64_t>(whole);
}

std::vector<FcAssistNamingInstruction> fcAssistNamingInstructions(const XlsxSheet& sheet,
                                                                  const FcAssistNamingColumns& columns) {
  std::vector<FcAssistNamingInstruction> instructions;
  for (std::size_t r = 1; r < sheet.rows.size(); ++r) {
    const XlsxRow& row = sheet.rows[r];
    const std::optional<QString> projectText = cellText(row, columns.projectId);
    const std::optional<QString> personText = cellText(row, columns.personId);
    const std::optional<QString> name = trimmedName(row, columns.name);
    if (!projectText || !personText || !name) continue;
    const std::optional<std::int64_t> projectId = fcAssistNamingId(*projectText);
    const std::optional<std::int64_t> personId = fcAssistNamingId(*personText);
    if (!projectId || !personId) continue;
    instructions.push_back({*projectId, *personId, *name});
  }
  return instructions;
}

std::vector<FcAssistNamingRowName> fcAssistNamingRowNames(const XlsxSheet& sheet, std::size_t nameColumn) {
  std::vector<FcAssistNamingRowName> names;
  for (std::size_t r = 1; r < sheet.rows.size(); ++r) {
    if (std::optional<QString> name = trimmedName(sheet.rows[r], nameColumn)) {
      // Indexes count from 0 and sheet rows from 1, so the first data row, r = 1, is reported as
      // row 2. Skipped rows still count, which keeps the number in step with the worksheet.
      names.push_back({static_cast<int>(r) + 1, std::move(*name)});
    }
  }
  return names;
}
