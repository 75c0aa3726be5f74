// Repairs of workbook packages that other workbook readers reject.
#pragma once

#include <QByteArray>
#include <QString>

#include <expected>

#include "app_export.h"

class APP_EXPORT ExcelUtil {
 public:
  // Drops the number formats that xl/styles.xml redefines below id 164 (the built-in range), points the cell
  // formats that use a built-in id at the general format 0 and re-packs the archive. A package without
  // redefined built-in formats comes back with the same content. Fails when the bytes are not a ZIP archive,
  // with "找不到styles.xml" when there is no styles part, and when that part is not valid UTF-8.
  static std::expected<QByteArray, QString> fixExcelFormat(const QByteArray& bytes);
};
