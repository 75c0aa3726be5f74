// The inpaint editor's runs against the real engine library with the generated contract model, which blacks
// out the painted pixels: a repair writes the preview file and the stroke file, an export writes JPEG files
// black where painted and like the source elsewhere under free names, and closing during an export stops
// after the photo in work. The written files are read back by python3-pil as well.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_system_api.h"
#include "inpaint/service/ip_inpaint_engine.h"
#include "ip_detail_state_fixture.h"
#include "python_run.h"
#include "vexilo_test_paths.h"

namespace {

constexpr const char* kModelsKey = "VEXILO_APP_SINGLE_MODEL_MODELS_DIR";
const QColor kSource(200, 180, 160);

// The pack "inpaint" as the generated model, loaded into the engine's registry.
class ContractInpaintPack final : public IpModelPacks {
 public:
  bool isPackLoaded(const QString&) const override { return loaded; }
  QCoro::Task<> ensurePack(QString) override {
    const QString file = QStringLiteral("lama/lama_fourier_fp32.onnx");
    const QDir models(QString::fromStdString(vexilo::test_path(kModelsKey)));
    auto loading = EngineApi::loadModel(QStringLiteral("lama_inpaint"), models.filePath(file), file);
    co_await loading;
    loaded = true;
  }
  QCoro::Task<> releasePack(QString) override {
    EngineSystemApi system(engineClient());
    auto releasing = system.releaseDeferredModel(QStringLiteral("lama_inpaint"));
    co_await releasing;
    loaded = false;
  }
  bool loaded = false;
};

// The bridge's engine, with the model counted as present: the pack above supplies it.
class ContractModelEngine final : public IpInpaintEngine {
 public:
  QCoro::Task<MissingModelFiles> missingModelFiles(QStringList, QString) override { co_return MissingModelFiles(); }
  QCoro::Task<QByteArray> inpaintPreview(QString imagePath, std::vector<bridge::InpaintStroke> strokes) override {
    return _bridge.inpaintPreview(std::move(imagePath), std::move(strokes));
  }
  QCoro::Task<QString> inpaintImage(QString inputPath, std::vector<bridge::InpaintStroke> strokes, QString outputPath,
                                    std::uint32_t quality) override {
    return _bridge.inpaintImage(std::move(inputPath), std::move(strokes), std::move(outputPath), quality);
  }
  QCoro::Task<QString> savePreviewRgba(QByteArray rgba, std::uint32_t width, std::uint32_t height, QString outputPath,
                                       std::uint32_t quality) override {
    return _bridge.savePreviewRgba(std::move(rgba), width, height, std::move(outputPath), quality);
  }
  QCoro::Task<bridge::ImageDimensions> getImageDimensions(QString imagePath) override {
    return _bridge.getImageDimensions(std::move(imagePath));
  }

 private:
  IpBridgeInpaintEngine _bridge;
};

// The bytes of a photo python3-skimage ships.
QByteArray debianPhoto(const char* name) {
  QFile file(QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/") + QString::fromLatin1(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name << " (python3-skimage)";
  return file.readAll();
}

// "{format} {width}x{height}" as python3-pil reads the file.
QString pilFormatAndSize(const QString& path) {
  return test_support::runPython3Snippet(
      QStringLiteral("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nim.load()\n"
                     "print('%s %dx%d' % (im.format, im.size[0], im.size[1]))\n"),
      {path});
}

int channelDistance(QColor a, QColor b) {
  return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

class IpRealEngineRunsTest : public ip_test::IpDetailStateFixture {
 protected:
  static void SetUpTestSuite() {
    if (!EngineLib::instance().isInitialised()) initEngineLib();
  }
  IpInpaintEngine& inpaintEngine() override { return bridgeEngine; }
  IpModelPacks& modelPacks() override { return contractPack; }

  // A flat photo of the source colour, JPEG or PNG by its name.
  QString sourcePhoto(const QString& name) {
    const QString path = photos.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(QSize(90, 60), QImage::Format_RGB888);
    image.fill(kSource);
    EXPECT_TRUE(image.save(path, name.endsWith(QLatin1String(".png")) ? "PNG" : "JPG", 98));
    return path;
  }
  void openWith(const QStringList& paths) {
    open();
    ASSERT_TRUE(state->modelReady());
    importPhotos(paths);
  }
  // A short stroke across (40, 30) on photo `index`, repaired.
  void repair(int index) {
    state->selectImage(index);
    settle();
    draw({{40, 30}, {50, 30}}, false, 6);
    await(state->runInpaint());
    settle();
    ASSERT_TRUE(state->images()[std::size_t(index)].hasEdits) << view.lastInfoBar().toStdString();
  }

  QString written(const QString& name, const QByteArray& bytes) {
    const QString path = photos.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
  }
  QStringList importedNames() const {
    QStringList names;
    for (const IpImageEditState& image : state->images()) names << QFileInfo(image.path).fileName();
    return names;
  }

  ContractModelEngine bridgeEngine;
  ContractInpaintPack contractPack;
};

TEST_F(IpRealEngineRunsTest, ARepairWritesThePreviewAndTheStrokeFile) {
  ASSERT_NO_FATAL_FAILURE(openWith({sourcePhoto("a.jpg")}));
  ASSERT_NO_FATAL_FAILURE(repair(0));
  const std::int64_t id = currentPhoto().imageId;
  EXPECT_EQ(pilFormatAndSize(IpEditStore::previewCachePath(folder(), id)), QStringLiteral("JPEG 90x60"));
  const std::optional<IpImageEditData> stored = await(IpEditStore::loadEditData(folder(), id, 1));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->confirmedStrokeCount, 1);
  EXPECT_TRUE(stored->hasEdits);
  ASSERT_TRUE(state->repairedPreview().has_value());
  EXPECT_LT(state->repairedPreview()->pixelColor(45, 30).lightness(), 30);
  EXPECT_LT(channelDistance(state->repairedPreview()->pixelColor(5, 5), kSource), 8);
}

TEST_F(IpRealEngineRunsTest, TheExportWritesJpegsBlackWherePaintedUnderFreeNames) {
  ASSERT_NO_FATAL_FAILURE(openWith({sourcePhoto("one/a.jpg"), sourcePhoto("two/a.jpg"), sourcePhoto("b.png")}));
  for (int i = 0; i < 3; ++i) ASSERT_NO_FATAL_FAILURE(repair(i));
  exportParent = photos.filePath("out");
  await(state->startExport());
  settle();
  const QDir out(QDir(*exportParent).filePath(QStringLiteral("修复结果")));
  const QString renamed = QStringLiteral("%1_a.jpg").arg(state->images()[1].imageId);
  EXPECT_EQ(out.entryList(QDir::Files, QDir::Name), (QStringList{renamed, "a.jpg", "b.jpg"}));
  for (const QString& name : {QStringLiteral("a.jpg"), renamed, QStringLiteral("b.jpg")}) {
    EXPECT_EQ(pilFormatAndSize(out.filePath(name)), QStringLiteral("JPEG 90x60")) << name.toStdString();
    const QImage written(out.filePath(name));
    EXPECT_LT(written.pixelColor(45, 30).lightness(), 30) << name.toStdString() << ": black where painted";
    EXPECT_LT(channelDistance(written.pixelColor(5, 5), kSource), 8) << name.toStdString() << ": the source elsewhere";
    EXPECT_LT(channelDistance(written.pixelColor(85, 55), kSource), 8) << name.toStdString();
  }
  EXPECT_EQ(view.lastInfoBar(), QStringLiteral("成功|保存完成：成功处理 3 张图片"));
}

TEST_F(IpRealEngineRunsTest, ClosingDuringAnExportStopsAfterThePhotoInWork) {
  ASSERT_NO_FATAL_FAILURE(openWith({sourcePhoto("a.jpg"), sourcePhoto("b.jpg"), sourcePhoto("c.jpg")}));
  for (int i = 0; i < 3; ++i) ASSERT_NO_FATAL_FAILURE(repair(i));
  telemetry.events.clear();
  exportParent = photos.filePath("out");
  QCoro::Task<> exporting = state->startExport();
  ASSERT_TRUE(state->isExporting());
  await(state->tryClose());
  view.mounted = false;
  await(std::move(exporting));
  const QDir out(QDir(*exportParent).filePath(QStringLiteral("修复结果")));
  EXPECT_EQ(out.entryList(QDir::Files, QDir::Name), (QStringList{"a.jpg"}));
  EXPECT_TRUE(telemetry.named("inpaint_task_finish").isEmpty());
  EXPECT_TRUE(view.openedFolders.isEmpty());
}

// Real photos beside a text file named .jpg and a JPEG cut at 60 % of its bytes: the text file is named at
// import and left out, the cut photo cannot be repaired and says why, and a repaired photo whose file was cut
// afterwards is named in the export's summary with the reason, the others written.
TEST_F(IpRealEngineRunsTest, UnreadableAndCutPhotosAreNamedWithTheirReasonsAtImportRepairAndExport) {
  const QByteArray rocket = debianPhoto("rocket.jpg");
  ASSERT_GT(rocket.size(), 1000);
  const QByteArray cut = rocket.left(rocket.size() * 6 / 10);
  const QString coffee = written(QStringLiteral("coffee.png"), debianPhoto("coffee.png"));
  const QString notes = written(QStringLiteral("notes.jpg"), QByteArrayLiteral("not a photo, only some words\n"));
  const QString cutPath = written(QStringLiteral("cut.jpg"), cut);
  const QString rocketPath = written(QStringLiteral("rocket.jpg"), rocket);
  ASSERT_NO_FATAL_FAILURE(openWith({coffee, notes, cutPath, rocketPath}));

  EXPECT_EQ(importedNames(), (QStringList{"coffee.png", "cut.jpg", "rocket.jpg"}));
  ASSERT_FALSE(view.infoBars.isEmpty());
  const QString refused = view.infoBars.last();
  EXPECT_TRUE(refused.startsWith(QStringLiteral("成功导入3张照片，1 张无法读取，未导入|notes.jpg：无法")))
      << "one message, naming the file left out: " << refused.toStdString();
  EXPECT_FALSE(refused.contains(QStringLiteral("Exception"))) << "the engine's words, not the exception's type";

  state->selectImage(1);
  settle();
  draw({{40, 30}, {50, 30}}, false, 6);
  await(state->runInpaint());
  settle();
  EXPECT_FALSE(state->images()[1].hasEdits) << "nothing made of the decoder's grey";
  EXPECT_EQ(view.infoBars.last(), QStringLiteral("修复失败|照片数据不完整：文件在图像中途结束"));

  ASSERT_NO_FATAL_FAILURE(repair(0));
  ASSERT_NO_FATAL_FAILURE(repair(2));
  written(QStringLiteral("rocket.jpg"), cut);  // cut after its repair
  exportParent = photos.filePath("out");
  await(state->startExport());
  settle();
  const QDir out(QDir(*exportParent).filePath(QStringLiteral("修复结果")));
  EXPECT_EQ(out.entryList(QDir::Files, QDir::Name), QStringList{"coffee.jpg"});
  EXPECT_EQ(pilFormatAndSize(out.filePath(QStringLiteral("coffee.jpg"))), QStringLiteral("JPEG 600x400"));
  EXPECT_EQ(view.infoBars.last(),
            QStringLiteral("完成|保存完成：成功 1 张，失败 1 张\nrocket.jpg：照片数据不完整：文件在图像中途结束"));
}

}  // namespace
