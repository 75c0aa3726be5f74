// The roster's project list on a real database and real folders: covers made once per photo signature and
// pruned, projects without a photo, creation, deletion that closes the project's detail controller, the
// reload on any change notice, and a cover write cut short.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "gpr_data_fixture.h"
#include "group_photo_roster/controller/gpr_project_controller.h"
#include "group_photo_roster/data/gpr_store_repository.h"
#include "routes/service_registry.h"
#include "utils/app_file_system.h"

namespace gpr_project_controller_test {
namespace {

// A detail controller's stand-in: it records that the registry closed it.
class ClosingController : public RegisteredController {
 public:
  // Holds a reference to the test's own counter, so the count can still be read after the registry
  // has destroyed this object. The counter has to outlive the registration.
  explicit ClosingController(int& closed) : _closed(closed) {}
  void onClose() override { ++_closed; }

 private:
  int& _closed;
};

// Writes half of every file and then fails, as a write cut short by a crash or a full disk.
class HalfWritingFileSystem : public AppFileSystem {
 public:
  // Leaves a truncated file at the path as well as returning an error, so the caller has something
  // to clean up. 100 bytes in would leave 50 on disk.
  AppFsResult<void> writeFileSynced(const QString& path, const QByteArray& bytes) override {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes.left(bytes.size() / 2));
    return std::unexpected(AppFsError{QStringLiteral("write"), path, std::make_error_code(std::errc::no_space_on_device)});
  }
};

class GprProjectControllerTest : public gpr_test::GprDataFixture {
 protected:
  void SetUp() override {
    GprDataFixture::SetUp();
    store = std::make_unique<GprStoreRepository>(database(), clock());
    // The callbacks tie the controller to the fixture's members. The fake thumbnail puts the
    // photo's path into its bytes, so a test can read a cover file and tell which photo it was
    // made from, while thumbnailCalls shows how often the engine was asked. The path is taken by
    // value so that the coroutine frame owns it.
    controller = std::make_unique<GprProjectController>(GprProjectControllerDeps{
        .database = database(),
        .events = events,
        .centerCropThumbnail =
            [this](QString path) -> QCoro::Task<QByteArray> {
          thumbnailCalls << path;
          co_return QByteArray("jpeg bytes of ") + path.toUtf8();
        },
        .closeDetailController = [this](const QString& tag) { registry.remove<ClosingController>(tag); },
        .debugLog = [this](const QString& line) { logs << line; },
        .clock = clock(),
    });
  }
  // Work in flight has to finish while the controller still exists, and the controller has to go
  // before the base class takes down the database it was given. Its callbacks also use
  // thumbnailCalls and logs, which are declared after it and would otherwise be destroyed first.
  void TearDown() override {
    settle();
    controller.reset();
    GprDataFixture::TearDown();
  }
  void settle() { await(controller->idle()); }
  // Tests put their rows and folders in place before calling this, since onInit does the first
  // load. Waiting for idle makes the list and covers ready to compare.
  void start() {
    controller->onInit();
    settle();
  }
  void reload() {
    await(controller->loadProjects());
    settle();
  }
  // A project in its own folder with a group photo file of `size` bytes.
  std::int64_t projectWithPhoto(const QString& name, int size = 10) {
    // The row goes in with an empty path because the folder name contains the id, which is known
    // only after the insert. The photo file is written before its path is stored, so a later load
    // finds both.
    const std::int64_t id = addGprProject(name, QString());
    const QString folderPath = folder(QStringLiteral("gpr_%1").arg(id));
    makeFolder(folderPath);
    writePhoto(folderPath + QStringLiteral("/group_photo.jpg"), size);
    await(store->setGroupImage(id, folderPath + QStringLiteral("/group_photo.jpg"), std::nullopt, std::nullopt));
    return id;
  }
  static void writePhoto(const QString& path, int size) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'p'));
  }
  // Tells two cases apart: an entry holding nullopt is a project known to have no cover, while a
  // missing entry fails the expectation. Both return nullopt, so the recorded failure is what
  // shows the difference.
  std::optional<QString> cover(std::int64_t id) const {
    const auto found = controller->covers().find(id);
    EXPECT_NE(found, controller->covers().end()) << "no cover entry for " << id;
    return found == controller->covers().end() ? std::nullopt : found->second;
  }
  static QStringList coverFiles(const QString& folderPath) {
    // The match ignores case and looks for "cover" anywhere in the name, so look-alikes and
    // leftover partial files are listed too, not just names of the exact pattern.
    return QDir(folderPath).entryList({QStringLiteral("*")}, QDir::Files, QDir::Name).filter(QStringLiteral("cover"),
                                                                                              Qt::CaseInsensitive);
  }

  EventBus events;
  ServiceRegistry registry;
  std::unique_ptr<GprStoreRepository> store;
  std::unique_ptr<GprProjectController> controller;
  QStringList thumbnailCalls;
  QStringList logs;
};

TEST_F(GprProjectControllerTest, ACoverIsMadeOnceAndAProjectWithoutAGroupPhotoHasNone) {
  const std::int64_t withPhoto = projectWithPhoto(QStringLiteral("合影"));
  const std::int64_t without = addGprProject(QStringLiteral("空"), QString());
  start();
  const QString folderPath = folder(QStringLiteral("gpr_%1").arg(withPhoto));
  const QString photo = folderPath + QStringLiteral("/group_photo.jpg");
  // The cover's name carries the photo's signature, its modification time in milliseconds and its
  // size: a 10-byte photo modified at 1700000000000 gives list_cover_1700000000000_10.jpg.
  const QString expected = folderPath + QStringLiteral("/list_cover_") + QString::number(QFileInfo(photo).lastModified().toMSecsSinceEpoch()) +
                           QStringLiteral("_10.jpg");
  EXPECT_EQ(cover(withPhoto), expected);
  EXPECT_EQ(cover(without), std::nullopt);
  QFile file(expected);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("jpeg bytes of ") + photo.toUtf8());
  EXPECT_EQ(thumbnailCalls, QStringList{photo});

  // Neither time nor size has changed, so the same name is derived and the file already there is
  // used.
  reload();
  EXPECT_EQ(thumbnailCalls.size(), 1) << "an existing cover costs no engine call";
  EXPECT_EQ(cover(withPhoto), expected);
}

TEST_F(GprProjectControllerTest, AReplacedPhotoMakesANewCoverAndPrunesOnlyTheOldOnesOfTheExactPattern) {
  const std::int64_t id = projectWithPhoto(QStringLiteral("合影"), 10);
  start();
  const QString folderPath = folder(QStringLiteral("gpr_%1").arg(id));
  const std::optional<QString> first = cover(id);
  ASSERT_TRUE(first);
  // Each name misses the pattern in one way: an upper-case prefix, an upper-case extension, or no
  // numbers and another extension. They are the project's other files as far as pruning goes and
  // have to survive it.
  for (const char* lookAlike : {"LIST_COVER_1_1.jpg", "list_cover_1_1.JPG", "list_cover_note.txt"}) {
    writePhoto(folderPath + u'/' + QLatin1String(lookAlike), 1);
  }
  writePhoto(folderPath + QStringLiteral("/list_cover_2_2.jpg"), 1);  // an older signature's cover
  // Growing from 10 to 20 bytes changes the signature even if both writes fall within the same
  // millisecond.
  writePhoto(folderPath + QStringLiteral("/group_photo.jpg"), 20);
  reload();
  const std::optional<QString> second = cover(id);
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_EQ(thumbnailCalls.size(), 2);
  // Four names remain: the three look-alikes and the new cover. The first cover and
  // list_cover_2_2.jpg are gone. Sorting puts the list in the same order as the directory listing.
  QStringList expected{"LIST_COVER_1_1.jpg", QFileInfo(*second).fileName(), "list_cover_1_1.JPG", "list_cover_note.txt"};
  expected.sort();
  EXPECT_EQ(coverFiles(folderPath), expected);
}

TEST_F(GprProjectControllerTest, AVanishedPhotoGivesNoCoverAndLeavesTheCoverFiles) {
  const std::int64_t id = projectWithPhoto(QStringLiteral("合影"));
  start();
  const QString folderPath = folder(QStringLiteral("gpr_%1").arg(id));
  // The path stays in the database while the file is gone, so no signature can be formed. The
  // cover file from the first load stays on disk, and the call count of 1 shows that the engine
  // was not asked again.
  ASSERT_TRUE(QFile::remove(folderPath + QStringLiteral("/group_photo.jpg")));
  reload();
  EXPECT_EQ(cover(id), std::nullopt);
  EXPECT_EQ(coverFiles(folderPath).size(), 1);
  EXPECT_EQ(thumbnailCalls.size(), 1);
}

TEST_F(GprProjectControllerTest, ANewProjectComesFirstWithoutACover) {
  // The clock is set back while the older project is set up, so whatever is stamped then lies 1000
  // ms before the new project's times and the order does not hang on a tie.
  clock()->advanceBy(-1000);
  projectWithPhoto(QStringLiteral("旧"));
  clock()->advanceBy(1000);
  start();
  const std::optional<GprProject> created = await(controller->createProject(QStringLiteral("新")));
  ASSERT_TRUE(created);
  ASSERT_FALSE(controller->projects().empty());
  EXPECT_EQ(controller->projects().front().id, created->id);
  EXPECT_EQ(cover(created->id), std::nullopt);
  EXPECT_TRUE(QDir(created->path + QStringLiteral("/id_photos")).exists());
}

TEST_F(GprProjectControllerTest, DeletingClosesTheDetailControllerRegisteredUnderTheProjectsTag) {
  const std::int64_t open = projectWithPhoto(QStringLiteral("打开的"));
  const std::int64_t other = projectWithPhoto(QStringLiteral("别的"));
  start();
  int closedOpen = 0;
  int closedOther = 0;
  // Two controllers of the same type differ only by tag, so closing by type alone, or under the
  // wrong tag, would show up in the counts.
  registry.put(std::make_unique<ClosingController>(closedOpen), controllerTag(open));
  registry.put(std::make_unique<ClosingController>(closedOther), controllerTag(other));
  await(controller->deleteProject(open));
  EXPECT_EQ(controllerTag(open), QStringLiteral("id-%1").arg(open));
  // The count is raised through the whole chain: deleteProject calls closeDetailController with
  // the tag, the registry removes the entry, and that runs onClose.
  EXPECT_EQ(closedOpen, 1);
  EXPECT_EQ(closedOther, 0);
  EXPECT_FALSE(registry.isRegistered<ClosingController>(controllerTag(open)));
  EXPECT_EQ(controller->covers().count(open), 0u);
  EXPECT_EQ(controller->projects().size(), 1u);

  // Taken out by hand so that the next deletion meets an empty registry. This removal closes the
  // controller as well, which is why closedOther is compared with 0 before it.
  registry.remove<ClosingController>(controllerTag(other));
  await(controller->deleteProject(other));  // nothing registered: only the list and the covers change
  EXPECT_TRUE(controller->projects().empty());
  EXPECT_TRUE(controller->covers().empty());
}

TEST_F(GprProjectControllerTest, AnyChangeNoticeReloadsTheWholeList) {
  start();
  EXPECT_TRUE(controller->projects().empty());
  std::size_t listed = 0;
  // The payloads are nothing, a text that is no id, and an id that no project here has. Each round
  // inserts a row directly, which sends no notice itself, so the list growing to 1, 2 and 3 shows
  // that every notice led to a full reload whatever it carried.
  for (const QVariant& payload : {QVariant(), QVariant(QStringLiteral("not an id")), QVariant::fromValue<qlonglong>(99)}) {
    addGprProject(QStringLiteral("p"), QString());
    events.emit(QStringLiteral("gpr_project_updated"), payload);
    settle();
    EXPECT_EQ(controller->projects().size(), ++listed) << payload.toString().toStdString();
  }
  EXPECT_EQ(controller->projects().size(), 3u);
  // After onClose the table holds four rows, but the list has to stay at three: a closed
  // controller no longer reacts to notices.
  controller->onClose();
  addGprProject(QStringLiteral("p"), QString());
  events.emit(QStringLiteral("gpr_project_updated"));
  settle();
  EXPECT_EQ(controller->projects().size(), 3u);
}

TEST_F(GprProjectControllerTest, ACoverWriteCutShortLeavesNoCoverAndTheNextLoadTriesAgain) {
  const std::int64_t id = projectWithPhoto(QStringLiteral("合影"));
  const QString folderPath = folder(QStringLiteral("gpr_%1").arg(id));
  {
    // The failing file system has to stay in place until start() has waited for idle, or the cover
    // write could reach the ordinary one. The scope object is declared second and so is destroyed
    // before the object it refers to.
    HalfWritingFileSystem failing;
    const ScopedAppFileSystem scoped(failing);
    start();
  }
  EXPECT_EQ(cover(id), std::nullopt);
  // Half the bytes did reach the disk, so an empty list means that the partial file was removed,
  // under its final name or any other containing "cover". Left there, it could pass for a finished
  // cover on the next load.
  EXPECT_TRUE(coverFiles(folderPath).isEmpty()) << coverFiles(folderPath).join(u',').toStdString();
  ASSERT_FALSE(logs.isEmpty());
  EXPECT_TRUE(logs.back().startsWith(QStringLiteral("GPR 列表封面生成失败: "))) << logs.back().toStdString();
  // The ordinary file system is back, and the failure has not been remembered as a result. The
  // engine runs again, which makes two calls: one for the failed attempt and one for this load.
  reload();
  ASSERT_TRUE(cover(id));
  QFile file(*cover(id));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("jpeg bytes of ") + folderPath.toUtf8() + "/group_photo.jpg");
  EXPECT_EQ(thumbnailCalls.size(), 2);
}

}  // namespace
}  // namespace gpr_project_controller_test
