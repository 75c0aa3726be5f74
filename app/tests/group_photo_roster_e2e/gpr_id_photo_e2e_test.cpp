// The roster on the real engine library with the generated contract models. Single photos imported by file
// name: the engine's embedding of each photo, read through the roster's own engine client, is what a seated
// face stores, in another order, and each photo binds to the face that holds its embedding. The assist-naming
// workbook: its avatars cut by the engine, read back, and its named rows binding to the faces they show.
#include <QDir>
#include <QFile>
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
#include "group_photo_roster/service/gpr_id_matching.h"
#include "gpr_real_engine_fixture.h"
#include "service/native/person_name_extractor.h"
#include "support/pump_until.h"
#include "support/recording_telemetry.h"
#include "utils/xlsx_embedded_images.h"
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

class GprIdPhotoEndToEnd : public GprRealEngineFixture {};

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
  GprProjectDetailController controller(project, controllerDeps(noNames));
  runUntilDone(controller.initData());
  QWidget page;

  QCoro::Task<> importing =
      controller.importIdPhotoPaths(GprPageHandle(&page), sources, GprIdImportNamingMode::fileName, false);
  runLongTask(std::move(importing));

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

namespace gpr_e2e {
namespace {

// A light group photo of three people side by side, each in a tint of his own with a white disc for a face.
void writeGroupPhoto(const QString& path) {
  QImage image(1200, 600, QImage::Format_RGB888);
  const QColor tints[] = {QColor(250, 200, 200), QColor(250, 250, 160), QColor(240, 200, 250)};
  QPainter painter(&image);
  painter.setPen(Qt::NoPen);
  for (int k = 0; k < 3; ++k) {
    painter.fillRect(k * 400, 0, 400, 600, tints[k]);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPoint(200 + 400 * k, 300), 60, 60);
  }
  painter.end();
  ASSERT_TRUE(image.save(path, "PNG"));
}

TEST_F(GprIdPhotoEndToEnd, TheAssistWorkbookNamesTheFacesItsAvatarsShowWhenReadBack) {
  const QString projectFolder = folder(QStringLiteral("gpr_2"));
  makeFolder(projectFolder);
  const std::int64_t projectId = addGprProject(QStringLiteral("合影"), projectFolder);
  const QString groupPhoto = projectFolder + QStringLiteral("/group_photo.png");
  writeGroupPhoto(groupPhoto);
  GprStoreRepository store(database(), clock());
  runUntilDone(store.setGroupImage(projectId, groupPhoto, 1200, 600));
  std::vector<GprGroupFaceInsertRow> rows;
  for (int k = 0; k < 3; ++k) rows.push_back(seatedFrontRowFace(140 + 400 * k, 240, 120, k + 1, QByteArray()));
  const std::vector<std::int64_t> faceIds = runUntilDone(store.appendGroupFaces(projectId, rows));
  const QString names[] = {QStringLiteral("赵一"), QStringLiteral("钱二"), QStringLiteral("孙三")};
  for (int k = 0; k < 3; ++k) runUntilDone(store.updateGroupFaceMatch(faceIds[k], std::nullopt, std::nullopt, names[k]));

  const QString saved = folder(QStringLiteral("assist.xlsx"));
  GprProject project;
  project.id = projectId;
  GprProjectDetailController controller(
      project, controllerDeps(noNames, FilePickers{.pickSavePath = [saved](QString, FilePickerTypeGroup)
                                                       -> QCoro::Task<std::optional<QString>> {
        const std::optional<QString> path = saved;
        co_return path;
      }}));
  runUntilDone(controller.initData());
  QWidget page;
  ASSERT_EQ(runUntilDone(controller.exportAssistNamingExcel(GprPageHandle(&page), false)), saved)
      << (view.bars.empty() ? std::string() : view.bars.back().content.toStdString());

  // The faces the avatars show, as the re-import will choose them: seat k stores the embedding of the avatar
  // of seat k + 1 (mod 3), and the names are gone from the roster.
  QFile book(saved);
  ASSERT_TRUE(book.open(QIODevice::ReadOnly));
  const std::map<int, QByteArray> pictures = readEmbeddedImagesByExcelRow(book.readAll());
  ASSERT_EQ(pictures.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    const QString avatar = folder(QStringLiteral("avatar_%1.jpg").arg(k));
    QFile file(avatar);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pictures.at(k + 2));
    file.close();
    const std::vector<std::vector<float>> embedding = engineEmbeddings({avatar}, true);
    ASSERT_EQ(embedding.size(), 1u) << "no face on avatar " << k;
    exec(QStringLiteral("UPDATE gpr_group_face SET feature = X'%1', matched_name = NULL WHERE id = %2")
             .arg(QString::fromLatin1(gprEncodeEmbedding(embedding[0]).toHex()))
             .arg(faceIds[static_cast<std::size_t>((k + 2) % 3)]));
  }
  runUntilDone(controller.refreshAll());
  view.bars.clear();

  QCoro::Task<> reimporting = controller.importNamingExcelFromAssistExport(GprPageHandle(&page), saved);
  runLongTask(std::move(reimporting));

  ASSERT_FALSE(view.bars.empty());
  EXPECT_EQ(view.bars.back().content, QStringLiteral("匹配完成"));
  ASSERT_EQ(controller.idImages().size(), 3u);
  for (const GprGroupFace& face : controller.groupFaces()) {
    const auto seat = std::ranges::find(faceIds, face.id) - faceIds.begin();
    EXPECT_EQ(face.matchedName, names[(seat + 1) % 3]) << "seat " << seat;
    EXPECT_TRUE(face.idImageId.has_value());
  }
}

}  // namespace
}  // namespace gpr_e2e
