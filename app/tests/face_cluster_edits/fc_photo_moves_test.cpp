// The photo selection of the clustered view's pane and the moves, copies, removals and cover changes of
// the selected photos.
#include <gtest/gtest.h>

#include "face_cluster/data/project_repository.h"
#include "fc_edits_fixture.h"

namespace fc_test {
namespace {

// Covers the photo selection by itself and then the edits that use it: moving, copying, removing
// and choosing a cover. The edit tests seed persons and loose photos, open a controller, show a
// person or the unclassified list, select photos and await the edit. Which list is shown matters,
// because the same removal takes a photo out of the project from one and only out of the person
// from the other. Results are compared with the face rows, the stored counts and covers, and the
// controller's own lists.
class FcPhotoMoves : public FcEditsFixture {
 protected:
  // The photo at position n gets the id 100 + n, so expected selections can be read as positions.
  // These photos are not stored in the database.
  std::vector<ImageModel> photos(int count) {
    std::vector<ImageModel> list;
    for (int n = 0; n < count; ++n) {
      ImageModel image;
      image.id = 100 + n;
      list.push_back(image);
    }
    return list;
  }
  // Counts photos still in the project that have no face in a cluster. A photo whose faces are all
  // unassigned counts too, and it counts once however many faces it has.
  std::int64_t unclassifiedCount() {
    return queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_images i WHERE i.is_deleted = 0 AND NOT EXISTS (SELECT 1 FROM "
                                   "fc_faces f WHERE f.image_id = i.id AND f.cluster_id IS NOT NULL)"));
  }
  // Placeholder faces are told from detected ones by their null confidence.
  std::int64_t placeholderCount(std::int64_t clusterId) {
    return queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_faces WHERE cluster_id = %1 AND confidence IS NULL").arg(clusterId));
  }
};

// With the defaults, {4} is a plain click, {7, true} a ctrl click and {3, false, true} a shift
// click.
struct PhotoClick {
  int position;
  bool ctrl = false;
  bool shift = false;
};

TEST_F(FcPhotoMoves, ClicksSelectPhotosAndShiftRangesFromTheLastClick) {
  struct Case {
    const char* label;
    std::vector<PhotoClick> clicks;
    std::vector<std::int64_t> selected;
  };
  // In the third case 0 gives 100, ctrl on 7 adds 107, and shift on 3 adds positions 3 to 7. Since
  // 107 is already selected it keeps its place, and 103 to 106 follow it.
  const std::vector<Case> cases = {
      {"shift without an anchor is a plain click", {{4, false, true}}, {104}},
      {"shift and ctrl without an anchor toggle", {{4, true, true}}, {104}},
      {"shift from 7 back to 3 keeps what was selected", {{0}, {7, true}, {3, false, true}}, {100, 107, 103, 104, 105, 106}},
      {"ctrl on a selected photo removes it", {{2}, {5, true}, {2, true}}, {105}},
      {"a plain click replaces the selection", {{2}, {5, true}, {8}}, {108}},
      {"a range stops at the end of the list", {{8}, {12, false, true}}, {108, 109}},
  };
  addPerson(QStringLiteral("甲"), 1);
  std::unique_ptr<FcClusteredController> controller = openEditor();
  const std::vector<ImageModel> list = photos(10);
  for (const Case& testCase : cases) {
    // One controller serves all cases, so both the selection and the anchor must be gone before
    // the next one starts.
    controller->clearSelection();
    EXPECT_FALSE(controller->lastImageIndex().has_value()) << testCase.label;
    // The id is clamped to the last photo while the position is passed as it is, so position 12
    // arrives with the id 109.
    for (const PhotoClick& click : testCase.clicks)
      controller->toggleSelection(list[std::min<std::size_t>(click.position, 9)].id, click.position, list, click.ctrl,
                                  click.shift);
    // The values are compared as a sequence, so the order in which photos were selected is checked
    // as well.
    EXPECT_EQ(controller->selectedImageIds().values(), testCase.selected) << testCase.label;
    // The anchor is the clicked position itself: it is 12 after the range that stops at 9, and it
    // also moves when ctrl removes a photo.
    EXPECT_EQ(controller->lastImageIndex(), testCase.clicks.back().position) << testCase.label;
    for (const std::int64_t id : testCase.selected) EXPECT_TRUE(controller->isImageSelected(id)) << testCase.label;
  }
}

TEST_F(FcPhotoMoves, SelectAllTakesTheShownPhotosAndAnchorsAtTheLast) {
  const std::int64_t person = addPerson(QStringLiteral("甲"), 3);
  std::unique_ptr<FcClusteredController> controller = openEditor();
  // openEditor() already shows the only person, so its 3 photos are the ones taken.
  controller->selectAllImages();
  EXPECT_EQ(controller->selectedImageIds().size(), 3U);
  for (const std::int64_t photo : photosOf[person]) EXPECT_TRUE(controller->isImageSelected(photo));
  // Positions start at 0, so the last of 3 photos is 2.
  EXPECT_EQ(controller->lastImageIndex(), 2);
  controller->clearSelection();
  EXPECT_TRUE(controller->selectedImageIds().empty());
  EXPECT_FALSE(controller->lastImageIndex().has_value());
}

TEST_F(FcPhotoMoves, JumpingToAPhotoOffTheChosenSceneTabReturnsToAllPhotos) {
  const std::int64_t person = addPerson(QStringLiteral("甲"), 3);
  // The split flag, the scenes and the links are stored before the controller opens, so that its
  // first load finds them and offers the tabs.
  exec(QStringLiteral("UPDATE fc_projects SET is_scene_split = 1 WHERE id = %1").arg(projectId));
  const std::int64_t indoor = addScene(projectId, QStringLiteral("场景一"), 0);
  const std::int64_t outdoor = addScene(projectId, QStringLiteral("场景二"), 1);
  link(photosOf[person][0], indoor);
  link(photosOf[person][1], indoor);
  link(photosOf[person][2], outdoor);
  std::unique_ptr<FcClusteredController> controller = openEditor();
  ASSERT_TRUE(controller->clusterSceneTabsVisible());
  // Tab 0 stands for all photos, so the first scene is tab 1.
  controller->setClusterPhotoSceneTab(1);
  selectPhotos(*controller, {photosOf[person][0]});

  // A photo that is visible already must cost the user neither the tab nor the selection.
  controller->ensureClusterImageVisibleForFaceNav(photosOf[person][1]);  // on the chosen tab
  EXPECT_EQ(controller->clusterPhotoSceneTabIndex(), 1);
  EXPECT_EQ(controller->selectedImageIds().values(), std::vector<std::int64_t>{photosOf[person][0]});

  // This photo belongs to the second scene. Leaving the tab also drops the selection and its
  // anchor, whose position referred to the shorter list.
  controller->ensureClusterImageVisibleForFaceNav(photosOf[person][2]);
  EXPECT_EQ(controller->clusterPhotoSceneTabIndex(), 0);
  EXPECT_TRUE(controller->selectedImageIds().empty());
  EXPECT_FALSE(controller->lastImageIndex().has_value());
  EXPECT_EQ(controller->displayedClusterImages().size(), 3U);
}

TEST_F(FcPhotoMoves, MovingPhotosHandsOverEveryFaceOfTheSourceAndFixesBothCovers) {
  const std::int64_t source = addPerson(QStringLiteral("源"), 3);
  const std::int64_t target = addPerson(QStringLiteral("目标"), 0);
  // The second photo now carries two faces of the source, so a move that took only one face per
  // photo would leave the source on it.
  const std::int64_t secondFace = addFaceOf(source, photosOf[source][1]);
  std::unique_ptr<FcClusteredController> controller = openEditor();
  show(*controller, source);
  // Two photos with three faces are chosen, and one photo with one face stays behind.
  selectPhotos(*controller, {photosOf[source][0], photosOf[source][1]});  // the first holds the source's cover

  await(controller->moveImagesToCluster(target));

  EXPECT_EQ(faceCluster(facesOnPhotos[source][1]), target);
  EXPECT_EQ(faceCluster(secondFace), target);
  EXPECT_EQ(imageCount(target), 2);  // the photo with two faces counts once
  EXPECT_EQ(imageCount(source), 1);
  // Any moved face will do as the cover of the target, which had none; what counts is that the
  // face belongs to it.
  EXPECT_EQ(faceCluster(cover(target)), target);
  // Only one face is left to the source, so its new cover is certain.
  EXPECT_EQ(cover(source), facesOnPhotos[source][2]);
  EXPECT_EQ(ids(controller->clusterImages()), std::vector<std::int64_t>{photosOf[source][2]});
  EXPECT_TRUE(controller->selectedImageIds().empty());
  EXPECT_EQ(lastBar().title, QStringLiteral("移动成功"));
  EXPECT_EQ(lastBar().content, QStringLiteral("已将 2 张照片移动到 目标"));
  // A move announces a changed cover and not a changed project, because the persons themselves
  // stay.
  ASSERT_EQ(announced(), std::vector<QString>{QStringLiteral("fc_project_cover_updated")});
  EXPECT_EQ(announcements[0].value.toLongLong(), projectId);
}

TEST_F(FcPhotoMoves, MovingEveryPhotoLeavesAnEmptyPersonWithoutCover) {
  const std::int64_t source = addPerson(QStringLiteral("源"), 2);
  const std::int64_t target = addPerson(QStringLiteral("目标"), 1);
  const std::int64_t targetCover = cover(target);
  std::unique_ptr<FcClusteredController> controller = openEditor();
  show(*controller, source);
  controller->selectAllImages();

  await(controller->moveImagesToCluster(target));

  // A move does not delete the person it empties; that takes an explicit delete.
  EXPECT_TRUE(clusterExists(source));
  EXPECT_EQ(imageCount(source), 0);
  // cover() gives -1 when the person has no representative face.
  EXPECT_EQ(cover(source), -1);
  EXPECT_EQ(cover(target), targetCover);  // a cover it had stays
  EXPECT_EQ(imageCount(target), 3);
  EXPECT_TRUE(controller->clusterImages().empty());
  const std::vector<std::int64_t> listed = ids(controller->clusters());
  EXPECT_NE(std::find(listed.begin(), listed.end(), source), listed.end());
}

TEST_F(FcPhotoMoves, GivingUnclassifiedPhotosUsesTheirFacesOrAPlaceholderOfThePhotosSize) {
  const std::int64_t target = addCluster(projectId);  // unnamed, empty
  const std::int64_t unsized = addImage(projectId, QStringLiteral("/p/u0.jpg"));
  const std::int64_t sized = addImage(projectId, QStringLiteral("/p/u1.jpg"), 0, 0, 640, 480);
  const std::int64_t withFace = addImage(projectId, QStringLiteral("/p/u2.jpg"));
  // This face was detected but belongs to nobody, so its photo is unclassified although it has a
  // face.
  const std::int64_t face = addFace(withFace, std::nullopt, 0.7);
  const std::int64_t left = addImage(projectId, QStringLiteral("/p/u3.jpg"));
  std::unique_ptr<FcClusteredController> controller = openEditor();
  await(controller->selectUnclassified());
  // All four photos are loose, including the one with a face, so three can be given away and one
  // is left.
  ASSERT_EQ(controller->clusterImages().size(), 4U);
  selectPhotos(*controller, {unsized, sized, withFace});

  await(controller->moveUnclassifiedToCluster(target));

  EXPECT_EQ(faceCluster(face), target);
  // Three photos give one reused face and two placeholders. A placeholder for the third photo
  // would leave its detected face without a person.
  EXPECT_EQ(placeholderCount(target), 2);
  // Joins the box of the photo's face into one text for a single comparison. In SQL a null operand
  // makes the whole text null, so a missing column fails the check. The coalesce gives 'none' only
  // if the three sampled landmark values are all null.
  const auto box = [this, target](std::int64_t imageId) {
    return queryText(QStringLiteral("SELECT x || ',' || y || ',' || width || ',' || height || ',' || length(feature) || ',' || "
                                    "coalesce(left_eye_x, nose_y, right_mouth_y, 'none') FROM fc_faces "
                                    "WHERE image_id = %1 AND cluster_id = %2")
                         .arg(imageId)
                         .arg(target));
  };
  // A photo without a stored size gets a box of 100 by 100; the next one gets its own 640 by 480.
  EXPECT_EQ(box(unsized), QStringLiteral("0.0,0.0,100.0,100.0,2048,none"));
  EXPECT_EQ(box(sized), QStringLiteral("0.0,0.0,640.0,480.0,2048,none"));
  EXPECT_EQ(imageCount(target), 3);
  EXPECT_NE(cover(target), -1);
  EXPECT_EQ(controller->unclassifiedImageCount(), 1);
  EXPECT_EQ(ids(controller->clusterImages()), std::vector<std::int64_t>{left});
  // The view stays on the unclassified list with the given photos taken out, so the user can go on
  // sorting.
  EXPECT_TRUE(controller->showUnclassified());
  EXPECT_FALSE(controller->isLoadingImages());
  EXPECT_TRUE(controller->selectedImageIds().empty());
  // The target has no name, so the message falls back to its number.
  EXPECT_EQ(lastBar().content, QStringLiteral("已将 3 张照片从未分类移动到 人物 #%1").arg(target));
  EXPECT_EQ(announced(), std::vector<QString>{QStringLiteral("fc_project_cover_updated")});
}

TEST_F(FcPhotoMoves, GivingAPhotoThatIsNoLongerInTheProjectFailsWithALoggedError) {
  const std::int64_t target = addPerson(QStringLiteral("目标"), 1);
  const std::int64_t photo = addImage(projectId, QStringLiteral("/p/u0.jpg"));
  std::unique_ptr<FcClusteredController> controller = openEditor();
  await(controller->selectUnclassified());
  selectPhotos(*controller, {photo});
  // The photo is marked deleted after it was selected, so the controller still holds an id that
  // the project no longer offers.
  exec(QStringLiteral("UPDATE fc_images SET is_deleted = 1 WHERE id = %1").arg(photo));

  EXPECT_THROW(await(controller->moveUnclassifiedToCluster(target)), FcClusteredStateError);
  // The person's own photo and face are all it has, so nothing was written for the missing photo.
  EXPECT_EQ(imageCount(target), 1);
  EXPECT_EQ(facesOf(target), 1);
  EXPECT_TRUE(bars->bars.empty());
}

TEST_F(FcPhotoMoves, AFailedWriteShowsNoSuccessAndPassesTheErrorOn) {
  enum class Edit { MoveToADeletedPerson, MoveRefused, CopyRefusedAtTheFirstTarget };
  struct Case {
    const char* label;
    Edit edit;
  };
  const Case cases[] = {
      {"a move to a person deleted meanwhile", Edit::MoveToADeletedPerson},
      {"a move the database refuses", Edit::MoveRefused},
      {"a copy whose first target the database refuses", Edit::CopyRefusedAtTheFirstTarget},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.label);
    // The cases share a database, and a trigger left by one would refuse writes of the next. It
    // goes before the new persons are added.
    exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
    bars->bars.clear();
    announcements.clear();
    const std::int64_t source = addPerson(QStringLiteral("源"), 2);
    const std::int64_t first = addPerson(QStringLiteral("甲"), 0);
    const std::int64_t second = addPerson(QStringLiteral("乙"), 0);
    std::unique_ptr<FcClusteredController> controller = openEditor();
    show(*controller, source);
    selectPhotos(*controller, {photosOf[source][0]});
    // Whatever was announced while the view was set up does not count; from here on only the edit
    // could announce something.
    announcements.clear();

    switch (testCase.edit) {
      case Edit::MoveToADeletedPerson:
        // The person vanishes after the controller has loaded it, so the move gets an id without a
        // row.
        exec(QStringLiteral("DELETE FROM fc_clusters WHERE id = %1").arg(first));
        EXPECT_THROW(await(controller->moveImagesToCluster(first)), std::exception);
        break;
      case Edit::MoveRefused:
        // Reassigning any face to another cluster now aborts, while inserts still work.
        exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF cluster_id ON fc_faces BEGIN SELECT RAISE(ABORT, "
                            "'refused'); END"));
        EXPECT_THROW(await(controller->moveImagesToCluster(first)), std::exception);
        break;
      case Edit::CopyRefusedAtTheFirstTarget:
        // Only inserts for the first target are refused. The second would accept its copy, so a
        // face there would show that the loop continued after the failure.
        exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON fc_faces WHEN NEW.cluster_id = %1 BEGIN SELECT "
                            "RAISE(ABORT, 'refused'); END")
                 .arg(first));
        EXPECT_THROW(await(controller->copyImagesToClusters({first, second})), std::exception);
        EXPECT_EQ(facesOf(second), 0) << "the copy went on past the failed target";
        EXPECT_EQ(imageCount(second), 0);
        break;
    }

    // The source must still have both faces, with the selected photo among them: a refused move is
    // undone and a copy does not touch the source.
    EXPECT_EQ(facesOf(source), 2);
    EXPECT_EQ(faceCluster(facesOnPhotos[source][0]), source);
    EXPECT_EQ(imageCount(source), 2);
    EXPECT_EQ(facesOf(first), 0);
    EXPECT_TRUE(bars->bars.empty()) << "a failed edit was reported as done";
    EXPECT_TRUE(announcements.empty());
  }
}

TEST_F(FcPhotoMoves, CopyingGoesToEachOtherTargetOnceAndTheSourceKeepsThePhoto) {
  const std::int64_t source = addPerson(QStringLiteral("源"), 2);
  const std::int64_t first = addPerson(QStringLiteral("甲"), 1);
  const std::int64_t second = addPerson(QStringLiteral("乙"), 0);
  std::unique_ptr<FcClusteredController> controller = openEditor();
  show(*controller, source);
  const std::int64_t photo = photosOf[source][1];
  selectPhotos(*controller, {photo});

  // The repeated target and the source itself are dropped, which leaves two targets. Otherwise the
  // first would get two copies of one photo.
  await(controller->copyImagesToClusters({first, first, source, second}));

  EXPECT_EQ(facesOf(source), 2);
  // One own face and one copy make 2; a second copy would make 3.
  EXPECT_EQ(facesOf(first), 2);
  EXPECT_EQ(facesOf(second), 1);
  EXPECT_EQ(imageCount(first), 2);
  EXPECT_EQ(imageCount(second), 1);
  // The second target was empty, so it takes its cover from the copy.
  EXPECT_EQ(faceCluster(cover(second)), second);
  // Unlike a move, a copy keeps the photo selected, so it can be used for a further edit.
  EXPECT_EQ(controller->selectedImageIds().values(), std::vector<std::int64_t>{photo});
  EXPECT_EQ(controller->clusterImages().size(), 2U);
  EXPECT_EQ(lastBar().title, QStringLiteral("复制成功"));
  EXPECT_EQ(lastBar().content, QStringLiteral("已将 1 张照片复制到：甲、乙"));
  EXPECT_EQ(announced(), std::vector<QString>{QStringLiteral("fc_project_cover_updated")});

  // Taken off the source afterwards, the photo stays with the copy and is not unclassified.
  const std::int64_t unclassifiedBefore = unclassifiedCount();
  // The photo is still selected from the copy, so it is the one taken off the source. Its copies
  // belong to other persons, which keeps it classified.
  await(controller->deleteSelectedImages());
  EXPECT_EQ(imageCount(source), 1);
  EXPECT_EQ(imageCount(first), 2);
  EXPECT_EQ(unclassifiedCount(), unclassifiedBefore);
  // The controller's own count has to agree with the one computed from the rows.
  EXPECT_EQ(controller->unclassifiedImageCount(), unclassifiedBefore);
  EXPECT_EQ(ids(controller->clusterImages()), std::vector<std::int64_t>{photosOf[source][0]});
}

TEST_F(FcPhotoMoves, CopySuccessNamesOneTargetSeveralOrTheirNumberWhenTheNamesRunLong) {
  const QString longName(60, QChar(u'长'));
  struct Case {
    std::vector<QString> names;
    QString content;
  };
  // The limit lies between the two long cases: 60 + 1 + 59 = 120 characters of joined names are
  // still listed, while 60 + 1 + 60 = 121 are replaced by the number of persons.
  const std::vector<Case> cases = {
      {{QStringLiteral("甲")}, QStringLiteral("已将 1 张照片复制到 甲")},
      {{longName, QString(59, QChar(u'长'))}, QStringLiteral("已将 1 张照片复制到：") + longName + u'、' + QString(59, QChar(u'长'))},
      {{longName, longName}, QStringLiteral("已将 1 张照片复制到 2 个人物")},
      {{QString(), QStringLiteral("乙")}, QStringLiteral("已将 1 张照片复制到：人物 #%1、乙")},
  };
  const std::int64_t source = addPerson(QStringLiteral("源"), 1);
  std::unique_ptr<FcClusteredController> controller = openEditor();
  for (const Case& testCase : cases) {
    std::vector<std::int64_t> targets;
    // An empty name stands for an unnamed cluster. The targets are added after the controller was
    // opened, so their names cannot come from what openEditor() loaded.
    for (const QString& name : testCase.names)
      targets.push_back(name.isEmpty() ? addCluster(projectId) : addCluster(projectId, 0, false, std::nullopt, name));
    show(*controller, source);
    selectPhotos(*controller, {photosOf[source][0]});
    await(controller->copyImagesToClusters(targets));
    // The id of an unnamed target is known only now, so it is filled in here, and only where the
    // text has a place for it.
    const QString expected = testCase.content.contains(QStringLiteral("%1")) ? testCase.content.arg(targets[0]) : testCase.content;
    EXPECT_EQ(lastBar().content, expected);
  }
}

TEST_F(FcPhotoMoves, RemovingFromTheUnclassifiedListLeavesTheProjectButFromAPersonOnlyLeavesThePerson) {
  const std::int64_t person = addPerson(QStringLiteral("甲"), 3);
  const std::int64_t loose = addImage(projectId, QStringLiteral("/p/u0.jpg"));
  const std::int64_t alsoLoose = addImage(projectId, QStringLiteral("/p/u1.jpg"));
  // Brings the stored image_count to 3 + 2 = 5, so that the removal can be seen to lower it.
  await(ProjectRepository(database(), clock()).updateProjectStats(projectId));
  ASSERT_EQ(projectColumn("image_count"), 5);
  std::unique_ptr<FcClusteredController> controller = openEditor();

  await(controller->selectUnclassified());
  selectPhotos(*controller, {loose});
  await(controller->deleteSelectedImages());
  // The row stays and is only marked, which is why the unclassified count has to leave out deleted
  // photos.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT is_deleted FROM fc_images WHERE id = %1").arg(loose)), 1);
  EXPECT_EQ(projectColumn("image_count"), 4);
  EXPECT_EQ(ids(controller->clusterImages()), std::vector<std::int64_t>{alsoLoose});
  EXPECT_EQ(controller->unclassifiedImageCount(), 1);
  EXPECT_EQ(lastBar().content, QStringLiteral("已删除 1 张照片"));

  show(*controller, person);
  selectPhotos(*controller, {photosOf[person][0], photosOf[person][2]});
  await(controller->deleteSelectedImages());
  // Removing photos from a person leaves the number of photos in the project alone.
  EXPECT_EQ(projectColumn("image_count"), 4);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT SUM(is_deleted) FROM fc_images")), 1);
  EXPECT_EQ(imageCount(person), 1);
  EXPECT_EQ(cover(person), facesOnPhotos[person][1]);  // the cover was on a photo it left
  // One loose photo was left, and the two taken off the person join it.
  EXPECT_EQ(controller->unclassifiedImageCount(), 3);
  EXPECT_EQ(ids(controller->clusterImages()), std::vector<std::int64_t>{photosOf[person][1]});
  EXPECT_EQ(lastBar().title, QStringLiteral("删除成功"));
  EXPECT_EQ(lastBar().content, QStringLiteral("已删除 2 张照片"));
  // There is one announcement for each of the two removals.
  EXPECT_EQ(announced(), (std::vector<QString>{QStringLiteral("fc_project_cover_updated"), QStringLiteral("fc_project_cover_updated")}));
}

TEST_F(FcPhotoMoves, TheFirstSelectedShownPhotoGivesThePersonItsCover) {
  const std::int64_t person = addPerson(QStringLiteral("甲"), 2);
  // The photo has two faces of the same person, so either is a valid cover.
  const std::int64_t second = addFaceOf(person, photosOf[person][1]);
  std::unique_ptr<FcClusteredController> controller = openEditor();
  show(*controller, person);
  // The seeded cover lies on the first photo, so choosing the second makes the change visible.
  selectPhotos(*controller, {photosOf[person][1]});

  await(controller->setRepresentativeFaceFromSelectedImage());

  const std::int64_t chosen = cover(person);
  EXPECT_TRUE(chosen == facesOnPhotos[person][1] || chosen == second) << chosen;
  ASSERT_TRUE(controller->currentCluster().has_value());
  // The cover is held as an id, as the face itself and again in the list entry. All three must
  // follow the database, or the view would go on drawing the old face.
  EXPECT_EQ(controller->currentCluster()->representativeFaceId, chosen);
  ASSERT_TRUE(controller->currentCluster()->representativeFace.has_value());
  EXPECT_EQ(controller->currentCluster()->representativeFace->id, chosen);
  EXPECT_EQ(controller->allClusters()[0].representativeFaceId, chosen);
  EXPECT_EQ(announced(), std::vector<QString>{QStringLiteral("fc_project_cover_updated")});
  EXPECT_TRUE(bars->bars.empty());
}

TEST_F(FcPhotoMoves, ACoverFromAPhotoWithoutThePersonsFaceFails) {
  const std::int64_t person = addPerson(QStringLiteral("甲"), 2);
  const std::int64_t before = cover(person);
  std::unique_ptr<FcClusteredController> controller = openEditor();
  show(*controller, person);
  selectPhotos(*controller, {photosOf[person][1]});
  // The faces are released after the photo was loaded and selected, so it is still shown although
  // the person has no face on it any more.
  exec(QStringLiteral("UPDATE fc_faces SET cluster_id = NULL WHERE image_id = %1").arg(photosOf[person][1]));

  // The message is compared as well as the type, so the exception is caught by hand. Reaching the
  // line after the await counts as a failure.
  try {
    await(controller->setRepresentativeFaceFromSelectedImage());
    ADD_FAILURE() << "no error";
  } catch (const FcClusteredStateError& error) {
    EXPECT_STREQ(error.what(), "该照片在此人物中无人脸");
  }
  EXPECT_EQ(cover(person), before);
  EXPECT_TRUE(announcements.empty());
}

TEST_F(FcPhotoMoves, EditsWithoutSelectedPhotosOrAShownPersonDoNothing) {
  const std::int64_t person = addPerson(QStringLiteral("甲"), 2);
  const std::int64_t other = addPerson(QStringLiteral("乙"), 1);
  std::unique_ptr<FcClusteredController> controller = openEditor();
  // A person is shown but no photo is selected, so these four calls have nothing to work on.
  await(controller->moveImagesToCluster(other));
  await(controller->copyImagesToClusters({other}));
  await(controller->deleteSelectedImages());
  await(controller->setRepresentativeFaceFromSelectedImage());
  // From here a photo is selected, so the next two calls must be stopped by their other
  // conditions.
  selectPhotos(*controller, {photosOf[person][0]});
  await(controller->moveUnclassifiedToCluster(other));  // the unclassified list is not shown
  await(controller->copyImagesToClusters({person}));    // only the source itself
  // One check at the end covers all six calls, since a write by any of them would change a face
  // count or leave a bar or an announcement.
  EXPECT_EQ(facesOf(person), 2);
  EXPECT_EQ(facesOf(other), 1);
  EXPECT_TRUE(bars->bars.empty());
  EXPECT_TRUE(announcements.empty());
}

}  // namespace
}  // namespace fc_test
