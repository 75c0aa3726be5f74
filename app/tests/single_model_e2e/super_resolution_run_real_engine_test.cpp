// An enlargement run end to end on the real engine library with the model host's upscale stand-ins, placed
// where a finished download puts them: the run's own model check and x4 load, three photos (a PNG and two
// JPEGs of one name from two folders) written four times larger as Pillow reads them, the progress texts
// photo by photo with the engine's messages, and the summary; a cancel during a real photo that leaves no file
// of it while the next run's photo is written.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "bridge_client/engine_single_model_api.h"
#include "bridge_client/real_engine_models_fixture.h"
#include "page/super_resolution/super_resolution_run.h"
#include "python_run.h"
#include "service/ai_model/model_metadata_manager.h"
#include "service/native/single_model_engine.h"
#include "service/native/super_resolution_service.h"
#include "support/manual_clock.h"
#include "support/recording_telemetry.h"
#include "utils/app_documents_path.h"
#include "utils/app_paths.h"

namespace test_support {
namespace {

// "{format} {width}x{height}" as Pillow reads the file.
QString pillowFormatAndSize(const QString& path) {
  return runPython3Snippet(QStringLiteral("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nim.load()\n"
                                          "print('%s %dx%d' % (im.format, im.size[0], im.size[1]))\n"),
                           {path});
}

class SuperResolutionRunRealEngineTest : public RealEngineModelsTest {
 protected:
  void SetUp() override {
    RealEngineModelsTest::SetUp();
    registerAppDocumentsRoot(folder.filePath(QStringLiteral("documents")));
    const QString models = runUntilDone(AppPaths::getDownloadedModelsDir());
    for (const QString& relative : {QStringLiteral("real_esrgan/RealESRGAN_x2.onnx"), QStringLiteral("real_esrgan/RealESRGAN_x4.onnx")}) {
      ASSERT_TRUE(QDir().mkpath(QFileInfo(models + u'/' + relative).path()));
      ASSERT_TRUE(QFile::copy(contractModelDir("VEXILO_APP_SINGLE_MODEL_MODELS_DIR").filePath(relative), models + u'/' + relative));
      runUntilDone(ModelMetadataManager::instance().updateFileSize(relative, QFileInfo(models + u'/' + relative).size()));
    }
  }
  void TearDown() override {
    runUntilDone(EngineSingleModel::releaseSuperResolution());
    resetAppDocumentsPathCache();
    RealEngineModelsTest::TearDown();
  }
  QString writePhoto(const QString& relative, QSize size, const char* format) {
    const QString path = folder.filePath(relative);
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QImage image(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb((x * 9) % 256, (y * 5) % 256, 90));
    EXPECT_TRUE(image.save(path, format, 95));
    return path;
  }

  SingleModelBridgeEngine engine;
  SuperResolutionService service{engine};
  RecordingTelemetry telemetry;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::vector<std::pair<InfoBarSeverity, QString>> notices;
  QStringList texts;
  std::vector<double> progress;
};

TEST_F(SuperResolutionRunRealEngineTest, ThreePhotosAtFourTimesAreWrittenFourTimesLargerWithTheirPlaceShown) {
  const QStringList photos{writePhoto(QStringLiteral("shots/a.png"), QSize(24, 16), "PNG"),
                           writePhoto(QStringLiteral("shots/b.jpg"), QSize(20, 30), "JPG"),
                           writePhoto(QStringLiteral("other/b.jpg"), QSize(16, 16), "JPG")};
  SuperResolutionRun* observed = nullptr;
  SuperResolutionRun run(SuperResolutionRunEnv{
      .service = service,
      .telemetry = telemetry,
      .clock = clock,
      .modelsComplete = [this]() -> QCoro::Task<bool> {
        const ModelCheckResult checked = co_await service.checkRealEsrGanModels();
        co_return checked.allPresent();
      },
      .infoBar = [this](InfoBarSeverity severity, const QString& title,
                        const QString& text) { notices.emplace_back(severity, title + u'|' + text); },
      .redraw = [&] {
        texts.append(observed->progressText());
        progress.push_back(observed->progress());
      },
      .debugLog = {},
  });
  observed = &run;
  const QString destination = folder.filePath(QStringLiteral("picked/超分结果"));
  runUntilDone(run.start(photos, destination, 4));

  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].second, QStringLiteral("成功|超分完成：成功处理 3 张图片"));
  EXPECT_EQ(run.state(), SuperResolutionRunState::Finished);
  EXPECT_EQ(pillowFormatAndSize(destination + QStringLiteral("/a.png")), QStringLiteral("PNG 96x64"));
  EXPECT_EQ(pillowFormatAndSize(destination + QStringLiteral("/b.jpg")), QStringLiteral("JPEG 80x120"));
  EXPECT_EQ(pillowFormatAndSize(destination + QStringLiteral("/b_1.jpg")), QStringLiteral("JPEG 64x64"))
      << "the second photo of the name keeps its own copy";

  for (const char* place : {"正在处理 (1/3)", "正在处理 (2/3)", "正在处理 (3/3)", "(1/3) · 正在读取图片", "(2/3) · 完成",
                            "(3/3) · 完成"}) {
    EXPECT_TRUE(texts.contains(QString::fromUtf8(place))) << place << ": " << texts.join(u'|').toStdString();
  }
  EXPECT_EQ(texts.back(), QStringLiteral("处理完成"));
  EXPECT_DOUBLE_EQ(progress.back(), 1.0);
  for (size_t index = 1; index < progress.size(); ++index) EXPECT_GE(progress[index], progress[index - 1]) << index;
  ASSERT_EQ(telemetry.named(QStringLiteral("super_resolution_task_finish")).size(), 1);
}

TEST_F(SuperResolutionRunRealEngineTest, ACancelWhileAPhotoIsReadStopsItInTheEngineAndLeavesNoFileOfIt) {
  // A real portrait scaled up, so that its whole enlargement would take far longer than the cancel needs to
  // reach the engine.
  const QString stopped = folder.filePath(QStringLiteral("astronaut_large.png"));
  ASSERT_TRUE(QImage(QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png"))
                  .scaled(2048, 2048, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .save(stopped, "PNG"));
  const QString next = QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/rocket.jpg");
  SuperResolutionRun* observed = nullptr;
  bool cancelled = false;
  SuperResolutionRun run(SuperResolutionRunEnv{
      .service = service,
      .telemetry = telemetry,
      .clock = clock,
      .modelsComplete = []() -> QCoro::Task<bool> { co_return true; },
      .infoBar = [this](InfoBarSeverity severity, const QString& title,
                        const QString& text) { notices.emplace_back(severity, title + u'|' + text); },
      .redraw = [&] {
        texts.append(observed->progressText());
        // The first message of the engine's job: the photo is being read, no tile has run.
        if (!cancelled && observed->progressText().endsWith(QStringLiteral("正在读取图片"))) {
          cancelled = true;
          observed->cancel();
        }
      },
      .debugLog = {},
  });
  observed = &run;
  const QString destination = folder.filePath(QStringLiteral("picked/超分结果"));
  runUntilDone(run.start({stopped}, destination, 2));
  ASSERT_TRUE(cancelled) << texts.join(u'|').toStdString();
  EXPECT_EQ(run.state(), SuperResolutionRunState::Idle);
  EXPECT_TRUE(notices.empty());

  // The next run's photo goes through the engine after the stopped one and gets its own outcome.
  runUntilDone(run.start({next}, destination, 2));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].second, QStringLiteral("成功|超分完成：成功处理 1 张图片"));
  EXPECT_EQ(pillowFormatAndSize(destination + QStringLiteral("/rocket.jpg")), QStringLiteral("JPEG 1280x854"));
  EXPECT_EQ(QDir(destination).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("rocket.jpg")})
      << "nothing of the stopped photo, not even a partial file";
}

}  // namespace
}  // namespace test_support
