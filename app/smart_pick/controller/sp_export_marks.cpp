/*
 * Decides which photos an export takes and supplies the texts and the permission for its dialog.
 * Selection builds on matchesExportMark, which tests one photo against one kind;
 * matchesExportSelection uses it twice, first to find a ticked kind that applies, then to refuse
 * photos with an unticked issue.
 */
#include "smart_pick/controller/sp_export_marks.h"

#include <algorithm>

#include "utils/drop_import_paths.h"

namespace {

// `normal` is left out on purpose: it is no issue, so leaving it unticked must not exclude a
// photo. A new issue kind has to be added both here and in the switch below.
constexpr SpExportMarkKind kIssueKinds[] = {SpExportMarkKind::closedEye, SpExportMarkKind::blur,
                                            SpExportMarkKind::overexposure, SpExportMarkKind::underexposure,
                                            SpExportMarkKind::duplicate};

}  // namespace

// For an issue kind either of its two flags is enough; clearing one while the other is set leaves
// the match.
bool SpImageExportMarks::matchesExportMark(const SpImage& photo, SpExportMarkKind kind) {
  switch (kind) {
    case SpExportMarkKind::normal:
      return photo.isNormal();
    case SpExportMarkKind::closedEye:
      return photo.mClosedEye || photo.aiClosedEye;
    case SpExportMarkKind::blur:
      return photo.mBlur || photo.aiBlur;
    case SpExportMarkKind::overexposure:
      return photo.mOverexposure || photo.aiOverexposure;
    case SpExportMarkKind::underexposure:
      return photo.mUnderexposure || photo.aiUnderexposure;
    case SpExportMarkKind::duplicate:
      return photo.mDuplicate || photo.aiDuplicate;
  }
  return false;
}

// With {blur}, a photo marked blur and duplicate is refused; with {blur, duplicate} it is taken.
// {normal, blur} takes unmarked photos as well as those marked only blur. An empty set has no hit
// and selects nothing.
bool SpImageExportMarks::matchesExportSelection(const SpImage& photo, const std::set<SpExportMarkKind>& kinds) {
  const bool hit = std::any_of(kinds.begin(), kinds.end(),
                               [&photo](SpExportMarkKind kind) { return matchesExportMark(photo, kind); });
  if (!hit) return false;
  return std::none_of(std::begin(kIssueKinds), std::end(kIssueKinds), [&](SpExportMarkKind kind) {
    return !kinds.contains(kind) && matchesExportMark(photo, kind);
  });
}

std::vector<SpImage> spExportSelection(const std::vector<SpImage>& images, const std::set<SpExportMarkKind>& kinds) {
  std::vector<SpImage> selected;
  std::copy_if(images.begin(), images.end(), std::back_inserter(selected), [&kinds](const SpImage& photo) {
    return SpImageExportMarks::matchesExportSelection(photo, kinds);
  });
  return selected;
}

// The folder is looked at only when companions are asked for, so a missing one does not block a
// plain export.
bool spExportAllowed(std::size_t selectedCount, bool companions, const std::optional<QString>& companionFolder) {
  return selectedCount > 0 && (!companions || (companionFolder && !companionFolder->isEmpty()));
}

QString spExportCountText(std::size_t selectedCount) {
  return QStringLiteral("符合条件：") + QString::number(selectedCount) + QStringLiteral(" 张");
}

// An empty list leaves both flags false and falls through to the mixed text, like a list with both
// sorts.
SpCompanionLabels spCompanionLabels(const std::vector<SpImage>& images) {
  const bool raw = std::any_of(images.begin(), images.end(), [](const SpImage& p) { return isCameraRawPath(p.path); });
  const bool raster =
      std::any_of(images.begin(), images.end(), [](const SpImage& p) { return !isCameraRawPath(p.path); });
  if (raw && !raster) return {QStringLiteral("同时导出同名 JPG 文件"), QStringLiteral("JPG 文件夹：")};
  if (raster && !raw) return {QStringLiteral("同时导出同名 Raw 文件"), QStringLiteral("Raw 文件夹：")};
  return {QStringLiteral("同时导出同名成片（RAW→JPG，JPG/PNG→RAW）"), QStringLiteral("成片文件夹：")};
}
