// The expression edit preview against the detail controller on an engine double: the first crop, the
// debounce of slider moves, releases, overtaken and late answers, failures and the crop-only case.
#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include <memory>

#include "ogp_detail_controller_fixture.h"
#include "optimal_group_photo/tools/ogp_expression_edit_preview.h"

namespace ogp_import_test {
namespace {

// One flat colour stored losslessly as PNG: however the preview scales it, a pixel taken from its
// middle can be compared for equality.
QByteArray ogpTestPng(QColor colour) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Values not written here keep their defaults. The crop factor falls back to 2.3, the scale the
// opening request uses, so a call with only a smile changes nothing but the expression.
OgpExpressionControls ogpTestControls(double smile, double cropFactor = 2.3) {
  OgpExpressionControls controls = defaultOgpExpressionControls();
  controls = writeExpressionControlValue(controls, QStringLiteral("smile"), smile);
  return writeExpressionControlValue(controls, QStringLiteral("crop_factor"), cropFactor);
}

class ExpressionPreviewTest : public DetailFaceEditTest {
 protected:
  // The photo and face rows are written before `open()`, and the face model is fetched only after
  // it. Clearing `warmedFaces` last leaves only warm-ups caused by the preview itself to be
  // counted.
  void SetUp() override {
    DetailFaceEditTest::SetUp();
    const std::vector<std::int64_t> ids = addSizedPhotos(1);
    imageId = ids[0];
    faceId = addMarkedFace(imageId);
    open();
    target = face(imageId, faceId);
    detailEngine.warmedFaces.clear();
  }
  void TearDown() override {
    // The preview was built on `*controller`, so it has to go before the base fixture is torn
    // down.
    preview.reset();
    DetailFaceEditTest::TearDown();
  }
  // The inputs are kept as well, because `move()` and `release()` alter that copy and hand it over
  // whole. A test that calls this twice replaces the earlier preview.
  void show(OgpExpressionPreviewInputs inputs = {defaultOgpExpressionControls(), 0.2, 0}) {
    preview = std::make_unique<OgpExpressionEditPreview>(*controller, target, inputs, clock());
    preview->resize(120, 120);
    this->inputs = inputs;
  }
  // Every answer released so far has been handled.
  void settle() { await(controller->idle()); }
  // Stands for one step of a drag: the release count stays as it was. The controls are rebuilt
  // from the defaults, so a crop factor set earlier goes back to 2.3.
  void move(double smile) {
    inputs.controls = ogpTestControls(smile);
    preview->setInputs(inputs);
  }
  // The preview learns of a release only through a higher count. This also hands over whatever a
  // test has written into `inputs` beforehand.
  void release() {
    ++inputs.releaseCount;
    preview->setInputs(inputs);
  }
  // The engine double logs edited crops by their sharpening and unedited crops by their scale, so
  // both lists together give the number of requests.
  std::size_t requests() const { return detailEngine.cropSharpens.size() + detailEngine.sourceCropScales.size(); }

  std::int64_t imageId = 0;
  std::int64_t faceId = 0;
  OgpFaceModel target;
  OgpExpressionPreviewInputs inputs;
  std::unique_ptr<OgpExpressionEditPreview> preview;
};

TEST_F(ExpressionPreviewTest, OpeningWarmsTheFaceAndShowsTheUneditedCropUnderTheVeilFirst) {
  detailEngine.sourceCrop = ogpTestPng(QColor(200, 30, 30));
  // Gates are numbered by request across both kinds of crop: 0 is the opening crop, 1 the first
  // request after it. Holding 0 lets the loading state be observed.
  detailEngine.cropPreviewGates[0].close();
  show();
  EXPECT_TRUE(preview->isLoading());
  EXPECT_TRUE(detailEngine.cropSharpens.empty());
  ASSERT_EQ(detailEngine.sourceCropScales, std::vector<float>{2.3f});
  detailEngine.cropPreviewGates[0].open();
  settle();
  EXPECT_FALSE(preview->isLoading());
  EXPECT_FALSE(preview->message().has_value());
  EXPECT_EQ(preview->imageBytes(), detailEngine.sourceCrop);
  EXPECT_EQ(detailEngine.warmedFaces.size(), 1u);
  const QImage shown = preview->grab().toImage();
  EXPECT_EQ(shown.pixelColor(60, 60), QColor(200, 30, 30));
}

TEST_F(ExpressionPreviewTest, DragsWaitForAPauseOrTheReleaseAndTheShownValuesAreNotAskedAgain) {
  show();
  settle();
  ASSERT_EQ(requests(), 1u);
  // Each move starts the wait again. With a pause of 400 ms, four steps of 399 ms let 1596 ms pass
  // without a request; the single millisecond afterwards completes the pause since 0.4.
  for (double smile : {0.1, 0.2, 0.3, 0.4}) {
    move(smile);
    clock()->advanceBy(OgpExpressionEditPreview::kDebounceMs - 1);
  }
  EXPECT_EQ(requests(), 1u) << "a continuous drag asks nothing";
  clock()->advanceBy(1);
  settle();
  ASSERT_EQ(detailEngine.cropSharpens.size(), 1u) << "a pause of 400 ms asks for the value reached";
  move(0.6);
  // The clock stands still here, so this request can't come from the debounce. No fetch may stay
  // pending either, or the same values would be asked for twice.
  release();
  settle();
  EXPECT_EQ(detailEngine.cropSharpens.size(), 2u) << "a release asks at once";
  EXPECT_FALSE(preview->hasPendingFetch());
  // 0.7 is never requested, and 0.6 is what the preview already shows. Neither the release nor a
  // full pause may therefore raise the count above 2.
  move(0.7);
  move(0.6);
  release();
  clock()->advanceBy(OgpExpressionEditPreview::kDebounceMs);
  settle();
  EXPECT_EQ(detailEngine.cropSharpens.size(), 2u) << "back at the shown values: nothing to ask";
}

TEST_F(ExpressionPreviewTest, AnAnswerOvertakenByANewerRequestIsDropped) {
  // Each answer carries its call number, so the bytes shown tell which request they came from.
  detailEngine.cropAnswerOf = [](std::size_t call) { return QByteArray("answer ") + QByteArray::number(call); };
  show();
  settle();
  detailEngine.cropPreviewGates[1].close();
  detailEngine.cropPreviewGates[2].close();
  move(0.5);
  release();
  move(0.9);
  release();
  ASSERT_EQ(detailEngine.cropSharpens.size(), 2u);
  // The newer request is answered first. Loading must end with it, although request 1 is still
  // held.
  detailEngine.cropPreviewGates[2].open();
  settle();
  EXPECT_EQ(preview->imageBytes(), QByteArray("answer 2"));
  EXPECT_FALSE(preview->isLoading());
  detailEngine.cropPreviewGates[1].open();
  settle();
  EXPECT_EQ(preview->imageBytes(), QByteArray("answer 2")) << "the older answer came last and is dropped";
  EXPECT_FALSE(preview->isLoading());
}

TEST_F(ExpressionPreviewTest, ASharpeningChangedDuringARequestIsAskedForAgain) {
  detailEngine.cropPreviewGates[1].close();
  show();
  settle();
  move(0.5);
  release();
  // The sharpening changes while the request for 0.2 is held, and without a release. The answer to
  // that request must not pass for the new value; after a pause, 0.6 is asked for.
  inputs.faceSharpen = 0.6;
  preview->setInputs(inputs);
  detailEngine.cropPreviewGates[1].open();
  settle();
  clock()->advanceBy(OgpExpressionEditPreview::kDebounceMs);
  settle();
  EXPECT_EQ(detailEngine.cropSharpens, (std::vector<float>{0.2f, 0.6f}));
}

TEST_F(ExpressionPreviewTest, ClosingDuringARequestDrawsNothingAfterwards) {
  detailEngine.cropPreviewGates[0].close();
  show();
  // The preview is destroyed with its request still held, so the answer arrives with nobody to
  // show it. It must raise no message bar, and no debounce may fire later.
  preview.reset();
  detailEngine.cropPreviewGates[0].open();
  settle();
  EXPECT_TRUE(view.bars.empty());
  clock()->advanceBy(OgpExpressionEditPreview::kDebounceMs);
  EXPECT_EQ(requests(), 1u);
}

TEST_F(ExpressionPreviewTest, CropOnlyChangesAskForTheUneditedCropAtTheNewFactor) {
  show();
  settle();
  // All expression values are at rest and only the crop differs, so the unedited crop is enough. A
  // smile of 0.01 below already needs an edited one.
  inputs.controls = ogpTestControls(0, 1.8);
  release();
  settle();
  EXPECT_EQ(detailEngine.sourceCropScales, (std::vector<float>{2.3f, 1.8f}));
  EXPECT_TRUE(detailEngine.cropSharpens.empty());
  inputs.controls = ogpTestControls(0.01, 1.8);
  release();
  settle();
  EXPECT_EQ(detailEngine.cropSharpens.size(), 1u);
}

TEST_F(ExpressionPreviewTest, FailuresShowTheirMessageAndKeepAnEarlierImage) {
  // `earlierImage` decides whether the opening crop succeeds; `answer` is what the edit then
  // returns. It plays no part when `throws` is set.
  struct Case {
    const char* name;
    bool earlierImage;
    QByteArray answer;
    bool throws;
    QString message;
  };
  for (const Case& c : {Case{"empty answer", false, {}, false, QStringLiteral("预览生成失败")},
                        Case{"empty answer over an image", true, {}, false, QStringLiteral("预览生成失败")},
                        Case{"engine error", false, "unused", true, QStringLiteral("预览加载失败")},
                        Case{"engine error over an image", true, "unused", true, QStringLiteral("预览加载失败")}}) {
    SCOPED_TRACE(c.name);
    // The engine double outlives each round, so the error and the answers of the previous case are
    // cleared before a new preview opens.
    detailEngine.cropPreviewError.reset();
    detailEngine.cropAnswerOf = {};
    detailEngine.sourceCrop = c.earlierImage ? QByteArray("earlier") : QByteArray();
    detailEngine.cropPreviewError.reset();
    if (!c.earlierImage && c.throws) detailEngine.cropPreviewError = "engine down";
    show();
    settle();
    detailEngine.editedCrop = c.answer;
    // Set only after the opening has settled, so that in the case with an earlier image the first
    // crop still arrives and the edit alone fails.
    if (c.throws) detailEngine.cropPreviewError = "engine down";
    move(0.3);
    release();
    settle();
    EXPECT_FALSE(preview->isLoading());
    EXPECT_EQ(preview->message(), std::optional<QString>(c.message));
    EXPECT_EQ(preview->imageBytes(), c.earlierImage ? QByteArray("earlier") : QByteArray());
  }
}

}  // namespace
}  // namespace ogp_import_test
