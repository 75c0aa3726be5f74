// The click rules of the photo grids on their own: plain, Ctrl and Shift clicks from a given selection and
// anchor, select-all, and the order in which ids are kept.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "face_cluster/controller/fc_photo_selection.h"

namespace {

// Photos with ids 10, 11, … at positions 0, 1, …
std::vector<ImageModel> photos(int count) {
  std::vector<ImageModel> images;
  for (int i = 0; i < count; ++i) {
    ImageModel image;
    // Ids start at 10 so that an id cannot pass for a position: the photo at position 2 has id 12.
    image.id = 10 + i;
    images.push_back(image);
  }
  return images;
}

// Inserts one id at a time, since the set keeps the order of insertion and the tests compare that
// order.
FcOrderedIdSet idsOf(std::vector<std::int64_t> ids) {
  FcOrderedIdSet set;
  for (std::int64_t id : ids) set.insert(id);
  return set;
}

// A click is plain unless told otherwise: multi stands for Ctrl and range for Shift, so {3, false,
// true} is a Shift click on position 3.
struct Click {
  int position;
  bool multi = false;
  bool range = false;
};

// Each case replays its clicks on an empty selection. In {5}, Ctrl {0}, Shift {2} the Ctrl click
// moves the anchor to 0, so the range is 0 to 2. Id 10 is already in and keeps its place, which
// gives 15, 10, 11, 12. A range is added in list order even when it runs downwards: from 3 to 1
// adds 11 before 12.
TEST(FcPhotoSelectionTest, ClickSequencesGiveTheSelectionInChoiceOrderAndMoveTheAnchor) {
  struct Case {
    const char* name;
    std::vector<Click> clicks;
    std::vector<std::int64_t> selected;
    std::optional<int> anchor;
  };
  const Case cases[] = {
      {"plain click selects one", {{2}}, {12}, 2},
      {"a second plain click replaces it", {{2}, {4}}, {14}, 4},
      {"a first Shift click selects one", {{3, false, true}}, {13}, 3},
      {"Ctrl toggles in and out", {{1}, {3, true}, {1, true}}, {13}, 1},
      {"Ctrl adds in click order", {{4}, {0, true}, {2, true}}, {14, 10, 12}, 2},
      {"Shift adds the range upwards and keeps earlier ones", {{5}, {0, true}, {2, false, true}}, {15, 10, 11, 12}, 2},
      {"Shift range downwards from the anchor", {{3}, {1, false, true}}, {13, 11, 12}, 1},
      {"Shift after Ctrl-clicks removes nothing", {{0}, {5, true}, {3, false, true}}, {10, 15, 13, 14}, 3},
      {"Shift on the anchor itself keeps the selection", {{2}, {4, true}, {4, false, true}}, {12, 14}, 4},
      {"Shift with Ctrl ranges too", {{1}, {3, true, true}}, {11, 12, 13}, 3},
  };
  const std::vector<ImageModel> images = photos(6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FcOrderedIdSet selection;
    std::optional<int> anchor;
    for (const Click& click : c.clicks) {
      const std::int64_t id = images[static_cast<std::size_t>(click.position)].id;
      // Selection and anchor are both updated by the call and carried into the next click, so the
      // order of the clicks matters.
      fcClickPhoto(selection, anchor, id, click.position, images, click.multi, click.range);
    }
    EXPECT_EQ(selection.values(), c.selected);
    EXPECT_EQ(anchor, c.anchor);
  }
}

TEST(FcPhotoSelectionTest, ShiftWithoutAUsableAnchorIsAPlainClickOrAToggle) {
  // No anchor yet, or one beyond the list (the list shrank after photos were removed).
  const std::vector<ImageModel> images = photos(3);
  struct Case {
    const char* name;
    std::optional<int> anchor;
    bool multi;
    std::vector<std::int64_t> selected;
  };
  const Case cases[] = {
      {"no anchor, plain", std::nullopt, false, {11}},
      {"no anchor, with Ctrl it toggles", std::nullopt, true, {10, 11}},
      {"anchor past the end, plain", 3, false, {11}},
      {"anchor past the end, with Ctrl it toggles", 3, true, {10, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FcOrderedIdSet selection = idsOf({10});
    // With three photos the last valid position is 2, so an anchor of 3 is the first one out of
    // range.
    std::optional<int> anchor = c.anchor;
    fcClickPhoto(selection, anchor, 11, 1, images, c.multi, true);
    EXPECT_EQ(selection.values(), c.selected);
    EXPECT_EQ(anchor, 1);
  }
}

TEST(FcPhotoSelectionTest, SelectAllTakesTheListInOrderAndAnEmptyListKeepsTheAnchor) {
  FcOrderedIdSet selection = idsOf({12, 99});
  std::optional<int> anchor = 1;
  std::vector<ImageModel> images = photos(4);
  // The swap makes the list 13, 11, 12, 10, so list order differs from id order. Id 12 was
  // selected before and still comes third, which shows that the selection is built anew.
  std::swap(images[0], images[3]);
  fcSelectAllPhotos(selection, anchor, images);
  EXPECT_EQ(selection.values(), (std::vector<std::int64_t>{13, 11, 12, 10})) << "ids not shown are dropped";
  EXPECT_EQ(anchor, 3);

  // An empty list has no last position to move to, so the anchor stays at the 3 set by the call
  // above.
  fcSelectAllPhotos(selection, anchor, {});
  EXPECT_TRUE(selection.empty());
  EXPECT_EQ(anchor, 3);
}

}  // namespace
