/*
 * Holds the grid's display settings and the photo counts and filters that go with them. The
 * setters bring their input into range before comparing it with the field, so an out-of-range
 * value that lands on the current one reports no change. Filtering and counting share one
 * predicate, which keeps a filter's count equal to the number of photos it shows.
 */
#include "smart_pick/controller/sp_display_options.h"

#include <algorithm>
#include <cmath>

namespace {

// Clamps to 0 or 1: 7 becomes 1, -3 becomes 0.
int binary(int value) { return std::max(0, std::min(1, value)); }

bool assign(int& field, int value) {
  if (field == value) return false;
  field = value;
  return true;
}

bool matches(const SpImage& image, SpPhotoFilterKind kind) {
  return kind == SpPhotoFilterKind::all || image.hasIssue(kind);
}

}  // namespace

bool SpDisplayOptions::setFilterKind(SpPhotoFilterKind kind) {
  if (filterKind == kind) return false;
  filterKind = kind;
  return true;
}

// The epoch moves only on a real change, so setting the same layout again causes no new layout
// pass.
bool SpDisplayOptions::setPickListLayout(int value) {
  if (!assign(pickListLayout, binary(value))) return false;
  ++masonryLayoutEpoch;
  return true;
}

bool SpDisplayOptions::setPickThumbFit(int value) { return assign(pickThumbFit, binary(value)); }

bool SpDisplayOptions::setPickShowPhotoInfo(int value) { return assign(pickShowPhotoInfo, binary(value)); }

bool SpDisplayOptions::setGridThumbnailFromSliderT(double t) {
  // Needed before the clamp: std::min(1.0, NaN) returns 1.0, which would jump to the largest
  // cells.
  if (std::isnan(t)) return false;
  const double position = std::max(0.0, std::min(1.0, t));
  // The square makes the slider finer at the small end: t = 0.5 gives 400 · 0.25 + 200 = 300.
  const long size = std::lround(400 * position * position + kMinExtent);  // halves away from zero
  const int extent = static_cast<int>(std::max<long>(kMinExtent, std::min<long>(kMaxExtent, size)));
  if (!assign(gridThumbnailExtent, extent)) return false;
  ++masonryLayoutEpoch;
  return true;
}

// Inverse of the setter's mapping: 300 gives sqrt(100 / 400) = 0.5. The field is public, so it is
// clamped first; a value below 200 would otherwise put a negative number under the root. Extents
// are whole numbers, so a position may come back slightly shifted.
double SpDisplayOptions::gridThumbnailSliderT() const {
  const int extent = std::max(kMinExtent, std::min(kMaxExtent, gridThumbnailExtent));
  return std::sqrt(static_cast<double>(extent - kMinExtent) / (kMaxExtent - kMinExtent));
}

std::vector<SpImage> spFilteredImages(const std::vector<SpImage>& images, SpPhotoFilterKind kind) {
  std::vector<SpImage> shown;
  std::copy_if(images.begin(), images.end(), std::back_inserter(shown),
               [kind](const SpImage& image) { return matches(image, kind); });
  return shown;
}

std::int64_t spFilterPhotoCount(const std::vector<SpImage>& images, SpPhotoFilterKind kind) {
  return std::count_if(images.begin(), images.end(), [kind](const SpImage& image) { return matches(image, kind); });
}

std::int64_t spPickDoneCount(const std::vector<SpImage>& images) {
  return std::count_if(images.begin(), images.end(),
                       [](const SpImage& image) { return image.analysisFinished(); });
}

// False for a session not started whose photos are all normal, which includes an empty list.
bool spFilterChoosable(SpPickSessionState state, const std::vector<SpImage>& images) {
  return state != SpPickSessionState::notStarted ||
         std::any_of(images.begin(), images.end(), [](const SpImage& image) { return !image.isNormal(); });
}

QString spDetailControllerTag(std::int64_t projectId) { return QStringLiteral("sp-") + QString::number(projectId); }
