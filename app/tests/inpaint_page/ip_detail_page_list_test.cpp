// The editor's photo list and panel in a real window: the delete button of the thumbnail under the pointer,
// the list scrolling the selected photo into view, thumbnails decoded only as they come near the view, the
// scroll bar's thumb shown only under the pointer, and what a running single repair shows (the spinner on its
// button, the brush section dimmed, no delete buttons).
#include <QGraphicsOpacityEffect>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <QFutureInterface>
#include <QImage>
#include <QMutex>

#include <algorithm>
#include <map>

#include "inpaint/page/ip_mask_canvas.h"
#include "inpaint/page/ip_photo_list_item.h"
#include "inpaint/page/ip_photo_list_scroll.h"
#include "ip_detail_page_fixture.h"
#include "page/component/common/panel_scroll_bar.h"
#include "page/component/common/progress_ring.h"

namespace {

using test_support::ptClickOn;
using test_support::ptHover;

// Checks the photo column two ways: the range and scroll rules as plain functions with numbers,
// and the page itself by pointer, keys and pixels grabbed from it. The helpers here open a page
// with photos and hold a repair open by closing the engine's gate, which startHeldRepair() and
// finishHeldRepair() do as a pair. While the gate is closed the page does not idle, so
// settleHeld() takes the place of settlePage(). The thumbnail fixture derived from this one also
// puts its own decoder in front of the real one, to record requests and delay one answer.
class IpDetailPageListTest : public ip_test::IpDetailPageFixture {
 protected:
  void openWithPhotos(int count) {
    // The chooser's answer has to be in place before the menu choice two steps below asks for it.
    pickedFiles = numberedPhotos(count);
    ASSERT_NO_FATAL_FAILURE(openPage());
    ASSERT_NO_FATAL_FAILURE(chooseFromImportMenu(QStringLiteral("选择照片")));
    ASSERT_EQ(page->state().images().size(), std::size_t(count));
  }
  // Looked up afresh on each call, so an index means the present place in the list: with item 1 of
  // three removed, items()[1] is the former third item.
  QList<IpPhotoListItem*> items() const {
    return page->photoList()->findChildren<IpPhotoListItem*>(Qt::FindDirectChildrenOnly);
  }
  // Work started by a click while a held repair keeps the page from idling.
  void settleHeld() {
    // The clock is the test's own, so a save waiting for its delay runs only when the clock is
    // moved past it; the few event passes then deliver what the click and the save queued.
    clock()->advanceBy(IpProjectDetailState::kSaveDelayMs);
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
  }
  // The brightest pixel of the brush label as the window shows it.
  int brushLabelLightness() {
    // Widget coordinates are used below as image pixels, which holds at a device pixel ratio of 1.
    const QImage shot = page->grab().toImage();
    const QRect label(page->brushLabel()->mapTo(page.get(), QPoint(0, 0)), page->brushLabel()->size());
    int brightest = 0;
    for (int y = label.top(); y <= label.bottom(); ++y)
      for (int x = label.left(); x <= label.right(); ++x) brightest = std::max(brightest, shot.pixelColor(x, y).lightness());
    return brightest;
  }
  void startHeldRepair() {
    IpMaskCanvas* canvas = page->canvas();
    const QPoint centre = canvas->rect().center();
    test_support::ptDragOn(canvas, centre - QPoint(30, 0), centre + QPoint(30, 0));
    settlePage();
    // The gate closes after the stroke has settled and before the click: earlier is not needed,
    // and later the repair could finish before the test sees it running.
    engine.repairGate.close();
    ptClickOn(page->singleButton());
    settleHeld();
    ASSERT_TRUE(page->state().isRepairing());
  }
  void finishHeldRepair() {
    engine.repairGate.open();
    settlePage();
  }
};

TEST(IpPhotoListItemsNear, TakesTheItemsThatMeetTheViewOrItsMargin) {
  struct Case {
    const char* name;
    int offset, viewport, margin, count;
    // Half-open, with last one past the final item. For offset 900, viewport 400 and margin 90 the
    // span is [810, 1390): item 8 ends at 810 and is out, item 9 starts at 820, item 15 starts at
    // 1360 and is in, item 16 starts at 1450, which gives {9, 16}.
    IpPhotoListRange expected;
  };
  // Item i spans [i × 90 + 10, i × 90 + 90).
  const Case cases[] = {
      {"top of the list", 0, 400, 0, 30, {0, 5}},
      {"an item's first pixel at the bottom", 0, 371, 0, 30, {0, 5}},
      {"the bottom edge just above item 4", 0, 370, 0, 30, {0, 4}},
      {"item 0 still shows its last pixel", 89, 100, 0, 30, {0, 2}},
      {"item 0 just gone", 90, 100, 0, 30, {1, 2}},
      {"a margin of one item either side", 900, 400, 90, 30, {9, 16}},
      {"the end of a short list", 0, 400, 90, 3, {0, 3}},
      {"no photos", 0, 400, 90, 0, {0, 0}},
      {"no view", 0, 0, 0, 30, {0, 0}},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(ipPhotoListItemsNear(entry.offset, entry.viewport, entry.margin, entry.count), entry.expected)
        << entry.name;
  }
}

// Photos of their own colour each, so a thumbnail shows whose it is.
class IpDetailPageThumbnailTest : public IpDetailPageListTest {
 protected:
  // Neighbouring photos lie 37 degrees of hue apart, for example 0, 37 and 74 for the first three,
  // far enough for near() to tell them from each other.
  static QColor colourOf(int index) { return QColor::fromHsv(index * 37 % 360, 220, 230); }
  QStringList colouredPhotos(int count) {
    QStringList paths;
    for (int i = 0; i < count; ++i) {
      // Two digits keep the order of the names equal to the order of the indexes, which the
      // comparison with the sorted decodedNames() relies on.
      const QString path = photos.filePath(QStringLiteral("c%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
      QImage image(240, 160, QImage::Format_RGB888);
      image.fill(colourOf(i));
      EXPECT_TRUE(image.save(path, "JPG", 95));
      paths << path;
    }
    return paths;
  }
  // The page's decodes, recorded; a held photo's answer waits until released.
  void recordDecodes() {
    decodeThumbnail = [this](const QString& path, QSize size) {
      QMutexLocker lock(&mutex);
      // Keyed by file name, so a photo decoded twice is listed once, with the size asked for last.
      decodedSizes[QFileInfo(path).fileName()] = size;
      if (QFileInfo(path).fileName() != held) return DecodedImageCache::decodeOffThread(path, size);
      // The future handed out is started but has no result, so the page keeps waiting. There is
      // one such answer for the fixture, which allows one held decode in a test.
      heldAnswer.reportStarted();
      heldPath = path;
      return heldAnswer.future();
    };
  }
  void releaseHeld() {
    QImage image(240, 160, QImage::Format_RGB888);
    // The path is known only once the page has asked for the held photo, so a release before that
    // would have nothing to load.
    image.load(heldPath);
    heldAnswer.reportResult(image.scaledToWidth(400));
    heldAnswer.reportFinished();
  }
  QStringList decodedNames() {
    QMutexLocker lock(&mutex);
    QStringList names;
    for (const auto& [name, size] : decodedSizes) names << name;
    return names;
  }
  // The colour in the middle of the item as the window shows it.
  QColor shownColour(int index) {
    IpPhotoListItem* item = items()[index];
    return page->grab().toImage().pixelColor(item->mapTo(page.get(), QPoint(40, 50)));
  }
  static bool near(QColor a, QColor b) {
    // The margin of 16 per channel leaves room for what JPEG coding and scaling do to the flat
    // colour.
    return std::abs(a.red() - b.red()) < 16 && std::abs(a.green() - b.green()) < 16 && std::abs(a.blue() - b.blue()) < 16;
  }
  void openWithColouredPhotos(int count) {
    pickedFiles = colouredPhotos(count);
    ASSERT_NO_FATAL_FAILURE(openPage());
    ASSERT_NO_FATAL_FAILURE(chooseFromImportMenu(QStringLiteral("选择照片")));
    ASSERT_EQ(page->state().images().size(), std::size_t(count));
  }

  QMutex mutex;
  std::map<QString, QSize> decodedSizes;
  QString held;  // the file whose decode waits for releaseHeld
  QString heldPath;
  QFutureInterface<QImage> heldAnswer;
};

TEST_F(IpDetailPageThumbnailTest, OnlyThumbnailsNearTheViewAreDecodedAndTheOthersAsTheyScrollIn) {
  recordDecodes();
  constexpr int kCount = IpProjectDetailState::kYieldEvery - 1;  // one import without a pause on the clock
  ASSERT_NO_FATAL_FAILURE(openWithColouredPhotos(kCount));
  QScrollArea* scroll = page->photoListScroll();
  // Computed with the rule tested above, because the height of the viewport depends on the window;
  // the margin of 90 is the pitch of one item.
  const IpPhotoListRange first = ipPhotoListItemsNear(0, scroll->viewport()->height(), 90, kCount);
  ASSERT_GT(first.last, 3) << "a few items fit the column";
  ASSERT_LT(first.last, kCount - 6) << "many items lie below it";
  QStringList expected;
  for (int i = first.first; i < first.last; ++i) expected << QStringLiteral("c%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
  // The range includes one item ahead of the view, so last - 1 is the item below it and last - 2
  // the lowest one whose pixels can be grabbed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return near(shownColour(first.last - 2), colourOf(first.last - 2)); }, 5000))
      << "the last item in view shows its photo";
  EXPECT_EQ(decodedNames(), expected) << "those in view and one item ahead, nothing further down";
  for (const auto& [name, size] : decodedSizes) EXPECT_EQ(size, QSize(400, 0)) << "decoded at 400 wide";
  EXPECT_TRUE(near(shownColour(0), colourOf(0)));

  test_support::ptWheelOn(scroll->viewport(), QPoint(50, 100), -80);  // to the end of the list, faster than a frame
  ASSERT_EQ(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum());
  EXPECT_TRUE(QTest::qWaitFor([&] { return near(shownColour(kCount - 1), colourOf(kCount - 1)); }, 5000))
      << "the last photo decoded once it scrolled in";
  // The number needs no padding here: first.last is at least 4 and below kCount - 6, so kCount is
  // at least 11 and its last index has two digits.
  EXPECT_TRUE(decodedNames().contains(QStringLiteral("c%1.jpg").arg(kCount - 1)));
  EXPECT_FALSE(decodedNames().contains(QStringLiteral("c%1.jpg").arg(first.last, 2, 10, QLatin1Char('0'))))
      << "the middle of the list was passed over, not decoded";
}

TEST_F(IpDetailPageThumbnailTest, AThumbnailArrivingAfterItsPhotoWasRemovedChangesNoOtherItem) {
  held = QStringLiteral("c01.jpg");
  recordDecodes();
  ASSERT_NO_FATAL_FAILURE(openWithColouredPhotos(3));
  // Item 2 comes after the held one, so its picture shows that the other decodes go on while one
  // is waiting.
  ASSERT_TRUE(QTest::qWaitFor([&] { return near(shownColour(2), colourOf(2)); }, 5000));
  EXPECT_FALSE(near(shownColour(1), colourOf(1))) << "its decode is held";

  ptHover(items()[1]);
  ptClickOn(items()[1]->deleteButton());
  settlePage();
  ASSERT_EQ(items().size(), 2);
  // The answer arrives now for an item that is gone, while the list has closed the gap and another
  // item sits at its index.
  releaseHeld();
  // Nothing should change on screen, so there is no condition to wait for; a few passes give the
  // late answer its chance to do harm.
  for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(near(shownColour(0), colourOf(0)));
  EXPECT_TRUE(near(shownColour(1), colourOf(2))) << "the photo after the removed one keeps its own picture";
}

TEST_F(IpDetailPageThumbnailTest, TheScrollThumbShowsOnlyWhileThePointerIsOverTheListAndDragsIt) {
  ASSERT_NO_FATAL_FAILURE(openWithColouredPhotos(IpProjectDetailState::kYieldEvery - 1));
  QScrollArea* scroll = page->photoListScroll();
  PanelScrollBar* bar = page->photoListScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(items()[0]->mapTo(scroll, QPoint(0, 0)), QPoint(10, 10)) << "the list keeps its padding";
  EXPECT_EQ(bar->geometry().left(), scroll->width() - bar->width()) << "over the right padding";
  EXPECT_LE(bar->width(), 10);
  // Measures the middle column of the bar over the thumb's present extent, leaving out 3 pixels at
  // either end. The thumb is read again at each call, so the measure still fits after the drag has
  // moved it.
  const auto thumbLightness = [&] {
    const QImage shot = page->grab().toImage();
    const PanelScrollThumb thumb = bar->thumb();
    const QPoint origin = bar->mapTo(page.get(), QPoint(bar->width() / 2, 0));
    int brightest = 0;
    for (int y = int(thumb.start) + 3; y < int(thumb.start + thumb.length) - 3; ++y)
      brightest = std::max(brightest, shot.pixelColor(origin.x(), origin.y() + y).lightness());
    return brightest;
  };
  // The pointer is parked on the canvas first, because a pointer already over the list would put
  // the thumb into the baseline.
  QTest::mouseMove(page->windowHandle(), test_support::ptInWindow(page->canvas(), QPoint(50, 50)));
  const int ground = thumbLightness();
  ASSERT_LT(ground, 60) << "the list's dark ground where the thumb would be";
  ptHover(items()[2]);
  const int shown = thumbLightness();
  EXPECT_GT(shown, ground + 30) << "the thumb over the list";
  screenshot("ip_editor_list_thumb.png");

  const PanelScrollThumb thumb = bar->thumb();
  const QPoint grip(bar->width() / 2, int(thumb.start + thumb.length / 2));
  test_support::ptDragOn(bar, grip, grip + QPoint(0, 200));
  EXPECT_GT(scroll->verticalScrollBar()->value(), 0) << "dragging the thumb scrolls the list";
  EXPECT_EQ(scroll->verticalScrollBar()->value(), bar->value());

  QTest::mouseMove(page->windowHandle(), test_support::ptInWindow(page->canvas(), QPoint(50, 50)));
  EXPECT_LT(thumbLightness(), ground + 10) << "gone when the pointer leaves";
}

TEST(IpPhotoListScrollTarget, BringsTheItemJustIntoViewWithTheLeastMovement) {
  struct Case {
    const char* name;
    int index, offset, viewport, maximum;
    std::optional<int> expected;
  };
  // Item 10 ends at 990, so a viewport of 400 needs offset 590, while one of 100 asks for 890 and
  // is held to the maximum of 700. Item 0 scrolls to 10, its own top edge, not to 0. Item 4 spans
  // 370 to 450, so 50 is enough to show the rest of it.
  const Case cases[] = {
      {"wholly visible", 2, 0, 400, 700, std::nullopt},
      {"below: bottom edge", 10, 0, 400, 700, 10 * 90 + 10 + 80 - 400},
      {"above: top edge", 1, 500, 400, 700, 100},
      {"first item above", 0, 300, 400, 700, 10},
      {"clamped to the extent", 10, 0, 100, 700, 700},
      {"no extent", 3, 0, 100, 0, 0},
      {"partly hidden at the bottom", 4, 0, 400, 700, 4 * 90 + 10 + 80 - 400},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(ipPhotoListScrollTarget(entry.index, entry.offset, entry.viewport, entry.maximum), entry.expected)
        << entry.name;
  }
}

TEST_F(IpDetailPageListTest, TheHoveredThumbnailOffersADeleteButtonThatRemovesThePhoto) {
  ASSERT_NO_FATAL_FAILURE(openWithPhotos(3));
  ASSERT_EQ(items().size(), 3);
  for (IpPhotoListItem* item : items()) EXPECT_FALSE(item->deleteButton()->isVisible()) << "not hovered";
  ptHover(items()[1]);
  EXPECT_TRUE(items()[1]->deleteButton()->isVisible());
  EXPECT_FALSE(items()[0]->deleteButton()->isVisible());
  ptHover(items()[2]);
  EXPECT_FALSE(items()[1]->deleteButton()->isVisible()) << "the pointer left it";
  ASSERT_TRUE(items()[2]->deleteButton()->isVisible());
  screenshot("ip_editor_delete_hover.png");

  // The name is taken before the click, because afterwards index 2 no longer exists.
  const QString removed = QFileInfo(page->state().images()[2].path).fileName();
  recordedBars.bars.clear();
  ptClickOn(items()[2]->deleteButton());
  settlePage();
  EXPECT_FALSE(importedNames().contains(removed));
  EXPECT_EQ(items().size(), 2);
  EXPECT_EQ(page->repairedCount()->text(), QStringLiteral("已修复 0/2"));
  EXPECT_TRUE(recordedBars.bars.empty()) << "no confirmation and no message";

  ptHover(items()[0]);
  ptClickOn(items()[0]->deleteButton());
  settlePage();
  // The next photo has moved up into this place, and its button appears only once the pointer is
  // found over it.
  ptHover(items()[0]);
  ptClickOn(items()[0]->deleteButton());
  settlePage();
  EXPECT_TRUE(page->state().images().empty());
  EXPECT_TRUE(page->emptyState()->isVisible()) << "the last photo gone: the empty state again";
}

TEST_F(IpDetailPageListTest, ARunningSingleRepairSpinsItsButtonDimsTheBrushAndHidesDeleteButtons) {
  ASSERT_NO_FATAL_FAILURE(openWithPhotos(2));
  EXPECT_FALSE(page->singleSpinner()->isVisible());
  const int idleLightness = brushLabelLightness();
  ASSERT_GT(idleLightness, 180) << "the label is drawn bright while idle";

  ASSERT_NO_FATAL_FAILURE(startHeldRepair());
  EXPECT_TRUE(page->singleSpinner()->isVisible()) << "the spinner before the text";
  EXPECT_FALSE(page->singleButton()->isEnabled());
  EXPECT_FALSE(page->brushSection()->isEnabled()) << "the brush section ignores input";
  const int busyLightness = brushLabelLightness();
  // The label is blended with what lies behind it, so the result is near half rather than exactly
  // half: with an idle lightness of 200, values between 80 and 140 pass.
  EXPECT_LT(busyLightness, idleLightness * 0.7) << "drawn at half opacity";
  EXPECT_GT(busyLightness, idleLightness * 0.4);
  screenshot("ip_editor_busy.png");
  ptHover(items()[1]);
  EXPECT_FALSE(items()[1]->deleteButton()->isVisible()) << "no deleting while a repair runs";
  ptClickOn(items()[1], QPoint(70, 10));  // where the delete button would be: selects instead
  settleHeld();
  EXPECT_EQ(page->state().images().size(), 2u);

  ASSERT_NO_FATAL_FAILURE(finishHeldRepair());
  EXPECT_FALSE(page->singleSpinner()->isVisible());
  EXPECT_TRUE(page->brushSection()->isEnabled());
  EXPECT_GT(brushLabelLightness(), idleLightness * 0.9);
  // The pointer was last on item 1, so it goes to item 0 first and then enters item 1 anew.
  ptHover(items()[0]);
  ptHover(items()[1]);
  EXPECT_TRUE(items()[1]->deleteButton()->isVisible()) << "back once the repair ended";
}

TEST_F(IpDetailPageListTest, SelectingByArrowKeysScrollsThePhotoJustIntoView) {
  ASSERT_NO_FATAL_FAILURE(openWithPhotos(12));
  QScrollArea* scroll = page->photoListScroll();
  QWidget* viewport = scroll->viewport();
  ASSERT_TRUE(QTest::qWaitFor([&] { return scroll->verticalScrollBar()->maximum() > 0; }, 2000))
      << "the list is longer than its column";
  QWindow* window = page->windowHandle();
  // The middle button gives the canvas the focus for the keys without painting a stroke.
  QTest::mouseClick(window, Qt::MiddleButton, {}, test_support::ptInWindow(page->canvas(), QPoint(20, 20)));
  ASSERT_TRUE(page->canvas()->hasFocus());
  const auto itemTopInView = [&](int index) { return items()[index]->mapTo(viewport, QPoint(0, 0)).y(); };

  for (int i = 0; i < 11; ++i) {
    QTest::keyClick(window, Qt::Key_Down);
    // Each selection settles before the next key, so the index moves by one for every press.
    settlePage();
  }
  ASSERT_EQ(page->state().currentIndex(), 11);
  EXPECT_TRUE(QTest::qWaitFor([&] { return itemTopInView(11) + 80 == viewport->height(); }, 3000))
      << "the last photo's bottom edge at the bottom of the list: " << itemTopInView(11);

  for (int i = 0; i < 9; ++i) {
    QTest::keyClick(window, Qt::Key_Up);
    settlePage();
  }
  ASSERT_EQ(page->state().currentIndex(), 2);
  // Coming back from below, the least movement ends at the photo's top edge: 2 × 90 + 10 puts the
  // offset at 190.
  EXPECT_TRUE(QTest::qWaitFor([&] { return itemTopInView(2) == 0; }, 3000))
      << "the photo's top edge at the top of the list: " << itemTopInView(2);
  const int settled = scroll->verticalScrollBar()->value();
  QTest::keyClick(window, Qt::Key_Down);
  settlePage();
  // A wrong scroll may take time to show, so the value is compared only after a real pause.
  QTest::qWait(300);
  EXPECT_EQ(scroll->verticalScrollBar()->value(), settled) << "a visible photo does not scroll";
}

}  // namespace
