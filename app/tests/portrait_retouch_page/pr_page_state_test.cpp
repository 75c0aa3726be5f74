// The page state on a real database and sidecars: which photo and panel open, what the panels' reports
// write and send to the preview, presets, reset, undo, the visible order, and panel reports during a
// sidecar read.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "pr_page_fixture.h"

namespace {

using pr_test::PrPageFixture;

// Drives the page state through its calls and through bus events, then reads the outcome back from
// the page, the project row, the sidecar files and the recorded preview requests. Rows and
// sidecars are prepared before the page opens, because opening reads them, sends a request when
// there is a photo and can write to the row. Database and sidecar checks come after settle(),
// whereas requests that a call sends directly are counted without it.
class PrPageStateTest : public PrPageFixture {};

struct OpenCase {
  const char* name;
  std::optional<int> storedPhoto;  // index into the photos; none: an id no photo has
  std::optional<int> storedPanel;  // none: no project row
  int expectedIndex;
  PrPanel expectedPanel;
};

TEST_F(PrPageStateTest, OpensTheStoredPhotoAndAClampedPanel) {
  // Panel numbers are clamped to 0 and 1, Color and Portrait, so -1 opens Color and 2 opens
  // Portrait. An id without a photo falls back to index 0.
  const std::vector<OpenCase> cases = {
      {"stored second photo", 1, 0, 1, PrPanel::Color},
      {"stored photo gone", std::nullopt, 1, 0, PrPanel::Portrait},
      {"stored crop panel", 2, 2, 2, PrPanel::Portrait},
      {"negative panel", 0, -1, 0, PrPanel::Color},
  };
  const std::vector<std::int64_t> ids = addPhotos(3);
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Photo and panel are both rewritten for each case, so nothing the previous page stored
    // carries over.
    storeRow(c.storedPhoto ? ids[static_cast<std::size_t>(*c.storedPhoto)] : 9999, *c.storedPanel);
    open();
    EXPECT_EQ(page->currentIndex(), c.expectedIndex);
    EXPECT_EQ(page->currentPanel(), c.expectedPanel);
    EXPECT_TRUE(page->xmpLoaded());
    ASSERT_FALSE(previewRequests.empty());
    EXPECT_EQ(previewRequests.back().imageId, ids[static_cast<std::size_t>(c.expectedIndex)]);
    // The page is closed and its requests are dropped, so that back() in the next case can't
    // return a request from this one.
    page->dispose();
    page.reset();
    previewRequests.clear();
  }
}

TEST_F(PrPageStateTest, AMissingRowOpensThePortraitPanel) {
  // The record itself carries panel 0, which would be Color, yet Portrait opens: with no row under
  // 4242 the record's value is not used.
  open(PrProject{.id = 4242, .name = QStringLiteral("gone"), .path = projectFolder, .currentPanel = 0});
  EXPECT_EQ(page->currentPanel(), PrPanel::Portrait);
}

TEST_F(PrPageStateTest, NoPhotosSendsNoRequestAndAPanelSwitchStoresPhotoZero) {
  // Starts from photo 77 and panel 1, so the two zeros read at the end must have been written
  // since.
  storeRow(77, 1);
  open();
  EXPECT_TRUE(previewRequests.empty());
  EXPECT_TRUE(page->adjustState()->isSameAsInitial());
  page->switchAdjustPanel(PrPanel::Color);
  settle();
  EXPECT_EQ(queryInt(QStringLiteral("SELECT current_selected_image_id FROM pr_projects")), 0);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT current_panel FROM pr_projects")), 0);
}

TEST_F(PrPageStateTest, TheRealtimeFlagIsWrittenBackFalse) {
  addPhotos(1);
  storeRow(0, 1, true);
  open();
  EXPECT_EQ(queryInt(QStringLiteral("SELECT realtime_color_adjust FROM pr_projects")), 0);
  // Opening advances the clock by zero only, so the time of the write still equals the present
  // time.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT updated_at FROM pr_projects")), nowMs());
}

TEST_F(PrPageStateTest, APresetKeepsThePhotosCropAndMarksThePreset) {
  const auto ids = addPhotos(1);
  writeSidecar(ids[0], {.cropLeft = 0.2, .cropRotation90 = 1});
  open();
  // The preset brings cropLeft 0.5 against the photo's 0.2. Its clarity of 30 is taken over, while
  // the crop stays at 0.2 in the state and in the preview request.
  const PrAdjustStatePtr preset = PrAdjustState::initial()->copyWith({.skinClarityDegree = 30.0, .cropLeft = 0.5});
  events.emit(QString::fromLatin1(kPrApplyPreset), QVariant::fromValue(PrApplyPresetEvent{preset, 12}));
  settle();
  EXPECT_EQ(page->adjustState()->skinClarityDegree, 30.0);
  EXPECT_EQ(page->adjustState()->cropLeft, 0.2);
  EXPECT_EQ(page->adjustState()->cropRotation90, 1);
  EXPECT_EQ(sidecar(ids[0])->skinClarityDegree, 30.0);
  EXPECT_EQ(previewRequests.back().appliedPresetId, 12);
  EXPECT_EQ(previewRequests.back().crop.left, 0.2);
  EXPECT_TRUE(page->editedImageIds().contains(ids[0]));
}

TEST_F(PrPageStateTest, ResetAllDeletesTheSidecarTheCropAndTheEditedMark) {
  const auto ids = addPhotos(1);
  writeSidecar(ids[0], {.skinClarityDegree = 10.0, .cropTop = 0.3});
  open();
  // Both marks have to exist first, or their absence after the reset would prove nothing.
  ASSERT_TRUE(page->editedImageIds().contains(ids[0]));
  ASSERT_TRUE(page->cropDisplayInfos().contains(ids[0]));
  int userChanges = 0;
  // Subscribed after opening, so the count of one covers the reset alone.
  auto counting = events.on(QString::fromLatin1(kPrParamsChangedByUser), [&](const QVariant&) { ++userChanges; });
  events.emit(QString::fromLatin1(kPrResetAllEffects));
  settle();
  EXPECT_FALSE(sidecarExists(ids[0]));
  EXPECT_FALSE(page->editedImageIds().contains(ids[0]));
  EXPECT_FALSE(page->cropDisplayInfos().contains(ids[0]));
  EXPECT_TRUE(page->adjustState()->isSameAsInitial());
  EXPECT_EQ(previewRequests.back().crop, PrCropValues{});
  EXPECT_EQ(userChanges, 1);
}

TEST_F(PrPageStateTest, UndoRightAfterOpeningStepsToTheUntouchedPhotoAndRedoBack) {
  const auto ids = addPhotos(1);
  writeSidecar(ids[0], {.skinWhiteningDegree = 40.0});
  open();
  // A photo opened with a sidecar starts with two history steps, untouched and loaded, so one undo
  // goes from 40 to 0 and a second finds nothing.
  page->undo();
  settle();
  EXPECT_TRUE(page->adjustState()->isSameAsInitial());
  EXPECT_EQ(sidecar(ids[0])->skinWhiteningDegree, 0.0);
  const std::size_t requests = previewRequests.size();
  page->undo();
  settle();
  EXPECT_EQ(previewRequests.size(), requests) << "nothing to undo sends nothing";
  page->redo();
  settle();
  EXPECT_EQ(page->adjustState()->skinWhiteningDegree, 40.0);
  EXPECT_EQ(sidecar(ids[0])->skinWhiteningDegree, 40.0);
}

TEST_F(PrPageStateTest, ColourAndPortraitReportsSendPreviewsAtTheirOwnMoments) {
  const auto ids = addPhotos(1);
  open();
  previewRequests.clear();
  const PrAdjustStatePtr edited = PrAdjustState::initial()->copyWith({.skinClarityDegree = 5.0});
  // A portrait report waits for its commit to send a request; a colour report sends at once and
  // its commit adds none. The counts are read without settling, so the requests must go out within
  // the calls.
  page->onPortraitStateChanged(edited);
  EXPECT_TRUE(previewRequests.empty());
  page->onPortraitCommitted();
  EXPECT_EQ(previewRequests.size(), 1u);
  page->onColorStateChanged(PrAdjustState::initial());
  EXPECT_EQ(previewRequests.size(), 2u);
  page->onColorCommitted();
  settle();
  EXPECT_EQ(previewRequests.size(), 2u);
  EXPECT_TRUE(sidecarExists(ids[0])) << "a state equal to the initial one is written too";
  EXPECT_EQ(sidecar(ids[0])->skinClarityDegree, 0.0) << "the later commit's write lands last";
  EXPECT_FALSE(page->editedImageIds().contains(ids[0]));
  // One step from opening and one for either commit; the colour commit counts although it returns
  // to the initial values.
  EXPECT_EQ(historySize(ids[0]), 3u);
}

TEST_F(PrPageStateTest, AFilterHidingTheCurrentPhotoSendsARequestWithoutPath) {
  addPhotos(3);
  open();
  page->setVisibleOrder({0, 1, 2});
  // Cleared after the full order is set, so the single request counted below comes from the empty
  // order.
  previewRequests.clear();
  page->setVisibleOrder({});
  ASSERT_EQ(previewRequests.size(), 1u);
  EXPECT_FALSE(previewRequests[0].path.has_value());
  EXPECT_FALSE(previewRequests[0].imageId.has_value());
}

TEST_F(PrPageStateTest, AnOrderWithoutTheCurrentPhotoMovesToItsFirst) {
  const auto ids = addPhotos(3);
  open();
  // The numbers are positions in the photo list, not ids. Photo 1 is selected but left out of the
  // new order, and the selection ends up empty.
  page->setSelectedIndices({1});
  page->setVisibleOrder({2});
  settle();
  EXPECT_EQ(page->currentIndex(), 2);
  EXPECT_TRUE(page->selectedIndices().empty());
  EXPECT_EQ(previewRequests.back().imageId, ids[2]);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT current_selected_image_id FROM pr_projects")), ids[2]);
}

TEST_F(PrPageStateTest, PanelReportsDuringASidecarReadAreIgnored) {
  const auto ids = addPhotos(2);
  writeSidecar(ids[1], {.skinBrightnessDegree = 7.0});
  open();
  const PrAdjustStatePtr leftBehind = PrAdjustState::initial()->copyWith({.skinClarityDegree = 55.0});
  page->onPortraitStateChanged(leftBehind);
  // The gate is set after open(), whose settle() would otherwise wait on the held read.
  sidecarGate = std::make_shared<SharedCompletion>();
  const auto gate = sidecarGate;
  // The switch runs as far as the gated read within this call, so the panels are already disabled
  // when it returns.
  auto switching = page->makeCurrent(1, {});
  EXPECT_TRUE(page->panelsDisabled());
  page->onColorStateChanged(leftBehind);
  page->onColorCommitted();
  page->onPortraitCommitted();
  gate->complete();
  await(std::move(switching));
  settle();
  // Had the reports been taken during the read, photo 1's sidecar could hold clarity 55 and its
  // history more than the untouched and loaded steps.
  EXPECT_EQ(sidecar(ids[1])->skinClarityDegree, 0.0);
  EXPECT_EQ(sidecar(ids[1])->skinBrightnessDegree, 7.0);
  EXPECT_EQ(page->adjustState()->skinBrightnessDegree, 7.0);
  EXPECT_EQ(historySize(ids[1]), 2u);
  EXPECT_FALSE(page->panelsDisabled());
}

}  // namespace
