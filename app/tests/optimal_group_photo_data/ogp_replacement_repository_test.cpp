// Face replacements: the photo's edit sequence, stored values read into their ranges, upserts and restores
// of original and baked targets, and the lookups the detail screen uses.
#include <gtest/gtest.h>

#include "ogp_data_fixture.h"
#include "optimal_group_photo/data/ogp_blend_seq.h"
#include "optimal_group_photo/data/ogp_replacement_repository.h"

namespace {

using ogp_test::OgpDataFixture;

// Runs the replacement repository on the fixture's database, with rows written either through the
// repository or directly in SQL. SetUp makes one project with two photos: targets mostly lie on
// _image and donors on _other, so a test can tell the target's photo from the source's. addRow
// bypasses the repository, which lets a test store values and sequences that upsert would change.
// Results are then read back through the repository or straight from the columns, to tell what is
// stored from what is converted on reading.
class OgpReplacementRepositoryTest : public OgpDataFixture {
 protected:
  void SetUp() override {
    // The base fixture goes first, since the database, the clock and the add helpers used below
    // come from it.
    OgpDataFixture::SetUp();
    _replacements = std::make_unique<OgpReplacementRepository>(database(), clock());
    _project = addProject(QStringLiteral("p"));
    _image = addImage(_project, QStringLiteral("/a.jpg"));
    _other = addImage(_project, QStringLiteral("/b.jpg"));
  }

  std::int64_t addRow(std::int64_t target, std::int64_t source, std::int64_t blendSeq,
                      std::optional<std::int64_t> bakedTarget = std::nullopt) {
    return write([=, this](SqliteConnection& db) {
      SqliteStatement insert = db.prepare(
          "INSERT INTO ogp_face_replacements (project_id, target_face_id, source_face_id, blend_seq, target_baked_face_id, "
          "updated_at) VALUES (?, ?, ?, ?, ?, 1)");
      insert.bind(1, _project).bind(3, source).bind(4, blendSeq);
      // A target of 0 or less is stored as NULL, so a row can rest on its baked target alone, as
      // addRow(0, donor, 1, otherBaked) does further down.
      if (target > 0) {
        insert.bind(2, target);
      } else {
        insert.bind(2, nullptr);
      }
      if (bakedTarget) {
        insert.bind(5, *bakedTarget);
      } else {
        insert.bind(5, nullptr);
      }
      insert.run();
      return db.lastInsertRowId();
    });
  }
  std::int64_t nextSeq(std::int64_t imageId) {
    return write([imageId](SqliteConnection& db) { return ogpAllocateBlendSeqForImage(db, imageId); });
  }

  std::unique_ptr<OgpReplacementRepository> _replacements;
  std::int64_t _project = 0;
  std::int64_t _image = 0;
  std::int64_t _other = 0;
};

TEST_F(OgpReplacementRepositoryTest, SequenceFollowsReplacementsRepaintsAndBakedTargets) {
  // A photo without any edit starts at 1.
  EXPECT_EQ(nextSeq(_image), 1);
  const std::int64_t a = addFace(_image);
  const std::int64_t b = addFace(_image);
  const std::int64_t donor = addFace(_other);
  // Sequences 3 and 7 leave a gap on purpose: the next number is the highest plus one, 8, and not
  // the row count plus one, 3.
  addRow(a, donor, 3);
  addRow(b, donor, 7);
  EXPECT_EQ(nextSeq(_image), 8);
  // Repaints share the timeline with replacements, so an edit at 9 moves the next number to 10.
  addAiEdit(_image, 9);
  EXPECT_EQ(nextSeq(_image), 10);
  // Giving donors does not advance a photo: the source face of both rows lies on _other, which
  // still starts at 1.
  EXPECT_EQ(nextSeq(_other), 1);

  // A row targeting a baked face counts through the baked face's photo, whatever its anchor.
  const std::int64_t baked = addBakedFace(addBakedImage(_other), _other, std::nullopt);
  addRow(addFace(_image), donor, 12, baked);
  EXPECT_EQ(nextSeq(_other), 13);
}

TEST_F(OgpReplacementRepositoryTest, StoredValuesReadIntoTheirRanges) {
  const std::int64_t target = addFace(_image);
  const std::int64_t donor = addFace(_other);
  addRow(target, donor, 1);
  struct Case {
    const char* column;
    const char* stored;
    double range;
    int mode;
    double sharpen;
  };
  // A missing range reads as 2.3, and small numbers are clamped to 1.5..2.8. Larger ones are
  // percentages of that span: 50 gives 1.5 + 0.5 × 1.3 = 2.15, and 250 stops at the top, 2.8. The
  // stored 10 is still read as a plain range, since 10 percent would give 1.63. Fusion modes are
  // clamped to 0..2 and the sharpen amount to at most 1, with 0.2 for NULL.
  const std::vector<Case> cases{
      {"replace_range", "NULL", 2.3, 0, 0.2},  {"replace_range", "1.0", 1.5, 0, 0.2},
      {"replace_range", "3.5", 2.8, 0, 0.2},   {"replace_range", "10", 2.8, 0, 0.2},
      {"replace_range", "50", 2.15, 0, 0.2},   {"replace_range", "250", 2.8, 0, 0.2},
      {"fusion_mode", "7", 2.3, 2, 0.2},       {"fusion_mode", "-1", 2.3, 0, 0.2},
      {"face_sharpen_amount", "1.7", 2.3, 0, 1.0}, {"face_sharpen_amount", "NULL", 2.3, 0, 0.2},
  };
  for (const Case& c : cases) {
    // One row serves all cases, so each update first resets the columns. The tested column is then
    // named a second time, and SQLite applies the rightmost assignment to a repeated column.
    exec(QStringLiteral("UPDATE ogp_face_replacements SET replace_range = NULL, fusion_mode = 0, face_sharpen_amount = NULL, "
                        "expression_weight = NULL, %1 = %2").arg(QLatin1String(c.column), QLatin1String(c.stored)));
    const std::optional<OgpReplacementPair> pair = await(_replacements->pairForTarget(target, std::nullopt));
    ASSERT_TRUE(pair.has_value());
    const QString label = QStringLiteral("%1 = %2").arg(QLatin1String(c.column), QLatin1String(c.stored));
    EXPECT_NEAR(pair->weights.replaceRange, c.range, 1e-12) << label.toStdString();
    EXPECT_EQ(pair->weights.fusionMode, c.mode) << label.toStdString();
    EXPECT_DOUBLE_EQ(pair->weights.faceSharpenAmount, c.sharpen) << label.toStdString();
    EXPECT_DOUBLE_EQ(pair->weights.expressionWeight, 1.0) << label.toStdString();
    // Compared exactly, not nearly: the project map must convert a stored range just as the single
    // lookup does.
    EXPECT_EQ(await(_replacements->replaceRangeMapForProject(_project)).at(target), pair->weights.replaceRange);
  }
}

TEST_F(OgpReplacementRepositoryTest, UpsertReplacesTheTargetsRowAtTheEndOfTheTimeline) {
  const std::int64_t target = addFace(_image);
  const std::int64_t donor = addFace(_other);
  const std::int64_t other = addFace(_other);
  addRow(target, donor, 4);
  OgpReplacementWeights weights;
  // All three weights lie outside their ranges, and the expectations below show them brought back:
  // 9 to 2, 1.5 to 1.0 and 50 to 2.15.
  weights.fusionMode = 9;
  weights.expressionWeight = 1.5;
  weights.replaceRange = 50;  // a percentage of an older version
  await(_replacements->upsert(_project, target, std::nullopt, other, weights));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_face_replacements")), 1);
  const OgpReplacementPair pair = *await(_replacements->pairForTarget(target, std::nullopt));
  EXPECT_EQ(pair.sourceFaceId, other);
  EXPECT_EQ(pair.blendSeq, 5);  // the replaced row's own 4 still counted
  EXPECT_EQ(pair.weights.fusionMode, 2);
  EXPECT_EQ(pair.weights.expressionWeight, 1.0);
  // Reads the column itself, which shows that the percentage is converted when it is written and
  // not just when it is read.
  EXPECT_NEAR(*queryReal(QStringLiteral("SELECT replace_range FROM ogp_face_replacements")), 2.15, 1e-12);
  // addRow stamps its rows with 1, so the clock's time here comes from the upsert.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT updated_at FROM ogp_face_replacements")), nowMs());

  // A sequence passed in is stored as given, in place of the next free one.
  await(_replacements->upsert(_project, target, std::nullopt, donor, weights, 42));
  EXPECT_EQ(await(_replacements->pairForTarget(target, std::nullopt))->blendSeq, 42);
}

TEST_F(OgpReplacementRepositoryTest, UpsertOfABakedTargetKeepsTheAnchorBesideIt) {
  const std::int64_t anchor = addFace(_image);
  const std::int64_t donor = addFace(_other);
  const std::int64_t bakedImage = addBakedImage(_image);
  const std::int64_t baked = addBakedFace(bakedImage, _image, anchor);
  const std::int64_t otherBaked = addBakedFace(bakedImage, _image, std::nullopt);
  addRow(0, donor, 1, otherBaked);
  // There is one row so far, so the update without a WHERE touches only that one.
  exec(QStringLiteral("UPDATE ogp_face_replacements SET source_baked_face_id = %1").arg(otherBaked));
  await(_replacements->upsert(_project, anchor, baked, donor, OgpReplacementWeights{}));
  // Both rows remain: baked and otherBaked lie on the same baked photo but are separate targets,
  // so the upsert replaces nothing.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_face_replacements")), 2);
  const OgpReplacementPair pair = *await(_replacements->pairForTarget(anchor, baked));
  EXPECT_EQ(pair.targetFaceId, anchor);
  EXPECT_EQ(pair.targetBakedFaceId, baked);
  EXPECT_EQ(pair.sourceBakedFaceId, std::nullopt);
  // The earlier row at 1 counts although it has no anchor, because its baked face belongs to the
  // same photo.
  EXPECT_EQ(pair.blendSeq, 2);
  EXPECT_TRUE(await(_replacements->imageHasReplacements(_image, true)));
  const auto sources = await(_replacements->mapForProject(_project));
  // Baked targets are looked up in the map by their baked id, and the value is the original donor
  // face even for the row that also has a baked source.
  EXPECT_EQ(sources.at(baked), donor);
  EXPECT_EQ(sources.at(otherBaked), donor);

  // A valid anchor does not make up for an unknown baked face, and an unknown original face raises
  // the same error.
  EXPECT_THROW(await(_replacements->upsert(_project, anchor, 999, donor, OgpReplacementWeights{})), OgpMissingTargetFaceError);
  EXPECT_THROW(await(_replacements->upsert(_project, 999, std::nullopt, donor, OgpReplacementWeights{})),
               OgpMissingTargetFaceError);
}

TEST_F(OgpReplacementRepositoryTest, RestorePutsAPairBackAsItWas) {
  const std::int64_t donor = addFace(_other);
  const std::int64_t baked = addBakedFace(addBakedImage(_image), _image, std::nullopt);
  OgpReplacementPair pair;
  pair.sourceFaceId = donor;
  pair.targetBakedFaceId = baked;
  pair.blendSeq = 6;
  pair.weights.expressionControlsJson = QStringLiteral("{\"smile\":0.5}");
  pair.weights.fusionMode = 2;
  await(_replacements->restorePair(pair, _project));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT target_face_id FROM ogp_face_replacements")), -1);
  // The whole pair is compared, so sequence 6, the controls text and the mode all have to come
  // back unchanged. Unlike a plain upsert, a restore allocates no new sequence.
  EXPECT_EQ(*await(_replacements->pairForTarget(0, baked)), pair);
  // The flag selects the kind of target: this row has only a baked one, so the question about
  // originals is answered with no.
  EXPECT_FALSE(await(_replacements->imageHasReplacements(_image, false)));
  EXPECT_TRUE(await(_replacements->imageHasReplacements(_image, true)));
}

TEST_F(OgpReplacementRepositoryTest, RestoringAPhotoIsOneTransaction) {
  const std::int64_t target = addFace(_image);
  const std::int64_t second = addFace(_image);
  const std::int64_t donor = addFace(_other);
  addRow(target, donor, 1);
  OgpReplacementPair good;
  good.targetFaceId = second;
  good.sourceFaceId = donor;
  // The copy differs in its faces only, and its target exists, so the donor is the single reason
  // for the refusal.
  OgpReplacementPair broken = good;
  broken.targetFaceId = target;
  broken.sourceFaceId = 999;  // no such donor: the foreign key refuses it
  // The good pair stands first, so a restore without a transaction could leave it behind, or lose
  // the old row, when the second pair fails.
  EXPECT_ANY_THROW(await(_replacements->restorePairsForImage(false, _image, {good, broken}, _project)));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT target_face_id FROM ogp_face_replacements")), target);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_face_replacements")), 1);

  // The list replaces what the photo had: the row for target is gone although the list does not
  // mention it.
  await(_replacements->restorePairsForImage(false, _image, {good}, _project));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT target_face_id FROM ogp_face_replacements")), second);
}

TEST_F(OgpReplacementRepositoryTest, PhotoPairsAreOrderedBySequenceThenTarget) {
  const std::int64_t a = addFace(_image);
  const std::int64_t b = addFace(_image);
  const std::int64_t c = addFace(_image);
  const std::int64_t donor = addFace(_other);
  // Rows go in as c, b, a with sequences 2, 1, 2. Expected is b first, then a before c, where the
  // tie at 2 is settled by the target id and not by insertion order.
  addRow(c, donor, 2);
  addRow(b, donor, 1);
  addRow(a, donor, 2);
  const std::int64_t baked = addBakedFace(addBakedImage(_image), _image, a);
  const std::int64_t anchorOnOther = addFace(_other);
  // Anchor and baked face lie on different photos here, which shows which of the two each lookup
  // goes by.
  addRow(anchorOnOther, donor, 3, baked);
  std::vector<std::int64_t> targets;
  for (const OgpReplacementPair& pair : await(_replacements->pairsForImageOrdered(_image, false))) targets.push_back(pair.targetFaceId);
  EXPECT_EQ(targets, (std::vector<std::int64_t>{b, a, c}));
  const auto bakedPairs = await(_replacements->pairsForImageOrdered(_image, true));
  ASSERT_EQ(bakedPairs.size(), 1U);
  EXPECT_EQ(bakedPairs.front().targetBakedFaceId, baked);
  EXPECT_EQ(await(_replacements->imageIdsWithReplacementsInProject(_project)), (QSet<std::int64_t>{_image, _other}));
  // The row whose target lies on the donor's own photo is not counted.
  EXPECT_EQ(await(_replacements->countAsDonorOnOtherImages(donor, _other)), 3);
  // Leaving out _image drops the rows of a, b and c, and the row anchored on _other remains. The
  // count goes by the anchor's photo, while the baked listing above goes by the baked face's.
  EXPECT_EQ(await(_replacements->countAsDonorOnOtherImages(donor, _image)), 1);
}

TEST_F(OgpReplacementRepositoryTest, SnapshotsCarryWhatPuttingReplacementsBackNeeds) {
  const std::int64_t target = addFace(_image);
  const std::int64_t donor = addFace(_other);
  const std::int64_t baked = addBakedFace(addBakedImage(_image), _image, target);
  addRow(target, donor, 8, baked);
  exec(QStringLiteral("UPDATE ogp_face_replacements SET expression_controls_json = '{}', fusion_mode = 2"));
  const std::int64_t gone = addFace(_image);
  addRow(gone, donor, 9);
  // With its target face deleted, the second row must not appear among the snapshots, so exactly
  // one is left.
  exec(QStringLiteral("DELETE FROM ogp_faces WHERE id = %1").arg(gone));
  const auto snapshots = await(_replacements->snapshotsForRemap(_project));
  ASSERT_EQ(snapshots.size(), 1U);
  EXPECT_EQ(snapshots[0].targetImageId, _image);
  EXPECT_EQ(snapshots[0].sourceImageId, _other);
  EXPECT_EQ(snapshots[0].blendSeq, 8);
  EXPECT_EQ(snapshots[0].targetBakedFaceId, baked);
  EXPECT_EQ(snapshots[0].weights.expressionControlsJson, QStringLiteral("{}"));
  EXPECT_EQ(snapshots[0].weights.fusionMode, 2);
}

}  // namespace
