// Undo and redo of each edit kind on a real database with a context that records what the controller is
// asked to do: stroke lists, replacement rows of original and baked targets, AI edit rows, and the order of
// the preview regeneration.
#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <vector>

#include "ogp_data_fixture.h"
#include "optimal_group_photo/data/ogp_ai_inpaint_edit_repository.h"
#include "optimal_group_photo/data/ogp_replacement_repository.h"
#include "optimal_group_photo/service/ogp_edit_applicator.h"

namespace {

// The sequence number also goes into the points, so strokes with different numbers differ in their
// data too, and the whole-stroke comparisons of the batch test can tell them apart.
OgpRetouchStroke seqStroke(std::int64_t seq) {
  OgpRetouchStroke stroke;
  stroke.points = {static_cast<float>(seq), 1};
  stroke.commitSeq = seq;
  return stroke;
}

QString seqsText(const std::vector<OgpRetouchStroke>& strokes) {
  QStringList seqs;
  for (const OgpRetouchStroke& s : strokes) seqs << QString::number(s.commitSeq);
  return seqs.join(',');
}

// The controller's side of an undo or redo: the photo's strokes in memory and a log of every call.
struct RecordingEditContext {
  // Stands in for the photo's strokes in memory. It carries over from one operation to the next,
  // so a test seeds it first and later sees what an undo followed by a redo leaves behind.
  std::vector<OgpRetouchStroke> strokes;
  QStringList log;

  // Every callback captures this recorder by pointer, so the recorder has to outlive the operation
  // that uses the context. QCoro tasks start running as soon as they are called, so an entry is
  // logged at the moment of the call and the log shows the true call order.
  OgpEditApplyContext context(std::int64_t imageId) {
    OgpEditApplyContext c;
    c.imageId = imageId;
    c.regenerateFusedPreview = [this](std::int64_t id, OgpProgressCallback) -> QCoro::Task<> {
      log << QStringLiteral("regenerate %1").arg(id);
      co_return;
    };
    c.strokesFor = [this](std::int64_t) { return strokes; };
    // The new list is moved into the member before logging, so the log text has to be read from
    // the member; the parameter is moved-from by then.
    c.setStrokes = [this](std::int64_t, std::vector<OgpRetouchStroke> next) {
      strokes = std::move(next);
      log << QStringLiteral("strokes %1").arg(seqsText(strokes));
    };
    c.saveStrokes = [this](std::int64_t id) -> QCoro::Task<> {
      log << QStringLiteral("save %1").arg(id);
      co_return;
    };
    c.onPairRestored = [this](const OgpReplacementPair& pair) {
      log << QStringLiteral("pair %1<-%2").arg(pair.activeTargetKey()).arg(pair.sourceFaceId);
    };
    c.clearReplacementMeta = [this](std::int64_t key) { log << QStringLiteral("clear %1").arg(key); };
    c.refreshImageEditFlags = [this](std::int64_t id) -> QCoro::Task<> {
      log << QStringLiteral("refresh %1").arg(id);
      co_return;
    };
    c.loadReplacementState = [this]() -> QCoro::Task<> {
      log << QStringLiteral("reload");
      co_return;
    };
    return c;
  }
};

// The repositories are declared before the applicator built from them, so the applicator is
// destroyed first, while they still exist.
class OgpEditApplicatorTest : public ogp_test::OgpDataFixture {
 protected:
  // The base set-up has to run first because the database and the clock come from it. The target
  // face lies on one photo and both donors on another, and each row needs the id of the one
  // inserted before it.
  void SetUp() override {
    OgpDataFixture::SetUp();
    _replacements = std::make_unique<OgpReplacementRepository>(database(), clock());
    _aiEdits = std::make_unique<OgpAiInpaintEditRepository>(database(), clock());
    _project = addProject(QStringLiteral("p"));
    _image = addImage(_project, QStringLiteral("/a.jpg"));
    _donorImage = addImage(_project, QStringLiteral("/b.jpg"));
    _target = addFace(_image);
    _donor = addFace(_donorImage);
    _otherDonor = addFace(_donorImage);
    _applicator = std::make_unique<OgpImageEditApplicator>(*_replacements, *_aiEdits, _project);
  }

  // Each call builds a fresh context, but all of them write to the same recorder, so the log grows
  // across operations until a test clears it.
  void apply(OgpEditOp op) { await(_applicator->applyOp(std::move(op), _recorder.context(_image))); }
  void revert(OgpEditOp op) { await(_applicator->revertOp(std::move(op), _recorder.context(_image))); }

  // The target and the blend sequence are fixed, so two pairs made here differ only in their donor
  // or baked target. A test that needs another target overwrites the field afterwards.
  OgpReplacementPair pairOf(std::int64_t source, std::optional<std::int64_t> bakedTarget = std::nullopt) {
    OgpReplacementPair pair;
    pair.targetFaceId = _target;
    pair.sourceFaceId = source;
    pair.blendSeq = 4;
    pair.targetBakedFaceId = bakedTarget;
    return pair;
  }

  // Counts the whole table without filtering by target, so a stale row left beside the expected
  // one makes the check fail.
  std::int64_t replacementRows() { return queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_face_replacements")); }
  // Looks up by the original target face, not the baked one. It does not notice duplicates, which
  // is why the tests check the row count beside it.
  std::int64_t sourceOfTarget() {
    return queryInt(QStringLiteral("SELECT source_face_id FROM ogp_face_replacements WHERE target_face_id = %1").arg(_target));
  }
  std::int64_t aiEditRows() { return queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_ai_inpaint_edits")); }

  std::unique_ptr<OgpReplacementRepository> _replacements;
  std::unique_ptr<OgpAiInpaintEditRepository> _aiEdits;
  std::unique_ptr<OgpImageEditApplicator> _applicator;
  RecordingEditContext _recorder;
  std::int64_t _project = 0;
  std::int64_t _image = 0;
  std::int64_t _donorImage = 0;
  std::int64_t _target = 0;
  std::int64_t _donor = 0;
  std::int64_t _otherDonor = 0;
};

TEST_F(OgpEditApplicatorTest, StrokeRedoInsertsInSequenceOrderOnceAndUndoRemovesIt) {
  _recorder.strokes = {seqStroke(1), seqStroke(5)};
  // The stroke numbered 3 has to land between 1 and 5 instead of at the end. Comparing the entire
  // log also shows that a stroke edit asks for neither a preview regeneration nor a flag refresh.
  apply(OgpStrokeEditOp{seqStroke(3)});
  EXPECT_EQ(_recorder.log, (QStringList{"strokes 1,3,5", QStringLiteral("save %1").arg(_image)}));

  _recorder.log.clear();
  apply(OgpStrokeEditOp{seqStroke(3)});
  EXPECT_TRUE(_recorder.log.isEmpty()) << "a stroke already there is neither set nor saved";

  // Getting exactly 1,5 back also confirms that the repeated redo above did not leave a second
  // copy of stroke 3.
  revert(OgpStrokeEditOp{seqStroke(3)});
  EXPECT_EQ(_recorder.log, (QStringList{"strokes 1,5", QStringLiteral("save %1").arg(_image)}));
}

TEST_F(OgpEditApplicatorTest, AiEditUndoDeletesTheRowAndRedoPutsItBackWithItsId) {
  const std::int64_t editId = addAiEdit(_image, 7, QStringLiteral(".ogp_preview/patches/ai_inpaint_1.png"));
  // The edit is read back from the database instead of being built by hand, so the comparison
  // after the redo covers each stored field as well as the id.
  const OgpAiInpaintEdit edit = *await(_aiEdits->editById(editId));
  revert(OgpAiInpaintEditOp{edit});
  EXPECT_EQ(aiEditRows(), 0);
  apply(OgpAiInpaintEditOp{edit});
  EXPECT_EQ(*await(_aiEdits->editById(editId)), edit);
  // Undo and redo make the same two calls in the same order: the preview first, then the flags.
  const QString regenerate = QStringLiteral("regenerate %1").arg(_image);
  const QString refresh = QStringLiteral("refresh %1").arg(_image);
  EXPECT_EQ(_recorder.log, (QStringList{regenerate, refresh, regenerate, refresh}));
}

TEST_F(OgpEditApplicatorTest, UndoOfABakedTargetWithoutAnEarlierPairDeletesByTheBakedFace) {
  const std::int64_t bakedImage = addBakedImage(_image);
  const std::int64_t baked = addBakedFace(bakedImage, _image, _target);
  const OgpReplacementPair pair = pairOf(_donor, baked);
  await(_replacements->restorePair(pair, _project));
  // Without a row to begin with, the count of zero after the undo would prove nothing.
  ASSERT_EQ(replacementRows(), 1);
  // The key is the baked face and there is no earlier pair, so the undo has nothing to put back
  // and must delete the row. The first log entry then has to name the baked id, not the original
  // target.
  revert(OgpFaceFusionEditOp{baked, std::nullopt, pair, {}, {}});
  EXPECT_EQ(replacementRows(), 0);
  EXPECT_EQ(_recorder.log.first(), QStringLiteral("clear %1").arg(baked));
}

TEST_F(OgpEditApplicatorTest, UndoOfAFaceEditPutsBackTheEarlierPairStrokesAndPatches) {
  const OgpReplacementPair before = pairOf(_otherDonor);
  const OgpReplacementPair after = pairOf(_donor);
  // Only the later pair is stored, as the table stands once the edit has been made. The undo has
  // to swap its donor for the earlier one.
  await(_replacements->restorePair(after, _project));
  const std::int64_t editId = addAiEdit(_image, 2);
  const OgpAiInpaintEdit removed = *await(_aiEdits->editById(editId));
  // The edit is added, read and removed again, so the operation carries a real row with its id
  // while the table no longer holds it.
  await(_aiEdits->removeByIdKeepPatch(editId));
  _recorder.strokes = {seqStroke(2), seqStroke(9)};

  // The operation's strokes come unsorted, and number 2 is already in memory. Merging 6 and 2 into
  // 2,9 must give 2,6,9: sorted, with 2 kept once.
  revert(OgpFaceFusionEditOp{_target, before, after, {seqStroke(6), seqStroke(2)}, {removed}});
  EXPECT_EQ(sourceOfTarget(), _otherDonor);
  EXPECT_EQ(replacementRows(), 1);
  EXPECT_EQ(*await(_aiEdits->editById(editId)), removed);
  // The order matters here: the pair and the strokes are in place before the preview is
  // regenerated, and the flags are refreshed last.
  EXPECT_EQ(_recorder.log, (QStringList{QStringLiteral("pair %1<-%2").arg(_target).arg(_otherDonor), "strokes 2,6,9",
                                        QStringLiteral("save %1").arg(_image), QStringLiteral("regenerate %1").arg(_image),
                                        QStringLiteral("refresh %1").arg(_image)}));

  _recorder.log.clear();
  // The redo takes out both listed strokes, 2 as well as 6, so only 9 stays, although 2 was in
  // memory before the undo began.
  apply(OgpFaceFusionEditOp{_target, before, after, {seqStroke(6), seqStroke(2)}, {removed}});
  EXPECT_EQ(sourceOfTarget(), _donor);
  EXPECT_EQ(aiEditRows(), 0);
  EXPECT_EQ(_recorder.log, (QStringList{QStringLiteral("pair %1<-%2").arg(_target).arg(_donor), "strokes 9",
                                        QStringLiteral("save %1").arg(_image), QStringLiteral("regenerate %1").arg(_image),
                                        QStringLiteral("refresh %1").arg(_image)}));
}

TEST_F(OgpEditApplicatorTest, FaceEditWithoutPrunedStrokesLeavesTheStrokesFileAlone) {
  const OgpReplacementPair pair = pairOf(_donor);
  apply(OgpFaceFusionEditOp{_target, std::nullopt, pair, {}, {}});
  // The filter matches substrings, so a save for whatever image id would show up here.
  EXPECT_EQ(_recorder.log.filter(QStringLiteral("save")), QStringList{});
  revert(OgpFaceFusionEditOp{_target, std::nullopt, pair, {}, {}});
  EXPECT_EQ(replacementRows(), 0);
  // The log is not cleared between redo and undo, so the single entry shows that only the undo
  // clears. With no baked face, the key is the original target.
  EXPECT_EQ(_recorder.log.filter(QStringLiteral("clear")), (QStringList{QStringLiteral("clear %1").arg(_target)}));
}

TEST_F(OgpEditApplicatorTest, BatchRedoAndUndoReplaceThePhotosRowsAndReloadLast) {
  const std::int64_t second = addFace(_image);
  OgpReplacementPair secondPair = pairOf(_otherDonor);
  secondPair.targetFaceId = second;
  const std::int64_t keptEdit = addAiEdit(_image, 1);
  const OgpAiInpaintEdit kept = *await(_aiEdits->editById(keptEdit));
  // In order: the photo, the pairs and AI edits from before the batch, the pairs the batch made,
  // and the strokes it pruned. The two pair lists name different targets, so replacing the rows
  // must delete as well as insert.
  const OgpBatchFusionEditOp batch{_image, {pairOf(_donor)}, {kept}, {secondPair}, {seqStroke(3)}};
  await(_replacements->restorePair(pairOf(_donor), _project));
  _recorder.strokes = {seqStroke(1), seqStroke(3)};

  apply(batch);
  // One row, and it belongs to the second face: the earlier pair of the first target was removed,
  // not kept beside the new one.
  EXPECT_EQ(replacementRows(), 1);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT target_face_id FROM ogp_face_replacements")), second);
  EXPECT_EQ(_recorder.strokes, std::vector<OgpRetouchStroke>{seqStroke(1)});
  EXPECT_EQ(_recorder.log.last(), QStringLiteral("reload"));

  // Makes the table differ from the state before the batch: the kept edit is missing and a newer
  // one is present. The undo has to drop the newer row and restore the old one under its id, which
  // gives a count of one.
  await(_aiEdits->removeByIdKeepPatch(keptEdit));
  addAiEdit(_image, 8);
  _recorder.log.clear();
  revert(batch);
  EXPECT_EQ(sourceOfTarget(), _donor);
  EXPECT_EQ(replacementRows(), 1);
  EXPECT_EQ(aiEditRows(), 1);
  EXPECT_EQ(*await(_aiEdits->editById(keptEdit)), kept);
  EXPECT_EQ(_recorder.strokes, (std::vector<OgpRetouchStroke>{seqStroke(1), seqStroke(3)}));
  // The reload comes after every write and after the preview and the flags. The exact comparison
  // also rules out a separate clear call for the second face.
  EXPECT_EQ(_recorder.log,
            (QStringList{QStringLiteral("pair %1<-%2").arg(_target).arg(_donor), "strokes 1,3",
                         QStringLiteral("save %1").arg(_image), QStringLiteral("regenerate %1").arg(_image),
                         QStringLiteral("refresh %1").arg(_image), "reload"}));
}

}  // namespace
