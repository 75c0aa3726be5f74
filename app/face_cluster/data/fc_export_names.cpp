#include "face_cluster/data/fc_export_names.h"

#include <QRegularExpression>

#include <string_view>

namespace {

constexpr char16_t kReplacement = u'_';

bool isRefusedInFileNames(QChar c) {
  static constexpr char16_t kRefused[] = u"<>:\"/\\|?*";
  return std::u16string_view(kRefused).find(c.unicode()) != std::u16string_view::npos;
}

}  // namespace

QString fcSanitizeExportName(const QString& name) {
  QString safe = name;
  for (QChar& c : safe) {
    if (isRefusedInFileNames(c)) c = QChar(kReplacement);
  }
  static const QRegularExpression whiteSpaceRun(QStringLiteral("\\s+"),
                                                QRegularExpression::UseUnicodePropertiesOption);
  safe.replace(whiteSpaceRun, QString(QChar(kReplacement)));
  safe = safe.trimmed();
  if (safe.startsWith(u'.')) safe[0] = QChar(kReplacement);
  return safe;
}

QString fcSanitizeSceneFolderName(const QString& name) {
  const QString safe = fcSanitizeExportName(name);
  return safe.isEmpty() ? QStringLiteral("scene") : safe;
}

QString FcUniqueNames::peek(const QString& wanted) const {
  if (!_taken.contains(wanted)) return wanted;
  for (int n = 2;; ++n) {
    const QString candidate = wanted + u'_' + QString::number(n);
    if (!_taken.contains(candidate)) return candidate;
  }
}

QString FcUniqueNames::take(const QString& wanted) {
  const QString name = peek(wanted);
  _taken.insert(name);
  return name;
}
