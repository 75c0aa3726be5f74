// The per-photo undo history: push, undo, redo, the 50-op limit, and the order of ops rebuilt from stored rows.
#include <gtest/gtest.h>

#include <vector>

#include "optimal_group_photo/service/ogp_edit_history.h"
#include "optimal_group_photo/service/ogp_edit_ops.h"

namespace {

// The points are the same for all strokes, so the sequence number alone tells the operations
// apart.
OgpEditOp strokeOp(std::int64_t seq) {
  OgpRetouchStroke stroke;
  stroke.points = {1, 2};
  stroke.commitSeq = seq;
  return OgpStrokeEditOp{stroke};
}

// If the operation holds another kind, std::get throws and the test fails instead of comparing a
// wrong number.
std::int64_t strokeSeq(const OgpEditOp& op) { return std::get<OgpStrokeEditOp>(op).stroke.commitSeq; }

std::vector<std::int64_t> strokeSeqs(const std::vector<OgpEditOp>& ops) {
  std::vector<std::int64_t> seqs;
  for (const OgpEditOp& op : ops) seqs.push_back(strokeSeq(op));
  return seqs;
}

TEST(OgpImageEditHistory, NewHistoryHasNothingToUndoAndPushLeavesNothingToRedo) {
  OgpImageEditHistory history;
  EXPECT_FALSE(history.undo());
  // Only the bootstrap test below expects the loaded flag to be set; a new history starts without
  // it.
  EXPECT_FALSE(history.isLoaded());
  history.push(strokeOp(1));
  EXPECT_FALSE(history.redo());
  // The cursor is the index of the last operation in effect, so one push puts it at 0.
  EXPECT_EQ(history.cursor(), 0);
}

TEST(OgpImageEditHistory, PushAfterUndoDropsTheUndoneOps) {
  OgpImageEditHistory history;
  for (std::int64_t seq : {1, 2, 3}) history.push(strokeOp(seq));
  EXPECT_EQ(strokeSeq(*history.undo()), 3);
  EXPECT_EQ(strokeSeq(*history.undo()), 2);
  EXPECT_EQ(history.redoDepth(), 2u);
  // After two undos only operation 1 is in effect. The push cuts off 2 and 3 before appending 4,
  // leaving 1,4 with the cursor at index 1.
  history.push(strokeOp(4));
  EXPECT_EQ(strokeSeqs(history.ops()), (std::vector<std::int64_t>{1, 4}));
  EXPECT_EQ(history.cursor(), 1);
  EXPECT_EQ(history.redoDepth(), 0u);
}

TEST(OgpImageEditHistory, RedoGivesBackTheLastUndoneFirst) {
  OgpImageEditHistory history;
  for (std::int64_t seq : {1, 2, 3}) history.push(strokeOp(seq));
  (void)history.undo();
  (void)history.undo();
  EXPECT_EQ(strokeSeq(*history.redo()), 2);
  EXPECT_EQ(history.cursor(), 1);
  EXPECT_EQ(strokeSeq(*history.redo()), 3);
  // A redo at the end gives nothing and leaves the cursor on the last index, 2.
  EXPECT_FALSE(history.redo());
  EXPECT_EQ(history.cursor(), 2);
}

TEST(OgpImageEditHistory, TheFiftyFirstPushDropsTheOldest) {
  OgpImageEditHistory history;
  for (std::int64_t seq = 1; seq <= 51; ++seq) history.push(strokeOp(seq));
  EXPECT_EQ(history.ops().size(), 50u);
  EXPECT_EQ(strokeSeq(history.ops().front()), 2);
  // Dropping operation 1 shifts the rest down by one, so the cursor stays on the newest operation
  // at index 49 instead of reaching 50.
  EXPECT_EQ(history.cursor(), 49);
}

TEST(OgpImageEditHistory, BootstrapOrdersEqualSequencesPairThenAiEditThenStroke) {
  OgpReplacementPair pair;
  pair.targetFaceId = 7;
  pair.targetBakedFaceId = 70;
  pair.blendSeq = 5;
  OgpReplacementPair earlier;
  earlier.targetFaceId = 8;
  earlier.blendSeq = 2;
  OgpAiInpaintEdit edit;
  edit.id = 3;
  edit.blendSeq = 5;
  OgpRetouchStroke stroke;
  stroke.commitSeq = 5;
  OgpRetouchStroke first;
  first.commitSeq = 1;

  // Pairs and strokes are passed in descending order to show that the function sorts. The result
  // is stroke 1, pair 2, and then the three entries numbered 5, where the kind decides: pair, AI
  // edit, stroke.
  const std::vector<OgpEditOp> ops = ogpBootstrapEditOpsFromPersisted({edit}, {pair, earlier}, {stroke, first});
  ASSERT_EQ(ops.size(), 5u);
  EXPECT_EQ(std::get<OgpStrokeEditOp>(ops[0]).stroke.commitSeq, 1);
  EXPECT_EQ(std::get<OgpFaceFusionEditOp>(ops[1]).pair, earlier);
  const auto& face = std::get<OgpFaceFusionEditOp>(ops[2]);
  EXPECT_EQ(face.targetFaceKey, 70) << "the baked target is the key";
  // An operation rebuilt from stored rows knows no earlier pair, so undoing it can only remove the
  // replacement.
  EXPECT_FALSE(face.previousPair);
  EXPECT_EQ(std::get<OgpAiInpaintEditOp>(ops[3]).aiEdit.id, 3);
  EXPECT_EQ(std::get<OgpStrokeEditOp>(ops[4]).stroke.commitSeq, 5);

  OgpImageEditHistory history;
  history.loadBootstrap(ops);
  EXPECT_TRUE(history.isLoaded());
  // All five operations count as applied, so the cursor is on the last one and each can be undone.
  EXPECT_EQ(history.cursor(), 4);
}

TEST(OgpEditOps, PrunedStrokesAreThoseMissingAfterwards) {
  OgpRetouchStroke a;
  a.commitSeq = 1;
  OgpRetouchStroke b;
  b.commitSeq = 2;
  OgpRetouchStroke c;
  c.commitSeq = 3;
  // The remaining strokes are given in another order, which must not make them look pruned.
  EXPECT_EQ(ogpDiffPrunedStrokes({a, b, c}, {c, a}), std::vector<OgpRetouchStroke>{b});
  EXPECT_TRUE(ogpDiffPrunedStrokes({a}, {a}).empty());
}

}  // namespace
