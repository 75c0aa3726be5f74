// Byte counts of model downloads as the dialogs show them.
#pragma once

#include <QString>

// Megabytes (2^20 bytes) with one decimal: "12.3".
inline QString modelDownloadMegabyteText(qint64 bytes) {
  constexpr double kBytesPerMegabyte = 1048576.0;
  return QString::number(static_cast<double>(bytes) / kBytesPerMegabyte, 'f', 1);
}
