// A dropped folder imported through the controller on the process-wide engine client (started on the fake
// engine): the rows get the sizes the engine reports, one photo asked at a time.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <map>

#include "bridge_client/engine_lib.h"
#include "bridge_client/fake_engine.h"
#include "bridge_client/wire_bytes.h"
#include "face_cluster/controller/fc_uncluster_controller.h"
#include "face_cluster_data/fc_data_fixture.h"
#include "page/component/common/view_util_loading.h"
#include "utils/drop_import_paths.h"
#include "widgets_shared/recording_view_util.h"

namespace fc_test {
namespace {

using test_support::FakeEngine;
using test_support::WireBytes;

// Lets queued events and zero-length timers run until the engine has been called `count` times.
QCoro::Task<> untilEngineCalled(const FakeEngine& fake, std::size_t count) {
  while (fake.dispatched.size() < count) co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

// The test plays the engine: the fake records each dispatched call with its arguments and reply
// port, and nothing is answered until the test posts to that port. Import, wire format and size
// filling are thus checked together, in steps the test controls.
class FcImportEngineSizesTest : public FcDataFixture {
 protected:
  // The process-wide bridge starts once per process, on a fake engine that lives as long as the process.
  static FakeEngine& processFake() {
    // Built on the first call and shared from then on, so the suite set-up and the test body see
    // the same list of calls.
    static FakeEngine fake;
    return fake;
  }
  static void SetUpTestSuite() {
    // The check keeps a repeated run of the suite in one process from starting the bridge a second
    // time.
    if (!EngineLib::instance().isInitialised()) EngineLib::instance().init(processFake().wire());
  }
  void TearDown() override {
    // Delivers events that are still queued before the overlay state and the base fixture are
    // taken down.
    QCoreApplication::sendPostedEvents();
    ViewUtilLoading::releaseAll();
    FcDataFixture::TearDown();
  }

  // The content is no real image, so the sizes in the rows cannot come from decoding the file. A
  // name may contain a subfolder, which must already exist.
  QString photo(const QString& folder, const QString& name) {
    const QString path = folder + u'/' + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("pixels");
    return path;
  }
};

TEST_F(FcImportEngineSizesTest, ImportingAFolderStoresTheSizesTheEngineReports) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("shoot/.thumbs")));
  const QString folder = root.path() + QStringLiteral("/shoot");
  // Keyed by path, so the loop below can answer whichever photo is asked for without assuming an
  // order.
  const std::map<QString, bridge::ImageDimensions> sizes{{photo(folder, QStringLiteral("a.jpg")), {4000, 3000}},
                                                         {photo(folder, QStringLiteral("b.png")), {1080, 1920}}};
  // Two files that the expansion must leave out: one lies in a dot folder, the other has no image
  // extension. Of the four files in the folder two remain.
  photo(folder, QStringLiteral(".thumbs/a.jpg"));
  photo(folder, QStringLiteral("notes.txt"));
  const QStringList dropped = await(expandDropItemsToImagePaths({{folder, true}}, imageImportExtensions()));
  ASSERT_EQ(dropped.size(), 2);

  Project project;
  project.id = addProject(QStringLiteral("p"));
  EventBus events;
  int notices = 0;
  EventSubscription subscription = events.on(QStringLiteral("fc_images_imported"), [&](const QVariant&) { ++notices; });
  // No function for reading sizes is passed, unlike in the photo import tests, so the sizes are
  // asked for through the process-wide bridge and reach the fake.
  FcUnclusterControllerDeps deps{.database = database(),
                                 .events = events,
                                 .clock = clock(),
                                 .view = std::make_shared<RecordingViewUtil>()};
  FcUnclusterController unclustered(project, std::move(deps));

  FakeEngine& fake = processFake();
  const std::size_t before = fake.dispatched.size();  // the filling may call the engine while the import ends
  // The import starts at once and stops at the overlay's pause. That pause runs on the test's
  // clock, so the clock must be advanced before the await, or the import would never end.
  auto importing = unclustered.importFromDroppedImagePaths(dropped);
  clock()->advanceBy(FcUnclusterController::kOverlayPaintDelayMs);
  await(std::move(importing));
  EXPECT_EQ(notices, 1);

  // Calls are numbered from the count taken before the import: had the fake already held 3 calls,
  // the first one here would be at index 3. A reply has to be posted before the wait for the next
  // call, because the next photo is not asked for until then.
  for (std::size_t asked = 1; asked <= sizes.size(); ++asked) {
    await(untilEngineCalled(fake, before + asked));
    const test_support::DispatchedCall& call = fake.dispatched.at(before + asked - 1);
    ASSERT_EQ(call.functionId, bridge::to_int(bridge::FunctionId::get_image_dimensions));
    // Encodes each known path in the same way as the request and compares the bytes, which
    // identifies the photo and checks the whole argument block at the same time.
    const auto answer = std::ranges::find_if(sizes, [&](const auto& entry) {
      return test_support::Bytes(WireBytes().str(entry.first.toStdString())) == call.arguments;
    });
    ASSERT_NE(answer, sizes.end());
    // The order of the fields matters: the success marker, then the width, then the height.
    ASSERT_TRUE(fake.post(call.replyPort, WireBytes().success().u32(answer->second.width).u32(answer->second.height)));
  }
  // Waits for the filling that runs on after the import. The second notice and the stored sizes
  // can be relied on only after this.
  await(unclustered.idle());

  EXPECT_EQ(notices, 2);
  for (const auto& [path, size] : sizes) {
    SCOPED_TRACE(path.toStdString());
    EXPECT_EQ(queryInt(QStringLiteral("SELECT width FROM fc_images WHERE path = '%1'").arg(path)), size.width);
    EXPECT_EQ(queryInt(QStringLiteral("SELECT height FROM fc_images WHERE path = '%1'").arg(path)), size.height);
  }
}

}  // namespace
}  // namespace fc_test
