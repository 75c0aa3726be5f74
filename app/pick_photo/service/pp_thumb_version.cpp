/*
 * Serialises a thumbnail's inputs in a fixed order, hashes them into a version, and compares that
 * version's quoted tag with what a browser sends.
 */
#include "pick_photo/service/pp_thumb_version.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>

namespace {

// Half of the 32-byte SHA-256 digest; 16 bytes give 32 hex digits.
constexpr qsizetype kVersionBytes = 16;

QDataStream& operator<<(QDataStream& out, const PpFileIdentity& file) {
  // The casts fix each field's width, so the digest does not depend on the struct's own types.
  return out << static_cast<quint64>(file.device) << static_cast<quint64>(file.inode) << static_cast<qint64>(file.size)
             << static_cast<qint64>(file.modifiedNs) << static_cast<qint64>(file.changedNs);
}

}  // namespace

QByteArray ppThumbVersion(const PpThumbInputs& inputs) {
  QByteArray serialised;
  {
    QDataStream out(&serialised, QIODevice::WriteOnly);
    out << inputs.sourcePath << inputs.source << static_cast<quint32>(inputs.maxEdge);
    // The presence flag keeps an absent record distinct from an empty one, which would otherwise
    // serialise alike.
    out << inputs.watermarkRecord.has_value() << inputs.watermarkRecord.value_or(QString());
    out << inputs.watermarkPicture.has_value() << inputs.watermarkPicture.value_or(PpFileIdentity{});
  }
  return QCryptographicHash::hash(serialised, QCryptographicHash::Sha256).left(kVersionBytes).toHex();
}

QByteArray ppThumbEntityTag(const QByteArray& version) { return '"' + version + '"'; }

bool ppEntityTagMatches(const QByteArray& ifNoneMatch, const QByteArray& entityTag) {
  for (const QByteArray& listed : ifNoneMatch.split(',')) {
    QByteArray tag = listed.trimmed();
    if (tag == "*") return true;
    // For the tag "ab" in quotes, the list W/"ab", "cd" matches at its first item once the prefix
    // is off.
    if (tag.startsWith("W/")) tag.remove(0, 2);
    if (tag == entityTag) return true;
  }
  return false;
}
