/*
 * Seeds a project with rows and generated photos, runs an export on it and offers readers for the
 * result. A test adds persons and photos, builds a controller with makeController, which shares
 * the fixture's backend, and starts a run that is awaited to its end. During the run the backend
 * answers from QImage, records its calls and fires the hooks or failures the test has set, while
 * progress events collect in the fixture. Hooks and failures have to be set before the run starts.
 */
#include "fc_export_fixture.h"

#include <QDirIterator>

#include <algorithm>

#include "face_cluster/data/fc_sql.h"
#include "run_until_done.h"

namespace fc_export_test {

QByteArray encodeJpeg(const QImage& image, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "JPG", quality)) throw std::runtime_error("cannot encode JPEG");
  return bytes;
}

namespace {

// As the engine does: aspect kept, each side rounded and at least 1. Kept out of the coroutine so that its
// lambda does not become a field of the coroutine frame.
QImage fitLongSideLikeEngine(const QImage& image, std::uint32_t maxLongSide) {
  // Kept as a double so that the division below is not a whole-number one.
  const double longSide = std::max(image.width(), image.height());
  if (longSide <= maxLongSide) return image;
  // A 4000 x 3000 image limited to 1000 becomes 1000 x 750. For 3000 x 1 the short side would
  // round from 0.33 to 0, and the lower bound makes it 1.
  const auto side = [&](int length) { return std::max(1, qRound(length * maxLongSide / longSide)); };
  return image.scaled(side(image.width()), side(image.height()));
}

}  // namespace

QCoro::Task<QByteArray> ImageExportBackend::resizeImage(QString imagePath, std::uint32_t maxLongSide,
                                                        std::uint8_t quality) {
  // Recorded before anything can fail, so failed scalings count as calls too. The hook follows and
  // therefore also runs for paths in failingResizes.
  resizeCalls.push_back({imagePath, maxLongSide, quality});
  if (onResize) onResize();
  if (failingResizes.contains(imagePath)) throw std::runtime_error("cannot decode");
  const QImage image(imagePath);
  if (image.isNull()) throw std::runtime_error("cannot decode");
  co_return encodeJpeg(fitLongSideLikeEngine(image, maxLongSide), quality);
}

QCoro::Task<bridge::ImageDimensions> ImageExportBackend::getImageDimensions(QString imagePath) {
  // An unreadable or missing file gives an invalid size, which becomes an exception as a failed
  // engine call would.
  const QSize size = QImageReader(imagePath).size();
  if (!size.isValid()) throw std::runtime_error("cannot read");
  co_return bridge::ImageDimensions{static_cast<std::uint32_t>(size.width()), static_cast<std::uint32_t>(size.height())};
}

QCoro::Task<QByteArray> ImageExportBackend::extractFaceAvatar(QString imagePath, bridge::FaceBox box,
                                                              FaceAvatarLandmarks landmarks) {
  avatarBoxes.push_back(box);
  avatarLandmarks.push_back(landmarks);
  const QImage image(imagePath);
  if (image.isNull()) throw std::runtime_error("cannot decode");
  // The box and landmarks are only recorded. The "crop" is the whole photo squeezed to 256 x 256.
  co_return encodeJpeg(image.scaled(256, 256), 90);
}

QCoro::Task<QList<QByteArray>> ImageExportBackend::extractFaceAvatarsBatch(std::vector<bridge::FaceAvatarBatchItem> items,
                                                                           BatchProgress onProgress) {
  batches.push_back(items);
  const int total = static_cast<int>(items.size());
  for (int done = 1; done <= total; ++done) {
    // The callback is optional, and calling an empty std::function would throw.
    if (onProgress) onProgress(done, total);
  }
  // Runs with progress already at total of total, and before the failure check, so a hook may
  // still set batchFailure.
  if (duringBatch) duringBatch();
  if (batchFailure) throw std::runtime_error(*batchFailure);
  QList<QByteArray> crops;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const QImage image(QString::fromStdString(items[i].image_path));
    // A crop that cannot be cut stays in the list as empty bytes. Leaving it out would shift later
    // crops to the wrong person.
    crops.append(emptyCrops.contains(i) || image.isNull() ? QByteArray() : encodeJpeg(image.scaled(256, 256), 90));
  }
  co_return crops;
}

void ExportTest::SetUp() {
  fc_test::FcDataFixture::SetUp();
  ASSERT_TRUE(_sourceDir.isValid());
  ASSERT_TRUE(_exportDir.isValid());
  // The subscription is a member declared after events and progress, so it is destroyed before the
  // bus it came from and the list its handler fills.
  _progressSubscription = events.on(QString::fromLatin1(fc_events::kExportProgress), [this](const QVariant& value) {
    progress.push_back(value.value<FcExportProgressEvent>());
  });
}

std::unique_ptr<FcProjectDetailController> ExportTest::makeController(std::int64_t projectId, bool isSceneSplit) {
  Project project;
  project.id = projectId;
  project.path = sourceDir();
  project.isSceneSplit = isSceneSplit;
  FcProjectDetailContext context{database(), FaceClusterService(), [] { return true; }, view, events, clock()};
  // Every controller of a test gets the same backend, so recorded calls add up over several runs.
  context.exportBackend = backend;
  return std::make_unique<FcProjectDetailController>(project, std::move(context));
}

QString ExportTest::photo(const QString& name, int width, int height, const char* format) {
  const QString path = QDir(sourceDir()).filePath(name);
  // Names may contain sub-folders, which image.save does not create.
  EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
  QImage image(width, height, QImage::Format_RGB32);
  // The remainder keeps the hue within 0 to 359. The same name gives the same colour, and
  // different names usually differ.
  image.fill(QColor::fromHsv(static_cast<int>(qHash(name) % 360), 200, 200));
  EXPECT_TRUE(image.save(path, format));
  return path;
}

std::int64_t ExportTest::addPhoto(std::int64_t projectId, const QString& path,
                                  const std::vector<std::optional<std::int64_t>>& faces) {
  // The path is only stored in the row. It may be empty or name no file, which some tests rely on.
  const std::int64_t imageId = addImage(projectId, path);
  for (const std::optional<std::int64_t>& clusterId : faces) addFace(imageId, clusterId);
  return imageId;
}

std::int64_t ExportTest::addPerson(std::int64_t projectId, std::optional<QString> name, std::int64_t imageCount) {
  // The image count is just a number given to the row; photos have to be added separately.
  return addCluster(projectId, imageCount, false, std::nullopt, std::move(name));
}

void ExportTest::runPersonExport(FcProjectDetailController& controller, FcExportSettings settings) {
  await(controller.exports().exportPersons(flowPage(controller), std::move(settings)));
  EXPECT_FALSE(controller.exports().isRunning());
}

void ExportTest::runAvatarExport(FcProjectDetailController& controller, const QString& folder) {
  await(controller.exports().exportAvatars(flowPage(controller), folder));
  EXPECT_FALSE(controller.exports().isRunning());
}

QStringList ExportTest::filesBelow(const QString& folder) {
  QStringList files;
  // Hidden files are included so leftovers show up. The iterator promises no order, hence the sort
  // below.
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) files.append(QDir(folder).relativeFilePath(it.next()));
  files.sort();
  return files;
}

QByteArray ExportTest::bytesOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QImage ExportTest::imageOf(const QString& path) { return QImage(path); }

}  // namespace fc_export_test
