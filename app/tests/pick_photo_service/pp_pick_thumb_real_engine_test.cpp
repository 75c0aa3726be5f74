// Pick thumbnails through curl with the app's own engine calls on the real engine library: Pillow decodes
// them at the size the project's limit gives, and a picture watermark in the bottom-right cell changes that
// cell of the thumbnail and leaves the opposite one as the plain thumbnail has it. On Debian's sample
// photos: a photo or watermark changed under its name is served anew, and exiftool finds no place, serial
// number or owner in what guests are sent (thumbnails and delivery previews), while the delivered original
// keeps them.
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <nlohmann/json.hpp>

#include <cstdio>

#include "bridge_client/engine_lib.h"
#include "pick_photo/data/pp_project_repository.h"
#include "pick_photo/service/pp_app_route_seams.h"
#include "pick_photo/service/pp_work_gate.h"
#include "pp_route_fixture.h"
#include "python_run.h"

namespace {

// Serves the pick and delivery routes with the app's own seams, so a request made with get() runs
// through curl, the route and the engine library. The project helpers set up a photo, its database
// row and a token, and return the query that asks for its thumbnail. They also append the new
// project's id to projectIds, which a test needs for changing settings or the file behind that
// query. The changes are made between requests with the query left as it is, so a different answer
// comes from the changed row or file alone.
class PpPickThumbRealEngineTest : public pp_test::PpRouteFixture {
 protected:
  static void SetUpTestSuite() {
    // The engine library is one instance for the whole process, so it is initialised only if
    // nothing run earlier in this process has done so.
    if (!EngineLib::instance().isInitialised()) initEngineLib();
  }
  void SetUp() override {
    PpRouteFixture::SetUp();
    // Two engine calls may run at once and eight more may wait.
    serve(ppAppThumbSeams(*service), ppAppDeliverySeams(*service), std::make_unique<PpWorkGate>(2, 8));
  }

  // The photos are those installed with Debian's scikit-image package. The tests work on copies,
  // so the installed files are not written to.
  static QString samplePhoto(const char* name) {
    return QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/") + QString::fromLatin1(name);
  }
  // Copies the file over the path through a rename, as an editor saving a photo does.
  static void replaceWith(const QString& path, const QString& from) {
    // The staged copy lies beside its target, which keeps both on one filesystem; rename cannot
    // move a file across filesystems.
    const QString staged = path + QStringLiteral(".new");
    // QFile::copy refuses to overwrite, so a staged file left from before would make the copy
    // fail.
    QFile::remove(staged);
    ASSERT_TRUE(QFile::copy(from, staged)) << from.toStdString();
    // std::rename replaces an existing target in one step, where QFile::rename would refuse. The
    // path then names a new file, not the old one rewritten.
    ASSERT_EQ(std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()), 0);
  }
  // A project whose one photo is a copy of `source` at `path`, with a thumbnail limit of 800; the query.
  QByteArray projectWithCopy(const QString& name, const QString& source, const QString& path) {
    // The folder has to exist before the copy goes into it, and the row is pointed at the copy
    // afterwards. `path` is the caller's so that the test can replace or tag the file later.
    const std::int64_t id = addProject(name);
    makeFolder(QFileInfo(path).absolutePath());
    replaceWith(path, source);
    const std::int64_t photo = addImage(id, QFileInfo(path).fileName());
    exec(QStringLiteral("UPDATE pp_images SET path = '%1' WHERE id = %2").arg(path).arg(photo));
    exec(QStringLiteral("UPDATE pp_projects SET remote_pick_thumb_max_edge = 800 WHERE id = %1").arg(id));
    const QString token = await(service->ensureProjectToken(id));
    projectIds.push_back(id);
    return QStringLiteral("/pick/api/thumb?projectId=%1&id=%2&t=%3").arg(id).arg(photo).arg(token).toLatin1();
  }
  // A body that is an error text does not decode and gives a null image of size 0 × 0, so the
  // callers' size checks catch it.
  static QImage decoded(const server_test::CurlAnswer& answer) {
    return QImage::fromData(answer.body, "JPEG");
  }
  // One flat colour over the whole picture means that whichever part of the mark a pixel falls on,
  // it shows that colour.
  static void saveLogo(const QString& path, const QColor& colour) {
    QImage logo(256, 256, QImage::Format_ARGB32);
    logo.fill(colour);
    makeFolder(QFileInfo(path).absolutePath());
    // QImage::save takes the format from the suffix, so the staging name has to end in .png as
    // well.
    ASSERT_TRUE(logo.save(path + QStringLiteral(".new.png")));
    ASSERT_EQ(std::rename(QFile::encodeName(path + QStringLiteral(".new.png")).constData(), QFile::encodeName(path).constData()), 0);
  }

  // A project with one 1600×1200 photo and a thumbnail limit of 800; its thumbnail's query.
  QByteArray projectWithPhoto(const QString& name) {
    // Two projects made here get photos with the same pixels, so their thumbnails can differ only
    // by what the projects' settings add. The names must differ, since both files go into the same
    // folder.
    const std::int64_t id = addProject(name);
    QImage image(1600, 1200, QImage::Format_RGB888);
    // Red rises from left to right and green from top to bottom while blue stays at 120. The
    // middle of the bottom-right cell is therefore about (212, 212, 120), far from the magenta of
    // the mark.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 255 / 1600, y * 255 / 1200, 120));
    const QString path = appDataDir() + QStringLiteral("/photos/%1.jpg").arg(name);
    makeFolder(appDataDir() + QStringLiteral("/photos"));
    // EXPECT and not ASSERT: an ASSERT returns without a value, which a function returning a query
    // cannot do.
    EXPECT_TRUE(image.save(path, "JPEG", 95));
    const std::int64_t photo = addImage(id, name + QStringLiteral(".jpg"));
    exec(QStringLiteral("UPDATE pp_images SET path = '%1' WHERE id = %2").arg(path).arg(photo));
    exec(QStringLiteral("UPDATE pp_projects SET remote_pick_thumb_max_edge = 800 WHERE id = %1").arg(id));
    const QString token = await(service->ensureProjectToken(id));
    projectIds.push_back(id);
    return QStringLiteral("/pick/api/thumb?projectId=%1&id=%2&t=%3").arg(id).arg(photo).arg(token).toLatin1();
  }

  // Pillow and exiftool read files, so an answer's body is written out first. A name used again
  // overwrites the earlier answer.
  QString saved(const QByteArray& jpeg, const QString& name) {
    const QString path = appDataDir() + u'/' + name;
    writeFile(path, jpeg);
    return path;
  }

  // In order of creation, so back() is the project made last; a test reads it before making
  // another.
  std::vector<std::int64_t> projectIds;
};

TEST_F(PpPickThumbRealEngineTest, MarkedAndPlainThumbnailsDifferWhereTheMarkIs) {
  ASSERT_TRUE(serving());
  const QByteArray plainQuery = projectWithPhoto(QStringLiteral("plain"));
  const QByteArray markedQuery = projectWithPhoto(QStringLiteral("marked"));
  const std::int64_t marked = projectIds.back();
  // The row has to be there first: the UPDATE below would change nothing without it.
  exec(QStringLiteral("INSERT INTO pp_project_settings (project_id) VALUES (%1)").arg(marked));
  // Cells count from 0 row by row, so index 8 = 2 × 3 + 2 is the third row and third column. At
  // opacity 100 the photo does not show through the mark.
  exec(QStringLiteral("UPDATE pp_project_settings SET wm_enabled = 1, wm_type = 1, wm_layout = 0, wm_grid_index = 8, "
                      "wm_opacity = 100, wm_text = NULL, wm_image_file = 'logo.png' WHERE project_id = %1")
           .arg(marked));
  // The settings row holds the bare file name; the picture itself lies in the project's own
  // watermark folder.
  saveLogo(ppFolder(QStringLiteral("pp_%1").arg(marked)) + QStringLiteral("/watermark/logo.png"), QColor(255, 0, 255));

  const auto plain = get(plainQuery);
  const auto withMark = get(markedQuery);
  ASSERT_EQ(plain.status, 200) << plain.body.toStdString();
  ASSERT_EQ(withMark.status, 200) << withMark.body.toStdString();
  EXPECT_EQ(plain.header("Cache-Control"), "private, max-age=3600");
  EXPECT_EQ(withMark.header("Cache-Control"), "private, max-age=120");

  // Pillow's view: format, size, then the mean difference of each cell of the 3×3 grid, row by row.
  const QString report = test_support::runPython3Snippet(
      QStringLiteral("import sys\nfrom PIL import Image, ImageChops, ImageStat\n"
                     "a=Image.open(sys.argv[1]); b=Image.open(sys.argv[2])\n"
                     "print(a.format, *a.size, b.format, *b.size)\n"
                     "d=ImageChops.difference(a.convert('RGB'), b.convert('RGB'))\n"
                     "w,h=d.size\n"
                     "print(' '.join('%.1f' % (sum(ImageStat.Stat(d.crop((c*w//3, r*h//3, (c+1)*w//3, (r+1)*h//3))).mean)/3)"
                     " for r in range(3) for c in range(3)))"),
      {saved(plain.body, QStringLiteral("plain.jpg")), saved(withMark.body, QStringLiteral("marked.jpg"))});
  const QStringList lines = report.split(u'\n');
  ASSERT_EQ(lines.size(), 2) << report.toStdString();
  EXPECT_EQ(lines[0], QStringLiteral("JPEG 800 600 JPEG 800 600"));
  const QStringList cells = lines[1].split(u' ');
  ASSERT_EQ(cells.size(), 9) << report.toStdString();
  // Against the middle of this cell magenta differs by about 43, 212 and 135, a mean of 130, so a
  // mark covering a sixth of the cell already gives more than 20.
  EXPECT_GT(cells[8].toDouble(), 20.0) << report.toStdString();
  EXPECT_LT(cells[0].toDouble(), 1.0) << report.toStdString();
}

TEST_F(PpPickThumbRealEngineTest, APhotoOrWatermarkChangedUnderItsNameIsServedAnew) {
  ASSERT_TRUE(serving());
  const QString path = appDataDir() + QStringLiteral("/photos/IMG_0001.jpg");
  const QByteArray query = projectWithCopy(QStringLiteral("sample"), samplePhoto("rocket.jpg"), path);
  const std::int64_t project = projectIds.back();
  const auto rocket = get(query);
  ASSERT_EQ(rocket.status, 200) << rocket.body.toStdString();
  // The photo is smaller than the limit of 800 and is not enlarged.
  EXPECT_EQ(decoded(rocket).size(), QSize(640, 427));
  EXPECT_EQ(get(query).body, rocket.body);

  // Another photo saved under the same name: its own thumbnail, at the limit.
  replaceWith(path, samplePhoto("retina.jpg"));
  const auto retina = get(query);
  ASSERT_EQ(retina.status, 200);
  EXPECT_EQ(decoded(retina).size(), QSize(800, 800));
  // With an unchanged tag, a browser holding the first photo would be told that its copy is still
  // good.
  EXPECT_NE(retina.header("ETag"), rocket.header("ETag"));

  // A picture watermark turned on, then its picture replaced under its name: the bottom-right cell changes
  // each time.
  exec(QStringLiteral("INSERT INTO pp_project_settings (project_id) VALUES (%1)").arg(project));
  exec(QStringLiteral("UPDATE pp_project_settings SET wm_enabled = 1, wm_type = 1, wm_layout = 0, wm_grid_index = 8, "
                      "wm_opacity = 100, wm_text = NULL, wm_image_file = 'logo.png' WHERE project_id = %1")
           .arg(project));
  const QString logo = ppFolder(QStringLiteral("pp_%1").arg(project)) + QStringLiteral("/watermark/logo.png");
  saveLogo(logo, QColor(255, 0, 255));
  const QImage magenta = decoded(get(query));
  // Only the picture's file changes here; the settings row still names logo.png.
  saveLogo(logo, QColor(0, 255, 0));
  const QImage green = decoded(get(query));
  // The sizes are asserted before pixels are read, since a failed request leaves a null image
  // without a pixel at these points.
  ASSERT_EQ(magenta.size(), QSize(800, 800));
  ASSERT_EQ(green.size(), QSize(800, 800));
  const QImage plain = decoded(retina);
  // The bottom-right cell spans 533 to 800 both ways, so this point lies well inside it.
  const QPoint corner(760, 760);
  // The bounds of 200 and 60 in place of 255 and 0 leave room for what JPEG does to a colour.
  EXPECT_GT(qRed(magenta.pixel(corner)), 200);
  EXPECT_LT(qGreen(magenta.pixel(corner)), 60);
  EXPECT_GT(qGreen(green.pixel(corner)), 200);
  EXPECT_LT(qRed(green.pixel(corner)), 60);
  // JPEG quantises each block by itself, so a mark in the far corner leaves the pixels here
  // exactly equal.
  EXPECT_EQ(green.pixel(20, 20), plain.pixel(20, 20));
}

// exiftool's view of a file: tag name to value, numbers as numbers.
nlohmann::json exiftoolTags(const QString& path) {
  QProcess exiftool;
  exiftool.start(QStringLiteral("/usr/bin/exiftool"), {QStringLiteral("-j"), QStringLiteral("-n"), path});
  EXPECT_TRUE(exiftool.waitForFinished(-1)) << exiftool.errorString().toStdString();
  const auto all = nlohmann::json::parse(exiftool.readAllStandardOutput().toStdString(), nullptr, false);
  return all.is_array() && !all.empty() ? all[0] : nlohmann::json::object();
}

TEST_F(PpPickThumbRealEngineTest, GuestsAreSentNoPlaceSerialNumberOrOwnerButTheOriginalKeepsThem) {
  ASSERT_TRUE(serving());
  const QString root = appDataDir() + QStringLiteral("/deliver");
  const QString path = root + QStringLiteral("/DSC_0042.jpg");
  const QByteArray thumbQuery = projectWithCopy(QStringLiteral("tagged"), samplePhoto("rocket.jpg"), path);
  const std::int64_t project = projectIds.back();
  QProcess tagging;
  // -overwrite_original leaves no backup file in the delivered folder, and the # after Orientation
  // sets the raw number 6. The tags are written before the first request, so no thumbnail of the
  // untagged copy is made.
  tagging.start(QStringLiteral("/usr/bin/exiftool"),
                {QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-GPSLatitude=31.2304"),
                 QStringLiteral("-GPSLatitudeRef=N"), QStringLiteral("-GPSLongitude=121.4737"), QStringLiteral("-GPSLongitudeRef=E"),
                 QStringLiteral("-GPSAltitude=12"), QStringLiteral("-ExifIFD:SerialNumber=BODY-4242"),
                 QStringLiteral("-LensSerialNumber=LENS-7777"), QStringLiteral("-OwnerName=Studio Owner"),
                 QStringLiteral("-Make=Maker"), QStringLiteral("-Model=Model X"), QStringLiteral("-LensModel=50mm F1.4"),
                 QStringLiteral("-DateTimeOriginal=2026:05:01 10:00:00"), QStringLiteral("-Orientation#=6"), path});
  ASSERT_TRUE(tagging.waitForFinished(-1));
  ASSERT_EQ(tagging.exitCode(), 0) << tagging.readAllStandardError().toStdString();
  const nlohmann::json source = exiftoolTags(path);
  // Without this, a tag that exiftool failed to write would count below as one kept from the
  // guests.
  for (const char* tag : {"GPSLatitude", "GPSLongitude", "GPSAltitude", "SerialNumber", "LensSerialNumber", "OwnerName"})
    ASSERT_TRUE(source.contains(tag)) << tag << " was not written to the fixture";

  // The delivery queries name the photo relative to this root, which is why it was placed directly
  // in it. Delivery has its own token, apart from the pick link's.
  await(PpProjectRepository(database()).setRemoteDeliveryRootPath(project, root));
  const QByteArray deliveryToken = await(service->ensureDeliveryToken(project)).toLatin1();
  const QByteArray delivery = "?projectId=" + QByteArray::number(project) + "&t=" + deliveryToken + "&rel=DSC_0042.jpg";
  // The preview's long edge is 512, so its short edge is 427 × 512 / 640 = 341.6, rounded to 342.
  const struct {
    const char* what;
    QByteArray query;
    QSize size;  // upright: the stored 640 × 427 turned by orientation 6
  } guestCopies[] = {
      {"thumbnail", thumbQuery, {427, 640}},
      {"delivery preview", "/deliver/api/preview" + delivery, {342, 512}},
  };
  for (const auto& copy : guestCopies) {
    const auto answer = get(copy.query);
    ASSERT_EQ(answer.status, 200) << copy.what << ": " << answer.body.toStdString();
    const nlohmann::json tags = exiftoolTags(saved(answer.body, QStringLiteral("guest.jpg")));
    // The names are matched by their parts, so GPSLatitudeRef, LensSerialNumber and tags exiftool
    // derives, such as GPSPosition, are caught too.
    for (const auto& [tag, value] : tags.items()) {
      EXPECT_FALSE(tag.starts_with("GPS")) << copy.what << " carries " << tag;
      EXPECT_EQ(tag.find("Serial"), std::string::npos) << copy.what << " carries " << tag;
      EXPECT_EQ(tag.find("Owner"), std::string::npos) << copy.what << " carries " << tag;
    }
    // The pixels are already turned upright, and an orientation of 6 left in place would make a
    // viewer turn them again. The default of 0 also fails this check when exiftool read nothing, a
    // case in which the loop above has nothing to look at.
    EXPECT_EQ(tags.value("Orientation", 0), 1) << copy.what;
    EXPECT_EQ(tags.value("ImageWidth", 0), copy.size.width()) << copy.what;
    EXPECT_EQ(tags.value("ImageHeight", 0), copy.size.height()) << copy.what;
    // source.at throws if the tag is missing from the source, so two absent values cannot pass as
    // equal.
    for (const char* kept : {"Make", "Model", "LensModel", "DateTimeOriginal"})
      EXPECT_EQ(tags.value(kept, nlohmann::json()), source.at(kept)) << copy.what << ": " << kept;
  }

  // The photographer chose to deliver the original: it comes as it is.
  const auto original = get("/deliver/api/file" + delivery);
  ASSERT_EQ(original.status, 200);
  const nlohmann::json delivered = exiftoolTags(saved(original.body, QStringLiteral("original.jpg")));
  for (const char* tag : {"GPSLatitude", "SerialNumber", "LensSerialNumber", "OwnerName"})
    EXPECT_EQ(delivered.value(tag, nlohmann::json()), source.at(tag)) << tag;
}

}  // namespace
