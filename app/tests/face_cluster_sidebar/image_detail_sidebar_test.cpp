// The photo sidebar over a clustered project: what it shows for the selection, the face sections, the
// name lines and renames, the jump to another person's face, and answers that arrive too late.
#include <gtest/gtest.h>
#include <QEventLoop>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <stdexcept>

#include "face_cluster/data/cluster_repository.h"
#include "support/database_hold.h"
#include "page/component/common/content_dialog.h"
#include "face_cluster/page/component/editable_cluster_name_widget.h"
#include "face_cluster/page/view/fc_sidebar_face_cell.h"
#include "sidebar_fixture.h"

namespace fc_test {
namespace {

// Each helper reads sidebar->faceCells() afresh, so a result describes the cells at the moment of
// the call. Tests settle first so that the face read has ended and the cells are those of the
// selected photo.
class ImageDetailSidebarTest : public SidebarFixture {
 protected:
  // Ids in the sidebar's own cell order. A face shown in two places is listed twice: on P0's own
  // photo the cover is also the current face, which gives {coverFaceP0, coverFaceP0}.
  std::vector<std::int64_t> cellFaceIds() const {
    std::vector<std::int64_t> ids;
    for (const FcSidebarFaceCell* cell : sidebar->faceCells()) ids.push_back(cell->face().id);
    return ids;
  }
  // Same order as cellFaceIds, reduced to the cells that react to a tap, so an expected list
  // checks both which faces lead somewhere and that the others do not.
  std::vector<std::int64_t> clickableFaceIds() const {
    std::vector<std::int64_t> ids;
    for (const FcSidebarFaceCell* cell : sidebar->faceCells())
      if (cell->isClickable()) ids.push_back(cell->face().id);
    return ids;
  }
  // The name line under a face's avatar: its text and font size.
  std::pair<QString, int> nameLine(const FcSidebarFaceCell* cell) const {
    // A face of a person has an editable name line, whose font sits on its inner label; other
    // lines are plain labels. The editable kind is tried first.
    if (const auto* editable = qobject_cast<const EditableClusterNameWidget*>(cell->nameLine()))
      return {editable->text(), editable->label()->font().pixelSize()};
    // A line of neither kind yields an empty text and size 0, so a comparison fails with readable
    // values instead of a null dereference.
    const auto* label = qobject_cast<const QLabel*>(cell->nameLine());
    return {label != nullptr ? label->text() : QString(), label != nullptr ? label->font().pixelSize() : 0};
  }
  void clickFace(std::int64_t faceId) {
    FcSidebarFaceCell* cell = cellOfFace(faceId);
    // A fatal assertion in a helper returns only from the helper. The calling test goes on, so it
    // still has to check what the click should have caused.
    ASSERT_NE(cell, nullptr) << faceId;
    // The event goes to the cell, at the middle of the avatar's geometry, so the click falls on
    // the picture and not on the name line under it.
    QTest::mouseClick(cell, Qt::LeftButton, {}, cell->avatar()->geometry().center());
  }
  // Runs the event loop until the bus announces a rename (the sidebar's own renames are not awaited).
  // Runs ACTION and waits until the rename event it causes has been handled. The subscription comes first:
  // on a busy or single-core machine the rename can finish before ACTION returns.
  template <class Action>
  void renameAndWait(Action action) {
    QEventLoop loop;
    // Declared after the loop that its handler captures by reference, so it is destroyed before
    // the loop.
    EventSubscription subscription = events.on(QStringLiteral("fc_cluster_renamed"), [&loop](const QVariant&) {
      // A quit called before exec() has no effect. Posting it through a zero timer means that a
      // rename already finished inside the action still ends the loop once exec() runs.
      QTimer::singleShot(0, &loop, &QEventLoop::quit);  // after the rest of the rename has run
    });
    action();
    // Upper bound for the wait: if no rename event arrives, the loop ends anyway and the test's
    // own expectations show what is missing.
    QTimer::singleShot(test_support::kSafetyTimeout, &loop, &QEventLoop::quit);
    loop.exec();
  }
  // Plays a rename made elsewhere by sending only the event. Nothing is written to the database,
  // so a name read from there afterwards is still the old one.
  void emitRename(std::int64_t clusterId, const QString& name) {
    events.emit(QStringLiteral("fc_cluster_renamed"),
                QVariantMap{{QStringLiteral("clusterId"), QVariant::fromValue<qint64>(clusterId)},
                            {QStringLiteral("newName"), name}});
  }
};

TEST_F(ImageDetailSidebarTest, PromptFollowsTheNumberOfSelectedPhotos) {
  openSidebar();
  EXPECT_TRUE(contentTexts().contains(QStringLiteral("选择一张照片查看")));
  selectPhoto(groupImage);
  settle();
  EXPECT_EQ(detailValue(QStringLiteral("文件名")), QStringLiteral("G.jpg"));
  // P0 is shown with two photos, its own P0.jpg and G.jpg, hence the 2 in the prompt.
  controller->selectAllImages();
  settle();
  EXPECT_TRUE(contentTexts().contains(QStringLiteral("已选中2张照片"))) << contentTexts().join(u'|').toStdString();
  // With several photos selected there is no single photo to describe, so the cells of the group
  // photo must be gone as well.
  EXPECT_TRUE(sidebar->faceCells().empty());
  controller->clearSelection();
  settle();
  EXPECT_TRUE(contentTexts().contains(QStringLiteral("选择一张照片查看")));
  // A single selected photo that is not among the shown ones is not described either.
  FcImageDetailSidebarInput hidden = sidebar->input();
  // The input is a copy taken after the selection was cleared. Raising only the count gives one
  // selected photo with no photo to describe, and the prompt for an empty selection must stay.
  hidden.selectedCount = 1;
  sidebar->setInput(hidden);
  EXPECT_TRUE(contentTexts().contains(QStringLiteral("选择一张照片查看")));
}

TEST_F(ImageDetailSidebarTest, DetailsShowOnlyRecordedValues) {
  openSidebar();
  struct Case {
    const char* name;
    std::int64_t image;
    QString fileName, dimensions, fileSize;
  };
  // The fixture stores 2048 bytes for the group photo, and 2048 / 1024 gives "2.0 KB". P0.jpg has
  // neither value. The fixture's dimension reader answers 640 × 480 for any path, so the empty
  // expectation also shows that a measured size does not slip into the details.
  const Case cases[] = {
      {"recorded", groupImage, QStringLiteral("G.jpg"), QStringLiteral("4000 × 3000"), QStringLiteral("2.0 KB")},
      {"nothing recorded", imageOfCluster[personIds[0]], QStringLiteral("P0.jpg"), QString(), QString()},
  };
  for (const Case& item : cases) {
    selectPhoto(item.image);
    settle();
    EXPECT_EQ(detailValue(QStringLiteral("文件名")), item.fileName) << item.name;
    EXPECT_EQ(detailValue(QStringLiteral("图片尺寸")), item.dimensions) << item.name;
    EXPECT_EQ(detailValue(QStringLiteral("文件大小")), item.fileSize) << item.name;
    // detailValue returns an empty text both for a missing item and for an item without a value.
    // Looking for the caption tells them apart: the whole item has to be absent.
    EXPECT_EQ(contentTexts().contains(QStringLiteral("图片尺寸")), !item.dimensions.isEmpty()) << item.name;
  }
}

TEST_F(ImageDetailSidebarTest, ShownPersonsFacesComeFirstWithCoverAndCurrent) {
  openSidebar();
  selectPhoto(groupImage);
  settle();
  // The total counts the faces on the photo: P0, P1 and nobody make 3, although four cells are
  // shown, because the cover comes from another photo.
  const QStringList texts = contentTexts();
  for (const char* expected : {"本人头像", "封面", "当前", "其他头像", "共 3 个头像"})
    EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected << " in " << texts.join(u'|').toStdString();
  // contains() on a string list compares whole entries, so "本人头像" and "其他头像" do not count as the
  // plain heading, which must not appear beside them.
  EXPECT_FALSE(texts.contains(QStringLiteral("头像")));
  // The cover (on P0's own photo), the current face, then the others in face order.
  EXPECT_EQ(cellFaceIds(), (std::vector<std::int64_t>{coverFaceP0, groupFaceP0, groupFaceP1, groupFaceNobody}));
  EXPECT_EQ(cellOfFace(coverFaceP0)->badgeText(), QStringLiteral("封面"));
  EXPECT_EQ(cellOfFace(groupFaceP0)->badgeText(), QStringLiteral("当前"));
  EXPECT_EQ(cellOfFace(groupFaceP0)->avatar()->width(), ImageDetailSidebar::kOwnAvatarSize);
  EXPECT_EQ(cellOfFace(groupFaceP1)->avatar()->width(), ImageDetailSidebar::kGridAvatarSize);
  // Only a face of another person leads to a jump. The shown person's faces, the cover included,
  // and the face of nobody have no other person to go to.
  EXPECT_EQ(clickableFaceIds(), (std::vector<std::int64_t>{groupFaceP1}));
  // Name lines: the shown person larger, a face of nobody "未分类".
  EXPECT_EQ(nameLine(cellOfFace(groupFaceP0)), std::make_pair(QStringLiteral("P0"), 11));
  EXPECT_EQ(nameLine(cellOfFace(groupFaceP1)), std::make_pair(QStringLiteral("P1"), 10));
  EXPECT_EQ(nameLine(cellOfFace(groupFaceNobody)).first, QStringLiteral("未分类"));
  const auto& names = sidebar->clusterNames();
  // The map holds an optional name for each cluster id, so the expected value is wrapped in an
  // optional too.
  EXPECT_EQ(names.at(personIds[1]), std::optional<QString>(QStringLiteral("P1")));
}

TEST_F(ImageDetailSidebarTest, FurtherOwnFacesFollowTheCoverRow) {
  // Added before the sidebar opens so that its first read of the photo includes it. It is the
  // newest face row of the photo, yet it must come before P1's and nobody's faces, because own
  // faces are grouped ahead of the others.
  const std::int64_t secondP0 = addFace(groupImage, personIds[0], 0.5);
  openSidebar();
  selectPhoto(groupImage);
  settle();
  EXPECT_EQ(cellFaceIds(),
            (std::vector<std::int64_t>{coverFaceP0, groupFaceP0, secondP0, groupFaceP1, groupFaceNobody}));
  // Only the first own face on the photo carries the "当前" badge; a further one has none, and like
  // every own face it cannot be clicked. The total becomes 4: two of P0, one of P1, one of nobody.
  EXPECT_TRUE(cellOfFace(secondP0)->badgeText().isEmpty());
  EXPECT_FALSE(cellOfFace(secondP0)->isClickable());
  EXPECT_TRUE(contentTexts().contains(QStringLiteral("共 4 个头像")));
}

TEST_F(ImageDetailSidebarTest, PersonWithoutFaceOnThePhotoShowsOnlyTheCover) {
  openSidebar();
  selectPhoto(groupImage);
  settle();
  // P0 stays shown while the photo of P2 is described (as a photo of another tab would be).
  FcImageDetailSidebarInput input = sidebar->input();
  // Only the photo in the input is swapped, while the shown person stays P0. That makes a photo on
  // which the shown person has no face, a state that selecting among P0's own photos does not
  // give.
  input.image = await(ClusterRepository(database(), clock()).getImagesByIds({imageOfCluster[personIds[2]]})).at(0);
  sidebar->setInput(input);
  settle();
  const std::int64_t faceP2 =
      queryInt(QStringLiteral("SELECT id FROM fc_faces WHERE cluster_id = %1").arg(personIds[2]));
  // The cover stays in front although it is not on this photo, and P2's face follows as another
  // person's. The total below is 1, as the cover is not counted.
  EXPECT_EQ(cellFaceIds(), (std::vector<std::int64_t>{coverFaceP0, faceP2}));
  EXPECT_EQ(cellOfFace(coverFaceP0)->badgeText(), QStringLiteral("封面"));
  const QStringList texts = contentTexts();
  EXPECT_TRUE(texts.contains(QStringLiteral("其他头像")));
  EXPECT_FALSE(texts.contains(QStringLiteral("当前")));
  EXPECT_TRUE(texts.contains(QStringLiteral("共 1 个头像")));
}

TEST_F(ImageDetailSidebarTest, UnclassifiedPhotoShowsOnlyItsUnclassifiedFaces) {
  // One of the fixture's photos without a person; the two faces added to it name no person either.
  const std::int64_t photo = queryInt(QStringLiteral("SELECT id FROM fc_images WHERE path = '/p/U0.jpg'"));
  const std::int64_t first = addFace(photo);
  const std::int64_t second = addFace(photo);
  openSidebar();
  // The unclassified photos must be the shown ones before the selection, because selectPhoto looks
  // up the position in the controller's current images and would pass -1 for a photo not among
  // them.
  await(controller->selectUnclassified());
  selectPhoto(photo);
  settle();
  const QStringList texts = contentTexts();
  EXPECT_TRUE(texts.contains(QStringLiteral("未分类头像")));
  for (const char* absent : {"本人头像", "其他头像", "头像"})
    EXPECT_FALSE(texts.contains(QString::fromUtf8(absent))) << absent;
  EXPECT_EQ(cellFaceIds(), (std::vector<std::int64_t>{first, second}));
  // Faces without a person offer no jump, so the click list is empty although two cells are shown.
  EXPECT_TRUE(clickableFaceIds().empty());
}

TEST_F(ImageDetailSidebarTest, PhotoWithoutFacesSaysWhichFacesAreMissing) {
  std::int64_t targets = 0;
  openSidebar(
      [&targets](FcImageDetailSidebarContext& context) { context.targetPersonCount = [&targets] { return targets; }; });
  await(controller->selectUnclassified());
  const std::int64_t photo = queryInt(QStringLiteral("SELECT id FROM fc_images WHERE path = '/p/U1.jpg'"));
  // With 0 target persons the text speaks of faces in general; with 2 it says that no face of a
  // target person was found. The photo itself has no face in either case.
  for (const auto& [count, text] : {std::pair{0, "未检测到人脸"}, std::pair{2, "未检测到目标人物人脸"}}) {
    targets = count;
    // The second round picks the same photo again. Starting from an empty selection makes it a new
    // selection, shown with the changed count.
    controller->clearSelection();
    selectPhoto(photo);
    settle();
    EXPECT_TRUE(contentTexts().contains(QString::fromUtf8(text))) << count;
    EXPECT_TRUE(sidebar->faceCells().empty());
  }
}

// The error must end in the sidebar's own state. The fixture's uncaught handler adds a test
// failure, so an error that escaped to it would fail this test too.
TEST_F(ImageDetailSidebarTest, FailedFaceReadKeepsTheDetails) {
  openSidebar([](FcImageDetailSidebarContext& context) {
    context.loadFaces = [](std::int64_t) -> QCoro::Task<std::vector<FaceModel>> {
      throw std::runtime_error("disk I/O error");
      // Never reached, but the co_return makes the lambda a coroutine. The exception is then
      // stored in the task and surfaces when the sidebar awaits it, as with a real read, instead
      // of being thrown by the call itself.
      co_return {};
    };
  });
  selectPhoto(groupImage);
  settle();
  // The exception's text is kept in errorText, while the content shows a fixed message in place of
  // the faces and the file details stay.
  EXPECT_EQ(sidebar->errorText(), std::optional<QString>(QStringLiteral("disk I/O error")));
  EXPECT_FALSE(sidebar->isLoading());
  EXPECT_TRUE(contentTexts().contains(QStringLiteral("加载人脸信息失败")));
  EXPECT_EQ(detailValue(QStringLiteral("文件名")), QStringLiteral("G.jpg"));
}

TEST_F(ImageDetailSidebarTest, RenameInTheSidebarUpdatesEveryLineOfThatPerson) {
  // Gives P1 two cells on the photo, so the rename has to reach a line other than the edited one.
  const std::int64_t secondP1 = addFace(groupImage, personIds[1], 0.6);
  openSidebar();
  selectPhoto(groupImage);
  settle();
  auto* line = qobject_cast<EditableClusterNameWidget*>(cellOfFace(groupFaceP1)->nameLine());
  ASSERT_NE(line, nullptr);
  line->startEditing();
  // The spaces around the name check trimming: the stored name, the sidebar's map and both lines
  // must hold exactly "张三".
  line->field()->setText(QStringLiteral("  张三 "));
  renameAndWait([line] { QTest::keyClick(line->field(), Qt::Key_Return); });
  // The event may arrive before the sidebar's own rename task has ended, so the test also waits
  // for the sidebar to be idle.
  settle();
  EXPECT_EQ(queryText(QStringLiteral("SELECT name FROM fc_clusters WHERE id = %1").arg(personIds[1])),
            QStringLiteral("张三"));
  EXPECT_EQ(sidebar->clusterNames().at(personIds[1]), std::optional<QString>(QStringLiteral("张三")));
  for (const std::int64_t face : {groupFaceP1, secondP1})
    EXPECT_EQ(nameLine(cellOfFace(face)).first, QStringLiteral("张三")) << face;
  EXPECT_EQ(nameLine(cellOfFace(groupFaceP0)).first, QStringLiteral("P0"));
}

TEST_F(ImageDetailSidebarTest, RenamesElsewhereReachOnlyPersonsOnThePhoto) {
  openSidebar();
  selectPhoto(groupImage);
  settle();
  const auto namesBefore = sidebar->clusterNames();
  // The sixth person has no face on the group photo. The map must stay equal to its earlier copy,
  // without gaining an entry for that person.
  emitRename(personIds[5], QStringLiteral("路人"));
  EXPECT_EQ(sidebar->clusterNames(), namesBefore);
  EXPECT_FALSE(contentTexts().contains(QStringLiteral("路人")));
  // The database still says "P1" here, so "李四" can only come from the newName of the event and not
  // from another read.
  emitRename(personIds[1], QStringLiteral("李四"));
  settle();
  EXPECT_EQ(sidebar->clusterNames().at(personIds[1]), std::optional<QString>(QStringLiteral("李四")));
  EXPECT_EQ(nameLine(cellOfFace(groupFaceP1)).first, QStringLiteral("李四"));
}

TEST_F(ImageDetailSidebarTest, ConfirmedJumpShowsThePersonWithTheSamePhoto) {
  openSidebar();
  selectPhoto(groupImage);
  settle();
  // Attached before the click so that no signal of the jump is missed.
  QSignalSpy jumps(sidebar, &ImageDetailSidebar::jumpedToPerson);
  clickFace(groupFaceP1);
  DialogRoute* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  auto* content = qobject_cast<ContentDialog*>(dialog->content());
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->title(), QStringLiteral("是否前往该人物"));
  // The message is looked up through the accessible names of the dialog's labels, not their
  // displayed text.
  bool hasText = false;
  for (const QLabel* label : content->findChildren<QLabel*>())
    hasText |= label->accessibleName() == QStringLiteral("前往查看该人物的图片");
  EXPECT_TRUE(hasText);
  ASSERT_TRUE(pressDialogButton(QStringLiteral("是的")));
  settle();
  // Fatal, because the next lines dereference the current cluster.
  ASSERT_TRUE(controller->currentCluster().has_value());
  EXPECT_EQ(label(controller->currentCluster()->id), QStringLiteral("P1"));
  EXPECT_EQ(controller->selectedImageIds().values(), (std::vector<std::int64_t>{groupImage}));
  // The index must be the photo's place in P1's list, since positionOf now searches the images of
  // the person jumped to.
  EXPECT_EQ(controller->lastImageIndex(), std::optional<int>(positionOf(groupImage)));
  ASSERT_EQ(jumps.size(), 1);
  EXPECT_EQ(jumps.at(0).at(0).value<std::int64_t>(), personIds[1]);
  // The same photo, now with P1's face as the current one and P0's as a way back.
  EXPECT_EQ(sidebar->input().image->id, groupImage);
  EXPECT_EQ(cellOfFace(groupFaceP1)->badgeText(), QStringLiteral("当前"));
  // The roles are swapped: P1's face is now an own face and no longer clickable, and P0's face has
  // become the other person's.
  EXPECT_EQ(clickableFaceIds(), (std::vector<std::int64_t>{groupFaceP0}));
}

TEST_F(ImageDetailSidebarTest, DeclinedJumpChangesNothing) {
  openSidebar();
  selectPhoto(groupImage);
  settle();
  clickFace(groupFaceP1);
  // pressDialogButton returns false without an open dialog, so this line also proves that the
  // click asked the question.
  ASSERT_TRUE(pressDialogButton(QStringLiteral("再想想")));
  settle();
  EXPECT_EQ(label(controller->currentCluster()->id), QStringLiteral("P0"));
  EXPECT_EQ(controller->selectedImageIds().values(), (std::vector<std::int64_t>{groupImage}));
}

// Each face is tried in two ways: by a click, which a cell that is not clickable may already
// ignore, and by calling the tap handler directly, which must turn the face down by itself.
TEST_F(ImageDetailSidebarTest, OwnFacesAndFacesOfNobodyDoNotAsk) {
  openSidebar();
  selectPhoto(groupImage);
  settle();
  for (const std::int64_t face : {groupFaceP0, groupFaceNobody, coverFaceP0}) {
    clickFace(face);
    EXPECT_EQ(openDialog(), nullptr) << face;
    FaceModel model = cellOfFace(face)->face();
    QCoro::Task<> tap = sidebar->handleFaceTap(model);
    // Ready at once means that the handler ended without waiting for an answer.
    EXPECT_TRUE(tap.isReady()) << face;
    EXPECT_EQ(openDialog(), nullptr) << face;
  }
}

TEST_F(ImageDetailSidebarTest, JumpToAPersonThatVanishedEndsSilently) {
  openSidebar();
  selectPhoto(groupImage);
  settle();
  QSignalSpy jumps(sidebar, &ImageDetailSidebar::jumpedToPerson);
  clickFace(groupFaceP1);
  ASSERT_NE(openDialog(), nullptr);
  // While the question is open, P1 is deleted elsewhere and the person list reloads without it.
  exec(QStringLiteral("DELETE FROM fc_clusters WHERE id = %1").arg(personIds[1]));
  // The row was deleted directly in the database, so the controller learns of it through this
  // event. The reload has to finish before the question is answered, so that the confirmed jump
  // meets a list without P1.
  events.emit(QStringLiteral("fc_project_updated"), QVariant::fromValue<qint64>(projectId));
  waitUntilLoaded(*controller);
  ASSERT_TRUE(pressDialogButton(QStringLiteral("是的")));
  settle();
  // No signal and no change of person. An error that escaped from the jump would fail the test
  // through the fixture's uncaught handler.
  EXPECT_EQ(jumps.size(), 0);
  EXPECT_EQ(label(controller->currentCluster()->id), QStringLiteral("P0"));
}

TEST_F(ImageDetailSidebarTest, AnswerForAnEarlierPhotoIsDropped) {
  openSidebar();
  const std::int64_t ownPhoto = imageOfCluster[personIds[0]];
  {
    // Holding the database keeps the first photo's face read unanswered, so the second selection
    // is made while that read is still pending.
    test_support::DatabaseHold hold(database());
    selectPhoto(groupImage);
    EXPECT_TRUE(sidebar->isLoading());
    EXPECT_TRUE(sidebar->faceCells().empty());
    selectPhoto(ownPhoto);
    hold.release();
  }
  settle();
  EXPECT_FALSE(sidebar->isLoading());
  // Only the face of P0.jpg may remain; the group photo's three faces would show that the earlier
  // answer was taken over.
  ASSERT_EQ(sidebar->faces().size(), 1U);
  EXPECT_EQ(sidebar->faces().front().imageId, ownPhoto);
  EXPECT_FALSE(sidebar->clusterNames().contains(personIds[1]));  // read only for the group photo
  // The same face fills two cells, as P0's cover and as its current face on its own photo.
  EXPECT_EQ(cellFaceIds(), (std::vector<std::int64_t>{coverFaceP0, coverFaceP0}));
}

TEST_F(ImageDetailSidebarTest, SidebarGoneBeforeTheAnswer) {
  openSidebar();
  test_support::DatabaseHold hold(database());
  selectPhoto(groupImage);
  // The task is fetched while the sidebar exists and awaited after its deletion, so it must also
  // end when the sidebar is gone.
  QCoro::Task<> idle = sidebar->idle();
  delete sidebar;
  // TearDown settles only a sidebar that is not null; without this reset it would use the deleted
  // one.
  sidebar = nullptr;
  hold.release();
  await(std::move(idle));
  // The controller is untouched by the dropped answer.
  EXPECT_EQ(controller->selectedImageIds().values(), (std::vector<std::int64_t>{groupImage}));
}

}  // namespace
}  // namespace fc_test
