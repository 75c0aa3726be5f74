// The one normalisation of an AI image service's base URL: surrounding blanks and every trailing "/" go;
// case, scheme and inner slashes stay. Vendors, connections and providers compare base URLs through it.
#pragma once

#include <QString>

inline QString normalizeAiImageBaseUrl(const QString& baseUrl) {
  QString text = baseUrl.trimmed();
  while (text.endsWith(u'/')) text.chop(1);
  return text;
}
