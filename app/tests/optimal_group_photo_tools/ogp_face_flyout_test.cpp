// The face flyout on a real detail controller: what it opens with for each kind of stored edit, the replace
// settings and their locks, typed values, the commit with its AI repaint question, restore, the empty donor
// list, the expression tab's size and the donor tiles.
#include <QCheckBox>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>

#include "ogp_detail_controller_fixture.h"
#include "optimal_group_photo/service/ogp_paste_region.h"
#include "optimal_group_photo/tools/ogp_expression_edit_preview.h"
#include "optimal_group_photo/tools/ogp_expression_edit_sliders.h"
#include "optimal_group_photo/tools/ogp_face_flyout.h"
#include "optimal_group_photo/tools/ogp_face_flyout_actions.h"
#include "optimal_group_photo/tools/ogp_flyout_pill_bar.h"
#include "optimal_group_photo/tools/ogp_replace_settings_panel.h"
#include "optimal_group_photo/tools/ogp_replacement_face_pick_tile.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/custom_slider.h"
#include "page/component/common/custom_slider_track_area.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/fade_in_image_widget.h"
#include "page/component/face/face_box_avatar_widget.h"
#include "utils/app_key_value_store.h"

namespace ogp_import_test {
namespace {

// A click as the window system delivers it: through the window, to whatever lies under the pointer.
void clickThroughWindow(QWidget& widget, QPoint at) {
  // The click is sent to the `QWindow`, so Qt itself finds the receiver. Sending it to the widget
  // directly would skip that search and hide a part that covers it. The point goes through global
  // coordinates because the widget may sit at any depth.
  QWindow* window = widget.window()->windowHandle();
  const QPoint inWindow = window->mapFromGlobal(widget.mapToGlobal(at));
  QTest::mouseMove(window, inWindow);
  QTest::mouseClick(window, Qt::LeftButton, {}, inWindow);
}

// The target lies in photo 0 and its two donors in photos 1 and 2, all in one cluster. A further
// face in photo 0 gets no cluster and so has no donors. Flyouts are opened through `ogpOnFaceTap`,
// the same entry a tap uses, and read back from the flyout controller.
class FaceFlyoutTest : public DetailFaceEditTest {
 protected:
  // Only rows, settings and window are prepared here. Each test calls `open()` itself, so it can
  // still change the database or the photo files before the controller loads them.
  void SetUp() override {
    DetailFaceEditTest::SetUp();
    photos = addSizedPhotos(3);
    cluster = addCluster(projectId);
    targetId = addMarkedFace(photos[0], cluster);
    donorIds = {addMarkedFace(photos[1], cluster), addMarkedFace(photos[2], cluster)};
    loneId = addMarkedFace(photos[0]);
    QDir().mkpath(folder(QStringLiteral("kv")));
    settings = await(AppKeyValueStore::open(folder(QStringLiteral("kv")), QStringLiteral("settings")));
    openWindow();
    // The page belongs to the window and fills it. Flyouts and questions are opened from it, and a
    // press on it beside the flyout counts as a press outside.
    page = new QWidget(window.get());
    page->setGeometry(window->rect());
    page->show();
  }
  void TearDown() override {
    // The flyout works on the controller, so it is closed before the base fixture is torn down.
    // Sending the deferred deletes by hand destroys it now instead of at some later turn of the
    // event loop.
    flyouts.dismissIfOpen();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DetailFaceEditTest::TearDown();
  }
  // Loads the controller afresh, which is how rows written straight into the database reach it. An
  // open flyout is closed first, because it belongs to the old state.
  void reopen() {
    flyouts.dismissIfOpen();
    open();
  }
  OgpFaceFlyoutContext context() { return {page, &view, settings.get(), &flyouts, clock()}; }
  OgpFaceFlyout* tap(std::int64_t faceId, std::int64_t imageId, QPoint anchor = QPoint(200, 100)) {
    await(ogpOnFaceTap(context(), *controller, face(imageId, faceId), anchor));
    // Gives null when no face flyout is open, so callers assert the result before using it.
    return qobject_cast<OgpFaceFlyout*>(flyouts.openPanel());
  }
  OgpFaceFlyout* tapTarget() { return tap(targetId, photos[0]); }
  QString shown(OgpFaceFlyout* flyout, const char* caption) {
    CustomSlider* slider = flyout->replaceSettings()->slider(QString::fromUtf8(caption));
    // A missing slider yields a text of its own, so a failed comparison shows that the slider is
    // absent rather than empty.
    return slider ? slider->displayText() : QStringLiteral("(none)");
  }
  // Goes through the value field and Return, so a value passes the same parsing and clamping as
  // one typed by a user.
  static void type(CustomSlider* slider, const QString& text) {
    ASSERT_NE(slider, nullptr);
    slider->startEditingValue();
    slider->valueField()->setText(text);
    QTest::keyClick(slider->valueField(), Qt::Key_Return);
  }
  DialogRoute* dialog() const {
    for (DialogRoute* route : window->findChildren<DialogRoute*>()) {
      // A question that has been answered can still be among the window's children. Skipping
      // finished ones keeps a second question in the same test from being mistaken for the first.
      if (!route->isFinished()) return route;
    }
    return nullptr;
  }
  // Waits for the question, checks its title and answers it.
  void answer(const QString& title, const QString& button) {
    // The question comes up from a task that is already running, so the wait lets events run until
    // it appears, for at most five seconds.
    ASSERT_TRUE(QTest::qWaitFor([this] { return dialog() != nullptr; }, 5000)) << "no question";
    DialogRoute* route = dialog();
    bool titled = false;
    for (QLabel* label : route->findChildren<QLabel*>()) titled = titled || label->text() == title;
    // Only an expectation: with a wrong title the button is still clicked, so the task waiting for
    // the answer can end.
    EXPECT_TRUE(titled) << title.toStdString();
    for (QPushButton* candidate : route->findChildren<QPushButton*>()) {
      if (candidate->text() == button) {
        QTest::mouseClick(candidate, Qt::LeftButton);
        return;
      }
    }
    ADD_FAILURE() << "no button " << button.toStdString();
  }
  // An AI repaint of the target's photo over the rectangle (photo pixels).
  std::int64_t addRepaintAt(const OgpEdgeRect& r) {
    const std::int64_t id = addAiEdit(photos[0], 1);
    // Crop and selection get the same rectangle. The columns hold width and height, hence the
    // differences of the edges. `%1` to `%4` appear twice, and each `arg` call fills both places.
    exec(QStringLiteral("UPDATE ogp_ai_inpaint_edits SET crop_left = %1, crop_top = %2, crop_width = %3, "
                        "crop_height = %4, selection_left = %1, selection_top = %2, selection_width = %3, "
                        "selection_height = %4 WHERE id = %5")
             .arg(r.left)
             .arg(r.top)
             .arg(r.right - r.left)
             .arg(r.bottom - r.top)
             .arg(id));
    return id;
  }

  std::vector<std::int64_t> photos;
  std::int64_t cluster = 0;
  std::int64_t targetId = 0;
  std::vector<std::int64_t> donorIds;
  std::int64_t loneId = 0;
  std::unique_ptr<AppKeyValueStore> settings;
  AppFlyoutController flyouts;
  QWidget* page = nullptr;
};

TEST_F(FaceFlyoutTest, AFaceWithoutSettingsOpensOnSmartReplaceAndWaitsForADonor) {
  open();
  OgpFaceFlyout* flyout = tapTarget();
  ASSERT_NE(flyout, nullptr);
  EXPECT_EQ(flyout->tab(), OgpFaceFlyoutTab::replace);
  EXPECT_EQ(flyout->replaceSettings()->modeBar()->selected(), kOgpReplaceModeSmart);
  EXPECT_EQ(shown(flyout, "替换范围"), QStringLiteral("2.3"));
  EXPECT_EQ(shown(flyout, "人脸清晰度"), QStringLiteral("20"));
  EXPECT_EQ(shown(flyout, "表情跟随"), QStringLiteral("100"));
  EXPECT_EQ(shown(flyout, "眼部增强"), QStringLiteral("0"));
  EXPECT_EQ(shown(flyout, "唇部增强"), QStringLiteral("0"));
  EXPECT_TRUE(flyout->replaceSettings()->identityCheck()->isChecked());
  EXPECT_FALSE(flyout->current().donorFaceId.has_value());
  EXPECT_EQ(flyout->restoreButton(), nullptr) << "nothing to restore";
  // The defaults alone are not enough to confirm; a replacement also needs a donor. The same
  // button is enabled after the tile click below.
  EXPECT_FALSE(flyout->confirmButton()->isEnabled());
  ASSERT_EQ(flyout->donorTiles().size(), 2u);
  // Tiles follow the order of the donors' photos here, so the second tile stands for
  // `donorIds[1]`.
  QTest::mouseClick(flyout->donorTiles()[1], Qt::LeftButton, {}, QPoint(40, 40));
  EXPECT_EQ(flyout->current().donorFaceId, std::optional(donorIds[1]));
  EXPECT_EQ(flyout->donorTiles()[1]->borderColor(), std::optional(OgpReplacementFacePickTile::kSelectedBorder));
  EXPECT_FALSE(flyout->donorTiles()[0]->borderColor().has_value());
  EXPECT_TRUE(flyout->confirmButton()->isEnabled());
}

TEST_F(FaceFlyoutTest, AStoredExpressionEditOpensOnItsTabAndCountsAsChangedOnTheReplaceTab) {
  open();
  const OgpExpressionControls smiling =
      writeExpressionControlValue(defaultOgpExpressionControls(), QStringLiteral("smile"), 0.5);
  // Stores the edit through the controller before the flyout opens. The flyout must then show it
  // in its own units: smile 0.5 as "0.50", sharpening 0.4 as "40".
  ASSERT_TRUE(await(controller->applyFaceExpressionEdit(face(photos[0], targetId), smiling, {}, 0.4)));
  OgpFaceFlyout* flyout = tapTarget();
  ASSERT_NE(flyout, nullptr);
  EXPECT_EQ(flyout->tab(), OgpFaceFlyoutTab::editExpression);
  ASSERT_NE(flyout->expressionSliders(), nullptr);
  EXPECT_EQ(flyout->expressionSliders()->slider(QStringLiteral("smile"))->displayText(), QStringLiteral("0.50"));
  EXPECT_EQ(flyout->expressionSliders()->slider(QStringLiteral("face_sharpen"))->displayText(), QStringLiteral("40"));
  EXPECT_NE(flyout->restoreButton(), nullptr);
  EXPECT_FALSE(flyout->confirmButton()->isEnabled()) << "nothing changed on the expression tab";
  flyout->setTab(OgpFaceFlyoutTab::replace);
  // Changes are judged per tab. The same values are unchanged where the stored edit belongs, but
  // on the replace tab confirming would put a replacement in place of an expression edit, so that
  // counts as a change.
  EXPECT_TRUE(ogpFaceFlyoutDirty(OgpFaceFlyoutTab::replace, flyout->current(), flyout->committed()));
}

TEST_F(FaceFlyoutTest, DirectEyesOnlyReopensAsItWasAndSmartModeLocksTheFollowSliders) {
  open();
  OgpReplacementWeights direct;
  // Both values differ from what a fresh flyout opens with, so finding them again shows that they
  // were read from the stored replacement.
  direct.fusionMode = kOgpReplaceModeDirect;
  direct.replaceEyesOnly = true;
  ASSERT_TRUE(await(controller->applyFaceReplace(face(photos[0], targetId), face(photos[1], donorIds[0]), {}, direct)));
  OgpFaceFlyout* flyout = tapTarget();
  ASSERT_NE(flyout, nullptr);
  OgpReplaceSettingsPanel* settingsPanel = flyout->replaceSettings();
  EXPECT_EQ(settingsPanel->modeBar()->selected(), kOgpReplaceModeDirect);
  EXPECT_TRUE(settingsPanel->eyesOnlyRadio()->isChecked());
  EXPECT_FALSE(settingsPanel->wholeFaceRadio()->isChecked());
  EXPECT_EQ(flyout->current().donorFaceId, std::optional(donorIds[0]));
  // Mode, region and donor all match what is stored, so there is nothing to confirm yet.
  EXPECT_FALSE(flyout->confirmButton()->isEnabled());

  // Segment 0 is smart mode. The click changes the mode and with it identity enhancement, which in
  // turn locks the follow sliders.
  QTest::mouseClick(settingsPanel->modeBar(), Qt::LeftButton, {}, settingsPanel->modeBar()->segmentRect(0).center());
  EXPECT_EQ(flyout->current().replaceMode, kOgpReplaceModeSmart);
  EXPECT_TRUE(flyout->current().identityEnhance) << "smart mode switches identity enhancement back on";
  EXPECT_TRUE(flyout->confirmButton()->isEnabled());
  CustomSlider* follow = settingsPanel->slider(QStringLiteral("表情跟随"));
  ASSERT_NE(follow, nullptr);
  EXPECT_FALSE(follow->config().enabled());
  // Emptied so that the single bar counted below can only come from the press on the locked
  // slider.
  view.bars.clear();
  // A press this far left would pull the value well below 1 on an unlocked slider. Here the value
  // must stay at 1 and the press must explain the lock instead.
  QTest::mouseClick(follow->trackArea(), Qt::LeftButton, {}, QPoint(20, follow->trackArea()->height() / 2));
  EXPECT_DOUBLE_EQ(flyout->current().expressionFollow, 1);
  ASSERT_EQ(view.bars.size(), 1u);
  EXPECT_EQ(view.bars[0].content, QStringLiteral("关闭人脸一致性增强时才可调节"));
  EXPECT_EQ(view.bars[0].title, QStringLiteral("提示"));

  // Smart mode is still selected, so it is the check box and not the mode that holds the sliders
  // locked.
  settingsPanel->identityCheck()->click();
  EXPECT_TRUE(settingsPanel->slider(QStringLiteral("表情跟随"))->config().enabled());
}

TEST_F(FaceFlyoutTest, TypedValuesAreClampedIntoTheirRanges) {
  open();
  OgpFaceFlyout* flyout = tapTarget();
  ASSERT_NE(flyout, nullptr);
  // The field reads percentages: 250 means 2.5, which is cut to 1 and written back as "100". The
  // range below is typed as it is stored, and 3.5 is cut to 2.8.
  type(flyout->replaceSettings()->slider(QStringLiteral("人脸清晰度")), QStringLiteral("250"));
  EXPECT_DOUBLE_EQ(flyout->current().faceSharpen, 1);
  EXPECT_EQ(shown(flyout, "人脸清晰度"), QStringLiteral("100"));
  type(flyout->replaceSettings()->slider(QStringLiteral("替换范围")), QStringLiteral("3.5"));
  EXPECT_DOUBLE_EQ(flyout->current().replaceRange, 2.8);
  EXPECT_EQ(shown(flyout, "替换范围"), QStringLiteral("2.8"));
}

TEST_F(FaceFlyoutTest, ACommittedReplaceStoresItsSettingsAndClosesTheFlyout) {
  open();
  OgpFaceFlyout* flyout = tapTarget();
  ASSERT_NE(flyout, nullptr);
  // Without a donor there would be nothing to commit. The range is changed as well, to see that a
  // setting other than its default reaches the row.
  flyout->chooseDonor(donorIds[0]);
  type(flyout->replaceSettings()->slider(QStringLiteral("替换范围")), QStringLiteral("1.9"));
  await(flyout->commitFlyout());
  EXPECT_FALSE(flyouts.isOpen());
  EXPECT_EQ(rowInt(QStringLiteral("source_face_id"), targetId), donorIds[0]);
  EXPECT_EQ(rowInt(QStringLiteral("fusion_mode"), targetId), 0);
  EXPECT_EQ(rowInt(QStringLiteral("identity_enhance"), targetId), 1);
  // `rowInt` reads whole numbers, so the range is multiplied by ten and rounded in SQL: 1.9
  // becomes 19, whatever its exact floating-point form.
  EXPECT_EQ(rowInt(QStringLiteral("CAST(ROUND(replace_range * 10) AS INTEGER)"), targetId), 19);
}

TEST_F(FaceFlyoutTest, TheExpressionTabChecksRepaintsAtTheFixedRangeAndAsksBeforeClearingThem) {
  // Must run before `open()`, since the controller loads the sizes there. The region calls below
  // use the same 1000 × 800, passing the height first.
  exec(QStringLiteral("UPDATE ogp_images SET width = 1000, height = 800"));
  open();
  const OgpFaceModel target = face(photos[0], targetId);
  const OgpEdgeRect wide = ogpFaceEditRegionOriginal(800, 1000, std::nullopt, target, 2.3);
  const OgpEdgeRect narrow = ogpFaceEditRegionOriginal(800, 1000, std::nullopt, target, 1.5);
  // The repaint is placed in the strip between the two right edges. If both regions ended at the
  // same edge, the test could not tell which range was used.
  ASSERT_LT(narrow.right, wide.right);
  // Inside the region at 2.3 only; the controller learns of repaints when it loads.
  const std::int64_t repaint = addRepaintAt({narrow.right + 1, target.y, wide.right - 1, target.y + 10});
  reopen();
  OgpFaceFlyout* flyout = tapTarget();
  ASSERT_NE(flyout, nullptr);
  flyout->setTab(OgpFaceFlyoutTab::editExpression);
  type(flyout->expressionSliders()->slider(QStringLiteral("smile")), QStringLiteral("0.3"));
  // At the typed 1.5 the edit region would miss the repaint. That the question below appears at
  // all shows that the check uses 2.3 and not the slider's value.
  type(flyout->expressionSliders()->slider(QStringLiteral("crop_factor")), QStringLiteral("1.5"));
  ASSERT_TRUE(flyout->confirmButton()->isEnabled());

  // The task starts running when it is called and stops at the question. It is awaited only after
  // `answer()`; awaiting it first would wait for a click that nobody makes.
  QCoro::Task<> declined = flyout->commitFlyout();
  answer(QStringLiteral("确认确定"), QStringLiteral("再想想"));
  await(std::move(declined));
  ASSERT_TRUE(flyouts.isOpen()) << "declining leaves the flyout open";
  // Declining must leave both sides alone: no edit stored and the repaint still there.
  EXPECT_EQ(count(QStringLiteral("ogp_face_replacements")), 0);
  EXPECT_EQ(count(QStringLiteral("ogp_ai_inpaint_edits")), 1);

  QCoro::Task<> accepted = flyout->commitFlyout();
  answer(QStringLiteral("确认确定"), QStringLiteral("确定"));
  await(std::move(accepted));
  EXPECT_FALSE(flyouts.isOpen());
  EXPECT_EQ(rowInt(QStringLiteral("fusion_mode"), targetId), kOgpFusionModeExpressionEdit);
  // Looks for this repaint by its id, so the check says which row was cleared and not merely how
  // many are left.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_ai_inpaint_edits WHERE id = %1").arg(repaint)), 0);

  // A restore over a later repaint asks too, and "再想想" keeps the edit.
  addRepaintAt({target.x, target.y, target.x + 5, target.y + 5});
  reopen();
  QCoro::Task<> restore = ogpConfirmRestoreFace(page, *controller, face(photos[0], targetId), view);
  answer(QStringLiteral("确认还原"), QStringLiteral("再想想"));
  await(std::move(restore));
  // Waits for the controller's outstanding work, so a restore wrongly started would have reached
  // the database before the rows are counted.
  await(controller->idle());
  EXPECT_EQ(count(QStringLiteral("ogp_face_replacements")), 1);
  EXPECT_TRUE(controller->hasReplacementForFace(targetId));
}

TEST_F(FaceFlyoutTest, WithoutOtherPhotosOfThePersonTheDonorListExplainsWhy) {
  open();
  // This face was added without a cluster, so there are no other faces to offer.
  OgpFaceFlyout* flyout = tap(loneId, photos[0]);
  ASSERT_NE(flyout, nullptr);
  ASSERT_NE(flyout->emptyDonorHint(), nullptr);
  QLabel* text = flyout->emptyDonorHint()->findChild<QLabel*>(QStringLiteral("donorPickEmptyText"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), QStringLiteral("暂无该人脸的其他照片\n建议导入多张同一批人的照片"));
  // With no tiles to label, the switch for their file names is left out too.
  EXPECT_EQ(flyout->fileNameSwitch(), nullptr);
  EXPECT_TRUE(flyout->donorTiles().empty());
}

TEST_F(FaceFlyoutTest, TheExpressionTabIs581WideWithA374SquarePreview) {
  open();
  OgpFaceFlyout* flyout = tapTarget();
  ASSERT_NE(flyout, nullptr);
  // The width depends on the tab: bounded on the replace tab, fixed at 581 on the expression tab.
  // It is measured before and after the switch.
  EXPECT_LE(flyout->width(), OgpFaceFlyout::kMaxReplaceWidth);
  EXPECT_EQ(flyout->expressionPreview(), nullptr) << "no preview until the tab shows";
  flyout->setTab(OgpFaceFlyoutTab::editExpression);
  EXPECT_EQ(flyout->width(), 581);
  EXPECT_EQ(flyout->previewSquare()->size(), QSize(374, 374));
  ASSERT_NE(flyout->expressionPreview(), nullptr);
  EXPECT_EQ(flyout->expressionPreview()->face().id, targetId);
  // The width sets the side here: 581 − 2 = 579, less 205 gives 374. In a body 400 wide the same
  // rule gives 195.
  EXPECT_EQ(ogpExprPreviewSideInBody(581 - 2, 424), 374);
  EXPECT_EQ(ogpExprPreviewSideInBody(400, 424), 400 - 205);
  // A body this low leaves no room, and the side stops at 0 instead of turning negative.
  EXPECT_EQ(ogpExprPreviewSideFromBodyHeight(30), 0);
}

TEST_F(FaceFlyoutTest, TheFileNameSwitchIsStoredAndShownUnderTheTiles) {
  open();
  OgpFaceFlyout* flyout = tapTarget();
  ASSERT_NE(flyout, nullptr);
  ASSERT_NE(flyout->fileNameSwitch(), nullptr);
  EXPECT_FALSE(flyout->fileNameSwitch()->isChecked());
  // The click writes the setting at once, without a commit, which is why it survives the dismissal
  // below.
  flyout->fileNameSwitch()->click();
  EXPECT_EQ(settings->readBool(QString::fromLatin1(kOgpShowSelfFaceFileNamesKey)), std::optional(true));
  // Read again after the click, because the names are looked for in the tiles as they stand now.
  // The first donor lies in photo 1, hence "p1.jpg".
  ASSERT_EQ(flyout->donorTiles().size(), 2u);
  QLabel* name = flyout->donorTiles()[0]->findChild<QLabel*>(QStringLiteral("donorFileName"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), QStringLiteral("p1.jpg"));
  flyouts.dismissIfOpen();
  OgpFaceFlyout* again = tapTarget();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->fileNameSwitch()->isChecked()) << "the choice outlives the flyout";
}

TEST_F(FaceFlyoutTest, DonorTilesMarkTheChoiceShowAPreviewAndRevealTheirFile) {
  open();
  OgpFaceModel donor = face(photos[1], donorIds[0]);
  // `path` and `sourcePath` point to different files on purpose, so the revealed path shows which
  // of them the menu uses.
  OgpImageModel photo;
  photo.id = photos[1];
  photo.path = projectFolder + QStringLiteral("/p1.jpg");
  photo.sourcePath = QStringLiteral("/shoot/raw/p1.cr3");
  photo.width = 1000;
  photo.height = 800;
  donor.image = photo;
  QStringList revealed;
  OgpReplacementFacePickTile tile({donor, donor.id, false, {}, [&](const QString& p) { revealed << p; }}, page);
  tile.show();
  QEvent leave(QEvent::Leave);  // wherever the pointer stands
  QApplication::sendEvent(&tile, &leave);
  EXPECT_EQ(tile.borderColor(), std::optional(OgpReplacementFacePickTile::kSelectedBorder));
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), tile.mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(&tile, &enter);
  // The tile is both chosen and hovered here, and the hover colour wins. On leaving, the preview
  // popup must be gone again.
  EXPECT_EQ(tile.borderColor(), std::optional(QColor(Qt::white)));
  ASSERT_NE(tile.previewPopup(), nullptr);
  QApplication::sendEvent(&tile, &leave);
  EXPECT_EQ(tile.previewPopup(), nullptr);
  QTest::mouseClick(&tile, Qt::RightButton, {}, QPoint(10, 10));
  ASSERT_NE(tile.menu().openMenu(), nullptr);
  ASSERT_EQ(tile.menu().openMenu()->actions().size(), 1);
  EXPECT_EQ(tile.menu().openMenu()->actions()[0]->text(), QStringLiteral("打开文件所在位置"));
  // Triggering the entry calls the callback given to the tile, which only records the path; no
  // file manager is opened.
  tile.menu().openMenu()->actions()[0]->trigger();
  EXPECT_EQ(revealed, QStringList{QStringLiteral("/shoot/raw/p1.cr3")});

  // The same donor without its photo. With no file behind it, the tile offers no preview, no menu
  // and no file name, and hovering or right-clicking it must do no harm.
  OgpFaceModel orphan = donor;
  orphan.image.reset();
  OgpReplacementFacePickTile bare({orphan, std::nullopt, true, {}, [&](const QString& p) { revealed << p; }}, page);
  QApplication::sendEvent(&bare, &enter);
  EXPECT_EQ(bare.previewPopup(), nullptr);
  QTest::mouseClick(&bare, Qt::RightButton, {}, QPoint(10, 10));
  EXPECT_EQ(bare.menu().openMenu(), nullptr);
  EXPECT_EQ(bare.findChild<QLabel*>(QStringLiteral("donorFileName")), nullptr);
}

// Where the large preview goes: beside the flyout, on the right when the screen has room there, else on the
// left, else on the roomier side; level with the tile and kept on the screen.
TEST(DonorPreviewPosition, StandsBesideThePanelOnTheSideWithRoom) {
  // Worked with a gap of 8. On the right the preview starts at 100 + 498 + 8 = 606. With the panel
  // at 1000 it would end at 1506 + 292 = 1798, past 1600, so it goes left to 1000 − 8 − 292 = 700.
  const QSize preview(292, 294);
  const QRect screen(0, 0, 1600, 900);
  const struct {
    const char* what;
    QRect panel;
    int tileTop;
    QPoint expected;
  } cases[] = {
      {"room on the right", QRect(100, 100, 498, 482), 160, QPoint(606, 160)},
      {"room on the left only", QRect(1000, 100, 498, 482), 160, QPoint(700, 160)},
      {"neither, more room right", QRect(248, 100, 1100, 482), 160, QPoint(1308, 160)},
      {"neither, more room left", QRect(280, 100, 1100, 482), 160, QPoint(0, 160)},
      {"a tile low on the screen", QRect(100, 400, 498, 482), 800, QPoint(606, 606)},
      {"a tile above the screen", QRect(100, -40, 498, 482), -20, QPoint(606, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ogpDonorPreviewPosition(c.panel, c.tileTop, preview, screen, 8), c.expected);
  }
}

// The pointer resting on the first donor brings up its large preview beside the flyout, not over the second
// donor or the replace settings; leaving the tile takes it away.
TEST_F(FaceFlyoutTest, AHoveredDonorsPreviewStandsBesideTheFlyoutHidingNothingInIt) {
  open();
  // At the window's left edge, so that the screen has room on the flyout's right.
  OgpFaceFlyout* flyout = tap(targetId, photos[0], QPoint(0, 20));
  ASSERT_NE(flyout, nullptr);
  ASSERT_EQ(flyout->donorTiles().size(), 2u);
  OgpReplacementFacePickTile* first = flyout->donorTiles()[0];
  QWindow* handle = window->windowHandle();
  // A widget's own geometry is relative to its parent, while the popup is a window of its own.
  // Both must be in screen coordinates before they can be compared.
  const auto globalRect = [](const QWidget& widget) { return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()); };
  // The move goes through the window, so the tile gets its enter event from Qt's own search for
  // the widget under the pointer and not from the test.
  QTest::mouseMove(handle, handle->mapFromGlobal(first->mapToGlobal(QPoint(40, 40))));
  ASSERT_TRUE(QTest::qWaitFor([first] { return first->previewPopup() != nullptr; }, 2000)) << "no preview";
  QWidget* preview = first->previewPopup();
  EXPECT_TRUE(preview->isVisible());
  const QRect shown = preview->frameGeometry();
  EXPECT_FALSE(shown.intersects(globalRect(*flyout->donorTiles()[1]))) << "it hides the second donor";
  EXPECT_FALSE(shown.intersects(globalRect(*flyout->replaceSettings()))) << "it hides the replace settings";
  // The widest of the three checks. The two before it name the part that is hidden, which makes a
  // failure easier to read.
  EXPECT_FALSE(shown.intersects(globalRect(*flyout))) << "it lies over the flyout";
  EXPECT_TRUE(first->screen()->availableGeometry().contains(shown)) << "it leaves the screen";

  // A grab of the window does not contain the popup, so both are painted into one picture at their
  // places. The picture is only for looking at; no check depends on it.
  QImage shot(window->size(), QImage::Format_ARGB32);
  shot.fill(Qt::black);
  QPainter painter(&shot);
  painter.drawPixmap(0, 0, window->grab());
  painter.drawPixmap(window->mapFromGlobal(shown.topLeft()), preview->grab());
  painter.end();
  shot.save(QDir::temp().filePath(QStringLiteral("vexilo_donor_preview.png")));

  // The target is the empty panel below the donors: still inside the flyout, but off the tile. So
  // the preview must go when the pointer leaves the tile, not only when it leaves the flyout.
  QTest::mouseMove(handle, handle->mapFromGlobal(flyout->mapToGlobal(QPoint(flyout->width() / 3, flyout->height() - 6))));
  EXPECT_TRUE(QTest::qWaitFor([first] { return first->previewPopup() == nullptr; }, 2000)) << "the preview stays";
}

// The tiles as they appear on screen: once their photos are decoded, each square shows its face's crop of
// the photo, not the empty placeholder, and the chosen one's border stays drawn over the photo.
TEST_F(FaceFlyoutTest, DonorTilesPaintTheirFacesOnceDecodedWithTheChoiceBorderOnTop) {
  const QColor photoColor(200, 40, 40);
  // The files are written before `open()` under the names the photo rows use. One flat colour
  // makes every crop look alike, so the check needs no knowledge of where the face lies.
  for (int i = 0; i < 3; ++i) {
    QImage photo(1000, 800, QImage::Format_RGB32);
    photo.fill(photoColor);
    ASSERT_TRUE(photo.save(projectFolder + QStringLiteral("/p%1.jpg").arg(i), "JPG"));
  }
  open();
  OgpFaceFlyout* flyout = tapTarget();
  ASSERT_NE(flyout, nullptr);
  ASSERT_EQ(flyout->donorTiles().size(), 2u);
  for (OgpReplacementFacePickTile* tile : flyout->donorTiles()) {
    auto* avatar = tile->findChild<FaceBoxAvatarWidget*>();
    ASSERT_NE(avatar, nullptr);
    // Decoding runs beside the test, so it waits until decoding is over and the placeholder is
    // gone.
    ASSERT_TRUE(QTest::qWaitFor([avatar] { return !avatar->isDecoding() && !avatar->showsPlaceholder(); }, 5000));
    ASSERT_NE(avatar->image(), nullptr) << "the photo decodes";
    // During the fade the photo is still mixed with what lies behind it, so a pixel taken earlier
    // would have the wrong colour.
    ASSERT_TRUE(QTest::qWaitFor([avatar] { return avatar->image()->opacity() >= 1.0; }, 5000)) << "it fades in";
    const QImage shot = tile->grab().toImage();
    // The height comes from `kSide` and not from the grab, because the tile may reach below its
    // square, where a file name can stand. JPEG does not keep colours exactly, hence the tolerance
    // of 12 on each channel.
    const QColor centre = shot.pixelColor(shot.width() / 2, OgpReplacementFacePickTile::kSide / 2);
    EXPECT_NEAR(centre.red(), photoColor.red(), 12) << "the face is painted, not the grey square";
    EXPECT_NEAR(centre.green(), photoColor.green(), 12);
    EXPECT_NEAR(centre.blue(), photoColor.blue(), 12);
  }
  flyout->chooseDonor(donorIds[0]);
  // One pixel in from the left edge lies on the border, halfway down the square. Comparing names
  // leaves the alpha channel out.
  const QColor edge = flyout->donorTiles()[0]->grab().toImage().pixelColor(1, OgpReplacementFacePickTile::kSide / 2);
  EXPECT_EQ(edge.name(), OgpReplacementFacePickTile::kSelectedBorder.name()) << "the border, not the photo under it";
}

// Every press inside the flyout goes to what lies under it, be it a control that ignores presses or empty
// space; only a press outside closes it.
TEST_F(FaceFlyoutTest, PressesInsideTheFlyoutReachItsPartsAndOnlyAPressOutsideClosesIt) {
  open();
  // A press that wrongly closes the flyout may also delete it. The guarded pointer turns null
  // then, and the checks below fail cleanly instead of reading a dead object.
  const QPointer<OgpFaceFlyout> flyout = tapTarget();
  ASSERT_NE(flyout, nullptr);
  QLabel* title = nullptr;
  for (QLabel* label : flyout->findChildren<QLabel*>()) {
    if (label->text() == QStringLiteral("选择表情进行替换")) title = label;
  }
  ASSERT_NE(title, nullptr);
  OgpFlyoutPillBar* modes = flyout->replaceSettings()->modeBar();
  QPushButton* confirm = flyout->confirmButton();
  const struct {
    const char* what;
    QWidget* widget;
    QPoint at;
  } presses[] = {
      {"the title", title, title->rect().center()},
      {"the header's empty space", confirm, QPoint(-4, confirm->height() / 2)},
      {"the empty panel below the donors", flyout, QPoint(flyout->width() / 3, flyout->height() - 6)},
      {"the switch to direct replacement", modes, modes->segmentRect(1).center()},
      {"a donor tile", flyout->donorTiles()[1], QPoint(40, 40)},
  };
  for (const auto& press : presses) {
    SCOPED_TRACE(press.what);
    clickThroughWindow(*press.widget, press.at);
    // An `ASSERT`, because the remaining entries point to parts of this flyout and must not be
    // used once it is gone. Comparing the panel also notices a flyout that was closed and opened
    // anew.
    ASSERT_TRUE(flyout && flyouts.openPanel() == flyout.data() && flyout->isVisible());
  }
  // Staying open is not enough: the presses must also have taken effect. Donor and mode are read
  // after the loop, since the tile was pressed last and the mode just before it.
  EXPECT_EQ(flyout->current().donorFaceId, std::optional(donorIds[1])) << "the tile took the click";
  EXPECT_TRUE(confirm->isEnabled());
  EXPECT_EQ(modes->selected(), 1) << "direct replacement";
  // Kept out of the list because it changes the tab, after which the replace tab's parts are no
  // longer the ones on show.
  clickThroughWindow(*flyout->tabBar(), flyout->tabBar()->segmentRect(1).center());
  EXPECT_EQ(flyout->tab(), OgpFaceFlyoutTab::editExpression);
  ASSERT_TRUE(flyout && flyouts.openPanel() == flyout.data());

  clickThroughWindow(*page, QPoint(5, 5));
  EXPECT_FALSE(flyouts.isOpen()) << "a press outside closes it";
}

// Without a mouse: Tab walks to the donor tiles, the focused one shows it, and Space or Return picks it.
TEST_F(FaceFlyoutTest, TheKeyboardFocusesADonorTileVisiblyAndPicksIt) {
  open();
  // Keyboard focus depends on the window being active, so the test waits for that before it sends
  // a key.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  OgpFaceFlyout* flyout = tapTarget();
  ASSERT_NE(flyout, nullptr);
  QWindow* handle = window->windowHandle();
  // Looks at the tiles anew on each call and gives null when the focus is elsewhere, which lets
  // the loop below use it as its end condition.
  const auto focusedTile = [flyout]() -> OgpReplacementFacePickTile* {
    for (OgpReplacementFacePickTile* tile : flyout->donorTiles()) {
      if (tile->hasFocus()) return tile;
    }
    return nullptr;
  };
  // Other controls may come before the tiles, so the number of Tabs is left open. The limit of 40
  // makes an unreachable tile a failed check instead of an endless loop.
  for (int i = 0; i < 40 && focusedTile() == nullptr; ++i) QTest::keyClick(handle, Qt::Key_Tab);
  OgpReplacementFacePickTile* first = focusedTile();
  ASSERT_NE(first, nullptr) << "Tab reaches the donor tiles";
  EXPECT_TRUE(first->showsFocusRing());
  const auto ringPixel = [](OgpReplacementFacePickTile& tile) {
    // Four pixels in, the sample lies inside the selection border, which the border test reads at
    // x = 1. The ring can thus be seen apart from the border of a chosen tile.
    return tile.grab().toImage().pixelColor(4, OgpReplacementFacePickTile::kSide / 2).name();
  };
  EXPECT_EQ(ringPixel(*first), OgpReplacementFacePickTile::kFocusBorder.name()) << "the focus is drawn";
  QTest::keyClick(handle, Qt::Key_Space);
  ASSERT_TRUE(flyout->current().donorFaceId.has_value());
  // Remembered so that Return can be checked against it: there are just two donors, so a different
  // id means the other one.
  const std::int64_t picked = *flyout->current().donorFaceId;
  QTest::keyClick(handle, Qt::Key_Tab);
  OgpReplacementFacePickTile* second = focusedTile();
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  QTest::keyClick(handle, Qt::Key_Return);
  ASSERT_TRUE(flyout->current().donorFaceId.has_value());
  EXPECT_NE(*flyout->current().donorFaceId, picked) << "Return picks the other donor";
  // Choice and focus are separate marks, and both have moved on: the first tile shows neither a
  // border nor a ring, in its state as well as in its pixels.
  EXPECT_FALSE(first->borderColor().has_value()) << "no longer chosen";
  EXPECT_FALSE(first->showsFocusRing());
  EXPECT_EQ(second->borderColor(), std::optional(OgpReplacementFacePickTile::kSelectedBorder));
  EXPECT_NE(ringPixel(*first), OgpReplacementFacePickTile::kFocusBorder.name());
  EXPECT_TRUE(flyouts.isOpen());
  // Sent while a tile inside the flyout has the focus, so no control in there may swallow the key
  // before it closes the flyout.
  QTest::keyClick(handle, Qt::Key_Escape);
  EXPECT_FALSE(flyouts.isOpen()) << "Escape closes it from inside";
}

}  // namespace
}  // namespace ogp_import_test
