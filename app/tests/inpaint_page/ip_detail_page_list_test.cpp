// The editor's photo list and panel in a real window: the delete button of the thumbnail under the pointer,
// the list scrolling the selected photo into view, and what a running single repair shows (the spinner on its
// button, the brush section dimmed, no delete buttons).
#include <QGraphicsOpacityEffect>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

#include "inpaint/page/ip_mask_canvas.h"
#include "inpaint/page/ip_photo_list_item.h"
#include "inpaint/page/ip_photo_list_scroll.h"
#include "ip_detail_page_fixture.h"
#include "page/component/common/progress_ring.h"

namespace {

using test_support::ptClickOn;
using test_support::ptHover;

class IpDetailPageListTest : public ip_test::IpDetailPageFixture {
 protected:
  void openWithPhotos(int count) {
    pickedFiles = numberedPhotos(count);
    ASSERT_NO_FATAL_FAILURE(openPage());
    ASSERT_NO_FATAL_FAILURE(chooseFromImportMenu(QStringLiteral("选择照片")));
    ASSERT_EQ(page->state().images().size(), std::size_t(count));
  }
  QList<IpPhotoListItem*> items() const {
    return page->photoList()->findChildren<IpPhotoListItem*>(Qt::FindDirectChildrenOnly);
  }
  // Work started by a click while a held repair keeps the page from idling.
  void settleHeld() {
    clock()->advanceBy(IpProjectDetailState::kSaveDelayMs);
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
  }
  // The brightest pixel of the brush label as the window shows it.
  int brushLabelLightness() {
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

TEST(IpPhotoListScrollTarget, BringsTheItemJustIntoViewWithTheLeastMovement) {
  struct Case {
    const char* name;
    int index, offset, viewport, maximum;
    std::optional<int> expected;
  };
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
  QTest::mouseClick(window, Qt::MiddleButton, {}, test_support::ptInWindow(page->canvas(), QPoint(20, 20)));
  ASSERT_TRUE(page->canvas()->hasFocus());
  const auto itemTopInView = [&](int index) { return items()[index]->mapTo(viewport, QPoint(0, 0)).y(); };

  for (int i = 0; i < 11; ++i) {
    QTest::keyClick(window, Qt::Key_Down);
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
  EXPECT_TRUE(QTest::qWaitFor([&] { return itemTopInView(2) == 0; }, 3000))
      << "the photo's top edge at the top of the list: " << itemTopInView(2);
  const int settled = scroll->verticalScrollBar()->value();
  QTest::keyClick(window, Qt::Key_Down);
  settlePage();
  QTest::qWait(300);
  EXPECT_EQ(scroll->verticalScrollBar()->value(), settled) << "a visible photo does not scroll";
}

}  // namespace
