/*
 * Turns the project's photos into the indices to show: the filter picks them by edited id, then a
 * comparator sorts them by the keys found for each id. Those keys come from compute, which asks
 * the file system, so the caller gathers them beforehand and the sort itself touches no file.
 */
#include "portrait_retouch/page/list/pr_photo_list_order.h"

#include <QFileInfo>

#include <algorithm>

#include "utils/file_util.h"

namespace {

std::int64_t modifiedMs(const QFileInfo& file) {
  return file.exists() ? file.lastModified().toMSecsSinceEpoch() : 0;
}

int compareKeys(const PrSortKeys& a, const PrSortKeys& b, PrSortField field) {
  const auto signOf = [](std::int64_t x, std::int64_t y) { return x < y ? -1 : (x > y ? 1 : 0); };
  switch (field) {
    case PrSortField::ShootTime:
      return signOf(a.shootTimeMs, b.shootTimeMs);
    case PrSortField::EditTime:
      return signOf(a.editTimeMs, b.editTimeMs);
    case PrSortField::FileSize:
      return signOf(a.sizeBytes, b.sizeBytes);
    case PrSortField::FileName:
      return FileUtil::compareFileNames(a.baseName, b.baseName);
  }
  return 0;
}

bool passes(PrListFilter filter, bool edited) {
  // For the two edit filters both sides must agree: Edited passes true == true, NotEdited passes
  // false == false.
  return filter == PrListFilter::All || (filter == PrListFilter::Edited) == edited;
}

}  // namespace

PrSortKeys PrSortKeys::compute(const PrImage& photo, const QString& projectDir) {
  const QFileInfo file(photo.path);
  const QFileInfo sidecar(projectDir + QStringLiteral("/xmp/%1.xmp").arg(photo.id));
  return PrSortKeys{
      .shootTimeMs = photo.shootTimeMs.value_or(modifiedMs(file)),
      .editTimeMs = modifiedMs(sidecar),
      .sizeBytes = photo.fileSize.value_or(0) != 0 ? *photo.fileSize : (file.exists() ? file.size() : 0),
      .baseName = file.fileName(),
  };
}

std::vector<int> prVisibleOrder(const std::vector<PrImage>& photos, const std::set<std::int64_t>& editedIds,
                                const PrListOrder& order, const std::map<std::int64_t, PrSortKeys>& keys) {
  std::vector<int> visible;
  for (int i = 0; i < static_cast<int>(photos.size()); ++i) {
    if (passes(order.filter, editedIds.contains(photos[static_cast<std::size_t>(i)].id))) visible.push_back(i);
  }
  // Serves photos that have no entry in `keys`; it must outlive the sort, since keyOf returns a
  // reference to it.
  const PrSortKeys none;
  const auto keyOf = [&](int i) -> const PrSortKeys& {
    const auto found = keys.find(photos[static_cast<std::size_t>(i)].id);
    return found == keys.end() ? none : found->second;
  };
  std::ranges::sort(visible, [&](int a, int b) {
    const int result = compareKeys(keyOf(a), keyOf(b), order.field);
    if (result != 0) return order.ascending ? result < 0 : result > 0;
    // The sort is not stable, so equal keys need this: sizes 5, 7, 5 in descending order give
    // indices 1, 0, 2.
    return a < b;
  });
  return visible;
}

QString prPhotoCountText(int visible, int selectedVisible) {
  if (selectedVisible > 0) return QStringLiteral("已选中 %1 张 / 共 %2 张").arg(selectedVisible).arg(visible);
  return QStringLiteral("共 %1 张照片").arg(visible);
}

QString prDeleteSubject(bool inSelection, int selectionCount) {
  if (inSelection && selectionCount > 1) return QStringLiteral("%1 张照片").arg(selectionCount);
  return QStringLiteral("该照片");
}
