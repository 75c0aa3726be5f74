// A face restoration export end to end on the real engine library with the contract restoration, detection
// and landmark models placed where a finished download puts them: the run's own load of the three, a JPEG
// and a PNG sharing a name across folders and a photo lying in the result folder itself written apart, as
// Pillow reads them, the photo in the folder left as it was, the summary and the reveal.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <memory>

#include "bridge_client/engine_single_model_api.h"
#include "bridge_client/real_engine_models_fixture.h"
#include "bridge_client/red_face_photo.h"
#include "page/face_restoration/face_restoration_run.h"
#include "python_run.h"
#include "service/native/face_restoration_service.h"
#include "service/native/single_model_engine.h"
#include "support/manual_clock.h"
#include "support/recording_telemetry.h"
#include "utils/app_documents_path.h"
#include "utils/app_paths.h"
#include "support/file_digest.h"

namespace test_support {
namespace {

// Runs a whole face restoration export against the real engine and judges it by the files on disk.
// SetUp lays the three models out under the downloaded-models directory, and the test then hands a
// FaceRestorationRun a set of callbacks that write into the fixture's lists. The model check is
// answered with true, so the run goes straight on to loading from those files. TearDown releases
// the engine's restoration models before the path cache is reset and the base fixture is torn
// down.
class FaceRestorationRunRealEngineTest : public RealEngineModelsTest {
 protected:
  void SetUp() override {
    RealEngineModelsTest::SetUp();
    registerAppDocumentsRoot(folder.filePath(QStringLiteral("documents")));
    const QString models = runUntilDone(AppPaths::getDownloadedModelsDir());
    const struct {
      const char* key;
      QString from;
      QString to;
    } placed[] = {
        {"VEXILO_APP_SINGLE_MODEL_MODELS_DIR", QStringLiteral("codeformer/codeformer.onnx"), QStringLiteral("codeformer/codeformer.onnx")},
        {"VEXILO_APP_DETECTOR_MODELS_DIR", QStringLiteral("face_detection.onnx"), QStringLiteral("antelopev2/scrfd_10g_bnkps_fp16.onnx")},
        {"VEXILO_APP_FACE_ANALYSIS_MODELS_DIR", QStringLiteral("landmark_106.onnx"), QStringLiteral("antelopev2/2d106det_fp16.onnx")},
    };
    // The source name and the placed name may differ: face_detection.onnx becomes
    // antelopev2/scrfd_10g_bnkps_fp16.onnx. QFile::copy creates no folders and refuses an existing
    // target, so the folder is made first.
    for (const auto& model : placed) {
      const QString target = models + u'/' + model.to;
      ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
      ASSERT_TRUE(QFile::copy(contractModelDir(model.key).filePath(model.from), target)) << model.to.toStdString();
    }
  }
  void TearDown() override {
    runUntilDone(EngineSingleModel::releaseFaceRestoration());
    resetAppDocumentsPathCache();
    RealEngineModelsTest::TearDown();
  }
  QString writeFace(const QString& relative, const char* format) {
    const QString path = folder.filePath(relative);
    // EXPECT is used because ASSERT needs a function returning void; a failure here is recorded
    // and the path is still returned.
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    EXPECT_TRUE(redFacePhoto(QSize(800, 600), {400, 300}, 12).save(path, format, 95));
    return path;
  }
  // "{format} {width}x{height}" as Pillow reads the file.
  static QString pillowFormatAndSize(const QString& path) {
    // Image.open reads little more than the header, so load() is what proves that the pixel data
    // decodes.
    return runPython3Snippet(QStringLiteral("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nim.load()\n"
                                            "print('%s %dx%d' % (im.format, im.size[0], im.size[1]))\n"),
                             {path});
  }

  SingleModelBridgeEngine engine;
  // Constructed from engine, so it must stay declared after it.
  FaceRestorationService service{engine};
  RecordingTelemetry telemetry;
  QStringList notices;
  QStringList revealed;
};

TEST_F(FaceRestorationRunRealEngineTest, AnExportWritesEachPhotoApartAndLeavesAPhotoInTheResultFolderAsItWas) {
  const QString output = folder.filePath(QStringLiteral("picked/超清结果"));
  // The order decides the names. The first photo takes 人像.jpg, the second finds it taken and gets
  // 人像_1.jpg, and the third already lies in the result folder as 人像.png, so its result becomes
  // 人像_1.png.
  const QStringList photos{writeFace(QStringLiteral("shots/人像.jpg"), "JPG"), writeFace(QStringLiteral("other/人像.jpg"), "JPG"),
                           writeFace(QStringLiteral("picked/超清结果/人像.png"), "PNG")};
  // Taken before the run, so that the later comparison shows any overwrite of the source.
  const QByteArray inFolderBefore = fileSha256(photos[2]);
  FaceRestorationRun run(FaceRestorationRunEnv{
      .service = service,
      .telemetry = telemetry,
      .clock = std::make_shared<ManualClock>(),
      .modelsComplete = [](bool) -> QCoro::Task<bool> { co_return true; },
      .infoBar = [this](InfoBarSeverity, const QString& title, const QString& text) { notices.append(title + u'|' + text); },
      .redraw = [] {},
      .debugLog = [this](const QString& line) { notices.append(line); },
      .showProgress = [](const QString&) { return [](int, int) {}; },
      .releaseProgress = [] {},
      .revealFile = [this](const QString& file) { revealed.append(file); },
  });
  runUntilDone(run.start(photos, output, FaceRestorationOptions{.onlyCenterFace = false, .pasteByFaceShape = false, .fidelity = 0.5}));

  // debugLog writes to the same list, so this equality also proves that the run logged no debug
  // line.
  EXPECT_EQ(notices, QStringList{QStringLiteral("成功|超清完成：成功处理 3 张图片")});
  EXPECT_EQ(pillowFormatAndSize(output + QStringLiteral("/人像.jpg")), QStringLiteral("JPEG 800x600"));
  EXPECT_EQ(pillowFormatAndSize(output + QStringLiteral("/人像_1.jpg")), QStringLiteral("JPEG 800x600"));
  EXPECT_EQ(pillowFormatAndSize(output + QStringLiteral("/人像_1.png")), QStringLiteral("PNG 800x600"));
  EXPECT_EQ(fileSha256(photos[2]), inFolderBefore) << "the photo in the result folder is left as it was";
  // One reveal for the whole run, of the first result, not one for each photo.
  EXPECT_EQ(revealed, QStringList{output + QStringLiteral("/人像.jpg")});
}

}  // namespace
}  // namespace test_support
