// The retouch page's export and sync end to end on a real database, real folders and the real engine library
// with the generated retouch contract models: three photos (one a DNG) exported at 1000 pixels and quality 85
// into "初修结果" and read by Pillow, an export into the photos' own folder that leaves them untouched, a real
// photo's print resolution kept by both exports, and a sync to two photos that rewrites their sidecars and
// renders their thumbnails again.
#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <map>

#include "pr_real_engine_fixture.h"
#include "bridge_client/engine_image_tools_api.h"
#include "portrait_retouch_page/pr_recording_feedback.h"
#include "data/app_database.h"
#include "portrait_retouch/data/pr_image_repository.h"
#include "portrait_retouch/data/pr_project_repository.h"
#include "portrait_retouch/data/pr_xmp_util.h"
#include "portrait_retouch/page/state/pr_page_state.h"
#include "portrait_retouch/service/pr_retouching_service.h"
#include "python_run.h"
#include "support/dng_writer.h"
#include "utils/app_documents_path.h"
#include "utils/event_bus.h"
#include "support/file_digest.h"

namespace test_support {
namespace {

class PrPageExportRealEngineTest : public PrRealEngineFixture {
 protected:
  void TearDown() override {
    if (_page) {
      runUntilDone(_page->idle());
      _page->dispose();
      runUntilDone(_page->idle());
      _page.reset();
    }
    PrRealEngineFixture::TearDown();
  }
  QString writePhoto(const QString& name, int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor(90, 100, 110));
    QPainter painter(&image);
    painter.setBrush(QColor(240, 170, 140));
    painter.drawEllipse(QPointF(width / 2.0, height / 2.0), height / 8.0, height / 8.0);
    painter.end();
    const QString path = shots() + u'/' + name;
    EXPECT_TRUE(image.save(path, name.endsWith(QStringLiteral(".png")) ? "PNG" : "JPG", 90));
    return path;
  }
  QString shots() const { return folder.filePath(QStringLiteral("shots")); }
  // A project with the photos, and the page state over it with the real engine.
  void openProject(const QStringList& paths) {
    ASSERT_TRUE(QDir().mkpath(shots()));
    PrProjectRepository projects(*_database);
    PrImageRepository images(*_database);
    const std::int64_t projectId = runUntilDone(projects.createProject(QStringLiteral("人像精修")));
    _project = *runUntilDone(projects.getProject(projectId));
    for (const QString& path : paths) runUntilDone(images.addImage(projectId, path, QFileInfo(path).size()));
    _page = std::make_unique<PrPageState>(PrPageStateDeps{.database = *_database, .events = _events, .retouch = &_service},
                                          _project);
    _page->start();
    runUntilDone(_page->idle());
    ASSERT_EQ(_page->photos().size(), static_cast<std::size_t>(paths.size()));
  }
  PrExportJob job(QString outputFolder, int size, int quality) {
    return PrExportJob{.outputFolder = std::move(outputFolder), .scope = PrExportScope::all, .quality = quality, .size = size, .isCancelled = {}};
  }

  EventBus _events;
  PrEngineClientRetouchCalls _calls{engineClient()};
  PrRetouchingService _service{_calls, packAlreadyLoaded};
  PrProject _project;
  std::unique_ptr<PrPageState> _page;
};

TEST_F(PrPageExportRealEngineTest, ThreePhotosWithARawOneAreExportedSmallAndTheSourcesStayWhole) {
  ASSERT_TRUE(QDir().mkpath(shots()));
  const QString jpeg = writePhoto(QStringLiteral("a.jpg"), 2400, 1600);
  const QString portrait = writePhoto(QStringLiteral("b.jpg"), 1200, 1800);
  const QString dng = shots() + QStringLiteral("/IMG_7.DNG");
  engine::testing::write_dng(dng.toStdString(), {.width = 1600, .height = 1200});
  openProject({jpeg, portrait, dng});
  runUntilDone(PrXmpUtil::save(_project.path, _page->photos()[0].id, PrAdjustState::initial()->copyWith({.exposure = 0.5})));
  std::map<QString, QByteArray> before;
  for (const QString& path : {jpeg, portrait, dng}) before[path] = fileSha256(path);

  const QString out = folder.filePath(QStringLiteral("out/初修结果"));
  ASSERT_TRUE(runUntilDone(_page->doExport(job(out, 1000, 85))));

  const QString report = runPython3Snippet(
      QStringLiteral("import sys\nfrom PIL import Image\nfor p in sys.argv[1:]:\n    im = Image.open(p)\n    im.load()\n"
                     "    print(im.format, max(im.size))\n"),
      {out + QStringLiteral("/a.jpg"), out + QStringLiteral("/b.jpg"), out + QStringLiteral("/IMG_7.jpg")});
  const QStringList lines = report.trimmed().split(u'\n');
  ASSERT_EQ(lines.size(), 3) << report.toStdString();
  for (const QString& line : lines) {
    const QStringList fields = line.split(u' ');
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0], QStringLiteral("JPEG")) << line.toStdString();
    EXPECT_LE(fields[1].toInt(), 1000);
    EXPECT_GT(fields[1].toInt(), 0);
  }

  // Into the photos' own folder, as an export for a client-selection project does: the sources stay as they were.
  ASSERT_TRUE(runUntilDone(_page->doExport(job(shots(), 1000, 85))));
  for (const auto& [path, digest] : before) EXPECT_EQ(fileSha256(path), digest) << path.toStdString();
  EXPECT_TRUE(QFile::exists(shots() + QStringLiteral("/a_2.jpg")));
  EXPECT_TRUE(QFile::exists(shots() + QStringLiteral("/b_2.jpg")));
  EXPECT_TRUE(QFile::exists(shots() + QStringLiteral("/IMG_7.jpg")));
}

// Real photos beside a text file named .jpg, a JPEG cut at 60 % of its bytes and one lacking only its end
// marker, imported with the engine's reading of their sizes and of their data: the text file and the cut photo
// are named with the engine's reasons in one message and left out; the one without its end marker is imported
// whole. The export of all writes the whole photos, read by Pillow, and names a photo cut after its import with
// its reason instead of a grey-filled copy.
TEST_F(PrPageExportRealEngineTest, UnreadableAndCutFilesAreNamedAndLeftOutAtImportAndAPhotoCutLaterByTheExport) {
  ASSERT_TRUE(QDir().mkpath(shots()));
  const auto copy = [this](const QString& name, const QByteArray& bytes) {
    const QString path = shots() + u'/' + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  };
  const auto debian = [](const char* name) {
    QFile file(QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name << " (python3-skimage)";
    return file.readAll();
  };
  const QByteArray rocket = debian("rocket.jpg");
  const QByteArray cut = rocket.left(rocket.size() * 6 / 10);
  const QStringList chosen{copy(QStringLiteral("coffee.png"), debian("coffee.png")),
                           copy(QStringLiteral("notes.jpg"), QByteArrayLiteral("not a photo, only some words\n")),
                           copy(QStringLiteral("cut.jpg"), cut), copy(QStringLiteral("no end.jpg"), rocket.chopped(2)),
                           copy(QStringLiteral("rocket.jpg"), rocket)};
  PrProjectRepository projects(*_database);
  _project = *runUntilDone(projects.getProject(runUntilDone(projects.createProject(QStringLiteral("人像精修")))));
  pr_test::RecordingFeedback feedback;
  _page = std::make_unique<PrPageState>(
      PrPageStateDeps{.database = *_database,
                      .events = _events,
                      .imageDimensions = [this](QString path) -> QCoro::Task<PrPixelSize> {
                        EngineImageToolsApi tools(engineClient());
                        const bridge::ImageDimensions size = co_await tools.getImageDimensions(path);
                        co_return PrPixelSize{.width = size.width, .height = size.height};
                      },
                      .checkDataComplete = [this](QString path) -> QCoro::Task<> {
                        EngineImageToolsApi tools(engineClient());
                        co_await tools.checkImageDataComplete(path);
                      },
                      .feedback = &feedback,
                      .retouch = &_service},
      _project);
  _page->start();
  runUntilDone(_page->idle());
  runUntilDone(_page->importPaths(chosen));
  runUntilDone(_page->idle());

  QStringList imported;
  for (const PrImage& photo : _page->photos()) imported << QFileInfo(photo.path).fileName();
  imported.sort();
  EXPECT_EQ(imported, (QStringList{"coffee.png", "no end.jpg", "rocket.jpg"}));
  ASSERT_FALSE(feedback.shown.isEmpty());
  const QString refused = feedback.shown.last();
  EXPECT_TRUE(refused.startsWith(QStringLiteral("成功导入3张照片，2 张无法读取，未导入|notes.jpg：无法")))
      << "the last message names the files left out: " << feedback.shown.join(u'\n').toStdString();
  EXPECT_TRUE(refused.endsWith(QStringLiteral("\ncut.jpg：照片数据不完整：文件在图像中途结束"))) << refused.toStdString();
  EXPECT_FALSE(refused.contains(QStringLiteral("Exception"))) << "the engine's words, not the exception's type";

  copy(QStringLiteral("rocket.jpg"), cut);  // cut after its import
  const QString out = folder.filePath(QStringLiteral("out/初修结果"));
  ASSERT_TRUE(runUntilDone(_page->doExport(job(out, 0, 90))));
  EXPECT_EQ(feedback.shown.last(),
            QStringLiteral("完成|已完成：成功 2 张，失败 1 张\nrocket.jpg：照片数据不完整：文件在图像中途结束"));
  EXPECT_FALSE(QFile::exists(out + QStringLiteral("/rocket.jpg"))) << "no grey-filled copy";
  const QString report = runPython3Snippet(
      QStringLiteral("import sys\nfrom PIL import Image\nfor p in sys.argv[1:]:\n    im = Image.open(p)\n    im.load()\n"
                     "    print(im.format, im.size[0], im.size[1])\n"),
      {out + QStringLiteral("/coffee.png"), out + QStringLiteral("/no end.jpg")});
  EXPECT_EQ(report.trimmed(), QStringLiteral("PNG 600 400\nJPEG 640 427")) << report.toStdString();
}

// A real photo saved by Pillow at 300 dpi as a JPEG with only its JFIF density (no EXIF) and as a portrait PNG
// with only its pHYs chunk; each export keeps the resolution as ImageMagick and Pillow read it.
TEST_F(PrPageExportRealEngineTest, APrintResolutionWithoutExifIsKeptByTheFolderAndTheInPlaceExport) {
  ASSERT_TRUE(QDir().mkpath(shots()));
  const QString jpeg = shots() + QStringLiteral("/studio.jpg");
  const QString png = shots() + QStringLiteral("/portrait.png");
  runPython3Snippet(QStringLiteral("import sys\nfrom PIL import Image\n"
                                   "im = Image.open('/usr/lib/python3/dist-packages/skimage/data/astronaut.png').convert('RGB')\n"
                                   "im.save(sys.argv[1], dpi=(300, 300), quality=92)\n"
                                   "im.resize((800, 1200)).save(sys.argv[2], dpi=(300, 300))\n"),
                    {jpeg, png});
  openProject({jpeg, png});
  const QString out = folder.filePath(QStringLiteral("out/初修结果"));
  ASSERT_TRUE(runUntilDone(_page->doExport(job(out, 0, 95))));
  ASSERT_TRUE(runUntilDone(_page->doExport(job(shots(), 0, 95))));
  const QString seen = runPython3Snippet(
      QStringLiteral("import subprocess, sys\nfrom PIL import Image\nfor p in sys.argv[1:]:\n"
                     "    x, y, unit = subprocess.run(['identify', '-format', '%x %y %U', p], check=True,\n"
                     "                                capture_output=True, text=True).stdout.split()\n"
                     "    d = Image.open(p).info.get('dpi')\n"
                     "    print('%.2f %.2f %s %s' % (float(x), float(y), unit, d and '%.0f' % d[0]))\n"),
      {out + QStringLiteral("/studio.jpg"), out + QStringLiteral("/portrait.png"), shots() + QStringLiteral("/studio_2.jpg"),
       shots() + QStringLiteral("/portrait_2.png")});
  EXPECT_EQ(seen, QStringLiteral("300.00 300.00 PixelsPerInch 300\n118.11 118.11 PixelsPerCentimeter 300\n"
                                 "300.00 300.00 PixelsPerInch 300\n118.11 118.11 PixelsPerCentimeter 300"));
}

TEST_F(PrPageExportRealEngineTest, ASyncRewritesTheTargetsSidecarsAndRendersTheirThumbnailsAgain) {
  ASSERT_TRUE(QDir().mkpath(shots()));
  openProject({writePhoto(QStringLiteral("a.jpg"), 1200, 800), writePhoto(QStringLiteral("b.jpg"), 1200, 800),
               writePhoto(QStringLiteral("c.jpg"), 1200, 800)});
  const auto id = [&](int index) { return _page->photos()[static_cast<std::size_t>(index)].id; };
  runUntilDone(PrXmpUtil::save(_project.path, id(0), PrAdjustState::initial()->copyWith({.exposure = 0.9, .contrast = 20.0})));
  runUntilDone(_page->makeCurrent(1, {}));  // the first photo's new sidecar is read when it becomes current again
  runUntilDone(_page->makeCurrent(0, {1, 2}));
  const auto thumb = [&](int index) { return _page->cacheDir() + u'/' + QString::number(id(index)) + QStringLiteral("_thumb_full.jpg"); };
  ASSERT_TRUE(QDir().mkpath(_page->cacheDir()));
  for (int index : {1, 2}) {
    QFile stale(thumb(index));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
  }

  runUntilDone(_page->syncToSelected(PrSyncSettings{}));
  runUntilDone(_page->idle());

  for (int index : {1, 2}) {
    EXPECT_DOUBLE_EQ(runUntilDone(PrXmpUtil::load(_project.path, id(index)))->exposure, 0.9);
    const QImage picture(thumb(index));
    ASSERT_FALSE(picture.isNull()) << "a new thumbnail replaced the stale file";
    EXPECT_LE(std::max(picture.width(), picture.height()), 300);
    EXPECT_EQ(QImage(_page->cacheDir() + u'/' + QString::number(id(index)) + QStringLiteral("_thumb_realtime.jpg")).size(),
              picture.size())
        << "colour changes copy the realtime thumbnail";
  }
}

}  // namespace
}  // namespace test_support
