// The pure rules behind the clustered view: default person names, person list orders, scene tabs and the
// person list's scroll offsets.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "face_cluster/controller/fc_cluster_scroll_controller.h"
#include "face_cluster/service/fc_cluster_sort.h"
#include "face_cluster/service/fc_default_cluster_name.h"
#include "face_cluster/controller/fc_scene_tabs.h"

namespace {

// The name is optional so that a person without a name and one with an empty name can be told
// apart in the cases below.
ClusterModel cluster(std::int64_t id, std::optional<QString> name, bool isolated = false, std::int64_t imageCount = 0,
                     std::optional<double> confidence = std::nullopt) {
  ClusterModel model;
  model.id = id;
  model.name = std::move(name);
  model.isIsolated = isolated;
  model.imageCount = imageCount;
  model.averageConfidence = confidence;
  return model;
}

struct NameCase {
  const char* label;
  std::vector<ClusterModel> clusters;
  QString expected;
};

// The rule is the largest number found plus one, starting from 0. In the first case the names give
// 3, nothing and 12, and the isolated 40 is skipped, so the result is 13. A name with two numbers
// gives its first: 2 and not 9, so the other person's 5 wins and the result is 6. Digits that
// overflow count as 0, which leaves 4 and gives 5.
TEST(FcDefaultClusterName, TakesOneMoreThanTheLargestNumberOfAConfirmedPerson) {
  const std::vector<NameCase> cases = {
      {"numbers anywhere in the name, isolated ignored",
       {cluster(1, QStringLiteral("人物3")), cluster(2, QStringLiteral("张三")), cluster(3, QStringLiteral("新人物12")),
        cluster(4, QStringLiteral("人物40"), true)},
       QStringLiteral("人物13")},
      {"no numbered name", {cluster(1, QStringLiteral("张三")), cluster(2, std::nullopt), cluster(3, QString())},
       QStringLiteral("人物1")},
      {"no persons at all", {}, QStringLiteral("人物1")},
      {"only the first match of a name counts",
       {cluster(1, QStringLiteral("人物2和人物9")), cluster(2, QStringLiteral("人物5"))}, QStringLiteral("人物6")},
      {"the prefix needs digits right after it", {cluster(1, QStringLiteral("人物 8")), cluster(2, QStringLiteral("人8"))},
       QStringLiteral("人物1")},
      {"leading zeros read as the number", {cluster(1, QStringLiteral("人物007"))}, QStringLiteral("人物8")},
      {"digits too large to read count as 0",
       {cluster(1, QStringLiteral("人物99999999999999999999999")), cluster(2, QStringLiteral("人物4"))},
       QStringLiteral("人物5")},
  };
  // The label is printed on failure, because several cases expect the same name and the values
  // alone would not tell them apart.
  for (const NameCase& testCase : cases)
    EXPECT_EQ(nextFcDefaultClusterName(testCase.clusters), testCase.expected) << testCase.label;
}

std::vector<std::int64_t> idsOf(const std::vector<ClusterModel>& clusters) {
  std::vector<std::int64_t> ids;
  for (const ClusterModel& model : clusters) ids.push_back(model.id);
  return ids;
}

TEST(FcClusterSort, SortsConfirmedPersonsAndKeepsIsolatedClustersAfterThemInTheirOrder) {
  // Distinct keys, so the expected order is unique whatever the sort's stability.
  const std::vector<ClusterModel> input = {
      cluster(1, std::nullopt, false, 5, 0.7),  cluster(9, std::nullopt, true, 50, 0.99),
      cluster(2, std::nullopt, false, 30, std::nullopt), cluster(3, std::nullopt, false, 10, 0.9),
      cluster(8, std::nullopt, true, 1, 0.1),   cluster(4, std::nullopt, false, 20, 0.2),
  };
  struct Case {
    ClusterSortType type;
    ClusterSortOrder order;
    std::vector<std::int64_t> expected;
  };
  // By count the persons are 2 (30), 4 (20), 3 (10) and 1 (5). Clusters 9 and 8 keep their input
  // order at the end in both directions, although 9 has the highest count and the highest
  // confidence of the whole input.
  const std::vector<Case> cases = {
      {ClusterSortType::imageCount, ClusterSortOrder::descending, {2, 4, 3, 1, 9, 8}},
      {ClusterSortType::imageCount, ClusterSortOrder::ascending, {1, 3, 4, 2, 9, 8}},
      // A missing mean confidence counts as 0.
      {ClusterSortType::confidence, ClusterSortOrder::descending, {3, 1, 4, 2, 9, 8}},
      {ClusterSortType::confidence, ClusterSortOrder::ascending, {2, 4, 1, 3, 9, 8}},
  };
  for (const Case& testCase : cases)
    EXPECT_EQ(idsOf(sortFcClusters(input, testCase.type, testCase.order)), testCase.expected)
        << static_cast<int>(testCase.type) << "/" << static_cast<int>(testCase.order);
}

ImageModel image(std::int64_t id) {
  ImageModel model;
  model.id = id;
  model.path = QStringLiteral("/p/%1.jpg").arg(id);
  return model;
}

FcSceneCluster scene(std::int64_t id) {
  FcSceneCluster model;
  model.id = id;
  model.name = QStringLiteral("场景%1").arg(id);
  return model;
}

std::vector<std::int64_t> imageIds(const std::vector<ImageModel>& images) {
  std::vector<std::int64_t> ids;
  for (const ImageModel& model : images) ids.push_back(model.id);
  return ids;
}

TEST(FcSceneTabs, TabsAreTheScenesSharingAPhotoAndEachShowsItsPhotosInPhotoOrder) {
  const std::vector<FcSceneCluster> scenes = {scene(10), scene(20), scene(30), scene(40)};
  // Scene 20 holds none of the person's photos, scene 40 is missing from the map.
  const FcSceneImageIds map = {{10, {3}}, {20, {99}}, {30, {1, 2, 77}}};
  // The photos are deliberately not in id order, so a result sorted by id, or taken in the order
  // of the scene's own set, would differ from the expected one.
  const std::vector<ImageModel> images = {image(2), image(3), image(1)};
  const FcSceneTabInput input{scenes, map, images};

  std::vector<std::int64_t> tabIds;
  for (const FcSceneCluster& tab : fcPersonSceneTabs(input)) tabIds.push_back(tab.id);
  // Scenes without a shared photo leave no gap in the numbering: tab 1 is scene 10 and tab 2 is
  // scene 30.
  EXPECT_EQ(tabIds, (std::vector<std::int64_t>{10, 30}));

  struct Case {
    int tab;
    std::vector<std::int64_t> shown;
    int count;
  };
  // Tab 2 keeps photos 2 and 1 in the person's order, and 77 is dropped because it is not one of
  // the person's photos. An index outside the tabs, here 3 or -1, shows all photos yet counts 0,
  // so the two functions differ there on purpose of the rule and callers cannot derive one from
  // the other.
  const std::vector<Case> cases = {
      {0, {2, 3, 1}, 3}, {1, {3}, 1}, {2, {2, 1}, 2}, {3, {2, 3, 1}, 0}, {-1, {2, 3, 1}, 0},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(imageIds(fcImagesOnSceneTab(input, testCase.tab)), testCase.shown) << "tab " << testCase.tab;
    EXPECT_EQ(fcSceneTabImageCount(input, testCase.tab), testCase.count) << "tab " << testCase.tab;
  }
}

// Scene 10 holds photo 1, so these inputs would give one tab if both lists were filled. Each check
// empties just one of them.
TEST(FcSceneTabs, NoTabsWithoutScenesOrWithoutPhotos) {
  const std::vector<FcSceneCluster> scenes = {scene(10)};
  const std::vector<FcSceneCluster> noScenes;
  const FcSceneImageIds map = {{10, {1}}};
  const std::vector<ImageModel> images = {image(1)};
  const std::vector<ImageModel> noImages;
  EXPECT_TRUE(fcPersonSceneTabs(FcSceneTabInput{noScenes, map, images}).empty());
  EXPECT_TRUE(fcPersonSceneTabs(FcSceneTabInput{scenes, map, noImages}).empty());
}

TEST(FcClusterScroll, OffsetIsTheRowOfThePositionTimesRowExtentAndGap) {
  struct Case {
    int position;
    bool expanded;
    double expected;
  };
  // Collapsed rows hold two persons and expanded rows eight, and the row number is rounded down.
  // Position 17 is thus in row 8 collapsed and row 2 expanded, while position 7 is still in row 0
  // when expanded. Each row adds its own height plus a gap of 15.
  const std::vector<Case> cases = {
      {0, false, 0.0},
      {1, false, 0.0},
      {17, false, 8 * (111.11111111111111 + 15)},
      {7, true, 0.0},
      {17, true, 2 * (138.88888888888889 + 15)},
  };
  for (const Case& testCase : cases)
    EXPECT_DOUBLE_EQ(FcClusterScrollController::offsetForPosition(testCase.position, testCase.expanded), testCase.expected)
        << testCase.position << (testCase.expanded ? " expanded" : " collapsed");
}

TEST(FcClusterScroll, JumpsAreLimitedToTheExtentAndStopWhenTheViewGoesOrTheControllerIsDisposed) {
  FcClusterScrollController scroll;
  std::vector<double> jumps;
  // With no view attached the jump is simply lost. It is not kept for a later attach, as the
  // recorded jumps below start with 120.5.
  scroll.jumpTo(10);  // nothing attached yet
  {
    // The inner block ends the view's life while the scroll controller goes on. The controller
    // must notice this by itself, as nothing detaches the view.
    QObject view;
    scroll.attach(&view, [] { return 500.0; }, [&jumps](double offset) { jumps.push_back(offset); });
    scroll.jumpTo(120.5);
    // 900 lies past the extent of 500, so 500 is recorded, while 120.5 passes unchanged.
    scroll.jumpTo(900);
  }
  EXPECT_FALSE(scroll.hasClients());
  // Must be ignored and must not call the callbacks given with the destroyed view.
  scroll.jumpTo(30);
  EXPECT_EQ(jumps, (std::vector<double>{120.5, 500.0}));

  QObject view;
  // Disposal is final: attaching a living view afterwards does not bring scrolling back, so the
  // count stays at 2.
  scroll.dispose();
  scroll.attach(&view, [] { return 500.0; }, [&jumps](double offset) { jumps.push_back(offset); });
  scroll.jumpTo(40);
  EXPECT_EQ(jumps.size(), 2u);
}

}  // namespace
