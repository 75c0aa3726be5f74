// The preview pipeline on a real database and project folder with a recording engine: previews taken from
// memory, from the PNG file after a restart, or from the engine; the edge change that clears and rewrites the
// caches; overlapping loads of which only the latest attaches; the memory cache's limit; and the background
// composite that only a coloured background asks for.
#include <QFile>
#include <gtest/gtest.h>

#include <memory>

#include "pm_project_fixture.h"
#include "pm_recording_engine.h"
#include "portrait_matting/data/pm_edit_store.h"
#include "portrait_matting/data/pm_image_repository.h"
#include "portrait_matting/data/pm_project_repository.h"
#include "portrait_matting/flow/pm_preview_buffer.h"
#include "portrait_matting/flow/pm_preview_pipeline.h"
#include "portrait_matting/service/portrait_matting_service.h"

namespace {

class FakeHost final : public PmPreviewHost {
 public:
  std::vector<PmImage> photos;
  std::optional<std::int64_t> current;
  int changes = 0;
  bool mounted = true;

  bool isMounted() const override { return mounted; }
  qreal devicePixelRatio() const override { return 2; }
  // Hands out a pointer into the vector, so edits through it show in photos. It stays valid only
  // while the vector is not resized, which is why tests replace elements in place.
  PmImage* photo(std::int64_t imageId) override {
    for (PmImage& photo : photos) {
      if (photo.id == imageId) return &photo;
    }
    return nullptr;
  }
  std::optional<std::int64_t> currentImageId() const override { return current; }
  void makeCurrent(std::int64_t imageId) override { current = imageId; }
  void previewChanged() override { ++changes; }
};

// Encodes a picture two pixels high with the marker in the red byte, zero green and blue, and full
// alpha. buffer(4, 'x') holds 8 pixels, or 32 bytes of RGBA. Tests tell answers apart by width or
// by marker.
QByteArray buffer(int width, char marker) {
  QByteArray rgba;
  for (int i = 0; i < width * 2; ++i) rgba.append(marker).append('\0').append('\0').append('\xff');
  return pmPreviewBytes({.width = width, .height = 2, .rgba = rgba});
}

class PmPreviewPipelineTest : public pm_test::PmProjectFixture {
 protected:
  // The clock moves on before each insert, so no two photos are added at the same time. The
  // pipeline is built last because it takes the repository and the folder path made above it.
  void SetUp() override {
    PmProjectFixture::SetUp();
    images = std::make_shared<PmImageRepository>(database(), clock());
    PmProjectRepository projects(database(), clock());
    const std::int64_t projectId = await(projects.createProject(QStringLiteral("证件照")));
    folder = await(projects.getProject(projectId))->path;
    for (int i = 1; i <= 11; ++i) {
      clock()->advanceBy(1);
      await(images->addImage(projectId, QStringLiteral("/shots/%1.jpg").arg(i), 1));
    }
    host.photos = await(images->getProjectImages(projectId));
    engine.previewAnswer = buffer(4, 'x');
    engine.compositeAnswer = buffer(4, 'c');
    pipeline = makePipeline();
  }
  // Pending cache writes use the database and the folder, so they must finish, and the pipeline
  // must go, before the base fixture takes those down.
  void TearDown() override {
    await(pipeline->idle());
    pipeline.reset();
    PmProjectFixture::TearDown();
  }
  // Each call gives a pipeline with an empty memory cache over the same host, service, repository
  // and folder, which is how tests imitate reopening the page.
  std::unique_ptr<PmPreviewPipeline> makePipeline() {
    return std::make_unique<PmPreviewPipeline>(PmPreviewPipelineDeps{
        .host = host, .matting = service, .images = images, .store = store, .projectFolder = folder});
  }
  std::int64_t id(int index) const { return host.photos[std::size_t(index)].id; }
  // Makes the photo current before loading it, as only the current photo's preview gets attached.
  // Returns when the load is done, though its file and row may not be written yet.
  void show(int index) {
    host.current = id(index);
    await(pipeline->loadMattingPreview(id(index), true, host.photos[std::size_t(index)].edgeAdjust));
  }
  // A call counts from the moment the engine records it, even while a gate still holds back its
  // answer. The waiting loops in the gated tests depend on that, as they would otherwise never
  // end.
  int previews() const {
    int count = 0;
    for (const QString& call : engine.calls) count += call.startsWith(QStringLiteral("preview ")) ? 1 : 0;
    return count;
  }
  bool fileOf(int index) const { return QFile::exists(PmEditStore::previewCachePath(folder, id(index))); }
  // Reads the database afresh, whereas host.photos is the page's own copy and can differ from it.
  // The index fits both because both lists come from the same query.
  PmImage row(int index) { return await(images->getProjectImages(host.photos[0].projectId))[std::size_t(index)]; }

  FakeHost host;
  // Declared before the service and the pipeline so that it outlives them: members are destroyed
  // in reverse order.
  pm_test::PmRecordingEngine engine;
  PortraitMattingService service{std::make_shared<PmMattingServiceState>(), engine};
  std::shared_ptr<PmImageRepository> images;
  std::shared_ptr<PmEditStore> store = std::make_shared<PmEditStore>();
  QString folder;
  std::unique_ptr<PmPreviewPipeline> pipeline;
};

TEST_F(PmPreviewPipelineTest, AFreshPreviewIsAttachedAndWrittenWithItsRow) {
  show(0);
  EXPECT_EQ(previews(), 1);
  EXPECT_FALSE(pipeline->generatingPreview());
  EXPECT_EQ(pipeline->previewPixelSize(), QSize(4, 2));
  // 4 by 2 pixels divided by the host's ratio of 2 gives 2 by 1.
  EXPECT_EQ(pipeline->previewSize(id(0)), QSizeF(2, 1)) << "display size at a device pixel ratio of 2";
  await(pipeline->idle());
  EXPECT_TRUE(fileOf(0));
  EXPECT_TRUE(row(0).hasPreview);
  EXPECT_EQ(row(0).previewEdgeAdjust, row(0).edgeAdjust);
}

TEST_F(PmPreviewPipelineTest, AMemoryHitNeedsNoEngineAndNoBusyState) {
  show(0);
  show(1);
  const int changesBefore = host.changes;
  // Both photos have been matted once, so the count of two below shows that switching back made no
  // third call.
  EXPECT_TRUE(await(pipeline->trySwitchToCachedPreview(id(0))));
  EXPECT_EQ(host.current, id(0));
  EXPECT_EQ(previews(), 2);
  EXPECT_FALSE(pipeline->generatingPreview());
  EXPECT_GT(host.changes, changesBefore);
}

TEST_F(PmPreviewPipelineTest, AfterARestartThePngFileIsUsed) {
  show(0);
  // The file has to be on disk before the pipeline is replaced, or the new one would find nothing
  // to read and call the engine.
  await(pipeline->idle());
  pipeline = makePipeline();  // a new page: nothing in memory
  // Takes over the stored row, with its preview flag and the edge value the preview was made with,
  // as a reopened page would.
  host.photos[0] = row(0);
  show(0);
  EXPECT_EQ(previews(), 1);
  EXPECT_EQ(pipeline->previewPixelSize(), QSize(4, 2));
}

TEST_F(PmPreviewPipelineTest, TheEdgeSliderClearsFileAndRowThenWritesBothAnew) {
  show(0);
  await(pipeline->idle());
  const QString path = host.photos[0].path;
  // Holds the engine's answer for this photo alone, which keeps the load in the state between
  // clearing the old caches and writing the new ones.
  engine.previewGates[path] = std::make_shared<SharedCompletion>();
  host.photos[0].edgeAdjust = 0.3;
  QCoro::Task<> loading = pipeline->loadMattingPreview(id(0), false, 0.3, true);
  while (previews() < 2) QCoreApplication::processEvents();
  // The second engine call is waiting at its gate here, so the old file and flag must already be
  // gone. A stop at this point leaves no preview made with the old edge value.
  EXPECT_FALSE(fileOf(0));
  EXPECT_FALSE(row(0).hasPreview);
  EXPECT_TRUE(pipeline->generatingPreview());
  engine.previewGates[path]->complete();
  await(std::move(loading));
  await(pipeline->idle());
  EXPECT_TRUE(fileOf(0));
  EXPECT_TRUE(row(0).hasPreview);
  EXPECT_DOUBLE_EQ(row(0).previewEdgeAdjust, 0.3);
}

TEST_F(PmPreviewPipelineTest, ARowWithoutItsFileIsMattedAgain) {
  // Only the page's copy claims a preview; no file was ever written. The flag alone must not count
  // as a cache hit, so one engine call is expected.
  host.photos[2].hasPreview = true;
  show(2);
  EXPECT_EQ(previews(), 1);
}

TEST_F(PmPreviewPipelineTest, OnlyTheLatestOfOverlappingLoadsIsAttached) {
  const QString pathA = host.photos[0].path;
  engine.previewGates[pathA] = std::make_shared<SharedCompletion>();
  // A's answer is 6 pixels wide and B's the default 4, so the attached size tells which of them
  // won.
  engine.previewAnswers[pathA] = buffer(6, 'a');
  host.current = id(0);
  QCoro::Task<> loadingA = pipeline->loadMattingPreview(id(0), true, 0);
  while (previews() < 1) QCoreApplication::processEvents();
  // B starts and finishes while A still waits at its gate, so A's answer arrives after a newer
  // load has completed.
  show(1);
  engine.previewGates[pathA]->complete();
  await(std::move(loadingA));
  await(pipeline->idle());
  EXPECT_EQ(pipeline->previewPixelSize(), QSize(4, 2)) << "B's preview stays attached";
  // The late answer is dropped altogether: besides not being attached, it leaves no file, no row
  // change and no flag on the page's copy.
  EXPECT_FALSE(fileOf(0));
  EXPECT_FALSE(row(0).hasPreview);
  EXPECT_FALSE(host.photos[0].hasPreview);
  EXPECT_TRUE(fileOf(1));
}

TEST_F(PmPreviewPipelineTest, TheEleventhPreviewEvictsTheFirstFromMemory) {
  // The cache holds ten previews, so the load of index 10 pushes out index 0, the one loaded
  // longest ago.
  for (int i = 0; i < 11; ++i) show(i);
  const std::list<std::int64_t> kept = pipeline->memoryImageIds();
  EXPECT_EQ(kept.size(), 10u);
  EXPECT_EQ(std::ranges::find(kept, id(0)), kept.end());
  await(pipeline->idle());
  EXPECT_TRUE(await(pipeline->trySwitchToCachedPreview(id(0)))) << "read back from its file";
  // Still the eleven calls of the loop, so the evicted photo came back without being matted again.
  EXPECT_EQ(previews(), 11);
}

TEST_F(PmPreviewPipelineTest, OnlyAColouredBackgroundAsksForAComposite) {
  const auto composites = [this] {
    int count = 0;
    for (const QString& call : engine.calls) count += call.startsWith(QStringLiteral("composite ")) ? 1 : 0;
    return count;
  };
  show(0);
  EXPECT_EQ(composites(), 0);
  EXPECT_TRUE(pipeline->compositeImage().isNull());
  // Index 3 is a coloured background and reaches the engine with red at 255. Going back to index 0
  // must also drop the composite already shown, without a further engine call.
  host.photos[0].backgroundIndex = 3;
  await(pipeline->refreshPreviewDisplay(id(0)));
  EXPECT_EQ(composites(), 1);
  EXPECT_EQ(engine.lastBackground.r, 255);
  EXPECT_FALSE(pipeline->compositeImage().isNull());
  host.photos[0].backgroundIndex = 0;
  await(pipeline->refreshPreviewDisplay(id(0)));
  EXPECT_EQ(composites(), 1);
  EXPECT_TRUE(pipeline->compositeImage().isNull());
}

TEST_F(PmPreviewPipelineTest, ACompositeOfAnEarlierPlaceIsNotShownWhileTheEngineComposesTheNewOne) {
  show(0);
  host.photos[0].backgroundIndex = 3;
  await(pipeline->refreshPreviewDisplay(id(0)));
  const QImage unmoved = pipeline->compositeImage();
  ASSERT_FALSE(unmoved.isNull());

  // The same settings again keep the shown composite until the answer replaces it.
  engine.compositeGate = std::make_shared<SharedCompletion>();
  QCoro::Task<> again = pipeline->refreshPreviewDisplay(id(0));
  // Lets the refresh run up to the closed gate, so the next check sees what is displayed while the
  // answer is pending.
  QCoreApplication::processEvents();
  EXPECT_EQ(pipeline->compositeImage(), unmoved);
  engine.compositeGate->complete();
  await(std::move(again));

  // The person dragged: the engine answers late, and the old composite would show the person where it was.
  host.photos[0].subjectOffsetX = 30;
  engine.compositeGate = std::make_shared<SharedCompletion>();
  // A new marker in the red byte lets the last check tell this answer from the earlier 'c'
  // composite.
  engine.compositeAnswer = buffer(4, 'm');
  const int changesBefore = host.changes;
  QCoro::Task<> moving = pipeline->refreshPreviewDisplay(id(0));
  QCoreApplication::processEvents();
  EXPECT_TRUE(pipeline->compositeImage().isNull());
  EXPECT_GT(host.changes, changesBefore) << "the page is told to draw without the old composite";
  // The offset of 30 is in display units, and 30 times the ratio of 2 gives 60.
  EXPECT_EQ(engine.lastPlacement.offset_x, 60.0f) << "in preview pixels at a device pixel ratio of 2";
  engine.compositeGate->complete();
  await(std::move(moving));
  ASSERT_FALSE(pipeline->compositeImage().isNull());
  EXPECT_EQ(qRed(pipeline->compositeImage().pixel(0, 0)), 'm');
}

// The matted RGBA for work on photos that may not be current.
class PmFetchPreviewRgbaTest : public PmPreviewPipelineTest {
 protected:
  std::optional<PmPreviewPixels> fetch(int index) { return await(pipeline->fetchPreviewRgbaForState(id(index))); }
};

TEST_F(PmFetchPreviewRgbaTest, AValidCacheAnswersWithoutTheEngine) {
  show(0);
  show(1);
  await(pipeline->idle());
  // Photo 1 is current after the second show, so this asks for a photo that is not on screen. The
  // two engine calls counted at the end are those of the two shows.
  const std::optional<PmPreviewPixels> fromMemory = fetch(0);
  ASSERT_TRUE(fromMemory.has_value());
  EXPECT_EQ(fromMemory->width, 4);
  EXPECT_EQ(fromMemory->rgba, pmParsePreviewBytes(buffer(4, 'x'))->rgba);

  pipeline = makePipeline();  // a new page: only the files are left
  host.photos[0] = row(0);
  const std::optional<PmPreviewPixels> fromFile = fetch(0);
  ASSERT_TRUE(fromFile.has_value());
  EXPECT_EQ(fromFile->rgba, fromMemory->rgba);
  EXPECT_EQ(pipeline->memoryImageIds(), std::list<std::int64_t>{id(0)}) << "decoded into memory";
  EXPECT_TRUE(pipeline->previewRgba().isEmpty()) << "photo 1 is not current, so nothing is attached";
  EXPECT_EQ(previews(), 2);
}

TEST_F(PmFetchPreviewRgbaTest, AFileReadForAPageThatWentIsGivenButNotKept) {
  show(0);
  await(pipeline->idle());
  pipeline = makePipeline();
  host.photos[0] = row(0);
  // With the page gone the file may still answer the caller, but the new pipeline's memory must
  // stay empty.
  host.mounted = false;
  ASSERT_TRUE(fetch(0).has_value());
  EXPECT_TRUE(pipeline->memoryImageIds().empty());
  EXPECT_EQ(previews(), 1);
}

TEST_F(PmFetchPreviewRgbaTest, WithoutAValidCacheTheEngineMattesAndTheCachesAreWritten) {
  show(0);
  await(pipeline->idle());
  host.photos[0].edgeAdjust = 0.4;  // the cached preview was made with another edge value
  host.photos[3].edgeAdjust = -0.2;
  // Index 0 has a cache made with another edge value and is still current from show(0); index 3
  // has no cache and is not current. Widths 6 and 8 differ from each other and from the first
  // preview's 4, so each size check can only match its own answer.
  const struct {
    int index;
    double edge;
    int width;
    bool attached;
  } cases[] = {{0, 0.4, 6, true}, {3, -0.2, 8, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    engine.previewAnswers[host.photos[std::size_t(c.index)].path] = buffer(c.width, 'f');
    const std::optional<PmPreviewPixels> pixels = fetch(c.index);
    ASSERT_TRUE(pixels.has_value());
    EXPECT_EQ(pixels->width, c.width);
    // The engine gets the edge as a float, hence the float comparison. The fallback of 99 makes
    // the check fail if no edge was passed at all.
    EXPECT_FLOAT_EQ(engine.lastEdge.value_or(99), float(c.edge));
    EXPECT_TRUE(host.photos[std::size_t(c.index)].hasPreview);
    EXPECT_EQ(host.photos[std::size_t(c.index)].previewEdgeAdjust, c.edge);
    EXPECT_EQ(pipeline->memoryImageIds().back(), id(c.index));
    EXPECT_EQ(pipeline->previewPixelSize() == QSize(c.width, 2), c.attached) << "only the current photo is attached";
    EXPECT_EQ(pipeline->lastPreviewImageId() == id(c.index), c.attached);
    await(pipeline->idle());
    EXPECT_TRUE(fileOf(c.index));
    EXPECT_TRUE(row(c.index).hasPreview);
    EXPECT_DOUBLE_EQ(row(c.index).previewEdgeAdjust, c.edge);
  }
}

TEST_F(PmFetchPreviewRgbaTest, NothingIsGivenOrWrittenForABadBufferOrAPageThatWent) {
  // Five bytes that do not parse as a preview. The engine is called, but its answer yields nothing
  // and must leave no trace in memory, file or row.
  engine.previewAnswer = QByteArray("short");
  EXPECT_EQ(fetch(2), std::nullopt);
  EXPECT_EQ(previews(), 1);
  host.mounted = false;
  EXPECT_EQ(fetch(2), std::nullopt);
  EXPECT_EQ(previews(), 1) << "no engine call for a page that went";
  await(pipeline->idle());
  EXPECT_FALSE(fileOf(2));
  EXPECT_FALSE(row(2).hasPreview);
  EXPECT_TRUE(pipeline->memoryImageIds().empty());
}

TEST_F(PmFetchPreviewRgbaTest, EngineErrorsReachTheCaller) {
  engine.failNextLoad = true;
  // The exception passes through the awaited fetch unchanged and is not turned into an empty
  // result.
  EXPECT_THROW(fetch(2), std::runtime_error);
  EXPECT_FALSE(fileOf(2));
}

TEST(PmPreviewBuffer, OnlyExactBuffersAreAccepted) {
  const QByteArray good = buffer(3, 'x');
  ASSERT_TRUE(pmParsePreviewBytes(good).has_value());
  // 3 by 2 pixels at four bytes each make 24.
  EXPECT_EQ(pmParsePreviewBytes(good)->rgba.size(), 24);
  EXPECT_EQ(pmParsePreviewBytes(good.left(7)), std::nullopt);
  // The length must match the stated size exactly: one byte too many is refused just like one too
  // few.
  EXPECT_EQ(pmParsePreviewBytes(good + "z"), std::nullopt);
  EXPECT_EQ(pmParsePreviewBytes(good.left(good.size() - 1)), std::nullopt);
  // A width of 0 agrees with an empty pixel array, so this buffer is refused for its size and not
  // for a wrong length.
  EXPECT_EQ(pmParsePreviewBytes(pmPreviewBytes({.width = 0, .height = 2, .rgba = {}})), std::nullopt);
}

}  // namespace
