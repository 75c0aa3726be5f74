/*
 * Orders the path list with one comparison built from the chosen key and the place of each path in
 * the import order. File times and sizes are read into a table before the sort, and only for the
 * keys that need them. The comparison then works on memory alone.
 */
#include "photo_tools/controller/pt_pdf_sort.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <compare>

#include "photo_tools/controller/pt_photo_files.h"

namespace {

template <class T>
std::strong_ordering compareOptional(const std::optional<T>& a, const std::optional<T>& b) {
  if (!a || !b) return a.has_value() <=> b.has_value();  // an absent value comes first
  if (*a < *b) return std::strong_ordering::less;
  if (*b < *a) return std::strong_ordering::greater;
  return std::strong_ordering::equal;
}

// Keeps the dot: "A.JPG" gives ".jpg". A name without a dot gives empty text and sorts first when
// ascending.
QString lowerExtension(const QString& name) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot).toLower();
}

std::strong_ordering compareText(const QString& a, const QString& b) {
  const int order = a.compare(b);  // code unit by code unit
  return order < 0 ? std::strong_ordering::less : order > 0 ? std::strong_ordering::greater
                                                            : std::strong_ordering::equal;
}

}  // namespace

PtFileStatus ptReadFileStatus(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return {};
  return {info.metadataChangeTime(), info.lastModified(), info.size()};
}

void ptSortPdfFiles(QStringList& files, const QStringList& importOrder, PtPdfSortKey key, bool ascending,
                    const PtFileStatusReader& readStatus) {
  QHash<QString, int> position;
  for (int i = 0; i < importOrder.size(); ++i) position.insert(importOrder.at(i), i);
  QHash<QString, PtFileStatus> status;
  // Read once per file, because values that changed while sorting would make the comparison
  // contradict itself.
  if (key == PtPdfSortKey::ChangeTime || key == PtPdfSortKey::ModifiedTime || key == PtPdfSortKey::Size)
    for (const QString& path : files) status.insert(path, readStatus(path));
  const auto primary = [&](const QString& a, const QString& b) {
    switch (key) {
      case PtPdfSortKey::ImportOrder: return position.value(a) <=> position.value(b);
      case PtPdfSortKey::FileName: return compareText(ptFileName(a).toLower(), ptFileName(b).toLower());
      case PtPdfSortKey::ChangeTime: return compareOptional(status[a].changed, status[b].changed);
      case PtPdfSortKey::ModifiedTime: return compareOptional(status[a].modified, status[b].modified);
      case PtPdfSortKey::Size: return compareOptional(status[a].size, status[b].size);
      case PtPdfSortKey::Extension:
        return compareText(lowerExtension(ptFileName(a)), lowerExtension(ptFileName(b)));
    }
    return std::strong_ordering::equal;
  };
  const auto before = [&](const QString& a, const QString& b) {
    std::strong_ordering order = primary(a, b);
    if (order == 0 && key != PtPdfSortKey::ImportOrder) order = position.value(a) <=> position.value(b);
    // Descending also reverses ties: equal sizes imported as 1 and 3 come out as 3 and 1. Testing
    // order > 0, not the negation of order < 0, keeps equal items unordered, as std::stable_sort
    // requires.
    return ascending ? order < 0 : order > 0;
  };
  std::stable_sort(files.begin(), files.end(), before);
}
