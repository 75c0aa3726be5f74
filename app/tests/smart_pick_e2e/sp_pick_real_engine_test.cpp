// A pick from import to export with the real engine and the generated contract models (the detector finds
// faces where red is bright, the eye classifier calls an eye without green closed): a face with open eyes
// and its copy, a face with closed eyes, a clipped-white and a clipped-black frame, a detailed scene and a
// blurred copy of it, and a DNG with an embedded JPEG. The pick runs to its end through the detail
// controller; the marks follow the photos' design (the blur by the engine's own sharpness measure), the DNG's
// grid preview is its embedded JPEG, and an export of the normal photos copies exactly those.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <set>

#include "bridge_client/engine_eye_smart_pick_api.h"
#include "bridge_client/engine_image_tools_api.h"
#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_system_api.h"
#include "run_until_done.h"
#include "smart_pick/controller/sp_export_marks.h"
#include "smart_pick/service/sp_analysis_engine.h"
#include "smart_pick_controller/sp_detail_fixture.h"
#include "support/dng_writer.h"
#include "vexilo_test_paths.h"

namespace {

constexpr QRgb kOpenFace = 0xFFFFFF00;    // bright red with green: eyes open
constexpr QRgb kClosedFace = 0xFFFF0000;  // bright red without green: eyes closed

// A grey scene without faces: a diagonal ramp under fine random blocks, sharp to the engine's measure.
QImage detailedScene() {
  QImage image(1200, 900, QImage::Format_Grayscale8);
  std::uint32_t seed = 12345;
  for (int y = 0; y < image.height(); y += 2) {
    for (int x = 0; x < image.width(); x += 2) {
      seed = seed * 1664525u + 1013904223u;
      const int grain = static_cast<int>(seed >> 25) - 64;  // -64 … 63
      const int level = std::clamp(60 + (x + y) * 100 / (image.width() + image.height()) + grain * 5 / 8, 0, 255);
      for (int row = y; row < y + 2; ++row) std::memset(image.scanLine(row) + x, level, 2);
    }
  }
  return image.convertToFormat(QImage::Format_RGB888);
}

// The same scene out of focus: every detail smaller than some 25 pixels gone.
QImage outOfFocus(const QImage& scene) {
  const QImage small = scene.scaled(scene.size() / 25, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return small.scaled(scene.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage framed(QColor ground, std::optional<QRgb> face, QPoint at = {140, 100}) {
  QImage image(320, 240, QImage::Format_RGB888);
  image.fill(ground);
  if (face) QPainter(&image).fillRect(QRect(at, QSize(48, 48)), QColor::fromRgba(*face));
  return image;
}

class SpPickOnRealEngine : public sp_test::SpDetailFixture {
 protected:
  static void SetUpTestSuite() {
    if (!EngineLib::instance().isInitialised()) initEngineLib();
  }
  void SetUp() override {
    SpDetailFixture::SetUp();
    test_support::runUntilDone(EngineApi::clearBasicModels());
    const QDir detector(QString::fromStdString(vexilo::test_path("VEXILO_APP_DETECTOR_MODELS_DIR")));
    const QDir eyes(QString::fromStdString(vexilo::test_path("VEXILO_APP_EYE_MODELS_DIR")));
    test_support::runUntilDone(
        EngineApi::loadModel("face_detection", detector.filePath("face_detection.onnx"), "face_detection.onnx"));
    test_support::runUntilDone(
        EngineApi::loadModel("eye_classifier", eyes.filePath("eye_classifier.onnx"), "eye_classifier.onnx"));
    test_support::runUntilDone(EngineApi::loadModel("face_mesh", eyes.filePath("face_mesh.onnx"), "face_mesh.onnx"));
    // The contract detector's faces are flat squares with no detail to judge, so photos with a face are kept
    // out of the blur check by the clear-face exception; the scenes without faces are judged whole. To that
    // detector the clipped-white frame is hundreds of faces side by side (white is bright red to it): as a
    // group photo over a hundred people it skips the eye check instead of classifying each of them (a face
    // square reads as a dozen or so overlapping faces, well under that).
    SpProject project = *await(projects->getProject(projectId));
    project.settingsJson =
        SpSmartPickSettings{}.copyWith(
        {.closedEyeSkipGroupOverN = true, .closedEyeGroupPeopleThreshold = 100, .blurSkipIfAnyFaceClear = true}).toJson();
    await(projects->updateProject(project));
    reopenOnRealEngine();
  }
  // The project closed and opened again, over the real engine.
  void reopenOnRealEngine() {
    controller->onClose();
    controller.reset();
    SpProjectDetailDeps deps = detailDeps(*await(projects->getProject(projectId)), &real);
    deps.imageDimensions = [](QString path) { return EngineImageTools::getImageDimensions(path); };
    controller = std::make_unique<SpProjectDetailController>(std::move(deps));
    controller->onInit();
    tick(controller->initData());
  }
  void TearDown() override {
    if (controller) await(controller->pickLoopEnded());
    SpDetailFixture::TearDown();
    test_support::runUntilDone(EngineApi::clearBasicModels());
  }
  QString save(const QString& name, const QImage& image) {
    const QString path = shots.filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
  }
  const SpImage& photo(const QString& name) const {
    for (const SpImage& image : controller->images()) {
      if (QFileInfo(image.path).fileName() == name) return image;
    }
    ADD_FAILURE() << "no photo " << name.toStdString();
    return controller->images().front();
  }

  SpBridgeAnalysisEngine real{[]() -> QCoro::Task<bool> { co_return true; }};
};

TEST_F(SpPickOnRealEngine, APickRunsToItsEndWithTheMarksOfItsPhotosAndExportsTheNormalOnes) {
  const QImage open = framed(QColor(120, 120, 120), kOpenFace);
  QStringList files{save(QStringLiteral("open.png"), open), save(QStringLiteral("open_copy.png"), open),
                    save(QStringLiteral("closed.png"), framed(QColor(120, 120, 120), kClosedFace, {40, 40})),
                    save(QStringLiteral("white.png"), framed(Qt::white, std::nullopt)),
                    save(QStringLiteral("black.png"), framed(Qt::black, std::nullopt))};
  const QImage scene = detailedScene();
  files << save(QStringLiteral("sharp.png"), scene) << save(QStringLiteral("blurred.png"), outOfFocus(scene));
  QByteArray preview;
  {
    QBuffer buffer(&preview);
    buffer.open(QIODevice::WriteOnly);
    framed(QColor(120, 120, 120), kOpenFace, {200, 40}).save(&buffer, "JPEG", 90);
  }
  const std::vector<uint8_t> embedded =
      engine::testing::with_exif_segment(std::vector<uint8_t>(preview.begin(), preview.end()));
  const QString raw = shots.filePath(QStringLiteral("IMG_7.dng"));
  engine::testing::write_dng(raw.toStdString(), {.preview_jpeg = embedded});
  files << raw;
  tick(controller->importImages(files));
  await(controller->dimensionsFilled());
  ASSERT_EQ(controller->images().size(), 8u);
  EXPECT_EQ(photo(QStringLiteral("white.png")).width, 320);

  tick(controller->startSmartPick(page));
  ClockTicker ticker(clock(), 100);
  ASSERT_TRUE(turnUntil(
      [&] { return controller->project().pickSessionState == SpPickSessionState::completed; }, 60000))  // at least two minutes
      << "bars: " << page->bars.size();
  await(controller->pickLoopEnded());
  tick(controller->refreshProject());
  EXPECT_EQ(controller->pickDoneCount(), 8);

  // The import gives ids in the order its file reads finish, and of two equal photos the later id is the
  // duplicate: which of the two that is depends on the machine.
  const bool originalFirst = photo(QStringLiteral("open.png")).id < photo(QStringLiteral("open_copy.png")).id;
  const QString kept = originalFirst ? QStringLiteral("open.png") : QStringLiteral("open_copy.png");
  const QString repeated = originalFirst ? QStringLiteral("open_copy.png") : QStringLiteral("open.png");
  EXPECT_TRUE(photo(kept).isNormal()) << "open eyes on a mid grey";
  EXPECT_TRUE(photo(repeated).aiDuplicate) << "the later of two equal photos";
  EXPECT_FALSE(photo(kept).aiDuplicate);
  EXPECT_TRUE(photo(QStringLiteral("closed.png")).aiClosedEye);
  EXPECT_FALSE(photo(QStringLiteral("open.png")).aiClosedEye);
  EXPECT_FALSE(photo(QStringLiteral("open_copy.png")).aiClosedEye);
  EXPECT_TRUE(photo(QStringLiteral("white.png")).aiOverexposure);
  EXPECT_FALSE(photo(QStringLiteral("white.png")).aiUnderexposure);
  EXPECT_TRUE(photo(QStringLiteral("black.png")).aiUnderexposure);
  EXPECT_FALSE(photo(QStringLiteral("black.png")).aiOverexposure);
  // The out-of-focus copy is blurred; the scene itself is normal, the one kept of the two alike.
  EXPECT_TRUE(photo(QStringLiteral("blurred.png")).aiBlur);
  EXPECT_FALSE(photo(QStringLiteral("sharp.png")).aiBlur);
  EXPECT_TRUE(photo(QStringLiteral("sharp.png")).isNormal());
  for (const QString& name : {QStringLiteral("open.png"), QStringLiteral("open_copy.png"), QStringLiteral("closed.png")}) {
    EXPECT_FALSE(photo(name).aiBlur) << name.toStdString() << ": a clear face keeps it out of the blur check";
  }

  // The grid shows the DNG through its embedded JPEG.
  const QByteArray shown = test_support::runUntilDone(EngineImageTools::extractCameraRawEmbeddedJpeg(raw));
  EXPECT_EQ(shown, QByteArray(reinterpret_cast<const char*>(embedded.data()), qsizetype(embedded.size())));

  const std::vector<SpImage> normal = spExportSelection(controller->images(), {SpExportMarkKind::normal});
  const QString destination = shots.filePath(QStringLiteral("out"));
  ASSERT_TRUE(QDir().mkpath(destination));
  tick(controller->exportPhotosWithOptions(page, destination, false, normal, std::nullopt));
  QStringList expected;
  for (const SpImage& image : normal) expected << QFileInfo(image.path).fileName();
  expected.sort();
  QStringList copied = QDir(QDir(destination).filePath(QStringLiteral("外景_AI挑图导出"))).entryList(QDir::Files);
  copied.sort();
  EXPECT_EQ(copied, expected);
  EXPECT_TRUE(copied.contains(kept));
  EXPECT_TRUE(copied.contains(QStringLiteral("sharp.png")));
  for (const QString& marked : {repeated, QStringLiteral("closed.png"), QStringLiteral("white.png"), QStringLiteral("black.png"),
                                QStringLiteral("blurred.png")}) {
    EXPECT_FALSE(copied.contains(marked)) << marked.toStdString();
  }
}

// Real photos shipped with Debian, a text file named like a photo and a JPEG cut halfway, picked by the real
// engine: the two it cannot read end unreadable with no mark and the reason the user is told, which the
// project keeps when it is opened again; they are not good and stay out of the export.
TEST_F(SpPickOnRealEngine, PhotosTheEngineCannotReadEndUnreadableAndOutOfTheNormalExport) {
  const QString debian = QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/");
  const QImage rocket(debian + QStringLiteral("rocket.jpg"));
  ASSERT_FALSE(rocket.isNull()) << "python3-skimage";
  QStringList files{save(QStringLiteral("coffee.png"), QImage(debian + QStringLiteral("coffee.png")))};
  const QString whole = shots.filePath(QStringLiteral("rocket.jpg"));
  ASSERT_TRUE(QFile::copy(debian + QStringLiteral("rocket.jpg"), whole));
  QFile source(whole);
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  const auto written = [&](const QString& name, const QByteArray& bytes) {
    const QString path = shots.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  };
  files << whole << written(QStringLiteral("cut.jpg"), source.readAll().left(source.size() / 2))
        << written(QStringLiteral("说明.jpg"), QStringLiteral("拍摄说明：先拍全家福。\n").toUtf8());
  tick(controller->importImages(files));
  await(controller->dimensionsFilled());
  ASSERT_EQ(controller->images().size(), 4u);

  tick(controller->startSmartPick(page));
  ClockTicker ticker(clock(), 100);
  ASSERT_TRUE(turnUntil(
      [&] { return controller->project().pickSessionState == SpPickSessionState::completed; }, 60000));
  await(controller->pickLoopEnded());
  tick(controller->refreshProject());
  for (const QString& name : {QStringLiteral("cut.jpg"), QStringLiteral("说明.jpg")}) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(photo(name).analysisState, SpImageAnalysisState::unreadable);
    EXPECT_FALSE(photo(name).isNormal());
    EXPECT_FALSE(photo(name).aiBlur || photo(name).aiUnderexposure || photo(name).aiOverexposure);
  }
  for (const QString& name : {QStringLiteral("coffee.png"), QStringLiteral("rocket.jpg")}) {
    EXPECT_EQ(photo(name).analysisState, SpImageAnalysisState::done) << name.toStdString();
    EXPECT_EQ(photo(name).analysisError, QString()) << name.toStdString();
  }
  reopenOnRealEngine();
  ASSERT_EQ(controller->images().size(), 4u);
  EXPECT_EQ(photo(QStringLiteral("cut.jpg")).analysisError, QStringLiteral("照片数据不完整：文件在图像中途结束"));
  EXPECT_EQ(photo(QStringLiteral("说明.jpg")).analysisError,
            QStringLiteral("无法创建解码器 说明.jpg: 文件不是可识别的图片格式"))
      << "the engine's words, naming the photo by its file name";
  const std::vector<SpImage> normal = spExportSelection(controller->images(), {SpExportMarkKind::normal});
  EXPECT_EQ(controller->project().normalPhotoCount, std::int64_t(normal.size()));
  EXPECT_LE(normal.size(), 2u);
  for (const SpImage& image : normal) {
    EXPECT_EQ(image.analysisState, SpImageAnalysisState::done) << image.path.toStdString();
  }
}

}  // namespace
