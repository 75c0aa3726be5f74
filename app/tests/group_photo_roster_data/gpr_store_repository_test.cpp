// Inside a roster project: group photo, single photos, faces and the recycle bin, with the transactions
// and the single-photo file that is deleted only from inside the project's folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

#include "gpr_data_fixture.h"
#include "group_photo_roster/data/gpr_store_repository.h"

namespace gpr_store_repository_test {
namespace {

// Runs the project store against a real database and real files, and checks what each call leaves
// in both. Every test starts with one project whose folder has an id_photos subfolder, and waits
// for each store call to finish before looking at the result. Results are read back through the
// store's own lists or by direct SQL where a column is not exposed. Time comes from the fixture's
// clock, so stored timestamps can be compared exactly. Several tests make the database refuse a
// row midway, through a foreign key or a trigger, to show that a batch is kept whole or not at
// all.
class GprStoreRepositoryTest : public gpr_test::GprDataFixture {
 protected:
  // The base class is set up first because the store is built from its database and clock, and the
  // project row needs the folder path.
  void SetUp() override {
    GprDataFixture::SetUp();
    _store = std::make_unique<GprStoreRepository>(database(), clock());
    _projectFolder = folder(QStringLiteral("gpr_1"));
    makeFolder(_projectFolder + QStringLiteral("/id_photos"));
    _projectId = addGprProject(QStringLiteral("合影"), _projectFolder);
  }
  // A seated, named face that differs between calls only in x, which lets a test tell the rows
  // apart. No single photo is set, so the foreign key has nothing to check.
  static GprGroupFaceInsertRow row(double x) {
    GprGroupFaceInsertRow r;
    r.x = x;
    r.width = 10;
    r.height = 12;
    r.feature = QByteArray(4, '\3');
    r.gridRow = 2;
    r.gridCol = 3;
    r.matchedName = QStringLiteral("王五");
    return r;
  }
  // Reads the list afresh on each call, in the order the store returns it, so it can be compared
  // with the ids an insert handed back.
  std::vector<std::int64_t> faceIds() {
    std::vector<std::int64_t> ids;
    for (const GprGroupFace& face : await(_store->listGroupFaces(_projectId))) ids.push_back(face.id);
    return ids;
  }

  std::unique_ptr<GprStoreRepository> _store;
  QString _projectFolder;
  std::int64_t _projectId = 0;
};

TEST_F(GprStoreRepositoryTest, InsertReplacesAllFacesAndAppendKeepsThem) {
  addGroupFace(_projectId, 1);
  const std::vector<std::int64_t> inserted = await(_store->insertGroupFaces(_projectId, {row(5), row(6)}));
  // Equality with the two new ids shows both that the face added beforehand is gone and that the
  // ids come back in list order.
  EXPECT_EQ(faceIds(), inserted);
  const GprGroupFace first = await(_store->listGroupFaces(_projectId)).front();
  EXPECT_EQ(first.x, 5.0);
  EXPECT_EQ(first.gridRow, 2);
  EXPECT_EQ(first.matchedName, QStringLiteral("王五"));
  EXPECT_EQ(first.updatedAt, nowMs());

  const std::vector<std::int64_t> appended = await(_store->appendGroupFaces(_projectId, {row(7)}));
  EXPECT_EQ(faceIds().size(), 3u);
  EXPECT_EQ(faceIds().back(), appended.front());

  // An empty append changes nothing, whereas an empty insert further down still replaces, and so
  // leaves the project without faces.
  EXPECT_TRUE(await(_store->appendGroupFaces(_projectId, {})).empty());
  EXPECT_EQ(faceIds().size(), 3u);
  EXPECT_TRUE(await(_store->insertGroupFaces(_projectId, {})).empty());
  EXPECT_TRUE(faceIds().empty());
}

TEST_F(GprStoreRepositoryTest, AFailingInsertLeavesTheOldFaces) {
  addGroupFace(_projectId, 1);
  GprGroupFaceInsertRow unbound = row(5);
  unbound.idImageId = 12345;  // no such single photo: the foreign key refuses the row
  // The row before this one is valid, so the failure comes after work has already been done in the
  // same call.
  EXPECT_ANY_THROW(await(_store->insertGroupFaces(_projectId, {row(4), unbound})));
  // Two faces would mean that the valid row had stayed beside the old one; none would mean that
  // the old face was removed for good.
  EXPECT_EQ(faceIds().size(), 1u);
}

TEST_F(GprStoreRepositoryTest, RecyclingAndRestoringKeepSeatNameAndBindingUnderANewId) {
  const std::int64_t photo = addIdImage(_projectId, QStringLiteral("张三"), QString());
  addGroupFace(_projectId, 4, photo);
  const GprGroupFace face = await(_store->listGroupFaces(_projectId)).front();
  // Moves the clock so that the time of recycling differs from any time stamped earlier.
  clock()->advanceBy(50);
  await(_store->moveGroupFaceToRecycle(face));
  EXPECT_TRUE(faceIds().empty());
  // One number checks two columns: the result is 5 * 1000000 when updated_at is still the face's
  // own 5 and deleted_at equals the present time. A deleted_at that was 50 too small would give
  // 4999950.
  EXPECT_EQ(queryInt("SELECT updated_at * 1000000 + deleted_at - " + QString::number(nowMs()) + " FROM gpr_group_face_recycle"),
            5 * 1000000);
  await(_store->moveGroupFaceToRecycle(face));  // already gone: nothing more goes to the bin
  EXPECT_EQ(queryInt("SELECT COUNT(*) FROM gpr_group_face_recycle"), 1);

  const std::vector<GprRecycledGroupFace> bin = await(_store->listRecycledGroupFaces(_projectId));
  ASSERT_EQ(bin.size(), 1u);
  // The filter gets bare boxes without ids; this is the box the fixture gave the face.
  EXPECT_EQ(await(_store->listGroupFaceRecycleBoxesForFilter(_projectId)), (std::vector<GprRecycleBox>{{40, 20, 30, 40}}));
  // An id that is not in the bin is ignored without an error, and the entry already there stays.
  await(_store->restoreRecycledGroupFace(_projectId, 999));
  EXPECT_EQ(queryInt("SELECT COUNT(*) FROM gpr_group_face_recycle"), 1);
  await(_store->restoreRecycledGroupFace(_projectId, bin.front().id));
  const std::vector<GprGroupFace> restored = await(_store->listGroupFaces(_projectId));
  ASSERT_EQ(restored.size(), 1u);
  // The face comes back as a new row, so an id held from before the recycling no longer finds it.
  EXPECT_NE(restored.front().id, face.id);
  EXPECT_EQ(restored.front().gridRow, face.gridRow);
  EXPECT_EQ(restored.front().gridCol, face.gridCol);
  EXPECT_EQ(restored.front().matchedName, face.matchedName);
  EXPECT_EQ(restored.front().idImageId, photo);
  // Restoring stamps the present time; the old value of 5, which the bin had kept, is not carried
  // back.
  EXPECT_EQ(restored.front().updatedAt, nowMs());
  EXPECT_EQ(queryInt("SELECT COUNT(*) FROM gpr_group_face_recycle"), 0);
}

TEST_F(GprStoreRepositoryTest, ASnapshotGoesStraightToTheBinWithoutSeatOrName) {
  // This face was never in the live table, so there is no earlier change time to keep, and the
  // query below expects updated_at to equal deleted_at.
  await(_store->insertRecycledGroupFaceSnapshot(_projectId, {1, 2, 3, 4}, 0.9, QByteArray(4, '\1'), std::nullopt));
  EXPECT_EQ(queryInt("SELECT COUNT(*) FROM gpr_group_face_recycle WHERE grid_row IS NULL AND matched_name IS NULL AND "
                     "id_image_id IS NULL AND updated_at = deleted_at"),
            1);
}

TEST_F(GprStoreRepositoryTest, DeletingASinglePhotoUnbindsItsFacesAndDeletesOnlyFilesInsideTheProject) {
  QTemporaryDir outside;
  const QString outsideFile = outside.filePath(QStringLiteral("user.jpg"));
  touch(outsideFile);
  // The plain case: a file in the project's own folder, which goes together with its row.
  const QString insideFile = _projectFolder + QStringLiteral("/id_photos/a.jpg");
  touch(insideFile);
  // A path that leaves the folder through "..": its canonical form lies outside.
  const QString escaping = _projectFolder + QStringLiteral("/id_photos/../../outside.jpg");
  touch(folder(QStringLiteral("outside.jpg")));
  // Links inside the project: one to the outside folder, one to the outside file, one to the outside photo's
  // folder followed by "..". A link that is the stored file goes, as a link; what it points to stays.
  ASSERT_TRUE(QDir(outside.path()).mkpath(QStringLiteral("sub")));
  touch(outside.filePath(QStringLiteral("beside.jpg")));
  // Through this link, id_photos/lnk/user.jpg looks like a path inside the project but opens the
  // outside file.
  ASSERT_TRUE(QFile::link(outside.path(), _projectFolder + QStringLiteral("/id_photos/lnk")));
  // The target is a subfolder, so sublnk/../beside.jpg means two different files: following the
  // link first leads to beside.jpg in the outside folder, while shortening the text first leads to
  // id_photos/beside.jpg. Both files exist, and two cases below check that neither is deleted.
  ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("sub")), _projectFolder + QStringLiteral("/id_photos/sublnk")));
  const QString fileLink = _projectFolder + QStringLiteral("/id_photos/link.jpg");
  ASSERT_TRUE(QFile::link(outsideFile, fileLink));
  touch(_projectFolder + QStringLiteral("/id_photos/beside.jpg"));
  struct Case {
    const char* name;
    QString storedPath;
    QString file;
    bool deleted;
  };
  // The cases run in order on shared files. The link is removed in its own case, so the one after
  // it finds the stored path already gone and checks that the file it pointed to is still there.
  for (const Case& c : {Case{"inside", insideFile, insideFile, true}, Case{"elsewhere", outsideFile, outsideFile, false},
                        Case{"escaping", escaping, folder(QStringLiteral("outside.jpg")), false},
                        Case{"through a link", _projectFolder + QStringLiteral("/id_photos/lnk/user.jpg"), outsideFile, false},
                        Case{"\"..\" after a link", _projectFolder + QStringLiteral("/id_photos/sublnk/../beside.jpg"),
                             outside.filePath(QStringLiteral("beside.jpg")), false},
                        Case{"beside \"..\" after a link", _projectFolder + QStringLiteral("/id_photos/sublnk/../beside.jpg"),
                             _projectFolder + QStringLiteral("/id_photos/beside.jpg"), false},
                        Case{"a link to an outside file: the link", fileLink, fileLink, true},
                        Case{"a link to an outside file: its target", fileLink, outsideFile, false},
                        Case{"blank", QStringLiteral("  "), QString(), false},
                        Case{"vanished", _projectFolder + QStringLiteral("/id_photos/gone.jpg"), QString(), false}}) {
    // Every case gets a new photo row and a face bound to it, because the call removes the row
    // whether or not the file may be deleted.
    const std::int64_t photo = addIdImage(_projectId, QStringLiteral("张三"), c.storedPath);
    const std::int64_t faceId = addGroupFace(_projectId, 1, photo);
    await(_store->deleteIdImage(photo, _projectId));
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM gpr_id_image WHERE id = %1").arg(photo)), 0) << c.name;
    // The store clears the name and score along with the binding. The foreign key alone would
    // clear only id_image_id and leave the old name on the face.
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM gpr_group_face WHERE id = %1 AND id_image_id IS NULL AND "
                                      "matched_name IS NULL AND match_score IS NULL")
                           .arg(faceId)),
              1)
        << c.name;
    // The blank and vanished cases have no file to look at; they show that the rows are handled
    // and that the call does not fail.
    if (!c.file.isEmpty()) {
      // exists() follows links and reports false when the target is missing, so a link is asked
      // about separately and counts as present by itself.
      const bool present = QFileInfo(c.file).isSymLink() || QFileInfo::exists(c.file);
      EXPECT_EQ(!present, c.deleted) << c.name;
    }
  }
  // A photo of another project is not this project's to delete.
  const std::int64_t other = addGprProject(QStringLiteral("别的"), folder(QStringLiteral("gpr_2")));
  const std::int64_t foreign = addIdImage(other, QStringLiteral("n"), QString());
  // The photo's id is real but belongs to the other project; the call returns without an error and
  // the row stays.
  await(_store->deleteIdImage(foreign, _projectId));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM gpr_id_image WHERE id = %1").arg(foreign)), 1);
}

TEST_F(GprStoreRepositoryTest, GroupPhotoAndSinglePhotoFields) {
  await(_store->setGroupImage(_projectId, _projectFolder + QStringLiteral("/group_photo.jpg"), std::nullopt, std::nullopt));
  // A second call replaces the first photo, so the project still has one. The width of 10 and the
  // missing height are overwritten by the next line.
  await(_store->setGroupImage(_projectId, _projectFolder + QStringLiteral("/group_photo.png"), 10, std::nullopt));
  await(_store->updateGroupImageDimensions(_projectId, 640, 480));
  const std::optional<GprGroupImage> image = await(_store->getGroupImage(_projectId));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->storedPath, _projectFolder + QStringLiteral("/group_photo.png"));
  EXPECT_EQ(image->width, 640);
  EXPECT_EQ(image->height, 480);

  const std::int64_t photo =
      await(_store->insertIdImage(_projectId, QStringLiteral("张三"), QString(), 3, std::nullopt, QByteArray(2048, '\0')));
  // The four numbers are the avatar box; its last one, 4, is read back as avatarH below. The
  // feature shrinks from 2048 bytes to the 4 given here.
  await(_store->updateIdImageClusterFields(photo, QByteArray(4, '\1'), {1, 2, 3, 4}));
  await(_store->updateIdImageDisplayName(photo, QStringLiteral("张三丰")));
  const std::int64_t face = addGroupFace(_projectId, 1, photo);
  // A face row holds its own copy of the name, and this call writes the photo's new name to the
  // faces bound to it.
  await(_store->syncGroupFaceMatchedNamesForIdImage(photo, QStringLiteral("张三丰"), _projectId));
  const GprIdImage stored = await(_store->listIdImages(_projectId)).front();
  EXPECT_EQ(stored.displayName, QStringLiteral("张三丰"));
  EXPECT_EQ(stored.avatarH, 4.0);
  EXPECT_EQ(stored.feature, QByteArray(4, '\1'));
  EXPECT_EQ(await(_store->listGroupFaces(_projectId)).front().matchedName, QStringLiteral("张三丰"));

  // Takes the photo and the name off the face first, so the values checked below must come from
  // the batch call and not from addGroupFace.
  await(_store->updateGroupFaceMatch(face, std::nullopt, 0.5, std::nullopt));
  await(_store->batchUpdateFaceGridAndMatch({{face, 3, 4, photo, 0.9, QStringLiteral("甲")}}));
  const GprGroupFace updated = await(_store->listGroupFaces(_projectId)).front();
  EXPECT_EQ(updated.gridRow, 3);
  EXPECT_EQ(updated.idImageId, photo);
  EXPECT_EQ(updated.matchedName, QStringLiteral("甲"));

  // Takes the group photo and its faces together, as faces are positions in that photo.
  await(_store->deleteGroupImageAndFaces(_projectId));
  EXPECT_EQ(await(_store->getGroupImage(_projectId)), std::nullopt);
  EXPECT_TRUE(faceIds().empty());
}

TEST_F(GprStoreRepositoryTest, BatchWritesStoreEveryEntryInOrderOrNoneOfThem) {
  // Queries again on each call, so it shows the table as it is after a refused batch.
  const auto names = [this] {
    QStringList listed;
    for (const GprIdImage& photo : await(_store->listIdImages(_projectId))) listed.append(photo.displayName);
    return listed;
  };
  std::vector<GprIdImageInsertRow> rows;
  for (const char* name : {"甲", "乙", "丙"}) {
    rows.push_back({QString::fromUtf8(name), _projectFolder + "/id_photos/" + QString::fromUtf8(name) + ".jpg", 30,
                    std::nullopt, QByteArray(8, '\0')});
  }
  const std::vector<std::int64_t> ids = await(_store->insertIdImages(_projectId, rows));
  ASSERT_EQ(ids.size(), 3u);
  // Ascending ids alone do not prove which row got which id; the loop below does that by comparing
  // every stored photo with the input at the same index.
  EXPECT_TRUE(std::ranges::is_sorted(ids)) << "ids come back in input order";
  const std::vector<GprIdImage> stored = await(_store->listIdImages(_projectId));
  ASSERT_EQ(stored.size(), 3u);
  for (std::size_t i = 0; i < stored.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(stored[i].id, ids[i]);
    EXPECT_EQ(stored[i].displayName, rows[i].displayName);
    EXPECT_EQ(stored[i].storedPath, rows[i].storedPath);
    EXPECT_EQ(stored[i].width, 30);
    EXPECT_EQ(stored[i].height, std::nullopt);
    EXPECT_EQ(stored[i].feature, QByteArray(8, '\0'));
    // A photo has no avatar box until the cluster fields are written, further down.
    EXPECT_EQ(stored[i].avatarW, std::nullopt);
  }
  // An empty batch is allowed and returns no ids.
  EXPECT_TRUE(await(_store->insertIdImages(_projectId, {})).empty());

  // A row the database refuses in the middle of a batch: the rows before it are not kept either.
  exec(QStringLiteral("CREATE TRIGGER refuse_bad_row BEFORE INSERT ON gpr_id_image WHEN NEW.display_name = '坏' "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  std::vector<GprIdImageInsertRow> refused = {rows[0], rows[1]};
  // Only the second row trips the trigger; the first is a valid copy of 甲 and is accepted before
  // it.
  refused[1].displayName = QStringLiteral("坏");
  EXPECT_ANY_THROW(await(_store->insertIdImages(_projectId, refused)));
  // If the first row had been kept, 甲 would appear a second time at the end of this list.
  EXPECT_EQ(names(), (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));

  // Embeddings and boxes: every photo's own, or none when one is refused.
  await(_store->updateIdImagesClusterFields({{ids[0], QByteArray(4, '\1'), {1, 2, 3, 4}}, {ids[2], QByteArray(4, '\2'), {5, 6, 7, 8}}}));
  // The batch left out the middle photo, so a write that went by position instead of by id would
  // show in clustered[1].
  std::vector<GprIdImage> clustered = await(_store->listIdImages(_projectId));
  EXPECT_EQ(clustered[0].feature, QByteArray(4, '\1'));
  EXPECT_EQ(clustered[0].avatarX, 1.0);
  EXPECT_EQ(clustered[1].feature, QByteArray(8, '\0')) << "a photo not in the batch was changed";
  EXPECT_EQ(clustered[2].feature, QByteArray(4, '\2'));
  EXPECT_EQ(clustered[2].avatarH, 8.0);
  // The trigger looks at the third number of the box, the width, so a box of {1, 1, 99, 1} is
  // refused and {1, 1, 1, 1} is not.
  exec(QStringLiteral("CREATE TRIGGER refuse_bad_box BEFORE UPDATE ON gpr_id_image WHEN NEW.avatar_w = 99 "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  // The middle photo is updated first and successfully, then the last one is refused. Both must
  // return to what they held: eight zero bytes and the four bytes from the batch before.
  EXPECT_ANY_THROW(await(_store->updateIdImagesClusterFields(
      {{ids[1], QByteArray(4, '\3'), {1, 1, 1, 1}}, {ids[2], QByteArray(4, '\3'), {1, 1, 99, 1}}})));
  clustered = await(_store->listIdImages(_projectId));
  EXPECT_EQ(clustered[1].feature, QByteArray(8, '\0'));
  EXPECT_EQ(clustered[2].feature, QByteArray(4, '\2'));

  // Bindings: every face its photo, score and name, or none when one names a photo that does not exist.
  const std::int64_t first = addGroupFace(_projectId, 1);
  const std::int64_t second = addGroupFace(_projectId, 2);
  // The first binding is valid and the second breaks the foreign key, so the first has to be
  // undone as well.
  EXPECT_ANY_THROW(await(_store->updateGroupFaceMatches(
      {{first, ids[0], 0.7, QStringLiteral("甲")}, {second, 12345, 0.6, QStringLiteral("无")}})));
  for (const GprGroupFace& face : await(_store->listGroupFaces(_projectId))) EXPECT_EQ(face.idImageId, std::nullopt);
  // The photos are assigned crosswise, first face to last photo and second face to first photo, so
  // bindings matched up by list position would not pass.
  await(_store->updateGroupFaceMatches({{first, ids[2], 0.7, QStringLiteral("丙")}, {second, ids[0], 0.6, QStringLiteral("甲")}}));
  const std::vector<GprGroupFace> faces = await(_store->listGroupFaces(_projectId));
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(faces[0].idImageId, ids[2]);
  EXPECT_EQ(faces[0].matchScore, 0.7);
  EXPECT_EQ(faces[0].matchedName, QStringLiteral("丙"));
  EXPECT_EQ(faces[1].idImageId, ids[0]);
  EXPECT_EQ(faces[1].matchedName, QStringLiteral("甲"));
  // The batch also stamps the change time from the fixture's clock.
  EXPECT_EQ(faces[1].updatedAt, nowMs());
}

}  // namespace
}  // namespace gpr_store_repository_test
