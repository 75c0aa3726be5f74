/*
 * Works out who is exported and what every folder and file is called, without touching the disk.
 * The chosen persons get unique folder names first; the group folder is then named around those,
 * so it needs the finished list. File names come from the source path alone, and the tail helpers
 * give further names when one is taken. Avatar names are drawn one by one from a set that the
 * caller keeps.
 */
#include "face_cluster/service/fc_export_plan.h"

#include <QFileInfo>

#include <algorithm>

namespace fc_export_plan {

namespace {

constexpr char16_t kUnnamedAvatar[] = u"未命名人物";

QString personFallbackName(const ClusterModel& person) {
  return QString::fromUtf16(kPersonPrefix) + QString::number(person.id);
}

}  // namespace

// The order comes from `clusters`, not from the choice: clusters 3, 5, 7 with chosen ids 7, 3 give
// 3, 7. A chosen id that matches no confirmed cluster is ignored.
std::vector<ClusterModel> personsOfRun(const std::vector<ClusterModel>& clusters,
                                       const std::vector<std::int64_t>& chosenIds) {
  std::vector<ClusterModel> persons;
  for (const ClusterModel& cluster : clusters) {
    if (cluster.isIsolated) continue;
    const bool chosen = chosenIds.empty() || std::ranges::find(chosenIds, cluster.id) != chosenIds.end();
    if (chosen) persons.push_back(cluster);
  }
  return persons;
}

QStringList personFolderNames(const std::vector<ClusterModel>& persons) {
  FcUniqueNames used;
  QStringList folders;
  for (const ClusterModel& person : persons) {
    QString safe = fcSanitizeExportName(person.name.value_or(personFallbackName(person)));
    // An empty folder name would put the person's photos straight into the export root.
    if (safe.isEmpty()) safe = personFallbackName(person);
    // Uniqueness is settled last because a person may really be named like another's fallback, and
    // different names may become equal once made safe.
    folders.append(used.take(safe));
  }
  return folders;
}

QString groupFolderName(const QStringList& personFolders) {
  FcUniqueNames used;
  for (const QString& folder : personFolders) used.take(folder);
  return used.peek(QString::fromUtf16(kGroupFolder));
}

QStringList relativeTargetFolders(std::int64_t imageId, const std::optional<FcExportSceneFolders>& scenes) {
  // One empty path, not an empty list, so that a caller looping over the folders still writes the
  // photo once.
  if (!scenes) return {QString()};
  return scenes->foldersOf(imageId);
}

QString targetFileName(const QString& sourcePath, std::int64_t maxSize) {
  const QFileInfo source(sourcePath);
  if (maxSize <= 0) return source.fileName();
  // Only the last suffix is replaced: "a.b.png" becomes "a.b.jpg".
  return source.completeBaseName() + QStringLiteral(".jpg");
}

namespace {
// Puts the tail before the last suffix: "a.b.jpg" with tail "2" gives "a.b_2.jpg", and "scan"
// gives "scan_2" without a trailing dot.
QString withBaseNameTail(const QString& fileName, const QString& tail) {
  const QFileInfo file(fileName);
  const QString suffix = file.suffix();
  const QString tailed = file.completeBaseName() + u'_' + tail;
  return suffix.isEmpty() ? tailed : tailed + u'.' + suffix;
}
}  // namespace

QString timestampedFileName(const QString& fileName, std::int64_t nowMs) {
  return withBaseNameTail(fileName, QString::number(nowMs));
}

QString numberedFileName(const QString& fileName, int n) { return withBaseNameTail(fileName, QString::number(n)); }

QString coverFileName(const QString& personFolder, bool useNamedAvatarAsCover) {
  if (!useNamedAvatarAsCover) return QString::fromLatin1(kCoverFileName);
  return QStringLiteral("cluster_cover_%1.jpg").arg(personFolder);
}

// Judged by the suffix alone, in any letter case; the file is not opened.
bool isJpegPath(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  return suffix == u"jpg" || suffix == u"jpeg";
}

// Trimming comes first, so a name of blanks counts as none. Pass the same `used` for all persons
// of one export, or two files could get one name.
QString uniqueAvatarName(const ClusterModel& person, FcUniqueNames& used) {
  const QString trimmed = person.name.value_or(QString()).trimmed();
  QString safe = fcSanitizeExportName(trimmed.isEmpty() ? personFallbackName(person) : trimmed);
  if (safe.isEmpty()) safe = QString::fromUtf16(kUnnamedAvatar);
  return used.take(safe);
}

}  // namespace fc_export_plan
