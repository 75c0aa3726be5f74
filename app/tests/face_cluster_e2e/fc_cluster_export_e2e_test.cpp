// One project from import to export on the real engine library with the generated contract models: the
// designed photos are imported from a picked folder, clustered, two persons are renamed, and the export's
// folder tree is compared with the tree the design implies.
// A second design links two people only through a third, as a set of real photos can.
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_system_api.h"
#include "face_cluster/controller/fc_clustered_controller.h"
#include "face_cluster/service/fc_export_backend.h"
#include "face_cluster/controller/fc_project_detail_controller.h"
#include "face_cluster/controller/fc_uncluster_controller.h"
#include "face_cluster/data/project_repository.h"
#include "data/sqlite_database.h"
#include "face_cluster_data/fc_data_fixture.h"
#include "face_cluster_e2e/fc_e2e_design.h"
#include "page/component/common/view_util_loading.h"
#include "face_cluster/page/fc_detail_flow_page.h"
#include "support/contract_face_models.h"
#include "support/pump_until.h"
#include "widgets_shared/recording_view_util.h"

namespace fc_e2e {

// Outside the anonymous namespace: it fills the frames of the database and test coroutine templates.
struct StoredPerson {
  std::int64_t id = 0;
  std::optional<QString> name;
  QStringList photos;  // relative to the imported folder, sorted
};

namespace {

using test_support::pumpUntil;
using test_support::runUntilDone;

// The engine's image work as the app does it, on the started engine; only the file manager is left out.
class EngineExportBackend final : public FcExportBackend {
 public:
  EngineExportBackend() : FcExportBackend(&engineClient()) {}
  void openFolder(const QString& path) override { openedFolders.append(path); }
  QStringList openedFolders;
};

class FaceClusterEndToEnd : public fc_test::FcDataFixture {
 protected:
  static void SetUpTestSuite() {
    if (!EngineLib::instance().isInitialised()) initEngineLib();
  }

  void SetUp() override {
    fc_test::FcDataFixture::SetUp();
    ASSERT_TRUE(_photos.isValid());
    ASSERT_TRUE(_exports.isValid());
    runUntilDone(EngineApi::clearBasicModels());
    test_support::loadContractFaceModels();
    projectId = addProject(QStringLiteral("春游"));
    project.id = projectId;
    _window.resize(800, 600);
    _window.show();  // the progress dialog opens over it
  }

  void TearDown() override {
    ViewUtilLoading::releaseAll();
    runUntilDone(EngineApi::clearBasicModels());
    fc_test::FcDataFixture::TearDown();
  }

  // The folder picker answers with the photo folder; the engine measures the photos.
  void importPhotoFolder() {
    FcUnclusterControllerDeps deps{.database = database(), .events = events, .clock = clock()};
    deps.view = std::make_shared<RecordingViewUtil>();
    const QString folder = _photos.path();
    deps.pickers = FilePickers{
        .pickFiles = [](FilePickerTypeGroup) -> QCoro::Task<QStringList> { co_return QStringList(); },
        .pickFolder = [folder]() -> QCoro::Task<std::optional<QString>> {
          const std::optional<QString> chosen = folder;
          co_return chosen;
        },
    };
    FcUnclusterController importer(project, std::move(deps));
    QCoro::Task<> importing = importer.selectFolder();
    ASSERT_TRUE(pumpUntil([&] { return importing.isReady() || clock()->pendingTimers() > 0; }));
    clock()->advanceBy(FcUnclusterController::kOverlayPaintDelayMs);  // the overlay's pause
    runUntilDone(std::move(importing));
    runUntilDone(importer.idle());  // the photo sizes
  }

  std::unique_ptr<FcProjectDetailController> makeDetailController() {
    FcProjectDetailContext context{database(), FaceClusterService(), [] { return true; }, view, events, clock()};
    context.exportBackend = backend;
    auto controller = std::make_unique<FcProjectDetailController>(project, std::move(context));
    runUntilDone(controller->refreshProject());
    return controller;
  }

  void cluster(FcProjectDetailController& detail) {
    // Quality gate off: the contract quality model scores brightness, which would tie it to the identity.
    QCoro::Task<> clustering =
        detail.clustering().start(FcDetailFlowPage::over(&_window, detail.context()), false, 0.0);
    clock()->advanceBy(FcClusteringFlow::kDialogDelayMs);  // the dialog's pause
    runUntilDone(std::move(clustering));
  }

  void renameThroughClusteredView(const std::map<int, StoredPerson>& persons) {
    ProjectRepository projects(database(), clock());
    const std::optional<Project> stored = runUntilDone(projects.getProject(projectId));
    ASSERT_TRUE(stored.has_value());
    FcClusteredController clustered(*stored, database(), events, clock());
    clustered.onInit();
    ASSERT_TRUE(pumpUntil([&] { return !clustered.isLoading(); }));
    ASSERT_EQ(clustered.clusters().size(), persons.size());
    for (const auto& [identity, person] : persons) {
      const IdentityDesign& identityDesign = design.identities.at(static_cast<std::size_t>(identity));
      if (identityDesign.renamedTo) runUntilDone(clustered.renameCluster(person.id, identityDesign.renamedTo));
    }
    clustered.onClose();
  }

  // The project's stored clusters with their photos; `where` narrows the clusters (SQL after "project_id = ?").
  std::vector<StoredPerson> storedClusters(const QString& where) {
    const QDir root(_photos.path());
    const std::int64_t id = projectId;
    const QString query = QStringLiteral("SELECT id, name FROM fc_clusters WHERE project_id = ? ") + where;
    return runUntilDone(database().run([id, root, query](SqliteConnection& db) {
      std::vector<StoredPerson> found;
      SqliteStatement clusters = db.prepare(query.toStdString());
      clusters.bind(1, id);
      while (clusters.step()) {
        StoredPerson person{clusters.int64(0), clusters.isNull(1) ? std::nullopt : std::optional(clusters.text(1)), {}};
        SqliteStatement photos = db.prepare(
            "SELECT DISTINCT i.path FROM fc_faces f JOIN fc_images i ON i.id = f.image_id WHERE f.cluster_id = ?");
        photos.bind(1, person.id);
        while (photos.step()) person.photos.append(root.relativeFilePath(photos.text(0)));
        person.photos.sort();
        found.push_back(std::move(person));
      }
      return found;
    }));
  }

  // The stored persons, each under the designed identity whose photos it holds exactly.
  std::map<int, StoredPerson> personsByIdentity() {
    std::vector<StoredPerson> persons = storedClusters(QStringLiteral("AND is_isolated = 0"));
    std::map<int, StoredPerson> byIdentity;
    for (StoredPerson& person : persons) {
      for (std::size_t identity = 0; identity < design.identities.size(); ++identity) {
        if (person.photos == design.photosOf(static_cast<int>(identity))) {
          byIdentity.emplace(static_cast<int>(identity), std::move(person));
          break;
        }
      }
    }
    return byIdentity;
  }

  QStringList importedPhotos() {
    QStringList paths;
    const QDir root(_photos.path());
    const std::unique_ptr<FcProjectDetailController> detail = makeDetailController();
    for (const ImageModel& image : detail->images()) paths.append(root.relativeFilePath(image.path));
    paths.sort();
    return paths;
  }

  static QStringList filesBelow(const QString& folder) {
    QStringList files;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files.append(root.relativeFilePath(it.next()));
    files.sort();
    return files;
  }

  QString photoFolder() const { return _photos.path(); }
  QString exportRoot() const { return QDir(_exports.path()).filePath(QStringLiteral("春游_人脸分片")); }

  const PhotoSetDesign design = designedPhotoSet();
  std::int64_t projectId = 0;
  Project project;
  EventBus events;
  RecordingViewUtil view;
  std::shared_ptr<EngineExportBackend> backend = std::make_shared<EngineExportBackend>();

 private:
  QTemporaryDir _photos;
  QTemporaryDir _exports;
  QWidget _window;
};

// One entry a line, so that a difference between two lists reads as one.
std::string lines(const QStringList& list) { return list.join(u'\n').toStdString(); }

QStringList allPaths(const PhotoSetDesign& design) {
  QStringList paths;
  for (const PhotoDesign& photo : design.photos) paths.append(photo.relativePath);
  paths.sort();
  return paths;
}

TEST_F(FaceClusterEndToEnd, DesignedIdentitiesClusterIntoPersonsAndExportIntoTheTreeTheDesignImplies) {
  ASSERT_TRUE(writePhotos(design, photoFolder()));
  importPhotoFolder();
  ASSERT_EQ(lines(importedPhotos()), lines(allPaths(design)));

  std::unique_ptr<FcProjectDetailController> detail = makeDetailController();
  cluster(*detail);
  ASSERT_FALSE(view.bars.empty());
  const QString clustered = QStringLiteral("分片完成：%1 个人脸，%2 个人物").arg(design.faceCount()).arg(design.identities.size());
  EXPECT_EQ(view.bars.back().content.toStdString(), clustered.toStdString());

  // One person per identity, holding exactly its photos, under the default name its face count gives.
  const std::map<int, StoredPerson> persons = personsByIdentity();
  ASSERT_EQ(persons.size(), design.identities.size()) << "a stored person does not match a designed identity";
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_clusters WHERE project_id = %1").arg(projectId)),
            static_cast<std::int64_t>(design.identities.size()))
      << "no suspected clusters";
  for (const auto& [identity, person] : persons) {
    EXPECT_EQ(person.name.value_or(QString()).toStdString(), design.defaultNameOf(identity).toStdString())
        << design.identities[identity].key.toStdString();
  }

  renameThroughClusteredView(persons);

  ExportChoice choice;
  choice.nowMs = clock()->now().toMSecsSinceEpoch();
  FcExportSettings settings;
  settings.exportDir = exportRoot();
  settings.exportCovers = true;
  settings.groupPhotoMode = FcExportSettings::GroupPhotoMode::SeparateFolder;
  settings.minGroupFaces = 2;
  settings.maxSize = choice.maxSize;
  runUntilDone(detail->exports().exportPersons(FcDetailFlowPage::over(nullptr, detail->context()), settings));

  const QString exportedBar = QStringLiteral("已导出 %1 个人物到: %2").arg(design.identities.size()).arg(exportRoot());
  EXPECT_EQ(view.bars.back().content.toStdString(), exportedBar.toStdString());
  EXPECT_EQ(lines(backend->openedFolders), exportRoot().toStdString());
  const QStringList exported = filesBelow(exportRoot());
  EXPECT_EQ(lines(exported), lines(expectedExportTree(design, choice))) << "the whole trees, as relative paths";
  for (const QString& file : exported) {
    const QImage image(QDir(exportRoot()).filePath(file));
    ASSERT_FALSE(image.isNull()) << file.toStdString() << " does not decode";
    const int longSide = std::max(image.width(), image.height());
    if (file.endsWith(QStringLiteral("/cluster_cover.jpg"))) {
      EXPECT_EQ(image.size(), QSize(256, 256)) << file.toStdString();
    } else {
      EXPECT_EQ(longSide, choice.maxSize) << file.toStdString() << ": the 640 × 480 photo scaled down";
    }
  }
}

// Two people whose faces never come near each other (cosine about -0.1) and a third whose faces resemble
// both (0.70 and 0.65, over the run's 0.55): imported from a folder and clustered as the page does it, no
// stored person holds both of the first two.
TEST_F(FaceClusterEndToEnd, APersonResemblingTwoOthersDoesNotJoinThemIntoOnePerson) {
  PhotoSetDesign bridged;
  bridged.identities = {{QStringLiteral("dark"), QColor(0, 116, 116), std::nullopt, {}},
                        {QStringLiteral("bridge"), QColor(0, 163, 163), std::nullopt, {}},
                        {QStringLiteral("light"), QColor(0, 209, 209), std::nullopt, {}}};
  for (const auto& [identity, count] : {std::pair{0, 3}, std::pair{1, 4}, std::pair{2, 3}}) {
    for (int n = 1; n <= count; ++n) {
      const QString name = bridged.identities[static_cast<std::size_t>(identity)].key;
      bridged.photos.push_back({QStringLiteral("%1_%2.png").arg(name).arg(n), {identity}});
    }
  }
  ASSERT_TRUE(writePhotos(bridged, photoFolder()));
  importPhotoFolder();
  std::unique_ptr<FcProjectDetailController> detail = makeDetailController();
  cluster(*detail);

  const std::vector<StoredPerson> clusters = storedClusters(QString());
  ASSERT_FALSE(clusters.empty());
  for (const StoredPerson& person : clusters) {
    const QString held = person.photos.join(u' ');
    EXPECT_FALSE(held.contains(QStringLiteral("dark_")) && held.contains(QStringLiteral("light_"))) << held.toStdString();
  }
  for (const QString& key : {QStringLiteral("dark"), QStringLiteral("light")}) {
    const auto holding = std::ranges::count_if(clusters, [&](const StoredPerson& person) {
      return person.photos.join(u' ').contains(key + u'_');
    });
    EXPECT_EQ(holding, 1) << key.toStdString() << "'s photos are one person";
  }
}

}  // namespace
}  // namespace fc_e2e
