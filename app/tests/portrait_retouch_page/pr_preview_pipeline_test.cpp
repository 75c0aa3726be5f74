// The preview pipeline against a recording engine: which requests reach the engine, the disk cache on a
// photo switch, superseded results, the default-values path, sessions, frames and histograms.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "manual_clock.h"
#include "support/menu_entry_click.h"
#include "portrait_retouch/page/pr_crop_events.h"
#include "portrait_retouch/page/pr_crop_overlay.h"
#include "portrait_retouch/page/preview/pr_preview_pane.h"
#include "portrait_retouch/page/preview/pr_preview_pipeline.h"
#include "portrait_retouch/page/preview/pr_preview_scale_dropdown.h"
#include "portrait_retouch/page/preview/pr_preview_toolbar.h"
#include "portrait_retouch/page/preview/pr_preview_widget.h"
#include "portrait_retouch/page/raw/pr_camera_raw_preview_cache.h"
#include "portrait_retouch/page/raw/pr_original_raster_image.h"
#include "portrait_retouch/service/pr_retouching_service.h"
#include "pr_recording_retouch_calls.h"

namespace {

using pr_test::packedFrame;

// Runs the real pipeline and service over an engine that records its calls and can hold its
// answers behind gates. Requests go in through the event bus as the page sends them. What comes
// out is collected in the lists below: histograms, thumbnail events, pictures shown and log lines.
class PrPreviewPipelineTest : public ::testing::Test {
 protected:
  // The pipeline takes its dependencies here, so a derived fixture must set the dimensions lookup
  // before it calls this method. Assigning it later would not reach the pipeline.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    cacheDir = dir.filePath(QStringLiteral("cache"));
    ASSERT_TRUE(QDir().mkpath(cacheDir));
    photoA = writePhoto(QStringLiteral("a.jpg"), Qt::red);
    photoB = writePhoto(QStringLiteral("b.jpg"), Qt::blue);
    subscriptions.push_back(events.on(QString::fromLatin1(kPrHistogramUpdate), [this](const QVariant& v) {
      // An event without a value means that the histogram was cleared. It is recorded as a null
      // entry, so a test can tell a clearing from no event.
      histograms.push_back(v.isValid() ? v.value<PrHistogramPtr>() : nullptr);
    }));
    subscriptions.push_back(events.on(QString::fromLatin1(kPrOriginalHistogramUpdate), [this](const QVariant& v) {
      originalHistograms.push_back(v.isValid() ? v.value<PrHistogramPtr>() : nullptr);
    }));
    subscriptions.push_back(events.on(QString::fromLatin1(kPrThumbnailUpdated),
                                      [this](const QVariant& v) { thumbnailEvents.push_back(v.toLongLong()); }));
    pipeline = std::make_unique<PrPreviewPipeline>(PrPreviewPipelineDeps{.service = service,
                                                                          .events = events,
                                                                          .clock = clock,
                                                                          .originalBytes = {},
                                                                          .imageDimensions = dimensions,
                                                                          .log = [this](const QString& line) { logs << line; },
                                                                          .preloadOriginal = preloader()});
    QObject::connect(pipeline.get(), &PrPreviewPipeline::pictureChanged, [this] {
      // The signal also comes when the picture goes away, so only the changes that leave a picture
      // are counted.
      if (pipeline->picture()) ++picturesShown;
    });
    pipeline->start();
  }
  void TearDown() override {
    if (HasFailure()) {
      for (const QString& line : logs) std::fprintf(stderr, "%s\n", qPrintable(line));
      std::fprintf(stderr, "calls: %s\n", qPrintable(engine.calls.join(QStringLiteral(", "))));
    }
    // Held answers must be released and their coroutines finished while the pipeline still exists.
    // Only then is it disposed, and the second settle lets whatever that set off run out.
    engine.openGate.open();
    engine.renderGate.open();
    engine.bodyNoticeGate.open();
    settle();
    pipeline->dispose();
    settle();
  }

  QString writePhoto(const QString& name, Qt::GlobalColor color) {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(color);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, "JPEG"));
    return path;
  }
  // Builds the cache name the pipeline looks for, such as "2_preview_full.jpg". The tests plant
  // files under it or check that they are gone.
  QString cached(std::int64_t id, const char* role, const char* kind) const {
    return cacheDir + QStringLiteral("/%1_%2_%3.jpg").arg(id).arg(QLatin1String(role), QLatin1String(kind));
  }
  // A clarity other than zero keeps the values away from the defaults, which take a path without
  // the engine.
  static PrAdjustStatePtr edited(double clarity) {
    return PrAdjustState::initial()->copyWith({.skinClarityDegree = clarity});
  }
  void request(const QString& path, std::int64_t id, const PrAdjustStatePtr& state,
               std::optional<std::int64_t> presetId = std::nullopt) {
    PrPreviewUpdateEvent event{.path = path,
                               .imageId = id,
                               .params = PrRetouchParams::fromState(*state),
                               .cacheDir = cacheDir,
                               .appliedPresetId = presetId,
                               .crop = {}};
    events.emit(QString::fromLatin1(kPrPreviewUpdate), QVariant::fromValue(event));
  }
  void requestWithoutPhoto() {
    PrPreviewUpdateEvent event;
    event.cacheDir = cacheDir;
    events.emit(QString::fromLatin1(kPrPreviewUpdate), QVariant::fromValue(event));
  }
  // Lets the frame pass and every worker and continuation run; gated engine answers stay held.
  void settle() {
    // Work hops between the worker threads and the event loop, and each round can move it on by a
    // hop. The number of rounds is fixed, so an answer held by a gate cannot hang the test.
    for (int round = 0; round < 12; ++round) {
      clock->advanceBy(0);
      QThreadPool::globalInstance()->waitForDone();
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
  }
  // Photo A shown from the engine, its session open.
  void showA(double clarity = 10) {
    request(photoA, 1, edited(clarity));
    settle();
    engine.take();
    histograms.clear();
    originalHistograms.clear();
    thumbnailEvents.clear();
    picturesShown = 0;
  }

  QTemporaryDir dir;
  QString cacheDir, photoA, photoB;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  EventBus events;
  pr_test::PrRecordingRetouchCalls engine;
  PrRetouchingService service{engine, [](QString) -> QCoro::Task<> { co_return; }};
  // The original's size lookup; none: sizes are not looked up.
  std::function<QCoro::Task<PrPixelSize>(QString)> dimensions;
  // Each pre-load asked for, as "path width×height".
  QStringList preloads;
  std::function<QCoro::Task<>(QString, std::optional<std::int64_t>, QString, PrPixelSize)> preloader() {
    return [this](QString path, std::optional<std::int64_t>, QString, PrPixelSize size) -> QCoro::Task<> {
      preloads << QStringLiteral("%1 %2×%3").arg(QFileInfo(path).fileName()).arg(size.width).arg(size.height);
      co_return;
    };
  }
  // Declared after the service, the engine and the bus it uses, and therefore destroyed before
  // them. The subscriptions come later still and end first.
  std::unique_ptr<PrPreviewPipeline> pipeline;
  std::vector<EventSubscription> subscriptions;
  std::vector<PrHistogramPtr> histograms, originalHistograms;
  std::vector<qlonglong> thumbnailEvents;
  QStringList logs;
  int picturesShown = 0;
};

TEST_F(PrPreviewPipelineTest, APhotoSwitchOpensASessionAndRendersAtOnce) {
  engine.openGate.close();
  request(photoA, 1, edited(10));
  // Checked without a settle: the switch reaches the engine inside the emit itself, while a change
  // of values would wait for the next frame.
  EXPECT_EQ(engine.calls, QStringList{QStringLiteral("open 1")}) << "a switch does not wait for a frame";
  engine.openGate.open();
  settle();
  EXPECT_EQ(engine.take(), (QStringList{QStringLiteral("open 1"), QStringLiteral("render 1"), QStringLiteral("thumb 1")}));
  ASSERT_TRUE(pipeline->picture());
  EXPECT_EQ(pipeline->picture()->image.pixel(0, 0), qRgba(0x10, 0x20, 0x30, 0xff));
  EXPECT_TRUE(pipeline->sessionInitialized());
  EXPECT_FALSE(pipeline->loadingPreview());
  EXPECT_EQ(thumbnailEvents, std::vector<qlonglong>{1});
  ASSERT_EQ(originalHistograms.size(), 1u) << "the opening's unadjusted frame supplies the curve background";
  // The 8 counts at red 0 come from the session's opening frame. The rendered frame has red 0x10,
  // so the two histograms can't be confused.
  EXPECT_EQ(originalHistograms[0]->red[0], 8u);
  ASSERT_FALSE(histograms.empty());
  EXPECT_EQ(histograms.back()->red[0x10], 8u) << "the rendered frame's histogram stands last";
}

TEST_F(PrPreviewPipelineTest, AnIdenticalRequestLoadsNothingAndAnotherPresetOnlyMarks) {
  showA();
  request(photoA, 1, edited(10));
  settle();
  EXPECT_TRUE(engine.calls.isEmpty());
  // The same values under another preset id: nothing needs rendering, but the new id must be
  // stored so that its row can be marked. A change by the user then clears it.
  request(photoA, 1, edited(10), 5);
  settle();
  EXPECT_TRUE(engine.calls.isEmpty());
  EXPECT_EQ(pipeline->appliedPresetId(), 5);
  events.emit(QString::fromLatin1(kPrParamsChangedByUser));
  EXPECT_FALSE(pipeline->appliedPresetId());
}

TEST_F(PrPreviewPipelineTest, ThreeChangesInOneFrameRenderThriceAndShowOnce) {
  showA();
  // Held so that all three renders are under way before the first returns. The first two are then
  // out of date when they come back, and only the last gives a picture, a histogram and a
  // thumbnail.
  engine.renderGate.close();
  for (double clarity : {20.0, 30.0, 40.0}) request(photoA, 1, edited(clarity));
  EXPECT_TRUE(engine.calls.isEmpty()) << "value changes wait for the next frame";
  settle();
  engine.renderGate.open();
  settle();
  EXPECT_EQ(engine.take(), (QStringList{QStringLiteral("render 1"), QStringLiteral("render 1"), QStringLiteral("render 1"),
                                        QStringLiteral("thumb 1")}));
  EXPECT_EQ(picturesShown, 1);
  EXPECT_EQ(histograms.size(), 1u);
  EXPECT_EQ(thumbnailEvents.size(), 1u);
}

// Photo A's render is still held when photo B is requested. Once released, its frame must give
// neither a picture nor a thumbnail, or B's place would show A.
TEST_F(PrPreviewPipelineTest, ALateFrameAfterASwitchIsDropped) {
  showA();
  engine.renderGate.close();
  request(photoA, 1, edited(20));
  settle();
  ASSERT_EQ(engine.renderGate.heldCount(), 1u);
  engine.renderFrame = packedFrame(2, 2, 0xff0000ffu);
  request(photoB, 2, edited(20));
  engine.renderGate.open();
  settle();
  EXPECT_FALSE(engine.calls.contains(QStringLiteral("thumb 1")));
  ASSERT_TRUE(pipeline->picture());
  EXPECT_EQ(pipeline->currentImageId(), 2);
  EXPECT_EQ(thumbnailEvents, std::vector<qlonglong>{2});
}

// Default values need no rendering, so the cached previews are deleted and the original takes the
// picture's place. Switching to an unedited photo keeps its thumbnails. Resetting the photo on
// show deletes them too and announces it, since they still show the old edit.
TEST_F(PrPreviewPipelineTest, DefaultValuesDeleteTheCachedFilesWithoutTheEngine) {
  showA();
  const auto touch = [](const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
  };
  for (const char* kind : {"full", "realtime"}) {
    touch(cached(2, "thumb", kind));
    touch(cached(2, "preview", kind));
    touch(cached(1, "thumb", kind));
    touch(cached(1, "preview", kind));
  }
  request(photoB, 2, PrAdjustState::initial());
  settle();
  EXPECT_TRUE(QFile::exists(cached(2, "thumb", "full"))) << "a switch keeps the thumbnails";
  EXPECT_FALSE(QFile::exists(cached(2, "preview", "full")));
  EXPECT_FALSE(QFile::exists(cached(2, "preview", "realtime")));
  EXPECT_TRUE(thumbnailEvents.empty());
  // Photo A gets an edit first, so the reset that follows is a change to the photo on show and not
  // a switch.
  request(photoA, 1, edited(10));
  settle();
  request(photoA, 1, PrAdjustState::initial());
  settle();
  for (const char* kind : {"full", "realtime"}) {
    EXPECT_FALSE(QFile::exists(cached(1, "thumb", kind))) << kind;
    EXPECT_FALSE(QFile::exists(cached(1, "preview", kind))) << kind;
  }
  EXPECT_EQ(thumbnailEvents.back(), 1);
  EXPECT_FALSE(engine.calls.contains(QStringLiteral("render 2")));
  EXPECT_FALSE(pipeline->picture());
  EXPECT_FALSE(histograms.empty()) << "the original's histogram stands for the picture";
}

TEST_F(PrPreviewPipelineTest, ADiskCacheHitShowsWithoutTheEngineAndAnEmptyFileIsAMiss) {
  // The 10 × 5 size differs from the 8 × 6 photo, so the size check below proves that the picture
  // came from the cache file.
  QImage cachedPicture(10, 5, QImage::Format_RGB32);
  cachedPicture.fill(Qt::green);
  ASSERT_TRUE(cachedPicture.save(cached(2, "preview", "full"), "JPEG"));
  request(photoB, 2, edited(10));
  settle();
  EXPECT_TRUE(engine.take().isEmpty());
  ASSERT_TRUE(pipeline->picture());
  EXPECT_TRUE(pipeline->previewFromDiskCache());
  EXPECT_EQ(pipeline->picture()->image.size(), QSize(10, 5));
  EXPECT_FALSE(pipeline->sessionInitialized());
  // A cache hit opens no session, so the first change of values has to open one before it can
  // render.
  request(photoB, 2, edited(20));
  settle();
  EXPECT_EQ(engine.take(), (QStringList{QStringLiteral("open 2"), QStringLiteral("render 2"), QStringLiteral("thumb 2")}));

  // Opening for writing and closing at once leaves a file of zero bytes. It exists but must count
  // as a miss, so the engine is asked.
  QFile(cached(1, "preview", "full")).open(QIODevice::WriteOnly);
  request(photoA, 1, edited(10));
  settle();
  EXPECT_EQ(engine.take(), (QStringList{QStringLiteral("open 1"), QStringLiteral("render 1"), QStringLiteral("thumb 1")}));
  EXPECT_FALSE(pipeline->previewFromDiskCache());
}

// The render call itself succeeds, so the thumbnail is still requested. Only the malformed picture
// is dropped, along with its histogram.
TEST_F(PrPreviewPipelineTest, AFrameOneByteShortIsIgnored) {
  showA();
  engine.renderFrame.chop(1);
  request(photoA, 1, edited(20));
  settle();
  EXPECT_EQ(engine.take(), (QStringList{QStringLiteral("render 1"), QStringLiteral("thumb 1")}));
  EXPECT_EQ(picturesShown, 0);
  EXPECT_TRUE(histograms.empty());
}

// Preparing an export releases the engine's session but keeps the photo on show. The pipeline must
// forget that session, or the next change would render without opening it again.
TEST_F(PrPreviewPipelineTest, ExportMemoryPreparationReleasesAndTheNextChangeReopens) {
  showA();
  events.emit(QString::fromLatin1(kPrExportMemoryPrepare));
  settle();
  EXPECT_EQ(engine.take(), QStringList{QStringLiteral("release 1")});
  request(photoA, 1, edited(20));
  settle();
  EXPECT_EQ(engine.take(), (QStringList{QStringLiteral("open 1"), QStringLiteral("render 1"), QStringLiteral("thumb 1")}));
}

TEST_F(PrPreviewPipelineTest, ARequestWithoutPhotoClearsThePictureAndBothHistograms) {
  showA();
  requestWithoutPhoto();
  settle();
  EXPECT_FALSE(pipeline->picture());
  EXPECT_TRUE(engine.take().isEmpty()) << "leaving the photo forgets its session; the engine keeps it";
  ASSERT_EQ(histograms.size(), 1u);
  // One null entry in each list: both histograms are cleared with a single event, so no curve of
  // the old photo stays behind.
  EXPECT_EQ(histograms[0], nullptr);
  ASSERT_EQ(originalHistograms.size(), 1u);
  EXPECT_EQ(originalHistograms[0], nullptr);
}

// Photo B comes from the disk cache and opens no session of its own. When A's held opening
// returns, it must not mark B as ready, or B's first change would skip "open 2" and render without
// a session.
TEST_F(PrPreviewPipelineTest, ASessionOpeningThatReturnsAfterASwitchIsNotTheNewPhotos) {
  QImage cachedPicture(4, 4, QImage::Format_RGB32);
  cachedPicture.fill(Qt::gray);
  ASSERT_TRUE(cachedPicture.save(cached(2, "preview", "full"), "JPEG"));
  engine.openGate.close();
  request(photoA, 1, edited(10));
  settle();
  request(photoB, 2, edited(10));
  settle();
  engine.openGate.open();
  settle();
  EXPECT_FALSE(pipeline->sessionInitialized());
  // Drops whatever A's late opening left in the record, so the last check sees only B's calls.
  engine.take();
  request(photoB, 2, edited(20));
  settle();
  EXPECT_EQ(engine.take(), (QStringList{QStringLiteral("open 2"), QStringLiteral("render 2"), QStringLiteral("thumb 2")}));
}

TEST_F(PrPreviewPipelineTest, ALateOriginalSizeIsNotStoredAfterASwitch) {
  // The lookup is fixed when a pipeline is built, so this test needs a new one. The first is
  // disposed before that, which leaves the requests on the shared bus to the new pipeline alone.
  pipeline->dispose();
  AnswerGate sizes;
  sizes.close();
  QStringList asked;
  pipeline = std::make_unique<PrPreviewPipeline>(PrPreviewPipelineDeps{
      .service = service,
      .events = events,
      .clock = clock,
      .imageDimensions = [&](QString path) -> QCoro::Task<PrPixelSize> {
        // Noted before the gate, so a lookup counts as asked while its answer is still held.
        asked << QFileInfo(path).fileName();
        co_await sizes.pass();
        co_return PrPixelSize{6000, 4000};
      },
      .log = [this](const QString& line) { logs << line; }});
  pipeline->start();
  request(photoA, 1, edited(10));
  settle();
  request(photoB, 2, edited(10));
  settle();
  sizes.open();
  settle();
  EXPECT_EQ(asked, (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
  EXPECT_FALSE(pipeline->originalSize(photoA)) << "photo A was left before its size arrived";
  ASSERT_TRUE(pipeline->originalSize(photoB));
  EXPECT_EQ(pipeline->originalSize(photoB)->width, 6000);
}

// The second change arrives while the session is still opening. It must wait for that same opening
// instead of starting another, and only the newer change goes on to render.
TEST_F(PrPreviewPipelineTest, ConcurrentChangesOpenOneSession) {
  showA();
  events.emit(QString::fromLatin1(kPrExportMemoryPrepare));
  settle();
  engine.take();
  engine.openGate.close();
  request(photoA, 1, edited(20));
  settle();
  request(photoA, 1, edited(30));
  settle();
  engine.openGate.open();
  settle();
  EXPECT_EQ(engine.take(), (QStringList{QStringLiteral("open 1"), QStringLiteral("render 1"), QStringLiteral("thumb 1")}))
      << "the superseded change stops after the opening";
}

}  // namespace

namespace {

// The preview shown in a window: the rendered frame fills the fitted box, the crop is drawn on display,
// and a wheel turn delivered to the window under the pointer zooms.
class PrPreviewWidgetTest : public PrPreviewPipelineTest {
 protected:
  // The frames are 2:1 like the 400 × 200 view, so the fitted picture fills it exactly, at scale
  // 10 for a 40 × 20 frame. The window must be exposed before events are sent to it.
  void SetUp() override {
    PrPreviewPipelineTest::SetUp();
    engine.openFrame = packedFrame(40, 20, 0x000000ffu);  // a session's first frame has the photo's size
    window.resize(400, 200);
    widget = new PrPreviewWidget(*pipeline, &window);
    widget->setGeometry(0, 0, 400, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  QColor shownAt(QPoint at) { return widget->grab().toImage().pixelColor(at); }
  void wheelAt(QPoint at, int notches) {
    QWindow* handle = window.windowHandle();
    // Sent to the native window and not to the widget, so Qt itself finds the target under the
    // pointer, as it does for a real wheel. An angle delta of 120 is one notch.
    QWheelEvent wheel(QPointF(at), QPointF(window.mapToGlobal(at)), QPoint(), QPoint(0, notches * 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(handle, &wheel);
  }

  // The value of a zoom gesture is the change since the last event, not the total: 0.1 sent twice
  // adds up to 1.1 and then 1.21.
  void pinchAt(QPoint at, Qt::NativeGestureType type, double value = 0) {
    QNativeGestureEvent gesture(type, QPointingDevice::primaryPointingDevice(), 2, QPointF(at), QPointF(at),
                                QPointF(window.mapToGlobal(at)), value, QPointF());
    QCoreApplication::sendEvent(window.windowHandle(), &gesture);
  }

  // Destroyed before the base fixture's pipeline, and the widget goes with it as its child, so the
  // widget never outlives the pipeline it refers to.
  QWidget window;
  PrPreviewWidget* widget = nullptr;
};

TEST_F(PrPreviewWidgetTest, TheRenderedFrameFillsTheFittedBoxAndTheCropShowsOnDisplay) {
  engine.renderFrame = packedFrame(40, 20, 0x20c040ffu);
  request(photoA, 1, edited(10));
  settle();
  EXPECT_EQ(widget->pictureRect(), QRectF(0, 0, 400, 200));
  EXPECT_EQ(shownAt(QPoint(200, 100)), QColor(0x20, 0xc0, 0x40));
  PrPreviewUpdateEvent cropped;
  cropped.path = photoA;
  cropped.imageId = 1;
  cropped.params = PrRetouchParams::fromState(*edited(10));
  cropped.cacheDir = cacheDir;
  // Keeps the left half: 20 × 20 of the 40 × 20 frame, fitted at scale 10 to 200 × 200 and centred
  // at x = 100. The parameters are unchanged, so only the display differs.
  cropped.crop = PrCropValues{.left = 0, .top = 0, .right = 0.5, .bottom = 1};
  events.emit(QString::fromLatin1(kPrPreviewUpdate), QVariant::fromValue(cropped));
  settle();
  EXPECT_EQ(widget->pictureRect(), QRectF(100, 0, 200, 200)) << "half the width, fitted and centred";
  EXPECT_EQ(shownAt(QPoint(50, 100)), QColor(Qt::black));
  EXPECT_EQ(shownAt(QPoint(200, 100)), QColor(0x20, 0xc0, 0x40));
}

TEST_F(PrPreviewWidgetTest, AWheelTurnUnderThePointerZooms) {
  engine.openFrame = engine.renderFrame = packedFrame(200, 100);
  request(photoA, 1, edited(10));
  settle();
  const double fitted = widget->viewport().scale();
  wheelAt(QPoint(200, 100), 1);
  EXPECT_GT(widget->viewport().scale(), fitted) << "away from the user zooms in";
  EXPECT_FALSE(widget->viewport().autoFit());
  // Two notches back after one forward is a net notch outwards. The scale may go below the fitted
  // one, since the fit is a starting point and not a lower limit.
  wheelAt(QPoint(200, 100), -2);
  EXPECT_LT(widget->viewport().scale(), fitted);
}

TEST_F(PrPreviewWidgetTest, ATrackpadPinchZoomsInDampedStepsAndNotInCropMode) {
  engine.openFrame = engine.renderFrame = packedFrame(200, 100);
  request(photoA, 1, edited(10));
  settle();
  const double fitted = widget->viewport().scale();
  pinchAt(QPoint(200, 100), Qt::BeginNativeGesture);
  pinchAt(QPoint(200, 100), Qt::ZoomNativeGesture, 0.1);  // cumulative 1.1
  pinchAt(QPoint(200, 100), Qt::ZoomNativeGesture, 0.1);  // cumulative 1.21
  pinchAt(QPoint(200, 100), Qt::EndNativeGesture);
  EXPECT_NEAR(widget->viewport().scale(), fitted * 1.02 * 1.02, 1e-9) << "two steps of 1.1, each damped to 1.02";
  EXPECT_FALSE(widget->viewport().autoFit());
  events.emit(QString::fromLatin1(kPrCropModeChanged), QVariant::fromValue(PrCropModeEvent{.entering = true, .crop = {}}));
  settle();
  const double cropping = widget->viewport().scale();
  pinchAt(QPoint(200, 100), Qt::BeginNativeGesture);
  pinchAt(QPoint(200, 100), Qt::ZoomNativeGesture, 0.5);
  EXPECT_EQ(widget->viewport().scale(), cropping) << "the overlay has the pointer";
}

// At 800 × 400 in a 400 × 200 view the offset can run from −400 to 0 across and from −200 to 0
// down. The first drag stays inside this range and moves the picture by the pointer's own
// distance. The second is longer than the room left and stops at 0.
TEST_F(PrPreviewWidgetTest, ADragPansAZoomedPictureWithinItsBoundsAndLeavesTheFit) {
  engine.openFrame = engine.renderFrame = packedFrame(200, 100);
  request(photoA, 1, edited(10));
  settle();
  widget->selectScale(400);  // 800 × 400 in a 400 × 200 view
  const QPointF before = widget->viewport().offset();
  QWindow* handle = window.windowHandle();
  QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
  QTest::mouseMove(handle, QPoint(170, 90));
  QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, QPoint(170, 90));
  settle();
  EXPECT_EQ(widget->viewport().offset(), before + QPointF(-30, -10));
  EXPECT_FALSE(widget->viewport().autoFit());
  QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  QTest::mouseMove(handle, QPoint(390, 190));
  QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, QPoint(390, 190));
  settle();
  EXPECT_EQ(widget->viewport().offset(), QPointF(0, 0)) << "the picture's edge stops at the view's";
}

TEST_F(PrPreviewWidgetTest, CropModeShowsTheWholePhotoWithTheEditedTurnsUnderTheOverlay) {
  engine.renderFrame = packedFrame(40, 20, 0x20c040ffu);
  const PrCropValues stored{.left = 0, .top = 0, .right = 0.5, .bottom = 1};
  PrPreviewUpdateEvent cropped;
  cropped.path = photoA;
  cropped.imageId = 1;
  cropped.params = PrRetouchParams::fromState(*edited(10));
  cropped.cacheDir = cacheDir;
  cropped.crop = stored;
  events.emit(QString::fromLatin1(kPrPreviewUpdate), QVariant::fromValue(cropped));
  settle();
  ASSERT_EQ(widget->pictureRect(), QRectF(100, 0, 200, 200));
  // Empties the record so that the last check of the test covers the whole crop session.
  engine.take();
  PrCropOverlay* overlay = widget->cropOverlay();
  EXPECT_FALSE(overlay->isVisible());
  const auto cropRect = [&](PrCropValues crop, const char* source) {
    events.emit(QString::fromLatin1(kPrCropRectUpdate),
                QVariant::fromValue(PrCropRectEvent{.crop = crop, .source = QString::fromLatin1(source)}));
    settle();
  };
  // Sent before crop mode is entered, so the working crop must keep its defaults.
  cropRect(PrCropValues{.right = 0.2}, kPrCropSourcePanel);
  EXPECT_EQ(pipeline->cropMode().edited(), PrCropValues{}) << "outside crop mode the working crop is not taken";

  events.emit(QString::fromLatin1(kPrCropModeChanged), QVariant::fromValue(PrCropModeEvent{.entering = true, .crop = stored}));
  settle();
  ASSERT_TRUE(overlay->isVisible());
  EXPECT_EQ(widget->pictureRect(), QRectF(0, 0, 400, 200)) << "the whole photo, uncut";
  // Right 0.5 of the 400 pixels shown puts the overlay's edge at 200. The photo beneath stays
  // whole, so the user can also widen the crop again.
  EXPECT_EQ(overlay->cropScreenRect(), QRectF(0, 0, 200, 200)) << "the stored crop over it";

  // The turned photo is 20 × 40 and fits at scale 5, which gives 100 × 200 starting at x = 150.
  cropRect(PrCropValues{.left = 0, .top = 0, .right = 0.5, .bottom = 1, .rotation90 = 1}, kPrCropSourcePanel);
  EXPECT_EQ(widget->pictureRect(), QRectF(150, 0, 100, 200)) << "a quarter turn swaps the sides and refits";
  // The overlay's event carries no turn, so taking it whole would undo the quarter turn. Only its
  // rectangle is used: 0.6 of the 100 pixels, from x = 150.
  cropRect(PrCropValues{.left = 0, .top = 0, .right = 0.6, .bottom = 1}, kPrCropSourceOverlay);
  EXPECT_EQ(pipeline->cropMode().edited().rotation90, 1) << "the overlay never sets turns";
  EXPECT_EQ(overlay->cropScreenRect(), QRectF(150, 0, 60, 200));

  // The overlay takes the pointer: dragging the rectangle's right edge widens the working crop.
  QWindow* handle = window.windowHandle();
  // The right edge stands at 150 + 60 = 210. Dragging it by 20 of the photo's 100 pixels adds 0.2,
  // so 0.6 becomes 0.8.
  QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, QPoint(210, 100));
  QTest::mouseMove(handle, QPoint(230, 100));
  QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, QPoint(230, 100));
  settle();
  EXPECT_NEAR(pipeline->cropMode().edited().right, 0.8, 1e-9);
  const double scale = widget->viewport().scale();
  wheelAt(QPoint(200, 100), 1);
  EXPECT_EQ(widget->viewport().scale(), scale) << "no zoom in crop mode";

  // The confirmed crop keeps the upper half, 40 × 10. It fits at scale 10 to 400 × 100 and is
  // centred at y = 50.
  const PrCropValues confirmed{.left = 0, .top = 0, .right = 1, .bottom = 0.5};
  events.emit(QString::fromLatin1(kPrCropModeChanged),
              QVariant::fromValue(PrCropModeEvent{.entering = false, .crop = confirmed}));
  settle();
  EXPECT_FALSE(overlay->isVisible());
  EXPECT_EQ(pipeline->appliedCrop(), confirmed) << "the result shows before the page's next request";
  EXPECT_EQ(widget->pictureRect(), QRectF(0, 50, 400, 100));
  EXPECT_TRUE(engine.take().isEmpty()) << "cropping asks the engine for nothing";
}

// The first picture is shown before the gate closes, so the note is drawn over an existing
// picture. The two grabs are compared as whole images and need not know where the note stands.
TEST_F(PrPreviewWidgetTest, TheBusyNoteShowsWhileTheEngineRenders) {
  showA();
  engine.renderGate.close();
  request(photoA, 1, edited(30));
  settle();
  EXPECT_TRUE(pipeline->loadingPreview());
  widget->grab().save(QDir(dir.path()).filePath(QStringLiteral("busy.png")));
  const QImage busy = widget->grab().toImage();
  engine.renderGate.open();
  settle();
  EXPECT_FALSE(pipeline->loadingPreview());
  EXPECT_NE(busy, widget->grab().toImage()) << "the note is gone with the rendering";
}

class PrPreviewOriginalTest : public PrPreviewWidgetTest {
 protected:
  void SetUp() override {
    // The engine's frames below have the photo's size, as the engine's picture of a small photo has.
    dimensions = [](QString) -> QCoro::Task<PrPixelSize> { co_return PrPixelSize{.width = 40, .height = 30}; };
    PrPreviewWidgetTest::SetUp();
    // Set after the base SetUp, since the widget doesn't exist before it.
    widget->setOriginal(&original);
  }
  PrCameraRawPreviewCache rawCache{[](QString, std::uint32_t, std::uint8_t) -> QCoro::Task<QByteArray> {
    // The co_return below is never reached but makes this lambda a coroutine. The exception is
    // thus delivered through the awaited task and not thrown at the caller.
    throw std::runtime_error("no RAW here");
    co_return QByteArray();
  }};
  // Declared after the RAW cache because it is built with it.
  PrOriginalRasterImage original{rawCache, systemAppClock()};
};

TEST_F(PrPreviewOriginalTest, HoldingShowOriginalShowsTheOriginalInThePicturesPlaceUntilReleased) {
  engine.openFrame = packedFrame(40, 30, 0x000000ffu);
  engine.renderFrame = packedFrame(40, 30, 0x20c040ffu);
  request(photoA, 1, edited(10));
  settle();
  ASSERT_EQ(shownAt(QPoint(200, 100)), QColor(0x20, 0xc0, 0x40));
  const QRectF adjusted = widget->pictureRect();
  events.emit(QString::fromLatin1(kPrShowOriginal), true);
  settle();
  EXPECT_TRUE(widget->showsOriginal());
  const QColor held = shownAt(QPoint(200, 100));
  // The photo was saved as JPEG, which is lossy, so its red is checked with bounds and not as an
  // exact colour.
  EXPECT_GT(held.red(), 200) << "the red photo itself";
  EXPECT_LT(held.green(), 60);
  EXPECT_EQ(widget->pictureRect(), adjusted) << "in the adjusted picture's box";
  events.emit(QString::fromLatin1(kPrShowOriginal), false);
  settle();
  EXPECT_FALSE(widget->showsOriginal());
  EXPECT_EQ(shownAt(QPoint(200, 100)), QColor(0x20, 0xc0, 0x40));
}

TEST_F(PrPreviewOriginalTest, WithoutAPictureTheOriginalIsLaidOutAtItsOwnSizeOnceKnown) {
  // With the opening held no picture can arrive, so the box has to come from the looked-up size of
  // 40 × 30.
  engine.openGate.close();
  request(photoA, 1, edited(10));
  events.emit(QString::fromLatin1(kPrShowOriginal), true);
  settle();
  EXPECT_FALSE(pipeline->picture());
  EXPECT_TRUE(widget->showsOriginal());
  EXPECT_NEAR(widget->pictureRect().width() / widget->pictureRect().height(), 40.0 / 30.0, 1e-6)
      << "the original's own proportions";
  EXPECT_GT(shownAt(widget->pictureRect().center().toPoint()).red(), 200);
}

// A size that disagrees with the file (as one read wrongly does), or the previous photo kept on screen while
// the next decodes: the original is drawn at its own proportions inside the box, never stretched to it.
TEST_F(PrPreviewOriginalTest, TheOriginalKeepsItsOwnProportionsInABoxOfAnotherShape) {
  QImage portrait(6, 8, QImage::Format_RGB32);
  portrait.fill(Qt::blue);
  const QString png = dir.filePath(QStringLiteral("tall.png"));
  ASSERT_TRUE(portrait.save(png, "PNG"));
  // The initial values bring no engine picture, so the original is shown without the show-original
  // event.
  request(png, 3, PrAdjustState::initial());
  settle();
  ASSERT_TRUE(widget->showsOriginal());
  const QRectF box = widget->pictureRect();
  ASSERT_NEAR(box.width() / box.height(), 40.0 / 30.0, 1e-6) << "the box of the size the lookup answered";
  const QImage shown = widget->grab().toImage();
  int blueFrom = -1;
  int blueTo = -1;
  for (int x = 0; x < shown.width(); ++x) {
    // Finds the first and last blue column in the middle row. Columns with little blue, such as
    // the black surround, are skipped, and −1 remains if nothing was drawn.
    if (shown.pixelColor(x, shown.height() / 2).blue() < 200) continue;
    if (blueFrom < 0) blueFrom = x;
    blueTo = x;
  }
  ASSERT_GE(blueFrom, 0) << "the photo is drawn";
  // The box is 200 high, so the 6 × 8 photo should be about 150 wide inside a box of about 267.
  // Stretching it would fill the whole width.
  EXPECT_NEAR(double(blueTo - blueFrom + 1) / box.height(), 6.0 / 8.0, 0.02) << "as wide as its own 6 × 8 makes it";
  EXPECT_NEAR((blueFrom + blueTo + 1) / 2.0, box.center().x(), 1.5) << "centred in the box";
}

// The preview column over a 4000 × 2000 photo whose engine picture is a tenth of it: the toolbar reads and
// sets the zoom in the photo's own pixels.
class PrPreviewPaneZoomTest : public PrPreviewPipelineTest {
 protected:
  // The pane's height is the toolbar, one more pixel and 200, which leaves a 400 × 200 view. The
  // engine's picture fits it at scale 1, while the looked-up size is ten times larger, so the two
  // ways of counting zoom give clearly different labels.
  void SetUp() override {
    dimensions = [](QString) -> QCoro::Task<PrPixelSize> { co_return PrPixelSize{.width = 4000, .height = 2000}; };
    PrPreviewPipelineTest::SetUp();
    engine.openFrame = engine.renderFrame = packedFrame(400, 200, 0x20c040ffu);
    pane = new PrPreviewPane(*pipeline, events, nullptr, {}, &window);
    pane->setGeometry(0, 0, 400, PrPreviewToolbar::kHeight + 1 + 200);
    window.resize(pane->size());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  std::string zoomLabel() const { return pane->toolbar()->scaleDropdown()->label().toStdString(); }
  void clickInWindow(QWidget* widget, QPoint at) {
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(widget->window(), at));
    settle();
  }
  // Goes through the real menu, so the entry's text must match the one shown. The settle at the
  // end lets the new scale reach the layout and the label.
  void chooseZoom(const QString& text) {
    PrPreviewScaleDropdown* dropdown = pane->toolbar()->scaleDropdown();
    clickInWindow(dropdown, dropdown->rect().center());
    QMenu* menu = dropdown->openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(test_support::clickMenuEntry(*menu, text)) << "no entry " << text.toStdString();
    settle();
  }

  QWidget window;
  PrPreviewPane* pane = nullptr;
};

TEST_F(PrPreviewPaneZoomTest, TheToolbarReadsAndSetsTheZoomOfThePhotosOwnPixels) {
  request(photoA, 1, edited(10));
  settle();
  const PrPreviewWidget& preview = *pane->preview();
  ASSERT_EQ(preview.pictureRect().width(), 400) << "the picture fitted";
  EXPECT_EQ(zoomLabel(), "10%") << "400 screen pixels across 4000 of the photo";
  chooseZoom(QStringLiteral("50%"));
  // The viewport has to enlarge the 400-pixel picture five times to show half of the photo's 4000
  // pixels.
  EXPECT_EQ(preview.pictureRect().width(), 2000) << "half the photo's 4000 pixels";
  EXPECT_EQ(zoomLabel(), "50%");
  chooseZoom(QStringLiteral("合适"));
  EXPECT_EQ(preview.pictureRect().width(), 400);
  EXPECT_EQ(zoomLabel(), "10%");
}

// The original is pre-loaded for the show-original view once its size is known, and again on later
// requests for the same photo without asking for the size anew.
class PrPreviewPreloadTest : public PrPreviewPipelineTest {
 protected:
  void SetUp() override {
    // Assigned before the base SetUp hands it to the pipeline. Each request is noted ahead of the
    // gate, so a held lookup is counted too.
    dimensions = [this](QString path) -> QCoro::Task<PrPixelSize> {
      sizeAsks << QFileInfo(path).fileName();
      co_await sizeGate.pass();
      co_return PrPixelSize{.width = 40, .height = 30};
    };
    PrPreviewPipelineTest::SetUp();
  }
  QStringList sizeAsks;
  AnswerGate sizeGate;
};

// The second request changes only the values. It uses the stored size but still passes the photo
// on for pre-loading, so there are two pre-loads for one lookup.
TEST_F(PrPreviewPreloadTest, TheOriginalIsPreloadedOnceItsSizeIsKnownAndAgainWithoutAskingAnew) {
  request(photoA, 1, edited(10));
  settle();
  EXPECT_EQ(preloads, QStringList{QStringLiteral("a.jpg 40×30")});
  request(photoA, 1, edited(20));
  settle();
  EXPECT_EQ(sizeAsks, QStringList{QStringLiteral("a.jpg")}) << "the known size is not asked again";
  EXPECT_EQ(preloads, (QStringList{QStringLiteral("a.jpg 40×30"), QStringLiteral("a.jpg 40×30")}));
}

// Both lookups are held until photo B is current. A's answer then belongs to a photo that was
// left, and pre-loading it would be work for a picture that isn't on show.
TEST_F(PrPreviewPreloadTest, ASizeThatArrivesAfterASwitchIsNotStoredNorPreloaded) {
  sizeGate.close();
  request(photoA, 1, edited(10));
  settle();
  request(photoB, 2, edited(10));
  settle();
  sizeGate.open();
  settle();
  EXPECT_FALSE(pipeline->originalSize(photoA)) << "A's late size";
  EXPECT_TRUE(pipeline->originalSize(photoB));
  EXPECT_EQ(preloads, QStringList{QStringLiteral("b.jpg 40×30")});
}

}  // namespace

namespace {

// The body notice: asked once per photo after the first render with a body slider left zero by a change of
// the values, shown only while that photo is on show, withdrawn when another photo comes.
class PrBodyNoticeTest : public PrPreviewPipelineTest {
 protected:
  void SetUp() override {
    PrPreviewPipelineTest::SetUp();
    QObject::connect(pipeline.get(), &PrPreviewPipeline::bodyNotice, [this](const QString& n) { told << n; });
    QObject::connect(pipeline.get(), &PrPreviewPipeline::bodyNoticeWithdrawn, [this] { ++withdrawn; });
    // Only ids 1 and 2 have a notice. A test that uses another id gets an empty one, which must
    // tell nothing.
    engine.bodyNotices[1] = QStringLiteral("从左数第 2 人未识别到完整的肩部和胯部，身体塑形对其不生效");
    engine.bodyNotices[2] = QStringLiteral("照片中 2 人均未识别到完整的肩部和胯部，身体塑形不生效");
  }
  // Starts from the values showA uses, so the change from there to here is the body slider alone.
  static PrAdjustStatePtr body(PrAdjustChanges changes) { return edited(10)->copyWith(changes); }

  QStringList told;
  int withdrawn = 0;
};

TEST_F(PrBodyNoticeTest, EachBodySliderLeavingZeroTellsOncePerPhoto) {
  struct Case {
    const char* name;
    PrAdjustChanges changes;
  };
  const std::vector<Case> cases = {{"AI美型", {.aiBodyReshaping = 0.3}}, {"瘦脖子", {.neckSlimming = 0.3}},
                                   {"瘦手臂", {.armSlimming = 0.3}},      {"瘦腰", {.waistSlimming = 0.3}},
                                   {"瘦腿", {.legSlimming = 0.3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // These two lists are not emptied by showA, so each case clears them itself.
    engine.bodyNoticeAsks.clear();
    told.clear();
    showA();
    request(photoA, 1, body(c.changes));
    settle();
    EXPECT_EQ(engine.bodyNoticeAsks, (std::vector<std::int64_t>{1}));
    EXPECT_EQ(told, QStringList{engine.bodyNotices[1]});
    // Takes the slider back to zero and out again. The photo has already been asked about, so
    // leaving zero a second time must not ask again.
    request(photoA, 1, edited(10));
    settle();
    request(photoA, 1, body(c.changes));
    settle();
    EXPECT_EQ(engine.bodyNoticeAsks.size(), 1u) << "once per photo";
    EXPECT_EQ(told.size(), 1);
    request(photoB, 9, edited(10));  // away, so that the next case's photo A is a new showing
    settle();
  }
}

TEST_F(PrBodyNoticeTest, OtherSlidersAPhotoOpenedWithBodyValuesAndEveryoneFoundTellNothing) {
  showA();
  request(photoA, 1, body({.headShrinkAdjust = 0.2, .waistLengthAdjust = 0.4}));
  settle();
  EXPECT_TRUE(engine.bodyNoticeAsks.empty()) << "length and head sliders read the whole photo's pose";
  // Photo B opens with the waist already set. What counts is a change from zero while the photo is
  // on show, so nothing is asked.
  request(photoB, 2, body({.waistSlimming = 0.5}));
  settle();
  EXPECT_TRUE(engine.bodyNoticeAsks.empty()) << "opened with the slider already set: it did not leave zero here";
  // The same file under id 3 counts as another photo. It is asked about when the slider leaves
  // zero, and its empty answer gives no message.
  request(photoA, 3, edited(10));
  settle();
  request(photoA, 3, body({.waistSlimming = 0.5}));
  settle();
  EXPECT_EQ(engine.bodyNoticeAsks, (std::vector<std::int64_t>{3}));
  EXPECT_TRUE(told.isEmpty()) << "an empty notice: every person is found";
}

TEST_F(PrBodyNoticeTest, AnAnswerForAPhotoLeftBehindIsDroppedAndTheNextPhotoAsksAfresh) {
  showA();
  engine.bodyNoticeGate.close();
  request(photoA, 1, body({.waistSlimming = 0.4}));
  settle();
  ASSERT_EQ(engine.bodyNoticeGate.heldCount(), 1u);
  // Earlier showings may already have sent a withdrawal, so the test measures the increase and not
  // the total.
  const int withdrawnBefore = withdrawn;
  request(photoB, 2, edited(10));
  settle();
  EXPECT_EQ(withdrawn, withdrawnBefore + 1) << "the photo changed";
  engine.bodyNoticeGate.open();
  settle();
  EXPECT_TRUE(told.isEmpty()) << "photo A's notice came after photo B was shown";

  request(photoB, 2, body({.armSlimming = 0.4}));
  settle();
  // Photo A's ask stays in the list although its answer was dropped. Photo B still gets its own,
  // so one photo's ask doesn't use up the next one's.
  EXPECT_EQ(engine.bodyNoticeAsks, (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(told, QStringList{engine.bodyNotices[2]});
}

// While a slider is dragged, most renders are overtaken by the next. The ask hangs on the first
// render for the photo to return, even a superseded one, so that it isn't put off until the drag
// ends. The later render must not ask again.
TEST_F(PrBodyNoticeTest, ARenderSupersededByTheDragStillAsksForTheSamePhoto) {
  showA();
  engine.renderGate.close();
  request(photoA, 1, body({.waistSlimming = 0.1}));
  settle();
  request(photoA, 1, body({.waistSlimming = 0.2}));
  settle();
  engine.renderGate.releaseFirst();
  settle();
  EXPECT_EQ(engine.bodyNoticeAsks, (std::vector<std::int64_t>{1}));
  engine.renderGate.open();
  settle();
  EXPECT_EQ(engine.bodyNoticeAsks.size(), 1u);
  EXPECT_EQ(told, QStringList{engine.bodyNotices[1]});
}

// Any value other than zero counts, even 0.01. The neck length, leg lengthening and face sliders
// do not, so changing them asks for no notice.
TEST(PrBodySliderSet, OnlyThePersonByPersonBodySlidersCount) {
  EXPECT_FALSE(prBodySliderSet(PrRetouchParams::defaults()));
  const auto with = [](PrAdjustChanges changes) {
    return prBodySliderSet(PrRetouchParams::fromState(*PrAdjustState::initial()->copyWith(changes)));
  };
  EXPECT_TRUE(with({.legSlimming = 0.01}));
  EXPECT_TRUE(with({.aiBodyReshaping = 1}));
  EXPECT_FALSE(with({.neckLengthAdjust = 0.5, .legLengthening = 0.5}));
  EXPECT_FALSE(with({.faceSlimmingDegree = 0.5}));
}

}  // namespace
