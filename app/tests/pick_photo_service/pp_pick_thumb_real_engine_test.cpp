// Pick thumbnails through curl with the app's own engine calls on the real engine library: Pillow decodes
// them at the size the project's limit gives, and a picture watermark in the bottom-right cell changes that
// cell of the thumbnail and leaves the opposite one as the plain thumbnail has it.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "bridge_client/engine_lib.h"
#include "pick_photo/service/pp_app_route_seams.h"
#include "pick_photo/service/pp_work_gate.h"
#include "pp_route_fixture.h"
#include "python_run.h"

namespace {

class PpPickThumbRealEngineTest : public pp_test::PpRouteFixture {
 protected:
  static void SetUpTestSuite() {
    if (!EngineLib::instance().isInitialised()) initEngineLib();
  }
  void SetUp() override {
    PpRouteFixture::SetUp();
    serve(ppAppThumbSeams(*service), PpDeliverySeams{}, std::make_unique<PpWorkGate>(2, 8));
  }

  // A project with one 1600×1200 photo and a thumbnail limit of 800; its thumbnail's query.
  QByteArray projectWithPhoto(const QString& name) {
    const std::int64_t id = addProject(name);
    QImage image(1600, 1200, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 255 / 1600, y * 255 / 1200, 120));
    const QString path = appDataDir() + QStringLiteral("/photos/%1.jpg").arg(name);
    makeFolder(appDataDir() + QStringLiteral("/photos"));
    EXPECT_TRUE(image.save(path, "JPEG", 95));
    const std::int64_t photo = addImage(id, name + QStringLiteral(".jpg"));
    exec(QStringLiteral("UPDATE pp_images SET path = '%1' WHERE id = %2").arg(path).arg(photo));
    exec(QStringLiteral("UPDATE pp_projects SET remote_pick_thumb_max_edge = 800 WHERE id = %1").arg(id));
    const QString token = await(service->ensureProjectToken(id));
    projectIds.push_back(id);
    return QStringLiteral("/pick/api/thumb?projectId=%1&id=%2&t=%3").arg(id).arg(photo).arg(token).toLatin1();
  }

  QString saved(const QByteArray& jpeg, const QString& name) {
    const QString path = appDataDir() + u'/' + name;
    writeFile(path, jpeg);
    return path;
  }

  std::vector<std::int64_t> projectIds;
};

TEST_F(PpPickThumbRealEngineTest, MarkedAndPlainThumbnailsDifferWhereTheMarkIs) {
  ASSERT_TRUE(serving());
  const QByteArray plainQuery = projectWithPhoto(QStringLiteral("plain"));
  const QByteArray markedQuery = projectWithPhoto(QStringLiteral("marked"));
  const std::int64_t marked = projectIds.back();
  exec(QStringLiteral("INSERT INTO pp_project_settings (project_id) VALUES (%1)").arg(marked));
  exec(QStringLiteral("UPDATE pp_project_settings SET wm_enabled = 1, wm_type = 1, wm_layout = 0, wm_grid_index = 8, "
                      "wm_opacity = 100, wm_text = NULL, wm_image_file = 'logo.png' WHERE project_id = %1")
           .arg(marked));
  QImage logo(256, 256, QImage::Format_ARGB32);
  logo.fill(QColor(255, 0, 255));
  const QString logoFolder = ppFolder(QStringLiteral("pp_%1").arg(marked)) + QStringLiteral("/watermark");
  makeFolder(logoFolder);
  ASSERT_TRUE(logo.save(logoFolder + QStringLiteral("/logo.png")));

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
  EXPECT_GT(cells[8].toDouble(), 20.0) << report.toStdString();
  EXPECT_LT(cells[0].toDouble(), 1.0) << report.toStdString();
}

}  // namespace
