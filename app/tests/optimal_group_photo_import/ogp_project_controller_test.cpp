// The best group photo's project list and its cover material on a database in a temporary folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ogp_import_fixture.h"
#include "optimal_group_photo/controller/ogp_project_controller.h"
#include "optimal_group_photo/data/ogp_image_repository.h"
#include "page/component/common/view_util_loading.h"
#include "support/database_hold.h"

namespace ogp_import_test {
namespace {

// The controller is built on request by each test, so that rows can be put in the database first.
// The hooks given to it capture this fixture and write to slices and logs. Both are declared after
// the controller and so would be destroyed before it, which is why TearDown resets the controller
// by hand instead of leaving it to the destructor.
class ProjectControllerTest : public OgpImportFixture {
 protected:
  void SetUp() override {
    OgpImportFixture::SetUp();
    openWindow();
  }
  void TearDown() override {
    // Cover loads still in flight would otherwise be left suspended on the closed database.
    if (controller) settle();
    // The controller has to go before the base fixture tears down, because it works on that
    // fixture's database.
    controller.reset();
    OgpImportFixture::TearDown();
  }
  // This only builds the controller. Nothing is read until a test calls onInit or loadProjects, so
  // rows added before that call are part of the first load.
  void makeController() {
    OgpProjectControllerDeps deps{database(), events};
    // One result comes back for each item, so avatars can be matched to faces by position. The
    // lambda captures nothing and takes its items by value, so the coroutine frame owns all that
    // it reads.
    deps.cutAvatars = [](std::vector<bridge::FaceAvatarBatchItem> items) -> QCoro::Task<QList<QByteArray>> {
      co_return QList<QByteArray>(static_cast<qsizetype>(items.size()), QByteArray("jpeg"));
    };
    images = std::make_unique<OgpImageRepository>(database(), clock());
    deps.coverPhotos = [this](std::vector<std::int64_t> ids) {
      // The size is noted before the ids are moved on; after the move the vector could no longer
      // be relied on for it.
      slices.push_back(ids.size());
      return images->getProjectsImagesLimit(std::move(ids));
    };
    deps.debugLog = [this](const QString& line) { logs.push_back(line); };
    controller = std::make_unique<OgpProjectController>(std::move(deps));
  }
  void settle() { await(controller->idle()); }

  EventBus events;
  std::unique_ptr<OgpImageRepository> images;
  std::unique_ptr<OgpProjectController> controller;
  std::vector<std::size_t> slices;
  QStringList logs;
};

// A reload that starts before the last load has ended: the list stays loading until the newer one ends too.
TEST_F(ProjectControllerTest, OverlappingLoadsKeepTheListLoadingUntilTheLastEnds) {
  makeController();
  std::vector<bool> changes;
  QObject::connect(controller.get(), &OgpProjectController::loadingChanged,
                   [&] { changes.push_back(controller->isLoading()); });
  // With the database held, the older load starts but cannot read its list.
  test_support::DatabaseHold first(database());
  auto older = controller->loadProjects();
  // The second hold queues behind the older load's read, so releasing the first lets only the
  // older load finish while the newer one still waits.
  test_support::DatabaseHold second(database(), test_support::DatabaseHold::queued);
  auto newer = controller->loadProjects();
  EXPECT_TRUE(controller->isLoading());
  first.release();
  await(std::move(older));
  EXPECT_TRUE(controller->isLoading()) << "the newer load has not read its list yet";
  second.release();
  await(std::move(newer));
  EXPECT_FALSE(controller->isLoading());
  // The newer load's start and the older load's end change nothing that isLoading reports, so
  // neither may emit; a plain signal per load would give four entries here.
  EXPECT_EQ(changes, (std::vector<bool>{true, false})) << "one change into loading and one out of it";
  settle();
}

TEST_F(ProjectControllerTest, ThirteenUnclusteredProjectsReadTheirCoversInThreeQueries) {
  for (int i = 0; i < 13; ++i) {
    const std::int64_t project = addFolderProject(QStringLiteral("p%1").arg(i));
    // Only the fifth project gets a photo. Projects without one are still asked about, but get no
    // entry in projectImages, hence the single entry expected below.
    if (i == 4) addPhoto(project, QStringLiteral("/shots/cover.jpg"));
  }
  makeController();
  controller->onInit();
  settle();
  EXPECT_EQ(controller->projects().size(), 13u);
  EXPECT_FALSE(controller->isLoading());
  // Covers are read in slices of at most six projects: 13 = 6 + 6 + 1.
  EXPECT_EQ(slices, (std::vector<std::size_t>{6, 6, 1}));
  EXPECT_EQ(controller->projectImages().size(), 1u);
}

TEST_F(ProjectControllerTest, ClusteredProjectsGetTheirPersonsAndAvatars) {
  const std::int64_t project = addFolderProject(QStringLiteral("clustered"), true);
  const std::int64_t image = addPhoto(project, folder(QStringLiteral("clustered")) + QStringLiteral("/a.jpg"));
  const std::int64_t person = addCluster(project);
  const std::int64_t face = addFace(image, person);
  // The update has no WHERE clause because this database holds a single cluster. The face can be
  // named only now, since its row needs the cluster's id first.
  exec(QStringLiteral("UPDATE ogp_clusters SET representative_face_id = %1, image_count = 1").arg(face));
  makeController();
  controller->onInit();
  settle();
  ASSERT_EQ(controller->projectCoverFaces().count(project), 1u);
  EXPECT_EQ(controller->projectCoverFaces().at(project).size(), 1u);
  EXPECT_EQ(controller->projectCoverAvatars().at(project).size(), 1u);
  EXPECT_TRUE(slices.empty()) << "a clustered project shows persons, not photos";
}

// The card shows a baked photo's person as the photo now looks, and a second bake (a new file) cuts anew.
TEST_F(ProjectControllerTest, ABakedPhotosPersonIsCutFromItsBakedBaseAndABakeAnnouncedCutsItAgain) {
  const std::int64_t project = addFolderProject(QStringLiteral("baked"), true);
  const QString photo = folder(QStringLiteral("baked")) + QStringLiteral("/a.jpg");
  const QString baked = folder(QStringLiteral("baked")) + QStringLiteral("/.ogp_preview/baked.jpg");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(baked).path()));
  // An ASSERT inside a lambda leaves only the lambda, which is allowed because it returns nothing;
  // the test body would run on after a failure.
  auto write = [](const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  };
  write(photo, "photo");
  write(baked, "baked once");
  const std::int64_t image = addPhoto(project, photo);
  const std::int64_t face = addFace(image, addCluster(project));
  exec(QStringLiteral("UPDATE ogp_clusters SET representative_face_id = %1, image_count = 1").arg(face));
  exec(QStringLiteral("INSERT INTO ogp_baked_images (image_id, path, baked_at) VALUES (%1, '%2', 0)").arg(image).arg(baked));
  QStringList cutFrom;
  OgpProjectControllerDeps deps{database(), events};
  deps.cutAvatars = [&cutFrom](std::vector<bridge::FaceAvatarBatchItem> items) -> QCoro::Task<QList<QByteArray>> {
    for (const bridge::FaceAvatarBatchItem& item : items) cutFrom << QString::fromStdString(item.image_path);
    co_return QList<QByteArray>(static_cast<qsizetype>(items.size()), QByteArray("jpeg"));
  };
  // The controller is built here and not by makeController, whose avatar hook does not record the
  // paths it is asked to cut from.
  controller = std::make_unique<OgpProjectController>(std::move(deps));
  controller->onInit();
  settle();
  EXPECT_EQ(cutFrom, QStringList{baked});
  // This is a copy, since the same slot is read again after the second bake and the two values are
  // compared.
  const std::optional<QString> first = controller->projectCoverAvatars().at(project).at(0);
  ASSERT_TRUE(first);

  // The path stays the same but the size goes from 10 to 26 bytes, so the file differs even where
  // its timestamp is too coarse to show it. It is written before the event, so that the new cut
  // finds the new bytes.
  write(baked, "baked twice, a longer file");
  events.emit(QStringLiteral("ogp_project_cover_updated"), QVariant::fromValue(project));
  settle();
  EXPECT_EQ(cutFrom, (QStringList{baked, baked}));
  const std::optional<QString> second = controller->projectCoverAvatars().at(project).at(0);
  ASSERT_TRUE(second);
  EXPECT_NE(*second, *first) << "the card shows the new bake's crop";
}

TEST_F(ProjectControllerTest, ANewProjectGoesFirstWithoutCovers) {
  addFolderProject(QStringLiteral("old"));
  makeController();
  await(controller->loadProjects());
  settle();
  // The load of the old project has recorded its own slice; clearing it makes the last check speak
  // of the creation alone.
  slices.clear();
  const auto created = await(controller->createProject(QStringLiteral("新项目"), false));
  ASSERT_TRUE(created.has_value());
  EXPECT_EQ(controller->projects().front().id, created->id);
  EXPECT_FALSE(controller->projects().front().autoDetectClosedEye);
  settle();
  EXPECT_TRUE(slices.empty());
}

TEST_F(ProjectControllerTest, ARenameReloadsTheListBeforeItAnnouncesTheChange) {
  const std::int64_t project = addFolderProject(QStringLiteral("before"));
  makeController();
  await(controller->loadProjects());
  QString nameWhenAnnounced;
  // The name is read inside the callback, at the moment of the announcement. Read after the await,
  // it would be the new one in either order. If the event never came, the string would stay empty
  // and the check would fail.
  const EventSubscription heard = events.on(QStringLiteral("ogp_project_updated"), [&](const QVariant& value) {
    if (value.toLongLong() == project) nameWhenAnnounced = controller->projects().front().name;
  });
  await(controller->renameProject(project, QStringLiteral("after")));
  EXPECT_EQ(nameWhenAnnounced, QStringLiteral("after"));
}

TEST_F(ProjectControllerTest, AFailedDeletionStillReleasesTheOverlay) {
  const std::int64_t project = addFolderProject(QStringLiteral("kept"));
  makeController();
  await(controller->loadProjects());
  // RAISE(ABORT) makes the delete statement fail with an error. A temporary trigger is seen only
  // by the connection that made it, so this needs exec and the controller to share one.
  exec(QStringLiteral("CREATE TEMP TRIGGER keep_projects BEFORE DELETE ON ogp_projects BEGIN SELECT RAISE(ABORT, 'locked'); END"));
  // The count is static and shared by the whole process, so it is compared with its value before
  // the call and not with zero.
  const int before = ViewUtilLoading::referenceCount();
  EXPECT_ANY_THROW(await(controller->deleteProject(project)));
  EXPECT_EQ(ViewUtilLoading::referenceCount(), before);
  EXPECT_EQ(controller->projects().size(), 1u);
  exec(QStringLiteral("DROP TRIGGER keep_projects"));
  await(controller->deleteProject(project));
  EXPECT_TRUE(controller->projects().empty());
  EXPECT_EQ(ViewUtilLoading::referenceCount(), before);
}

TEST_F(ProjectControllerTest, ImportsRefreshTheProjectAndClosingStopsListening) {
  const std::int64_t project = addFolderProject(QStringLiteral("refreshed"));
  makeController();
  controller->onInit();
  settle();
  addPhoto(project, QStringLiteral("/shots/new.jpg"));
  events.emit(QStringLiteral("ogp_images_imported"), QVariant::fromValue(project));
  settle();
  EXPECT_EQ(controller->projects().front().imageCount, 1);
  EXPECT_EQ(controller->projectImages().count(project), 1u);
  controller->onClose();
  addPhoto(project, QStringLiteral("/shots/newer.jpg"));
  events.emit(QStringLiteral("ogp_images_imported"), QVariant::fromValue(project));
  // Settling gives a refresh that was wrongly started time to finish; the count below must stay at
  // 1 although two photos are now stored.
  settle();
  EXPECT_EQ(controller->projects().front().imageCount, 1);
  // Project 999 does not exist, so a listener still alive after onClose would have to look for it
  // in vain; the log must stay empty.
  events.emit(QStringLiteral("ogp_project_cover_updated"), QVariant::fromValue(std::int64_t{999}));
  EXPECT_TRUE(logs.isEmpty());
}

}  // namespace
}  // namespace ogp_import_test
