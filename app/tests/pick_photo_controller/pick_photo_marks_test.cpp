// Marks on the open pick page and the phase they move, the filters, the grid's display values and the
// packages chosen on the client's behalf.
#include <gtest/gtest.h>

#include <cmath>

#include "pick_photo/controller/pp_project_controller.h"
#include "pick_photo/data/pp_settings_repository.h"
#include "pick_photo/data/pp_sql.h"
#include "pp_pick_fixture.h"

namespace {

using pp_test::PickSettings;

// Puts marks on an open page and follows each one to the places it must reach: the photo in
// memory, its row, the project's pick phase, the event bus and the server notices. A project and
// its rows are written first, then open() loads them, and each controller call is awaited before
// anything is compared. Phases run from 0 (no pick) over 1 (picking) to 2 (confirmed) and 3
// (completed). Logs such as server.snapshots and bars.bars keep growing, so tests clear them or
// note a count just before the step they measure.
class PickPhotoMarksTest : public pp_test::PpPickFixture {
 protected:
  // A project of three photos, opened.
  std::int64_t openThree(PickSettings settings = {}) {
    // The rows go in before open(), so the opening reads them and needs no files on disk.
    const std::int64_t projectId = makeProject(settings);
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg"}) addImage(projectId, QString::fromLatin1(name));
    open(projectId);
    return projectId;
  }
  int updatedEvents() const { return eventCount(QStringLiteral("pp_project_updated")); }
};

// Two things decide the phase after a mark: whether the photos still hold a mark that counts in
// the project's pick mode, and whether the pick was finished before. Ticks count in mode 0, stars
// and flags in mode 1. Recommendations and remarks do not touch the phase.
TEST_F(PickPhotoMarksTest, ThePhaseRuleFollowsEveryKindOfMark) {
  enum class Mark { Tick, Star, Flag, Recommend, Tags };
  const struct {
    const char* name;
    std::int64_t pickMode;
    std::int64_t phaseBefore;
    Mark mark;
    std::int64_t value;  // stars or flag given; ticks toggle
    bool markedBefore;   // the photo already carries the mark
    std::int64_t phaseAfter;
  } cases[] = {
      {"tick starts a pick", 0, 0, Mark::Tick, 0, false, 1},
      {"unticking the last ends it", 0, 1, Mark::Tick, 0, true, 0},
      {"tick reopens a confirmed pick", 0, 2, Mark::Tick, 0, false, 1},
      {"tick reopens a completed pick", 0, 3, Mark::Tick, 0, false, 1},
      {"a tick alone is no pick in star mode", 1, 0, Mark::Tick, 0, false, 0},
      {"a star starts a pick", 1, 0, Mark::Star, 3, false, 1},
      {"a star reopens a confirmed pick", 1, 2, Mark::Star, 2, false, 1},
      {"removing the last star ends it", 1, 1, Mark::Star, 0, true, 0},
      {"a flag starts a pick", 1, 0, Mark::Flag, 2, false, 1},
      {"a recommendation keeps a confirmed pick", 1, 2, Mark::Recommend, 0, false, 2},
      {"a remark keeps a confirmed pick", 0, 2, Mark::Tags, 0, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int64_t projectId = makeProject({.pickMode = c.pickMode});
    // A marked photo gets a tick and one star together. In the case that removes the last star the
    // tick therefore stays, and the phase still falls to 0 because ticks do not count in mode 1.
    const std::int64_t imageId = addImage(projectId, QStringLiteral("1.jpg"), c.markedBefore ? 1 : 0, c.markedBefore ? 1 : 0);
    // Written before the opening, so that the controller loads this phase with the project.
    setPhase(projectId, c.phaseBefore);
    open(projectId);
    // The opening itself must leave the prepared phase alone, otherwise the checks below would
    // measure the opening and not the mark.
    ASSERT_EQ(controller->project().pickPhase, c.phaseBefore);
    const int updatesBefore = updatedEvents();
    // Drops what the opening may have sent, so the counts below belong to the mark alone.
    server.snapshots.clear();
    server.patches.clear();
    // A reference to the controller's own photo, so the comparisons with the row at the end see
    // the values the call left in it.
    LocalPhoto& photo = photoNamed(QStringLiteral("1.jpg"));
    switch (c.mark) {
      case Mark::Tick: EXPECT_TRUE(await(controller->check(photo))); break;
      case Mark::Star: await(controller->updateStars(photo, c.value)); break;
      case Mark::Flag: await(controller->updateFlag(photo, c.value)); break;
      case Mark::Recommend: await(controller->toggleRecommended(photo)); break;
      case Mark::Tags:
        // Tags and remark travel in the photo itself: the caller changes them first and the
        // controller then stores what it finds there.
        photo.tags = QStringLiteral("精修,放大");
        photo.remark = QStringLiteral("脸修瘦");
        await(controller->updateTagsAndRemark(photo));
        break;
    }
    const bool moved = c.phaseAfter != c.phaseBefore;
    EXPECT_EQ(phase(projectId), c.phaseAfter);
    EXPECT_EQ(controller->project().pickPhase, c.phaseAfter);
    // The event and the snapshot go out only when the phase moves. A tick in star mode keeps phase
    // 0, so it sends neither.
    EXPECT_EQ(updatedEvents() - updatesBefore, moved ? 1 : 0);
    EXPECT_EQ(server.snapshots.size(), moved ? 1 : 0);
    // The photo's patch goes out exactly once in every case, whether the phase moved or not.
    EXPECT_EQ(server.patches, (QList<std::pair<std::int64_t, std::int64_t>>{{projectId, imageId}}));
    const QString where = QStringLiteral(" FROM pp_images WHERE id = %1").arg(imageId);
    EXPECT_EQ(queryInt(QStringLiteral("SELECT status") + where), photo.status);
    EXPECT_EQ(queryInt(QStringLiteral("SELECT stars") + where), photo.stars);
    EXPECT_EQ(queryInt(QStringLiteral("SELECT flag") + where), photo.flag);
    EXPECT_EQ(queryInt(QStringLiteral("SELECT recommended") + where), photo.recommended);
    EXPECT_EQ(queryText(QStringLiteral("SELECT remark") + where), photo.remark);
    close();
  }
}

TEST_F(PickPhotoMarksTest, CheckToggleShowsItsBarAndAPhotoNoLongerListedChangesNothing) {
  const struct {
    std::int64_t passMode;
    const char* offTitle;
  } cases[] = {{0, "已取消"}, {1, "已删除"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offTitle);
    const std::int64_t projectId = makeProject({.pickMode = 0, .passMode = c.passMode});
    // The starting status equals the pass mode: a pass project begins with the photo selected, a
    // normal one with it unselected. The first toggle therefore removes the photo in one case and
    // picks it in the other.
    addImage(projectId, QStringLiteral("1.jpg"), c.passMode);
    open(projectId);
    bars.bars.clear();
    LocalPhoto& photo = photoNamed(QStringLiteral("1.jpg"));
    // Set by hand to show that a toggle clears a pending removal.
    photo.removalPending = true;
    EXPECT_TRUE(await(controller->check(photo)));
    EXPECT_FALSE(photo.removalPending);
    EXPECT_TRUE(await(controller->check(photo)));
    // Pass mode starts by switching off, so its bars read off then on. In the other mode they read
    // on then off.
    const QStringList expected = c.passMode ? QStringList{QString::fromUtf8(c.offTitle), "已选择"}
                                            : QStringList{"已选择", QString::fromUtf8(c.offTitle)};
    EXPECT_EQ(bars.texts(), expected);

    // The copy keeps the image id and differs in its path, so an equal id is not enough for the
    // photo to count as listed.
    LocalPhoto stranger = photo;
    stranger.path = QStringLiteral("/elsewhere/1.jpg");
    const std::int64_t statusBefore = photo.status;
    EXPECT_FALSE(await(controller->check(stranger)));
    EXPECT_EQ(photo.status, statusBefore);
    // Still the two bars from the toggles above: a refused check shows nothing.
    EXPECT_EQ(bars.bars.size(), 2);
    close();
    exec(QStringLiteral("DELETE FROM pp_images"));
  }
}

TEST_F(PickPhotoMarksTest, TheGuardAsksBeforeReopeningAFinishedPick) {
  const std::int64_t projectId = openThree({.pickMode = 0});
  LocalPhoto& photo = photoNamed(QStringLiteral("1.jpg"));
  await(controller->checkWithPickPhaseGuard(nullptr, photo));
  // The pick was in phase 0, so there was nothing finished to reopen and no question was needed.
  EXPECT_TRUE(asked.isEmpty());
  EXPECT_EQ(photo.status, 1);
  await(controller->confirmPickFloating());
  ASSERT_EQ(phase(projectId), 2);

  // A refusal must leave both the tick and the confirmed phase as they were.
  answer = false;
  await(controller->checkWithPickPhaseGuard(nullptr, photo));
  // Stops here if nothing was asked, since front() needs an entry.
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked.front(), (std::pair<QString, QString>{"继续选片", "该项目当前已完成选片，是否确定要继续选片？"}));
  EXPECT_EQ(photo.status, 1);
  EXPECT_EQ(phase(projectId), 2);
  answer = true;
  await(controller->checkWithPickPhaseGuard(nullptr, photo));
  // The photo was ticked, so the accepted call unticks it.
  EXPECT_EQ(photo.status, 0);
  EXPECT_EQ(phase(projectId), 1);  // any change reopens a finished pick, picked or not
}

TEST_F(PickPhotoMarksTest, ConfirmAndRevokeMoveThePhaseOnlyWhereAllowed) {
  const std::int64_t projectId = openThree({.pickMode = 0});
  await(controller->confirmPickFloating());
  EXPECT_EQ(phase(projectId), 0);  // nothing picked
  await(controller->check(photoNamed(QStringLiteral("2.jpg"))));
  setPhase(projectId, 3);
  // setPhase writes to the database behind the controller's back. Without the reload the page
  // would go on with phase 1, and the confirmation below would move it to 2.
  await(controller->reloadFromDatabase());
  const int updates = updatedEvents();
  // Confirming a completed pick must not pull it back from 3 to 2, and as nothing changes no event
  // goes out.
  await(controller->confirmPickFloating());
  EXPECT_EQ(phase(projectId), 3);
  EXPECT_EQ(updatedEvents(), updates);
  // Revoking leads from 3 straight to 1, not by way of 2. The second call starts from 1 and
  // changes nothing.
  await(controller->revokePickFloating());
  EXPECT_EQ(phase(projectId), 1);
  await(controller->revokePickFloating());
  EXPECT_EQ(phase(projectId), 1);
  await(controller->confirmPickFloating());
  EXPECT_EQ(phase(projectId), 2);
  EXPECT_EQ(controller->selectedNameList(), QStringList{"2.jpg"});
}

TEST_F(PickPhotoMarksTest, SetAllStatusStoresEveryPhotoAndMovesThePhase) {
  const std::int64_t projectId = openThree({.pickMode = 0});
  server.snapshots.clear();
  await(controller->setAllStatus(1));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM pp_images WHERE status = 1")), 3);
  EXPECT_EQ(controller->getSelectedCount(), 3);
  EXPECT_EQ(phase(projectId), 1);
  // Clearing every photo leaves no active pick, so the phase returns from 1 to 0 and counts as a
  // second change.
  await(controller->setAllStatus(0));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM pp_images WHERE status = 0")), 3);
  EXPECT_EQ(phase(projectId), 0);
  // Each call sends one snapshot, and each phase change one more.
  EXPECT_EQ(server.snapshots.size(), 4);
}

TEST_F(PickPhotoMarksTest, StarAndFlagFiltersAndTheExportChoice) {
  const std::int64_t projectId = makeProject();
  // Star counts and flags are mixed so that a wrong comparison changes the result: 1.jpg and 5.jpg
  // share flag 1 but lie on both sides of two stars.
  const struct {
    const char* name;
    std::int64_t stars;
    std::int64_t flag;
  } photos[] = {{"0.jpg", 0, 0}, {"1.jpg", 1, 1}, {"3.jpg", 3, 0}, {"4.jpg", 4, 2}, {"5.jpg", 5, 1}};
  for (const auto& p : photos) addImage(projectId, QString::fromLatin1(p.name), 0, p.stars, p.flag);
  open(projectId);
  const auto names = [](const std::vector<LocalPhoto*>& list) {
    QStringList shown;
    for (const LocalPhoto* photo : list) shown << photo->fileName;
    return shown;
  };
  // Compare 0 keeps photos with at least the given stars, 1 with at most, 2 with exactly that
  // many. Zero stars switches the star filter off: {0, 1, 0} keeps all five, where "at most 0"
  // would leave only 0.jpg. Flag 0 keeps every photo, 3 keeps those without a flag, and 1 or 2
  // keep that flag. Both filters must hold: {1, 0, 2} drops 1.jpg, which has the flag but a single
  // star.
  const struct {
    std::int64_t flag, compare, stars;
    QStringList expected;
  } cases[] = {
      {0, 1, 0, {"0.jpg", "1.jpg", "3.jpg", "4.jpg", "5.jpg"}},
      {0, 2, 0, {"0.jpg", "1.jpg", "3.jpg", "4.jpg", "5.jpg"}},
      {3, 0, 0, {"0.jpg", "3.jpg"}},
      {0, 1, 3, {"0.jpg", "1.jpg", "3.jpg"}},
      {0, 0, 3, {"3.jpg", "4.jpg", "5.jpg"}},
      {0, 2, 4, {"4.jpg"}},
      {1, 0, 2, {"5.jpg"}},
      {2, 9, 1, {"4.jpg"}},  // an unknown compare mode keeps every star count
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flag << '/' << c.compare << '/' << c.stars);
    // The export takes its filter as arguments while the page keeps its own, and both must give
    // the same photos in the same order.
    EXPECT_EQ(names(controller->getExportPhotos(c.flag, c.compare, c.stars)), c.expected);
    const std::uint64_t epoch = controller->masonryLayoutEpoch();
    controller->changeFlagFilter(c.flag);
    controller->changeStarCompare(c.compare);
    controller->changeStarFilter(c.stars);
    EXPECT_EQ(names(controller->filteredByStarList()), c.expected);
    // Each of the three setters bumps the epoch, even with an unchanged value: from the first case
    // to the second only the compare mode differs, and the epoch still grows by 3.
    EXPECT_EQ(controller->masonryLayoutEpoch(), epoch + 3);
  }
  controller->changeCondition(1);
  controller->clearStarFilter();
  // Flag 2 was still set from the last case, so five photos mean that clearing drops the flag
  // filter too. The condition is left at 1, and this list does not apply it, as none of the photos
  // is selected.
  EXPECT_EQ(controller->filteredByStarList().size(), 5u);
  EXPECT_EQ(controller->condition(), 1);
  // A photo with both a star and a flag counts once: 1, 3, 4 and 5.jpg make four.
  EXPECT_EQ(controller->getStarOrFlagPhotoCount(), 4);
  EXPECT_TRUE(controller->hasAnyStarOrFlag());
  controller->toggleStarFilter();
  EXPECT_TRUE(controller->isStarFilterBarShown());
}

TEST_F(PickPhotoMarksTest, DisplayValuesClampAndNotifyOnlyOnChange) {
  openThree();
  // The size grows with the square of the slider position, 200 + 400 * t * t, with t held between
  // 0 and 1. So 0.5 gives 200 + 100 = 300 and 0.75 gives 200 + 225 = 425, while 2 and -1 end at
  // 600 and 200.
  const struct {
    double t;
    int size;
  } slider[] = {{1, 600}, {0.5, 300}, {2, 600}, {0, 200}, {-1, 200}, {0.75, 425}};
  for (const auto& c : slider) {
    controller->setGridThumbnailFromSliderT(c.t);
    EXPECT_EQ(controller->gridThumbnailSize(), c.size) << c.t;
  }
  // 0.125 is the square of this position, so the size is 200 + 50 = 250. Reading the position back
  // has to undo the formula: the root of 50 / 400.
  controller->setGridThumbnailFromSliderT(std::sqrt(0.125));
  EXPECT_EQ(controller->gridThumbnailSize(), 250);
  EXPECT_DOUBLE_EQ(controller->gridThumbnailSliderT(), std::sqrt(0.125));

  int notices = changes();
  const std::uint64_t epoch = controller->masonryLayoutEpoch();
  // 5 is clamped to 1. The second call then asks for the value already set, so the two calls
  // together give one notice and one epoch step.
  controller->setPickListLayout(5);
  EXPECT_EQ(controller->listLayout(), 1);
  controller->setPickListLayout(1);
  EXPECT_EQ(changes(), notices + 1);
  EXPECT_EQ(controller->masonryLayoutEpoch(), epoch + 1);
  controller->setPickThumbFit(-3);
  EXPECT_EQ(controller->thumbFit(), 0);
  controller->setPickShowPhotoInfo(9);
  EXPECT_EQ(controller->showPhotoInfo(), 1);
  // Counted anew after the clamped calls: repeating the values now in force must stay silent.
  notices = changes();
  controller->setPickShowPhotoInfo(1);
  controller->setPickThumbFit(0);
  controller->setGridThumbnailFromSliderT(std::sqrt(0.125));
  EXPECT_EQ(changes(), notices);
}

TEST_F(PickPhotoMarksTest, TogglingPackagesFollowsTheChoiceRulesAndStoresAcceptedChoices) {
  const std::int64_t projectId = makeProject();
  const auto addPackage = [&](const char* name, std::int64_t required) {
    return write([=](SqliteConnection& db) {
      return pp_sql::insertRow(db, "pp_project_upsell_package",
                               {{"project_id", pp_sql::integer(projectId)},
                                {"name", QString::fromUtf8(name)},
                                {"photo_count", pp_sql::integer(5)},
                                {"price_cents", pp_sql::integer(100)},
                                {"services_json", QStringLiteral("[]")},
                                {"strike_price_cents", pp_sql::integer(0)},
                                {"is_recommended", pp_sql::integer(0)},
                                {"is_required", pp_sql::integer(required)},
                                {"sort_order", pp_sql::integer(0)}});
    });
  };
  const std::int64_t required = addPackage("必选", 1);
  const std::int64_t extra = addPackage("加选", 0);
  open(projectId);
  // The required package is chosen by the opening itself, without a toggle.
  EXPECT_EQ(controller->chosenPackageIds(), std::set<std::int64_t>{required});
  const auto stored = [&] {
    return PpSettingsRepository::decodeSelectedUpsellPackageIds(queryText(
        QStringLiteral("SELECT selected_upsell_package_ids FROM pp_project_settings WHERE project_id = %1").arg(projectId)));
  };

  server.snapshots.clear();
  // Three refusals in a row. The extra one would be a second package while only one is allowed,
  // the required one cannot be given up, and 404 belongs to no package and is passed over without
  // a bar.
  await(controller->toggleSelectedUpsellPackage(extra));
  await(controller->toggleSelectedUpsellPackage(required));
  await(controller->toggleSelectedUpsellPackage(404));
  EXPECT_EQ(bars.texts(), (QStringList{"不支持选择多个套餐", "必选套餐不支持取消"}));
  EXPECT_TRUE(server.snapshots.isEmpty());
  // The choice made by the opening lives in the controller only. Nothing is stored until a toggle
  // is accepted.
  EXPECT_TRUE(stored().empty());

  exec(QStringLiteral("UPDATE pp_project_settings SET upsell_packages_allow_multi = 1 WHERE project_id = %1").arg(projectId));
  // The UPDATE went past the controller, which would otherwise still refuse a second package.
  await(controller->refreshUpsellPackagesAndSelection());
  await(controller->toggleSelectedUpsellPackage(extra));
  EXPECT_EQ(controller->chosenPackageIds(), (std::set<std::int64_t>{required, extra}));
  // The accepted toggle stores the whole choice, the required package included, and not just the
  // one added.
  EXPECT_EQ(stored(), (std::set<std::int64_t>{required, extra}));
  EXPECT_EQ(server.snapshots, QList<std::int64_t>{projectId});
}

TEST_F(PickPhotoMarksTest, AfterThePageClosesItsProjectCardShowsTheRecountedNumbers) {
  const std::int64_t projectId = makeProject({.pickMode = 0});
  PpProjectController list({.database = database(), .events = events, .clock = clock(), .debugLog = {}});
  list.onInit();
  // The list has to finish loading before the photos are added, so that the numbers it holds are
  // out of date and the later ones can only come from a reload.
  await(list.idle());
  for (const char* name : {"1.jpg", "2.jpg", "3.jpg"}) addImage(projectId, QString::fromLatin1(name));
  open(projectId);
  await(controller->check(photoNamed(QStringLiteral("1.jpg"))));
  await(controller->check(photoNamed(QStringLiteral("3.jpg"))));
  close();
  // Closing the page makes the list reload on its own, and this waits for that work before the
  // card is read.
  await(list.idle());
  ASSERT_EQ(list.projects().size(), 1u);
  EXPECT_EQ(list.projects().front().imageCount, 3);
  EXPECT_EQ(list.projects().front().selectedCount, 2);
  EXPECT_EQ(list.projects().front().pickPhase, 1);
  // Closed by hand, because this controller is local to the test and the fixture's close() handles
  // only the pick page.
  list.onClose();
}

}  // namespace
