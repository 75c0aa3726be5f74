// The preview's rasters: the memory preview from its buffer, and the work and base images read from files
// through the real engine library, with their generations and keys.
#include <gtest/gtest.h>

#include "ogp_overlay_fixture.h"
#include "optimal_group_photo/preview/ogp_overlay_geometry.h"
#include "optimal_group_photo/preview/ogp_preview_rasters.h"

namespace ogp_test {
namespace {


// Only `kind` differs between the strokes made here. The points are a flat list of x, y pairs, so
// these four numbers are the two points (10, 10) and (20, 20).
OgpRetouchStroke stroke(int kind) {
  OgpRetouchStroke s;
  s.points = {10, 10, 20, 20};
  s.kind = kind;
  return s;
}

class OgpPreviewRastersTest : public OgpRealEngineTest {
 protected:
  // One path serves as photo, working base and displayed picture, which is the state without a
  // fused or baked file; cases that need one replace its path. The logical size equals
  // writePhoto's default of 80 × 60, and the strokes list is empty but not null.
  OgpPreviewDecodeInputs inputsFor(const QString& photo) {
    OgpPreviewDecodeInputs in;
    in.imageId = 1;
    in.imagePath = photo;
    in.workBasePath = photo;
    in.displayPath = photo;
    in.logicalWidth = 80;
    in.logicalHeight = 60;
    in.strokes = std::make_shared<const std::vector<OgpRetouchStroke>>();
    return in;
  }

  // File loads may still be under way when a test's last check is done. They are waited for here,
  // before the fixture destroys `rasters` and then the temporary folder, and settleDecodes
  // delivers the answers still queued on the event loop.
  void TearDown() override {
    EXPECT_TRUE(QTest::qWaitFor([&] { return rasters.pendingFileLoads() == 0; }, 10000));
    settleDecodes();
  }

  OgpPreviewRasters rasters{ogpEnginePackedFileLoader()};
};

TEST_F(OgpPreviewRastersTest, BuffersShorterThanTheirPixelsAreIgnoredAndLongerOnesRead) {
  struct Case {
    int extra;
    bool decoded;
  };
  // 100 × 100 holds 40 008 bytes: one short is ignored, two over is read and the tail left alone.
  for (const Case& c : {Case{-1, false}, Case{2, true}, Case{0, true}, Case{-40001, false}}) {
    // A new object for each case, so that a raster decoded for an earlier case cannot pass for
    // this one's.
    OgpPreviewRasters memory{ogpEnginePackedFileLoader()};
    // The path names no file, so a raster can only come from the buffer.
    OgpPreviewDecodeInputs in = inputsFor(QStringLiteral("/nowhere/photo.jpg"));
    in.previewPacked = packedPreview(100, 100, kFused, c.extra);
    memory.setInputs(in);
    settleDecodes();
    ASSERT_EQ(!memory.memoryRaster().isNull(), c.decoded) << in.previewPacked->size();
    if (c.decoded) {
      EXPECT_EQ(memory.memoryRaster().size(), QSize(100, 100));
      // The last pixel shows that the rows are read to their end. The buffer holds raw colours
      // with no JPEG loss, hence the tolerance of 0.
      EXPECT_TRUE(closeTo(memory.memoryRaster().pixel(99, 99), kFused, 0));
    }
  }
}

TEST_F(OgpPreviewRastersTest, OnlyTheSecondOfTwoQuickBuffersArrives) {
  OgpPreviewDecodeInputs in = inputsFor(QStringLiteral("/nowhere/photo.jpg"));
  int arrivals = 0;
  QObject::connect(&rasters, &OgpPreviewRasters::changed, [&] { ++arrivals; });
  in.previewPacked = packedPreview(300, 200, kFused);
  // The event loop does not run between the two setInputs calls, so the first buffer's answer
  // cannot be delivered before the second request has replaced it.
  rasters.setInputs(in);
  in.previewPacked = packedPreview(300, 200, kBaked);
  rasters.setInputs(in);
  settleDecodes();
  // The generation counts requests, so it is 2, while `changed` comes only for the answer that is
  // still wanted.
  EXPECT_EQ(rasters.memoryGeneration(), 2u);
  EXPECT_EQ(arrivals, 1);
  EXPECT_TRUE(closeTo(rasters.memoryRaster().pixel(5, 5), kBaked, 0));
  // The same buffer object again is no new request.
  rasters.setInputs(in);
  EXPECT_EQ(rasters.memoryGeneration(), 2u);
}

TEST_F(OgpPreviewRastersTest, FileLayersFollowTheToolTheStrokesAndTheFiles) {
  const QString photo = writePhoto(QStringLiteral("photo.jpg"), kPhoto);
  const QString fused = writePhoto(QStringLiteral("fused_1.jpg"), kFused);
  const QString baked = writePhoto(QStringLiteral("baked_1.jpg"), kBaked);
  struct Case {
    const char* name;
    OgpRetouchTool tool;
    std::vector<int> strokeKinds;
    bool fusedOnDisk, bakedBase;
    std::optional<QColor> work, base;  // none: not decoded
  };
  // The work image is read from displayPath and the base from workBasePath. A clone tool or stroke
  // needs the work image alone, an eraser tool or stroke needs both. "Eraser on a baked base" thus
  // shows the fused file's red as work and the baked file's green as base.
  for (const Case& c : {
           Case{"no edit", OgpRetouchTool::select, {}, false, false, {}, {}},
           Case{"clone stamp on the photo", OgpRetouchTool::cloneStamp, {}, false, false, kPhoto, {}},
           Case{"clone stamp on a fused file", OgpRetouchTool::cloneStamp, {}, true, false, kFused, {}},
           Case{"eraser on the photo", OgpRetouchTool::eraser, {}, true, false, kFused, kPhoto},
           Case{"eraser on a baked base", OgpRetouchTool::eraser, {}, true, true, kFused, kBaked},
           Case{"eraser strokes, select tool", OgpRetouchTool::select, {kOgpStrokeKindEraser}, false, false, kPhoto, kPhoto},
           Case{"eraser dabs, select tool", OgpRetouchTool::select, {kOgpStrokeKindEraserDabs}, false, true, kPhoto, kBaked},
           Case{"clone strokes, select tool", OgpRetouchTool::select, {kOgpStrokeKindCloneStamp}, false, false, kPhoto, {}},
       }) {
    OgpPreviewRasters layers{ogpEnginePackedFileLoader()};
    OgpPreviewDecodeInputs in = inputsFor(photo);
    in.tool = c.tool;
    in.displayPath = c.fusedOnDisk ? fused : photo;
    in.workBasePath = c.bakedBase ? baked : photo;
    std::vector<OgpRetouchStroke> strokes;
    for (int kind : c.strokeKinds) strokes.push_back(stroke(kind));
    in.strokes = std::make_shared<const std::vector<OgpRetouchStroke>>(strokes);
    layers.setInputs(in);
    // Each half holds when the raster's presence matches the expectation. For a layer that must
    // stay empty it holds from the start, so the wait proves nothing there; settling the decodes
    // and the generation of 0 below show that nothing was requested.
    const bool arrived = QTest::qWaitFor(
        [&] { return (layers.workRaster().isNull() != c.work.has_value()) && (layers.baseRaster().isNull() != c.base.has_value()); },
        10000);
    settleDecodes();
    ASSERT_TRUE(arrived) << c.name;
    EXPECT_EQ(layers.workGeneration(), c.work ? 1u : 0u) << c.name;
    EXPECT_EQ(layers.baseGeneration(), c.base ? 1u : 0u) << c.name;
    if (c.work) {
      EXPECT_EQ(layers.workRaster().size(), QSize(80, 60)) << c.name;
      // The default tolerance allows for the colour shift of the JPEG that writePhoto saves.
      EXPECT_TRUE(closeTo(layers.workRaster().pixel(40, 30), *c.work)) << c.name;
    }
    if (c.base) {
      EXPECT_TRUE(closeTo(layers.baseRaster().pixel(40, 30), *c.base)) << c.name;
    }
  }
}

TEST_F(OgpPreviewRastersTest, AnUnchangedKeyDecodesOnceAndAMemoryPreviewReplacesTheWorkImage) {
  const QString photo = writePhoto(QStringLiteral("photo.jpg"), kPhoto);
  OgpPreviewDecodeInputs in = inputsFor(photo);
  in.tool = OgpRetouchTool::cloneStamp;
  rasters.setInputs(in);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rasters.workRaster().isNull(); }, 10000));
  in.strokes = std::make_shared<const std::vector<OgpRetouchStroke>>(std::vector{stroke(kOgpStrokeKindCloneStamp)});
  rasters.setInputs(in);  // another strokes list, the same file and size
  EXPECT_EQ(rasters.workGeneration(), 1u);
  // The epoch is part of the work image's key, so a file rewritten under the same path and size is
  // read again. The generation rises with the request, which is why it can be checked without
  // waiting.
  in.previewEpoch = 1;  // the preview file was rewritten
  rasters.setInputs(in);
  EXPECT_EQ(rasters.workGeneration(), 2u);
  in.previewPacked = packedPreview(80, 60, kFused);
  rasters.setInputs(in);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rasters.memoryRaster().isNull(); }, 10000));
  // Blur needs a picture to work on too, but the memory preview now serves as the retouch source
  // and the file's work image is dropped.
  in.tool = OgpRetouchTool::blur;
  rasters.setInputs(in);
  EXPECT_TRUE(rasters.workRaster().isNull());
  EXPECT_TRUE(closeTo(rasters.retouchSource().pixel(1, 1), kFused, 0));
}

TEST_F(OgpPreviewRastersTest, AMissingFileLeavesTheLayerEmpty) {
  int answered = 0;
  const OgpPackedFileLoader engine = ogpEnginePackedFileLoader();
  // The loader holds `answered` and `engine` by reference, so both are declared before `counted`
  // and outlive it.
  OgpPreviewRasters counted([&](QString path, int width, int height) -> QCoro::Task<std::optional<QByteArray>> {
    std::optional<QByteArray> packed = co_await engine(path, width, height);
    ++answered;
    co_return packed;
  });
  OgpPreviewDecodeInputs in = inputsFor(folder.filePath(QStringLiteral("gone.jpg")));
  in.tool = OgpRetouchTool::eraser;
  counted.setInputs(in);
  // The eraser asks for the work and the base image, which makes two loads even though both have
  // the same path. Without this count the null checks below would also pass before any load had
  // ended.
  ASSERT_TRUE(QTest::qWaitFor([&] { return answered == 2; }, 10000));
  settleDecodes();
  EXPECT_EQ(counted.workGeneration(), 1u);
  EXPECT_TRUE(counted.workRaster().isNull());
  EXPECT_TRUE(counted.baseRaster().isNull());
}

TEST(OgpPreviewFileNameTest, TheTextAfterTheLastSlashOrBackslash) {
  struct Case {
    const char* path;
    const char* name;
  };
  // Whichever separator comes last decides: in "mixed/dir\c.png" it is the backslash. A path
  // without one is returned whole, and one that ends in a separator gives an empty name.
  for (const Case& c : {Case{"C:\\shots\\day 1\\IMG_0042.JPG", "IMG_0042.JPG"}, Case{"/photos/a/b.jpg", "b.jpg"},
                        Case{"mixed/dir\\c.png", "c.png"}, Case{"bare.jpg", "bare.jpg"}, Case{"folder/", ""}}) {
    EXPECT_EQ(ogpPreviewImageFileName(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
  }
}

TEST(OgpAddFaceRegionTest, ContentRectanglesBecomeStoredPhotoPixels) {
  struct Case {
    QRectF content;
    std::optional<std::int64_t> width, height;
    QSizeF contentSize;
    QRectF pixels;
  };
  // Each axis is scaled by stored size over content size: 6000 / 3000 = 2 takes x 100 to 200. A
  // missing width counts as 1, so x 10 becomes 10 × 1 / 100 = 0.1 while y still becomes 10 × 400 /
  // 200 = 20. With an empty content size the rectangle comes back unchanged on both axes.
  for (const Case& c : {
           Case{QRectF(QPointF(100, 50), QPointF(200, 150)), 6000, 4000, {3000, 2000}, QRectF(QPointF(200, 100), QPointF(400, 300))},
           Case{{10, 10, 20, 20}, std::nullopt, 400, {100, 200}, {0.1, 20, 0.2, 40}},
           Case{{10, 10, 20, 20}, 6000, 4000, {0, 2000}, {10, 10, 20, 20}},
       }) {
    EXPECT_EQ(ogpContentRectToImagePixels(c.content, c.width, c.height, c.contentSize), c.pixels);
  }
}

}  // namespace
}  // namespace ogp_test
