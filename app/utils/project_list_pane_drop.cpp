/*
 * Turns items dropped on a project list into the paths to import and a suggested project name.
 * Each parser first expands the items and gives none when no path is left. The pick-photo parser
 * insists on one common folder, while the others accept mixed folders and differ in how they order
 * the paths or choose the name.
 */
#include "utils/project_list_pane_drop.h"

#include <QSet>

#include <algorithm>

#include "utils/app_file_system.h"
#include "utils/app_platform_paths.h"

namespace {

// Without a slash lastIndexOf() gives -1, so the whole string is kept; a trailing slash gives an
// empty name.
QString baseNameOf(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

// For normalised paths, "/a/b.jpg" gives "/a", "/b.jpg" gives "/" and a bare "b.jpg" gives ".".
QString folderOf(const QString& path) {
  const QString normalised = normalizeAppPath(path);
  const qsizetype slash = normalised.lastIndexOf(u'/');
  if (slash < 0) return QStringLiteral(".");
  return slash == 0 ? QStringLiteral("/") : normalised.left(slash);
}

QString withoutExtension(const QString& path) {
  const QString name = baseNameOf(path);
  const qsizetype dot = name.lastIndexOf(u'.');
  // A leading dot does not start an extension: ".jpg" stays whole, while "a.b.jpg" becomes "a.b".
  return dot > 0 ? name.left(dot) : name;
}

// Only the direct parent counts, so "/a/1.jpg" and "/a/b/2.jpg" have no common folder. An empty
// list gives none too.
std::optional<QString> onlyFolder(const QStringList& paths) {
  QSet<QString> folders;
  for (const QString& path : paths) folders.insert(folderOf(path));
  if (folders.size() != 1) return std::nullopt;
  return *folders.begin();
}

// The name of a single dropped folder, else the name of the folder holding the first path.
QString nameFromSingleItem(const DropItem& item, const QStringList& paths) {
  if (dropItemIsDirectory(item) && !item.path.isEmpty()) return baseNameOf(normalizeAppPath(item.path));
  // first() needs a non-empty list; the callers return early when there are no paths.
  return baseNameOf(folderOf(paths.first()));
}

}  // namespace

PickPhotoDropParse PickPhotoDropParse::ok(QString folderPath, QString projectName, std::optional<QStringList> onlyPaths) {
  return {std::move(folderPath), std::move(projectName), std::nullopt, std::move(onlyPaths)};
}

PickPhotoDropParse PickPhotoDropParse::reject() {
  return {QString(), QString(), QString::fromUtf8(kPickPhotoDropRejectMessage), std::nullopt};
}

// Has three outcomes: none for a drop to ignore, a rejection with a message for paths from several
// folders, and otherwise the folder with its name.
QCoro::Task<std::optional<PickPhotoDropParse>> parsePickPhotoListDrop(std::vector<DropItem> items) {
  const QStringList paths = co_await expandPickPhotoDropItems(items);
  if (paths.isEmpty()) co_return std::nullopt;
  const std::optional<QString> folder = onlyFolder(paths);
  if (!folder) co_return PickPhotoDropParse::reject();
  // A common folder that is not a directory is ignored without a message, unlike mixed folders.
  if (!AppFileSystem::current().isDirectory(*folder)) co_return std::nullopt;
  // A single dropped folder leaves onlyPaths unset, meaning the whole folder; dropped files
  // restrict the result to the expanded paths.
  const bool wholeFolder = items.size() == 1 && dropItemIsDirectory(items.front());
  std::optional<QStringList> onlyPaths;
  if (!wholeFolder) onlyPaths = paths;
  co_return PickPhotoDropParse::ok(*folder, baseNameOf(*folder), std::move(onlyPaths));
}

QCoro::Task<std::optional<NamedImagePathsDropParse>> parseNamedImagePathsDrop(std::vector<DropItem> items,
                                                                              ImportExtensions extensions) {
  QStringList paths = co_await expandDropItemsToImagePaths(items, std::move(extensions));
  if (paths.isEmpty()) co_return std::nullopt;
  QString name;
  // For several items, "/a/1.jpg" and "/a/2.jpg" suggest "a", while "/a/1.jpg" and "/b/2.jpg"
  // suggest "1" if the first path stays in front.
  if (items.size() == 1) {
    name = nameFromSingleItem(items.front(), paths);
  } else if (const std::optional<QString> folder = onlyFolder(paths)) {
    name = baseNameOf(*folder);
  } else {
    name = withoutExtension(paths.first());
  }
  co_return NamedImagePathsDropParse{std::move(name), std::move(paths)};
}

// Hands back the inner task without awaiting it; the items are moved into that coroutine's own
// parameters, so nothing refers to this call's locals.
QCoro::Task<std::optional<NamedImagePathsDropParse>> parseInpaintListDrop(std::vector<DropItem> items) {
  return parseNamedImagePathsDrop(std::move(items), imageImportExtensions());
}

QCoro::Task<std::optional<NamedImagePathsDropParse>> parsePortraitRetouchListDrop(std::vector<DropItem> items) {
  return parseNamedImagePathsDrop(std::move(items), kDropExtPortraitRetouch());
}

QCoro::Task<std::optional<QStringList>> parseGprRosterListDrop(std::vector<DropItem> items) {
  QStringList paths = co_await expandDropItemsToImagePaths(items, imageImportExtensions());
  if (paths.isEmpty()) co_return std::nullopt;
  // Plain code-unit order of the whole path, unlike the natural order of the other lists.
  std::sort(paths.begin(), paths.end());
  co_return paths;
}

// Several items take the folder of the first path even when the paths span folders, where
// parseNamedImagePathsDrop() would use the file's name.
QString suggestedProjectNameForGprDrop(const std::vector<DropItem>& items, const QStringList& paths) {
  if (paths.isEmpty()) return {};
  if (items.size() == 1) return nameFromSingleItem(items.front(), paths);
  return baseNameOf(folderOf(paths.first()));
}

QCoro::Task<std::optional<NamedImagePathsDropParse>> parseNamedGprRosterListDrop(std::vector<DropItem> items) {
  // The items are copied here, not moved, because the name is still derived from them below. The
  // paths come back sorted, so "first" there means the lowest in that order.
  std::optional<QStringList> paths = co_await parseGprRosterListDrop(items);
  if (!paths) co_return std::nullopt;
  QString name = suggestedProjectNameForGprDrop(items, *paths);
  co_return NamedImagePathsDropParse{std::move(name), std::move(*paths)};
}
