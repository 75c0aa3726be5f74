// The selection rules of the photo list, the photos a delete takes, the compare key and the import's
// de-duplication, as tables.
#include <gtest/gtest.h>

#include <vector>

#include "portrait_retouch/page/state/pr_compare_key.h"
#include "portrait_retouch/page/state/pr_import_paths.h"
#include "portrait_retouch/page/state/pr_photo_selection.h"

namespace {

// A row of the tap table. A PrSelection is written as the current photo's index followed by the
// others selected with it, so {2, {3, 4, 5}} has photo 2 current and three more beside it.
struct TapCase {
  const char* name;
  PrSelection before;
  int index;
  PrTapKeys keys;
  PrSelection after;
};

// Shift replaces the group with the range from the current photo to the tapped one, in ascending
// order and without the current photo: from {2, {9}} a tap on 5 gives {3, 4, 5}, and 9 is dropped.
// Ctrl on the current photo passes that role to a group member, unless it is alone. A plain tap
// inside the group swaps roles: from {1, {4, 6}} a tap on 4 leaves {4, {1, 6}}.
TEST(PrPhotoSelectionTest, TapsFollowTheModifierRules) {
  const PrTapKeys shift{.shift = true, .control = false};
  const PrTapKeys ctrl{.shift = false, .control = true};
  const PrTapKeys plain{};
  const std::vector<TapCase> cases = {
      {"shift forwards", {2, {9}}, 5, shift, {2, {3, 4, 5}}},
      {"shift backwards", {5, {}}, 2, shift, {5, {2, 3, 4}}},
      {"shift wins over ctrl", {2, {}}, 4, {.shift = true, .control = true}, {2, {3, 4}}},
      {"shift on the current photo", {2, {7}}, 2, shift, {2, {}}},
      {"ctrl on the current photo", {5, {7, 3}}, 5, ctrl, {3, {7}}},
      {"ctrl on the lone current photo", {5, {}}, 5, ctrl, {5, {}}},
      {"ctrl adds", {1, {}}, 4, ctrl, {1, {4}}},
      {"ctrl removes", {1, {4, 6}}, 4, ctrl, {1, {6}}},
      {"plain inside the group", {1, {4, 6}}, 4, plain, {4, {1, 6}}},
      {"plain outside the group", {1, {4, 6}}, 8, plain, {8, {}}},
      {"plain on the current photo", {1, {4}}, 1, plain, {1, {4}}},
  };
  for (const TapCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(prSelectionAfterTap(c.before, c.index, c.keys), c.after);
  }
}

// The third argument separates no filter (nullopt: every index below the count) from a filter's
// visible photos. If the filter hides the current photo, the first visible one takes over: {4, 3,
// 0} gives 4, with {0, 3} as the group.
TEST(PrPhotoSelectionTest, SelectAllTakesTheVisiblePhotos) {
  EXPECT_EQ(prSelectAll({1, {}}, 3, std::nullopt), (PrSelection{1, {0, 2}}));
  EXPECT_EQ(prSelectAll({1, {}}, 5, std::vector<int>{4, 3, 0}), (PrSelection{4, {0, 3}})) << "filter hides photo 1";
  EXPECT_EQ(prSelectAll({3, {1}}, 5, std::vector<int>{4, 3}), (PrSelection{3, {4}}));
  // An engaged but empty list means the filter shows nothing, which yields no selection, just as
  // an empty project does.
  EXPECT_FALSE(prSelectAll({0, {}}, 5, std::vector<int>{}));
  EXPECT_FALSE(prSelectAll({0, {}}, 0, std::nullopt));
}

TEST(PrPhotoSelectionTest, ADeleteTakesTheSelectionOnlyFromInsideIt) {
  const PrSelection selection{2, {4, 6}};
  // Photo 5 lies outside the selection, so it goes alone and 2, 4 and 6 stay.
  EXPECT_EQ(prDeleteTargets(selection, 5), std::vector<int>{5});
  EXPECT_EQ(prDeleteTargets(selection, 4), (std::vector<int>{2, 4, 6}));
  EXPECT_EQ(prDeleteTargets(selection, 2), (std::vector<int>{2, 4, 6}));
}

struct KeyCase {
  const char* name;
  PrCompareKeyInput input;
  bool comparing;
  PrCompareKeyAction action;
};

TEST(PrCompareKeyTest, OnlyAPlainBackslashOnAnIdlePageCompares) {
  const PrCompareKeyInput down{.isBackslash = true, .hasPhotos = true, .phase = PrKeyPhase::Down};
  // Copies the accepted key press before changing it, so each row differs from it only in the
  // fields its lambda names.
  auto with = [&](auto change) {
    PrCompareKeyInput input = down;
    change(input);
    return input;
  };
  const std::vector<KeyCase> cases = {
      {"press", down, false, PrCompareKeyAction::Start},
      {"second press while held", down, true, PrCompareKeyAction::Swallow},
      {"release", with([](auto& i) { i.phase = PrKeyPhase::Up; }), true, PrCompareKeyAction::Stop},
      {"repeat", with([](auto& i) { i.phase = PrKeyPhase::Repeat; }), true, PrCompareKeyAction::Ignore},
      {"another key", with([](auto& i) { i.isBackslash = false; }), false, PrCompareKeyAction::Ignore},
      {"text field", with([](auto& i) { i.focusInTextField = true; }), false, PrCompareKeyAction::Ignore},
      {"export or sync", with([](auto& i) { i.busy = true; }), false, PrCompareKeyAction::Ignore},
      {"no photos", with([](auto& i) { i.hasPhotos = false; }), false, PrCompareKeyAction::Ignore},
      {"modifier", with([](auto& i) { i.modifierHeld = true; }), false, PrCompareKeyAction::Ignore},
      {"release with a modifier keeps comparing",
       with([](auto& i) {
         // The page is comparing here, yet this release is ignored: the modifier test outranks the
         // release that would otherwise stop the comparison.
         i.phase = PrKeyPhase::Up;
         i.modifierHeld = true;
       }),
       true, PrCompareKeyAction::Ignore},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(prCompareKeyAction(c.input, c.comparing), c.action);
  }
}

// The paths are compared in normalised form, against the project and against each other.
// "/shots/./a.jpg" matches the project's photo, and "/shots/b.jpg" repeats "/shots//b.jpg", whose
// spelling is returned because it came first.
TEST(PrImportPathsTest, NormalisedDuplicatesCountOnceAndKeepTheirGivenForm) {
  const QStringList project = {QStringLiteral("/shots/a.jpg")};
  EXPECT_EQ(prNewImportPaths(project, {QStringLiteral("/shots/./a.jpg"), QStringLiteral("/shots//b.jpg"),
                                       QStringLiteral("/shots/b.jpg"), QStringLiteral("/shots/c.jpg")}),
            (QStringList{QStringLiteral("/shots//b.jpg"), QStringLiteral("/shots/c.jpg")}));
  EXPECT_TRUE(prNewImportPaths(project, {QStringLiteral("/shots/a.jpg")}).isEmpty());
}

}  // namespace
