// The face restoration preview against a scripted engine: the reduced size by the photo's long side, the
// reply's checks and decoding, sizes read once per photo, only the newest of overlapping loads kept, a build
// holding back while a load is in flight, a malformed reply or a failure ending the load, and a reset.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QtEndian>

#include <memory>
#include <stdexcept>

#include "page/face_restoration/face_restoration_preview.h"
#include "run_until_done.h"
#include "service/native/face_restoration_service.h"
#include "single_model_service/scripted_single_model_engine.h"
#include "support/pump_until.h"
#include "utils/shared_completion.h"

namespace {

using single_model_test::ScriptedSingleModelEngine;
using test_support::pumpUntil;

// A reply of one colour.
QByteArray reply(int width, int height, QColor colour) {
  // A reply is a header of two little-endian 32-bit numbers, width then height, followed by four
  // bytes a pixel. A 3 × 2 reply is therefore 8 + 3 * 2 * 4 = 32 bytes. Both header halves are
  // written next, so the uninitialised start never shows.
  QByteArray bytes(8, Qt::Uninitialized);
  qToLittleEndian(quint32(width), bytes.data());
  qToLittleEndian(quint32(height), bytes.data() + 4);
  // A zero side adds no pixels, which leaves the header alone; the zero-width case below relies on
  // this.
  for (int pixel = 0; pixel < width * height; ++pixel) {
    // The alpha byte is 255, so a decoded pixel compares equal to an opaque QColor.
    bytes.append(char(colour.red())).append(char(colour.green())).append(char(colour.blue())).append(char(255));
  }
  return bytes;
}

TEST(FaceRestorationPreviewSize, LargePhotosArePreviewedAtAReducedLongSide) {
  struct Case {
    QSize pixels;
    std::optional<int> maxSide;
  };
  // Under 3000 on the long side there is no limit. From 3000 on the limit is half the long side
  // but not less than 3000: 6001 / 2 gives 3000 in whole numbers, 6002 / 2 gives 3001, 8000 / 2
  // gives 4000. Turned photos check that the longer side counts, whichever it is.
  for (const Case& c : {Case{{2999, 2000}, std::nullopt}, Case{{2000, 2999}, std::nullopt}, Case{{3000, 2000}, 3000},
                        Case{{6001, 10}, 3000}, Case{{6002, 10}, 3001}, Case{{8000, 6000}, 4000},
                        Case{{6000, 8000}, 4000}}) {
    SCOPED_TRACE(testing::Message() << c.pixels.width() << "x" << c.pixels.height());
    EXPECT_EQ(FaceRestorationPreview::maxSideFor(c.pixels), c.maxSide);
  }
}

TEST(FaceRestorationPreviewReply, OnlyAWellFormedReplyDecodes) {
  const auto decoded = FaceRestorationPreview::decodeReply(reply(3, 2, QColor(10, 200, 30)));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->size(), QSize(3, 2));
  // The three channels differ, so a decoder that swapped red and blue would fail here.
  EXPECT_EQ(decoded->pixelColor(2, 1), QColor(10, 200, 30));

  QByteArray zeroWidth = reply(0, 2, Qt::red);
  QByteArray shortByOne = reply(3, 2, Qt::red);
  // The header still promises 24 bytes of pixels, and 23 follow.
  shortByOne.chop(1);
  QByteArray longByOne = reply(3, 2, Qt::red);
  longByOne.append('x');
  QByteArray huge(8, '\xff');  // a header whose pixel count overflows 32 bits
  // The first entry is seven bytes, one too few for the header. The cases are 7, 8, 31, 33 and 8
  // bytes long, which is what a failure prints.
  for (const QByteArray& bad : {QByteArray("1234567"), zeroWidth, shortByOne, longByOne, huge}) {
    EXPECT_FALSE(FaceRestorationPreview::decodeReply(bad).has_value()) << bad.size();
  }
}

// The preview sees the fixture through its dependencies alone: the service over the scripted
// engine, and lambdas that read or count members. Those lambdas hold the fixture's address, so a
// preview must go before the fixture does; each test keeps its own in a local variable.
class FaceRestorationPreviewTest : public ::testing::Test {
 protected:
  // The options and the photo's size are read when the preview asks, so a test may change them
  // after making it. The pixel ratio of 2 halves logical sizes against pixel sizes.
  std::unique_ptr<FaceRestorationPreview> makePreview() {
    return std::make_unique<FaceRestorationPreview>(FaceRestorationPreviewDeps{
        .service = service,
        .readPixelSize = [this](QString path) { return readSize(path); },
        .currentOptions = [this] { return options; },
        .devicePixelRatio = [] { return 2.0; },
        .redraw = [this] { ++redraws; },
    });
  }
  QCoro::Task<QSize> readSize(QString path) {
    // Logged before the throw, so a failed read counts as a read too.
    sizeReads.append(path);
    if (sizeFails) throw std::runtime_error("cannot read the header");
    co_return photoSize;
  }
  // The engine's list also holds model loads. Filtering it makes the index the order of the
  // preview requests.
  QStringList previews() const {
    QStringList matching;
    for (const QString& call : engine.calls)
      if (call.startsWith(QStringLiteral("preview"))) matching.append(call);
    return matching;
  }
  // Builds until the photo's size is known and its first preview has come back.
  void firstPreview(FaceRestorationPreview& preview, const QString& path) {
    // It takes two builds: the first learns the size, and the second, with the size known, asks
    // the engine for the picture.
    preview.build(path);
    ASSERT_TRUE(pumpUntil([&] { return preview.logicalSize(path).has_value(); }));
    preview.build(path);
    // Waiting for the load to end as well lets a test set gates afterwards, knowing that this load
    // takes none of them.
    ASSERT_TRUE(pumpUntil([&] { return preview.image().has_value() && !preview.loading(); }));
  }

  ScriptedSingleModelEngine engine;
  // Built from the engine, so it has to be declared after it.
  FaceRestorationService service{engine};
  FaceRestorationOptions options;
  QSize photoSize{8000, 6000};
  bool sizeFails = false;
  QStringList sizeReads;
  int redraws = 0;
  const QString photo = QStringLiteral("/photos/a.jpg");
};

TEST_F(FaceRestorationPreviewTest, TheSizeIsReadOnceThenThePreviewLoadsAtTheReducedSide) {
  engine.previewAnswer = reply(4, 3, Qt::green);
  auto preview = makePreview();
  preview->build(photo);
  preview->build(photo);  // a second build while the read is in flight asks nothing more
  ASSERT_TRUE(pumpUntil([&] { return preview->logicalSize(photo).has_value(); }));
  EXPECT_EQ(sizeReads, QStringList{photo});
  // 8000 × 6000 pixels at a ratio of 2. The 4000 of the preview's limit is a separate halving of
  // the long side.
  EXPECT_EQ(preview->logicalSize(photo), QSizeF(4000, 3000));
  EXPECT_EQ(preview->pixelSize(photo), QSize(8000, 6000));
  EXPECT_TRUE(previews().isEmpty()) << "the build that learns the size asks for no preview";

  preview->build(photo);
  ASSERT_TRUE(pumpUntil([&] { return preview->image().has_value(); }));
  EXPECT_FALSE(preview->loading());
  EXPECT_EQ(preview->image()->size(), QSize(4, 3));
  EXPECT_EQ(previews(), QStringList{QStringLiteral("preview /photos/a.jpg centre=0 paste=0 max=4000")});
  EXPECT_EQ(sizeReads.size(), 1) << "the load takes the cached size";
  // Loads the models of the options first.
  EXPECT_TRUE(engine.calls.contains(
      QStringLiteral("load face_restoration /models/codeformer/codeformer.onnx codeformer/codeformer.onnx")));

  preview->build(photo);
  // Gives a wrongly queued load the chance to reach the engine before the count.
  QCoreApplication::processEvents();
  EXPECT_EQ(previews().size(), 1) << "nothing changed: no new load";
}

TEST_F(FaceRestorationPreviewTest, AFailedSizeReadKeepsTheRingAndTheNextBuildTriesAgain) {
  sizeFails = true;
  auto preview = makePreview();
  preview->build(photo);
  ASSERT_TRUE(pumpUntil([&] { return sizeReads.size() == 1; }));
  // The path is logged before the read throws, so the event loop turns once more to let the
  // failure reach the preview before the switch is flipped.
  QCoreApplication::processEvents();
  EXPECT_FALSE(preview->logicalSize(photo).has_value());
  sizeFails = false;
  preview->build(photo);
  ASSERT_TRUE(pumpUntil([&] { return preview->logicalSize(photo).has_value(); }));
  EXPECT_EQ(sizeReads.size(), 2);
}

TEST_F(FaceRestorationPreviewTest, TwoQuickOptionChangesShowOnlyTheSecondResult) {
  // A long side under 3000, hence max=none in the requests below.
  photoSize = QSize(600, 400);
  engine.previewAnswer = reply(2, 2, Qt::gray);
  auto preview = makePreview();
  firstPreview(*preview, photo);

  auto first = std::make_shared<SharedCompletion>();
  auto second = std::make_shared<SharedCompletion>();
  // Set after the first preview, which would otherwise use them up. They are taken in call order:
  // the first reload gets the first gate and red, the second gets the second gate and blue.
  engine.previewGates = {first, second};
  engine.previewAnswers = {reply(2, 2, Qt::red), reply(2, 2, Qt::blue)};
  options.onlyCenterFace = true;
  preview->scheduleReload(photo);
  // The first request must be waiting at its gate before the option changes again, or the two
  // loads would not overlap.
  ASSERT_TRUE(pumpUntil([&] { return previews().size() == 2; }));
  options.onlyCenterFace = false;
  preview->scheduleReload(photo);
  ASSERT_TRUE(pumpUntil([&] { return previews().size() == 3; }));
  EXPECT_EQ(previews()[1], QStringLiteral("preview /photos/a.jpg centre=1 paste=0 max=none"));
  EXPECT_EQ(previews()[2], QStringLiteral("preview /photos/a.jpg centre=0 paste=0 max=none"));
  EXPECT_TRUE(preview->loading());
  EXPECT_EQ(preview->image()->pixelColor(0, 0), QColor(Qt::gray)) << "the kept preview stays under the loading box";

  // The newer load is answered first, so the older one comes back to a preview that has already
  // moved on.
  second->complete();
  ASSERT_TRUE(pumpUntil([&] { return !preview->loading(); }));
  EXPECT_EQ(preview->image()->pixelColor(0, 0), QColor(Qt::blue));
  first->complete();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(preview->image()->pixelColor(0, 0), QColor(Qt::blue)) << "the earlier answer, arriving later, is dropped";
  EXPECT_FALSE(preview->loading());
}

TEST_F(FaceRestorationPreviewTest, ABuildWhileALoadIsInFlightWaitsAndAnotherPhotoStartsFromItsUnrestoredPicture) {
  photoSize = QSize(600, 400);
  engine.previewAnswer = reply(2, 2, Qt::gray);
  auto preview = makePreview();
  firstPreview(*preview, photo);

  auto held = std::make_shared<SharedCompletion>();
  engine.previewGates = {held};
  // A changed option is what makes the next build load again. The recorded line leaves fidelity
  // out, so the test counts lines.
  options.fidelity = 0.8;
  preview->build(photo);
  ASSERT_TRUE(pumpUntil([&] { return previews().size() == 2; }));
  // The user picks another photo while that load runs.
  const QString other = QStringLiteral("/photos/b.jpg");
  // This is the preview's own reset, which drops the picture; the object lives on.
  preview->reset();
  EXPECT_FALSE(preview->image().has_value());
  EXPECT_TRUE(preview->loading()) << "a reset leaves the load in flight";
  preview->build(other);
  ASSERT_TRUE(pumpUntil([&] { return preview->logicalSize(other).has_value(); }));
  preview->build(other);
  QCoreApplication::processEvents();
  EXPECT_EQ(previews().size(), 2) << "no load of the new photo while one is in flight";

  // The held request copied its grey 2 × 2 answer before it began to wait, so this one serves only
  // the next request.
  engine.previewAnswer = reply(3, 3, Qt::yellow);
  held->complete();
  ASSERT_TRUE(pumpUntil([&] { return !preview->loading(); }));
  preview->build(other);
  ASSERT_TRUE(pumpUntil([&] { return previews().size() == 3 && !preview->loading(); }));
  EXPECT_TRUE(previews()[2].startsWith(QStringLiteral("preview /photos/b.jpg")));
  ASSERT_TRUE(preview->image().has_value());
  // Only the new photo's answer is 3 × 3, so this is not the held load's picture.
  EXPECT_EQ(preview->image()->size(), QSize(3, 3));
}

TEST_F(FaceRestorationPreviewTest, AMalformedReplyOrAFailureEndsTheLoadKeepingThePreview) {
  photoSize = QSize(600, 400);
  engine.previewAnswer = reply(2, 2, Qt::gray);
  auto preview = makePreview();
  firstPreview(*preview, photo);

  // First a reply of five bytes, too short for a header, then an engine failure. The red answer of
  // the second round must never show.
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails);
    engine.previewFails = fails;
    engine.previewAnswer = fails ? reply(2, 2, Qt::red) : QByteArray("short");
    const int before = preview->generation();
    preview->scheduleReload(photo);
    // Not loading could also be true before the reload begins; the generation, one higher, shows
    // that this reload was taken up.
    ASSERT_TRUE(pumpUntil([&] { return preview->generation() == before + 1 && !preview->loading(); }));
    EXPECT_EQ(preview->image()->pixelColor(0, 0), QColor(Qt::gray));
  }
}

TEST_F(FaceRestorationPreviewTest, APreviewGoneBeforeItsAnswerTouchesNothing) {
  photoSize = QSize(600, 400);
  auto held = std::make_shared<SharedCompletion>();
  engine.previewGates = {held};
  engine.previewAnswer = reply(2, 2, Qt::gray);
  auto preview = makePreview();
  preview->build(photo);
  ASSERT_TRUE(pumpUntil([&] { return preview->logicalSize(photo).has_value(); }));
  preview->build(photo);
  ASSERT_TRUE(pumpUntil([&] { return previews().size() == 1; }));
  // Counted once the request is waiting at its gate, so redraws from before that point do not blur
  // the check.
  const int redrawsBefore = redraws;
  // Here the pointer is reset, which destroys the preview while its load is waiting. The counter
  // belongs to the fixture, so a late redraw would still be seen.
  preview.reset();
  held->complete();
  QCoreApplication::processEvents();
  EXPECT_EQ(redraws, redrawsBefore);
}

}  // namespace
