// What an open project's photo grid shows and how: the filter, the layout (0 masonry, 1 square grid), the
// fit (0 fill, 1 whole photo), the information bar, and the target cell width with its slider mapping
// (t in 0..1 to round(400·t² + 200)). Not stored: every page starts from the defaults. Each setter says
// whether the value changed, so that the owner notifies only then; a change of layout or cell width also
// asks the grid to lay its cells out anew (masonryLayoutEpoch).
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "app_export.h"
#include "smart_pick/data/sp_project.h"

struct APP_EXPORT SpDisplayOptions {
  static constexpr int kMinExtent = 200;
  static constexpr int kMaxExtent = 600;

  SpPhotoFilterKind filterKind = SpPhotoFilterKind::all;
  int pickListLayout = 1;
  int pickThumbFit = 1;
  int pickShowPhotoInfo = 0;
  int masonryLayoutEpoch = 0;
  int gridThumbnailExtent = 300;

  bool setFilterKind(SpPhotoFilterKind kind);
  bool setPickListLayout(int value);
  bool setPickThumbFit(int value);
  bool setPickShowPhotoInfo(int value);
  // A slider position that is not a number changes nothing.
  bool setGridThumbnailFromSliderT(double t);
  double gridThumbnailSliderT() const;
};

// The photos the kind matches, in their order (all of them for `all`).
APP_EXPORT std::vector<SpImage> spFilteredImages(const std::vector<SpImage>& images, SpPhotoFilterKind kind);
APP_EXPORT std::int64_t spFilterPhotoCount(const std::vector<SpImage>& images, SpPhotoFilterKind kind);
APP_EXPORT std::int64_t spPickDoneCount(const std::vector<SpImage>& images);
// Whether the filter has anything to choose between: once a pick has started, or while any photo is marked.
APP_EXPORT bool spFilterChoosable(SpPickSessionState state, const std::vector<SpImage>& images);
// The registry tag of a project's detail controller: "sp-" and the id.
APP_EXPORT QString spDetailControllerTag(std::int64_t projectId);
