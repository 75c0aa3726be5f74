/*
 * Copies the photos of an export, and their RAW files on request, into one target folder.
 * ppCopyExportFiles picks the source of each photo and passes it to copyOne, which claims a target
 * name, keeps a file from being copied onto itself and replaces what stands in the way. One
 * PpExportNames serves photos and RAW files alike, so their names cannot collide within an export.
 * The first error ends the run and is returned with the counts reached so far.
 */
#include "pick_photo/service/pp_export_copies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A failed copy is reported as Missing with an error text, so the error has to be looked at before
// the outcome.
enum class CopyOutcome { Copied, Missing, Itself };

// The part before the last "." and the rest with the dot; the whole name and nothing without a dot.
std::pair<QString, QString> splitExtension(const QString& name) {
  // "a.tar.gz" gives "a.tar" and ".gz"; ".hidden" gives an empty base and ".hidden".
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot < 0) return {name, QString()};
  return {name.left(dot), name.mid(dot)};
}

bool sameFile(const QString& a, const QString& b) {
  const QString left = QFileInfo(a).canonicalFilePath();
  // The canonical path is empty for a file that does not exist; without the first test two missing
  // files would count as the same.
  return !left.isEmpty() && left == QFileInfo(b).canonicalFilePath();
}

// Replaces a file of the target's name; fails with a Chinese text.
std::optional<QString> copyReplacing(const QString& source, const QString& target) {
  // QFile::copy refuses an existing target, so it is removed first. The caller must have ruled out
  // that source and target are one file, or this would delete the source.
  if (QFileInfo::exists(target) && !QFile::remove(target)) return QStringLiteral("无法覆盖文件 %1").arg(target);
  QFile file(source);
  if (!file.copy(target)) return QStringLiteral("复制 %1 失败: %2").arg(source, file.errorString());
  return std::nullopt;
}

struct CopyStep {
  CopyOutcome outcome = CopyOutcome::Missing;
  std::optional<QString> error;
};

CopyStep copyOne(const QString& source, const QString& name, const QString& targetFolder, PpExportNames& names) {
  if (!QFileInfo::exists(source)) return {};
  const QString ownTarget = QDir(targetFolder).filePath(name);
  if (sameFile(source, ownTarget)) {
    names.claim(name);  // the source stays under its name: no later file may take it
    return {.outcome = CopyOutcome::Itself, .error = std::nullopt};
  }
  const QString target = QDir(targetFolder).filePath(names.claim(name));
  // The claimed name may differ from the photo's own: if "a.jpg" was taken, the target is
  // "a_2.jpg", which can be the source itself.
  if (sameFile(source, target)) return {.outcome = CopyOutcome::Itself, .error = std::nullopt};
  if (auto error = copyReplacing(source, target)) return {.outcome = CopyOutcome::Missing, .error = error};
  return {.outcome = CopyOutcome::Copied, .error = std::nullopt};
}

}  // namespace

const QStringList& ppRawExtensions() {
  static const QStringList extensions{
      "3fr", "ari", "arw", "bay", "cap", "cr2", "cr3", "crw", "cs1", "dc2", "dcr", "dcs", "dng", "drf",
      "erf", "fff", "iiq", "k25", "kdc", "mef", "mdc", "mfw", "mos", "mrw", "nef", "nrw", "orf", "pef",
      "ptx", "pxn", "r3d", "raf", "raw", "rdc", "rw2", "rwl", "sr2", "srf", "srw", "x3f"};
  return extensions;
}

std::optional<QString> ppFindRawFile(const QString& rawFolder, const QString& photoFileName) {
  const QString base = splitExtension(photoFileName).first;
  const QDir folder(rawFolder);
  for (const QString& extension : ppRawExtensions())
    for (const QString& tried : {extension, extension.toUpper()}) {
      const QString path = folder.filePath(base + u'.' + tried);
      // Each extension is tried all in lower and all in upper case before the next: "IMG_1.jpg"
      // looks for "IMG_1.3fr", "IMG_1.3FR", "IMG_1.ari". A folder of that name does not count.
      if (QFileInfo(path).isFile()) return path;
    }
  return std::nullopt;
}

QString PpExportNames::claim(const QString& name) {
  QString chosen = name;
  const auto [base, extension] = splitExtension(name);
  // Chosen names are recorded too, so "a.jpg", "a.jpg", "a_2.jpg" become "a.jpg", "a_2.jpg",
  // "a_2_2.jpg". Files on the disk are not consulted.
  for (int number = 2; _written.contains(chosen); ++number) chosen = base + u'_' + QString::number(number) + extension;
  _written.insert(chosen);
  return chosen;
}

PpExportCopyResult ppCopyExportFiles(const std::vector<PpExportPhoto>& photos, const PpExportRequest& request) {
  PpExportCopyResult result;
  PpExportNames names;
  for (const PpExportPhoto& photo : photos) {
    const QString source =
        request.useRetouched && photo.retouchedPath && !photo.retouchedPath->isEmpty() ? *photo.retouchedPath : photo.path;
    CopyStep step = copyOne(source, photo.fileName, request.targetFolder, names);
    if (step.error) {
      result.error = step.error;
      return result;
    }
    if (step.outcome == CopyOutcome::Copied) ++result.photos;
    // Reached as well when the photo was missing or already in place, so its RAW file is still
    // looked for.
    if (!request.rawFolder || request.rawFolder->isEmpty()) continue;
    const std::optional<QString> raw = ppFindRawFile(*request.rawFolder, photo.fileName);
    if (!raw) continue;
    step = copyOne(*raw, QFileInfo(*raw).fileName(), request.targetFolder, names);
    if (step.error) {
      result.error = step.error;
      return result;
    }
    if (step.outcome == CopyOutcome::Copied) ++result.raws;
  }
  return result;
}

QString ppExportDoneMessage(const PpExportCopyResult& result) {
  QString message = QStringLiteral("已导出 %1 张照片").arg(result.photos);
  if (result.raws > 0) message += QStringLiteral("，%1 个 Raw 文件").arg(result.raws);
  return message;
}
