// Copying the current photo's adjustments to the selected photos: which fields each group copies, the
// groups' switches, the sidecars, histories, crop marks and edited marks of the targets, the closing
// message, a sidecar that cannot be written, and a deletion while the sidecars are read.
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "portrait_retouch/data/pr_adjust_field_table.h"
#include "portrait_retouch/page/state/pr_sync_settings.h"
#include "pr_engine_work_fixture.h"
#include "utils/app_file_system.h"

namespace {

using pr_test::PrEngineWorkFixture;

// A state in which every field differs from the initial one and from any other state made with another seed.
PrAdjustStatePtr distinctState(double seed) {
  // Starts from a copy, as the initial state must stay unchanged. The fields are reached through
  // the table's member pointers, so a new row in the table is covered without a change here.
  auto state = std::make_shared<PrAdjustState>(*PrAdjustState::initial());
  int i = 0;
  for (const PrFieldInfo& field : prAdjustFields()) {
    ++i;
    switch (field.kind) {
      // Seeds 0.7 and 0.2 give the first field 0.701 and 0.201. Within a table of fewer than 500
      // rows, no real value of one state appears in the other, so a value tells which state it
      // came from.
      case PrFieldKind::Real: state.get()->*field.real = seed + i * 0.001; break;
      // The third field, if an integer, is 10 for seed 0.7 and 5 for seed 0.2, so the same field
      // never agrees between the two states.
      case PrFieldKind::Integer: state.get()->*field.integer = static_cast<std::int64_t>(seed * 10) + i; break;
      // A flag has just two values, so two states differ in it only if their seeds lie on either
      // side of 0.5.
      case PrFieldKind::Flag: state.get()->*field.flag = seed > 0.5; break;
      case PrFieldKind::Points:
        state.get()->*field.points = std::make_shared<const std::vector<double>>(std::vector<double>{0, seed, 1, 1});
        break;
    }
  }
  return state;
}

// Counts the fields of the merged state that no longer hold the target's value. This works only if
// source and target differ in every field: one that is equal in both would count as untouched even
// if it had been copied.
int fieldsTakenFromSource(const PrAdjustState& merged, const PrAdjustState& source, const PrAdjustState& target) {
  int taken = 0;
  for (const PrFieldInfo& f : prAdjustFields()) {
    const bool fromSource = prFieldsEqual(merged, source, f) && !prFieldsEqual(merged, target, f);
    const bool fromTarget = prFieldsEqual(merged, target, f);
    // The two body degrees follow the source's face degrees rather than their own.
    const bool followed = !fromTarget && !fromSource;
    // A value found in neither state under the same field still counts. That is how a body degree
    // looks after the merge: it holds the source's face degree, which differs from the source's
    // own body degree.
    if (fromSource || followed) ++taken;
  }
  return taken;
}

TEST(PrSyncMerge, EachGroupCopiesItsFieldsAndNoOthers) {
  const PrAdjustStatePtr source = distinctState(0.7);
  const PrAdjustStatePtr target = distinctState(0.2);
  // Everything off; the cases that test a single switch start from this and turn on one flag.
  PrSyncSettings none;
  none.setAllPortrait(false);
  none.setAllColor(false);
  none.setAllCrop(false);
  // `choose` adjusts a default PrSyncSettings, and `copied` is the number of fields the merge must
  // then take from the source.
  struct Case {
    const char* name;
    std::function<void(PrSyncSettings&)> choose;
    int copied;
  };
  // The counts add up: 87 portrait and 92 colour fields make the default 179, and 5 for the crop
  // rectangle and angle plus 3 for rotation and flips make 187. A new adjustment field changes its
  // own group's count and the sums that contain it.
  const std::vector<Case> cases{
      {"defaults: all but the crop and its turns", [](PrSyncSettings&) {}, 179},
      {"colour groups only", [](PrSyncSettings& s) { s.setAllPortrait(false); }, 92},
      {"portrait groups only", [](PrSyncSettings& s) { s.setAllColor(false); }, 87},
      {"skin", [&](PrSyncSettings& s) { s = none; s.skin = true; }, 13},
      {"face with brows and eyes", [&](PrSyncSettings& s) { s = none; s.face = true; }, 56},
      {"curve: parametric and point curves", [&](PrSyncSettings& s) { s = none; s.curve = true; }, 12},
      {"white balance", [&](PrSyncSettings& s) { s = none; s.whiteBalance = true; }, 2},
      {"crop rectangle and angle", [&](PrSyncSettings& s) { s = none; s.crop = true; }, 5},
      {"rotation and flips", [&](PrSyncSettings& s) { s = none; s.rotateFlip = true; }, 3},
      {"everything", [](PrSyncSettings& s) { s.setAllCrop(true); }, 187},
  };
  for (const Case& c : cases) {
    // Fresh settings for each case, so one case's choice cannot leak into the next.
    PrSyncSettings settings;
    c.choose(settings);
    const PrAdjustStatePtr merged = prMergeState(*source, *target, settings);
    EXPECT_EQ(fieldsTakenFromSource(*merged, *source, *target), c.copied) << c.name;
  }
  // The counts do not say which fields were copied, so a few are checked by name: brows and eyes
  // come along by default, while crop, flip and rotation stay the target's.
  const PrAdjustStatePtr defaults = prMergeState(*source, *target, PrSyncSettings{});
  EXPECT_EQ(defaults->browThicknessLeft, source->browThicknessLeft);
  EXPECT_EQ(defaults->eyeSizeLeft, source->eyeSizeLeft);
  EXPECT_EQ(defaults->cropLeft, target->cropLeft);
  EXPECT_EQ(defaults->cropFlipH, target->cropFlipH);
  EXPECT_EQ(defaults->cropRotation90, target->cropRotation90);
}

TEST(PrSyncMerge, TheBodyDegreesFollowTheSourcesFaceDegrees) {
  // The source's body degrees, 0.2 and 0.3, differ from its face degrees, 0.4 and 0.6, and the
  // target has a body degree of 0.1. A merged 0.4 can therefore come only from the source's face
  // degree.
  const PrAdjustStatePtr source = PrAdjustState::initial()->copyWith(
      {.flawRemovalDegree = 0.4, .flawRemovalBodyDegree = 0.2, .retouchDegree = 0.6, .retouchBodyDegree = 0.3});
  const PrAdjustStatePtr target = PrAdjustState::initial()->copyWith({.flawRemovalBodyDegree = 0.1});
  const PrAdjustStatePtr merged = prMergeState(*source, *target, PrSyncSettings{});
  EXPECT_DOUBLE_EQ(merged->flawRemovalDegree, 0.4);
  EXPECT_DOUBLE_EQ(merged->flawRemovalBodyDegree, 0.4);
  EXPECT_DOUBLE_EQ(merged->retouchDegree, 0.6);
  EXPECT_DOUBLE_EQ(merged->retouchBodyDegree, 0.6);
}

TEST(PrSyncSettingsGroups, SwitchesTurnWholeGroupsAndHasAnyFollowsEveryFlag) {
  PrSyncSettings settings;
  EXPECT_TRUE(settings.hasAny());
  EXPECT_FALSE(settings.crop);
  EXPECT_FALSE(settings.rotateFlip);
  settings.setAllPortrait(false);
  EXPECT_FALSE(settings.skin || settings.face || settings.hair || settings.retouchDetail || settings.body);
  EXPECT_TRUE(settings.whiteBalance && settings.calibration);
  settings.setAllColor(false);
  EXPECT_FALSE(settings.whiteBalance || settings.tone || settings.curve || settings.hsl || settings.colorEditor ||
               settings.colorGrading || settings.colorDetail || settings.grain || settings.lens || settings.calibration);
  // The crop flags are off by default, so switching off portrait and colour leaves no flag on.
  EXPECT_FALSE(settings.hasAny());
  // One flag from each of the three groups, set on a new copy of the empty settings, so that
  // hasAny() must find it alone.
  for (bool PrSyncSettings::*flag : {&PrSyncSettings::grain, &PrSyncSettings::rotateFlip, &PrSyncSettings::body}) {
    PrSyncSettings one = settings;
    one.*flag = true;
    EXPECT_TRUE(one.hasAny());
  }
  settings.setAllCrop(true);
  EXPECT_TRUE(settings.crop && settings.rotateFlip);
}

// Sidecar writes under a folder fail; everything else is the real file system.
class FailingSidecarWrites final : public AppFileSystem {
 public:
  explicit FailingSidecarWrites(QString prefix) : _prefix(std::move(prefix)) {}
  AppFsResult<void> writeFileSynced(const QString& path, const QByteArray& bytes) override {
    // The path is compared as a prefix, so a file whose name merely extends the given path fails
    // as well. The error is returned before the real write, so nothing reaches the disk.
    if (path.startsWith(_prefix)) return std::unexpected(AppFsError{QStringLiteral("write"), path, std::make_error_code(std::errc::no_space_on_device)});
    return AppFileSystem::writeFileSynced(path, bytes);
  }

 private:
  QString _prefix;
};

// A source photo's stored changes and what a sync from it should give the target.
struct SourceCase {
  const char* name;
  PrAdjustChanges source;
  // What it stands for depends on the test: the target's crop mark in one, its edited mark in the
  // other.
  bool expected;
};

// Runs syncs on an open page with a recording engine. The tests compare the sidecars, the page's
// marks and the engine's list of renderings before and after syncToSelected().
class PrSyncRunTest : public PrEngineWorkFixture {
 protected:
  // Four photos; the first is current with `source` stored, the given ones selected.
  void openWithSelection(const PrAdjustChanges& source, std::set<int> selected) {
    ids = addShots({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"), QStringLiteral("d.jpg")});
    // Stored before the page opens, so that the adjustments are there when the photo becomes
    // current.
    writeSidecar(ids[0], source);
    open();
    finish(page->makeCurrent(0, std::move(selected)));
  }
  // Closes the page shown, adds a source and a target photo with these sidecars (none: no sidecar), and
  // opens the page on the source with the target selected. The target's id.
  std::int64_t reopenWithSourceAndTarget(const PrAdjustChanges& source, std::optional<PrAdjustChanges> target) {
    // The tests call this in a loop, and from the second pass on a page is still open. It is
    // settled before and after dispose(), so that its pending work has ended before the object
    // goes.
    if (page) {
      settle();
      page->dispose();
      settle();
      page.reset();
    }
    const auto shots = addShots({QStringLiteral("s.jpg"), QStringLiteral("t.jpg")});
    writeSidecar(shots[0], source);
    if (target) writeSidecar(shots[1], *target);
    open();
    // Photos of earlier passes may be in the list too, so the position is looked up by id instead
    // of being assumed.
    const auto indexOf = [this](std::int64_t id) {
      return static_cast<int>(std::ranges::find(page->photos(), id, &PrImage::id) - page->photos().begin());
    };
    finish(page->makeCurrent(indexOf(shots[0]), {indexOf(shots[1])}));
    return shots[1];
  }
  std::vector<std::string> thumbnailsRenderedAroundDeletion(int deleted);
  std::vector<std::int64_t> ids;
};

// Five photos a to e, a current with c and e selected; the photo at `deleted` goes while the sync reads the
// sidecars. The files whose thumbnails were rendered, in order.
std::vector<std::string> PrSyncRunTest::thumbnailsRenderedAroundDeletion(int deleted) {
  ids = addShots({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"), QStringLiteral("d.jpg"),
                  QStringLiteral("e.jpg")});
  writeSidecar(ids[0], {.exposure = 0.3});
  open();
  finish(page->makeCurrent(0, {2, 4}));
  // Opening and selecting may already have rendered something; renderings from this index on
  // belong to the sync or the deletion.
  const std::size_t before = engine.retouches.size();
  // Installed after makeCurrent(), so the source's own loading is not held up; the sync's sidecar
  // reads are.
  sidecarGate = std::make_shared<SharedCompletion>();
  // A second owner: the member is reset further down, and the gate must still exist to be
  // completed.
  const auto gate = sidecarGate;
  bool synced = false;
  // The sync has to be started before the selection is cleared, since it takes its targets, c and
  // e, from the selection.
  auto syncing = flagWhenDone(page->syncToSelected(PrSyncSettings{}), synced);
  page->setSelectedIndices({});  // the deletion takes the pressed photo alone
  bool removed = false;
  auto removing = flagWhenDone(page->deletePhotos(deleted), removed);
  // Waits until the list has gone from five photos to four while the gate is still shut. Without
  // this the sync could finish first, and the deletion would not fall into the batch.
  EXPECT_TRUE(test_support::pumpUntil([&] {
    clock()->advanceBy(0);
    return page->photos().size() == 4;
  }));
  // The member goes first, so that later sidecar reads find no gate; completing it then releases
  // the reads already waiting.
  sidecarGate.reset();
  gate->complete();
  EXPECT_TRUE(test_support::pumpUntil([&] {
    clock()->advanceBy(0);
    return synced && removed;
  }));
  settle();
  std::vector<std::string> rendered;
  for (std::size_t i = before; i < engine.retouches.size(); ++i) {
    // The engine also records other renderings, such as previews; the output's suffix picks out
    // the list's thumbnails. File names are returned because they stay the same when the indices
    // shift.
    if (engine.retouches[i].output.endsWith(QStringLiteral("_thumb_full.jpg"))) {
      rendered.push_back(QFileInfo(engine.retouches[i].input).fileName().toStdString());
    }
  }
  // Holds for either deletion: e was selected and moves from index 4 to 3, yet gets its values,
  // while d, never selected, gets no sidecar. `ids` keeps its five entries, so its indices do not
  // shift.
  EXPECT_DOUBLE_EQ(sidecar(ids[4])->exposure, 0.3);
  EXPECT_FALSE(sidecarExists(ids[3]));
  return rendered;
}

TEST_F(PrSyncRunTest, WritesTheTargetsAndRefreshesTheirMarksHistoriesAndThumbnails) {
  ids = addShots({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"), QStringLiteral("d.jpg")});
  writeSidecar(ids[0], {.flawRemovalDegree = 0.4, .exposure = 0.3, .cropLeft = 0.1, .cropTop = 0.1, .cropRight = 0.9,
                        .cropBottom = 0.9});
  // The target has an exposure to be overwritten, and a crop and flip that the default settings
  // must leave alone.
  writeSidecar(ids[1], {.exposure = -0.5, .cropLeft = 0.2, .cropFlipH = true});
  open();
  finish(page->makeCurrent(1, {}));  // the target gets a history
  finish(page->makeCurrent(0, {2, 1}));
  // Without a history beforehand, the empty one expected after the sync would prove nothing.
  ASSERT_GT(historySize(ids[1]), 0u);
  const std::size_t rendersBefore = engine.retouches.size();

  finish(page->syncToSelected(PrSyncSettings{}));
  settle();

  for (const std::int64_t id : {ids[1], ids[2]}) {
    const PrAdjustStatePtr written = sidecar(id);
    EXPECT_DOUBLE_EQ(written->exposure, 0.3);
    // The source stores no body degree; 0.4 is its face degree, carried over by the merge.
    EXPECT_DOUBLE_EQ(written->flawRemovalBodyDegree, 0.4);
    EXPECT_TRUE(page->editedImageIds().contains(id));
    EXPECT_EQ(historySize(id), 0u);
  }
  // The crop stays each target's own: b keeps its crop mark, c (no sidecar before) has none.
  EXPECT_DOUBLE_EQ(sidecar(ids[1])->cropLeft, 0.2);
  EXPECT_TRUE(sidecar(ids[1])->cropFlipH);
  EXPECT_DOUBLE_EQ(sidecar(ids[2])->cropLeft, 0);
  EXPECT_TRUE(page->cropDisplayInfos().contains(ids[1]));
  EXPECT_FALSE(page->cropDisplayInfos().contains(ids[2]));
  EXPECT_FALSE(sidecarExists(ids[3]));
  EXPECT_EQ(feedback.shown.last(), QStringLiteral("已同步 2 张照片的参数"));
  EXPECT_EQ(feedback.severities.back(), InfoBarSeverity::Success);
  EXPECT_FALSE(page->isSyncing());
  // One rendering for each target and none for the source. This is an assertion because the lines
  // below index into the new entries.
  ASSERT_EQ(engine.retouches.size(), rendersBefore + 2);
  // The selection was given as 2, 1, but the thumbnails come in list order: b, then c.
  EXPECT_EQ(engine.retouches[rendersBefore].input, page->photos()[1].path);
  EXPECT_EQ(engine.retouches[rendersBefore + 1].input, page->photos()[2].path);
  // The thumbnail must be rendered with the merged state that was written, not with the source's
  // state.
  EXPECT_EQ(engine.retouches[rendersBefore].values, PrRetouchParams::fromState(*sidecar(ids[1])).toValueRun());
}

TEST_F(PrSyncRunTest, CropMarksFollowASyncedCropEitherWay) {
  const std::vector<SourceCase> cases{
      {"a cropped source marks the target", {.cropLeft = 0.1, .cropTop = 0.1, .cropRight = 0.9, .cropBottom = 0.9}, true},
      {"an uncropped source clears the mark", {.exposure = 0.2}, false},
  };
  for (const SourceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The target starts with a crop rectangle and a quarter turn, and so with a mark. The first
    // source must keep that mark, the second must remove it.
    const std::int64_t target = reopenWithSourceAndTarget(c.source, PrAdjustChanges{.cropLeft = 0.3, .cropRotation90 = 1});
    ASSERT_TRUE(page->cropDisplayInfos().contains(target));
    PrSyncSettings settings;
    // Turns on both crop flags. With the rectangle alone, the target's own rotation would survive
    // the sync from the uncropped source.
    settings.setAllCrop(true);

    finish(page->syncToSelected(settings));

    EXPECT_EQ(page->cropDisplayInfos().contains(target), c.expected);
    settle();
  }
}

TEST_F(PrSyncRunTest, ATargetWithoutSidecarGetsOneAndCountsAsEditedOnlyWhenItDiffers) {
  // Both sources carry an exposure that is not to be synced; they differ in whether the
  // temperature was changed.
  const std::vector<SourceCase> cases{
      {"changed white balance", {.globalTemperature = 12.0, .exposure = 0.4}, true},
      {"white balance at its initial values", {.exposure = 0.4}, false},
  };
  for (const SourceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int64_t target = reopenWithSourceAndTarget(c.source, std::nullopt);
    PrSyncSettings settings;
    settings.setAllPortrait(false);
    settings.setAllColor(false);
    settings.whiteBalance = true;

    finish(page->syncToSelected(settings));

    // A sidecar is written even if the copied values are the initial ones. The edited mark instead
    // depends on the merged state: a temperature of 12 sets it, an unchanged one does not.
    EXPECT_TRUE(sidecarExists(target));
    EXPECT_DOUBLE_EQ(sidecar(target)->exposure, 0);
    EXPECT_EQ(page->editedImageIds().contains(target), c.expected);
    settle();
  }
}

TEST_F(PrSyncRunTest, ASidecarThatCannotBeWrittenStopsTheSyncAndSaysHowFarItCame) {
  openWithSelection({.exposure = 0.3}, {1, 2, 3});
  const std::size_t rendersBefore = engine.retouches.size();
  // The targets are b, c and d, and the write for c, the middle one, fails. This shows both what
  // is kept from before the failure and what is no longer attempted after it.
  FailingSidecarWrites failing(PrXmpUtil::xmpPath(projectFolder, ids[2]));
  {
    // The failing file system is in place just for the sync; the scope ends before settle(), so
    // thumbnails and checks use the real one.
    const ScopedAppFileSystem installed(failing);
    finish(page->syncToSelected(PrSyncSettings{}));
  }
  settle();

  EXPECT_FALSE(page->isSyncing());
  // The sidecar written before the failure stays: b is not rolled back, and d, which comes after
  // c, is never written.
  EXPECT_DOUBLE_EQ(sidecar(ids[1])->exposure, 0.3);
  EXPECT_FALSE(sidecarExists(ids[3]));
  ASSERT_FALSE(feedback.shown.isEmpty());
  // Only the beginning is compared; it gives the number of photos finished before the failure,
  // here 1.
  EXPECT_TRUE(feedback.shown.last().startsWith(QStringLiteral("同步失败|已同步 1 张照片的参数"))) << feedback.shown.last().toStdString();
  EXPECT_EQ(feedback.severities.back(), InfoBarSeverity::Error);
  // A stopped sync still refreshes what it changed, so b gets its thumbnail and c and d get none.
  ASSERT_EQ(engine.retouches.size(), rendersBefore + 1);
  EXPECT_EQ(engine.retouches.back().input, page->photos()[1].path);
}

TEST_F(PrSyncRunTest, ADeletionDuringTheBatchNeverMovesAThumbnailToAnotherPhoto) {
  // Deleting b moves d to index 2, where c was: d was not synced, c was.
  EXPECT_EQ(thumbnailsRenderedAroundDeletion(1), (std::vector<std::string>{"c.jpg", "e.jpg"}));
}

TEST_F(PrSyncRunTest, ATargetDeletedDuringTheBatchGetsNoThumbnail) {
  // With c gone, e has moved from index 4 to 3 and is still the one rendered, as the targets are
  // followed by photo and not by position.
  EXPECT_EQ(thumbnailsRenderedAroundDeletion(2), std::vector<std::string>{"e.jpg"});
}

TEST_F(PrSyncRunTest, NoSelectionSyncsNothing) {
  openWithSelection({.exposure = 0.3}, {});
  finish(page->syncToSelected(PrSyncSettings{}));
  EXPECT_FALSE(sidecarExists(ids[1]));
  EXPECT_FALSE(page->isSyncing());
  // An empty selection ends the sync without a message here; asking for a selection is left to the
  // footer's button.
  EXPECT_TRUE(feedback.shown.isEmpty());
}

}  // namespace
