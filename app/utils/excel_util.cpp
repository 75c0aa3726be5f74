/*
 * Repairs a workbook package in memory: it unpacks the archive, scans the styles part as text with
 * regular expressions, rewrites that part only when it defines number formats below the custom
 * range, and packs the entries again. One scan both counts the custom formats and detects the
 * redefined ones. The helpers then rebuild the definition list and collect the ids whose
 * references are reset. Failures travel back as text for the caller.
 */
#include "utils/excel_util.h"

#include <QRegularExpression>
#include <QStringConverter>
#include <QStringList>

#include <algorithm>

#include "utils/zip_archive.h"

namespace {

constexpr int kFirstCustomFormatId = 164;
constexpr QLatin1String kStylesPart("xl/styles.xml");

const QRegularExpression& numberFormatPattern() {
  // Only the id, capture 1, is used in this code. [^>]* cannot cross the end of a tag, so the
  // opening <numFmts> tag is not taken together with the first definition after it.
  static const QRegularExpression pattern(
      QString::fromLatin1(R"re(<numFmt[^>]*numFmtId="(\d+)"[^>]*(?:formatCode="([^"]*)")?[^>]*/?>)re"));
  return pattern;
}

// Ids of the number formats that cell formats use below the custom range, in order, with repeats.
QStringList builtInIdsUsedByCellFormats(const QString& styles) {
  static const QRegularExpression cellFormat(QString::fromLatin1(R"re(<xf[^>]*numFmtId="(\d+)"[^>]*>)re"));
  QStringList ids;
  for (const QRegularExpressionMatch& match : cellFormat.globalMatch(styles)) {
    if (match.captured(1).toLongLong() < kFirstCustomFormatId) ids << match.captured(1);
  }
  return ids;
}

// Keeps the lines of the list whose first number format is custom and the other non-blank lines.
QStringList keptNumberFormatLines(const QString& list) {
  QStringList kept;
  for (const QString& line : list.split(u'\n')) {
    const QRegularExpressionMatch first = numberFormatPattern().match(line);
    if (first.hasMatch() ? first.captured(1).toLongLong() >= kFirstCustomFormatId : !line.trimmed().isEmpty()) {
      kept << line;
    }
  }
  return kept;
}

// The count goes into the new opening tag, and a count of 0 removes the whole element instead of
// leaving an empty list. When the opening or closing tag is not found, the text comes back
// unchanged.
QString rewriteNumberFormatList(QString styles, qsizetype customCount) {
  static const QRegularExpression opening(QStringLiteral("<numFmts[^>]*>"));
  const QRegularExpressionMatch open = opening.match(styles);
  if (!open.hasMatch()) return styles;
  const QString closingTag = QStringLiteral("</numFmts>");
  const qsizetype close = styles.indexOf(closingTag, open.capturedEnd());
  if (close < 0) return styles;
  const qsizetype end = close + closingTag.size();
  if (customCount == 0) return styles.remove(open.capturedStart(), end - open.capturedStart());
  QString list = QStringLiteral("<numFmts count=\"%1\">\n").arg(customCount);
  for (const QString& line : keptNumberFormatLines(styles.mid(open.capturedEnd(), close - open.capturedEnd()))) {
    list += line + u'\n';
  }
  list += QStringLiteral("  </numFmts>");
  return styles.replace(open.capturedStart(), end - open.capturedStart(), list);
}

std::expected<QString, QString> decodeUtf8(const QByteArray& bytes) {
  // Stateless makes a sequence cut off at the end of the bytes an error; otherwise the decoder
  // would hold it back for a next call.
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::unexpected(QStringLiteral("styles.xml 不是有效的 UTF-8 文本"));
  return text;
}

}  // namespace

std::expected<QByteArray, QString> ExcelUtil::fixExcelFormat(const QByteArray& bytes) {
  auto entries = readZipArchive(bytes);
  if (!entries) return std::unexpected(entries.error());
  const auto styles = std::find_if(entries->begin(), entries->end(),
                                   [](const ZipArchiveEntry& entry) { return entry.name == kStylesPart; });
  if (styles == entries->end()) return std::unexpected(QStringLiteral("找不到styles.xml"));
  auto text = decodeUtf8(styles->bytes);
  if (!text) return std::unexpected(text.error());

  qsizetype customCount = 0;
  bool redefinesBuiltIn = false;
  for (const QRegularExpressionMatch& match : numberFormatPattern().globalMatch(*text)) {
    if (match.captured(1).toLongLong() >= kFirstCustomFormatId) {
      ++customCount;
    } else {
      redefinesBuiltIn = true;
    }
  }
  if (redefinesBuiltIn) {
    QString repaired = rewriteNumberFormatList(*text, customCount);
    // The ids are read from the original text, while the replacement runs over the whole repaired
    // text. The quotes are part of the search, so id 1 does not touch numFmtId="14". A repeated id
    // finds nothing left to replace.
    for (const QString& id : builtInIdsUsedByCellFormats(*text)) {
      repaired.replace(QStringLiteral("numFmtId=\"%1\"").arg(id), QStringLiteral("numFmtId=\"0\""));
    }
    // Erasing invalidates the iterator, so it comes after its last use; the text was decoded into
    // a string of its own. The new part goes to the end, which changes the order of the archive's
    // entries.
    entries->erase(styles);
    entries->push_back({QString(kStylesPart), repaired.toUtf8()});
  }
  return writeZipArchive(*entries);
}
