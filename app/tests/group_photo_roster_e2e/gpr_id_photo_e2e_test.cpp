// Single photos imported by file name on the real engine library with the generated contract models: the
// engine's embedding of each photo, read through the roster's own engine client, is what a seated face of
// the group photo stores, in another order; the import copies the photos, fetches their embeddings again and
// binds each photo to the face that holds its embedding.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_system_api.h"
#include "group_photo_roster/controller/gpr_detail_engine.h"
#include "group_photo_roster/controller/gpr_detected_faces.h"
#include "group_photo_roster/controller/gpr_project_detail_controller.h"
#include "group_photo_roster/data/gpr_blobs.h"
#include "group_photo_roster/data/gpr_store_repository.h"
#include "group_photo_roster_data/gpr_data_fixture.h"
#include "service/native/person_name_extractor.h"
#include "support/contract_face_models.h"
#include "support/pump_until.h"
#include "support/recording_telemetry.h"
#include "utils/event_bus.h"
#include "widgets_shared/recording_view_util.h"

namespace gpr_e2e {
namespace {

using test_support::runUntilDone;

// A light photo tinted per person with a white disc: the contract detector reads bright red as a face, the
// quality model passes bright crops, and the recogniser's embedding follows the tint.
void writePortrait(const QString& path, QColor tint) {
  QImage image(640, 480, QImage::Format_RGB888);
  image.fill(tint);
  QPainter painter(&image);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawEllipse(QPoint(320, 220), 60, 60);
  painter.end();
  ASSERT_TRUE(image.save(path, "PNG"));
}

class GprIdPhotoEndToEnd : public gpr_test::GprDataFixture {
 protected:
  static void SetUpTestSuite() {
    if (!EngineLib::instance().isInitialised()) initEngineLib();
  }
  void SetUp() override {
    GprDataFixture::SetUp();
    runUntilDone(EngineApi::clearBasicModels());
    test_support::loadContractFaceModels();
  }
  void TearDown() override {
    runUntilDone(EngineApi::clearBasicModels());
    GprDataFixture::TearDown();
  }
  // The embedding the engine gives each photo on its own, through the roster's client.
  std::vector<std::vector<float>> engineEmbeddings(const QStringList& paths) {
    GprFacePipelineCalls calls;
    calls.streamStarted = [](std::function<void()>) {};
    calls.onItem = [](const bridge::ClusterProgress&) { return true; };
    calls.stillWanted = [] { return true; };
    const std::optional<bridge::ClusterResult> result =
        runUntilDone(engine.runFacePipeline(gprSinglePhotoFaceRequest(paths), calls));
    std::vector<std::vector<float>> embeddings;
    if (!result) return embeddings;
    for (const QString& path : paths) {
      const bridge::ImageFaceResult* image = gprImageResultFor(*result, path);
      if (image == nullptr || image->embeddings.empty()) return {};
      embeddings.push_back(image->embeddings.front());
    }
    return embeddings;
  }

  GprDetailEngineClient engine{engineClient()};
  EventBus events;
  RecordingViewUtil view;
  RecordingTelemetry telemetry;
  PersonNameExtractor names{[](const QString&) -> std::expected<QString, QString> { return QString(); },
                            [](QStringList texts) -> QCoro::Task<QList<std::optional<QString>>> {
                              co_return QList<std::optional<QString>>(texts.size());
                            }};
};

TEST_F(GprIdPhotoEndToEnd, EachPhotoBindsToTheFaceThatHoldsItsEmbedding) {
  const QString picked = folder(QStringLiteral("picked"));
  makeFolder(picked);
  const std::pair<const char*, QColor> people[] = {
      {"张三", QColor(250, 200, 200)}, {"李四", QColor(250, 250, 160)}, {"王五", QColor(240, 200, 250)}};
  QStringList sources;
  for (const auto& [name, tint] : people) {
    sources.append(picked + u'/' + QString::fromUtf8(name) + QStringLiteral(".png"));
    writePortrait(sources.back(), tint);
  }
  const std::vector<std::vector<float>> embeddings = engineEmbeddings(sources);
  ASSERT_EQ(embeddings.size(), 3u) << "the engine found no face on a portrait";

  const QString projectFolder = folder(QStringLiteral("gpr_1"));
  makeFolder(projectFolder);
  const std::int64_t projectId = addGprProject(QStringLiteral("毕业照"), projectFolder);
  GprStoreRepository store(database(), clock());
  runUntilDone(store.setGroupImage(projectId, sources.front(), 640, 480));
  // Seat k holds the embedding of person (k + 1) mod 3.
  std::vector<GprGroupFaceInsertRow> rows;
  for (int k = 0; k < 3; ++k) {
    rows.push_back(
        seatedFrontRowFace(100 + 150 * k, 200, 60, k + 1, gprEncodeEmbedding(embeddings[static_cast<std::size_t>((k + 1) % 3)])));
  }
  const std::vector<std::int64_t> faceIds = runUntilDone(store.appendGroupFaces(projectId, rows));
  GprProject project;
  project.id = projectId;
  const auto noPack = [](QString) -> QCoro::Task<> { co_return; };
  GprProjectDetailController controller(
      project, GprProjectDetailControllerDeps{.database = database(), .events = events, .view = view, .engine = engine,
                                              .telemetry = telemetry, .nameExtractor = names, .ensurePack = noPack,
                                              .releasePack = noPack, .enginesReady = [] { return true; },
                                              .clock = clock()});
  runUntilDone(controller.initData());
  QWidget page;

  QCoro::Task<> importing =
      controller.importIdPhotoPaths(GprPageHandle(&page), sources, GprIdImportNamingMode::fileName, false);
  ASSERT_TRUE(test_support::pumpUntil([&] { return importing.isReady() || clock()->pendingTimers() > 0; }));
  clock()->advanceBy(GprProjectDetailController::kProgressDialogSettleMs);
  runUntilDone(std::move(importing));

  ASSERT_EQ(view.bars.size(), 1u);
  EXPECT_EQ(view.bars[0].content, QStringLiteral("匹配完成"));
  std::map<QString, std::int64_t> faceOfName;
  for (const GprGroupFace& face : controller.groupFaces()) {
    if (face.matchedName) faceOfName[*face.matchedName] = face.id;
  }
  EXPECT_EQ(faceOfName[QStringLiteral("李四")], faceIds[0]);
  EXPECT_EQ(faceOfName[QStringLiteral("王五")], faceIds[1]);
  EXPECT_EQ(faceOfName[QStringLiteral("张三")], faceIds[2]);
  for (const GprIdImage& photo : controller.idImages()) {
    EXPECT_TRUE(photo.storedPath.startsWith(projectFolder + QStringLiteral("/id_photos/"))) << photo.storedPath.toStdString();
    EXPECT_EQ(photo.width, 640);
    EXPECT_EQ(gprDecodeEmbedding(photo.feature).size(), embeddings[0].size());
    EXPECT_TRUE(photo.avatarW.has_value());
  }
}

}  // namespace
}  // namespace gpr_e2e
