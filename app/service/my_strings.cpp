/*
 * Hands the "dn_host" entry, when present, to Models unchanged; other entries are ignored.
 */
#include "service/my_strings.h"

#include "service/ai_model/models.h"

void MyStrings::applySystemConfig(const QMap<QString, QString>& config) {
  const auto host = config.constFind(QStringLiteral("dn_host"));
  if (host != config.constEnd()) Models::setDownloadHost(*host);
}
