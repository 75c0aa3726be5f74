// The jigsaw's engine exports on the real engine library: a long image whose JPEG Pillow reads at the size
// the preview computed, a long image of a missing photo failing with the engine's own text, and a PSD
// template from the test PSD writer imported, listed and exported, each photo inside its mask.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "bridge_client/engine_lib.h"
#include "jigsaw/controller/jigsaw_system_deps.h"
#include "jigsaw/data/jigsaw_long_layout.h"
#include "jigsaw_controller_fixture.h"
#include "psd_template/psd_test_writer.h"
#include "python_run.h"
#include "run_until_done.h"

namespace {

using test_support::runPython3Snippet;
using test_support::runUntilDone;

class JigsawRealEngineTest : public ::testing::Test {
 protected:
  // Runs once for the suite and starts the engine only if nothing in this process has done so yet.
  static void SetUpTestSuite() {
    if (!EngineLib::instance().isInitialised()) initEngineLib();
  }

  void SetUp() override {
    // Starts from the test doubles and then puts the real engine calls in, so the save path, the
    // picked file and the info bars remain under the test's control.
    JigsawToolDeps deps = jigsawTestDeps(doubles);
    withJigsawEngineCalls(deps);
    controller = std::make_unique<JigsawToolController>(std::move(deps));
  }
  void TearDown() override {
    if (controller) controller->drainStartedWork(std::chrono::seconds(30));
  }

  // Uses EXPECT because a function that returns a value can't contain ASSERT. The path is returned
  // even when saving failed.
  QString jpeg(const QString& name, QColor colour, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = folder.filePath(name + ".jpg");
    EXPECT_TRUE(image.save(path, "JPG", 95));
    return path;
  }

  QTemporaryDir folder;
  JigsawControllerDoubles doubles;
  // Declared after doubles, so the controller is destroyed before the doubles its dependencies
  // were made from.
  std::unique_ptr<JigsawToolController> controller;
};

TEST_F(JigsawRealEngineTest, LongImageJpegHasTheRealSizeThePreviewComputed) {
  controller->addPhotos({jpeg("a", Qt::red, QSize(400, 300)), jpeg("b", Qt::blue, QSize(300, 400)),
                         jpeg("c", Qt::green, QSize(500, 500))});
  // The layout below is computed from state.imageSizes, so the work started by adding the photos
  // has to finish first.
  controller->drainStartedWork(std::chrono::seconds(30));
  const JigsawToolState& state = controller->state();
  const JigsawLongLayout layout = jigsawLongLayout(state, state.imageSizes, QSizeF(800, 600));
  // No preview window runs in this test, so the test computes the layout for an 800 × 600 view and
  // hands the real size to the controller itself.
  controller->updateLongImageRealSize(layout.realWidth, layout.realHeight, layout.baseSize);
  doubles.savePath = folder.filePath("long.jpg");
  runUntilDone(controller->exportJigsaw());
  ASSERT_EQ(controller->state().exportState, 2) << doubles.bars.bars.size();
  // Besides format and size, it checks the pixel halfway across at row 150, which must be red like
  // the first photo added. The loose thresholds leave room for JPEG's colour loss.
  const QString shown = runPython3Snippet(
      "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nprint(im.format, *im.size)\n"
      "r, g, b = im.convert('RGB').getpixel((im.size[0] // 2, 150))\nprint(r > 200 and g < 60 and b < 60)",
      {*doubles.savePath});
  EXPECT_EQ(shown, QStringLiteral("JPEG %1 %2\nTrue").arg(layout.realWidth).arg(layout.realHeight));
}

// Real photos scaled to sizes whose strip lengths have fractions: the indicator shows what the file holds.
TEST_F(JigsawRealEngineTest, LongImageSizeShownIsTheSizeWrittenForEachStrip) {
  // One strip: direction goes to changeLongImageType, and border serves as both the border width
  // and the spacing. Sizes such as 1919 × 1277 or 1001 × 667 don't scale evenly, which brings out
  // differences in rounding between layout and export.
  struct Case {
    const char* name;
    int direction;
    QList<QSize> sizes;
    double border;
  };
  const QList<Case> cases = {
      {"4 landscape photos, vertical", 1, {QSize(1920, 1280), QSize(1920, 1280), QSize(1920, 1280), QSize(1920, 1280)}, 15},
      {"mixed portrait and landscape, vertical", 1, {QSize(1920, 1280), QSize(1280, 1920), QSize(1919, 1277)}, 15},
      {"8 photos, vertical, wide border", 1,
       {QSize(1920, 1280), QSize(1280, 1920), QSize(1920, 1280), QSize(1280, 1920), QSize(1920, 1280),
        QSize(1280, 1920), QSize(1920, 1280), QSize(1280, 1920)}, 33},
      {"3 photos, horizontal", 2, {QSize(1920, 1280), QSize(1280, 1920), QSize(1917, 1279)}, 15},
      {"one odd photo, horizontal, no border", 2, {QSize(1001, 667)}, 0},
  };
  // The picture comes from the system's scikit-image package; where it is not installed, the test
  // stops at the check below.
  const QImage source(QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/chelsea.png"));
  ASSERT_FALSE(source.isNull());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each strip gets a new controller, so photos and settings from the previous one can't add to
    // it. The doubles are shared, so the controller being replaced must have no work left, which
    // the drain at the end of the loop sees to.
    controller = std::make_unique<JigsawToolController>([&] {
      JigsawToolDeps deps = jigsawTestDeps(doubles);
      withJigsawEngineCalls(deps);
      return deps;
    }());
    QList<QString> photos;
    for (qsizetype i = 0; i < c.sizes.size(); ++i) {
      const QString path = folder.filePath(QStringLiteral("%1-%2.jpg").arg(c.name).arg(i));
      // Ignoring the aspect ratio gives exactly the size asked for; keeping it could yield a
      // smaller image and change the case.
      ASSERT_TRUE(source.scaled(c.sizes[i], Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(path, "JPG", 90));
      photos.append(path);
    }
    controller->changeLongImageType(c.direction);
    controller->changeBorderWidth(c.border);
    controller->changeSpacing(c.border);
    controller->addPhotos(photos);
    controller->drainStartedWork(std::chrono::seconds(30));
    const JigsawToolState& state = controller->state();
    const JigsawLongLayout layout = jigsawLongLayout(state, state.imageSizes, QSizeF(800, 600));
    controller->updateLongImageRealSize(layout.realWidth, layout.realHeight, layout.baseSize);
    // state is a reference to the controller's own state, so this reads the size set by the call
    // above. It is taken before the export, so the file is compared with what was shown
    // beforehand.
    const QString shown = QStringLiteral("%1 %2").arg(state.jigsawWidth).arg(state.jigsawHeight);
    doubles.savePath = folder.filePath(QStringLiteral("%1.jpg").arg(c.name));
    runUntilDone(controller->exportJigsaw());
    ASSERT_EQ(controller->state().exportState, 2);
    const QString written = runPython3Snippet(
        "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nprint(*im.size)", {*doubles.savePath});
    EXPECT_EQ(written, shown);
    controller->drainStartedWork(std::chrono::seconds(30));
  }
}

TEST_F(JigsawRealEngineTest, FailedLongImageShowsTheEnginesOwnError) {
  // The file was never created, so reading it has to fail inside the real engine. A save path is
  // still set, so that the export gets past asking for one.
  controller->addPhotos({folder.filePath("missing.jpg")});
  controller->drainStartedWork(std::chrono::seconds(30));
  doubles.savePath = folder.filePath("long.jpg");
  runUntilDone(controller->exportJigsaw());
  ASSERT_EQ(doubles.bars.bars.size(), 1u);
  EXPECT_EQ(doubles.bars.bars[0].title, "长图导出失败");
  // The message must name the file at fault; the check below rules out the general text about a
  // missing result in its place.
  EXPECT_TRUE(doubles.bars.bars[0].content.contains("missing.jpg"));
  EXPECT_FALSE(doubles.bars.bars[0].content.contains("no long jigsaw export result available"));
  EXPECT_FALSE(QFile::exists(*doubles.savePath));
}

TEST_F(JigsawRealEngineTest, ImportedPsdTemplateExportsEachPhotoInsideItsMask) {
  using namespace engine::testing;
  // A 600 × 400 grey template with one "照片" circle of radius 100 at (300, 200).
  TestPsd psd;
  psd.width = 600;
  psd.height = 400;
  // The rectangle reads top, left, bottom, right: rows 100 to 300 and columns 200 to 400, the
  // bounds of a circle of radius 100 at x = 300, y = 200. The placeholder is blue so that it can't
  // be mistaken for the red photo.
  psd.layers.push_back(circle_layer("照片", TestRect{100, 200, 300, 400}, 300, 200, 100, 0, 0, 255));
  psd.layers.push_back(solid_layer("background", TestRect{0, 0, 400, 600}, 128, 128, 128));
  psd.merged_rgba = solid_rgba(600, 400, 128, 128, 128);
  const Bytes bytes = write_psd(psd);
  QFile file(folder.filePath("circle.psd"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  // Closing writes out the buffered bytes before the engine opens the file by its path.
  file.close();
  doubles.pickedPsd = file.fileName();
  runUntilDone(controller->importPsdTemplate());
  controller->drainStartedWork(std::chrono::seconds(30));
  ASSERT_TRUE(controller->state().hasTemplateOfType(TemplateType::psd)) << doubles.bars.bars.size();
  // Only the layer named "照片" counts as a photo slot; the background does not.
  EXPECT_EQ(controller->state().selectedTemplate->photoCount, 1);

  controller->addPhotos({jpeg("red", Qt::red, QSize(300, 300))});
  controller->drainStartedWork(std::chrono::seconds(30));
  // Exports under the name given; Pillow prints the format, the size and the colours of the centre, of the
  // circle's bounding corner and of the template's corner.
  const auto exportAs = [&](const QString& name) {
    doubles.savePath = folder.filePath(name);
    runUntilDone(controller->exportJigsaw());
    // EXPECT rather than ASSERT, since this lambda returns a text and a fatal check needs a void
    // function.
    EXPECT_EQ(controller->state().exportState, 2);
    return runPython3Snippet(
        "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nprint(im.format, *im.size)\n"
        "rgb = im.convert('RGB')\nfor p in ((300, 200), (210, 110), (50, 50)): print(*rgb.getpixel(p))",
        {*doubles.savePath});
  };
  // Inside the circle the photo, outside it the template's grey.
  const QString shown = exportAs("psd.png");
  const QStringList lines = shown.split('\n');
  // One line for the format and size and one for each of the three pixels. The check is fatal
  // because the lines are indexed below.
  ASSERT_EQ(lines.size(), 4) << shown.toStdString();
  EXPECT_EQ(lines[0], "PNG 600 400");
  const QStringList centre = lines[1].split(' ');
  EXPECT_GT(centre.value(0).toInt(), 200);
  // The placeholder's own blue is 255, so a low blue value shows that the photo has replaced it
  // and is not merely blended in.
  EXPECT_LT(centre.value(2).toInt(), 60);
  // The point (210, 110) is 90 from the centre both ways, about 127 in a straight line. That is
  // beyond the radius of 100, though still inside the slot's rectangle, so a photo drawn without
  // the mask would show here.
  EXPECT_EQ(lines[2], "128 128 128");  // the circle's bounding corner lies outside the mask
  EXPECT_EQ(lines[3], "128 128 128");

  // Named ".jpg", the file holds a JPEG of the same picture.
  const QString asJpeg = exportAs("psd.jpg");
  const QStringList jpegLines = asJpeg.split('\n');
  ASSERT_EQ(jpegLines.size(), 4) << asJpeg.toStdString();
  EXPECT_EQ(jpegLines[0], "JPEG 600 400");
  // JPEG is lossy, so the grey may differ by up to 3 per channel, where the PNG had to match
  // exactly.
  for (const QString& channel : jpegLines[3].split(' ')) EXPECT_NEAR(channel.toInt(), 128, 3) << asJpeg.toStdString();
}

}  // namespace
