// What the import of a filled assist-naming workbook reads from its first sheet: the three columns found by
// their header texts in the first row, the naming instructions of the rows below, and the names beside the
// avatar pictures for the fallback that matches faces.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app_export.h"
#include "utils/xlsx_workbook.h"

struct FcAssistNamingColumns {
  std::size_t projectId = 0;
  std::size_t personId = 0;
  std::size_t name = 0;
};

// One data row that names a person.
struct FcAssistNamingInstruction {
  std::int64_t projectId = 0;
  std::int64_t personId = 0;
  QString name;  // trimmed, not empty
  bool operator==(const FcAssistNamingInstruction&) const = default;
};

// A data row's name beside the worksheet row number (from 1) that may hold the person's avatar.
struct FcAssistNamingRowName {
  int sheetRow = 0;
  QString name;  // trimmed, not empty
  bool operator==(const FcAssistNamingRowName&) const = default;
};

// The columns "项目ID", "人物ID" and "姓名" of the first row; none when one is missing.
APP_EXPORT std::optional<FcAssistNamingColumns> fcAssistNamingColumns(const XlsxSheet& sheet);
// An id cell's text as an integer, else as a decimal number cut to its integer part ("12", "12.0", " 12 ");
// none for an empty or unreadable text or one out of range.
APP_EXPORT std::optional<std::int64_t> fcAssistNamingId(const QString& text);
// The rows after the first that carry both ids and a name, in sheet order.
APP_EXPORT std::vector<FcAssistNamingInstruction> fcAssistNamingInstructions(const XlsxSheet& sheet,
                                                                             const FcAssistNamingColumns& columns);
// The rows after the first whose name cell holds a name, whatever their ids.
APP_EXPORT std::vector<FcAssistNamingRowName> fcAssistNamingRowNames(const XlsxSheet& sheet, std::size_t nameColumn);
