// The closed-eye check and its export end to end on the real engine library, with the contract detector and
// face mesh loaded as start-up loads them and the contract eye model placed where a finished download puts
// it (the detector finds faces where red is bright, the eye model calls an eye without green closed): the
// check's own load, verdicts with regions and sizes at each strictness, an unreadable photo named and left out,
// then the export as copies (never a link: writing into an export leaves its source as it was), shared names
// apart and a photo already in the result folder left as it was.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

#include "bridge_client/engine_image_tools_api.h"
#include "bridge_client/engine_lib.h"
#include "bridge_client/real_engine_models_fixture.h"
#include "page/eye_detection/eye_detection_export.h"
#include "page/eye_detection/eye_detection_run.h"
#include "service/native/eye_detection_engine.h"
#include "service/native/eye_detection_service.h"
#include "support/file_digest.h"
#include "support/manual_clock.h"
#include "support/recording_telemetry.h"
#include "utils/app_documents_path.h"
#include "utils/app_paths.h"

namespace test_support {
namespace {

constexpr QRgb kEyesOpenFace = 0xFFFFFF00;    // bright red with green
constexpr QRgb kEyesClosedFace = 0xFFFF0000;  // bright red without green

// Follows links, so a symbolic link gives its source's number just as a hard link does, and
// comparing two numbers finds both kinds. A failed lookup gives 0, which differs from a real
// file's number, so check that the file exists before relying on a difference.
ino_t inodeOf(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

class EyeDetectionRealEngineTest : public RealEngineModelsTest {
 protected:
  // The base class comes first, and the documents root is registered in the test's own folder
  // before the models folder is asked for. The eye model is merely placed there and not loaded,
  // because the check is expected to load it itself.
  void SetUp() override {
    RealEngineModelsTest::SetUp();
    registerAppDocumentsRoot(folder.filePath(QStringLiteral("documents")));
    loadContractModel("face_detection", "VEXILO_APP_DETECTOR_MODELS_DIR", "face_detection.onnx");
    loadContractModel("face_mesh", "VEXILO_APP_EYE_MODELS_DIR", "face_mesh.onnx");
    const QString target = runUntilDone(AppPaths::getDownloadedModelsDir()) + u'/' +
                           QString::fromLatin1(EyeDetectionService::kModelFile);
    // QFile::copy creates no folders, so the parent must exist first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
    ASSERT_TRUE(QFile::copy(contractModelDir("VEXILO_APP_EYE_MODELS_DIR").filePath("eye_classifier.onnx"), target));
  }
  void TearDown() override {
    // Drops the cached path so that a later test does not get this test's folder.
    resetAppDocumentsPathCache();
    RealEngineModelsTest::TearDown();
  }
  // Draws a 48 × 48 square on grey and saves it as PNG. Both face colours have full red, so the
  // detector finds either one, and just the green part changes the verdict.
  QString face(const QString& relative, QRgb colour) {
    QImage image(320, 240, QImage::Format_RGB888);
    image.fill(QColor(120, 120, 120));
    // The painter is a temporary that ends with this statement, so the drawing is complete before
    // the image is saved.
    QPainter(&image).fillRect(QRect(140, 100, 48, 48), QColor::fromRgba(colour));
    const QString path = folder.filePath(relative);
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
  }
  // The run works on the fixture's photo list and leaves its verdicts there, where the test reads
  // them. Fill the list before starting a run.
  std::unique_ptr<EyeDetectionRun> makeRun() {
    return std::make_unique<EyeDetectionRun>(EyeDetectionRunEnv{
        .service = service,
        .telemetry = telemetry,
        .clock = std::make_shared<ManualClock>(),
        .photos = photos,
        .modelsComplete = []() -> QCoro::Task<bool> { co_return true; },
        .infoBar = [this](InfoBarSeverity, const QString& title, const QString& text) { notices.append(title + u'|' + text); },
        .redraw = [] {},
        .debugLog = [](const QString&) {},
        .trackEngineError = {},
    });
  }

  EyeDetectionBridgeEngine engine;
  // Built from the engine, which therefore has to be declared before it.
  EyeDetectionService service{engine, std::make_shared<EyeDetectionLoadState>()};
  RecordingTelemetry telemetry;
  EyePhotoList photos;
  QStringList notices;
};

TEST_F(EyeDetectionRealEngineTest, ACheckJudgesEachFaceAtEveryStrictnessAndTheExportCopiesTheOpenOnes) {
  const QString exportDir = folder.filePath(QStringLiteral("picked/闭眼检测结果"));
  const QString open = face(QStringLiteral("shots/人像.png"), kEyesOpenFace);
  const QString otherOpen = face(QStringLiteral("other/人像.png"), kEyesOpenFace);
  const QString closed = face(QStringLiteral("shots/闭眼.png"), kEyesClosedFace);
  // Lies in the export folder from the start and has the same file name as the two open photos, so
  // all three compete for one name.
  const QString inFolder = face(QStringLiteral("picked/闭眼检测结果/人像.png"), kEyesOpenFace);
  const QString unreadable = folder.filePath(QStringLiteral("shots/坏.png"));
  QFile broken(unreadable);
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a photo");
  broken.close();
  int nextId = 1;
  // The order given here fixes the indexes used below: 0, 1 and 3 are open, 2 is closed and 4
  // cannot be read.
  photos = newEyePhotos({open, otherOpen, closed, inFolder, unreadable}, nextId);

  // The three runs share one list, which still holds the earlier verdicts. The same totals each
  // time show that photos are judged again and not added up. The faces are clear enough to get the
  // same verdict at each strictness.
  for (EyeClosedStrictness strictness : {EyeClosedStrictness::Loose, EyeClosedStrictness::Medium, EyeClosedStrictness::Strict}) {
    notices.clear();
    auto run = makeRun();
    runUntilDone(run->start(strictness));
    ASSERT_EQ(run->phase(), EyeDetectionPhase::Finished) << eyeClosedLabel(strictness).toStdString();
    // The groups add up to the total: 1 closed, 3 open and 1 unreadable make 5.
    EXPECT_EQ(notices, QStringList{QStringLiteral("完成|检测完成：共 5 张，闭眼 1 张，正常 3 张，1 张无法读取")});
    EXPECT_EQ(photos[0].detectedClosed, false);
    EXPECT_EQ(photos[2].detectedClosed, true);
    EXPECT_FALSE(photos[2].closedRegions.empty());
    EXPECT_EQ(photos[2].imageWidth, 320);
    EXPECT_EQ(photos[2].imageHeight, 240);
    // Done means that the photo was processed, not that it has a verdict; the missing verdict and
    // the filled reason mark it as unreadable.
    EXPECT_EQ(photos[4].status, EyeStatus::Done);
    EXPECT_EQ(photos[4].detectedClosed, std::nullopt);
    EXPECT_FALSE(photos[4].unreadable.isEmpty()) << "an unreadable photo is named, not checked as open";
  }

  const QStringList normal = exportableEyePhotos(photos);
  EXPECT_EQ(normal, (QStringList{open, otherOpen, inFolder}));
  // Digest and inode are taken before the export, so both a rewrite in place and a replacement by
  // an equal file would be noticed.
  const QByteArray inFolderBefore = fileSha256(inFolder);
  const ino_t inFolderInode = inodeOf(inFolder);
  QStringList opened;
  // Uses the real copy function; the overlay does nothing here and opening the folder is recorded.
  EyeDetectionExport exporter(EyeDetectionExportEnv{
      .clock = systemAppClock(),
      .copy = eyeExportCopy,
      .infoBar = [this](InfoBarSeverity, const QString& title, const QString& text) { notices.append(title + u'|' + text); },
      .debugLog = [](const QString&) {},
      .showOverlay = [](const QString&) {},
      .updateOverlay = [](const QString&) {},
      .releaseOverlay = [] {},
      .openFolder = [&opened](const QString& shown) { opened.append(shown); },
  });
  notices.clear();
  runUntilDone(exporter.start(normal, exportDir));

  // The count of 3 includes the photo that was already in the folder, although just two files are
  // written.
  EXPECT_EQ(notices, QStringList{QStringLiteral("导出成功|已导出 3 张未闭眼照片")});
  EXPECT_EQ(opened, QStringList{exportDir});
  // The plain name is taken by the photo in the folder, so the two others get _1 and _2 in list
  // order.
  const QString first = exportDir + QStringLiteral("/人像_1.png");
  const QString second = exportDir + QStringLiteral("/人像_2.png");
  ASSERT_TRUE(QFileInfo::exists(first));
  ASSERT_TRUE(QFileInfo::exists(second));
  EXPECT_EQ(fileSha256(first), fileSha256(open));
  EXPECT_NE(inodeOf(first), inodeOf(open)) << "a copy, never a link to its source";
  EXPECT_NE(inodeOf(second), inodeOf(otherOpen));
  const QByteArray openBefore = fileSha256(open);
  {
    QFile edited(first);
    // ReadWrite does not empty the file, so the bytes are overwritten in the same inode; with a
    // link this would change the source too. The scope closes the file before the digest is read.
    ASSERT_TRUE(edited.open(QIODevice::ReadWrite));
    edited.write("edited in place");
  }
  EXPECT_EQ(fileSha256(open), openBefore) << "editing an exported copy in place leaves the original as it was";
  EXPECT_EQ(inodeOf(inFolder), inFolderInode);
  EXPECT_EQ(fileSha256(inFolder), inFolderBefore) << "the photo in the folder is left as it was";
  EXPECT_FALSE(QFileInfo::exists(exportDir + QStringLiteral("/闭眼.png")));
  EXPECT_FALSE(QFileInfo::exists(exportDir + QStringLiteral("/坏.png"))) << "a photo that cannot be read stays out";
  // The two copies and the photo that was there before, with nothing else left behind.
  EXPECT_EQ(QDir(exportDir).entryList(QDir::Files).size(), 3);
}

}  // namespace
}  // namespace test_support
