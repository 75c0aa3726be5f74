// The photo grid's display options of an open project: the slider's mapping to the cell width and back,
// which setters count as a change and which ask for a new layout, and the filter's matches and counts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "smart_pick/controller/sp_display_options.h"

namespace {

TEST(SpDisplayOptionsTest, TheSliderMapsSquaredOntoTwoHundredToSixHundred) {
  struct Case {
    double t;
    int extent;
  };
  // The width is 200 + 400 * t * t, rounded: 0.25 gives 225, and 0.03536 gives about 200.5001 and
  // so 201. The position is limited to 0 to 1 before it is squared; otherwise -3 would square to 9
  // and end at the wide side instead of 200.
  for (const Case& row : {Case{0, 200}, Case{0.25, 225}, Case{0.5, 300}, Case{1, 600}, Case{-3, 200}, Case{7, 600},
                          Case{0.0125, 200}, Case{0.03536, 201}}) {
    SpDisplayOptions options;
    options.gridThumbnailExtent = 400;  // away from every expected value
    EXPECT_TRUE(options.setGridThumbnailFromSliderT(row.t)) << row.t;
    EXPECT_EQ(options.gridThumbnailExtent, row.extent) << row.t;
    EXPECT_EQ(options.masonryLayoutEpoch, 1) << row.t;
  }
  struct Back {
    int extent;
    double t;
  };
  // The way back is the square root of (width - 200) / 400, so 225 gives 0.25. Widths outside the
  // range are taken to its ends, which also keeps the root from being taken of a negative number
  // for 100.
  for (const Back& row : {Back{300, 0.5}, Back{200, 0}, Back{600, 1}, Back{100, 0}, Back{900, 1}, Back{225, 0.25}}) {
    SpDisplayOptions options;
    options.gridThumbnailExtent = row.extent;
    EXPECT_DOUBLE_EQ(options.gridThumbnailSliderT(), row.t) << row.extent;
  }
}

TEST(SpDisplayOptionsTest, APositionThatRoundsToTheStoredWidthChangesNothing) {
  SpDisplayOptions options;
  EXPECT_FALSE(options.setGridThumbnailFromSliderT(0.5001)) << "300.04 rounds to the stored 300";
  // NaN cannot be clamped to a position, so it is refused and the stored width stays.
  EXPECT_FALSE(options.setGridThumbnailFromSliderT(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(options.gridThumbnailExtent, 300);
  EXPECT_EQ(options.masonryLayoutEpoch, 0);
}

TEST(SpDisplayOptionsTest, SettersClampToZeroOrOneAndOnlyTheLayoutBumpsTheEpoch) {
  SpDisplayOptions options;
  // Setting 0 counts as a change because a new object starts with layout 1. Each real change adds
  // one to the epoch, while a value that clamps to the stored one adds nothing.
  EXPECT_TRUE(options.setPickListLayout(0));
  EXPECT_EQ(options.masonryLayoutEpoch, 1);
  EXPECT_TRUE(options.setPickListLayout(5));
  EXPECT_EQ(options.pickListLayout, 1) << "5 stores 1";
  EXPECT_EQ(options.masonryLayoutEpoch, 2);
  EXPECT_FALSE(options.setPickListLayout(9)) << "clamped to the stored 1";
  EXPECT_EQ(options.masonryLayoutEpoch, 2);

  EXPECT_TRUE(options.setPickThumbFit(-1));
  EXPECT_EQ(options.pickThumbFit, 0) << "-1 stores 0";
  EXPECT_FALSE(options.setPickThumbFit(-7));
  EXPECT_TRUE(options.setPickShowPhotoInfo(3));
  EXPECT_EQ(options.pickShowPhotoInfo, 1);
  EXPECT_FALSE(options.setPickShowPhotoInfo(1));
  EXPECT_EQ(options.masonryLayoutEpoch, 2) << "fit and information bar keep the layout";

  EXPECT_FALSE(options.setFilterKind(SpPhotoFilterKind::all));
  EXPECT_TRUE(options.setFilterKind(SpPhotoFilterKind::blur));
  EXPECT_EQ(options.filterKind, SpPhotoFilterKind::blur);
}

// Makes a photo with only the marks a case needs. The marks are set through a plain function
// pointer, so the lambdas passed in cannot capture anything; nullptr leaves the photo unmarked.
SpImage photo(std::int64_t id, void (*mark)(SpImage&), SpImageAnalysisState state = SpImageAnalysisState::idle) {
  SpImage image;
  image.id = id;
  image.analysisState = state;
  if (mark) mark(image);
  return image;
}

TEST(SpDisplayOptionsTest, FiltersMatchManualOrAiMarksInTheirOrder) {
  // Photo 2 is blurred by hand and photo 3 only by the AI, so the blur filter must find both.
  // Photo 5 has one mark of each sort and belongs to two filters.
  const std::vector<SpImage> images{
      photo(1, nullptr, SpImageAnalysisState::done),
      photo(2, [](SpImage& i) { i.mBlur = true; }, SpImageAnalysisState::done),
      photo(3, [](SpImage& i) { i.aiBlur = true; i.aiDuplicate = true; }),
      photo(4, [](SpImage& i) { i.mClosedEye = true; }, SpImageAnalysisState::analyzing),
      photo(5, [](SpImage& i) { i.aiUnderexposure = true; i.mOverexposure = true; }, SpImageAnalysisState::done),
  };
  struct Case {
    SpPhotoFilterKind kind;
    std::vector<std::int64_t> ids;
  };
  for (const Case& row : {Case{SpPhotoFilterKind::all, {1, 2, 3, 4, 5}}, Case{SpPhotoFilterKind::blur, {2, 3}},
                          Case{SpPhotoFilterKind::closedEye, {4}}, Case{SpPhotoFilterKind::overexposure, {5}},
                          Case{SpPhotoFilterKind::underexposure, {5}}, Case{SpPhotoFilterKind::duplicate, {3}}}) {
    std::vector<std::int64_t> shown;
    for (const SpImage& image : spFilteredImages(images, row.kind)) shown.push_back(image.id);
    EXPECT_EQ(shown, row.ids) << static_cast<int>(row.kind);
    // The count has to agree with the length of the filtered list for every kind.
    EXPECT_EQ(spFilterPhotoCount(images, row.kind), static_cast<std::int64_t>(row.ids.size()));
  }
  // Photos 1, 2 and 5 are done; 3 is idle and 4 still analyzing, so their marks do not make them
  // count.
  EXPECT_EQ(spPickDoneCount(images), 3);
  EXPECT_EQ(spFilterPhotoCount({}, SpPhotoFilterKind::all), 0);
}

TEST(SpDisplayOptionsTest, TheControllerTagIsSpAndTheId) {
  EXPECT_EQ(spDetailControllerTag(42), QStringLiteral("sp-42"));
  EXPECT_EQ(spDetailControllerTag(0), QStringLiteral("sp-0"));
}

}  // namespace
