// The face-clustering project list: loading with card previews (recent photos, person covers with avatar
// files), creating, renaming and deleting under the overlay, and the change notices that keep it current.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

#include "face_cluster/service/fc_card_preview_loader.h"
#include "face_cluster/controller/fc_project_controller.h"
#include "support/database_hold.h"
#include "face_cluster_data/fc_data_fixture.h"
#include "page/component/common/view_util_loading.h"

namespace fc_test {
namespace {

// Keeps the order of the list, so the comparisons also check how the projects are sorted.
std::vector<std::int64_t> idsOf(const std::vector<Project>& projects) {
  std::vector<std::int64_t> ids;
  for (const Project& project : projects) ids.push_back(project.id);
  return ids;
}

// Exists in memory only, for the loader test that replaces the database with its own functions.
Project projectWithId(std::int64_t id, bool clustered) {
  Project project;
  project.id = id;
  project.isClustered = clustered;
  return project;
}

// SetUp creates the controller but does not call onInit, so it listens to no notices until a test
// does so. Tests that use load() alone therefore show what the controller does by itself, without
// help from the event bus.
class FcProjectControllerTest : public FcDataFixture {
 protected:
  void SetUp() override {
    FcDataFixture::SetUp();
    ASSERT_TRUE(_files.isValid());
    FcProjectControllerDeps deps{.database = database(), .events = _events};
    // Stands in for the engine and returns one block of bytes per requested item. It counts items
    // and not calls, so _avatarsCut tells how many faces were cut, however they were grouped.
    deps.cutAvatars = [this](std::vector<bridge::FaceAvatarBatchItem> items) -> QCoro::Task<QList<QByteArray>> {
      _avatarsCut += static_cast<int>(items.size());
      co_return QList<QByteArray>(static_cast<qsizetype>(items.size()), QByteArray("jpeg"));
    };
    deps.debugLog = [this](const QString& line) { _log.push_back(line); };
    _controller = std::make_unique<FcProjectController>(std::move(deps));
  }
  void TearDown() override {
    // Work still running must end before the controller, the bus and the database go. The check is
    // needed because one test has already destroyed the controller itself.
    if (_controller) await(_controller->idle());
    _controller.reset();
    ViewUtilLoading::releaseAll();
    FcDataFixture::TearDown();
  }

  // Loads the list and waits for its previews.
  void load() {
    // The task ends once the list is there, while the previews are still being loaded in the
    // background; the second wait covers those.
    await(_controller->loadProjects());
    await(_controller->idle());
  }
  // Emitting merely sets off the refresh. The tests may look at the result only after the wait.
  void notify(const char* event, std::int64_t projectId) {
    _events.emit(QString::fromLatin1(event), QVariant::fromValue<qint64>(projectId));
    await(_controller->idle());
  }
  QString photo(const QString& name) {
    const QString path = _files.path() + u'/' + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("pixels");
    return path;
  }
  // A clustered project in its own folder with one person whose cover face lies on a real photo.
  std::int64_t clusteredProject(const QString& name, std::int64_t createdAt) {
    // Loading a clustered project writes avatar files, so it gets a folder that really exists,
    // whereas the plain projects can do with one that does not.
    const QString folder = _files.path() + u'/' + name;
    EXPECT_TRUE(QDir().mkpath(folder));
    const std::int64_t id = addProject(name, folder, createdAt);
    exec(QStringLiteral("UPDATE fc_projects SET is_clustered = 1 WHERE id = %1").arg(id));
    const std::int64_t image = addImage(id, photo(name + QStringLiteral(".jpg")));
    // The order is fixed by the ids: the face needs both the image and the cluster, and the
    // cluster can name its representative face only once that face has a row.
    const std::int64_t cluster = addCluster(id, 1);
    setRepresentativeFace(cluster, addFace(image, cluster));
    return id;
  }

  QTemporaryDir _files;
  EventBus _events;
  QStringList _log;
  int _avatarsCut = 0;
  std::unique_ptr<FcProjectController> _controller;
};

TEST_F(FcProjectControllerTest, LoadingListsNewestFirstWithRecentPhotosOrPersonCovers) {
  // The projects are created with the times 100, 200 and 50, so the expected order of clustered,
  // plain and empty differs from the order of insertion.
  const std::int64_t plain = addProject(QStringLiteral("plain"), QStringLiteral("/nowhere"), 100);
  addImage(plain, QStringLiteral("/p/1.jpg"), 1);
  addImage(plain, QStringLiteral("/p/2.jpg"), 2);
  const std::int64_t clustered = clusteredProject(QStringLiteral("clustered"), 200);
  const std::int64_t empty = addProject(QStringLiteral("empty"), QStringLiteral("/nowhere"), 50);
  // Notes the state at each signal. The list {true, false} shows one clean start and end, without
  // repeated signals.
  std::vector<bool> loadingSeen;
  QObject::connect(_controller.get(), &FcProjectController::loadingChanged,
                   [&] { loadingSeen.push_back(_controller->isLoading()); });

  load();

  EXPECT_EQ(idsOf(_controller->projects()), (std::vector<std::int64_t>{clustered, plain, empty}));
  EXPECT_EQ(loadingSeen, (std::vector<bool>{true, false}));
  ASSERT_TRUE(_controller->previewImages().contains(plain));
  EXPECT_EQ(_controller->previewImages().at(plain).size(), 2u);
  // A project without photos has no entry at all, rather than an entry with an empty list.
  EXPECT_FALSE(_controller->previewImages().contains(empty));
  EXPECT_FALSE(_controller->previewImages().contains(clustered)) << "clustered projects show persons";
  ASSERT_EQ(_controller->coverFaces().at(clustered).size(), 1u);
  ASSERT_EQ(_controller->coverAvatars().at(clustered).size(), 1u);
  const std::optional<QString> avatar = _controller->coverAvatars().at(clustered).front();
  ASSERT_TRUE(avatar.has_value());
  EXPECT_TRUE(avatar->contains(QStringLiteral("/.cover_cache/")));
  EXPECT_TRUE(QFile::exists(*avatar));
  EXPECT_EQ(_avatarsCut, 1);
}

TEST_F(FcProjectControllerTest, PreviewsOfThirteenUnclusteredProjectsAreAskedInSlicesOfSix) {
  std::vector<Project> projects;
  for (int i = 0; i < 13; ++i) projects.push_back(projectWithId(i + 1, false));
  // The clustered project sits at index 4, in the middle of what becomes the first slice. It must
  // be taken out before slicing: the first slice still holds six ids, 1 to 6, and 13 projects give
  // 6 + 6 + 1.
  projects.insert(projects.begin() + 4, projectWithId(99, true));
  std::vector<std::vector<std::int64_t>> slices;
  std::vector<std::int64_t> coverRequests;
  // The loader gets its data and hands over its results solely through these functions, so the
  // test can record the requests. They are locals captured by reference and have to live until the
  // await below returns.
  FcCardPreviewSources sources{
      .recentImages = [&](std::vector<std::int64_t> ids) -> QCoro::Task<FcRecentImages> {
        slices.push_back(ids);
        co_return FcRecentImages{};
      },
      .coverFaces = [&](std::int64_t id) -> QCoro::Task<std::vector<FaceModel>> {
        coverRequests.push_back(id);
        co_return std::vector<FaceModel>{};
      },
      .coverAvatars = [](std::vector<FaceModel>, QString) -> QCoro::Task<FcCoverAvatars> { co_return FcCoverAvatars{}; },
  };
  std::vector<std::int64_t> delivered;
  FcCardPreviewSink sink{
      .recentImages = [](const std::vector<std::int64_t>&, FcRecentImages) {},
      .covers = [&](std::int64_t id, std::vector<FaceModel>, FcCoverAvatars) { delivered.push_back(id); },
  };
  await(loadFcCardPreviews(projects, sources, sink));

  ASSERT_EQ(slices.size(), 3u);
  EXPECT_EQ(slices[0], (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(slices[1], (std::vector<std::int64_t>{7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(slices[2], (std::vector<std::int64_t>{13}));
  // The clustered project is asked for its covers by itself, and its result is delivered even
  // though the lists are empty.
  EXPECT_EQ(coverRequests, std::vector<std::int64_t>{99});
  EXPECT_EQ(delivered, std::vector<std::int64_t>{99});
}

TEST_F(FcProjectControllerTest, APreviewFailureEndsThePassKeepsWhatWasStoredAndIsOnlyLogged) {
  const std::int64_t plain = addProject(QStringLiteral("plain"), QStringLiteral("/nowhere"), 100);
  addImage(plain, QStringLiteral("/p/1.jpg"));
  clusteredProject(QStringLiteral("clustered"), 200);
  exec(QStringLiteral("DROP TABLE fc_faces"));  // the cover query fails after the photo slice succeeded

  // Does not throw. The list was complete before the previews began, so both projects stay; only
  // the covers are missing.
  load();

  EXPECT_EQ(_controller->projects().size(), 2u);
  EXPECT_TRUE(_controller->previewImages().contains(plain));
  EXPECT_TRUE(_controller->coverFaces().empty());
  ASSERT_EQ(_log.size(), 1);
  EXPECT_TRUE(_log.front().startsWith(QStringLiteral("加载项目封面失败: "))) << _log.front().toStdString();
}

TEST_F(FcProjectControllerTest, CreatingPutsTheProjectFirstAtOnceWithoutPreview) {
  addProject(QStringLiteral("older"), QStringLiteral("/nowhere"), 100);
  load();
  int listChanges = 0;
  // Connected after the first load, so the single change counted below belongs to the creation.
  QObject::connect(_controller.get(), &FcProjectController::projectsChanged, [&] { ++listChanges; });

  const std::optional<Project> created = await(_controller->createProject(QStringLiteral("新项目"), QStringLiteral("说明")));

  ASSERT_TRUE(created.has_value());
  EXPECT_EQ(created->name, QStringLiteral("新项目"));
  ASSERT_EQ(_controller->projects().size(), 2u);
  // Compares the whole project, so the list must hold exactly what the caller was given. It stands
  // ahead of the older project from the start.
  EXPECT_EQ(_controller->projects().front(), *created);
  EXPECT_EQ(listChanges, 1);
  EXPECT_FALSE(_controller->previewImages().contains(created->id));
}

TEST_F(FcProjectControllerTest, RenamingReloadsTheList) {
  const std::int64_t id = addProject(QStringLiteral("旧名"), QStringLiteral("/nowhere"), 100);
  load();
  // No listeners are registered here, so the new name cannot have come in through a notice:
  // renaming itself reloads the list.
  await(_controller->renameProject(id, QStringLiteral("新名")));
  ASSERT_EQ(_controller->projects().size(), 1u);
  EXPECT_EQ(_controller->projects().front().name, QStringLiteral("新名"));
}

TEST_F(FcProjectControllerTest, ChangeNoticesRefreshTheProjectTheyName) {
  for (const char* event : {"fc_project_updated", "fc_images_imported", "fc_images_deleted"}) {
    SCOPED_TRACE(event);
    const std::int64_t id = addProject(QString::fromLatin1(event), QStringLiteral("/nowhere"), 100);
    // Also loads the list, which picks up the project added just before. Projects from earlier
    // rounds stay in it, so the entry is looked up by id below.
    _controller->onInit();
    await(_controller->idle());
    // Both photos go straight into the table after the list was loaded, so the count of 2 and the
    // two previews can come only from the refresh that the notice sets off.
    addImage(id, QStringLiteral("/p/a.jpg"));
    addImage(id, QStringLiteral("/p/b.jpg"));

    notify(event, id);

    const auto entry = std::ranges::find(_controller->projects(), id, &Project::id);
    ASSERT_NE(entry, _controller->projects().end());
    EXPECT_EQ(entry->imageCount, 2);
    EXPECT_EQ(_controller->previewImages().at(id).size(), 2u);
    // Takes the listeners off again, so that the next round starts with one set and not two.
    _controller->onClose();
  }
  EXPECT_TRUE(_log.isEmpty()) << _log.join('\n').toStdString();
}

TEST_F(FcProjectControllerTest, ANoticeForAProjectNotInTheListRecountsItButAddsNothing) {
  const std::int64_t listed = addProject(QStringLiteral("listed"));
  _controller->onInit();
  await(_controller->idle());
  // Added after the list was loaded, so the controller does not know it when the notice arrives.
  const std::int64_t outside = addProject(QStringLiteral("outside"));
  addImage(outside, QStringLiteral("/p/a.jpg"));

  notify("fc_images_imported", outside);

  // The stored count is brought up to date even for a project that is not shown; the list itself
  // stays as it was.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT image_count FROM fc_projects WHERE id = %1").arg(outside)), 1);
  EXPECT_EQ(idsOf(_controller->projects()), std::vector<std::int64_t>{listed});
}

TEST_F(FcProjectControllerTest, ACoverNoticeForAnUnknownProjectOnlyLogs) {
  const std::int64_t id = clusteredProject(QStringLiteral("c"), 100);
  _controller->onInit();
  await(_controller->idle());
  // A copy and not a reference, since auto drops the reference. The comparison below is therefore
  // made against the state before the notice.
  const auto faces = _controller->coverFaces();
  const int cutBefore = _avatarsCut;

  // No project has this id. The controller notices that before it touches any covers, so nothing
  // is cut and a single line is logged.
  notify("fc_project_cover_updated", id + 100);

  EXPECT_EQ(_controller->coverFaces(), faces);
  EXPECT_EQ(_avatarsCut, cutBefore);
  EXPECT_EQ(_log, QStringList{QStringLiteral("刷新项目封面失败: 项目不存在")});
}

TEST_F(FcProjectControllerTest, ACoverNoticeReloadsThatCard) {
  const std::int64_t id = clusteredProject(QStringLiteral("c"), 100);
  _controller->onInit();
  await(_controller->idle());
  // The card starts with one cover from the helper. This adds a second person with a face on a
  // photo of its own, so a reload must show two faces and two avatars.
  const std::int64_t image = addImage(id, photo(QStringLiteral("second.jpg")));
  const std::int64_t cluster = addCluster(id, 5);
  setRepresentativeFace(cluster, addFace(image, cluster));

  notify("fc_project_cover_updated", id);

  EXPECT_EQ(_controller->coverFaces().at(id).size(), 2u);
  EXPECT_EQ(_controller->coverAvatars().at(id).size(), 2u);
}

TEST_F(FcProjectControllerTest, ClosingRemovesExactlyItsListeners) {
  const std::int64_t id = addProject(QStringLiteral("p"));
  const char* events[] = {"fc_project_updated", "fc_images_imported", "fc_images_deleted", "fc_project_cover_updated"};
  // A listener that does not belong to the controller, on one of the same events. That event
  // counts 2 while the controller listens and 1 after the close: closing must not clear an event
  // for everybody.
  EventSubscription other = _events.on(QStringLiteral("fc_project_updated"), [](const QVariant&) {});
  _controller->onInit();
  await(_controller->idle());
  for (const char* event : events) EXPECT_EQ(_events.listenerCount(QString::fromLatin1(event)), event == events[0] ? 2 : 1);

  _controller->onClose();
  for (const char* event : events) EXPECT_EQ(_events.listenerCount(QString::fromLatin1(event)), event == events[0] ? 1 : 0);
  // Without a listener the new photo is not counted, so the list keeps the 0 it was loaded with.
  addImage(id, QStringLiteral("/p/a.jpg"));
  notify("fc_images_imported", id);
  EXPECT_EQ(_controller->projects().front().imageCount, 0) << "a closed controller no longer refreshes";
}

TEST_F(FcProjectControllerTest, DeletingDropsTheProjectEverywhereAndReleasesTheOverlay) {
  const std::int64_t plain = addProject(QStringLiteral("plain"), QStringLiteral("/nowhere"), 100);
  addImage(plain, QStringLiteral("/p/1.jpg"));
  const std::int64_t clustered = clusteredProject(QStringLiteral("c"), 200);
  load();
  struct Case {
    const char* name;
    std::int64_t id;
    bool rowGoneBefore;
  };
  // The two cases also cover the two kinds of preview: the plain project has recent photos, the
  // clustered one has faces and avatars. In the second case the row is deleted beforehand, and the
  // controller must still clear its own lists without an error.
  const Case cases[] = {{"plain project", plain, false}, {"row already gone", clustered, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.rowGoneBefore) exec(QStringLiteral("DELETE FROM fc_projects WHERE id = %1").arg(c.id));
    // Keeps the deletion waiting for the database, so the overlay can be checked while it is up.
    // The hold has to be released before the await, or the deletion would not end.
    test_support::DatabaseHold hold(database());
    auto deleting = _controller->deleteProject(c.id);
    EXPECT_EQ(ViewUtilLoading::referenceCount(), 1);
    EXPECT_EQ(ViewUtilLoading::ui().message, QStringLiteral("正在删除项目…"));
    hold.release();
    await(std::move(deleting));

    EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
    EXPECT_EQ(std::ranges::count(idsOf(_controller->projects()), c.id), 0);
    EXPECT_FALSE(_controller->previewImages().contains(c.id));
    EXPECT_FALSE(_controller->coverFaces().contains(c.id));
    EXPECT_FALSE(_controller->coverAvatars().contains(c.id));
  }
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_projects")), 0);
}

TEST_F(FcProjectControllerTest, AFailedDeleteReachesTheCallerLeavesTheListAndReleasesTheOverlay) {
  const std::int64_t id = addProject(QStringLiteral("plain"), QStringLiteral("/nowhere"), 100);
  addImage(id, QStringLiteral("/p/1.jpg"));
  load();
  // Makes the database refuse to delete the project row, while the photo and the preview remain in
  // place.
  exec(QStringLiteral("CREATE TRIGGER keep_projects BEFORE DELETE ON fc_projects BEGIN SELECT RAISE(ABORT, 'refused'); END"));

  // Unlike a failed preview, which is only logged, this error is passed on. The overlay must be
  // given back on this path too, and the project leaves the list only after the deletion has
  // succeeded.
  EXPECT_THROW(await(_controller->deleteProject(id)), std::exception);

  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
  EXPECT_EQ(idsOf(_controller->projects()), std::vector<std::int64_t>{id});
  EXPECT_TRUE(_controller->previewImages().contains(id));
}


TEST_F(FcProjectControllerTest, ARefreshThatOutlivesItsControllerEndsQuietly) {
  const std::int64_t id = clusteredProject(QStringLiteral("c"), 100);
  _controller->onInit();
  await(_controller->idle());
  addImage(id, QStringLiteral("/p/a.jpg"));

  _events.emit(QStringLiteral("fc_project_updated"), QVariant::fromValue<qint64>(id));
  // Fetched before the controller goes, since it cannot be asked afterwards. The task stays valid
  // and tells when the refresh has ended.
  auto settled = _controller->idle();
  _controller.reset();  // the pane closes while the refresh waits for the database
  await(std::move(settled));

  // The helper's photo and the one added here make 2. The recount is thus finished in the database
  // although there is no longer a list to show it.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT image_count FROM fc_projects WHERE id = %1").arg(id)), 2);
  // Destroying the controller is enough to take its listener off the bus; onClose was not called.
  EXPECT_EQ(_events.listenerCount(QStringLiteral("fc_project_updated")), 0);
}

}  // namespace
}  // namespace fc_test
