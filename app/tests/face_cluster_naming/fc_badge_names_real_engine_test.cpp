// Naming a person from a photo of a badge or a sign on the real engine library: the real text recognition that
// set-up fetches reads the photo, and the name extractor finds the name through the person-name model that
// set-up fits (with its tokenizer beside it), not through its word lists.
#include <QFile>
#include <gtest/gtest.h>

#include <vector>

#include "bridge_client/engine_face_cluster_api.h"
#include "bridge_client/real_engine_models_fixture.h"
#include "service/native/person_name_extractor.h"
#include "support/python_run.h"

namespace test_support {
namespace {

constexpr char kFont[] = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr int kRecognisedLevel = 2;  // the extractor's level for a name the recogniser found

QString depsPath(const QString& relative) {
  return QString::fromStdString(vexilo::test_path("VEXILO_SOURCE_DIR")) + QStringLiteral("/.deps/") + relative;
}

struct Sign {
  const char* name;
  std::vector<const char*> lines;  // top to bottom, the person's line among them
  const char* person;
};

class BadgeNamesRealEngineTest : public RealEngineModelsTest {
 protected:
  void SetUp() override {
    RealEngineModelsTest::SetUp();
    OcrModelFiles files;
    QString* paths[] = {&files.serverDetModelPath, &files.mobileDetModelPath, &files.clsModelPath,
                        &files.serverRecModelPath, &files.mobileRecModelPath};
    for (size_t i = 0; i < EngineSystemApi::kOcrRelativePaths.size(); ++i) {
      *paths[i] = depsPath(QStringLiteral("models/") + QString::fromLatin1(EngineSystemApi::kOcrRelativePaths[i]));
      if (!QFile::exists(*paths[i])) GTEST_SKIP() << "no " << paths[i]->toStdString() << ": run scripts/setup.sh";
    }
    if (!QFile::exists(QString::fromLatin1(kFont))) GTEST_SKIP() << "no " << kFont;
    runUntilDone(EngineApi::loadOcr(files));
    const QString relative = QStringLiteral("chinese_ner/model_quantized.onnx");
    const QString ner = depsPath(QStringLiteral("public_models/") + relative);
    ASSERT_TRUE(QFile::exists(ner)) << ner.toStdString() << ": scripts/setup.sh fits it (fit_public_model_pack)";
    runUntilDone(EngineApi::loadModel(QStringLiteral("chinese_ner"), ner, relative));
  }

  void TearDown() override {
    EngineSystemApi system(engineClient());
    runUntilDone(system.releaseDeferredModel(QStringLiteral("chinese_ner")));
    runUntilDone(system.releaseDeferredModel(QStringLiteral("ocr")));
    RealEngineModelsTest::TearDown();
  }

  // The lines printed dark on a light card, large, as a camera sees a badge held up (drawn by python3-pil with
  // the CJK font: the test program has no font machinery of its own).
  QString photoOf(const Sign& sign) {
    QStringList lines;
    for (const char* line : sign.lines) lines << QString::fromUtf8(line);
    const QString path = folder.filePath(QString::fromLatin1(sign.name) + QStringLiteral(".jpg"));
    runPython3Snippet(QStringLiteral(R"(
import sys
from PIL import Image, ImageDraw, ImageFont
path, font, lines = sys.argv[1], ImageFont.truetype(sys.argv[2], 72), sys.argv[3].split("\n")
image = Image.new("RGB", (960, 720), (238, 238, 232))
for i, line in enumerate(lines):
    ImageDraw.Draw(image).text((140, 100 + 200 * i), line, font=font, fill=(30, 30, 30))
image.save(path, quality=92)
)"),
                      {path, QString::fromLatin1(kFont), lines.join(u'\n')});
    return path;
  }
};

TEST_F(BadgeNamesRealEngineTest, TheNameOnABadgeOrASignComesFromTheNameModel) {
  const std::vector<Sign> signs{{"badge", {"工作证", "张伟", "技术部"}, "张伟"},
                                {"sign", {"欢迎光临", "主讲人：李娜"}, "李娜"}};
  PersonNameExtractor extractor(&PersonNameExtractor::readBundledAsset,
                                [](QStringList texts) { return EngineApi::chineseNerExtractPersonNames(texts); });
  runUntilDone(extractor.initialize());
  for (const Sign& sign : signs) {
    const QStringList read = runUntilDone(EngineApi::ocrDetect(photoOf(sign), false));
    const PersonNameResult result = runUntilDone(extractor.extractPersonName(read));
    EXPECT_EQ(result, (PersonNameResult{QString::fromUtf8(sign.person), kRecognisedLevel}))
        << sign.name << ": read " << read.join(u'|').toStdString() << ", named "
        << result.name.value_or(QStringLiteral("none")).toStdString() << " at level " << result.level;
  }
}

}  // namespace
}  // namespace test_support
