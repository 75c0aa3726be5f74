// A roster card's cover made by the real engine library from a generated group photo, read back by an outside
// decoder (Pillow): a JPEG of 16:9 shape in the project folder, found again on the next call without the engine.
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "bridge_client/engine_image_tools_api.h"
#include "bridge_client/engine_lib.h"
#include "group_photo_roster/service/gpr_project_list_cover.h"
#include "python_run.h"
#include "run_until_done.h"

namespace gpr_list_cover_real_engine_test {
namespace {

using test_support::runUntilDone;

TEST(GprListCoverOnRealEngine, AGeneratedGroupPhotoGetsASixteenByNineCoverThatPillowOpens) {
  if (!EngineLib::instance().isInitialised()) initEngineLib();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString project = folder.filePath(QStringLiteral("gpr_1"));
  ASSERT_TRUE(QDir().mkpath(project));
  QImage photo(1200, 900, QImage::Format_RGB32);
  photo.fill(QColor(200, 150, 90));
  const QString photoPath = project + QStringLiteral("/group_photo.jpg");
  ASSERT_TRUE(photo.save(photoPath, "JPEG"));

  int engineCalls = 0;
  QStringList logs;
  const GprListCoverCalls calls{
      .centerCropThumbnail =
          [&engineCalls](QString path) {
            ++engineCalls;
            return EngineImageTools::generateCenterCropThumbnail(path);
          },
      .debugLog = [&logs](const QString& line) { logs << line; },
  };
  const std::optional<QString> cover = runUntilDone(resolveGprProjectListCover(photoPath, project, calls));
  ASSERT_TRUE(cover) << logs.join(u'\n').toStdString();
  EXPECT_TRUE(QDir(project).entryList({QStringLiteral("list_cover_*.jpg")}).contains(QFileInfo(*cover).fileName()));
  const QString shape = test_support::runPython3Snippet(
      QStringLiteral("import sys\nfrom PIL import Image\nimage = Image.open(sys.argv[1])\nimage.load()\n"
                     "print(image.format, image.size[0] * 9 == image.size[1] * 16, max(image.size))"),
      {*cover});
  EXPECT_EQ(shape, QStringLiteral("JPEG True 400"));
  EXPECT_EQ(runUntilDone(resolveGprProjectListCover(photoPath, project, calls)), cover);
  EXPECT_EQ(engineCalls, 1);
}

}  // namespace
}  // namespace gpr_list_cover_real_engine_test
