/*
 * Unpacks the package once, then takes the drawing parts in archive order and follows each
 * anchor's picture id through that drawing's own relationships to the bytes of a media part. All
 * drawings add to one map, so a row filled by an earlier drawing keeps its picture. A part that
 * does not parse adds nothing, and the walk goes on with the next one.
 */
#include "utils/xlsx_embedded_images.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <limits>

#include "utils/xlsx_xml.h"
#include "utils/zip_archive.h"

namespace {

// Relationship id to package path of the media part.
QHash<QString, QString> _parseDrawingRels(const QByteArray& bytes) {
  QHash<QString, QString> paths;
  pugi::xml_document document;
  if (!parseXlsxXml(document, bytes, QStringLiteral("drawing rels"))) return paths;
  forEachXlsxElement(document, [&](const pugi::xml_node& node) {
    if (xlsxLocalName(node) != "Relationship") return true;
    const auto id = xlsxAttribute(node, "Id");
    const auto target = xlsxAttribute(node, "Target");
    if (id && target) {
      // Only the target's file name counts: "../media/image1.png" becomes "xl/media/image1.png"
      // without the relative path being resolved.
      const QString fileName = QFileInfo(target->trimmed()).fileName();
      if (!fileName.isEmpty()) paths.insert(*id, QStringLiteral("xl/media/") + fileName);
    }
    return false;
  });
  return paths;
}

// Keeps the first non-empty id. After that the visitor returns false, which skips the subtrees
// still ahead but does not end the walk.
std::optional<QString> _findBlipEmbedId(const pugi::xml_node& anchor) {
  std::optional<QString> id;
  forEachXlsxElement(anchor, [&](const pugi::xml_node& node) {
    if (id) return false;
    if (xlsxLocalName(node) == "blip") {
      const auto embed = xlsxAttribute(node, "embed");
      if (embed && !embed->isEmpty()) id = embed;
    }
    return true;
  });
  return id;
}

// Gives the 0-based row as stored. An anchor without a from/row pair, such as an absoluteAnchor,
// gives nothing, and so does text that is not an int.
std::optional<int> anchorRow(const pugi::xml_node& anchor) {
  const pugi::xml_node row = xlsxChild(xlsxChild(anchor, "from"), "row");
  if (!row) return std::nullopt;
  bool ok = false;
  const int value = QString::fromLatin1(row.child_value()).trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return value;
}

bool isAnchor(const pugi::xml_node& node) {
  const std::string_view name = xlsxLocalName(node);
  return name == "twoCellAnchor" || name == "oneCellAnchor" || name == "absoluteAnchor";
}

void collectDrawingPictures(const QByteArray& drawing, const QHash<QString, QString>& relationships,
                            const QHash<QString, QByteArray>& parts, std::map<int, QByteArray>& pictures) {
  pugi::xml_document document;
  if (!parseXlsxXml(document, drawing, QStringLiteral("drawing"))) return;
  forEachXlsxElement(document, [&](const pugi::xml_node& node) {
    if (!isAnchor(node)) return true;
    const auto row = anchorRow(node);
    const auto id = _findBlipEmbedId(node);
    const auto path = id ? relationships.constFind(*id) : relationships.constEnd();
    // constEnd stands both for an anchor without an id and for an id the relationships lack. The
    // largest int is refused because adding 1 to it below would overflow.
    if (!row || *row == std::numeric_limits<int>::max() || path == relationships.constEnd()) return true;
    const auto picture = parts.constFind(*path);
    // A stored row of 4 goes in under key 5; try_emplace leaves a key that is already there
    // untouched.
    if (picture != parts.constEnd() && !picture->isEmpty()) pictures.try_emplace(*row + 1, *picture);
    return true;
  });
}

}  // namespace

std::map<int, QByteArray> readEmbeddedImagesByExcelRow(const QByteArray& bytes) {
  std::map<int, QByteArray> pictures;
  auto entries = readZipArchive(bytes);
  if (!entries) return pictures;
  QHash<QString, QByteArray> parts;
  for (const ZipArchiveEntry& entry : *entries) parts.insert(entry.name, entry.bytes);

  static const QRegularExpression drawingName(QStringLiteral("^xl/drawings/drawing\\d+\\.xml$"));
  for (const ZipArchiveEntry& entry : *entries) {
    if (!drawingName.match(entry.name).hasMatch()) continue;
    const QString relsName =
        QStringLiteral("xl/drawings/_rels/") + QFileInfo(entry.name).fileName() + QStringLiteral(".rels");
    const auto rels = parts.constFind(relsName);
    if (rels == parts.constEnd()) continue;
    const QHash<QString, QString> relationships = _parseDrawingRels(*rels);
    if (relationships.isEmpty()) continue;
    collectDrawingPictures(entry.bytes, relationships, parts, pictures);
  }
  return pictures;
}

QString imageExtensionFromMagic(const QByteArray& bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xD8) {
    return QStringLiteral(".jpg");
  }
  return QStringLiteral(".png");
}
