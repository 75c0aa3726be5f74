// Clicks on the person list, the suspected list and the unclassified entry, played on a fresh controller
// (after its first reload P0 is shown and anchors the person list).
#include <gtest/gtest.h>

#include <QStringList>

#include "support/database_hold.h"
#include "fc_clustered_controller_fixture.h"

namespace fc_test {
namespace {

enum class List { person, isolated, unclassified };

struct Click {
  List list;
  int position = 0;
  bool ctrl = false;
  bool shift = false;
};

struct SelectionCase {
  const char* label;
  std::vector<Click> clicks;
  QStringList order;                   // clusterSelectionOrder, the shown one last
  QString shown;                       // currentCluster, empty for none
  std::optional<int> personAnchor;     // lastClusterIndex
  std::optional<int> isolatedAnchor;   // lastIsolatedIndex
  bool showIsolated = false;
};

Click plain(int position) { return {List::person, position}; }
Click ctrl(int position) { return {List::person, position, true}; }
Click shift(int position) { return {List::person, position, false, true}; }
Click isoPlain(int position) { return {List::isolated, position}; }
Click isoCtrl(int position) { return {List::isolated, position, true}; }
Click isoShift(int position) { return {List::isolated, position, false, true}; }
Click unclassified() { return {List::unclassified}; }

class FcClusteredSelection : public FcClusteredFixture {
 protected:
  void play(FcClusteredController& controller, const Click& click) {
    if (click.list == List::unclassified) {
      await(controller.selectUnclassified());
      return;
    }
    const bool isIsolated = click.list == List::isolated;
    FcClusterClick named;
    named.isShiftPressed = click.shift;
    if (isIsolated)
      named.isolatedIndex = click.position;
    else
      named.clusterIndex = click.position;
    const ClusterModel clicked = isIsolated ? isolated(controller, click.position) : person(controller, click.position);
    await(controller.toggleClusterSelection(clicked, click.ctrl, named));
  }

  static QStringList toList(const std::vector<QString>& values) { return QStringList(values.begin(), values.end()); }
};

TEST_F(FcClusteredSelection, ClicksWithModifiersSelectRangesAndShowTheLastSelected) {
  const std::vector<SelectionCase> cases = {
      {"shift ranges from the plain click, then backwards from the new anchor",
       {plain(3), shift(6), shift(1)}, {"P3", "P4", "P5", "P6", "P2", "P1"}, "P1", 1, std::nullopt},
      {"a range keeps what was selected and shows the clicked end", {plain(3), shift(6)}, {"P3", "P4", "P5", "P6"}, "P6", 6,
       std::nullopt},
      {"after the unclassified list a range starts at the first person", {unclassified(), shift(4)},
       {"P0", "P1", "P2", "P3", "P4"}, "P4", 4, std::nullopt},
      {"after a reload the first person anchors the range", {shift(2)}, {"P0", "P1", "P2"}, "P2", 2, std::nullopt},
      {"ctrl on the only selected person empties the view and keeps the anchor", {plain(2), ctrl(2)}, {}, "", 2,
       std::nullopt},
      {"ctrl adds, ctrl on the shown one shows the one before", {plain(1), ctrl(5), ctrl(3), ctrl(3)}, {"P1", "P5"}, "P5",
       3, std::nullopt},
      {"a plain click replaces a range", {plain(1), shift(4), plain(6)}, {"P6"}, "P6", 6, std::nullopt},
      {"an isolated click drops the selected persons", {plain(0), ctrl(2), isoPlain(1)}, {"I1"}, "I1", 2, 1, true},
      {"shift in the suspected list ranges from its own anchor", {isoPlain(0), isoShift(2)}, {"I0", "I1", "I2"}, "I2", 0,
       2, true},
      {"ctrl in the suspected list removing the shown one shows the previous", {isoPlain(2), isoCtrl(0), isoCtrl(0)},
       {"I2"}, "I2", 0, 0, true},
      {"a person click drops the selected isolated clusters", {isoPlain(0), isoCtrl(1), ctrl(3)}, {"P3"}, "P3", 3, 1,
       false},
  };
  for (const SelectionCase& testCase : cases) {
    SCOPED_TRACE(testCase.label);
    std::unique_ptr<FcClusteredController> controller = openController();
    for (const Click& click : testCase.clicks) play(*controller, click);

    EXPECT_EQ(toList(labels(controller->clusterSelectionOrder())), testCase.order);
    EXPECT_EQ(toList(labels(controller->selectedClusterIds().values())).size(), testCase.order.size());
    for (std::int64_t id : controller->clusterSelectionOrder()) EXPECT_TRUE(controller->selectedClusterIds().contains(id));
    const QString shown = controller->currentCluster() ? label(controller->currentCluster()->id) : QString();
    EXPECT_EQ(shown, testCase.shown);
    EXPECT_EQ(toList(imageNames(controller->clusterImages())),
              testCase.shown.isEmpty() ? QStringList{} : QStringList{testCase.shown + QStringLiteral(".jpg")});
    EXPECT_EQ(controller->lastClusterIndex(), testCase.personAnchor);
    EXPECT_EQ(controller->lastIsolatedIndex(), testCase.isolatedAnchor);
    EXPECT_EQ(controller->showIsolated(), testCase.showIsolated);
    EXPECT_FALSE(controller->showUnclassified());
    EXPECT_FALSE(controller->isLoadingImages());
  }
}

TEST_F(FcClusteredSelection, TheThreeListsAreShownOneAtATime) {
  std::unique_ptr<FcClusteredController> controller = openController();
  EXPECT_EQ(controller->unclassifiedImageCount(), 2);

  await(controller->selectUnclassified());
  EXPECT_TRUE(controller->showUnclassified());
  EXPECT_FALSE(controller->showIsolated());
  EXPECT_FALSE(controller->currentCluster());
  EXPECT_TRUE(controller->clusterSelectionOrder().empty());
  EXPECT_EQ(toList(imageNames(controller->clusterImages())), (QStringList{"U0.jpg", "U1.jpg"}));
  EXPECT_EQ(controller->lastClusterIndex(), -1);

  // A modifier held on either entry changes nothing.
  await(controller->selectUnclassified(true, false));
  controller->selectSuspected(false, true);
  EXPECT_TRUE(controller->showUnclassified());
  EXPECT_EQ(controller->clusterImages().size(), 2u);

  controller->selectSuspected(false, false);
  EXPECT_TRUE(controller->showIsolated());
  EXPECT_FALSE(controller->showUnclassified());
  EXPECT_TRUE(controller->clusterImages().empty());
  EXPECT_FALSE(controller->isLoadingImages());
  EXPECT_TRUE(controller->clusterSelectionOrder().empty());

  // Expanding the person list from the suspected list returns to the first person.
  await(controller->toggleClusterListExpanded());
  EXPECT_TRUE(controller->isClusterListExpanded());
  EXPECT_FALSE(controller->showIsolated());
  EXPECT_EQ(toList(labels(controller->clusterSelectionOrder())), QStringList{"P0"});
  EXPECT_EQ(toList(imageNames(controller->clusterImages())), QStringList{"P0.jpg"});

  // Collapsing and expanding in the person view keeps the selection.
  play(*controller, plain(4));
  await(controller->toggleClusterListExpanded());
  await(controller->toggleClusterListExpanded());
  EXPECT_EQ(toList(labels(controller->clusterSelectionOrder())), QStringList{"P4"});
}

TEST_F(FcClusteredSelection, AClusterMissingFromTheListFailsAndLeavesNoLoadRunning) {
  std::unique_ptr<FcClusteredController> controller = openController();
  ClusterModel stranger = person(*controller, 0);
  stranger.id = 987654;
  EXPECT_THROW(await(controller->toggleClusterSelection(stranger, false)), FcClusteredStateError);
  EXPECT_FALSE(controller->isLoadingImages());
}

TEST_F(FcClusteredSelection, AShiftClickBeforeThePhotosArriveRangesFromTheClickBefore) {
  std::unique_ptr<FcClusteredController> controller = openController();
  FcClusterClick plainAt3;
  plainAt3.clusterIndex = 3;
  FcClusterClick shiftAt6;
  shiftAt6.clusterIndex = 6;
  shiftAt6.isShiftPressed = true;
  QCoro::Task<> first = controller->toggleClusterSelection(person(*controller, 3), false, plainAt3);
  QCoro::Task<> second = controller->toggleClusterSelection(person(*controller, 6), false, shiftAt6);
  await(std::move(first));
  await(std::move(second));
  EXPECT_EQ(toList(labels(controller->clusterSelectionOrder())), (QStringList{"P3", "P4", "P5", "P6"}));
  EXPECT_EQ(toList(imageNames(controller->clusterImages())), QStringList{"P6.jpg"});
  EXPECT_FALSE(controller->isLoadingImages());
}

TEST_F(FcClusteredSelection, APhotoLoadOvertakenByAnotherListWritesNothing) {
  std::unique_ptr<FcClusteredController> controller = openController();
  test_support::DatabaseHold hold(database());  // keeps the photo load in flight however fast the database thread is
  QCoro::Task<> loading = controller->toggleClusterSelection(person(*controller, 5), false);
  EXPECT_TRUE(controller->isLoadingImages());
  controller->selectSuspected(false, false);
  hold.release();
  await(std::move(loading));
  EXPECT_TRUE(controller->showIsolated());
  EXPECT_TRUE(controller->clusterImages().empty());
  EXPECT_FALSE(controller->currentCluster());
  EXPECT_FALSE(controller->isLoadingImages());
}

}  // namespace
}  // namespace fc_test
