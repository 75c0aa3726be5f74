// Crop mode on the page state: entering and leaving, what a confirm stores, and which crops the photo list
// is given.
#include <gtest/gtest.h>

#include <vector>

#include "pr_page_fixture.h"

namespace {

using pr_test::PrPageFixture;

// Page fixture with two photos, the first with a stored left crop of 0.1, and a record of the crop
// mode events. The page is open when a test body starts.
class PrCropModeTest : public PrPageFixture {
 protected:
  void SetUp() override {
    PrPageFixture::SetUp();
    ids = addPhotos(2);
    writeSidecar(ids[0], {.cropLeft = 0.1});
    // Subscribed before open(), so an event sent while the page opens would show up in the counts
    // as well.
    modes = events.on(QString::fromLatin1(kPrCropModeChanged),
                      [this](const QVariant& value) { modeEvents.push_back(value.value<PrCropModeEvent>()); });
    storeRow(ids[0], 0);
    open();
  }

  std::vector<std::int64_t> ids;
  std::vector<PrCropModeEvent> modeEvents;
  EventSubscription modes;
};

TEST_F(PrCropModeTest, CancelLeavesStateSidecarAndHistory) {
  page->enterCropMode();
  EXPECT_EQ(page->currentPanel(), PrPanel::Crop);
  // Entering twice must have no further effect: the two events expected below are one entry and
  // one exit.
  page->enterCropMode();
  const auto before = page->adjustState();
  const std::size_t history = historySize(ids[0]);
  page->cancelCrop();
  settle();
  EXPECT_EQ(page->currentPanel(), PrPanel::Color);
  EXPECT_EQ(page->adjustState(), before);
  EXPECT_EQ(historySize(ids[0]), history);
  EXPECT_EQ(sidecar(ids[0])->cropLeft, 0.1);
  ASSERT_EQ(modeEvents.size(), 2u);
  EXPECT_TRUE(modeEvents[0].entering);
  EXPECT_FALSE(modeEvents[1].entering);
  EXPECT_EQ(modeEvents[1].crop.left, 0.1);
}

TEST_F(PrCropModeTest, ConfirmingAnUnchangedCropAddsAnEntryAndAWrite) {
  // With the sidecar gone, its presence after the confirm proves that an unchanged crop was really
  // written.
  QFile::remove(PrXmpUtil::xmpPath(projectFolder, ids[0]));
  page->enterCropMode();
  const std::size_t history = historySize(ids[0]);
  const std::size_t requests = previewRequests.size();
  // Hands back exactly the crop already in the state, so the extra history entry and preview
  // request come from confirming alone.
  page->confirmCrop(prStoredCrop(*page->adjustState()));
  settle();
  EXPECT_EQ(historySize(ids[0]), history + 1);
  EXPECT_TRUE(sidecarExists(ids[0]));
  EXPECT_EQ(previewRequests.size(), requests + 1);
  EXPECT_EQ(page->currentPanel(), PrPanel::Color);
}

// Leaving crop mode is announced and the requested panel still wins: the stored number is 1, for
// Portrait.
TEST_F(PrCropModeTest, APanelSwitchCancelsCropModeFirst) {
  page->enterCropMode();
  page->switchAdjustPanel(PrPanel::Portrait);
  settle();
  ASSERT_EQ(modeEvents.size(), 2u);
  EXPECT_FALSE(modeEvents[1].entering);
  EXPECT_EQ(page->currentPanel(), PrPanel::Portrait);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT current_panel FROM pr_projects")), 1);
}

// Walks through enter, confirm, enter again and undo before anything settles, so a crop panel
// number written on any of these steps and left there would show in the final query.
TEST_F(PrCropModeTest, TheStoredPanelIsNeverTheCropTool) {
  page->enterCropMode();
  page->confirmCrop(PrCropValues{.left = 0.3});
  page->enterCropMode();
  page->undo();
  settle();
  EXPECT_EQ(queryInt(QStringLiteral("SELECT current_panel FROM pr_projects")), 0);
}

struct CropInfoCase {
  const char* name;
  PrAdjustChanges changes;
  bool hasCropInfo;
};

// Being edited and having crop info are separate questions. An edge 0.0005 from its default gives
// no crop info and one 0.002 away does, while a flip, a quarter turn or an angle of 0.01 counts at
// once. All six cases count as edited.
TEST_F(PrCropModeTest, ThumbnailCropsUseAToleranceAndEditsDoNot) {
  const std::vector<CropInfoCase> cases = {
      {"left edge 0.0005", {.cropLeft = 0.0005}, false},
      {"left edge 0.002", {.cropLeft = 0.002}, true},
      {"bottom 0.9995", {.cropBottom = 0.9995}, false},
      {"mirror only", {.cropFlipV = true}, true},
      {"quarter turn only", {.cropRotation90 = 3}, true},
      {"tiny angle", {.cropAngle = 0.01}, true},
  };
  for (const CropInfoCase& c : cases) {
    SCOPED_TRACE(c.name);
    writeSidecar(ids[1], c.changes);
    // The sidecar is rewritten behind the page's back, so the list has to be reloaded before the
    // new crop can be seen.
    await(page->reloadPhotos());
    settle();
    EXPECT_EQ(page->cropDisplayInfos().contains(ids[1]), c.hasCropInfo);
    EXPECT_TRUE(page->editedImageIds().contains(ids[1]));
  }
}

}  // namespace
