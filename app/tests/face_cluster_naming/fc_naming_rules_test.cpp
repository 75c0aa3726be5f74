// The pure rules of naming: similarity of embeddings, greedy pairing of references and persons, the votes
// of word-list candidates, the choice of a reference photo's face, the named cover's file name, and the
// hold on a model pack that is given back exactly once.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "face_cluster/service/fc_model_pack_hold.h"
#include "face_cluster/service/fc_ocr_name_votes.h"
#include "face_cluster/service/fc_reference_pairing.h"
#include "face_cluster/service/fc_reference_photos.h"
#include "run_until_done.h"

namespace {

using Vector = std::vector<float>;

TEST(FcNamingRules, CosineSimilarityIsZeroForVectorsThatCannotBeCompared) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* label;
    Vector a;
    Vector b;
    double expected;
  };
  // Worked: {1,2,3} and {2,4,6} have the product 28 and the lengths √14 and √56, which multiply to
  // 28, giving 1. For one half the product is 1 and the lengths are 1 and 2.
  const std::vector<Case> cases{
      {"same direction", {1, 2, 3}, {2, 4, 6}, 1.0},
      {"orthogonal", {1, 0}, {0, 5}, 0.0},
      {"opposite", {1, -1}, {-2, 2}, -1.0},
      {"exactly one half", {1, 0, 0, 0}, {1, 1, 1, 1}, 0.5},
      {"different lengths", {1, 0}, {1, 0, 0}, 0.0},
      {"both empty", {}, {}, 0.0},
      {"a zero vector", {0, 0}, {1, 1}, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_DOUBLE_EQ(fcCosineSimilarity(c.a, c.b), c.expected);
    // The same value is expected with the arguments swapped.
    EXPECT_DOUBLE_EQ(fcCosineSimilarity(c.b, c.a), c.expected);
  }
  // Checked apart from the table because NaN equals nothing, itself included. It is passed on
  // rather than turned into 0, so the pairing has to turn it away itself.
  EXPECT_TRUE(std::isnan(fcCosineSimilarity(Vector{nan, 1}, Vector{1, 1})));
}

TEST(FcNamingRules, GreedyPairingTakesTheMostSimilarPairsFirstAndUsesEachSideOnce) {
  const Vector e1{1, 0, 0, 0};
  const Vector e2{0, 1, 0, 0};
  const std::vector<FcPersonFeature> persons{{e1, 10}, {e2, 20}};
  // Fills the vector {0.7, 0.65, z, 0} up to length 1, so its similarity is 0.7 to the first
  // person and 0.65 to the second.
  const float z = std::sqrt(1.0F - 0.49F - 0.4225F);
  // Gives length 1 again, on an axis neither person uses: the similarity is 0.49 to the first
  // person and 0 to the second.
  const float justBelow = std::sqrt(1.0F - 0.49F * 0.49F);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* label;
    std::vector<FcReferenceFace> references;
    std::vector<std::pair<std::int64_t, QString>> expected;  // cluster id, name, in pairing order
  };
  // In the first case the pairs rank 0.8, 0.7, 0.65, 0.6. The 0.8 takes person 10, the 0.7 is
  // passed over because that person is used, and the 0.65 gives person 20 to the second reference.
  // The reference {1,1,1,1} is 0.5 from both persons and goes to the one listed first.
  const std::vector<Case> cases{
      {"both match A best: the closer one takes A, the other can only take B",
       {{{0.8F, 0.6F, 0, 0}, "/r/1.jpg", "张三", 0}, {{0.7F, 0.65F, z, 0}, "/r/2.jpg", "张三 (2)", 1}},
       {{10, "张三"}, {20, "张三 (2)"}}},
      {"the later reference is closer to A, so it wins A",
       {{{0.7F, 0.65F, z, 0}, "/r/1.jpg", "甲", 0}, {{0.8F, 0.6F, 0, 0}, "/r/2.jpg", "乙", 1}},
       {{10, "乙"}, {20, "甲"}}},
      {"exactly 0.5 pairs", {{{1, 1, 1, 1}, "/r/1.jpg", "半", 0}}, {{10, "半"}}},
      {"0.49 pairs nobody", {{{0.49F, 0, justBelow, 0}, "/r/1.jpg", "差", 0}}, {}},
      {"another length never pairs", {{{1, 0, 0}, "/r/1.jpg", "短", 0}}, {}},
      {"NaN never pairs", {{{nan, 1, 0, 0}, "/r/1.jpg", "坏", 0}}, {}},
      {"equal similarity keeps reference order",
       {{e1, "/r/1.jpg", "先", 0}, {e1, "/r/2.jpg", "后", 1}}, {{10, "先"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::pair<std::int64_t, QString>> paired;
    for (const FcReferencePair& pair : fcPairReferencesGreedily(persons, c.references)) {
      paired.emplace_back(pair.clusterId, pair.name);
      // The threshold itself still pairs, as the case of exactly 0.5 shows.
      EXPECT_GE(pair.sim, kFcReferencePairingThreshold);
    }
    EXPECT_EQ(paired, c.expected);
  }
}

TEST(FcNamingRules, VotesGoToTheMostNamedThenTheLongestThenTheFirst) {
  struct Case {
    const char* label;
    QStringList votes;
    std::optional<QString> winner;
  };
  // In the code point case "𠀋" takes two UTF-16 units, so both names are three units long. Counted
  // that way they would tie and the first voted would win; counted in code points it is 2 against
  // 3.
  const std::vector<Case> cases{
      {"two each: the longer name", {"王芳", "王芳芳", "王芳芳", "王芳"}, QStringLiteral("王芳芳")},
      {"three against two", {"王芳", "王芳芳", "王芳", "王芳芳", "王芳"}, QStringLiteral("王芳")},
      {"equal votes and length: the first voted", {"李雷", "王芳", "王芳", "李雷"}, QStringLiteral("李雷")},
      {"length counts code points", {"𠀋一", "王二三"}, QStringLiteral("王二三")},
      {"white space is trimmed before counting", {" 王芳", "王芳 ", "王芳芳"}, QStringLiteral("王芳")},
      {"blank names count nothing", {"  ", ""}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FcOcrNameVotes votes;
    for (const QString& name : c.votes) votes.add(name);
    EXPECT_EQ(votes.winner(), c.winner);
    EXPECT_EQ(votes.isEmpty(), !c.winner.has_value());
  }
  // The return value of add is the number of votes the trimmed name now has, or 0 when a blank
  // name was ignored.
  FcOcrNameVotes counted;
  EXPECT_EQ(counted.add(QStringLiteral("王芳")), 1);
  EXPECT_EQ(counted.add(QStringLiteral(" 王芳 ")), 2);
  EXPECT_EQ(counted.add(QStringLiteral(" ")), 0);
}

// The box starts at the origin, so its area is simply width times height.
bridge::FaceDetection face(float score, float width, float height) {
  bridge::FaceDetection detection;
  detection.score = score;
  detection.box = {0, 0, width, height};
  return detection;
}

TEST(FcNamingRules, ReferenceFaceIsTheSurestOrTheLargestOfTheMatchingPhoto) {
  bridge::ImageFaceResult other;
  other.image_path = "/r/other.jpg";
  // This photo comes first and has the highest score of all, so a lookup that missed the wanted
  // path would show up as {9}.
  other.faces = {face(0.99F, 50, 50)};
  other.embeddings = {{9}};
  bridge::ImageFaceResult photo;
  // Reduces to /r/photo.jpg, so it is found only if paths are compared in normalised form.
  photo.image_path = "/r/./sub/../photo.jpg";
  photo.faces = {face(0.6F, 10, 10), face(0.95F, 20, 20), face(0.7F, 40, 40), face(0.8F, 40, 40)};
  // Each embedding holds the position of its face, so the expected vector tells which face was
  // chosen.
  photo.embeddings = {{1}, {2}, {3}, {4}};
  bridge::ClusterResult result;
  result.success = true;
  result.image_results = {other, photo};

  EXPECT_EQ(fcReferenceFaceFeature(result, "/r/photo.jpg", FcReferenceFaceRule::HighestScore), Vector{2});
  // Equal largest boxes: the higher score.
  EXPECT_EQ(fcReferenceFaceFeature(result, "/r/photo.jpg", FcReferenceFaceRule::LargestBox), Vector{4});
  // No image result for the path: the first one.
  EXPECT_EQ(fcReferenceFaceFeature(result, "/r/elsewhere.jpg", FcReferenceFaceRule::HighestScore), Vector{9});

  bridge::ClusterResult failed = result;
  // The image results are still there, but a result marked as failed gives no feature.
  failed.success = false;
  EXPECT_EQ(fcReferenceFaceFeature(failed, "/r/photo.jpg", FcReferenceFaceRule::HighestScore), std::nullopt);
  bridge::ClusterResult faceless;
  faceless.success = true;
  faceless.image_results = {bridge::ImageFaceResult{}};
  EXPECT_EQ(fcReferenceFaceFeature(faceless, "/r/photo.jpg", FcReferenceFaceRule::LargestBox), std::nullopt);
  bridge::ClusterResult empty;
  empty.success = true;
  EXPECT_EQ(fcReferenceFaceFeature(empty, "/r/photo.jpg", FcReferenceFaceRule::LargestBox), std::nullopt);
  bridge::ClusterResult noEmbedding = result;
  // Leaves one embedding for four faces. The surest face is the second and now has none, so the
  // answer is empty rather than another face's embedding.
  noEmbedding.image_results[1].embeddings.resize(1);
  EXPECT_EQ(fcReferenceFaceFeature(noEmbedding, "/r/photo.jpg", FcReferenceFaceRule::HighestScore), std::nullopt);
}

TEST(FcNamingRules, ReferencePhotoNamesAndNamedCoverFileNames) {
  for (const char* path : {"/a/b.jpg", "/a/b.JPEG", "/a/张三.Png"}) EXPECT_TRUE(fcIsReferencePhotoName(path)) << path;
  // The extension needs its dot, and only the last one counts, so b.jpg.txt is refused.
  for (const char* path : {"/a/b.gif", "/a/jpg", "/a/b.jpg.txt", ""}) EXPECT_FALSE(fcIsReferencePhotoName(path)) << path;

  struct Case {
    std::int64_t clusterId;
    const char* name;
    const char* source;
    const char* expected;
  };
  // A run of spaces becomes one underscore, while each forbidden character gets its own, so "c*?"
  // ends as "c__". A leading dot is replaced too. The extension comes from the source in lower
  // case, or is jpg when the source has none.
  const Case cases[] = {
      {17, "王 小明", "/r/x.PNG", "17_王_小明.png"},
      {3, "a/b:c*?", "/r/y.jpeg", "3_a_b_c__.jpeg"},
      {4, ".隐藏", "/r/z", "4__隐藏.jpg"},
      {5, "张三  (2)", "/r/张三 (2).jpg", "5_张三_(2).jpg"},
  };
  for (const Case& c : cases) EXPECT_EQ(fcNamedCoverFileName(c.clusterId, c.name, c.source), c.expected) << c.name;
}

TEST(FcNamingRules, PackHoldGivesBackExactlyWhatItTookOnce) {
  std::vector<QString> calls;
  // Captured by reference and read at each call, so setting it later changes what the same packs
  // do.
  bool failTake = false;
  FcModelPacks packs;
  packs.ensurePack = [&](QString name) -> QCoro::Task<> {
    calls.push_back(QStringLiteral("ensure:") + name);
    if (failTake) throw std::runtime_error("加载失败");
    co_return;
  };
  packs.releasePack = [&](QString name) -> QCoro::Task<> {
    calls.push_back(QStringLiteral("release:") + name);
    co_return;
  };

  FcModelPackHold hold(packs);
  test_support::runUntilDone(hold.release());
  EXPECT_TRUE(calls.empty()) << "nothing held, nothing given back";
  test_support::runUntilDone(hold.take(QStringLiteral("ocr")));
  EXPECT_TRUE(hold.isHeld());
  test_support::runUntilDone(hold.release());
  // The second release finds nothing held and must not reach releasePack again.
  test_support::runUntilDone(hold.release());
  EXPECT_EQ(calls, (std::vector<QString>{"ensure:ocr", "release:ocr"}));

  calls.clear();
  failTake = true;
  FcModelPackHold failing(packs);
  EXPECT_THROW(test_support::runUntilDone(failing.take(QStringLiteral("ocr"))), std::runtime_error);
  EXPECT_FALSE(failing.isHeld());
  // A take that threw holds nothing, so no release may follow the recorded ensure.
  test_support::runUntilDone(failing.release());
  EXPECT_EQ(calls, (std::vector<QString>{"ensure:ocr"}));

  // With no pack functions set, take must fail with a runtime_error and leave nothing held.
  FcModelPackHold without(FcModelPacks{});
  EXPECT_THROW(test_support::runUntilDone(without.take(QStringLiteral("ocr"))), std::runtime_error);
  EXPECT_FALSE(without.isHeld());
}

}  // namespace
