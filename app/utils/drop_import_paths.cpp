/*
 * Expands dropped items or a folder into importable file paths, testing each file's extension and
 * then the skip rule for user folders. The functions that serve drops and image folders gather
 * normalised paths in one ordered set and return them sorted by file name. The walk-order
 * collector bypasses that set and returns the paths as the walk gave them. The extension lists are
 * built on first use and then shared by reference.
 */
#include "utils/drop_import_paths.h"

#include <QSet>

#include <algorithm>

#include "utils/app_file_system.h"
#include "utils/app_platform_paths.h"
#include "utils/file_util.h"
#include "utils/import_path_filter.h"
#include "utils/safe_directory_walk.h"

namespace {

// The dot is added here because importPathExtension keeps it in its result, so the two compare
// directly: "jpg" becomes ".jpg".
ImportExtensions withDots(std::initializer_list<const char*> bare) {
  ImportExtensions extensions;
  for (const char* name : bare) extensions.append(u'.' + QString::fromLatin1(name));
  return extensions;
}

}  // namespace

// Named, not anonymous: the collecting coroutines' frames hold the path set (GCC's -Wsubobject-linkage in
// unity batches).
namespace drop_import_detail {

// The normalised paths found so far, in the order they were found.
class OrderedPathSet {
 public:
  // Callers must normalise first: the set compares plain strings, so two spellings of one path
  // would count as two files. The first one added keeps its place.
  void add(const QString& normalisedPath) {
    if (_seen.contains(normalisedPath)) return;
    _seen.insert(normalisedPath);
    _paths.append(normalisedPath);
  }
  // Sorts a copy. The sort is stable, so files of the same name in different folders stay in the
  // order they were found.
  QStringList sortedByFileName() const {
    QStringList paths = _paths;
    FileUtil::sortPathsByFileName(paths);
    return paths;
  }

 private:
  QSet<QString> _seen;
  QStringList _paths;
};

bool isImportableFile(const QString& path, const ImportExtensions& extensions) {
  // The extension is tested first, so the skip rule is consulted only for files of a wanted type.
  return extensions.contains(importPathExtension(path)) && !shouldSkipPathForUserFolderImport(path);
}

// The target and the extensions are references used across suspensions, so the caller must keep
// both alive until this task ends. The callers here do so by awaiting it while their own frames
// hold them.
QCoro::Task<> collectFolder(QString folder, OrderedPathSet& target, const ImportExtensions& extensions) {
  if (!AppFileSystem::current().isDirectory(folder)) co_return;
  auto walk = safeDirectoryEntities(folder);
  for (auto it = co_await walk.begin(), end = walk.end(); it != end; co_await ++it) {
    const AppDirEntry& entry = *it;
    if (entry.type == AppEntryType::File && isImportableFile(entry.path, extensions)) {
      target.add(normalizeAppPath(entry.path));
    }
  }
}

QCoro::Task<> collectItem(const DropItem& item, OrderedPathSet& target, const ImportExtensions& extensions) {
  if (item.path.isEmpty()) co_return;
  // The drop's report decides first: an item reported as a folder is never tried as a file, and
  // adds nothing if its path is no directory.
  if (item.isDirectory) {
    co_await collectFolder(item.path, target, extensions);
    co_return;
  }
  // An item not reported as a folder may still be one, so the path's own type is looked up. Types
  // other than folder and file are passed over silently.
  switch (AppFileSystem::current().entryType(item.path, true)) {
    case AppEntryType::Directory:
      co_await collectFolder(item.path, target, extensions);
      break;
    case AppEntryType::File:
      if (isImportableFile(item.path, extensions)) target.add(normalizeAppPath(item.path));
      break;
    default:
      break;
  }
}

}  // namespace drop_import_detail

const ImportExtensions& imageImportExtensions() {
  static const ImportExtensions kImages = withDots({"jpg", "jpeg", "png"});
  return kImages;
}

const ImportExtensions& kCameraRawExtensions() {
  static const ImportExtensions kRaw = withDots(
      {"3fr", "ari", "arw", "bay", "cap", "cr2", "cr3", "crw", "cs1", "dc2", "dcr", "dcs", "dng", "drf",
       "erf", "fff", "iiq", "k25", "kdc", "mef", "mdc", "mfw", "mos", "mrw", "nef", "nrw", "orf", "pef",
       "ptx", "pxn", "r3d", "raf", "raw", "rdc", "rw2", "rwl", "sr2", "srf", "srw", "x3f"});
  return kRaw;
}

const ImportExtensions& kDropExtPortraitRetouch() {
  static const ImportExtensions kImagesAndRaw = imageImportExtensions() + kCameraRawExtensions();
  return kImagesAndRaw;
}

// Returns the very same list object, so a change to the retouch list reaches this tool and the
// next one too.
const ImportExtensions& kDropExtSmartPick() { return kDropExtPortraitRetouch(); }

const ImportExtensions& kDropExtOgp() { return kDropExtPortraitRetouch(); }

QString importPathExtension(const QString& path) {
  // Without a slash lastIndexOf gives -1, so the name starts at 0 and is the whole path. For
  // "/a/b.x/Shot.1.NEF" the name is "Shot.1.NEF" and the result ".nef"; the dot in the folder does
  // not count.
  const QString name = path.mid(path.lastIndexOf(u'/') + 1);
  if (name.startsWith(u'.')) return {};
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot < 0) return {};
  return name.mid(dot).toLower();
}

bool isCameraRawPath(const QString& path) { return kCameraRawExtensions().contains(importPathExtension(path)); }

// Both arguments are taken by value, so this coroutine's frame owns them while collectItem holds
// references to them across suspensions.
QCoro::Task<QStringList> expandDropItemsToImagePaths(std::vector<DropItem> items, ImportExtensions extensions) {
  drop_import_detail::OrderedPathSet found;
  for (const DropItem& item : items) co_await drop_import_detail::collectItem(item, found, extensions);
  co_return found.sortedByFileName();
}

QCoro::Task<QStringList> expandPickPhotoDropItems(std::vector<DropItem> items) {
  // This is no coroutine itself: the items move into the inner task, which is handed straight to
  // the caller.
  return expandDropItemsToImagePaths(std::move(items), imageImportExtensions());
}

QCoro::Task<QStringList> collectImagePathsUnderRoot(QString folder) {
  drop_import_detail::OrderedPathSet found;
  co_await drop_import_detail::collectFolder(folder, found, imageImportExtensions());
  co_return found.sortedByFileName();
}

// Paths are neither normalised nor checked for repeats here, and unlike collectFolder the walk
// starts without first testing that the folder is a directory.
QCoro::Task<QStringList> collectImportableFilesInWalkOrder(QString folder, ImportExtensions extensions) {
  QStringList files;
  auto walk = safeDirectoryEntities(folder);
  for (auto it = co_await walk.begin(), end = walk.end(); it != end; co_await ++it) {
    const AppDirEntry& entry = *it;
    if (entry.type == AppEntryType::File && drop_import_detail::isImportableFile(entry.path, extensions)) {
      files.push_back(entry.path);
    }
  }
  co_return files;
}

bool dropItemIsDirectory(const DropItem& item) {
  return item.isDirectory || (!item.path.isEmpty() && AppFileSystem::current().isDirectory(item.path));
}

bool dropItemsHaveDirectory(const std::vector<DropItem>& items) {
  return std::any_of(items.begin(), items.end(), dropItemIsDirectory);
}
