/*
 * Copies the chosen photos one after another into a newly made subfolder, each with its companion
 * file if asked for, and reports progress and outcome. The coroutine stays in charge of messages,
 * counts and cancelling, while each copy runs on a worker thread and hands back a PhotoCopy.
 * Errors thrown during a copy are turned into text there, and the first one ends the export. Files
 * copied before a failure or a cancel stay in the folder.
 */
#include "smart_pick/controller/sp_photo_export.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <memory>

#include "page/component/common/view_util_loading.h"
#include "utils/app_file_system.h"
#include "utils/drop_import_paths.h"

namespace sp_export_detail {

// The copy of one photo and its companion, off the UI thread: the companion kind it copied, whether the
// photo was missing (skipped), or the failure's text.
struct PhotoCopy {
  // At most one of `jpg` and `raw` is set, as a photo looks for only one kind of companion. A
  // non-empty `failure` makes the export stop.
  bool jpg = false;
  bool raw = false;
  bool skipped = false;
  QString failure{};
};

}  // namespace sp_export_detail

namespace {

using sp_export_detail::PhotoCopy;

// Highest number appended to a taken folder or file name.
constexpr int kMaxNumber = 9999;
// Limits the cleaned project name alone; the fixed ending and a number are added after the cut.
constexpr qsizetype kMaxFolderName = 80;

// The leading dot is cut because spCopySameStemFile puts its own dot before the extension.
QStringList rawExtensionsWithoutDots() {
  QStringList extensions;
  for (const QString& extension : kCameraRawExtensions()) extensions << extension.mid(1);
  return extensions;
}

bool exists(const QString& path) { return AppFileSystem::current().exists(path); }

// Shows nothing once the view is gone, or when it has no `mounted` check at all.
void show(const SpExportView& view, InfoBarSeverity severity, const QString& title, const QString& content) {
  if (view.mounted && view.mounted() && view.showInfoBar)
    view.showInfoBar({.content = content, .title = title, .severity = severity, .seconds = std::nullopt});
}

QString exportProgressText(int done, int total) { return QStringLiteral("正在导出 (%1/%2)").arg(done).arg(total); }

// The photo goes first, and a failed copy throws, so no companion is copied for a photo that
// failed. A RAW photo looks for a JPEG, any other photo for a RAW file. The companion is searched
// by the photo's original stem, even if the photo itself was given a number.
PhotoCopy copyPhoto(const QString& path, const QString& folder, const std::optional<QString>& companionFolder) {
  const QString name = QFileInfo(path).fileName();
  valueOrThrow(AppFileSystem::current().copyFile(path, spFreeExportTarget(folder, name)));
  if (!companionFolder || companionFolder->isEmpty()) return {};
  const QString stem = QFileInfo(name).completeBaseName();
  if (isCameraRawPath(path)) return {.jpg = spCopySameStemFile(*companionFolder, {"jpg", "jpeg"}, folder, stem)};
  return {.raw = spCopySameStemFile(*companionFolder, rawExtensionsWithoutDots(), folder, stem)};
}

}  // namespace

// "a/b:c" becomes "a_b_c". Names that are empty after trimming, "." and ".." are replaced, since
// as paths they would mean the destination itself or its parent.
QString spSanitizeExportFolderName(const QString& name) {
  QString cleaned = name;
  for (const QChar refused : QStringLiteral("\\/:*?\"<>|")) cleaned.replace(refused, u'_');
  cleaned = cleaned.trimmed();
  if (cleaned.isEmpty() || cleaned == u"." || cleaned == u"..") return QStringLiteral("export");
  return cleaned.left(kMaxFolderName);
}

// Tries the plain name, then _1, _2 and so on. Existing folders are passed over, so a new export
// does not mix with an earlier one. A folder that cannot be created moves on to the next number,
// and nullopt means that none worked.
std::optional<QString> spAllocateExportSubdir(const QString& destination, const QString& projectName) {
  const QString base = spSanitizeExportFolderName(projectName) + QStringLiteral("_AI挑图导出");
  for (int n = 0; n <= kMaxNumber; ++n) {
    const QString path = QDir(destination).filePath(n == 0 ? base : base + u'_' + QString::number(n));
    if (exists(path)) continue;
    if (AppFileSystem::current().createDirectories(path)) return path;
  }
  return std::nullopt;
}

// Photos from different folders can share a name: a second IMG.jpg becomes IMG_1.jpg. Only the
// last suffix counts as the extension, so a.b.jpg becomes a.b_1.jpg. Nothing is created here, so
// the copy has to follow before the next name is asked for.
QString spFreeExportTarget(const QString& folder, const QString& name) {
  const QString target = QDir(folder).filePath(name);
  if (!exists(target)) return target;
  const QFileInfo info(name);
  const QString stem = info.completeBaseName();
  const QString extension = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
  QString candidate = target;
  for (int k = 1; k <= kMaxNumber; ++k) {
    candidate = QDir(folder).filePath(stem + u'_' + QString::number(k) + extension);
    if (!exists(candidate)) break;
  }
  return candidate;
}

// The order of `extensions` is the priority, with lower case tried before upper case; the first
// file found is copied and ends the search. False means that no companion was found, while a
// failed copy throws.
bool spCopySameStemFile(const QString& companionFolder, const QStringList& extensions, const QString& exportFolder,
                        const QString& stem) {
  for (const QString& extension : extensions) {
    for (const QString& variant : {extension.toLower(), extension.toUpper()}) {
      const QString name = stem + u'.' + variant;
      const QString source = QDir(companionFolder).filePath(name);
      if (!exists(source)) continue;
      valueOrThrow(AppFileSystem::current().copyFile(source, QDir(exportFolder).filePath(name)));
      return true;
    }
  }
  return false;
}

// The counts cover companions only: ten JPEGs exported with three RAW partners mention 3 Raw and
// no JPG.
QString spExportDoneText(const QString& exportFolder, int jpgCount, int rawCount) {
  QString text = QStringLiteral("已导出至 ") + exportFolder;
  if (jpgCount > 0 && rawCount > 0) return text + QStringLiteral("（含 %1 个 JPG、%2 个 Raw）").arg(jpgCount).arg(rawCount);
  if (jpgCount > 0) return text + QStringLiteral("（含 %1 个 JPG）").arg(jpgCount);
  if (rawCount > 0) return text + QStringLiteral("（含 %1 个 Raw）").arg(rawCount);
  return text;
}

// Both parameters are taken by value, so the coroutine's frame keeps them alive across its
// suspensions.
QCoro::Task<> spExportPhotos(SpExportRequest request, SpExportView view) {
  if (request.photos.empty()) {
    show(view, InfoBarSeverity::Info, QStringLiteral("导出"), QStringLiteral("没有符合当前筛选的照片"));
    co_return;
  }
  // A destination that is no directory ends the export without a message.
  if (!AppFileSystem::current().isDirectory(request.destination)) co_return;
  const std::optional<QString> folder = spAllocateExportSubdir(request.destination, request.projectName);
  if (!folder) {
    show(view, InfoBarSeverity::Error, QStringLiteral("导出"), QStringLiteral("无法在目标位置创建导出文件夹"));
    co_return;
  }
  const int total = int(request.photos.size());
  // Shared by the loop and the cancel callback, so the flag stays valid even if the callback
  // outlives this coroutine.
  const auto cancelled = std::make_shared<bool>(false);
  const auto setMessage = ViewUtilLoading::showLoadingWithProgress(exportProgressText(0, total), [cancelled] {
    // A second cancel must not release the loading display again.
    if (*cancelled) return;
    *cancelled = true;
    ViewUtilLoading::release();
  });
  const std::optional<QString> companions = request.companions ? request.companionFolder : std::nullopt;
  int jpgCount = 0;
  int rawCount = 0;
  std::optional<QString> failure;
  // Cancelling takes effect between photos; a copy already running is finished first.
  for (int i = 0; i < total && !*cancelled; ++i) {
    const QString path = request.photos[std::size_t(i)].path;
    // The worker gets its own copies of the paths and so touches nothing in the coroutine's frame.
    QFuture<PhotoCopy> copying = QtConcurrent::run([path, folder, companions]() -> PhotoCopy {
      try {
        if (!exists(path)) return {.skipped = true};  // the next message counts it
        return copyPhoto(path, *folder, companions);
      } catch (const std::exception& error) {
        return {.failure = QString::fromUtf8(error.what())};
      }
    });
    const PhotoCopy copied = co_await copying;
    if (!copied.failure.isEmpty()) {
      failure = copied.failure;
      break;
    }
    // With three photos and the second missing, the text goes from 1/3 straight to 3/3.
    if (copied.skipped) continue;
    jpgCount += copied.jpg;
    rawCount += copied.raw;
    // Checked again because the user may have cancelled during the co_await, when the loading
    // display was already released.
    if (!*cancelled) setMessage(exportProgressText(i + 1, total));
  }
  // A failure is reported even after a cancel, the success message only without one.
  if (failure) {
    show(view, InfoBarSeverity::Error, QStringLiteral("导出失败"), *failure);
  } else if (!*cancelled) {
    show(view, InfoBarSeverity::Success, QStringLiteral("导出完成"), spExportDoneText(*folder, jpgCount, rawCount));
  }
  // After a cancel the callback has already released the display, so it is hidden here only
  // otherwise.
  if (!*cancelled) ViewUtilLoading::hideLoading();
}
