// The roster's edits on a real database: re-seating with a fixed or automatic row count, the recycle bin,
// naming faces, moving a face to another row, the row-count question, and deleting single photos one by
// one or in bulk with every way out of the bulk deletion.
#include <algorithm>
#include <utility>

#include "group_photo_roster/controller/gpr_roster_queries.h"
#include "group_photo_roster/service/gpr_grid_layout.h"
#include "group_photo_roster_controller/gpr_detail_fixture.h"

namespace gpr_roster_edits_test {
namespace {

using Seat = std::pair<std::int64_t, std::int64_t>;  // row, column

// A square face box given by its top left corner.
struct FacePlace {
  double x;
  double y;
  double size;
};

// `count` faces in rows of `perRow`, the front row lowest, 100 pixels apart.
std::vector<FacePlace> facesInRows(int count, int perRow) {
  std::vector<FacePlace> places;
  for (int i = 0; i < count; ++i) {
    // Integer division numbers the rows. Ten faces in rows of five give y 450 for the first five
    // and 300 for the rest. The added 1 keeps a partly filled last row above zero: with twelve
    // faces the last two are at y 150.
    places.push_back({100.0 + 100.0 * (i % perRow), 150.0 * (count / perRow + 1 - i / perRow), 60});
  }
  return places;
}

class GprRosterEditsTest : public gpr_test::GprDetailControllerFixture {
 protected:
  void SetUp() override {
    GprDetailControllerFixture::SetUp();
    // The same 4000 by 2500 that layoutSeats() and the column check pass to the layout; a change
    // here has to be made there too, or the expected seats are computed for another image.
    await(store->setGroupImage(projectId, folder(QStringLiteral("gpr_1/group_photo.jpg")), 4000, 2500));
  }

  // Faces appended in the given order, seated in `row` when given.
  std::vector<std::int64_t> addFaces(const std::vector<FacePlace>& places, std::optional<std::int64_t> row = 1) {
    std::vector<GprGroupFaceInsertRow> rows;
    for (const FacePlace& place : places) {
      GprGroupFaceInsertRow insert;
      insert.x = place.x;
      insert.y = place.y;
      insert.width = place.size;
      insert.height = place.size;
      // Any recognisable bytes will do: the naming test looks for them again in the photo made
      // from a face.
      insert.feature = QByteArray(16, '\3');
      insert.gridRow = row;
      // Row and column are set or left out together. Each seated face gets column 1, which is no
      // real seating, so a re-seating shows up as a change in the stored seats.
      insert.gridCol = row ? std::optional<std::int64_t>(1) : std::nullopt;
      rows.push_back(insert);
    }
    return await(store->appendGroupFaces(projectId, rows));
  }
  // Writes past the controller, whose loaded lists don't change until it reads the database again.
  void setRow(std::int64_t faceId, std::int64_t row) {
    exec(QStringLiteral("UPDATE gpr_group_face SET grid_row = %1 WHERE id = %2").arg(row).arg(faceId));
  }
  void bind(std::int64_t faceId, std::int64_t idImageId, const QString& name, double score) {
    await(store->updateGroupFaceMatch(faceId, idImageId, score, name));
  }
  void load() { await(controller->initData()); }

  std::vector<GprGroupFace> storedFaces() { return await(store->listGroupFaces(projectId)); }
  std::vector<Seat> storedSeats() {
    std::vector<Seat> seats;
    // -1 stands for a missing row or column, so faces without a seat can be compared as well.
    for (const GprGroupFace& face : storedFaces()) seats.emplace_back(face.gridRow.value_or(-1), face.gridCol.value_or(-1));
    return seats;
  }
  // The seats the layout gives the stored faces with that row count.
  std::vector<Seat> layoutSeats(std::optional<int> rowCount) {
    // Runs the layout itself on the stored boxes, with no landmarks and in stored order. Comparing
    // with it tests what the controller passes in and writes back, not the quality of the layout.
    // No row count means the automatic one.
    std::vector<GprLayoutPoint> points;
    for (const GprGroupFace& face : storedFaces()) points.push_back(GprLayoutPoint::fromBox(face.x, face.y, face.width, face.height));
    const std::vector<GprSeat> layout =
        computeGprGridLayout(points, GprImageDimensions{4000.0, 2500.0}, GprLandmarkList(points.size()), rowCount);
    std::vector<Seat> seats;
    for (const GprSeat& seat : layout) seats.emplace_back(seat.row, seat.col);
    return seats;
  }
  // Starts a task that opens the progress dialog, lets the dialog's wait pass and awaits it.
  void runWithDialog(QCoro::Task<> task) {
    // The task has already run up to its wait when it gets here, so moving the clock now releases
    // it.
    clock()->advanceBy(GprProjectDetailController::kProgressDialogSettleMs);
    await(std::move(task));
  }
};

TEST_F(GprRosterEditsTest, AFixedRowCountIsHeldToOneAndToTheFacesAndFortyRows) {
  struct Case {
    int faces;
    int asked;
    int perRow;
    int used;
  };
  // Twelve faces asked for 0 rows get 1, and asked for 100 get 12, one for each face. Fifty faces
  // asked for 100 stop at 40, and a request for 3 is inside the limits and used as it is.
  for (const Case& c : {Case{12, 0, 5, 1}, Case{12, 100, 1, 12}, Case{50, 100, 1, 40}, Case{50, 3, 5, 3}}) {
    SCOPED_TRACE(testing::Message() << c.faces << " faces, " << c.asked << " rows asked");
    exec(QStringLiteral("DELETE FROM gpr_group_face"));
    addFaces(facesInRows(c.faces, c.perRow));
    load();
    // Loading may have announced something; the check below counts only what the re-seating sends.
    announced.clear();

    await(controller->reapplyGroupGridWithClusterCount(c.asked));

    EXPECT_EQ(storedSeats(), layoutSeats(c.used));
    EXPECT_FALSE(controller->busy());
    EXPECT_EQ(announced, std::vector<std::int64_t>{projectId});
    // The loaded faces must equal the stored ones after the re-seating, without another load.
    EXPECT_EQ(controller->groupFaces(), storedFaces());
  }
}

TEST_F(GprRosterEditsTest, AReSeatingRefusesWhileATaskRunsAndPassesItsErrorOnWithBusyCleared) {
  addFaces(facesInRows(10, 5));
  load();
  // All ten faces are still at row 1, column 1, so a re-seating that did get through would be
  // visible.
  const std::vector<Seat> before = storedSeats();

  bool refused = false;
  auto page = std::make_unique<QWidget>();
  // The re-seating is called from inside a running task and has to return without doing anything.
  // Busy is read right after it, still inside the task: the refused call must not clear the flag
  // that belongs to the outer one.
  QCoro::Task<bool> task = controller->run(GprPageHandle(page.get()), GprBusyTest::refuseWhenBusy, [&]() -> QCoro::Task<> {
    co_await controller->reapplyGroupGridFullyAuto();
    refused = controller->busy();
  });
  clock()->advanceBy(GprProjectDetailController::kProgressDialogSettleMs);
  EXPECT_TRUE(await(std::move(task)));
  EXPECT_TRUE(refused);
  EXPECT_EQ(storedSeats(), before);

  // Without this table the re-seating fails while it works. The error has to reach the caller, and
  // busy must be cleared on that path too. This comes last, as the database is of no further use
  // to the test.
  exec(QStringLiteral("DROP TABLE gpr_group_image"));
  EXPECT_THROW(await(controller->reapplyGroupGridWithClusterCount(2)), std::exception);
  EXPECT_FALSE(controller->busy());
}

TEST_F(GprRosterEditsTest, TheRecycleBinReSeatsTheRestAndTheLastFaceGoesWithoutReSeating) {
  const std::vector<std::int64_t> ids = addFaces(facesInRows(10, 5));
  load();

  // The nine faces left are seated again with an automatic row count, and the deleted one is kept
  // in the recycle bin.
  await(controller->deleteGroupFace(ids[0]));
  EXPECT_EQ(storedFaces().size(), 9u);
  EXPECT_EQ(storedSeats(), layoutSeats(std::nullopt));
  EXPECT_EQ(controller->recycledFaces().size(), 1u);
  EXPECT_EQ(controller->project().groupFaceCount, 9);

  // The bin's entry has an id of its own to restore by, so it is read from the recycled list and
  // not from `ids`.
  await(controller->restoreRecycledGroupFace(controller->recycledFaces()[0].id));
  EXPECT_EQ(storedFaces().size(), 10u);
  EXPECT_EQ(storedSeats(), layoutSeats(std::nullopt));
  EXPECT_TRUE(controller->recycledFaces().empty());

  // Leaves one face by direct SQL, which the controller learns of through refreshAll(). The id
  // comes from the loaded list, since the first face has been through the bin.
  exec(QStringLiteral("DELETE FROM gpr_group_face WHERE id <> %1").arg(controller->groupFaces()[0].id));
  await(controller->refreshAll());
  announced.clear();
  const int changesBefore = changes;
  // With no face left there is nothing to lay out, but the change still has to be announced and
  // the listeners notified.
  await(controller->deleteGroupFace(controller->groupFaces()[0].id));
  EXPECT_TRUE(controller->groupFaces().empty());
  EXPECT_EQ(announced, std::vector<std::int64_t>{projectId});
  EXPECT_GT(changes, changesBefore);

  // A face that is not loaded is left alone.
  announced.clear();
  // This face was removed by the SQL above, so its id is valid in form but no longer in the loaded
  // list.
  await(controller->deleteGroupFace(ids[1]));
  EXPECT_TRUE(announced.empty());
}

TEST_F(GprRosterEditsTest, NamingAFaceNamesItsPhotoOrMakesOneAndBlanksClearOnlyAnUnboundName) {
  const std::vector<std::int64_t> faces = addFaces(facesInRows(2, 5));
  const std::int64_t photo = addIdImage(projectId, QStringLiteral("张三"), folder(QStringLiteral("gpr_1/id_photos/a.jpg")));
  bind(faces[0], photo, QStringLiteral("张三"), 0.8);
  // An unbound face that has a name and a score, so that the test can see which of the two a blank
  // name removes.
  exec(QStringLiteral("UPDATE gpr_group_face SET matched_name = '旧名', match_score = 0.6 WHERE id = %1").arg(faces[1]));
  load();

  // Blanks on an unbound face clear its name and keep its score.
  await(controller->renameGroupFaceDisplayLabel(faces[1], QStringLiteral("   ")));
  GprGroupFace unbound = storedFaces()[1];
  EXPECT_EQ(unbound.matchedName, std::nullopt);
  EXPECT_EQ(unbound.matchScore, 0.6);
  EXPECT_TRUE(gprFaceIsUnnamed(unbound, controller->idImages()));

  // Blanks on a bound face change nothing.
  announced.clear();
  await(controller->renameGroupFaceDisplayLabel(faces[0], QStringLiteral(" ")));
  EXPECT_EQ(storedFaces()[0].matchedName, QStringLiteral("张三"));
  EXPECT_EQ(controller->idImages()[0].displayName, QStringLiteral("张三"));
  EXPECT_TRUE(announced.empty());

  // A name on a bound face renames its photo and every face bound to it.
  await(controller->renameGroupFaceDisplayLabel(faces[0], QStringLiteral(" 李四 ")));
  // The spaces around the new name are cut off before it is stored on the photo and on the face.
  EXPECT_EQ(controller->idImages()[0].displayName, QStringLiteral("李四"));
  EXPECT_EQ(storedFaces()[0].matchedName, QStringLiteral("李四"));

  // A name on an unbound face makes a single photo of it, bound at 1.0.
  view.bars.clear();
  await(controller->renameGroupFaceDisplayLabel(faces[1], QStringLiteral("王五")));
  ASSERT_EQ(controller->idImages().size(), 2u);
  // The new person is listed after the existing one.
  const GprIdImage made = controller->idImages()[1];
  EXPECT_EQ(made.displayName, QStringLiteral("王五"));
  // No picture file belongs to a person made from a face; the face's own feature bytes are taken
  // over instead.
  EXPECT_TRUE(made.storedPath.isEmpty());
  EXPECT_EQ(made.feature, QByteArray(16, '\3'));
  unbound = storedFaces()[1];
  EXPECT_EQ(unbound.idImageId, made.id);
  // The earlier score of 0.6 is replaced: a binding made by hand counts as certain.
  EXPECT_EQ(unbound.matchScore, 1.0);
  EXPECT_EQ(unbound.matchedName, QStringLiteral("王五"));
  EXPECT_EQ(controller->project().idPhotoCount, 2);
  ASSERT_EQ(view.bars.size(), 1u);
  EXPECT_EQ(view.bars[0].content, QStringLiteral("已创建人物并关联到该人脸"));
  EXPECT_FALSE(controller->busy());
  EXPECT_EQ(controller->groupUnnamedFaceCount(), 0);
}

TEST_F(GprRosterEditsTest, MakingAPhotoFromAFaceWaitsForTheModels) {
  const std::vector<std::int64_t> faces = addFaces(facesInRows(1, 5));
  load();
  // With the models not ready the request ends before anything is written, and the bar is the only
  // trace of it.
  enginesReady = false;
  await(controller->createIdImageFromUnmatchedGroupFace(faces[0], QStringLiteral("王五")));
  EXPECT_TRUE(controller->idImages().empty());
  ASSERT_EQ(view.bars.size(), 1u);
  EXPECT_EQ(view.bars[0].content, QStringLiteral("模型尚未初始化，请稍后再试"));
}

TEST_F(GprRosterEditsTest, AFaceMovesOnlyToARowThereIsAndEveryRowsColumnsAreRecomputed) {
  const std::vector<std::int64_t> ids = addFaces(facesInRows(8, 2));
  // Added last and without a row, so it is the last of the stored faces and has to be passed over
  // by the bounds and by the column assignment.
  const std::int64_t unseated = addFaces({{50, 50, 60}}, std::nullopt)[0];
  // Eight faces give the rows 1, 1, 2, 2, 3, 3, 4, 4.
  for (std::size_t i = 0; i < ids.size(); ++i) setRow(ids[i], static_cast<std::int64_t>(i / 2 + 1));
  load();
  ASSERT_EQ(controller->gridRowBounds(), (std::pair<std::int64_t, std::int64_t>{1, 4}));

  // Row 9 doesn't exist, so the face ends up in row 4, the highest there is.
  await(controller->applyGroupFaceGridRow(ids[0], 9));

  std::vector<GprLayoutPoint> points;
  GprRowLabels rows;
  for (const GprGroupFace& face : storedFaces()) {
    // The face without a row is left out here, both because it must not influence the columns and
    // because its empty row can't be read.
    if (face.id == unseated) continue;
    points.push_back(GprLayoutPoint::fromBox(face.x, face.y, face.width, face.height));
    rows.push_back(static_cast<int>(*face.gridRow));
  }
  // Computed from the rows as stored after the move. All eight columns are then compared, so the
  // row the face left is covered as well as the one it joined.
  const std::vector<int> cols =
      gprColAssignmentForRows(points, rows, GprImageDimensions{4000.0, 2500.0}, GprLandmarkList(points.size()));
  const std::vector<GprGroupFace> after = storedFaces();
  EXPECT_EQ(after[0].gridRow, 4);
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(after[i].gridCol, cols[i]) << "face " << i;
  EXPECT_EQ(after.back().gridRow, std::nullopt) << "a face without a row was seated";
  // Row 1 still holds its second face, so the number of rows doesn't drop.
  EXPECT_EQ(controller->distinctPlacedGridRowCount(), 4);

  announced.clear();
  await(controller->applyGroupFaceGridRow(ids[0], 4));
  EXPECT_TRUE(announced.empty()) << "a move to the face's own row wrote";
}

TEST_F(GprRosterEditsTest, TheRowCountQuestionStartsFromTheDetectedRowsAndReSeatsOnlyWhenChanged) {
  // `answer` without a value means the question was closed, and `reseatedWith` without a value
  // means the seats must stay as they were. `expected` lists the detected rows, the row count
  // shown at first, the highest one allowed and whether the lines are switched on.
  struct Case {
    const char* name;
    int faces;
    int seatedRows;  // 0: no face has a row
    std::optional<GprRowCountAnswer> answer;
    GprRowCountPrompt expected;
    std::optional<int> reseatedWith;
    bool linesOn;
  };
  // Without rows the question starts at 1 and allows 6, one row for each face; answering 1 still
  // differs from the 0 detected, so the faces are seated. Of 45 detected rows only 40 can be
  // offered, and accepting 40 is a change too. Answering 2 where 2 were found changes no seat but
  // still switches the lines on.
  const Case cases[] = {
      {"no rows", 6, 0, GprRowCountAnswer{1, false}, {0, 1, 6, true}, 1, false},
      {"more rows than forty", 60, 45, GprRowCountAnswer{40, true}, {45, 40, 40, true}, 40, true},
      {"the detected count kept", 10, 2, GprRowCountAnswer{2, true}, {2, 2, 10, true}, std::nullopt, true},
      {"closed", 10, 2, std::nullopt, {2, 2, 10, true}, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exec(QStringLiteral("DELETE FROM gpr_group_face"));
    const std::vector<std::int64_t> ids = addFaces(facesInRows(c.faces, 5), std::nullopt);
    // Faces are dealt over the rows in turn: with 45 rows, faces 0 to 44 fill rows 1 to 45 and the
    // other fifteen start again at row 1. The check for zero rows also keeps the modulo from
    // dividing by zero.
    for (std::size_t i = 0; c.seatedRows > 0 && i < ids.size(); ++i) {
      setRow(ids[i], static_cast<std::int64_t>(i % static_cast<std::size_t>(c.seatedRows)) + 1);
    }
    const std::vector<Seat> before = storedSeats();
    prompts.clear();
    // Switched off each round, so that lines found on afterwards must come from the answer given.
    controller->setShowRowConnectLines(false);
    answerRowCount = [&](const GprRowCountPrompt&) { return c.answer; };
    auto page = std::make_unique<QWidget>();

    // Nothing was loaded after the rows were written, so the detected count has to be read from
    // the database.
    await(controller->runRowConnectCheckPrompt(GprPageHandle(page.get())));

    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].detectedRows, c.expected.detectedRows);
    EXPECT_EQ(prompts[0].chosenRows, c.expected.chosenRows);
    EXPECT_EQ(prompts[0].maxRows, c.expected.maxRows);
    // The question offers the lines switched on although the controller has them off.
    EXPECT_TRUE(prompts[0].linesOn);
    EXPECT_EQ(storedSeats(), c.reseatedWith ? layoutSeats(c.reseatedWith) : before);
    EXPECT_EQ(controller->showRowConnectLines(), c.linesOn);
  }
}

TEST_F(GprRosterEditsTest, RenamingASinglePhotoToBlanksKeepsItsNameAndStillRefreshes) {
  const std::int64_t photo = addIdImage(projectId, QStringLiteral("张三"), QString());
  load();
  // Inserted after the load, so the controller can learn of this second person only by refreshing
  // its lists.
  exec(QStringLiteral("INSERT INTO gpr_id_image (project_id, display_name, stored_path, feature, created_at) "
                      "VALUES (%1, '后来', '', x'00', 0)").arg(projectId));
  const int changesBefore = changes;

  // Spaces and a missing name are treated alike.
  await(controller->renameIdImage(photo, QStringLiteral("  ")));
  await(controller->renameIdImage(photo, std::nullopt));

  EXPECT_EQ(controller->idImages().size(), 2u) << "the lists were not refreshed";
  EXPECT_EQ(controller->idImages()[0].displayName, QStringLiteral("张三"));
  EXPECT_EQ(changes, changesBefore + 4);  // each refresh and each rename notifies
  EXPECT_TRUE(announced.empty());
}

TEST_F(GprRosterEditsTest, DeletingOneSinglePhotoUnbindsItsFaceAndRefusesWhileATaskRuns) {
  const std::vector<std::int64_t> faces = addFaces(facesInRows(1, 5));
  const std::int64_t photo = addIdImage(projectId, QStringLiteral("张三"), QString());
  bind(faces[0], photo, QStringLiteral("张三"), 0.9);
  load();
  ASSERT_TRUE(controller->idImageHasGroupFaceMatch(photo));
  ASSERT_TRUE(controller->hasAnyIdImageMatchedToGroupFace());
  auto page = std::make_unique<QWidget>();

  // Called inside a running task, the deletion must be refused; the same call after the task has
  // ended goes through.
  QCoro::Task<bool> task = controller->run(GprPageHandle(page.get()), GprBusyTest::refuseWhenBusy, [&]() -> QCoro::Task<> {
    co_await controller->deleteIdImageById(GprPageHandle(page.get()), photo);
  });
  clock()->advanceBy(GprProjectDetailController::kProgressDialogSettleMs);
  await(std::move(task));
  EXPECT_EQ(controller->idImages().size(), 1u) << "deleted while a task ran";

  view.bars.clear();
  await(controller->deleteIdImageById(GprPageHandle(page.get()), photo));
  EXPECT_TRUE(controller->idImages().empty());
  // The face itself stays and loses only its binding.
  EXPECT_EQ(storedFaces()[0].idImageId, std::nullopt);
  EXPECT_FALSE(controller->groupFaceBoundToIdImage(photo).has_value());
  ASSERT_EQ(view.bars.size(), 1u);
  EXPECT_EQ(view.bars[0].title, QStringLiteral("成功"));
  EXPECT_EQ(view.bars[0].content, QStringLiteral("已删除人物"));
  EXPECT_FALSE(controller->busy());
}

TEST_F(GprRosterEditsTest, EveryWayOutOfClearingSinglePhotosEndsWithOneLastEventAndItsInfoBar) {
  // The moment at which cancel is pressed: while the dialog is still settling, or during the first
  // deletion.
  enum class Cancel { never, beforeTheFirst, afterTheFirst };
  struct Case {
    const char* name;
    bool onlyUnmatched;
    Cancel cancel;
    bool failing;
    QString lastMessage;
    std::size_t photosLeft;
    // No value means that no bar may appear; otherwise a part of its text.
    std::optional<QString> barContent;
  };
  // The bound person is the one left when only the unmatched are cleared. Cancelling midway keeps
  // the deletion already made, so two of three remain. The failing case has to stay last: its
  // trigger would still be there when the next round empties the table.
  const Case cases[] = {
      {"all", false, Cancel::never, false, QStringLiteral("完成"), 0, QStringLiteral("已清空全部人物")},
      {"only the unmatched", true, Cancel::never, false, QStringLiteral("完成"), 1, QStringLiteral("已清空未匹配人物")},
      {"cancelled before the first", false, Cancel::beforeTheFirst, false, QStringLiteral("已取消"), 3, std::nullopt},
      {"cancelled after the first", false, Cancel::afterTheFirst, false, QStringLiteral("已停止删除"), 2,
       QStringLiteral("已停止删除，部分人物已删除")},
      {"failing", false, Cancel::never, true, QStringLiteral("失败"), 3, QStringLiteral("boom")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exec(QStringLiteral("DELETE FROM gpr_id_image"));
    exec(QStringLiteral("DELETE FROM gpr_group_face"));
    exec(QStringLiteral("DROP TRIGGER IF EXISTS fail_id_image_delete"));
    const std::vector<std::int64_t> faces = addFaces(facesInRows(1, 5));
    const std::int64_t bound = addIdImage(projectId, QStringLiteral("张三"), QString());
    addIdImage(projectId, QStringLiteral("李四"), QString());
    addIdImage(projectId, QStringLiteral("王五"), QString());
    bind(faces[0], bound, QStringLiteral("张三"), 0.9);
    if (c.failing) {
      // Makes SQLite abort each deletion of a person with the text "boom", which the info bar is
      // then expected to contain.
      exec(QStringLiteral("CREATE TRIGGER fail_id_image_delete BEFORE DELETE ON gpr_id_image "
                          "BEGIN SELECT RAISE(ABORT, 'boom'); END"));
    }
    load();
    progress.clear();
    view.bars.clear();
    // Declared inside the loop, so the subscription ends with its round and can't cancel the next
    // one.
    std::optional<EventSubscription> stopper;
    if (c.cancel == Cancel::afterTheFirst) {
      stopper = events.on(QString::fromLatin1(kGprProgressEventName), [this](const QVariant& value) {
        // The event for the first of three is sent while that deletion is under way. Cancelling at
        // this point lets it complete and stops before the second.
        if (value.value<GprProgressEvent>().message == QStringLiteral("正在删除 1/3")) pressCancel();
      });
    }
    auto page = std::make_unique<QWidget>();

    QCoro::Task<> task = controller->clearRosterIdImages(GprPageHandle(page.get()), c.onlyUnmatched);
    // The dialog is already open when the call returns, as the task runs up to the dialog's wait.
    // The list is emptied at the end of each round, so one entry means that this task opened it.
    ASSERT_EQ(dialogs.size(), 1u);
    // The task is still waiting for the clock here, so the cancel arrives before anything is
    // deleted.
    if (c.cancel == Cancel::beforeTheFirst) pressCancel();
    // A copy taken before the deletions begin, for the case where the loaded list must come out
    // unchanged.
    const std::vector<GprIdImage> shownBefore = controller->idImages();
    runWithDialog(std::move(task));
    dialogs.clear();

    EXPECT_EQ(await(store->listIdImages(projectId)).size(), c.photosLeft);
    const std::vector<GprProgressEvent> finals = finalEvents();
    ASSERT_EQ(finals.size(), 1u);
    EXPECT_EQ(finals[0].message, c.lastMessage);
    EXPECT_EQ(progress.back(), finals[0]);
    EXPECT_EQ(progress.front().message, QStringLiteral("准备删除…"));
    EXPECT_FALSE(controller->busy());
    if (c.barContent) {
      ASSERT_EQ(view.bars.size(), 1u);
      EXPECT_TRUE(view.bars[0].content.contains(*c.barContent)) << view.bars[0].content.toStdString();
    } else {
      EXPECT_TRUE(view.bars.empty());
      EXPECT_EQ(controller->idImages(), shownBefore) << "a cancel before the first deletion refreshed";
    }
    // The project's count is compared where deletions went through; the other two cases leave all
    // three people in place.
    if (!c.failing && c.cancel != Cancel::beforeTheFirst) {
      EXPECT_EQ(controller->project().idPhotoCount, static_cast<std::int64_t>(c.photosLeft));
    }
  }
  exec(QStringLiteral("DROP TRIGGER IF EXISTS fail_id_image_delete"));
}

// With no face in the group photo nobody can be matched, and clearing "the unmatched" would remove
// everyone. The request therefore ends at once: no dialog, no event, and no wait that would need
// the clock moved.
TEST_F(GprRosterEditsTest, ClearingOnlyTheUnmatchedWithoutFacesDoesNothing) {
  addIdImage(projectId, QStringLiteral("张三"), QString());
  load();
  auto page = std::make_unique<QWidget>();
  await(controller->clearRosterIdImages(GprPageHandle(page.get()), true));
  EXPECT_TRUE(dialogs.empty());
  EXPECT_TRUE(progress.empty());
  EXPECT_EQ(await(store->listIdImages(projectId)).size(), 1u);
}

}  // namespace
}  // namespace gpr_roster_edits_test
