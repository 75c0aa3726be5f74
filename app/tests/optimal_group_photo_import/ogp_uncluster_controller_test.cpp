// The photo-adding controller of a best-group project: pickers and drops into one import under its dialog.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include "ogp_import_fixture.h"
#include "optimal_group_photo/controller/ogp_uncluster_controller.h"
#include "optimal_group_photo/data/ogp_project_repository.h"
#include "optimal_group_photo/page/ogp_image_import_ui.h"
#include "optimal_group_photo/service/import/ogp_import_raw_paths.h"

namespace ogp_import_test {
namespace {

class UnclusterControllerTest : public OgpImportFixture {
 protected:
  void SetUp() override {
    OgpImportFixture::SetUp();
    openWindow();
    projectId = addFolderProject(QStringLiteral("adding"));
    subscription = events.on(QStringLiteral("ogp_images_imported"), [this](const QVariant& value) {
      announced.push_back(value.toLongLong());
    });
  }
  void TearDown() override {
    controller.reset();
    OgpImportFixture::TearDown();
  }
  void makeController(FilePickers pickers = {}) {
    OgpProjectRepository projects(database(), clock());
    const std::optional<OgpProject> project = await(projects.getProject(projectId));
    ASSERT_TRUE(project.has_value());
    OgpUnclusterControllerDeps deps{database(), events, engine, clock(),
                                    [this](QWidget* context, QStringList paths, std::function<void()> stop,
                                           OgpImageImportService& service) {
                                      ++runs;
                                      return OgpImageImportUi::runWithDialog(context, std::move(paths), std::move(stop),
                                                                             service, clock(),
                                                                             [](QWidget*, bool, const QString&) {});
                                    },
                                    [this] { return window.get(); }, pickers};
    controller = std::make_unique<OgpUnclusterController>(*project, std::move(deps));
  }

  EventBus events;
  EventSubscription subscription;
  std::vector<qint64> announced;
  std::unique_ptr<OgpUnclusterController> controller;
  std::int64_t projectId = 0;
  int runs = 0;
};

TEST_F(UnclusterControllerTest, AFolderImportsItsPhotosAndRawFilesOnly) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char* name : {"a.JPG", "b.nef", "c.txt", ".d.jpg"}) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  const QString working = ogpImportPipelinePath(folder(QStringLiteral("adding")), dir.filePath(QStringLiteral("b.nef")));
  engineAnswers({dir.filePath(QStringLiteral("a.JPG")), working}, 1);
  FilePickers pickers;
  const QString chosen = dir.path();
  pickers.pickFolder = [chosen]() -> QCoro::Task<std::optional<QString>> { co_return chosen; };
  makeController(pickers);

  await(controller->selectFolder());

  ASSERT_EQ(engine.importCalls.size(), 1u);
  EXPECT_EQ(engine.importCalls[0].inputs.size(), 2u);
  EXPECT_EQ(count(QStringLiteral("ogp_images")), 2);
  EXPECT_EQ(announced, std::vector<qint64>{projectId});
  EXPECT_FALSE(controller->isImporting());
}

TEST_F(UnclusterControllerTest, HiddenDropsStartNothingAndAFailedImportAnnouncesNothing) {
  makeController();
  await(controller->importFromDroppedImagePaths({QStringLiteral("/x/.hidden.jpg")}));
  EXPECT_EQ(runs, 0);
  engine.importStreamError = "x";
  await(controller->importFromDroppedImagePaths({QStringLiteral("/x/a.jpg")}));
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(announced.empty());
}

TEST_F(UnclusterControllerTest, ClosingStopsTheEngineOnlyDuringItsOwnImport) {
  makeController();
  controller->onClose();
  EXPECT_EQ(engine.importCancels, 0);
  EXPECT_EQ(engine.faceCancels, 0) << "another tool's job keeps running";

  engineAnswers({QStringLiteral("/x/a.jpg")}, 1);
  engine.importItems = {{"/x/a.jpg", "started", "", 0.5, 1, 0}};
  engine.beforeImportItem = [&](std::size_t) {
    EXPECT_TRUE(controller->isImporting());
    controller->onClose();
  };
  await(controller->importFromDroppedImagePaths({QStringLiteral("/x/a.jpg")}));
  EXPECT_EQ(engine.importCancels, 1);
  EXPECT_EQ(engine.faceCancels, 1);
}

}  // namespace
}  // namespace ogp_import_test
