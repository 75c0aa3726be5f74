// The pick galleries' rules without a screen: zoom and pan, the key table, the compare list and the list
// changing under the page.
#include <gtest/gtest.h>

#include <cmath>

#include "pick_photo/page/gallery/pp_gallery_browse.h"
#include "pick_photo/page/gallery/pp_gallery_keys.h"
#include "pick_photo/page/gallery/pp_gallery_zoom.h"

namespace {

// ---- zoom and pan

void settle(PpGalleryZoom& zoom) { zoom.advanceTo(PpGalleryZoom::kAnimationMs); }

// A button step adds or takes 1 and may overshoot the wheel's limits: 4.5 goes to 5.5 and 1.5 to
// 0.5. The button that led outside the range is then disabled while the other one still works.
TEST(PpGalleryZoom, ButtonStepsAreUnclampedAndDisableTheirButtonOutsideTheRange) {
  const QSizeF window(1600, 1000);
  const struct {
    double wheelToScale;  // reached by wheel turns first
    bool zoomIn;
    double after;
    bool canIn;
    bool canOut;
  } cases[] = {
      {4.5, true, 5.5, false, true}, {1.5, false, 0.5, true, false}, {1.0, true, 2.0, true, true},
      {1.0, false, 1.0, true, false},  // at 1 zoom out is disabled and does nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wheelToScale);
    PpGalleryZoom zoom;
    // The wheel multiplies the scale by exp(-delta / 500), so this delta reaches the wanted scale
    // in one turn. For 4.5 it is about -752; for 1.0 it is 0 and changes nothing.
    zoom.wheel(-500 * std::log(c.wheelToScale), QPointF(0, 0));
    ASSERT_NEAR(zoom.scale(), c.wheelToScale, 1e-9);
    // The step is animated, so the scale is read only after settle has run the animation to its
    // end.
    zoom.zoomStep(c.zoomIn, window);
    settle(zoom);
    EXPECT_NEAR(zoom.scale(), c.after, 1e-9);
    EXPECT_EQ(zoom.canZoomIn(), c.canIn);
    EXPECT_EQ(zoom.canZoomOut(), c.canOut);
  }
  // The step scales about the window's middle.
  const PpZoomTransform target = PpGalleryZoom::stepTarget(1, true, window);
  // The window is 1600 × 1000, so its middle (800, 500) must map onto itself.
  EXPECT_NEAR(target.map(QPointF(800, 500)).x(), 800, 1e-9);
  EXPECT_NEAR(target.map(QPointF(800, 500)).y(), 500, 1e-9);
}

TEST(PpGalleryZoom, TheWheelScalesByItsFactorWithinTheLimitsAboutThePointer) {
  PpGalleryZoom zoom;
  const QPointF pointer(300, 200);
  zoom.wheel(-120, pointer);
  // One notch of -120 gives exp(0.24), about 1.27. The point under the pointer keeps its place on
  // the screen.
  EXPECT_NEAR(zoom.scale(), std::exp(120.0 / 500), 1e-12);
  EXPECT_NEAR(zoom.transform().map(pointer).x(), pointer.x(), 1e-9);
  // Without a limit 41 notches would reach exp(9.84), a scale in the thousands. The wheel has to
  // stop exactly on the maximum, and on the minimum on the way back, hence the exact comparison.
  for (int notch = 0; notch < 40; ++notch) zoom.wheel(-120, pointer);
  EXPECT_DOUBLE_EQ(zoom.scale(), PpGalleryZoom::kMaxScale);
  for (int notch = 0; notch < 80; ++notch) zoom.wheel(120, pointer);
  EXPECT_DOUBLE_EQ(zoom.scale(), PpGalleryZoom::kMinScale);
}

TEST(PpGalleryZoom, DoubleClickZoomsToThreeAboutThePointAndBackToTheIdentity) {
  PpGalleryZoom zoom;
  const QPointF point(400, 250);
  zoom.doubleClick(point);
  // advanceTo takes the time since the animation began and returns true while it is still running.
  // At 300 ms it returns false and the scale is exactly 3.
  EXPECT_TRUE(zoom.advanceTo(150));
  EXPECT_GT(zoom.scale(), 1);
  EXPECT_LT(zoom.scale(), 3);
  // Ease-out: past half of the way at half of the time.
  EXPECT_GT(zoom.scale(), 2);
  EXPECT_FALSE(zoom.advanceTo(300));
  EXPECT_DOUBLE_EQ(zoom.scale(), 3);
  EXPECT_NEAR(zoom.transform().map(point).x(), point.x(), 1e-9);
  EXPECT_NEAR(zoom.transform().map(point).y(), point.y(), 1e-9);
  // From a zoomed state the clicked point plays no part: the way back ends on the identity, with
  // no leftover offset.
  zoom.doubleClick(QPointF(10, 10));
  settle(zoom);
  EXPECT_TRUE(zoom.transform().isIdentity());

  // Wheeled back to about 1: not the identity, so a double click goes to the identity.
  zoom.wheel(-120, point);
  // The two turns leave a delta of -1, so the scale is exp(1 / 500), about 1.002. That looks like
  // 1 but is not the identity, so the double click must go back and not zoom to 3.
  zoom.wheel(119, point);
  ASSERT_NEAR(zoom.scale(), 1, 0.01);
  ASSERT_FALSE(zoom.transform().isIdentity());
  zoom.doubleClick(point);
  settle(zoom);
  EXPECT_TRUE(zoom.transform().isIdentity());
}

TEST(PpGalleryZoom, SteppingToAnotherPhotoResetsAtOnceAndAWheelStopsAnAnimation) {
  PpGalleryZoom zoom;
  zoom.doubleClick(QPointF(100, 100));
  zoom.advanceTo(100);
  // Called 100 ms into the animation: reset must drop the running animation as well, or its next
  // step would move the new photo.
  zoom.reset();
  EXPECT_TRUE(zoom.transform().isIdentity());
  EXPECT_FALSE(zoom.animating());
  zoom.zoomStep(true, QSizeF(800, 600));
  // The step towards 2 has not advanced yet, so the wheel starts from the current scale of 1. The
  // result is about 1.27; starting from the step's target it would be about 2.54.
  zoom.wheel(-120, QPointF(0, 0));
  EXPECT_FALSE(zoom.animating());
  EXPECT_NEAR(zoom.scale(), std::exp(120.0 / 500), 1e-12);
}

// ---- keys

constexpr quint32 kScanThree = 12;  // the main row's 3

// Builds a press with only this key held. Text and scan code stay empty unless given, so a case
// can test one way of recognising a key at a time.
PpGalleryKeyEvent press(int key, QString text = {}, quint32 scanCode = 0) {
  PpGalleryKeyEvent event;
  event.key = key;
  event.held = {key};
  event.text = std::move(text);
  event.scanCode = scanCode;
  return event;
}

TEST(PpGalleryKeys, TheFirstRuleThatAppliesDecides) {
  // The values are, in order: comparing, star mode, index, photo count, stars, flag, picked
  // gallery. Here the second of five photos is shown, so both arrows have somewhere to go.
  PpGalleryKeyContext tick{false, false, 1, 5, 0, 0, false};
  PpGalleryKeyContext star{false, true, 1, 5, 3, 2, false};
  // The scan code is not that of the main row's 4, so it is the character that has to identify the
  // digit.
  PpGalleryKeyEvent keypadFour = press(Qt::Key_4, QStringLiteral("4"), 83);
  keypadFour.keypad = true;
  // Auto-repeat is ignored for marks. As the same digit twice clears the stars, a held key would
  // otherwise switch them on and off.
  PpGalleryKeyEvent repeatedThree = press(Qt::Key_3, QStringLiteral("3"));
  repeatedThree.autoRepeat = true;
  PpGalleryKeyEvent shiftedP = press(Qt::Key_unknown, QStringLiteral("P"));
  // Neither key nor text is known, as on a layout without digits in that row. Only the key's place
  // is left to tell that it is the 3.
  PpGalleryKeyEvent placeOfThree = press(Qt::Key_unknown, {}, kScanThree);
  PpGalleryKeyEvent releaseEscape = press(Qt::Key_Escape);
  releaseEscape.press = false;
  PpGalleryKeyEvent leftWithSpace = press(Qt::Key_Space);
  // Left was pressed first and is still held, so it wins although the event is for space, which
  // alone would toggle the selection in tick mode.
  leftWithSpace.held = {Qt::Key_Left, Qt::Key_Space};
  using A = PpGalleryKeyAction;
  // The second value of an outcome is the new mark. A digit equal to the current stars clears
  // them: 3 on three stars gives 0, 5 gives 5. X on flag 2 gives 0 in the same way, while P
  // replaces it with 1.
  const struct {
    const char* name;
    PpGalleryKeyEvent event;
    PpGalleryKeyContext context;
    PpGalleryKeyOutcome outcome;
  } cases[] = {
      {"escape", press(Qt::Key_Escape), tick, {A::Close}},
      {"escape released", releaseEscape, tick, {}},
      {"left", press(Qt::Key_Left), tick, {A::Previous}},
      {"left at the start", press(Qt::Key_Left), {false, false, 0, 5, 0, 0, false}, {}},
      {"right", press(Qt::Key_Right), tick, {A::Next}},
      {"right at the end", press(Qt::Key_Right), {false, false, 4, 5, 0, 0, false}, {}},
      {"left held before space", leftWithSpace, tick, {A::Previous}},
      {"space in tick mode", press(Qt::Key_Space, QStringLiteral(" ")), tick, {A::ToggleSelection}},
      {"space in star mode", press(Qt::Key_Space, QStringLiteral(" ")), star, {}},
      {"space in star mode, picked gallery", press(Qt::Key_Space), {false, true, 1, 5, 3, 2, true}, {A::ToggleSelection}},
      {"3 on three stars", press(Qt::Key_3, QStringLiteral("3")), star, {A::SetStars, 0}},
      {"5 on three stars", press(Qt::Key_5, QStringLiteral("5")), star, {A::SetStars, 5}},
      {"keypad 4 through the character", keypadFour, star, {A::SetStars, 4}},
      {"the place of 3", placeOfThree, star, {A::SetStars, 0}},
      {"repeated 3", repeatedThree, star, {}},
      {"P on flag 2", press(Qt::Key_P, QStringLiteral("p")), star, {A::SetFlag, 1}},
      {"P as a character", shiftedP, star, {A::SetFlag, 1}},
      {"X on flag 2", press(Qt::Key_X, QStringLiteral("x")), star, {A::SetFlag, 0}},
      {"digit in tick mode", press(Qt::Key_3, QStringLiteral("3")), tick, {}},
      {"6 in star mode", press(Qt::Key_6, QStringLiteral("6")), star, {}},
      {"enter", press(Qt::Key_Return, QStringLiteral("\r")), tick, {A::OpenRemark}},
      {"keypad enter", press(Qt::Key_Enter), star, {A::OpenRemark}},
  };
  // The case's name is printed on a failure, and the loop goes on to the remaining cases.
  for (const auto& c : cases) EXPECT_EQ(ppGalleryKeyOutcome(c.event, c.context), c.outcome) << c.name;
}

TEST(PpGalleryKeys, NothingHappensWhileComparing) {
  // Star mode and the picked gallery are both on, so space, digits and P would act here if
  // comparing did not come first. Each press also carries the text "3", which closes the way
  // through the character too.
  PpGalleryKeyContext comparing{true, true, 2, 5, 3, 1, true};
  for (int key : {Qt::Key_Escape, Qt::Key_Left, Qt::Key_Right, Qt::Key_Space, Qt::Key_3, Qt::Key_P, Qt::Key_Return})
    EXPECT_EQ(ppGalleryKeyOutcome(press(key, QStringLiteral("3")), comparing), PpGalleryKeyOutcome{}) << key;
}

// ---- the photo list and the compare list

std::vector<LocalPhoto> photosWithIds(std::initializer_list<std::int64_t> ids) {
  // Only ids and names are filled in. The browse rules work on the list alone, so no image files
  // are needed.
  std::vector<LocalPhoto> photos;
  for (std::int64_t id : ids) {
    LocalPhoto photo;
    photo.imageId = id;
    photo.fileName = QStringLiteral("IMG_%1.jpg").arg(id);
    photos.push_back(photo);
  }
  return photos;
}

// Keeps the order, so comparing the ids checks the sequence as well as the members.
std::vector<std::int64_t> idsOf(const std::vector<LocalPhoto>& photos) {
  std::vector<std::int64_t> ids;
  for (const LocalPhoto& photo : photos) ids.push_back(photo.imageId);
  return ids;
}

TEST(PpGalleryBrowse, ComparingStartsWithTheCurrentPhotoHoldsFourAndEndsOnTheLastOneLeft) {
  const std::vector<LocalPhoto> photos = photosWithIds({1, 2, 3, 4, 5, 6});
  // Index 1 is photo 2. The first check puts that current photo in front of the checked one, which
  // gives 2, 4 after checking photo 4.
  PpGalleryBrowse browse(photos, 1);
  using O = PpGalleryBrowse::CompareOutcome;
  EXPECT_EQ(browse.checkToCompare(photos[3]), O::Added);
  EXPECT_EQ(idsOf(browse.compared()), (std::vector<std::int64_t>{2, 4}));
  EXPECT_EQ(browse.checkToCompare(photos[4]), O::Added);
  EXPECT_EQ(browse.checkToCompare(photos[5]), O::Added);
  // Four is the limit: a fifth photo is refused and the list stays as it was.
  EXPECT_EQ(browse.checkToCompare(photos[0]), O::Refused);
  EXPECT_EQ(idsOf(browse.compared()), (std::vector<std::int64_t>{2, 4, 5, 6}));
  // Checking a compared photo again takes it out: 2, 4, 5, 6 shrinks to 4, 5, 6 and then to 5, 6.
  // Removing 5 leaves one photo, which ends comparing and makes photo 6, at index 5, the current
  // one.
  EXPECT_EQ(browse.checkToCompare(photos[1]), O::Removed);
  EXPECT_EQ(browse.checkToCompare(photos[3]), O::Removed);
  EXPECT_EQ(browse.checkToCompare(photos[4]), O::Ended);
  EXPECT_FALSE(browse.comparing());
  EXPECT_EQ(browse.currentIndex(), 5);
}

TEST(PpGalleryBrowse, AChangedListKeepsTheCurrentPhotoOrAValidIndex) {
  const struct {
    const char* name;
    int start;
    std::initializer_list<std::int64_t> after;
    int index;
    bool empty;
  } cases[] = {
      {"kept after a re-order", 2, {5, 3, 1, 2, 4}, 1, false},
      {"current deleted: the one that followed", 2, {1, 2, 4, 5}, 2, false},
      {"last deleted: the new last", 4, {1, 2, 3, 4}, 3, false},
      {"several at the end deleted", 4, {1, 2}, 1, false},
      {"everything gone", 3, {}, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PpGalleryBrowse browse(photosWithIds({1, 2, 3, 4, 5}), c.start);
    // The current photo is looked up by its id first: photo 3 moves from index 2 to 1. If it is
    // gone the index stays and is capped at the new last: index 4 with two photos left becomes 1.
    browse.replacePhotos(photosWithIds(c.after));
    EXPECT_EQ(browse.currentIndex(), c.index);
    // An empty list has index 0 but no current photo, so callers need the null check.
    EXPECT_EQ(browse.current() == nullptr, c.empty);
    // Whether or not a next photo exists, stepping on must not leave the list.
    EXPECT_FALSE(browse.toNext() && browse.currentIndex() > browse.lastIndex());
  }
}

TEST(PpGalleryBrowse, ComparedPhotosThatLeftTheListAreDroppedAndComparingEndsBelowTwo) {
  std::vector<LocalPhoto> photos = photosWithIds({1, 2, 3, 4, 5});
  PpGalleryBrowse browse(photos, 0);
  browse.checkToCompare(photos[2]);
  browse.checkToCompare(photos[4]);
  // Photos 1, 3 and 5 are compared. Losing 5 leaves two, which is still enough to go on comparing.
  browse.replacePhotos(photosWithIds({1, 2, 3, 4}));
  EXPECT_EQ(idsOf(browse.compared()), (std::vector<std::int64_t>{1, 3}));
  // Photo 1 goes too: comparing ends on photo 3.
  browse.replacePhotos(photosWithIds({2, 3, 4}));
  EXPECT_FALSE(browse.comparing());
  ASSERT_NE(browse.current(), nullptr);
  // The one compared photo left becomes the current one, even though comparing started from photo
  // 1.
  EXPECT_EQ(browse.current()->imageId, 3);
  // Compared photos take the list's fresh marks.
  browse.checkToCompare(browse.photos()[0]);
  std::vector<LocalPhoto> marked = photosWithIds({2, 3, 4});
  // Entry 0 is photo 2. It sits second in the compare list, because the current photo 3 was put in
  // front of it.
  marked[0].stars = 4;
  browse.replacePhotos(marked);
  ASSERT_EQ(browse.compared().size(), 2u);
  EXPECT_EQ(browse.compared()[1].stars, 4);
}

TEST(PpGalleryBrowse, RemovingTheCurrentSelectedPhotoShowsTheOneBeforeIt) {
  const struct {
    int index;
    std::int64_t removed;
    bool listReplacedFirst;
    int after;
  } cases[] = {
      {0, 1, true, 0}, {0, 1, false, 0}, {3, 4, true, 2}, {3, 4, false, 2},
  };
  for (const auto& c : cases) {
    // Encodes the case in one number: 31 is index 3 with the list replaced first, 30 the same
    // index with the step back first.
    SCOPED_TRACE(c.index * 10 + c.listReplacedFirst);
    PpGalleryBrowse browse(photosWithIds({1, 2, 3, 4, 5}), c.index);
    std::vector<LocalPhoto> left = photosWithIds({1, 2, 3, 4, 5});
    std::erase_if(left, [&c](const LocalPhoto& photo) { return photo.imageId == c.removed; });
    // The new list may arrive before or after the step back, and both orders must end on the same
    // photo. With photo 4 removed at index 3, replacing first shows photo 5 there and the step
    // goes to photo 3; stepping first reaches photo 3 directly, and the removal behind it changes
    // nothing. At index 0 there is nothing before, so the new first photo is shown.
    if (c.listReplacedFirst) browse.replacePhotos(left);
    browse.stepBackAfterRemoval(true);
    if (!c.listReplacedFirst) browse.replacePhotos(left);
    EXPECT_EQ(browse.currentIndex(), c.after);
    EXPECT_EQ(browse.current()->imageId, left[static_cast<std::size_t>(c.after)].imageId);
  }
  // Another photo leaving keeps the one shown.
  PpGalleryBrowse browse(photosWithIds({1, 2, 3, 4, 5}), 3);
  browse.replacePhotos(photosWithIds({1, 3, 4, 5}));
  // False means the removed photo was not the one shown, so no step is taken. Photo 4 moved from
  // index 3 to 2 and is still the current one.
  browse.stepBackAfterRemoval(false);
  EXPECT_EQ(browse.current()->imageId, 4);
}

}  // namespace
